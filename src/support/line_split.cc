/*
 * Cuts text into lines in one forward pass that copies each line out.
 */
#include "support/line_split.h"

namespace wortreg {

std::vector<std::string> SplitLines(std::string_view content) {
  content = content.substr(0, content.find('\0'));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    lines.emplace_back(content.substr(pos, end - pos));
    pos = end;
    // CR and LF are each skipped at most once, in this order, so CR LF is one line end but LF CR
    // is two.
    if (pos < content.size() && content[pos] == '\r') ++pos;
    if (pos < content.size() && content[pos] == '\n') ++pos;
  }
  return lines;
}

}  // namespace wortreg
