// Races between processes, forced: one program is stopped at a named step
// (its pause points), another process runs meanwhile, and then the first
// goes on. Each case is a window that a busy machine may open; none waits
// for time to pass.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pause_points.h"

namespace wortreg::testing {
namespace {

class InterleavingTest : public E2eTest {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS();
    pauses_ = std::make_unique<PausePoints>(Path(".pauses"));
  }

  // Runs the program (or wortreg-rules) with pause points on a thread of
  // its own; *outcome is set when it ends.
  // With `pauses`, those instead of the test's own.
  std::thread Start(std::vector<std::string> args, Outcome* outcome, bool workbench = false,
                    std::atomic<int>* pid = nullptr, const PausePoints* pauses = nullptr) {
    Invocation invocation;
    invocation.binary = workbench ? FaultyRulesProgramPath() : FaultyProgramPath();
    invocation.env = {(pauses != nullptr ? *pauses : *pauses_).Environment()};
    invocation.pid = pid;
    invocation.args = std::move(args);
    invocation.cwd = dir().path();
    return std::thread([invocation, outcome] { *outcome = RunWortreg(invocation); });
  }

  Outcome Rules(std::vector<std::string> args) {
    Invocation invocation;
    invocation.workbench = true;
    return Run(std::move(args), invocation);
  }

  ino_t Inode(const std::string& name) {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // The entries of the working directory but the pause points'.
  std::vector<std::string> Entries() {
    std::vector<std::string> entries = dir().List();
    std::erase(entries, ".pauses");
    return entries;
  }

  std::unique_ptr<PausePoints> pauses_;
};

// A build's new directory, made but not yet held, is taken for a killed
// build's leftover by a build that runs meanwhile, and removed. The first
// build makes another and succeeds; its set is the one in place.
TEST_F(InterleavingTest, ABuildWhoseNewDirectoryIsSweptMakesAnother) {
  Write("a.table", "0\tly\t-\t?\n");
  Write("b.table", "0\ted\t-\t?\n");
  pauses_->Arm("rules-made");
  Outcome b;
  std::thread build_b = Start({"build", "b.table"}, &b, true);
  ASSERT_TRUE(pauses_->WaitAt("rules-made"));
  Outcome a = Rules({"build", "a.table"});
  EXPECT_EQ(a.exit_code, 0) << a.out;
  pauses_->Release("rules-made");
  build_b.join();
  EXPECT_EQ(b.exit_code, 0) << b.out;
  EXPECT_EQ(Read("rules/end.txt"), "ed\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.table", "b.table", "rules"}));
}

// Two builds: the second opens the old set, the first replaces it, and a
// reader takes the first one's new set. The second build, once it holds
// the old set's lock, must wait for the reader of the new one rather than
// replace it under the reader.
TEST_F(InterleavingTest, ASecondBuildWaitsForTheReadersOfTheFirstOnesSet) {
  Write("a.table", "0\tly\t-\t?\n");
  Write("b.table", "0\ted\t-\t?\n");
  PausePoints pauses_b(Path(".pauses-b"));
  pauses_->Arm("rules-locked");
  pauses_b.Arm("rules-lock-opened");
  pauses_b.Arm("rules-lock-busy");
  Outcome a, b;
  std::thread build_a = Start({"build", "a.table"}, &a, true);
  ASSERT_TRUE(pauses_->WaitAt("rules-locked"));
  std::thread build_b = Start({"build", "b.table"}, &b, true, nullptr, &pauses_b);
  ASSERT_TRUE(pauses_b.WaitAt("rules-lock-opened"));
  pauses_->Release("rules-locked");
  build_a.join();
  ASSERT_EQ(a.exit_code, 0) << a.out;
  // A reader holds the first build's set.
  int reader = open(Path("rules").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(reader, LOCK_SH), 0);
  const ino_t first_set = Inode("rules");
  pauses_b.Release("rules-lock-opened");
  // The second build comes to the reader's lock, and waits there.
  EXPECT_TRUE(pauses_b.WaitAt("rules-lock-busy"));
  EXPECT_EQ(Inode("rules"), first_set);
  EXPECT_EQ(Read("rules/end.txt"), "ly\r\n");
  close(reader);
  pauses_b.Release("rules-lock-busy");
  build_b.join();
  EXPECT_EQ(b.exit_code, 0) << b.out;
  EXPECT_EQ(Read("rules/end.txt"), "ed\r\n");
  std::vector<std::string> entries = Entries();
  std::erase(entries, ".pauses-b");
  EXPECT_EQ(entries, (std::vector<std::string>{"a.table", "b.table", "rules"}));
}

// What another process does to the index between a save's look at it and
// its lock on the file it opened (or, for a new name, its link): the save
// that ends last holds the name, and says so only when it does.
struct SaveRace {
  const char* what;
  const char* step;     // Where the save under test stops.
  bool index_exists;    // Whether out.ndx is there before.
  const char* between;  // "save": another save of a.txt; else a shell command.
};

constexpr SaveRace kSaveRaces[] = {
    {"another save replaces the file", "save-opened", true, "save"},
    {"the file is removed", "save-opened", true, "rm out.ndx"},
    {"the file is renamed away", "save-opened", true, "mv out.ndx moved.ndx"},
    {"another save gives the new name a file", "save-new-filled", false, "save"},
};

TEST_F(InterleavingTest, TheSaveThatEndsLastHoldsTheIndex) {
  for (const SaveRace& race : kSaveRaces) {
    FreshDirectory();
    pauses_ = std::make_unique<PausePoints>(Path(".pauses"));
    Write("a.txt", "alpha apple\n");
    Write("b.txt", "beta bean\n");
    if (race.index_exists) Write("out.ndx", "old\r\n");
    pauses_->Arm(race.step);
    Outcome b;
    std::thread save_b = Start({"b.txt", "out.ndx"}, &b);
    ASSERT_TRUE(pauses_->WaitAt(race.step)) << race.what;
    if (std::string(race.between) == "save") {
      Outcome a = Run({"a.txt", "out.ndx"});
      EXPECT_EQ(a.exit_code, 0) << race.what << a.out;
    } else {
      ASSERT_EQ(Run({"-c", race.between}, {.binary = "/bin/sh"}).exit_code, 0) << race.what;
    }
    pauses_->Release(race.step);
    save_b.join();
    EXPECT_EQ(b.exit_code, 0) << race.what << b.out;
    EXPECT_EQ(Read("out.ndx"), "bean\r\nbeta\r\n") << race.what;
    for (const std::string& name : Entries()) {
      EXPECT_FALSE(name.starts_with(".wortreg-")) << race.what << ": " << name;
    }
  }
}

// A FIFO as the index, with nobody reading it: the save waits in its open,
// and a signal still ends the program there.
TEST_F(InterleavingTest, ASignalEndsASaveWaitingForTheReaderOfAFifo) {
  Write("in.txt", "word\n");
  ASSERT_EQ(mkfifo(Path("out.ndx").c_str(), 0644), 0);
  pauses_->Arm("save-start");
  Outcome run;
  std::atomic<int> pid = 0;
  std::thread save = Start({"in.txt", "out.ndx"}, &run, false, &pid);
  ASSERT_TRUE(pauses_->WaitAt("save-start"));
  pauses_->Release("save-start");
  // Before its open or in it: either way the signal must end it.
  kill(pid.load(), SIGTERM);
  save.join();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.signal, SIGTERM);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"in.txt", "out.ndx", "rules"}));
}

}  // namespace
}  // namespace wortreg::testing
