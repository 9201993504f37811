// The fixture of the tests that run wortreg-rules: rule sets written as
// the rule files, the workbench run on them.
#ifndef WORTREG_TESTS_E2E_WORKBENCH_FIXTURE_H_
#define WORTREG_TESTS_E2E_WORKBENCH_FIXTURE_H_

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {

class WorkbenchTest : public E2eTest {
 protected:
  void SetUp() override {
    if (!WorkbenchAvailable()) GTEST_SKIP() << "no wortreg-rules.exe given";
  }

  Outcome Rules(std::vector<std::string> args, int timeout_seconds = 20) {
    Invocation invocation;
    invocation.workbench = true;
    invocation.timeout_seconds = timeout_seconds;
    return Run(std::move(args), invocation);
  }

  // A rule set of rules (ending, replacement, patterns joined by CR LF).
  void SetRuleSet(const std::vector<std::vector<std::string>>& rules, const std::string& stop_words) {
    std::string end, replace;
    for (size_t i = 0; i < rules.size(); ++i) {
      end += rules[i][0] + "\r\n";
      replace += rules[i][1] + "\r\n";
      std::string patterns;
      for (size_t j = 2; j < rules[i].size(); ++j) patterns += rules[i][j] + "\r\n";
      SetRules({{"prereq" + std::to_string(i) + ".txt", patterns}});
    }
    SetRules({{"end.txt", end}, {"replace.txt", replace}, {"ignore.txt", stop_words}});
  }

  std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }
};

inline const std::string kSource = WORTREG_SOURCE_DIR;

// Rules that count in the word's last bytes as the towers of Hanoi are
// moved, for `k` discs (byte 0x80 + j stands for disc j): from a word
// ending in "go", a form comes back after about 2^(k+2) passes.
inline std::vector<std::vector<std::string>> TowersOfHanoi(int k) {
  auto disc = [](int j) { return std::string(1, static_cast<char>(0x80 + j)); };
  std::vector<std::vector<std::string>> rules = {{"go", "B" + disc(k) + "0", "?"}};
  for (int j = k; j >= 1; --j) {
    rules.push_back({disc(j) + "0", disc(j) + "1" + disc(j - 1) + "0", "?"});
    rules.push_back({disc(j) + "1", disc(j) + "2" + disc(j - 1) + "0", "?"});
    rules.push_back({disc(j) + "2", "", "?"});
  }
  rules.push_back({disc(0) + "0", "", "?"});
  rules.push_back({"B", "B" + disc(k) + "0", "?"});
  return rules;
}

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_E2E_WORKBENCH_FIXTURE_H_
