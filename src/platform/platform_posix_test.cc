/*
 * Runs the POSIX platform layer against real files, pipes, symbolic links and /proc entries, and
 * checks the results it gives its callers. Failures are compared as Windows error numbers, such as
 * 2 for a missing file, because the layer translates errno before returning. Tests that need files
 * work in a temporary directory, and listing it after a save shows whether a temporary file was
 * left behind. Some tests change state belonging to the whole process (the umask, the working
 * directory, locale variables) and must put it back for the tests that run after them.
 */
#include "platform/platform.h"
#include "platform/platform_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_files.h"

namespace wortreg::platform {
namespace {

using wortreg::testing::Exists;
using wortreg::testing::ReadFile;
using wortreg::testing::TempDir;
using wortreg::testing::WriteFile;

// For ENOENT the answer depends on the directory part of the name. "bare-name.txt" has the
// directory ".", which exists, so it gives 2; "no/missing.txt" lies in a directory that was never
// made, so it gives 3.
TEST(WindowsErrorCodeTest, MapsErrnoValues) {
  TempDir dir;
  struct Case {
    int error;
    std::string path;
    int code;
  } cases[] = {
      {ENOENT, dir / "missing.txt", 2},   {ENOENT, "bare-name.txt", 2},
      {ENOENT, dir / "no/missing.txt", 3}, {ENOTDIR, "", 3},
      {EMFILE, "", 4},  {ENFILE, "", 4},  {EACCES, "", 5},  {EPERM, "", 5},
      {EROFS, "", 5},   {EISDIR, "", 5},  {EWOULDBLOCK, "", 32},
      {ENAMETOOLONG, "", 206}, {ENOSPC, "", 112}, {EDQUOT, "", 112},
      {EIO, "", 1117},  {EINVAL, "", 31}, {ELOOP, "", 31},
  };
  for (const Case& c : cases) {
    // An empty path in the table stands for a null pointer, the call made when no name is known.
    EXPECT_EQ(WindowsErrorCode(c.error, c.path.empty() ? nullptr : c.path.c_str()), c.code)
        << c.error << " " << c.path;
  }
}

TEST(OpenForReadingTest, FailuresGiveWindowsCodes) {
  TempDir dir;
  FileHandle file;
  EXPECT_EQ(OpenForReading(dir / "missing.txt", &file), 2);
  EXPECT_EQ(OpenForReading(dir / "none/missing.txt", &file), 3);
  // Opening a directory read-only succeeds on POSIX, so the 5 comes from the fstat check after the
  // open, not from errno.
  EXPECT_EQ(OpenForReading(dir.path(), &file), 5);
  EXPECT_EQ(OpenForReading(std::string(5000, 'x'), &file), 206);
  EXPECT_EQ(file, kNoFile);
}

TEST(OpenForReadingTest, AWriterHoldingTheFileGivesSharingViolation) {
  TempDir dir;
  WriteFile(dir / "text.txt", "abc");
  int writer = open((dir / "text.txt").c_str(), O_WRONLY);
  // flock locks belong to the open file description, not the process, so this lock conflicts with
  // the separate open inside OpenForReading although both are in one process.
  ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
  FileHandle file;
  EXPECT_EQ(OpenForReading(dir / "text.txt", &file), 32);
  flock(writer, LOCK_UN);
  ASSERT_EQ(OpenForReading(dir / "text.txt", &file), 0);
  // Readers share: a second reader is let in, a writer is kept out.
  FileHandle second;
  ASSERT_EQ(OpenForReading(dir / "text.txt", &second), 0);
  EXPECT_NE(flock(writer, LOCK_EX | LOCK_NB), 0);
  CloseFile(second);
  CloseFile(file);
  close(writer);
}

TEST(WidenPipeTest, WidensAPipeNeverNarrowsItAndLeavesFilesAlone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int before = fcntl(ends[0], F_GETPIPE_SZ);
  if (before < 0) GTEST_SKIP() << "no pipe sizes here";
  WidenPipe(ends[0], size_t{1} << 20);
  // The kernel rounds pipe sizes up to a power of two pages; 1 << 20 is one already, so the size
  // can be compared exactly.
  EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), 1 << 20);
  WidenPipe(ends[0], 4096);
  EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), 1 << 20);
  // Its bytes come through as before.
  ASSERT_EQ(write(ends[1], "abc", 3), 3);
  close(ends[1]);
  char got[4];
  size_t n = 0;
  ASSERT_EQ(ReadBytes(ends[0], got, sizeof(got), &n), 0);
  EXPECT_EQ(std::string(got, n), "abc");
  close(ends[0]);

  TempDir dir;
  WriteFile(dir / "text.txt", "abc");
  FileHandle file;
  ASSERT_EQ(OpenForReading(dir / "text.txt", &file), 0);
  // A regular file fails the S_ISFIFO check, so the call returns before asking for any pipe size.
  WidenPipe(file, size_t{1} << 20);
  ASSERT_EQ(ReadBytes(file, got, sizeof(got), &n), 0);
  EXPECT_EQ(std::string(got, n), "abc");
  CloseFile(file);
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(SaveFileTest, ReplacesWholeKeepingModeAndLeavingNoTemporaryFile) {
  TempDir dir;
  // The old text is much longer than the new, so an overwrite without truncation would leave x's
  // behind and fail the comparison.
  WriteFile(dir / "index.ndx", std::string(1000, 'x'));
  chmod((dir / "index.ndx").c_str(), 0640);
  EXPECT_EQ(SaveFile(dir / "index.ndx", "cat\r\n").failure, SaveFailure::kNone);
  EXPECT_EQ(ReadFile(dir / "index.ndx"), "cat\r\n");
  EXPECT_EQ(ModeOf(dir / "index.ndx"), 0640u);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"index.ndx"});
}

