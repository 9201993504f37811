// The stripping of a word that takes many passes, run to its end or to the
// proof that it has none, in time that does not grow with the number of
// passes where they repeat themselves.
//
// Stripping only ever looks at the end of a word: a pass looks at no more
// than its last `depth` bytes, where depth is the longest ending plus the
// longest pattern. So the word is a stack. While the passes work on the top
// `depth` bytes of a long word, the bytes below stay as they are until a
// pass needs to look at them, and what the passes make of those top bytes
// until then depends on them alone: their summary, computed once and used
// wherever the same top comes again (as pushdown systems are analysed).
//
// The stripping never ends exactly when
//  - a stretch of passes that looks at no byte below some level comes back
//    to the bytes it started from above that level (a cycle), or
//  - the summary of a top is needed while it is being computed: the same
//    top has come back higher up with nothing below it looked at in
//    between, and it will do so for ever (a repeating head).
// There is no bound on the length of the word: a stripping that ends after
// making the word a gigabyte long ends (or runs out of memory).
#ifndef WORTREG_STEMMING_SUMMARISED_RUN_H_
#define WORTREG_STEMMING_SUMMARISED_RUN_H_

#include <cstddef>
#include <string>

#include "stemming/rule_set.h"

namespace wortreg {

// How many bytes from its end a pass may look at: the longest ending plus
// the longest pattern, at least 1.
size_t LookDepth(const RuleSet& rules);

// Applies StripSuffix to `word` until no rule applies, and returns true; or
// returns false, with `word` as it stood, where that never happens.
bool RunBySummaries(const RuleSet& rules, std::string& word);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_SUMMARISED_RUN_H_
