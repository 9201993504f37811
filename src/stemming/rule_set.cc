#include "stemming/rule_set.h"

#include <string>

#include "platform/platform.h"
#include "support/failures.h"

namespace wortreg {
namespace {

// A rule file's name: "rules" and the file, joined as the platform joins.
std::string RuleFile(const std::string& file) {
  return std::string("rules") + platform::kPathSeparator + file;
}

}  // namespace

void LoadRuleSet(RuleSet& rules, const TextCollator& collator) {
  TStringList EndList, ReplaceList;
  EndList.LoadFromFile(RuleFile("end.txt"));
  ReplaceList.LoadFromFile(RuleFile("replace.txt"));
  if (EndList.Count() != ReplaceList.Count()) {
    Raise<Exception>("Anzahl Endungen nicht gleich Anzahl Ersetzungen");
  }
  rules.Rules.clear();
  rules.Rules.reserve(EndList.Count());
  for (size_t i = 0; i < EndList.Count(); ++i) {
    TStringList PrereqList;
    PrereqList.LoadFromFile(RuleFile("prereq" + std::to_string(i) + ".txt"));
    if (PrereqList.Count() == 0) Raise<Exception>("Leere Voraussetzungsdatei");
    rules.Rules.push_back({EndList[i], ReplaceList[i], PrereqList.Items()});
  }
  rules.IgnoreList = StopWords(collator.Order());
  rules.IgnoreList.LoadFromFile(RuleFile("ignore.txt"));
}

}  // namespace wortreg
