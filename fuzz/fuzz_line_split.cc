// Splitting rule files into lines, against its invariants.
#include <cstdlib>
#include <string>

#include "support/line_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = wortreg::SplitLines(content);
  std::string_view counted = content.substr(0, content.find('\0'));
  // No entry holds a line end or a NUL.
  std::string joined;
  for (const std::string& line : lines) {
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
    joined += line;
  }
  // The entries are the counted bytes without their line-end bytes.
  std::string expected;
  size_t line_ends = 0;
  for (size_t i = 0; i < counted.size(); ++i) {
    if (counted[i] == '\r' || counted[i] == '\n') {
      bool pair = counted[i] == '\n' && i > 0 && counted[i - 1] == '\r';
      line_ends += pair ? 0 : 1;
    } else {
      expected += counted[i];
    }
  }
  if (joined != expected) std::abort();
  // One entry per line end, and one more for a last line without one.
  bool open_last = !counted.empty() && counted.back() != '\r' && counted.back() != '\n';
  if (lines.size() != line_ends + (open_last ? 1 : 0)) std::abort();
  return 0;
}
