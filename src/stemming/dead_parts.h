// The parts of a rule set that do nothing: rules no word reaches, patterns
// that never accept, stop words no word equals, repeated stop words.
#ifndef WORTREG_STEMMING_DEAD_PARTS_H_
#define WORTREG_STEMMING_DEAD_PARTS_H_

#include <array>
#include <string>
#include <vector>

#include "collation/text_collator.h"
#include "stemming/rule_set.h"
#include "stemming/termination.h"

namespace wortreg {

// One line per finding, in code page 1252. Rules are found dead from the
// search's record of the rules it applied, where that record is exact;
// patterns and stop words from their bytes.
// The bytes a word can hold at some pass: those the reader gives, and
// those replacements bring.
std::array<bool, 256> PossibleBytes(const RuleSet& rules);

// Whether no word ever meets `rule`: its ending holds a byte no word holds,
// or none of its patterns can accept.
bool RuleCanNeverApply(const Rule& rule, const std::array<bool, 256>& possible);

// Makes `live` a set that does on every word of `possible` bytes what
// `rules` do, without what never does anything there: a pattern that holds
// a byte no such word holds is left out, and a rule without a pattern left,
// or whose ending holds such a byte, keeps its number but tests nothing
// (its ending and replacement empty, no pattern). The stop words are not
// copied. False, with `live` untouched, where nothing is left out.
bool WithoutDeadParts(const RuleSet& rules, const std::array<bool, 256>& possible, RuleSet* live);

std::vector<std::string> FindDeadParts(const RuleSet& rules, const TerminationReport& search,
                                       const TextCollator& collator);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_DEAD_PARTS_H_
