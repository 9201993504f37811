// StemWord: the whole stripping of one word, pass after pass, and the test
// that it ends.
#ifndef WORTREG_STEMMING_STEM_WORD_H_
#define WORTREG_STEMMING_STEM_WORD_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "stemming/rule_set.h"
#include "stemming/summarised_run.h"

namespace wortreg {

// Where a word's passes go on by summaries (RunBySummaries): after this
// many passes, or once it has grown by this many bytes. The words of a real
// rule set take a few passes and shorten.
constexpr size_t kPassesBeforeSummaries = 1024;
constexpr size_t kGrowthBeforeSummaries = 4096;

// Applies StripSuffix to `word` until no rule applies. `as_read` is the word
// as the word reader gave it, for the report. Raises Exception
// "Endlose Suffixersetzung bei Wort <as_read>" exactly when the passes would
// never end: the word comes back to a form it had (found with Brent's
// checkpoints, at the cost of one saved copy of the word), or, once it has
// taken many passes or grown far, a run of passes comes back to where
// it started with nothing below looked at (summarised_run.h). No length of
// the word counts as endless by itself; a stripping that outgrows memory
// raises std::bad_alloc.
void StemWord(const RuleSet& rules, std::string_view as_read, std::string& word);

// The same, telling `details` of its way: each pass of its own, then each
// step of the run by summaries; per rule how often it applied. Where it
// raises, details.grows tells whether the word grew for ever.
void StemWord(const RuleSet& rules, std::string_view as_read, std::string& word, RunDetails& details);

// The same for a word that is its own form as read.
void StemWord(const RuleSet& rules, std::string& word);

// Whether StemWord fails on `word`: its stripping never ends; `grows`,
// where given, whether the word then grows for ever (else it comes back to
// a form it had).
bool StrippingIsEndless(const RuleSet& rules, std::string_view word, bool* grows = nullptr);

// True only where no word's stripping can be endless, by a test of the
// rules alone that takes microseconds: no rule lengthens a word, and no
// chain of rules that keep its length can come back to a rule it took. (A
// pass that shortens the word can happen only as often as the word has
// bytes.) False says nothing; `wortreg-rules check` decides.
bool EveryStrippingEnds(const RuleSet& rules);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_STEM_WORD_H_
