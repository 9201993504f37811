// A working directory with a rules/ directory for end-to-end runs.
#ifndef WORTREG_TESTS_E2E_E2E_FIXTURE_H_
#define WORTREG_TESTS_E2E_E2E_FIXTURE_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "e2e/run_binary.h"
#include "test_files.h"

namespace wortreg::testing {

class E2eTest : public ::testing::Test {
 protected:
  // Starts with a valid, empty rule set: no rules, no stop words.
  E2eTest() {
    mkdir((dir_ / "rules").c_str(), 0755);
    SetRules({{"end.txt", ""}, {"replace.txt", ""}, {"ignore.txt", ""}});
  }

  // Writes the given rule files; the others stay as they are.
  void SetRules(const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) WriteFile(dir_ / ("rules/" + name), content);
  }

  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& content) {
    WriteFile(dir_ / name, content);
  }
  std::string Read(const std::string& name) const { return ReadFile(dir_ / name); }

  // Runs wortreg in the working directory.
  Outcome Run(std::vector<std::string> args, Invocation invocation = {}) {
    invocation.args = std::move(args);
    invocation.cwd = dir_.path();
    return RunWortreg(invocation);
  }

  TempDir dir_;
};

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_E2E_E2E_FIXTURE_H_
