// table, build and check: the rule set as a whole.
#include <chrono>
#include <cstdio>

#include "platform/platform.h"
#include "stemming/dead_parts.h"
#include "stemming/rule_table.h"
#include "stemming/termination.h"
#include "support/io_messages.h"
#include "workbench/workbench.h"

namespace wortreg::workbench {
namespace {

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The memory the search of check may take.
constexpr size_t kCheckMemory = size_t{1} << 30;

std::string Verdict(const TerminationReport& report) {
  using Verdict = TerminationReport::Verdict;
  std::string searched = Count(report.forms, "Wortform", "Wortformen") + " untersucht";
  switch (report.verdict) {
    case Verdict::kEnds:
      if (!report.complete) {
        return "Endlosigkeit: ausgeschlossen \x96 jede Regel macht das Wort k\xFCrzer";
      }
      return "Endlosigkeit: ausgeschlossen \x96 bei jedem Wort enden die Ersetzungen (" + searched +
             (report.grows ? ")" : "; kein Wort wird l\xE4nger)");
    case Verdict::kEndless:
      return "Endlose Suffixersetzung bei Wort " + report.endless_word;
    case Verdict::kUndecided:
      break;
  }
  using Bound = TerminationReport::Bound;
  if (report.bound == Bound::kMemory) {
    return "Endlosigkeit: nicht entschieden \x96 die Suche hat ihre Speichergrenze von " +
           std::to_string(kCheckMemory >> 20) + " MiB erreicht (" + searched +
           "), ohne ein endloses Wort zu finden";
  }
  if (report.bound == Bound::kStopWords) {
    return "Endlosigkeit: nicht entschieden \x96 die W\xF6rter, die eine endlose Ersetzung "
           "erreichen, waren alle Stoppw\xF6rter (" + searched + ")";
  }
  return "Endlosigkeit: nicht entschieden \x96 gesucht bis zu Wortformen von " +
         std::to_string(report.max_length) + " Bytes, " + searched +
         ", ohne ein endloses Wort zu finden";
}

}  // namespace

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
    table = ParseRuleTable(ReadWholeFile(table_file), table_file);
  } catch (const Exception& failure) {
    out.Line(failure);
    return kFailed;
  }
  int error = platform::ReplaceDirectory(dir, RuleFiles(table), IsRuleFileName);
  if (error != 0) {
    out.Line(Exception("Regelsatz in ", dir,
                       " kann nicht geschrieben werden: " + IoFailureMessage(error)));
    return kFailed;
  }
  out.Line(Count(table.rules.size(), "Regel", "Regeln") + " und " +
           Count(table.stop_words.size(), "Stoppwort", "Stoppw\xF6rter") + " nach " + dir +
           " geschrieben");
  return kEnds;
}

int CheckCommand(const std::string& dir, Output& out) {
  TextCollator collator(platform::CollationLocale());
  RuleSet rules;
  if (!LoadForCommand(dir, collator, rules, out)) return kNoRuleSet;
  auto start = std::chrono::steady_clock::now();
  TerminationLimits limits;
  limits.max_bytes = kCheckMemory;
  TerminationReport report = AnalyseTermination(rules, limits);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<std::string> findings = FindDeadParts(rules, report, collator);
  char took[32];
  std::snprintf(took, sizeof(took), "%.2f", seconds);
  out.Line("Regelsatz " + dir + ": " + Count(rules.Rules.size(), "Regel", "Regeln") + ", " +
           Count(rules.IgnoreList.IgnoreList.Count(), "Stoppwort", "Stoppw\xF6rter") +
           "; gepr\xFC" "ft in " + took + " s");
  out.Line(Verdict(report));
  if (!report.complete) {
    out.Line("Nie angewandte Regeln: nicht ermittelt, die Suche ist unvollst\xE4ndig");
  }
  for (const std::string& line : findings) out.Line(line);
  if (findings.empty()) out.Line("Tote Teile: keine");
  switch (report.verdict) {
    case TerminationReport::Verdict::kEndless: return kEndless;
    case TerminationReport::Verdict::kUndecided: return kUndecided;
    case TerminationReport::Verdict::kEnds: break;
  }
  return findings.empty() ? kEnds : kFindings;
}

}  // namespace wortreg::workbench
