#include "stemming/rule_files.h"

#include "platform/platform.h"
#include "stemming/string_list.h"
#include "support/failures.h"

namespace wortreg {
namespace {

std::string Join(const std::string& dir, const std::string& file) {
  return dir + platform::kPathSeparator + file;
}

std::string EntriesText(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

// Holds the rule directory while its files are read, so that
// wortreg-rules build does not replace it half way.
class HeldDirectory {
 public:
  explicit HeldDirectory(const std::string& dir) {
    if (platform::HoldDirectory(dir, &handle_) != 0) handle_ = platform::kNoFile;
  }
  ~HeldDirectory() { platform::ReleaseDirectory(handle_); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

 private:
  platform::FileHandle handle_ = platform::kNoFile;
};

}  // namespace

void LoadRuleTable(const std::string& dir, RuleTable& table) {
  HeldDirectory held(dir);
  TStringList EndList, ReplaceList;
  EndList.LoadFromFile(Join(dir, "end.txt"));
  ReplaceList.LoadFromFile(Join(dir, "replace.txt"));
  if (EndList.Count() != ReplaceList.Count()) {
    Raise<Exception>(MessageId::kEndingsNotReplacements);
  }
  table.rules.clear();
  table.rules.reserve(EndList.Count());
  for (size_t i = 0; i < EndList.Count(); ++i) {
    TStringList PrereqList;
    PrereqList.LoadFromFile(Join(dir, "prereq" + std::to_string(i) + ".txt"));
    if (PrereqList.Count() == 0) Raise<Exception>(MessageId::kEmptyPrereqFile);
    table.rules.push_back({EndList[i], ReplaceList[i], PrereqList.Items()});
  }
  TStringList IgnoreList;
  IgnoreList.LoadFromFile(Join(dir, "ignore.txt"));
  table.stop_words = IgnoreList.Items();
}

std::vector<std::pair<std::string, std::string>> RuleFiles(const RuleTable& table) {
  std::vector<std::string> endings, replacements;
  for (const Rule& rule : table.rules) {
    endings.push_back(rule.ending);
    replacements.push_back(rule.replacement);
  }
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("end.txt", EntriesText(endings));
  files.emplace_back("replace.txt", EntriesText(replacements));
  for (size_t i = 0; i < table.rules.size(); ++i) {
    files.emplace_back("prereq" + std::to_string(i) + ".txt", EntriesText(table.rules[i].patterns));
  }
  files.emplace_back("ignore.txt", EntriesText(table.stop_words));
  return files;
}

bool IsRuleFileName(std::string_view file) {
  if (file == "end.txt" || file == "replace.txt" || file == "ignore.txt") return true;
  if (!file.starts_with("prereq") || !file.ends_with(".txt")) return false;
  std::string_view number = file.substr(6, file.size() - 10);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace wortreg
