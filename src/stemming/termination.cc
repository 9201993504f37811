#include "stemming/termination.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>

#include "stemming/dead_parts.h"
#include "stemming/form_table.h"
#include "stemming/forms.h"
#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"
#include "stemming/summarised_run.h"
#include "text/word_bytes.h"

namespace wortreg {
namespace termination {
namespace {

// What a form needs before a pass over it is decided.
struct Need {
  enum class Kind { kNone, kSplit, kExtend } kind = Kind::kNone;
  size_t position = 0;  // kSplit: the byte to split ...
  TestByte test{};      // ... by whether this accepts it.
  size_t count = 0;     // kExtend: the bytes in front a test needs.
  bool None() const { return kind == Kind::kNone; }
};

// A pass over a form.
struct Pass {
  enum class Kind { kStops, kApplies, kRefine } kind = Kind::kStops;
  size_t rule = 0;
  Need need;
  // The lowest position the pass looked at or changed; -1 when it relied on
  // the word's start being where it is.
  ptrdiff_t lowest = 0;
};

class Search {
 public:
  // `record_reached`: keep every path that reaches a form met before, for
  // the words of a cycle that its first paths brought only stop words to.
  Search(const RuleSet& rules, const TerminationLimits& limits, bool record_reached)
      : rules_(rules),
        record_reached_(record_reached),
        summaries_(rules, &report_.fired),
        stop_summaries_(rules, &stop_fired_) {
    report_.fired.assign(rules.Rules.size(), false);
    stop_fired_.assign(rules.Rules.size(), false);
    size_t growth = 0;
    const std::array<bool, 256> possible = PossibleBytes(rules);
    RuleSet live;  // The rules some word may meet.
    for (const Rule& rule : rules.Rules) {
      report_.grows |= rule.replacement.size() > rule.ending.size();
      if (rule.replacement.size() > rule.ending.size()) {
        growth = std::max(growth, rule.replacement.size() - rule.ending.size());
      }
      if (!RuleCanNeverApply(rule, possible)) {
        ++live_rules_;
        shortens_ &= rule.replacement.size() < rule.ending.size();
        live.Rules.push_back(rule);
      }
      size_t longest_pattern = 0;
      for (const std::string& p : rule.patterns) longest_pattern = std::max(longest_pattern, p.size());
      report_.farthest_look = std::max(report_.farthest_look, rule.ending.size() + longest_pattern);
    }
    report_.shortens = shortens_;
    // No rule lengthens the word and no chain of rules that keep its
    // length comes back to one: every stripping ends, by the rules alone.
    shortens_ = shortens_ || EveryStrippingEnds(live);
    max_forms_ = limits.max_forms;
    max_bytes_ = limits.max_bytes;
    // Longer forms go on by the summaries of their tops (SummariseTops):
    // no form of the search is longer than this.
    report_.max_length =
        limits.max_length != 0 ? limits.max_length : 2 * LookDepth(rules) + growth;
    indexed_ = rules.Lookup.rule_count == rules.Rules.size();
  }

  TerminationReport Run();

 private:
  struct Next {
    Form form;
    std::vector<Symbol> original;
    bool by_pass;
    ptrdiff_t lowest;
    bool stop_words = false;  // Every word of the path is a stop word.
  };
  struct Frame {
    bool leads_to_endless = false;  // A successor is in endless_.
    bool tainted_below = false;     // A successor is tainted (FormTable).
    Form form;
    std::vector<Symbol> original;  // The word as read, as far as looked at: its end.
    uint32_t id;
    std::vector<Next> next;   // Successors, visited in order.
    size_t visited = 0;
    bool expanded = false;
    bool by_pass = false;     // Reached from the frame below by a pass (not a split).
    ptrdiff_t lowest = 0;     // That pass's lowest position.
    size_t passes_from = 0;   // The first frame of the run of passes it ends.
    size_t bytes = 0;         // Held by its form and successors.
    bool stop_words = false;  // Every word of the path is a stop word.
  };
  using Color = FormTable::Color;

