// The stripping of a word that takes many passes, run to its end or to the
// proof that it has none, in time that does not grow with the number of
// passes where they repeat themselves.
//
// Stripping only ever looks at the end of a word: a pass is decided by its
// last few bytes (RuleAndLook says how many), however far some rule could
// look, and where the word is short, by its length (a test needing more
// bytes than it has fails). So the word is a stack. While the passes work
// on the top bytes of a long word, the bytes below stay as they are until
// a pass needs to look at them, and what the passes make of those top
// bytes until then depends on them and on how many bytes stand below
// (counted up to the farthest look) alone: their summary, computed once
// and used wherever the same top comes again (as pushdown systems are
// analysed). A top is the bytes that decide the next pass, taken where the
// frame of the run holds more: each pass is made in the smallest frame
// its look allows, so that a counter in the word's end takes as many
// summaries as it has digits, not as many passes as it counts.
//
// The stripping never ends exactly when
//  - a run of passes that looks at no byte below some level comes back
//    to the bytes it started from above that level (a cycle), or
//  - the summary of a top is needed while it is being computed: the same
//    top has come back higher up with nothing below it looked at in
//    between, and it will do so for ever (a repeating head).
// There is no bound on the length of the word: a stripping that ends after
// making the word a gigabyte long ends (or runs out of memory).
#ifndef WORTREG_STEMMING_SUMMARISED_RUN_H_
#define WORTREG_STEMMING_SUMMARISED_RUN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stemming/pass_count.h"
#include "stemming/rule_set.h"

namespace wortreg {

// How many bytes from its end a pass may look at, at most: the longest
// ending plus the longest pattern, at least 1.
size_t LookDepth(const RuleSet& rules);

// What a run by summaries tells of its way, where asked.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // A pass the whole word takes by itself: rule `rule` applies to `before`.
  virtual void Pass(size_t rule, std::string_view before) = 0;
  // A leap: `passes` passes that a summary made at once; the word after it.
  virtual void Leap(const PassCount& passes, std::string_view after) = 0;
};

struct RunDetails {
  RunObserver* observer = nullptr;  // Told each step of the whole word.
  // Where given: per rule, how often it applied (the run sizes it).
  std::vector<PassCount>* uses = nullptr;
  // Where the run is endless: true where the word grows for ever, false
  // where it comes back to a form it had.
  bool grows = false;
};

// Applies StripSuffix to `word` until no rule applies, and returns true; or
// returns false, with `word` unchanged, where that never happens.
bool RunBySummaries(const RuleSet& rules, std::string& word, RunDetails* details = nullptr);

// The summaries of tops, kept across words: the search of check asks for
// the summary of each top its word forms grow to, and many forms share
// their tops.
class TopSummaries {
 public:
  // `fired`, where given, gets true for each rule a pass of a summary
  // applies; it must outlive this table. The words summarised hold the
  // bytes the reader gives and those replacements bring (PossibleBytes).
  explicit TopSummaries(const RuleSet& rules, std::vector<bool>* fired = nullptr);
  // The same for words of the bytes `possible` allows.
  TopSummaries(const RuleSet& rules, std::vector<bool>* fired, const std::array<bool, 256>& possible);
  TopSummaries(const TopSummaries&) = delete;  // Its rules may be its own.
  TopSummaries& operator=(const TopSummaries&) = delete;

  size_t Depth() const { return depth_; }

  // kBound: the memory the table and the run hold came to the budget.
  enum class Outcome { kBelow, kStops, kEndless, kBound };

  // The memory Summary may hold, the table's included, before it gives up
  // with kBound: checked at each step of a summary's run, so that a top
  // whose passes grow the word far is cut inside its work.
  void SetBudget(size_t bytes) { budget_ = bytes; }

  // REQUIRES: top.size() == Depth().
  // What the passes make of `top`, with at least Depth() bytes below it:
  // kBelow where a pass comes to need a byte below it, with the bytes the
  // top became (fewer than Depth()) in `result`; kStops where no rule
  // applies before, with the bytes it became (the stripping's end);
  // kEndless where neither ever happens.
  Outcome Summary(std::string_view top, std::string* result);

