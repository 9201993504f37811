/*
 * Splits the platform's single command line where there is one; otherwise copies argv from entry 1
 * on, passing over null and empty entries.
 */
#include "app/arguments.h"

#include "app/command_line.h"
#include "platform/platform.h"

namespace wortreg {

std::vector<std::string> CollectArguments(int argc, const char* const* argv) {
  std::string line;
  if (platform::CommandLine(&line)) return SplitCommandLine(line);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') arguments.emplace_back(argv[i]);
  }
  return arguments;
}

}  // namespace wortreg
