// Cutting the content of a rule file into lines.
#ifndef WORTREG_SUPPORT_LINE_SPLIT_H_
#define WORTREG_SUPPORT_LINE_SPLIT_H_

#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

// The lines of `content`: only the bytes before the first NUL count; a line
// ends at CR LF, a lone CR or a lone LF; a line end at the very end begins no
// further line. Nothing is trimmed; an empty line is an empty entry.
std::vector<std::string> SplitLines(std::string_view content);

// Calls each(line, number) for the lines of a text people edit (a rule
// table, a groups file), numbered from 1: a line ends at LF, a CR before it
// is dropped, and the last line needs no LF.
template <class Each>
void ForEachEditedLine(std::string_view text, Each each) {
  size_t number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line, ++number);
  }
}

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_LINE_SPLIT_H_