TEST(SaveFileTest, ReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  TempDir dir;
  WriteFile(dir / "index.ndx", "old\r\n");
  ASSERT_EQ(chown((dir / "index.ndx").c_str(), 1234, 5678), 0);
  ASSERT_EQ(SaveFile(dir / "index.ndx", "new\r\n").failure, SaveFailure::kNone);
  struct stat st;
  ASSERT_EQ(stat((dir / "index.ndx").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
}

TEST(SaveFileTest, NewFileGetsTheUsualModeAndEmptyTextGivesAnEmptyFile) {
  TempDir dir;
  // With the mask fixed at 022, the usual creation mode 0666 becomes 0644 whatever mask the tests
  // were started with.
  mode_t old_mask = umask(022);
  EXPECT_EQ(SaveFile(dir / "new.ndx", "").failure, SaveFailure::kNone);
  umask(old_mask);
  EXPECT_EQ(ReadFile(dir / "new.ndx"), "");
  EXPECT_EQ(ModeOf(dir / "new.ndx"), 0644u);
}

TEST(SaveFileTest, FollowsSymbolicLinksToTheFileTheyName) {
  TempDir dir;
  mkdir((dir / "real").c_str(), 0755);
  WriteFile(dir / "real/index.ndx", "old\r\n");
  ASSERT_EQ(symlink("real/index.ndx", (dir / "link").c_str()), 0);
  // The target is relative to the link's own directory and doesn't exist yet: saving through the
  // link has to create real/later.ndx, not replace the link.
  ASSERT_EQ(symlink("real/later.ndx", (dir / "dangling").c_str()), 0);
  EXPECT_EQ(SaveFile(dir / "link", "new\r\n").failure, SaveFailure::kNone);
  EXPECT_EQ(SaveFile(dir / "dangling", "made\r\n").failure, SaveFailure::kNone);
  struct stat st;
  ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "real/index.ndx"), "new\r\n");
  EXPECT_EQ(ReadFile(dir / "real/later.ndx"), "made\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"dangling", "link", "real"}));
}

TEST(SaveFileTest, FailuresSayWhatFailed) {
  TempDir dir;
  EXPECT_EQ(SaveFile(dir / "none/index.ndx", "a\r\n").failure, SaveFailure::kCreate);
  EXPECT_EQ(SaveFile(dir.path(), "a\r\n").failure, SaveFailure::kCreate);
  // Writes to /dev/full fail with ENOSPC, which maps to 112, so a full disk is tested without
  // filling one.
  ASSERT_EQ(symlink("/dev/full", (dir / "full").c_str()), 0);
  SaveResult full = SaveFile(dir / "full", "a\r\n");
  EXPECT_EQ(full.failure, SaveFailure::kWrite);
  EXPECT_EQ(full.code, 112);
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  EXPECT_EQ(SaveFile(dir / "loop", "a\r\n").failure, SaveFailure::kCreate);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"full", "loop"}));
}

