// table, build and check: the rule set as a whole.
#include <chrono>
#include <cstdio>

#include "platform/platform.h"
#include "stemming/dead_parts.h"
#include "stemming/rule_files.h"
#include "stemming/rule_table.h"
#include "stemming/termination.h"
#include "support/io_messages.h"
#include "support/messages.h"
#include "workbench/workbench.h"

namespace wortreg::workbench {
namespace {

// Exactly 1 takes the singular name; every other count takes the plural, 0 included, so an empty
// rule set still reads as a count.
std::string Count(size_t n, MessageId one, MessageId many) {
  return std::to_string(n) + " " + std::string(MessageText(n == 1 ? one : many));
}

// The memory the search of check may take.
constexpr size_t kCheckMemory = size_t{1} << 30;

// Words the report as one line. Endings and endless strippings are settled inside the switch; an
// undecided search breaks out of it, and the bound that stopped the search then picks the message.
std::string Verdict(const TerminationReport& report) {
  using Verdict = TerminationReport::Verdict;
  std::string searched =
      Say(MessageId::kSearched, {Count(report.forms, MessageId::kWordForm, MessageId::kWordForms)});
  switch (report.verdict) {
    case Verdict::kEnds:
      // A search that did not run to completion has no count of forms worth quoting as proof, so
      // these two messages leave `searched` out and name the ground for the ending instead.
      if (!report.complete) {
        return std::string(MessageText(report.shortens ? MessageId::kEndsShorter : MessageId::kEndsNoKeepingCycle));
      }
      return Say(report.grows ? MessageId::kEndsSearched : MessageId::kEndsSearchedNoGrowth, {searched});
    case Verdict::kEndless:
      return Say(MessageId::kEndlessStripping, {report.endless_word});
    case Verdict::kUndecided:
      break;
  }
  using Bound = TerminationReport::Bound;
  if (report.bound == Bound::kMemory) {
    // The shift turns bytes into units of 2^20 bytes: 2^30 >> 20 shows 1024. CheckCommand sets its
    // limit from the same constant, so message and limit agree.
    return Say(MessageId::kUndecidedMemory, {std::to_string(kCheckMemory >> 20), searched});
  }
  if (report.bound == Bound::kProcessMemory) {
    return Say(MessageId::kUndecidedProcessMemory, {searched});
  }
  if (report.bound == Bound::kStopWords) {
    return Say(MessageId::kUndecidedStopWords, {searched});
  }
  // Reached for every bound not tested above, so a new kind of bound needs its own test before
  // this line or it is reported as a limit on length.
  return Say(MessageId::kUndecidedLength, {std::to_string(report.max_length), searched});
}

}  // namespace

// The table is loaded whole before any output, so a failed load leaves only the failure line and
// no part of a table.
int TableCommand(const std::string& dir, Output& out) {
  RuleTable table;
  try {
    LoadRuleTable(dir, table);
  } catch (const Exception& failure) {
    out.Line(failure);
    return kNoRuleSet;
  }
  out.Data(FormatRuleTable(table));
  return kEnds;
}

int BuildCommand(const std::string& dir, const std::string& table_file, Output& out) {
  RuleTable table;
  try {
    // Parsing comes before the directory is touched: a table that cannot be read or parsed ends
    // the command here, with the rule set in `dir` as it stood.
    table = ParseRuleTable(ReadWholeFile(table_file), table_file);
  } catch (const Exception& failure) {
    out.Line(failure);
    return kFailed;
  }
  // Zero means success; any other value is an error code, which IoFailureMessage turns into the
  // reason shown.
  int error = platform::ReplaceDirectory(dir, RuleFiles(table), IsRuleFileName);
  if (error != 0) {
    out.Line(Exception(MessageId::kRuleSetCannotBeWritten, dir, IoFailureMessage(error)));
    return kFailed;
  }
  out.Line(Say(MessageId::kBuilt, {Count(table.rules.size(), MessageId::kRule, MessageId::kRules),
                                   Count(table.stop_words.size(), MessageId::kStopWord, MessageId::kStopWords),
                                   dir}));
  return kEnds;
}

int CheckCommand(const std::string& dir, Output& out) {
  TextCollator collator(platform::CollationLocale());
  RuleSet rules;
  if (!LoadForCommand(dir, collator, rules, out)) return kNoRuleSet;
  // The time shown covers the termination analysis alone, neither the loading before it nor the
  // search for dead parts after it. The clock is a steady one, so setting the system time does not
  // disturb the figure.
  auto start = std::chrono::steady_clock::now();
  TerminationLimits limits;
  limits.max_bytes = kCheckMemory;
  TerminationReport report = AnalyseTermination(rules, limits);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Takes the finished report as input, so it has to follow the analysis.
  std::vector<std::string> findings = FindDeadParts(rules, report, collator);
  char took[32];
  std::snprintf(took, sizeof(took), "%.2f", seconds);
  out.Line(Say(MessageId::kChecked,
               {dir, Count(rules.Rules.size(), MessageId::kRule, MessageId::kRules),
                Count(rules.IgnoreList.Words().Count(), MessageId::kStopWord, MessageId::kStopWords), took}));
  out.Line(Verdict(report));
  if (!report.rules_known) {
    out.Line(std::string(MessageText(MessageId::kUnusedRulesUnknown)));
  }
  for (const std::string& line : findings) out.Line(line);
  if (findings.empty()) out.Line(std::string(MessageText(MessageId::kNoDeadParts)));
  // The verdict outranks the findings: an endless or undecided rule set returns its own code even
  // when dead parts were listed above. Only a rule set that ends goes on to tell kEnds from
  // kFindings.
  switch (report.verdict) {
    case TerminationReport::Verdict::kEndless: return kEndless;
    case TerminationReport::Verdict::kUndecided: return kUndecided;
    case TerminationReport::Verdict::kEnds: break;
  }
  return findings.empty() ? kEnds : kFindings;
}

}  // namespace wortreg::workbench
