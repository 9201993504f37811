// trace and stats: the rule set at work on words.
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "platform/platform.h"
#include "stemming/rule_table.h"
#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"
#include "support/messages.h"
#include "text/buffered_input.h"
#include "text/read_word.h"
#include "workbench/workbench.h"

namespace wortreg::workbench {
namespace {

// Passes shown of a word whose stripping never ends.
constexpr size_t kShownPasses = 50;

// Makes the pass on a copy to show its result: "judges" with the ending "es" and an empty
// replacement gives "judg". `rule` must be one that applies to `before`; otherwise the subtraction
// of sizes could wrap around and no pattern would accept the form.
std::string PassLine(const RuleSet& rules, const PassCount& n, size_t rule, std::string_view before) {
  const Rule& applied = rules.Rules[rule];
  std::string after(before.substr(0, before.size() - applied.ending.size()));
  after += applied.replacement;
  return Say(MessageId::kTracePass, {n.Decimal(), std::to_string(rule), Quoted(applied.ending),
                                     Quoted(applied.patterns[AcceptingPattern(applied, before)]),
                                     Quoted(after)});
}

// The lines of a stripping that ends, as the program makes its passes:
// each pass it makes by itself, and each leap a summary makes as one.
class TraceLines : public RunObserver {
 public:
  TraceLines(const RuleSet& rules, Output& out) : rules_(rules), out_(out) {}
  void Pass(size_t rule, std::string_view before) override {
    // Counted before printing, so the first pass bears the number 1.
    passes_ += 1;
    out_.Line(PassLine(rules_, passes_, rule, before));
  }
  void Leap(const PassCount& passes, std::string_view after) override {
    // A leap of no passes would print a range that ends before it begins.
    if (passes.IsZero()) return;
    // The leap is shown as a range that follows on from the passes already counted: after 4
    // passes, a leap of 10 is shown as 5 to 14, and the next single pass is 15.
    PassCount first = passes_;
    first += 1;
    passes_ += passes;
    out_.Line(Say(MessageId::kTraceLeap,
                  {first.Decimal(), passes_.Decimal(), passes.Decimal(), Quoted(std::string(after))}));
  }

