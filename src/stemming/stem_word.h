// StemWord: the whole stripping of one word, pass after pass, and the test
// that it ends.
#ifndef WORTREG_STEMMING_STEM_WORD_H_
#define WORTREG_STEMMING_STEM_WORD_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "stemming/rule_set.h"

namespace wortreg {

// How far a word may grow beyond the word as read, on top of the longest
// replacement of the rule set, before its stripping counts as endless. A
// real rule set shortens words; one that has lengthened a word by 64 KiB,
// far beyond any word of a text, is taken to lengthen it for ever.
// The bound is reached after at most 64 Ki passes.
constexpr size_t kGrowthAllowance = size_t{64} << 10;

// Applies StripSuffix to `word` until no rule applies. `as_read` is the word
// as the word reader gave it, for the report. Raises Exception
// "Endlose Suffixersetzung bei Wort <as_read>" when the passes would never
// end, which is exactly when
//  - the word comes back to a form it had before (a pass that changes
//    nothing included): from there the passes repeat for ever. Found with
//    Brent's checkpoints, at the cost of one saved copy of the word and
//    at most about twice the passes to the first repeat; or
//  - the word has grown by more than kGrowthAllowance plus the longest
//    replacement beyond `as_read`.
void StemWord(const RuleSet& rules, std::string_view as_read, std::string& word);

// The same for a word that is its own form as read.
void StemWord(const RuleSet& rules, std::string& word);

// Whether StemWord fails on `word`: its stripping never ends.
bool StrippingIsEndless(const RuleSet& rules, std::string_view word);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_STEM_WORD_H_
