// Reading rule tables: what reads is written back the same, its rule files
// hold the same set, and every endless word the search names is one.
#include <cstdlib>
#include <string>

#include "stemming/rule_files.h"
#include "stemming/rule_table.h"
#include "stemming/stem_word.h"
#include "stemming/termination.h"
#include "support/failures.h"
#include "support/line_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  wortreg::RuleTable table;
  try {
    table = wortreg::ParseRuleTable(text, "fuzz");
  } catch (const wortreg::Exception&) {
    return 0;  // A table with a mistake: named, nothing else.
  }
  if (wortreg::ParseRuleTable(wortreg::FormatRuleTable(table), "again") != table) std::abort();
  auto files = wortreg::RuleFiles(table);
  for (size_t i = 0; i < table.rules.size(); ++i) {
    if (wortreg::SplitLines(files[i + 2].second) != table.rules[i].patterns) std::abort();
  }
  if (wortreg::SplitLines(files.back().second) != table.stop_words) std::abort();
  // Rule sets the program would load (every rule with a pattern) go
  // through the search, kept small.
  if (table.rules.size() > 8) return 0;
  wortreg::RuleSet rules;
  rules.Rules = table.rules;
  rules.IgnoreList.Assign(table.stop_words);
  wortreg::MakeRuleLookup(rules);
  wortreg::TerminationLimits limits;
  limits.max_forms = 4000;
  limits.max_length = 40;
  wortreg::TerminationReport report = wortreg::AnalyseTermination(rules, limits);
  if (report.verdict == wortreg::TerminationReport::Verdict::kEndless &&
      !wortreg::StrippingIsEndless(rules, report.endless_word)) {
    std::abort();
  }
  return 0;
}
