#include "stemming/summarised_run.h"

#include <algorithm>

#include "stemming/dead_parts.h"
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

namespace {

// What an entry of a hash table keyed by a string holds besides the key's
// bytes: its node, the key and the bucket pointer; and what a string of
// `size` bytes takes from the heap, the allocator's header included.
constexpr size_t kEntryBytes = sizeof(std::string) + 3 * sizeof(void*);
size_t HeapBytes(size_t size) { return size < sizeof(std::string) ? 0 : size + 1 + 2 * sizeof(void*); }

// The rules as the summaries run them: a pattern that looks far for a byte
// no word holds (as a guard that never accepts) would make every top that
// deep, and so every pass its own.
const RuleSet& LiveRules(const RuleSet& rules, const std::array<bool, 256>& possible, RuleSet* live) {
  return WithoutDeadParts(rules, possible, live) ? *live : rules;
}

}  // namespace

TopSummaries::TopSummaries(const RuleSet& rules, std::vector<bool>* fired,
                           const std::array<bool, 256>& possible)
    : rules_(LiveRules(rules, possible, &live_)), depth_(LookDepth(rules_)), fired_(fired) {}

TopSummaries::TopSummaries(const RuleSet& rules, std::vector<bool>* fired)
    : TopSummaries(rules, fired, PossibleBytes(rules)) {}

