// The program's arguments, as the system hands them over.
#ifndef WORTREG_APP_ARGUMENTS_H_
#define WORTREG_APP_ARGUMENTS_H_

#include <string>
#include <vector>

namespace wortreg {

// The arguments behind the program's own name. Where the platform hands
// over the command line as one string (Windows), it is split by
// SplitCommandLine; otherwise the arguments are argv, as the shell split
// them, an empty one not counted. Names are kept whole.
std::vector<std::string> CollectArguments(int argc, const char* const* argv);

}  // namespace wortreg

#endif  // WORTREG_APP_ARGUMENTS_H_
