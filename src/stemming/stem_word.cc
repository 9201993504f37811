#include "stemming/stem_word.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "stemming/strip_suffix.h"
#include "stemming/summarised_run.h"
#include "support/failures.h"

namespace wortreg {
namespace {

[[noreturn]] void RaiseEndless(std::string_view as_read) {
  Raise<Exception>(MessageId::kEndlessStripping, as_read);
}

// Brent: the word is compared with the one at the last checkpoint;
// checkpoints are taken after 1, 2, 4, 8, ... passes, so a cycle of any
// length is met again once the distance between checkpoints reaches its
// length. Until the first pass the checkpoint is the word as read, which
// needs no copy: most words take no pass or one.
// A word that takes many passes, or grows far, goes on by summaries.
// `told(rule, before)` hears of each pass before it is made; the plain
// run's is empty and inlined away.
template <class Told>
void Strip(const RuleSet& rules, std::string_view as_read, std::string& word, RunDetails* details, Told told) {
  std::string checkpoint;
  std::string_view last = as_read;
  size_t distance = 1, since = 0, passes = 0;
  for (size_t rule = RuleFor(rules, word); rule != kNoRule; rule = RuleFor(rules, word)) {
    told(rule, word);
    word.resize(word.size() - rules.Rules[rule].ending.size());
    word += rules.Rules[rule].replacement;
    if (word == last) RaiseEndless(as_read);
    if (++passes == kPassesBeforeSummaries || word.size() > as_read.size() + kGrowthBeforeSummaries) {
      if (!RunBySummaries(rules, word, details)) RaiseEndless(as_read);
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

}  // namespace

void StemWord(const RuleSet& rules, std::string_view as_read, std::string& word) {
  Strip(rules, as_read, word, nullptr, [](size_t, std::string_view) {});
}

void StemWord(const RuleSet& rules, std::string_view as_read, std::string& word, RunDetails& details) {
  details.grows = false;
  // The summaries count the rule uses of their run afresh: those of the
  // passes before are kept aside and added.
  std::vector<PassCount> before(details.uses != nullptr ? rules.Rules.size() : 0);
  if (details.uses != nullptr) details.uses->clear();
  Strip(rules, as_read, word, &details, [&](size_t rule, std::string_view at) {
    if (details.observer != nullptr) details.observer->Pass(rule, at);
    if (!before.empty()) before[rule] += 1;
  });
  if (details.uses == nullptr) return;
  if (details.uses->empty()) {
    *details.uses = std::move(before);  // No summaries were needed.
    return;
  }
  for (size_t i = 0; i < before.size(); ++i) (*details.uses)[i] += before[i];
}

void StemWord(const RuleSet& rules, std::string& word) {
  const std::string as_read = word;
  StemWord(rules, as_read, word);
}

bool StrippingIsEndless(const RuleSet& rules, std::string_view word, bool* grows) {
  std::string stem(word);
  RunDetails details;
  try {
    StemWord(rules, word, stem, details);
    return false;
  } catch (const Exception&) {
    if (grows != nullptr) *grows = details.grows;
    return true;
  }
}

namespace {

// Whether rule `next` may apply right after `taken` did: the word then ends
// in taken's replacement, so next's ending and that replacement must agree
// where both reach.
bool MayFollow(const Rule& taken, const Rule& next) {
  return EndsWith(taken.replacement, next.ending) || EndsWith(next.ending, taken.replacement);
}

}  // namespace

bool EveryStrippingEnds(const RuleSet& rules) {
  std::vector<const Rule*> keeping;  // The rules that keep a word's length.
  for (const Rule& rule : rules.Rules) {
    if (rule.replacement.size() > rule.ending.size()) return false;
    if (rule.replacement.size() == rule.ending.size()) keeping.push_back(&rule);
  }
  // A depth-first search for a cycle among them.
  enum Mark : uint8_t { kNew, kOnPath, kDone };
  std::vector<Mark> marks(keeping.size(), kNew);
  std::vector<std::pair<size_t, size_t>> path;  // A rule and the next one to try after it.
  for (size_t root = 0; root < keeping.size(); ++root) {
    if (marks[root] != kNew) continue;
    marks[root] = kOnPath;
    path.emplace_back(root, 0);
    while (!path.empty()) {
      auto& [rule, next] = path.back();
      if (next == keeping.size()) {
        marks[rule] = kDone;
        path.pop_back();
        continue;
      }
      size_t candidate = next++;
      if (!MayFollow(*keeping[rule], *keeping[candidate])) continue;
      if (marks[candidate] == kOnPath) return false;
      if (marks[candidate] == kNew) {
        marks[candidate] = kOnPath;
        path.emplace_back(candidate, 0);
      }
    }
  }
  return true;
}

}  // namespace wortreg