  Pass Evaluate(const Form& form) const;
  void EvaluateRule(const Form& form, size_t i, Pass* pass, bool* decided) const;
  void Expand(Frame& frame);
  void Visit(Next next);
  bool RepeatsHead(const Form& next, ptrdiff_t lowest) const;
  TopSummaries::Outcome SummariseTops(Next& next);
  size_t most_held_ = 0;  // Of the summaries' work, with the rest held then.
  void Successors(Frame& frame);
  bool AllStopWords(const std::vector<Symbol>& original) const;
  void Revisit(uint32_t id, bool tainted);
  static size_t FrameBytesOf(const Next& next) {
    return sizeof(Next) + (next.form.bytes.capacity() + next.original.capacity()) * sizeof(Symbol);
  }
  // Paths of words that are not all stop words which reached a form while
  // it was being searched: searched from there again once it is done, where
  // stop words turned up in what follows it.
  std::unordered_map<uint32_t, std::vector<Next>> pending_;
  size_t pending_bytes_ = 0;
  bool reached_on_stack_ = false;  // A form of pending_ was tainted.
  void Enter(Next next, uint32_t id);
  void Endless(const Form& form, const std::vector<Symbol>& original);
  bool TryWitness(const std::string& word);
  void TryRuleWords();
  void FireBySpelledWords();
  void StopAtVerdict();
  static constexpr size_t kFormsBeforeProbes = 65536;
  bool MoreWitnesses(const Form& form, const std::vector<Symbol>& original);
  size_t BytesInUse() const;
  static size_t FrameBytes(const Frame& frame);