 private:
  const RuleSet& rules_;
  Output& out_;
  // Passes made so far, shared by Pass and Leap so that their numbers run on without a gap. One
  // object therefore serves one word.
  PassCount passes_;
};

// The first passes of a stripping that never ends, and how it goes on.
void TraceEndless(const RuleSet& rules, const std::string& word, bool grows, Output& out) {
  std::string form = word;
  // The forms met and the pass each stood before.
  std::unordered_map<std::string, size_t> met = {{word, 1}};
  // Call this only for a word known to be endless: the result of RuleFor is used as an index at
  // once, without a test for a form that no rule fits.
  for (size_t n = 1; n <= kShownPasses; ++n) {
    size_t rule = RuleFor(rules, form);
    out.Line(PassLine(rules, PassCount(n), rule, form));
    // The same change PassLine has just shown, now made to the form itself; the line must be
    // printed first, as it needs the form before the pass.
    form.resize(form.size() - rules.Rules[rule].ending.size());
    form += rules.Rules[rule].replacement;
    // After pass n the form stands before pass n + 1. If the form is already known, emplace keeps
    // the older entry: a form first met before pass 2 and made again by pass 4 is reported as 2,
    // and from there the passes repeat.
    auto [before, fresh] = met.emplace(form, n + 1);
    if (!fresh) {
      out.Line(Say(MessageId::kTraceRepeats, {std::to_string(before->second)}));
      return;
    }
  }
  // No form came back within the passes shown, so the caller's `grows` decides between a word that
  // keeps growing and a cycle too long to show.
  out.Line(std::string(MessageText(grows ? MessageId::kTraceGrows : MessageId::kTraceCycles)));
}

void TraceWord(const RuleSet& rules, const std::string& word, Output& out, bool* endless) {
  if (rules.IgnoreList.Contains(word)) {
    out.Line(Say(MessageId::kTraceStopWord, {word}));
    return;
  }
  out.Line(word);
  bool grows = false;
  // Settled before any pass is traced, because TraceLines has no limit on the lines it prints,
  // while TraceEndless stops after kShownPasses. The flag is only ever set to true, so one flag
  // can gather the result of many words.
  if (StrippingIsEndless(rules, word, &grows)) {
    TraceEndless(rules, word, grows, out);
    out.Line(Say(MessageId::kEndlessStripping, {word}));
    *endless = true;
    return;
  }
  TraceLines lines(rules, out);
  RunDetails details;
  details.observer = &lines;
  std::string stem = word;
  StemWord(rules, word, stem, details);
  out.Line(Say(MessageId::kTraceStem, {Quoted(stem)}));
}

// The words of a text, each once, in the order they first come.
struct RuleCounts {
  // Both vectors are indexed by rule number and must have an entry for each rule before CountWord
  // runs. An entry of `first_word` has a meaning only where `fired` is not zero.
  std::vector<PassCount> fired;
  std::vector<std::string> first_word;
  // `words` counts every occurrence, the other three count distinct words. If "the" is a stop
  // word, the text "the cat the" gives 3 words, 2 distinct and 1 stop word.
  size_t words = 0, distinct = 0, stop_words = 0, unchanged = 0;
};

// Counts the passes of one distinct word; false when they never end.
bool CountWord(const RuleSet& rules, const std::string& word, RuleCounts& counts) {
  if (rules.IgnoreList.Contains(word)) {
    ++counts.stop_words;
    return true;
  }
  std::vector<PassCount> uses;
  RunDetails details;
  details.uses = &uses;
  std::string stem = word;
  // An exception from StemWord is taken as a stripping without end. The counts of passes are added
  // only after it returns, so a failed word leaves them as they were.
  try {
    StemWord(rules, word, stem, details);
  } catch (const Exception&) {
    return false;
  }
  bool changed = false;
  for (size_t rule = 0; rule < uses.size(); ++rule) {
    if (uses[rule].IsZero()) continue;
    changed = true;
    // Has to come before the addition below: once the count is above zero, this word could no
    // longer be told from a later one.
    if (counts.fired[rule].IsZero()) counts.first_word[rule] = word;
    counts.fired[rule] += uses[rule];
  }
  if (!changed) ++counts.unchanged;
  return true;
}

std::string Column(std::string text, size_t width) {
  // Widths are in bytes. A text that already fills the column is left whole, not cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void PrintCounts(const RuleSet& rules, const RuleCounts& counts, Output& out) {
  out.Line(Say(MessageId::kStatsCounts, {std::to_string(counts.words), std::to_string(counts.distinct),
                                         std::to_string(counts.stop_words), std::to_string(counts.unchanged)}));
  out.Line(std::string(MessageText(MessageId::kStatsHeader)));
  for (size_t i = 0; i < rules.Rules.size(); ++i) {
    // Rules that never fired are listed too, with "-" in place of a word, so the table has one row
    // for each rule.
    out.Line(Column(std::to_string(i), 7) + Column(Quoted(rules.Rules[i].ending), 16) +
             Column(counts.fired[i].Decimal(), 13) +
             (counts.fired[i].IsZero() ? "-" : counts.first_word[i]));
  }
}

}  // namespace

int TraceCommand(const std::string& dir, const std::vector<std::string>& words, Output& out) {
  TextCollator collator(platform::CollationLocale());
  RuleSet rules;
  if (!LoadForCommand(dir, collator, rules, out)) return kNoRuleSet;
  bool endless = false;
  for (const std::string& argument : words) {
    // Each argument is cut into words as the program cuts a text.
    BufferedInput input;
    input.OpenBytes(argument);
    std::string word;
    // ReadWord signals the end of the input with an empty word. One argument may hold several
    // words, and each is traced by itself.
    for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) {
      TraceWord(rules, word, out, &endless);
    }
  }
  // An endless word does not stop the run: the words after it are still traced, and the code tells
  // that at least one was endless.
  return endless ? kEndless : kEnds;
}

int StatsCommand(const std::string& dir, const std::string& text_file, Output& out) {
  TextCollator collator(platform::CollationLocale());
  RuleSet rules;
  if (!LoadForCommand(dir, collator, rules, out)) return kNoRuleSet;
  RuleCounts counts;
  counts.fired.assign(rules.Rules.size(), PassCount());
  counts.first_word.assign(rules.Rules.size(), "");
  std::unordered_set<std::string> seen;
  try {
    BufferedInput input;
    input.Open(text_file);
    std::string word;
    for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) {
      ++counts.words;
      // A repeated word adds to `words` alone. The passes in the table are thus those of distinct
      // words: a word that occurs 100 times adds its passes once.
      if (!seen.insert(word).second) continue;
      ++counts.distinct;
      if (!CountWord(rules, word, counts)) {
        out.Line(Say(MessageId::kEndlessStripping, {word}));
        // The first endless word ends the command before PrintCounts, so no table of partial
        // counts is printed.
        return kEndless;
      }
    }
    input.Close();
  } catch (const Exception& failure) {
    out.Line(failure);
    return kFailed;
  }
  PrintCounts(rules, counts, out);
  return kEnds;
}

}  // namespace wortreg::workbench
