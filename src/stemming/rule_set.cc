#include "stemming/rule_set.h"

#include <string>

#include "support/failures.h"
#include "platform/platform.h"

namespace wortreg {
namespace {

// A rule file's name: "rules" and the file, joined as the platform joins.
std::string RuleFile(const std::string& file) {
  return std::string("rules") + platform::kPathSeparator + file;
}

}  // namespace

void LoadRuleSet(RuleSet& rules, const TextCollator& collator) {
  rules.EndList.LoadFromFile(RuleFile("end.txt"));
  rules.ReplaceList.LoadFromFile(RuleFile("replace.txt"));
  if (rules.EndList.Count() != rules.ReplaceList.Count()) {
    Raise<Exception>("Anzahl Endungen nicht gleich Anzahl Ersetzungen");
  }
  size_t n = rules.EndList.Count();
  rules.PrereqLists.assign(n, TStringList());
  for (size_t i = 0; i < n; ++i) {
    rules.PrereqLists[i].LoadFromFile(RuleFile("prereq" + std::to_string(i) + ".txt"));
    if (rules.PrereqLists[i].Count() == 0) Raise<Exception>("Leere Voraussetzungsdatei");
  }
  rules.IgnoreList = TStringList(collator.Order());
  rules.IgnoreList.LoadFromFile(RuleFile("ignore.txt"));
  rules.IgnoreList.Sort();
}

}  // namespace wortreg
