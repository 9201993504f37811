// A working directory with a rules/ directory for end-to-end runs.
#ifndef WORTREG_TESTS_E2E_E2E_FIXTURE_H_
#define WORTREG_TESTS_E2E_E2E_FIXTURE_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "e2e/run_binary.h"
#include "test_files.h"

namespace wortreg::testing {

// For cases that only the Linux program has: FIFOs, devices, symbolic
// links, locks, terminals, resource limits, injected faults.
#define SKIP_ON_WINDOWS()                                                  \
  do {                                                                     \
    if (OnWindows()) GTEST_SKIP() << "a case of the Linux program only";  \
  } while (false)

// Whether the programs under test are built with a sanitizer, whose own
// memory and system calls come on top of theirs.
constexpr bool Sanitized() {
#ifdef WORTREG_SANITIZED
  return true;
#else
  return false;
#endif
}

// The strace that kills the program at a chosen system call (its fault
// injection).
inline constexpr const char* kStrace = "/usr/bin/strace";
// Skips the test where there is none, where a sanitizer's own
// calls would be counted, or where an emulator's would be seen.
#define SKIP_UNLESS_STRACE_SEES_THE_PROGRAM()                                          \
  do {                                                                                 \
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "needs strace";                    \
    if (Sanitized()) GTEST_SKIP() << "the sanitizers' own system calls would be counted"; \
    if (Emulated()) GTEST_SKIP() << "strace would see the emulator's system calls";    \
  } while (false)

class E2eTest : public ::testing::Test {
 protected:
  // Starts with a valid, empty rule set: no rules, no stop words.
  E2eTest() { FreshDirectory(); }

  // Starts over in a new working directory with the empty rule set.
  void FreshDirectory() {
    dir_ = std::make_unique<TempDir>();
    mkdir((dir() / "rules").c_str(), 0755);
    SetRules({{"end.txt", ""}, {"replace.txt", ""}, {"ignore.txt", ""}});
  }
  const TempDir& dir() const { return *dir_; }

  // Writes the given rule files; the others stay as they are.
  void SetRules(const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) WriteFile(dir() / ("rules/" + name), content);
  }

  std::string Path(const std::string& name) const { return dir() / name; }
  void Write(const std::string& name, const std::string& content) {
    WriteFile(dir() / name, content);
  }
  std::string Read(const std::string& name) const { return ReadFile(dir() / name); }

  // Runs wortreg in the working directory.
  Outcome Run(std::vector<std::string> args, Invocation invocation = {}) {
    invocation.args = std::move(args);
    invocation.cwd = dir().path();
    return RunWortreg(invocation);
  }

  // The index a successful run makes of `text`.
  std::string IndexOf(const std::string& text) {
    Write("in.txt", text);
    Outcome outcome = Run({"in.txt", "out.ndx"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
    return Read("out.ndx");
  }

  std::unique_ptr<TempDir> dir_;
};

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_E2E_E2E_FIXTURE_H_
