// The index file: how it is written, replaced, and kept on failure.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

// The tests put an input, and where needed an old index, into the fixture's fresh directory, run
// the program there and compare exit code, report and index bytes. The fixture's rule files are
// empty, so words are neither stemmed nor dropped: an expected index is the distinct words in
// lower case, sorted, each ended by CR LF. Where a test compares the whole directory listing, a
// stray temporary file fails it too.
class IndexFileTest : public E2eTest {};

TEST_F(IndexFileTest, SameFileAsInputAndIndex) {
  Write("text.txt", "Words of the text, the words.");
  // The input must be read to its end before its own name receives the index. Its six words give
  // four lines, as "Words" and "words" count as one, and so do both "the".
  EXPECT_EQ(Run({"text.txt", "text.txt"}).exit_code, 0);
  EXPECT_EQ(Read("text.txt"), "of\r\ntext\r\nthe\r\nwords\r\n");
}

TEST_F(IndexFileTest, ALongerOldIndexIsReplacedWhole) {
  Write("in.txt", "new");
  // The new index has 5 bytes, so any old bytes left behind it would show in the comparison.
  Write("out.ndx", std::string(10000, 'o'));
  EXPECT_EQ(Run({"in.txt", "out.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "new\r\n");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "out.ndx", "rules"}));
}

// A save killed between its new file and the move over the old one leaves
// that file; the next save in the directory removes it, and nothing of the
// user's that only looks alike. (On Windows an index is written where it
// stands: no save makes a new file beside it.)
TEST_F(IndexFileTest, TheNextSaveRemovesTheNewFileOfAKilledSave) {
  SKIP_ON_WINDOWS();
  const std::string left = ".wortreg-0123456789ab";
  // Same prefix, but ten characters after it instead of twelve, so this one must survive.
  const std::string alike = ".wortreg-0123456789";
  Write("in.txt", "new");
  Write("out.ndx", "old\r\n");
  Write(left, "new\r\n");
  Write(alike, "mine");
  EXPECT_EQ(Run({"in.txt", "out.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "new\r\n");
  std::vector<std::string> expected = {alike, "in.txt", "out.ndx", "rules"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir().List(), expected);
}

TEST_F(IndexFileTest, AnIndexThatCannotBeCreatedFailsAfterReadingTheInput) {
  Write("in.txt", "some words");
  mkdir(Path("folder.ndx").c_str(), 0755);
  // Two ways to refuse the create: a parent directory that does not exist, and a name already
  // taken by a directory.
  for (const std::string index : {"nodir/out.ndx", "folder.ndx"}) {
    Outcome outcome = Run({"in.txt", index}, {.stdin_data = "\n"});
    EXPECT_EQ(outcome.exit_code, 1) << index;
    EXPECT_EQ(MaskPosition(outcome.out),
              AfterStartupReport("EFCreateError", "Datei " + index + " kann nicht erstellt werden"))
        << index;
  }
}

TEST_F(IndexFileTest, AFailedWriteIsAWriteErrorAndLeavesNothingBehind) {
  SKIP_ON_WINDOWS();
  Write("in.txt", "some words");
  // /dev/full can be opened but refuses each write with ENOSPC, so the failure comes in the write
  // and not in the create.
  ASSERT_EQ(symlink("/dev/full", Path("full.ndx").c_str()), 0);
  Outcome outcome = Run({"in.txt", "full.ndx"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport("EWriteError", "Stream-Write-Fehler"));
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"full.ndx", "in.txt", "rules"}));
}

TEST_F(IndexFileTest, IndexToStandardOutput) {
  SKIP_ON_WINDOWS();
  Write("in.txt", "Beta alpha");
  Outcome outcome = Run({"in.txt", "/dev/stdout"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, "alpha\r\nbeta\r\n");
}

TEST_F(IndexFileTest, ThroughASymbolicLinkTheLinkStays) {
  SKIP_ON_WINDOWS();
  Write("in.txt", "linked");
  Write("real.ndx", "old\r\n");
  // An unusual mode: a file newly created with 0666 under the common umask 022 would get 0644, and
  // the check below would notice.
  chmod(Path("real.ndx").c_str(), 0604);
  ASSERT_EQ(symlink("real.ndx", Path("link.ndx").c_str()), 0);
  EXPECT_EQ(Run({"in.txt", "link.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("real.ndx"), "linked\r\n");
  struct stat st;
  // lstat looks at the link itself, while the stat below follows it to the file.
  ASSERT_EQ(lstat(Path("link.ndx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("real.ndx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(IndexFileTest, IndexOrderFollowsTheLocale) {
  Write("in.txt", "ina hrad chata");
  EXPECT_EQ(Run({"in.txt", "c.ndx"}, {.env = {"LC_ALL=C"}}).exit_code, 0);
  EXPECT_EQ(Read("c.ndx"), "chata\r\nhrad\r\nina\r\n");
  // Czech sorts "ch" as a letter of its own after "h", so "chata" moves behind "hrad"; byte order
  // puts it first.
  EXPECT_EQ(Run({"in.txt", "cs.ndx"}, {.env = {"LC_ALL=cs_CZ.UTF-8"}}).exit_code, 0);
  EXPECT_EQ(Read("cs.ndx"), "hrad\r\nchata\r\nina\r\n");
}

}  // namespace
}  // namespace wortreg::testing
