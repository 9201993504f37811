// Injected I/O faults: each gives its report and exit code, and none loses
// the old index or leaves a temporary file. A fault names the file it hits
// as the program names it (the new file that replaces the index counts as
// the index) and the how-manyth call of the operation on it fails.
#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

class FaultTest : public E2eTest {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS();  // The faults are injected into the Linux program.
    // A word across the first 64 KiB boundary, so a second read is needed.
    Write("in.txt", std::string(65530, ' ') + "Boundary words here");
    Write("old.ndx", "old index\r\n");
  }

  // One fault per operation; a later one for the same operation replaces
  // an earlier one.
  Outcome RunWithFaults(const std::string& faults, const std::string& index = "old.ndx") {
    return Run({"in.txt", index},
               {.env = {"WORTREG_FAULTS=" + faults}, .binary = FaultyProgramPath()});
  }

  void ExpectOldIndexKept(const std::string& what) {
    EXPECT_EQ(Read("old.ndx"), "old index\r\n") << what;
    EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "old.ndx", "rules"})) << what;
  }
};

TEST_F(FaultTest, WithoutFaultsTheRunIsComplete) {
  Outcome outcome = RunWithFaults("");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("old.ndx"), "boundary\r\nhere\r\nwords\r\n");
}

TEST_F(FaultTest, FailuresAfterStartupGiveTheirReport) {
  struct Case {
    std::string faults;
    std::string kind;
    std::string message;
  } cases[] = {
      {"read:in.txt:1:EIO", "EInOutError", "E/A-Fehler 1117"},
      {"read:in.txt:2:EIO", "EInOutError", "E/A-Fehler 1117"},  // In the middle of a word.
      {"read:in.txt:2:EINVAL", "EInOutError", "E/A-Fehler 31"},
      {"close:in.txt:1:EIO", "EInOutError", "E/A-Fehler 1117"},
      {"open:old.ndx:1:EACCES", "EFCreateError", "Datei old.ndx kann nicht erstellt werden"},
      {"write:old.ndx:1:ENOSPC", "EWriteError", "Stream-Write-Fehler"},
      {"write:old.ndx:1:EDQUOT", "EWriteError", "Stream-Write-Fehler"},
      {"fsync:old.ndx:1:EIO", "EWriteError", "Stream-Write-Fehler"},
      {"close:old.ndx:1:EIO", "EWriteError", "Stream-Write-Fehler"},
      {"rename:old.ndx:1:EIO", "EFCreateError", "Datei old.ndx kann nicht erstellt werden"},
  };
  for (const Case& c : cases) {
    Write("old.ndx", "old index\r\n");
    Outcome outcome = RunWithFaults(c.faults);
    EXPECT_EQ(outcome.exit_code, 1) << c.faults;
    EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport(c.kind, c.message)) << c.faults;
    ExpectOldIndexKept(c.faults);
  }
}

// A rename refused because the file is a mount point (a bind-mounted file)
// or lies on another file system: the file is written where it stands.
TEST_F(FaultTest, ARenameThatCannotReplaceTheFileWritesItInPlace) {
  for (const char* faults : {"rename:old.ndx:1:EBUSY", "rename:old.ndx:1:EXDEV"}) {
    Write("old.ndx", "old index\r\n");
    Outcome outcome = RunWithFaults(faults);
    EXPECT_EQ(outcome.exit_code, 0) << faults;
    EXPECT_EQ(Read("old.ndx"), "boundary\r\nhere\r\nwords\r\n") << faults;
    EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "old.ndx", "rules"})) << faults;
  }
}

