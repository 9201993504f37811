#include "stemming/summarised_run.h"

#include <algorithm>

#include "stemming/strip_suffix.h"

namespace wortreg {

bool TopSummaries::CycleWatch::Repeats(std::string_view state) {
  if (taken_ && state == checkpoint_) return true;
  if (++since_ >= distance_) {
    checkpoint_.assign(state);
    taken_ = true;
    distance_ *= 2;
    since_ = 0;
  }
  return false;
}

TopSummaries::TopSummaries(const RuleSet& rules, std::vector<bool>* fired)
    : rules_(rules), depth_(LookDepth(rules)), fired_(fired) {}

// Each step looks at how far the next pass looks (RuleAndLook): a top
// frame whose bytes do not decide it returns; a frame with twice that many
// bytes summarises its top bytes that do; any other makes the pass.
TopSummaries::Outcome TopSummaries::Drive(std::string& word) {
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    size_t size = word.size() - frame.base;
    size_t look;
    size_t rule = RuleAndLook(rules_, word, &look);
    if (!frame.top.empty() && look > size) {
      Return(word);
    } else if (size >= 2 * look) {
      Outcome outcome = Summarise(word, look);
      if (outcome != Outcome::kBelow) return outcome;
    } else {
      // A pass that looks only at the frame's bytes: the frame's own
      // state, which repeats only in a cycle.
      if (frame.watch.Repeats(std::string_view(word).substr(frame.base))) {
        Failed();
        return Outcome::kEndless;
      }
      if (rule == kNoRule) {
        Stopped(word);
        return Outcome::kStops;
      }
      Apply(rule, word);
    }
  }
  return Outcome::kBelow;
}

void TopSummaries::Apply(size_t rule, std::string& word) {
  if (fired_ != nullptr) (*fired_)[rule] = true;
  word.resize(word.size() - rules_.Rules[rule].ending.size());
  word += rules_.Rules[rule].replacement;
}

// The top frame's bytes are too few for the next pass: what they became
// is the summary of the top it started from.
void TopSummaries::Return(const std::string& word) {
  Frame& frame = frames_.back();
  std::string result = word.substr(frame.base);
  bytes_ += frame.top.size() + result.size() + 96;
  summaries_[frame.top] = {std::move(result), false};
  open_.erase(frame.top);
  frames_.pop_back();
}

// No rule applies: every top still open ends where it stands.
void TopSummaries::Stopped(const std::string& word) {
  for (Frame& frame : frames_) {
    if (frame.top.empty()) continue;
    std::string result = word.substr(frame.base);
    bytes_ += frame.top.size() + result.size() + 96;
    open_.erase(frame.top);
    summaries_[std::move(frame.top)] = {std::move(result), true};
  }
  frames_.clear();
}

// Every top still open runs into the endless part: it never returns.
void TopSummaries::Failed() {
  for (Frame& frame : frames_) {
    if (frame.top.empty()) continue;
    open_.erase(frame.top);
    bytes_ += frame.top.size() + 64;
    endless_.insert(std::move(frame.top));
  }
  frames_.clear();
}

// The word's top `size` bytes, which decide the next pass: replaced by
// what they become where that is known, else summarised in a frame of
// their own.
TopSummaries::Outcome TopSummaries::Summarise(std::string& word, size_t size) {
  std::string top = word.substr(word.size() - size);
  auto known = summaries_.find(top);
  if (known != summaries_.end()) {
    word.resize(word.size() - size);
    word += known->second.bytes;
    if (!known->second.stops) return Outcome::kBelow;
    Stopped(word);
    return Outcome::kStops;
  }
  // The same top again above itself, nothing below looked at: for ever.
  // Or a top already known to be so.
  if (endless_.count(top) != 0 || !open_.insert(top).second) {
    Failed();
    return Outcome::kEndless;
  }
  Frame& frame = frames_.emplace_back();
  frame.base = word.size() - size;
  frame.top = std::move(top);
  return Outcome::kBelow;
}

TopSummaries::Outcome TopSummaries::Summary(std::string_view top, std::string* result) {
  std::string word(top);
  auto known = summaries_.find(word);
  if (known != summaries_.end()) {
    *result = known->second.bytes;
    return known->second.stops ? Outcome::kStops : Outcome::kBelow;
  }
  if (endless_.count(word) != 0) return Outcome::kEndless;
  open_.insert(word);
  Frame& frame = frames_.emplace_back();
  frame.top = word;
  Outcome outcome = Drive(word);
  *result = std::move(word);
  return outcome;
}

size_t LookDepth(const RuleSet& rules) {
  size_t depth = 1;
  for (const Rule& rule : rules.Rules) {
    size_t longest = 0;
    for (const std::string& pattern : rule.patterns) longest = std::max(longest, pattern.size());
    depth = std::max(depth, rule.ending.size() + longest);
  }
  return depth;
}

bool RunBySummaries(const RuleSet& rules, std::string& word) {
  TopSummaries summaries(rules);
  summaries.frames_.emplace_back();
  std::string running = word;
  if (summaries.Drive(running) == TopSummaries::Outcome::kEndless) return false;
  word = std::move(running);
  return true;
}

}  // namespace wortreg
