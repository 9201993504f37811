#include "stemming/stem_word.h"

#include <algorithm>

#include "stemming/strip_suffix.h"
#include "stemming/summarised_run.h"
#include "support/failures.h"

namespace wortreg {
namespace {

[[noreturn]] void RaiseEndless(std::string_view as_read) {
  Raise<Exception>(MessageId::kEndlessStripping, as_read);
}

}  // namespace

void StemWord(const RuleSet& rules, std::string_view as_read, std::string& word) {
  // Brent: the word is compared with the one at the last checkpoint;
  // checkpoints are taken after 1, 2, 4, 8, ... passes, so a cycle of any
  // length is met again once the distance between checkpoints reaches its
  // length. Until the first pass the checkpoint is the word as read, which
  // needs no copy: most words take no pass or one.
  // A word that takes many passes, or grows far, goes on by summaries.
  std::string checkpoint;
  std::string_view last = as_read;
  size_t distance = 1, since = 0, passes = 0;
  while (StripSuffix(rules, word)) {
    if (word == last) RaiseEndless(as_read);
    if (++passes == kPassesBeforeSummaries || word.size() > as_read.size() + kGrowthBeforeSummaries) {
      if (!RunBySummaries(rules, word)) RaiseEndless(as_read);
      return;
    }
    if (++since == distance) {
      checkpoint = word;
      last = checkpoint;
      distance *= 2;
      since = 0;
    }
  }
}

void StemWord(const RuleSet& rules, std::string& word) {
  const std::string as_read = word;
  StemWord(rules, as_read, word);
}

bool StrippingIsEndless(const RuleSet& rules, std::string_view word) {
  std::string stem(word);
  try {
    StemWord(rules, word, stem);
    return false;
  } catch (const Exception&) {
    return true;
  }
}

}  // namespace wortreg