  const RuleSet& rules_;
  const bool record_reached_;
  // Every stripping ends, searched or not: every rule makes the word
  // shorter, or no rule lengthens it and no chain of rules that keep its
  // length comes back to a rule it took (EveryStrippingEnds). (Rules no
  // word ever meets left out.)
  bool shortens_ = true;
  size_t live_rules_ = 0;  // Rules some word may meet.
  TerminationReport report_;
  TopSummaries summaries_;
  // Rules applied on paths of stop words alone, and the summaries of those
  // paths (kept apart, so that what they apply counts for no word).
  std::vector<bool> stop_fired_;
  TopSummaries stop_summaries_;
  size_t fired_count_ = 0;
  size_t max_forms_;
  bool indexed_;
  bool unverified_ = false;  // A cycle whose words the program does not fail on.
  bool only_stop_words_ = false;  // A cycle whose words tried were all stop words.
  size_t max_bytes_;
  FormTable seen_;
  // The forms on a cycle of passes, and those whose passes or cases lead to
  // one: another path that reaches them brings other words to it.
  std::unordered_set<uint32_t> endless_;
  // Where a search path reached a form met before, when stop words may
  // have kept that form's words from being witnesses: the edge, and the
  // path's words, tried once the search knows which forms lead to a cycle.
  struct Reached {
    uint32_t from, to;
    uint32_t room;            // Bytes that may stand in front.
    uint64_t offset;          // Of the path's word as read in reached_words_.
    uint32_t length;
  };
  std::vector<Reached> reached_;
  std::vector<Symbol> reached_words_;
  std::vector<std::pair<uint32_t, uint32_t>> edges_;  // Frame to a successor made.
  bool reached_dropped_ = false;
  void TryReachedForms();
  void Cut(TerminationReport::Bound bound, const Next& next);
  void TryPath(const Next& next);
  static constexpr size_t kWitnessesAtCuts = 64;
  size_t witnesses_at_cuts_ = 0;
  void Remember(uint32_t from, uint32_t to, const Next& next);
  std::vector<Frame> stack_;
  size_t stack_bytes_ = 0;  // The frames' bytes.
  bool cut_ = false;  // Some form was not searched: too long, or too many.
};

void Search::EvaluateRule(const Form& form, size_t i, Pass* pass, bool* decided) const {
  const std::vector<Symbol>& t = form.bytes;
  const Rule& rule = rules_.Rules[i];
  const size_t length = rule.ending.size();
  Need need;
  size_t known = std::min(length, t.size());
  for (size_t k = 0; k < known; ++k) {
    size_t position = t.size() - 1 - k;
    pass->lowest = std::min<ptrdiff_t>(pass->lowest, position);
    TestByte test{rule.ending[length - 1 - k], false};
    Tri result = Check(t[position], test);
    if (result == Tri::kNo) return;
    if (result == Tri::kUnknown && need.None()) need = {Need::Kind::kSplit, position, test};
  }
  if (length > t.size()) {
    if (length - t.size() > form.room) {
      pass->lowest = -1;
      return;  // The word is shorter than the ending.
    }
    if (need.None()) need = {Need::Kind::kExtend, 0, {}, length - t.size()};
  }
  if (!need.None()) {
    *pass = {Pass::Kind::kRefine, i, need, pass->lowest};
    *decided = true;
    return;
  }
  const size_t before = t.size() - length;
  Need pattern_need;
  for (const std::string& pattern : rule.patterns) {
    if (pattern.empty()) continue;
    Tri verdict = Tri::kYes;
    Need this_need;
    size_t reach = std::min(pattern.size(), before);
    for (size_t m = 1; m <= reach; ++m) {
      size_t position = before - m;
      pass->lowest = std::min<ptrdiff_t>(pass->lowest, position);
      TestByte test{pattern[m - 1], true};
      Tri result = Check(t[position], test);
      if (result == Tri::kNo) {
        verdict = Tri::kNo;
        break;
      }
      if (result == Tri::kUnknown) {
        verdict = Tri::kUnknown;
        if (this_need.None()) this_need = {Need::Kind::kSplit, position, test};
      }
    }
    if (verdict == Tri::kNo) continue;
    if (pattern.size() > before) {
      if (pattern.size() - before > form.room) {
        pass->lowest = -1;
        continue;
      }
      verdict = Tri::kUnknown;
      if (this_need.None()) this_need = {Need::Kind::kExtend, 0, {}, pattern.size() - before};
    }
    if (verdict == Tri::kYes) {
      pass->kind = Pass::Kind::kApplies;
      pass->rule = i;
      pass->lowest = std::min<ptrdiff_t>(pass->lowest, before);
      *decided = true;
      return;
    }
    if (pattern_need.None()) pattern_need = this_need;
  }
  if (!pattern_need.None()) {
    *pass = {Pass::Kind::kRefine, i, pattern_need, pass->lowest};
    *decided = true;
  }
}

Pass Search::Evaluate(const Form& form) const {
  Pass pass;
  pass.lowest = static_cast<ptrdiff_t>(form.bytes.size());
  bool decided = false;
  if (indexed_ && !form.bytes.empty() && !IsSet(form.bytes.back())) {
    for (uint32_t i : rules_.Lookup.ForLastByte(static_cast<unsigned char>(form.bytes.back()))) {
      EvaluateRule(form, i, &pass, &decided);
      if (decided) return pass;
    }
    return pass;
  }
  for (size_t i = 0; i < rules_.Rules.size(); ++i) {
    EvaluateRule(form, i, &pass, &decided);
    if (decided) return pass;
  }
  return pass;
}

void Search::Expand(Frame& frame) {
  frame.expanded = true;
  Successors(frame);
  for (Next& next : frame.next) {
    next.stop_words = frame.stop_words ||
                      (!next.by_pass && next.form.room == 0 && AllStopWords(next.original));
  }
}

// Whether every word of a path that starts where its original starts is a
// stop word: the words are counted out where they are few; where they are
// more than the stop words could equal, some is none.
bool Search::AllStopWords(const std::vector<Symbol>& original) const {
  const size_t stop_words = rules_.IgnoreList.Words().Count();
  if (stop_words == 0 || original.empty()) return false;
  const size_t most = 16 + 2 * stop_words;
  std::vector<std::string> choices;
  size_t words = 1;
  for (Symbol s : original) {
    uint32_t set = ReaderBytesOf(s);
    std::string bytes;
    if (set == 0) bytes += static_cast<char>(s);
    for (int bit = 0; bit < kReadWordBytes; ++bit) {
      if ((set & (1u << bit)) != 0) bytes += static_cast<char>(ReaderByte(bit));
    }
    words *= bytes.size();
    if (words > most) return false;
    choices.push_back(std::move(bytes));
  }
  std::vector<size_t> digit(choices.size(), 0);
  std::string word(choices.size(), ' ');
  for (size_t n = 0; n < words; ++n) {
    size_t rest = n;
    for (size_t i = choices.size(); i-- > 0;) {
      word[i] = choices[i][rest % choices[i].size()];
      rest /= choices[i].size();
    }
    if (!rules_.IgnoreList.Contains(word)) return false;
  }
  return true;
}

void Search::Successors(Frame& frame) {
  Pass pass = Evaluate(frame.form);
  if (pass.kind == Pass::Kind::kStops) return;
  const Form& form = frame.form;
  if (pass.kind == Pass::Kind::kApplies) {
    if (frame.stop_words) {
      stop_fired_[pass.rule] = true;
    } else if (!report_.fired[pass.rule]) {
      report_.fired[pass.rule] = true;
      ++fired_count_;
    }
    const Rule& rule = rules_.Rules[pass.rule];
    Form next;
    size_t before = form.bytes.size() - rule.ending.size();
    next.bytes.assign(form.bytes.begin(), form.bytes.begin() + before);
    for (char c : rule.replacement) next.bytes.push_back(static_cast<unsigned char>(c));
    next.from_reader = std::min<uint32_t>(form.from_reader, before);
    next.room = form.room;
    frame.next.push_back({std::move(next), frame.original, true, pass.lowest});
    return;
  }
  const Need& need = pass.need;
  if (need.kind == Need::Kind::kSplit) {
    uint32_t set = ReaderBytesOf(form.bytes[need.position]);
    uint32_t accepted = AcceptedReaderBytes(need.test);
    for (uint32_t part : {set & accepted, set & ~accepted}) {
      Form split = form;
      std::vector<Symbol> original = frame.original;
      split.bytes[need.position] = SetSymbol(part);
      if (need.position < form.from_reader) original[need.position] = SetSymbol(part);
      frame.next.push_back({std::move(split), std::move(original), false, 0});
    }
    return;
  }
  // Fewer bytes in front than the test needs: the word starts here (its
  // first byte a letter), or within the next count - 1 bytes.
  const uint32_t count = static_cast<uint32_t>(need.count);
  if (count > 1) {
    Form shorter = form;
    shorter.room = count - 1;
    frame.next.push_back({std::move(shorter), frame.original, false, 0});
  } else if (form.from_reader > 0 && (ReaderBytesOf(form.bytes[0]) & kLetters) != 0) {
    Form start = form;
    std::vector<Symbol> original = frame.original;
    start.bytes[0] = original[0] = SetSymbol(ReaderBytesOf(form.bytes[0]) & kLetters);
    start.room = 0;
    frame.next.push_back({std::move(start), std::move(original), false, 0});
  }
  // Or as many as it needs, any bytes the reader gives; the first a
  // letter where the word must start there.
  Form longer = form;
  std::vector<Symbol> original = frame.original;
  longer.bytes.insert(longer.bytes.begin(), count, SetSymbol(kAnyReaderByte));
  original.insert(original.begin(), count, SetSymbol(kAnyReaderByte));
  longer.from_reader += count;
  if (form.room != kAnyRoom) {
    longer.room = form.room - count;
    if (longer.room == 0) longer.bytes[0] = original[0] = SetSymbol(kLetters);
  }
  frame.next.push_back({std::move(longer), std::move(original), false, 0});
}

// Whether the pass to `next` closes a repeating head: some frame of the
// run of passes that leads here held x·h, where the run since has looked
// at nothing of x, and `next` is x·y·h with y not empty. Then the passes
// from x·y·h repeat those from x·h, and the word grows for ever.
bool Search::RepeatsHead(const Form& next, ptrdiff_t lowest) const {
  const size_t top = stack_.size() - 1;
  ptrdiff_t looked = lowest;
  for (size_t j = top + 1; j-- > stack_[top].passes_from;) {
    if (j < top) looked = std::min(looked, stack_[j + 1].lowest);
    if (looked < 0 || top - j > 4096) return false;
    const Form& before = stack_[j].form;
    if (next.bytes.size() <= before.bytes.size()) continue;
    size_t keep = static_cast<size_t>(looked);
    if (keep > before.bytes.size()) keep = before.bytes.size();
    if (std::equal(before.bytes.begin() + keep, before.bytes.end(),
                   next.bytes.end() - (before.bytes.size() - keep))) {
      return true;
    }
  }
  return false;
}

// A form twice as long as a pass looks goes on by the summary of its top:
// what the passes make of it until they look below it, in one step. The
// forms stay short so, and a repeating head or a long cycle in the top is
// found in the summary. The top holds bytes of replacements only: the
// reader's bytes of a form lie within the farthest look of its start.
// False where the summary never ends.
TopSummaries::Outcome Search::SummariseTops(Next& next) {
  const size_t depth = summaries_.Depth();
  std::string top, result;
  TopSummaries& summaries = next.stop_words ? stop_summaries_ : summaries_;
  TopSummaries::Outcome outcome = TopSummaries::Outcome::kBelow;
  while (next.form.bytes.size() >= 2 * depth) {
    const size_t base = next.form.bytes.size() - depth;
    top.clear();
    for (size_t i = base; i < next.form.bytes.size(); ++i) {
      if (IsSet(next.form.bytes[i]) || i < next.form.from_reader) return outcome;
      top += static_cast<char>(next.form.bytes[i]);
    }
    // The summary's work counts against the search's bound with the rest.
    const size_t others = BytesInUse() - summaries.Bytes();
    summaries.SetBudget(max_bytes_ > others ? max_bytes_ - others : 0);
    outcome = summaries.Summary(top, &result);
    most_held_ = std::max(most_held_, others + summaries.MostHeld());
    if (outcome == TopSummaries::Outcome::kEndless || outcome == TopSummaries::Outcome::kBound) return outcome;
    next.form.bytes.resize(base);
    for (char c : result) next.form.bytes.push_back(static_cast<unsigned char>(c));
    next.lowest = std::min<ptrdiff_t>(next.lowest, static_cast<ptrdiff_t>(base));
    if (outcome == TopSummaries::Outcome::kStops) break;
  }
  return outcome;
}

// A byte a pattern's byte accepts: `a` for any byte or a vowel, `b` for a
// consonant, the byte itself otherwise.
char SpelledByte(char pattern_byte) {
  switch (pattern_byte) {
    case '?': case '%': return 'a';
    case '*': return 'b';
    default: return pattern_byte;
  }
}

// The end of a word that `rule`'s ending and `pattern` spell.
std::string SpelledEnd(const Rule& rule, const std::string& pattern) {
  std::string end;
  for (size_t m = pattern.size(); m-- > 0;) end += SpelledByte(pattern[m]);
  return end + rule.ending;
}

// A search that goes on long is often one whose cycle needs a word longer
// than its search has reached yet (a counter of many digits): the words
// that each rule's ending and patterns spell, with a letter and then the
// farthest look's worth of letters in front, are run as the program runs
// them. Only a word the program fails on counts, so nothing is assumed.
void Search::TryRuleWords() {
  for (const Rule& rule : rules_.Rules) {
    for (const std::string& pattern : rule.patterns) {
      const std::string end = SpelledEnd(rule, pattern);
      if (!std::all_of(end.begin(), end.end(), IsReadWordByte)) continue;
      for (size_t in_front : {size_t{1}, report_.farthest_look + 1}) {
        // A word that ends says nothing of the search's cycles.
        bool unverified = unverified_;
        if (TryWitness(std::string(in_front, 'a') + end)) return StopAtVerdict();
        unverified_ = unverified;
      }
    }
  }
}

// Where every stripping ends, the search goes on only to meet every rule
// (for the parts that do nothing). The words each rule's ending and
// patterns spell, stripped as the program strips them, meet most rules at
// once: a rule met so is applied to a word as read, so nothing is assumed,
// and a set whose every rule is met needs no search.
void Search::FireBySpelledWords() {
  for (const Rule& rule : rules_.Rules) {
    for (const std::string& pattern : rule.patterns) {
      const std::string end = SpelledEnd(rule, pattern);
      for (char in_front : {'a', 'b'}) {
        std::string word = in_front + end;
        // Letters alone: the reader gives such a word whole.
        auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
        if (!std::all_of(word.begin(), word.end(), letter) || rules_.IgnoreList.Contains(word)) continue;
        for (size_t rule_number; (rule_number = RuleFor(rules_, word)) != kNoRule;) {
          if (!report_.fired[rule_number]) {
            report_.fired[rule_number] = true;
            ++fired_count_;
          }
          const Rule& applied = rules_.Rules[rule_number];
          word.resize(word.size() - applied.ending.size());
          word += applied.replacement;
        }
      }
    }
  }
}

bool Search::TryWitness(const std::string& word) {
  if (rules_.IgnoreList.Contains(word)) return false;  // Never stripped.
  if (!StrippingIsEndless(rules_, word)) {
    unverified_ = true;
    return false;
  }
  report_.verdict = TerminationReport::Verdict::kEndless;
  report_.endless_word = word;
  return true;
}

// A word of the words a path brings to `form` (`original`, the word as
// read as far as looked at): each byte the first of its set that is a
// letter where one can be; in front, when the word may go on, nothing or a
// letter. Variants take later members, for words that are stop words.
void Search::Endless(const Form& form, const std::vector<Symbol>& original) {
  if (report_.verdict == TerminationReport::Verdict::kEndless) return;
  bool stop_words = false;
  for (int variant = 0; variant < kReadWordBytes; ++variant) {
    std::string word;
    if (form.Open() && variant > 0) word += ReadWordByte((variant - 1) % kReadLetters);
    for (Symbol s : original) {
      uint32_t set = ReaderBytesOf(s);
      if (set == 0) {
        word += static_cast<char>(s);
        continue;
      }
      int count = std::popcount(set), pick = variant % count;
      for (int bit = 0; bit < kReadWordBytes; ++bit) {
        if ((set & (1u << bit)) != 0 && pick-- == 0) word += static_cast<char>(ReaderByte(bit));
      }
    }
    if (word.empty() || word[0] == kApostrophe) word.insert(word.begin(), 'a');
    if (TryWitness(word)) return;
    stop_words |= rules_.IgnoreList.Contains(word);
  }
  if (stop_words && MoreWitnesses(form, original)) return;
  // Only stop words tried: other words of this path, or of other paths to
  // the same forms (see Visit), may still never end.
  only_stop_words_ |= stop_words;
}

// Where the first words tried were stop words: words of letters alone
// from the same sets, with letters in front where the word may go on,
// until one is no stop word, shortest first. A stop word equals few such
// words (in some locales a few spellings), so a budget of some for each
// suffices at each length; and a word more than twice as long as the
// longest stop word (spellings written out at most double a letter)
// equals none, so the lengths tried end there. Where the word may go on,
// a word that is no stop word is found so whenever the path has one.
bool Search::MoreWitnesses(const Form& form, const std::vector<Symbol>& original) {
  const StopWords& stop_words = rules_.IgnoreList;
  const size_t budget = 64 + 8 * stop_words.Words().Count();
  size_t longest = 0;
  for (const std::string& stop_word : stop_words.Words().Items()) longest = std::max(longest, stop_word.size());
  std::vector<std::vector<char>> choices;
  for (Symbol s : original) {
    uint32_t set = ReaderBytesOf(s);
    std::vector<char> bytes;
    if (set == 0) bytes.push_back(static_cast<char>(s));
    for (int bit = 0; bit < kReadLetters; ++bit) {
      if ((set & (1u << bit)) != 0) bytes.push_back(ReadWordByte(bit));
    }
    if (bytes.empty()) return false;  // Only an apostrophe: tried above.
    choices.push_back(std::move(bytes));
  }
  const size_t most_in_front = std::min<size_t>(form.room, 2 * longest + 1);
  for (size_t in_front = 0; in_front <= most_in_front; ++in_front) {
    std::vector<size_t> digit(in_front + choices.size(), 0);
    for (size_t tried = 0; tried < budget; ++tried) {
      std::string word;
      for (size_t i = 0; i < in_front; ++i) word += ReadWordByte(static_cast<int>(digit[i]));
      for (size_t i = 0; i < choices.size(); ++i) word += choices[i][digit[in_front + i]];
      if (!word.empty() && !stop_words.Contains(word)) return TryWitness(word);
      // The next word: the last byte's choice first, as a counter counts.
      bool wrapped = true;  // Every word of this length tried.
      for (size_t i = digit.size(); i-- > 0;) {
        size_t radix = i < in_front ? kReadLetters : choices[i - in_front].size();
        if (++digit[i] < radix) {
          wrapped = false;
          break;
        }
        digit[i] = 0;
      }
      if (wrapped) break;
    }
  }
  return false;
}

// About what the search holds: the forms met, the summaries, and the
// path with the successors of its frames.
size_t Search::BytesInUse() const {
  return seen_.Bytes() + summaries_.Bytes() + stop_summaries_.Bytes() + stack_bytes_ + pending_bytes_ + stack_.size() * sizeof(Frame) +
         endless_.size() * 32 +
         reached_words_.capacity() * sizeof(Symbol) + reached_.capacity() * sizeof(Reached) +
         edges_.capacity() * sizeof(edges_[0]);
}

void Search::Revisit(uint32_t id, bool tainted) {
  auto arrivals = pending_.find(id);
  if (arrivals == pending_.end()) return;
  reached_on_stack_ |= tainted;
  for (Next& next : arrivals->second) {
    pending_bytes_ -= FrameBytesOf(next);
    if (!tainted || stack_.empty()) continue;
    next.by_pass = false;  // Its passes were followed when it arrived.
    stack_.back().bytes += FrameBytesOf(next);
    stack_bytes_ += FrameBytesOf(next);
    stack_.back().next.push_back(std::move(next));
  }
  pending_.erase(arrivals);
}

size_t Search::FrameBytes(const Frame& frame) {
  size_t symbols = frame.form.bytes.capacity() + frame.original.capacity();
  for (const Next& next : frame.next) symbols += next.form.bytes.capacity() + next.original.capacity();
  return symbols * sizeof(Symbol) + frame.next.capacity() * sizeof(Next);
}

void Search::Remember(uint32_t from, uint32_t to, const Next& next) {
  if (BytesInUse() >= max_bytes_) {
    reached_dropped_ = true;
    return;
  }
  reached_.push_back({from, to, next.form.room, reached_words_.size(),
                      static_cast<uint32_t>(next.original.size())});
  reached_words_.insert(reached_words_.end(), next.original.begin(), next.original.end());
}

// After the search: every form with a way to a form of endless_ leads to a
// cycle too; the words of each path that reached such a form are tried.
void Search::TryReachedForms() {
  if (endless_.empty() || report_.verdict == TerminationReport::Verdict::kEndless) return;
  std::vector<std::vector<uint32_t>> into(seen_.size());
  for (auto [from, to] : edges_) into[to].push_back(from);
  for (const Reached& r : reached_) into[r.to].push_back(r.from);
  std::vector<uint32_t> work(endless_.begin(), endless_.end());
  while (!work.empty()) {
    uint32_t id = work.back();
    work.pop_back();
    for (uint32_t from : into[id]) {
      if (endless_.insert(from).second) work.push_back(from);
    }
  }
  for (const Reached& r : reached_) {
    if (endless_.count(r.to) == 0) continue;
    Form form;
    form.room = r.room;
    auto start = reached_words_.begin() + static_cast<ptrdiff_t>(r.offset);
    Endless(form, std::vector<Symbol>(start, start + r.length));
    if (report_.verdict == TerminationReport::Verdict::kEndless) return;
  }
}

// A path the search does not follow: a bound stops it. A word of the path
// is run as the program runs it (which decides that word at once), so
// that where the path was headed for a cycle, the set is still found
// endless.
void Search::Cut(TerminationReport::Bound bound, const Next& next) {
  cut_ = true;
  report_.bound = bound;
  if (witnesses_at_cuts_ >= kWitnessesAtCuts) return;
  ++witnesses_at_cuts_;
  TryPath(next);
}

// An endless word found by a run of the program: the search stops, as it
// was long already and the verdict is in.
void Search::StopAtVerdict() {
  cut_ = true;
  stack_.clear();
  stack_bytes_ = 0;
}

void Search::TryPath(const Next& next) {
  if (report_.verdict == TerminationReport::Verdict::kEndless) return;
  bool unverified = unverified_, only_stop_words = only_stop_words_;
  Endless(next.form, next.original);
  if (report_.verdict == TerminationReport::Verdict::kEndless) return StopAtVerdict();
  // A word of the path that ends says nothing of the others.
  unverified_ = unverified;
  only_stop_words_ = only_stop_words;
}

void Search::Visit(Next next) {
  const TopSummaries::Outcome summarised =
      next.by_pass ? SummariseTops(next) : TopSummaries::Outcome::kBelow;
  if (summarised == TopSummaries::Outcome::kEndless) {
    endless_.insert(stack_.back().id);
    Endless(next.form, next.original);
    return;
  }
  // The stripping ends in the summary: nothing follows to search.
  if (summarised == TopSummaries::Outcome::kStops) return;
  if (summarised == TopSummaries::Outcome::kBound) {
    // The word of this path would need as much to run: none is tried.
    cut_ = true;
    report_.bound = TerminationReport::Bound::kMemory;
    return;
  }
  if (next.form.bytes.size() > report_.max_length) {
    Cut(TerminationReport::Bound::kLength, next);
    return;
  }
  Frame& top = stack_.back();
  std::string key = Key(next.form);
  uint32_t found = seen_.Find(key);
  if (found != FormTable::kNone) {
    uint32_t id = found;
    Color color = seen_.ColorOf(id);
    // Back to a form of the run of passes: endless, and so is every form
    // of the cycle. (Back by a split too: the word got shorter on the way;
    // its own search covers it.)
    if (color == Color::kOnStack && next.by_pass) {
      for (size_t j = top.passes_from; j < stack_.size(); ++j) {
        if (stack_[j].id == id) {
          for (size_t k = j; k < stack_.size(); ++k) endless_.insert(stack_[k].id);
          Endless(top.form, top.original);
          break;
        }
      }
    }
    // A form known to lead to a cycle, reached by other words.
    const bool leads = endless_.count(id) != 0;
    if (leads) {
      top.leads_to_endless = true;
      Endless(next.form, next.original);
    }
    if (!next.stop_words && rules_.IgnoreList.Words().Count() != 0) {
      if (color == Color::kOnStack) {
        // Still being searched, with other words: if stop words turn up
        // in what follows, it is searched again with these (Revisit).
        pending_bytes_ += FrameBytesOf(next);
        pending_[id].push_back(std::move(next));
        return;
      }
      if (seen_.Tainted(id)) {
        // What follows was searched with words that were stop words at
        // some point: searched again with these words.
        seen_.SetColor(id, Color::kOnStack);
        Enter(std::move(next), id);
        return;
      }
    }
    if (!leads && record_reached_) Remember(top.id, id, next);
    if (seen_.Tainted(id)) top.tainted_below = true;
    return;
  }
  if (report_.grows && next.by_pass && RepeatsHead(next.form, next.lowest)) {
    endless_.insert(top.id);
    Endless(top.form, top.original);
  }
  if (seen_.size() >= max_forms_) {
    Cut(TerminationReport::Bound::kForms, next);
    return;
  }
  const size_t in_use = BytesInUse();
  most_held_ = std::max(most_held_, in_use);
  if (in_use >= max_bytes_) {
    Cut(TerminationReport::Bound::kMemory, next);
    return;
  }
  // Now and then, the word of the current path is run as the program
  // runs it: a cycle too long for the search (the towers of Hanoi in the
  // word's last bytes) is found so, long before a bound.
  if (seen_.size() >= 4096 && std::has_single_bit(seen_.size())) {
    if (seen_.size() == kFormsBeforeProbes) TryRuleWords();
    TryPath(next);
    if (stack_.empty()) return;  // The verdict is in.
  }
  uint32_t id = seen_.Add(key, Color::kOnStack);
  seen_.SetTainted(id, next.stop_words);
  if (record_reached_) edges_.push_back({top.id, id});
  Enter(std::move(next), id);
}

void Search::Enter(Next next, uint32_t id) {
  const Frame& top = stack_.back();
  Frame frame;
  frame.passes_from = next.by_pass ? top.passes_from : stack_.size();
  frame.form = std::move(next.form);
  frame.original = std::move(next.original);
  frame.id = id;
  frame.by_pass = next.by_pass;
  frame.lowest = next.lowest;
  frame.stop_words = next.stop_words;
  stack_.push_back(std::move(frame));
}

TerminationReport Search::Run() {
  Frame root;
  root.id = seen_.Add(Key(root.form), Color::kOnStack);
  stack_.push_back(std::move(root));
  if (shortens_) FireBySpelledWords();
  try {
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (!frame.expanded) {
        Expand(frame);
        frame.bytes = FrameBytes(frame);
        stack_bytes_ += frame.bytes;
      }
      // Where every rule shortens the word, every stripping ends; once
      // every rule has applied, nothing is left to find.
      if (shortens_ && fired_count_ == live_rules_) {
        report_.rules_known = true;
        cut_ = true;
        break;
      }
      if (frame.visited < frame.next.size()) {
        Next next = std::move(frame.next[frame.visited++]);
        Visit(std::move(next));
        continue;
      }
      seen_.SetColor(frame.id, Color::kDone);
      bool leads = frame.leads_to_endless || endless_.count(frame.id) != 0;
      if (leads) endless_.insert(frame.id);
      bool tainted = frame.stop_words || frame.tainted_below;
      const uint32_t frame_id = frame.id;
      seen_.SetTainted(frame.id, tainted);
      stack_bytes_ -= frame.bytes;
      stack_.pop_back();
      if (leads && !stack_.empty()) stack_.back().leads_to_endless = true;
      if (tainted && !stack_.empty()) stack_.back().tainted_below = true;
      Revisit(frame_id, tainted);
    }
  } catch (const std::bad_alloc&) {
    // The process has less memory than the bound: the search stops there.
    stack_.clear();
    stack_bytes_ = 0;
    stack_.shrink_to_fit();
    cut_ = true;
    report_.bound = TerminationReport::Bound::kProcessMemory;
  }
  report_.forms = seen_.size();
  report_.most_held = std::max(most_held_, BytesInUse());
  report_.complete = !cut_;

