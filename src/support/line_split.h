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

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_LINE_SPLIT_H_
