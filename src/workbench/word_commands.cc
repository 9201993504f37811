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

// One pass: the rule and the pattern that apply to `word`, then the word
// after it; false when none applies.
bool Pass(const RuleSet& rules, std::string& word, size_t* rule, size_t* pattern) {
  *rule = RuleFor(rules, word);
  if (*rule == kNoRule) return false;
  const Rule& applied = rules.Rules[*rule];
  *pattern = AcceptingPattern(applied, word);
  word.resize(word.size() - applied.ending.size());
  word += applied.replacement;
  return true;
}

void TraceWord(const RuleSet& rules, const std::string& word, Output& out, bool* endless) {
  if (rules.IgnoreList.Contains(word)) {
    out.Line(Say(MessageId::kTraceStopWord, {word}));
    return;
  }
  out.Line(word);
  bool never_ends = StrippingIsEndless(rules, word);
  std::string form = word;
  // Of an endless stripping, the forms met and the pass each stood before.
  std::unordered_map<std::string, size_t> met = {{word, 1}};
  size_t rule, pattern;
  for (size_t n = 1; Pass(rules, form, &rule, &pattern); ++n) {
    const Rule& applied = rules.Rules[rule];
    out.Line(Say(MessageId::kTracePass, {std::to_string(n), std::to_string(rule), Quoted(applied.ending),
                                         Quoted(applied.patterns[pattern]), Quoted(form)}));
    if (!never_ends) continue;
    auto [before, fresh] = met.emplace(form, n + 1);
    if (!fresh) {
      out.Line(Say(MessageId::kTraceRepeats, {std::to_string(before->second)}));
      break;
    }
    if (n == kShownPasses) {
      out.Line(std::string(MessageText(MessageId::kTraceGrows)));
      break;
    }
  }
  if (never_ends) {
    out.Line(Say(MessageId::kEndlessStripping, {word}));
    *endless = true;
    return;
  }
  out.Line(Say(MessageId::kTraceStem, {Quoted(form)}));
}

// The words of a text, each once, in the order they first come.
struct RuleCounts {
  std::vector<size_t> fired;
  std::vector<std::string> first_word;
  size_t words = 0, distinct = 0, stop_words = 0, unchanged = 0;
};

// Counts the passes of one distinct word; false when they never end.
bool CountWord(const RuleSet& rules, const std::string& word, RuleCounts& counts) {
  if (rules.IgnoreList.Contains(word)) {
    ++counts.stop_words;
    return true;
  }
  if (StrippingIsEndless(rules, word)) return false;
  std::string form = word;
  size_t rule, pattern, passes = 0;
  while (Pass(rules, form, &rule, &pattern)) {
    ++passes;
    if (counts.fired[rule]++ == 0) counts.first_word[rule] = word;
  }
  if (passes == 0) ++counts.unchanged;
  return true;
}

std::string Column(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void PrintCounts(const RuleSet& rules, const RuleCounts& counts, Output& out) {
  out.Line(Say(MessageId::kStatsCounts, {std::to_string(counts.words), std::to_string(counts.distinct),
                                         std::to_string(counts.stop_words), std::to_string(counts.unchanged)}));
  out.Line(std::string(MessageText(MessageId::kStatsHeader)));
  for (size_t i = 0; i < rules.Rules.size(); ++i) {
    out.Line(Column(std::to_string(i), 7) + Column(Quoted(rules.Rules[i].ending), 16) +
             Column(std::to_string(counts.fired[i]), 13) +
             (counts.fired[i] == 0 ? "-" : counts.first_word[i]));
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
    for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) {
      TraceWord(rules, word, out, &endless);
    }
  }
  return endless ? kEndless : kEnds;
}

int StatsCommand(const std::string& dir, const std::string& text_file, Output& out) {
  TextCollator collator(platform::CollationLocale());
  RuleSet rules;
  if (!LoadForCommand(dir, collator, rules, out)) return kNoRuleSet;
  RuleCounts counts;
  counts.fired.assign(rules.Rules.size(), 0);
  counts.first_word.assign(rules.Rules.size(), "");
  std::unordered_set<std::string> seen;
  try {
    BufferedInput input;
    input.Open(text_file);
    std::string word;
    for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) {
      ++counts.words;
      if (!seen.insert(word).second) continue;
      ++counts.distinct;
      if (!CountWord(rules, word, counts)) {
        out.Line(Say(MessageId::kEndlessStripping, {word}));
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