// A hard-linked index is written where it stands: whatever fails on the
// way, its old content is put back from the copy kept aside; and where even
// that fails, the copy stays beside it and the report names it.
TEST_F(FaultTest, AnIndexWrittenInPlaceGetsItsOldContentBack) {
  ASSERT_EQ(link(Path("old.ndx").c_str(), Path("other.ndx").c_str()), 0);
  const std::vector<std::string> entries = {"in.txt", "old.ndx", "other.ndx", "rules"};
  for (const char* faults : {"write:old.ndx:1:EIO", "write:old.ndx:1:ENOSPC",
                             "write:old.ndx:1:short,fsync:old.ndx:2:EIO"}) {
    Outcome outcome = RunWithFaults(faults);
    EXPECT_EQ(outcome.exit_code, 1) << faults;
    EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport("EWriteError", "Stream-Write-Fehler"))
        << faults;
    EXPECT_EQ(Read("other.ndx"), "old index\r\n") << faults;
    EXPECT_EQ(dir().List(), entries) << faults;
  }

  Outcome outcome = RunWithFaults("write:old.ndx:1:EIO,fsync:old.ndx:2+:EIO");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out),
            AfterStartupReport("EWriteError",
                               "Stream-Write-Fehler. Der alte Index steht in old.ndx.alt"));
  EXPECT_EQ(Read("old.ndx.alt"), "old index\r\n");
  EXPECT_EQ(dir().List(),
            (std::vector<std::string>{"in.txt", "old.ndx", "old.ndx.alt", "other.ndx", "rules"}));

  Write("other.ndx", "old index\r\n");
  outcome = RunWithFaults("");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("other.ndx"), "boundary\r\nhere\r\nwords\r\n");
}

TEST_F(FaultTest, ShortTransfersAreCompleted) {
  for (const char* faults : {"read:in.txt:1:short", "read:in.txt:2:short", "write:old.ndx:1:short"}) {
    Write("old.ndx", "old index\r\n");
    Outcome outcome = RunWithFaults(faults);
    EXPECT_EQ(outcome.exit_code, 0) << faults;
    EXPECT_EQ(Read("old.ndx"), "boundary\r\nhere\r\nwords\r\n") << faults;
  }
}

TEST_F(FaultTest, AFailedCreateOfANewIndexLeavesNoFile) {
  Outcome outcome = RunWithFaults("write:new.ndx:1:ENOSPC", "new.ndx");
  EXPECT_EQ(outcome.exit_code, 1);
  ExpectOldIndexKept("new index");
}

TEST_F(FaultTest, AFailedReadOfARuleFileIsItsOpenFailure) {
  SetRules({{"ignore.txt", "here\r\n"}});
  Outcome failed = RunWithFaults("read:rules/ignore.txt:1:EIO");
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.out, StartupReport("Datei rules/ignore.txt kann nicht ge\xF6" "ffnet werden"));
  ExpectOldIndexKept("rule file");
  Outcome completed = RunWithFaults("read:rules/ignore.txt:1:short");
  EXPECT_EQ(completed.exit_code, 0);
  EXPECT_EQ(Read("old.ndx"), "boundary\r\nwords\r\n");
}

// Of an endless word and a failed read, the one met first in the text is
// reported, however many threads read and stem: the words of the buffers
// read before a failed read count, none behind it.
TEST_F(FaultTest, OfAnEndlessWordAndAFailedReadTheFirstInTheTextIsReported) {
  SetRules({{"end.txt", "y\r\nz\r\n"}, {"replace.txt", "z\r\ny\r\n"},
            {"prereq0.txt", "?\r\n"}, {"prereq1.txt", "?\r\n"}});
  const std::string endless = AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort boy");
  const std::string failed = AfterStartupReport("EInOutError", "E/A-Fehler 1117");
  struct Case {
    size_t endless_at;  // Where "boy" stands; 64 KiB buffers.
    const char* faults;
    std::string report;
  } cases[] = {
      {10, "read:in.txt:2:EIO", endless},
      {10, "read:in.txt:1:EIO", failed},
      {70000, "read:in.txt:2:EIO", failed},
      {70000, "read:in.txt:3:EIO", endless},
      {65534, "read:in.txt:2:EIO", failed},  // "boy" across the boundary.
      {200000, "read:in.txt:4:EIO", failed},
      {200000, "read:in.txt:5:EIO", endless},  // The read that would find the end.
  };
  for (const Case& c : cases) {
    std::string text(250000, ' ');
    text.replace(c.endless_at, 3, "boy");
    Write("in.txt", text);
    Write("old.ndx", "old index\r\n");
    Outcome outcome = RunWithFaults(c.faults);
    EXPECT_EQ(outcome.exit_code, 1) << c.faults << " at " << c.endless_at;
    EXPECT_EQ(MaskPosition(outcome.out), c.report) << c.faults << " at " << c.endless_at;
    ExpectOldIndexKept(c.faults);
  }
}

}  // namespace
}  // namespace wortreg::testing