  report_.rules_known |= report_.complete;
  // A rule applied to stop words only, in a search where other words
  // came back to a form still being searched that stop words turned up
  // after: the forms those words passed on the way were done before that
  // was known, and are not searched again with them (that could take as
  // many searches as there are such paths). So which rules apply is left
  // unknown rather than a rule named never applied.
  for (size_t i = 0; reached_on_stack_ && i < rules_.Rules.size(); ++i) {
    if (stop_fired_[i] && !report_.fired[i]) report_.rules_known = false;
  }
  report_.stop_words_only.assign(rules_.Rules.size(), false);
  for (size_t i = 0; report_.rules_known && i < rules_.Rules.size(); ++i) {
    report_.stop_words_only[i] = stop_fired_[i] && !report_.fired[i];
  }
  if (!cut_ && only_stop_words_ && record_reached_) {
    try {
      TryReachedForms();
    } catch (const std::bad_alloc&) {
      reached_dropped_ = true;
    }
  }
  if (report_.verdict != TerminationReport::Verdict::kEndless && shortens_) {
    report_.verdict = TerminationReport::Verdict::kEnds;
    return report_;
  }
  if (report_.verdict != TerminationReport::Verdict::kEndless) {
    if (!cut_ && only_stop_words_) report_.bound = TerminationReport::Bound::kStopWords;
    if (!cut_ && only_stop_words_ && reached_dropped_) report_.bound = TerminationReport::Bound::kMemory;
    if (cut_ || unverified_ || only_stop_words_) report_.verdict = TerminationReport::Verdict::kUndecided;
  }
  return report_;
}

}  // namespace
}  // namespace termination

TerminationReport AnalyseTermination(const RuleSet& rules, const TerminationLimits& limits) {
  using termination::Search;
  TerminationReport report = Search(rules, limits, false).Run();
  // A cycle whose words tried were stop words: the search again, keeping
  // the other paths to it (which costs memory only a set like this needs).
  if (report.bound != TerminationReport::Bound::kStopWords) return report;
  return Search(rules, limits, true).Run();
}

}  // namespace wortreg
