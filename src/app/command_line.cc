#include "app/command_line.h"

namespace wortreg {
namespace {

bool IsSeparator(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return b >= 0x01 && b <= 0x20;
}

// Reads the argument at `pos`, after skipping what stands in front of it.
// Returns false when the line holds no further argument.
bool NextArgument(std::string_view line, size_t& pos, std::string& argument) {
  for (;;) {  // Separators and pairs of quotes, in any mix.
    if (pos < line.size() && IsSeparator(line[pos])) {
      ++pos;
    } else if (pos + 1 < line.size() && line[pos] == '"' && line[pos + 1] == '"') {
      pos += 2;
    } else {
      break;
    }
  }
  if (pos >= line.size()) return false;
  argument.clear();
  bool quoted = false;
  for (; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsSeparator(c)) {
      break;
    } else {
      argument += c;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  std::vector<std::string> arguments;
  size_t pos = 0;
  std::string argument;
  bool first = true;
  while (NextArgument(line, pos, argument)) {
    if (argument.empty()) break;  // Only a lone quote at the end makes one.
    if (!first) arguments.push_back(argument);
    first = false;
  }
  return arguments;
}

}  // namespace wortreg
