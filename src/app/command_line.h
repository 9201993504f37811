// Splitting a command line handed over as one byte string (as Windows does)
// into the program's arguments.
#ifndef WORTREG_APP_COMMAND_LINE_H_
#define WORTREG_APP_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

// The arguments behind the program's own name (the first argument). Bytes
// 0x01-0x20 separate arguments outside double quotes; a double quote opens
// a stretch, to the next double quote or the end of the line, in which they
// are taken as they stand, and both quotes are dropped; a pair of quotes
// between arguments is skipped; a NUL ends the line. An empty argument
// (only a lone quote at the very end can make one) is not counted and ends
// the list.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace wortreg

#endif  // WORTREG_APP_COMMAND_LINE_H_