TEST(SaveFileTest, DevicesAreWrittenInPlace) {
  EXPECT_EQ(SaveFile("/dev/null", "a\r\n").failure, SaveFailure::kNone);
}

// What the walk of links tells where the system has no openat2: the
// system's names of a descriptor, directly, through links and relative to
// /proc, are descriptor links; the file a descriptor holds, named as
// itself or through ordinary links, is not.
TEST(DescriptorLinkTest, TheWalkOfLinksTellsADescriptorLinkFromTheFileBehindIt) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdout", (dir / "to-stdout").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self", (dir / "self").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  // A link inside a directory named fd, but not on /proc: the name alone must not count, as the
  // walk also checks the file system type.
  ASSERT_EQ(mkdir((dir / "fd").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../file", (dir / "fd/1").c_str()), 0);
  struct Case {
    std::string name;
    bool through_link;
  } cases[] = {
      {"/dev/stdin", true},          {"/dev/fd/1", true},          {"/proc/self/fd/2", true},
      {dir / "to-stdout", true},     {dir / "self/fd/0", true},    {"/proc/self/../self/fd/1", true},
      {"/dev/null", false},          {dir / "file", false},        {dir / "link", false},
      {dir / "fd/1", false},         {dir / "loop", false},        {dir / "none", false},
      {"/proc/self/status", false},  {dir.path() + "//file", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReachesThroughDescriptorLink(c.name), c.through_link) << c.name;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // Relative names start the walk at ".", so "fd/1" is looked up as "./fd/1" and its directory
  // "./fd" still ends in "/fd".
  ASSERT_EQ(chdir("/proc/self"), 0);
  EXPECT_TRUE(ReachesThroughDescriptorLink("fd/1"));
  EXPECT_FALSE(ReachesThroughDescriptorLink("status"));
  ASSERT_EQ(chdir(here), 0);
}

// An empty variable counts as unset, so the second case falls through to LC_COLLATE and is cut at
// the first "." to "de_DE". "C.UTF-8" is cut to "C" before the comparison, so it too gives "".
TEST(CollationLocaleTest, TakesTheFirstSetVariableWithoutCodeset) {
  struct Case {
    const char* lc_all;
    const char* lc_collate;
    const char* lang;
    const char* locale;
  } cases[] = {
      {"cs_CZ.UTF-8", "de_DE", "fr_FR", "cs_CZ"},
      {"", "de_DE.ISO-8859-1@euro", "fr_FR", "de_DE"},
      {nullptr, nullptr, "sv_SE@euro", "sv_SE"},
      {"C", "de_DE", nullptr, ""},
      {"POSIX", nullptr, nullptr, ""},
      {"C.UTF-8", nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, ""},
  };
  const char* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(names[i]);
    // Unset and empty are remembered apart, so that a variable that was unset is removed again at
    // the end instead of being left empty.
    had[i] = v != nullptr;
    if (had[i]) saved[i] = v;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lc_all, c.lc_collate, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) unsetenv(names[i]); else setenv(names[i], values[i], 1);
    }
    EXPECT_EQ(CollationLocale(), c.locale);
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(names[i], saved[i].c_str(), 1); else unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace wortreg::platform
