#include "stemming/summarised_run.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stemming/strip_suffix.h"

namespace wortreg {
namespace {

// Brent's checkpoints over the states a frame passes through: the state
// after 1, 2, 4, 8, ... of its own passes is kept and compared with each
// later one, so a cycle of any length is met once the distance between
// checkpoints reaches it.
class CycleWatch {
 public:
  // Whether `state` is the state at the last checkpoint; takes the next
  // checkpoint when it is due.
  bool Repeats(std::string_view state) {
    if (taken_ && state == checkpoint_) return true;
    if (++since_ >= distance_) {
      checkpoint_.assign(state);
      taken_ = true;
      distance_ *= 2;
      since_ = 0;
    }
    return false;
  }

 private:
  std::string checkpoint_;
  bool taken_ = false;
  size_t distance_ = 1, since_ = 0;
};

// A stretch of the run that works on the bytes from `base` to the end of
// the word and looks at none below: the whole word (the first frame), or a
// top of `depth` bytes being summarised (`top`).
struct Frame {
  size_t base = 0;
  std::string top;
  CycleWatch watch;
};

class SummarisedRun {
 public:
  explicit SummarisedRun(const RuleSet& rules) : rules_(rules), depth_(LookDepth(rules)) {}

  // REQUIRES: called once.
  bool Run(std::string& word) {
    frames_.emplace_back();
    for (;;) {
      Frame& frame = frames_.back();
      size_t size = word.size() - frame.base;
      if (frames_.size() > 1 && size < depth_) {
        Return(word);
      } else if (size >= 2 * depth_) {
        if (!Summarise(word)) return false;
      } else {
        // A pass that looks only at the frame's bytes: the frame's own
        // state, which repeats only in a cycle.
        if (frame.watch.Repeats(std::string_view(word).substr(frame.base))) return false;
        if (!StripSuffix(rules_, word)) return true;
      }
    }
  }

 private:
  // The top frame's bytes are too few for the next pass: what they became
  // is the summary of the top it started from.
  void Return(const std::string& word) {
    Frame& frame = frames_.back();
    summaries_[frame.top] = word.substr(frame.base);
    open_.erase(frame.top);
    frames_.pop_back();
  }

  // The word's top `depth_` bytes: replaced by what they become where that
  // is known, else summarised in a frame of their own. False where the
  // stripping never ends.
  bool Summarise(std::string& word) {
    std::string top = word.substr(word.size() - depth_);
    auto known = summaries_.find(top);
    if (known != summaries_.end()) {
      word.resize(word.size() - depth_);
      word += known->second;
      return true;
    }
    // The same top again above itself, nothing below looked at: for ever.
    if (!open_.insert(top).second) return false;
    Frame& frame = frames_.emplace_back();
    frame.base = word.size() - depth_;
    frame.top = std::move(top);
    return true;
  }

  const RuleSet& rules_;
  const size_t depth_;
  std::vector<Frame> frames_;
  // Of each top summarised: what it became when the next pass needed to
  // look below it.
  std::unordered_map<std::string, std::string> summaries_;
  std::unordered_set<std::string> open_;
};

}  // namespace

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
  return SummarisedRun(rules).Run(word);
}

}  // namespace wortreg