  // The memory the table holds, about.
  size_t Bytes() const { return bytes_; }
  // The most the table and a run held at once, about.
  size_t MostHeld() const { return most_held_; }

 private:
  friend bool RunBySummaries(const RuleSet& rules, std::string& word, RunDetails* details);

  // Brent's checkpoints over the states a frame passes through: the state
  // after 1, 2, 4, 8, ... of its own passes is kept and compared with each
  // later one, so a cycle of any length is met once the distance between
  // checkpoints reaches it.
  class CycleWatch {
   public:
    // Whether `state` is the state at the last checkpoint; takes the next
    // checkpoint when it is due.
    bool Repeats(std::string_view state);

   private:
    std::string checkpoint_;
    bool taken_ = false;
    size_t distance_ = 1, since_ = 0;
  };

  // A frame: the run on the bytes from `base` to the end of the word,
  // looking at none below: the whole word (key empty), or a top
  // being summarised (its key, KeyOf).
  struct Frame {
    size_t base = 0;
    std::string key;
    CycleWatch watch;
    // Where counting: the passes of the frame so far, and per rule
    // those that applied it (where uses are counted).
    PassCount passes;
    std::vector<PassCount> uses;
  };

  // What a top became: `bytes`, or where it stops, a suffix of `*end`
  // from `from` (the tops open when no rule applies end in the same word,
  // so their ends share it).
  struct Known {
    std::string bytes;
    std::shared_ptr<const std::string> end;
    size_t from = 0;
    bool stops;
    PassCount passes;                                  // Where counting.
    std::vector<std::pair<uint32_t, PassCount>> uses;  // Rules applied, how often.
    std::string_view Bytes() const {
      return end ? std::string_view(*end).substr(from) : std::string_view(bytes);
    }
  };

  // Runs `word` from the frames on the stack until the stack is empty:
  // the first frame returned (kBelow), or no rule applies (kStops), or
  // the stripping never ends (kEndless). The open frames' tops are then
  // known to stop or to be endless.
  Outcome Drive(std::string& word);
  void Return(const std::string& word);
  Outcome Summarise(std::string& word, size_t size);
  std::string KeyOf(std::string_view top, size_t below) const;
  void Apply(size_t rule, std::string& word);
  void Stopped(const std::string& word);
  void Failed(bool grows);
  bool OverBudget(const std::string& word);
  Frame& Open(size_t base);
  void Store(Frame& frame, Known known);
  void CountInto(Frame& into, const PassCount& passes, const std::vector<std::pair<uint32_t, PassCount>>& uses);
  void Closed(Frame& frame, std::string_view word);

  RuleSet live_;  // The rules without their dead parts, where they have some.
  const RuleSet& rules_;
  const size_t depth_;
  std::vector<bool>* fired_;
  std::vector<Frame> frames_;
  // How many bytes stand below the first byte of the word driven: none
  // where it is a whole word, the depth at least where it is a top of a
  // longer one (Summary).
  size_t floor_ = 0;
  // Whether tops that stop are kept: not where the table ends with the run
  // of one word, which stops once.
  bool keeps_ends_ = true;
  // Of each top summarised, by its key: what it became when the next pass
  // needed to look below it, or when no rule applied.
  std::unordered_map<std::string, Known> summaries_;
  std::unordered_set<std::string> open_;
  // The tops known to be endless, each with whether the word grows for ever.
  std::unordered_map<std::string, bool> endless_;
  size_t bytes_ = 0;
  size_t budget_ = SIZE_MAX, most_held_ = 0;
  // Where a run counts its passes (RunDetails): what it tells, and the
  // whole word's counts once it stopped.
  RunObserver* observer_ = nullptr;
  bool counting_ = false, counting_uses_ = false;
  Frame finished_;
  bool grows_ = false;  // Of an endless run.
};

}  // namespace wortreg

#endif  // WORTREG_STEMMING_SUMMARISED_RUN_H_
