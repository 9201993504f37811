// The rule set's files under a rule directory (rules/): end.txt,
// replace.txt, prereq<N>.txt and ignore.txt, read into a RuleTable and
// written from one.
#ifndef WORTREG_STEMMING_RULE_FILES_H_
#define WORTREG_STEMMING_RULE_FILES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stemming/rule_table.h"

namespace wortreg {

// Loads the rule files of `dir` as the program loads those of rules/, with
// its messages, its order of files and its first failure; the stop words
// stay in file order.
void LoadRuleTable(const std::string& dir, RuleTable& table);

// The files of the rule directory that hold `table`, with their contents:
// end.txt, replace.txt, prereq0.txt ... prereq<n-1>.txt, ignore.txt; every
// entry followed by CR LF.
std::vector<std::pair<std::string, std::string>> RuleFiles(const RuleTable& table);

// Whether `file` is one of the names a rule directory's rule set uses:
// end.txt, replace.txt, ignore.txt or prereq<N>.txt.
bool IsRuleFileName(std::string_view file);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_RULE_FILES_H_
