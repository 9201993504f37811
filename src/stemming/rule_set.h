// The rule set: suffix rules and stop words, read from the files under
// rules/ once at start-up and only read afterwards.
#ifndef WORTREG_STEMMING_RULE_SET_H_
#define WORTREG_STEMMING_RULE_SET_H_

#include <vector>

#include "platform/locale_compare.h"
#include "support/string_list.h"

namespace wortreg {

// Rule i is (EndList[i], ReplaceList[i], PrereqLists[i]). Once loaded:
// all three have the same count, every PrereqLists entry holds at least one
// pattern, no entry holds CR, LF or NUL, and IgnoreList is in ascending
// LocaleCompareText order.
struct RuleSet {
  TStringList EndList;
  TStringList ReplaceList;
  std::vector<TStringList> PrereqLists;
  TStringList IgnoreList;
};

// Loads the rule set from rules/ below the current directory, file by file
// in a fixed order; the first failure raises, and no later file is opened.
// The stop words are ordered and searched by `collator`, which must outlive
// the set. Raises EFOpenError for a file that cannot be read, Exception for counts
// that differ or a prerequisite file without a line.
void LoadRuleSet(RuleSet& rules, const TextCollator& collator);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_RULE_SET_H_
