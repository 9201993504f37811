// The parts of a rule set that do nothing: rules no word reaches, patterns
// that never accept, stop words no word equals, repeated stop words.
#ifndef WORTREG_STEMMING_DEAD_PARTS_H_
#define WORTREG_STEMMING_DEAD_PARTS_H_

#include <string>
#include <vector>

#include "collation/text_collator.h"
#include "stemming/rule_set.h"
#include "stemming/termination.h"

namespace wortreg {

// One line per finding, in code page 1252. Rules are found dead from the
// search's record of the rules it applied, where that record is exact;
// patterns and stop words from their bytes.
std::vector<std::string> FindDeadParts(const RuleSet& rules, const TerminationReport& search,
                                       const TextCollator& collator);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_DEAD_PARTS_H_