// Each step looks at how far the next pass looks (RuleAndLook): a top
// frame whose bytes do not decide it returns; a frame with more bytes than
// decide it summarises those that do; any other makes the pass.
TopSummaries::Outcome TopSummaries::Drive(std::string& word) {
  while (!frames_.empty()) {
    if (OverBudget(word)) return Outcome::kBound;
    Frame& frame = frames_.back();
    size_t size = word.size() - frame.base;
    size_t look;
    bool by_length;
    size_t rule = RuleAndLook(rules_, word, &look, &by_length);
    // Where bytes stand below the word held here, a test that fails by its
    // length would look at them.
    if (by_length && floor_ > 0) look = word.size() + 1;
    if (!frame.key.empty() && look > size) {
      Return(word);
    } else if (size > look) {
      Outcome outcome = Summarise(word, look);
      if (outcome != Outcome::kBelow) return outcome;
    } else {
      // A pass that looks only at the frame's bytes: the frame's own
      // state, which repeats only in a cycle.
      if (frame.watch.Repeats(std::string_view(word).substr(frame.base))) {
        Failed(false);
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
  if (counting_) {
    Frame& frame = frames_.back();
    frame.passes += 1;
    if (counting_uses_) frame.uses[rule] += 1;
    if (observer_ != nullptr && frames_.size() == 1) observer_->Pass(rule, word);
  }
  word.resize(word.size() - rules_.Rules[rule].ending.size());
  word += rules_.Rules[rule].replacement;
}

TopSummaries::Frame& TopSummaries::Open(size_t base) {
  Frame& frame = frames_.emplace_back();
  frame.base = base;
  if (counting_uses_) frame.uses.resize(rules_.Rules.size());
  return frame;
}

// What `frame`'s top became is its summary.
void TopSummaries::Store(Frame& frame, Known known) {
  bytes_ += kEntryBytes + sizeof(Known) + HeapBytes(frame.key.size()) + HeapBytes(known.bytes.size());
  open_.erase(frame.key);
  known.passes = std::move(frame.passes);
  for (uint32_t rule = 0; rule < frame.uses.size(); ++rule) {
    if (frame.uses[rule].IsZero()) continue;
    known.uses.emplace_back(rule, std::move(frame.uses[rule]));
    bytes_ += sizeof(known.uses[0]) * 2;
  }
  summaries_[std::move(frame.key)] = std::move(known);
}

void TopSummaries::CountInto(Frame& into, const PassCount& passes,
                             const std::vector<std::pair<uint32_t, PassCount>>& uses) {
  if (!counting_) return;
  into.passes += passes;
  for (const auto& [rule, count] : uses) into.uses[rule] += count;
}

// `frame`, just done, was a frame within the one below it, whose counts take
// it in.
void TopSummaries::Closed(Frame& frame, std::string_view word) {
  if (!counting_) return;
  Frame& below = frames_[&frame - frames_.data() - 1];
  below.passes += frame.passes;
  for (size_t rule = 0; rule < frame.uses.size(); ++rule) below.uses[rule] += frame.uses[rule];
  if (observer_ != nullptr && &below == frames_.data() && below.key.empty()) {
    observer_->Leap(frame.passes, word);
  }
}

// The top frame's bytes are too few for the next pass: what they became
// is the summary of the top it started from.
void TopSummaries::Return(const std::string& word) {
  Frame& frame = frames_.back();
  if (frames_.size() > 1) Closed(frame, word);
  Store(frame, Known{word.substr(frame.base), nullptr, 0, false, {}, {}});
  frames_.pop_back();
}

// No rule applies: every top still open ends where it stands, in a
// suffix of the same word (a word that grew far holds a frame per step of
// its growth, and a copy of the rest of the word for each would hold the
// square of its length). Those the budget leaves no room for are not
// kept, nor any where the table ends with the run.
void TopSummaries::Stopped(const std::string& word) {
  std::shared_ptr<const std::string> end;
  if (keeps_ends_ && frames_.size() > 1) {
    end = std::make_shared<const std::string>(word);
    bytes_ += HeapBytes(word.size()) + 32;
  }
  const size_t held = 2 * word.capacity() + frames_.capacity() * sizeof(Frame);
  for (size_t i = frames_.size(); i-- > 0;) {
    Frame& frame = frames_[i];
    if (i > 0) Closed(frame, word);
    if (frame.key.empty()) {
      finished_ = std::move(frame);
    } else if (end && bytes_ + held <= budget_) {
      Store(frame, Known{{}, end, frame.base, true, {}, {}});
    } else {
      open_.erase(frame.key);
    }
  }
  most_held_ = std::max(most_held_, bytes_ + held);
  frames_.clear();
}

// What the table and the run hold, about: the word and a checkpoint of it,
// and each open frame with its key, the key's entry among the open ones
// and its checkpoint, which the depth bounds. Where that is over the
// budget, the open frames are given up: nothing is known of them.
bool TopSummaries::OverBudget(const std::string& word) {
  const size_t per_frame = kEntryBytes + 3 * HeapBytes(depth_ + sizeof(uint32_t));
  size_t held = bytes_ + 2 * word.capacity() + frames_.capacity() * sizeof(Frame) + frames_.size() * per_frame;
  most_held_ = std::max(most_held_, held);
  if (held <= budget_) return false;
  for (Frame& frame : frames_) open_.erase(frame.key);
  frames_.clear();
  return true;
}

// Every top still open runs into the endless part: it never returns.
void TopSummaries::Failed(bool grows) {
  grows_ = grows;
  for (Frame& frame : frames_) {
    if (frame.key.empty()) continue;
    open_.erase(frame.key);
    bytes_ += kEntryBytes + HeapBytes(frame.key.size());
    endless_.emplace(std::move(frame.key), grows);
  }
  frames_.clear();
}

// A top as the summaries know it: its bytes, then how many bytes stand
// below it, counted up to the depth (a test that fails by the word's
// length fails on no word longer than that).
std::string TopSummaries::KeyOf(std::string_view top, size_t below) const {
  uint32_t counted = static_cast<uint32_t>(std::min(below, depth_));
  std::string key(top);
  key.append(reinterpret_cast<const char*>(&counted), sizeof(counted));
  return key;
}

// The word's top `size` bytes, which decide the next pass: replaced by
// what they become where that is known, else summarised in a frame of
// their own.
TopSummaries::Outcome TopSummaries::Summarise(std::string& word, size_t size) {
  const size_t base = word.size() - size;
  std::string key = KeyOf(std::string_view(word).substr(base), floor_ + base);
  auto known = summaries_.find(key);
  if (known != summaries_.end()) {
    word.resize(base);
    word += known->second.Bytes();
    CountInto(frames_.back(), known->second.passes, known->second.uses);
    if (observer_ != nullptr && frames_.size() == 1) observer_->Leap(known->second.passes, word);
    if (!known->second.stops) return Outcome::kBelow;
    Stopped(word);
    return Outcome::kStops;
  }
  // A top already known to be endless; or the same top again above
  // itself, nothing below looked at: for ever, the word growing.
  if (auto endless = endless_.find(key); endless != endless_.end()) {
    Failed(endless->second);
    return Outcome::kEndless;
  }
  if (!open_.insert(key).second) {
    Failed(true);
    return Outcome::kEndless;
  }
  Open(base).key = std::move(key);
  return Outcome::kBelow;
}

TopSummaries::Outcome TopSummaries::Summary(std::string_view top, std::string* result) {
  floor_ = depth_;
  std::string key = KeyOf(top, floor_);
  auto known = summaries_.find(key);
  if (known != summaries_.end()) {
    *result = known->second.Bytes();
    return known->second.stops ? Outcome::kStops : Outcome::kBelow;
  }
  if (endless_.count(key) != 0) return Outcome::kEndless;
  open_.insert(key);
  Open(0).key = std::move(key);
  std::string word(top);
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

bool RunBySummaries(const RuleSet& rules, std::string& word, RunDetails* details) {
  std::array<bool, 256> possible = PossibleBytes(rules);
  for (char c : word) possible[static_cast<unsigned char>(c)] = true;
  TopSummaries summaries(rules, nullptr, possible);
  summaries.floor_ = 0;
  summaries.keeps_ends_ = false;
  if (details != nullptr) {
    summaries.observer_ = details->observer;
    summaries.counting_ = details->observer != nullptr || details->uses != nullptr;
    summaries.counting_uses_ = details->uses != nullptr;
  }
  summaries.Open(0);
  std::string running = word;
  if (summaries.Drive(running) == TopSummaries::Outcome::kEndless) {
    if (details != nullptr) details->grows = summaries.grows_;
    return false;
  }
  if (details != nullptr && details->uses != nullptr) *details->uses = std::move(summaries.finished_.uses);
  word = std::move(running);
  return true;
}

}  // namespace wortreg
