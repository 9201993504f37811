#include "stemming/rule_set.h"

#include <string>

#include "support/failures.h"

namespace wortreg {

void LoadRuleSet(RuleSet& rules) {
  rules.EndList.LoadFromFile("rules/end.txt");
  rules.ReplaceList.LoadFromFile("rules/replace.txt");
  if (rules.EndList.Count() != rules.ReplaceList.Count()) {
    Raise<Exception>("Anzahl Endungen nicht gleich Anzahl Ersetzungen");
  }
  size_t n = rules.EndList.Count();
  rules.PrereqLists.assign(n, TStringList());
  for (size_t i = 0; i < n; ++i) {
    rules.PrereqLists[i].LoadFromFile("rules/prereq" + std::to_string(i) + ".txt");
    if (rules.PrereqLists[i].Count() == 0) Raise<Exception>("Leere Voraussetzungsdatei");
  }
  rules.IgnoreList.LoadFromFile("rules/ignore.txt");
  rules.IgnoreList.Sort();
}

}  // namespace wortreg
