// Whether the stripping of every word ends: the proof wortreg-rules check
// gives, or a word whose stripping never ends.
//
// The search runs over word forms, not words. A form is the end of a word
// as far as the rules have looked at it, each byte either known or one of a
// set of bytes the word reader could have given (the classes the rules can
// tell apart), and in front of it either the word's start or bytes not yet
// looked at. A pass over a form whose bytes decide it gives the next form;
// where a test needs to know more, the form splits into the cases (the
// byte in this set or in that one; the word starts here or goes on).
//
// The word reader gives ASCII letters and apostrophes, a letter first;
// replacements bring their own bytes. A rule always leaves a byte in front
// of its ending, so the word's first byte is never cut off, and every byte
// further from the end than any rule looks is one the reader gave.
//
// When no replacement is longer than its ending, the word never grows, the
// forms never grow beyond the farthest a rule looks, and there are finitely
// many: the search is complete, and a stripping is endless exactly when a
// form comes back to itself by passes alone. When replacements can make
// words longer, a form twice as long as a pass looks goes on by the
// summary of its top (summarised_run.h): the forms stay that short, and a
// repeating head or a cycle too long to run through is found in the
// summaries, which the search shares. A test that needs many bytes in
// front of a form takes them at once, and a form's key holds runs of one
// byte by their count, so a pattern that looks far makes few short keys.
//
// Stop words are never stripped: a path whose words are all stop words
// applies no rule, and a form first searched on such a path is searched
// again when other words reach it. A cycle is endless unless every word
// that reaches it is a stop word.
#ifndef WORTREG_STEMMING_TERMINATION_H_
#define WORTREG_STEMMING_TERMINATION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "stemming/rule_set.h"

namespace wortreg {

struct TerminationLimits {
  size_t max_forms = 20'000'000;       // Forms searched at most.
  size_t max_length = 0;               // Bytes of a form at most; 0: as long as a form gets.
  size_t max_bytes = size_t{1} << 30;  // Memory of the search's tables at most.
};

struct TerminationReport {
  enum class Verdict { kEnds, kEndless, kUndecided };
  Verdict verdict = Verdict::kEnds;
  // kEndless: a word as the word reader gives it, no stop word, on which
  // StemWord fails with "Endlose Suffixersetzung bei Wort <word>".
  std::string endless_word;
  // kUndecided: what stopped the search. kMemory: its own bound
  // (max_bytes); kProcessMemory: the process ran out of memory before.
  // kStopWords: a cycle was found, but every word tried that reaches it
  // was a stop word.
  enum class Bound { kNone, kLength, kForms, kMemory, kProcessMemory, kStopWords };
  Bound bound = Bound::kNone;
  bool grows = false;       // Some replacement is longer than its ending.
  // Every rule some word meets makes the word shorter. Where the search is
  // not complete and the verdict is kEnds, it was proved so, or else by
  // the chains of rules that keep the word's length (EveryStrippingEnds).
  bool shortens = false;
  bool complete = false;    // Every form reachable from a word was searched.
  size_t forms = 0;         // Forms searched.
  size_t most_held = 0;     // The most memory the search held, about.
  size_t farthest_look = 0; // Bytes from the end a rule looks at, at most.
  size_t max_length = 0;    // The length bound the search kept to.
  // Per rule: applied to some form reached from a word. Exact when
  // rules_known; otherwise what the search met.
  std::vector<bool> fired;
  // The search was complete, or met every rule applying.
  bool rules_known = false;
  // Per rule, where rules_known: applied, but only to stop words (which
  // are never stripped).
  std::vector<bool> stop_words_only;
};

TerminationReport AnalyseTermination(const RuleSet& rules, const TerminationLimits& limits = {});

}  // namespace wortreg

#endif  // WORTREG_STEMMING_TERMINATION_H_
