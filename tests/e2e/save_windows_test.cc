// The Windows program's index save against the original program's plain
// create of the index (plain_create.exe: CreateFileA with GENERIC_READ |
// GENERIC_WRITE, no sharing, CREATE_ALWAYS), both under Wine: the save
// succeeds exactly where the plain create does, and keeps what it writes
// through (links, attributes, devices).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

class SaveWindowsTest : public E2eTest {
 protected:
  void SetUp() override {
    if (!OnWindows()) GTEST_SKIP() << "a case of the Windows program only";
    if (getenv("WORTREG_E2E_PLAIN_CREATE") == nullptr) GTEST_SKIP() << "plain_create.exe not given";
    Write("in.txt", "alpha beta\n");
  }

  // Whether the plain create of `name` succeeds, run in the working directory.
  bool PlainCreate(const std::string& name) {
    std::vector<std::string> env = {"WINEDEBUG=-all"};
    for (const char* variable : {"WINEPREFIX", "HOME"}) {
      if (const char* value = getenv(variable)) env.push_back(std::string(variable) + "=" + value);
    }
    Outcome outcome = Run({getenv("WORTREG_E2E_PLAIN_CREATE"), name},
                          {.env = env, .binary = WineLoader()});
    return outcome.exit_code == 0;
  }
  mode_t ModeOf(const std::string& name) {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

TEST_F(SaveWindowsTest, TheSaveSucceedsExactlyWhereThePlainCreateDoes) {
  enum Before { kNothing, kFile, kReadOnlyFile, kDirectory };
  const std::string long_name(240, 'n');
  struct Case {
    const char* what;
    std::string name;
    Before before;
  } cases[] = {
      {"a new file", "new.ndx", kNothing},
      {"a plain file", "plain.ndx", kFile},
      {"a read-only file", "ro.ndx", kReadOnlyFile},
      {"a name near the length limit", long_name, kFile},
      {"a new name near the length limit", long_name + "x", kNothing},
      {"a directory", "folder.ndx", kDirectory},
      {"a missing directory", "none\\out.ndx", kNothing},
      {"the null device", "NUL", kNothing},
  };
  auto prepare = [this](const Case& c) {
    FreshDirectory();
    Write("in.txt", "alpha beta\n");
    if (c.before == kDirectory) mkdir(Path(c.name).c_str(), 0755);
    if (c.before == kFile || c.before == kReadOnlyFile) Write(c.name, "old\r\n");
    if (c.before == kReadOnlyFile) chmod(Path(c.name).c_str(), 0444);
  };
  for (const Case& c : cases) {
    prepare(c);
    bool plain = PlainCreate(c.name);
    prepare(c);
    Outcome outcome = Run({"in.txt", c.name});
    EXPECT_EQ(outcome.exit_code == 0, plain) << c.what << ": " << outcome.out;
    for (const std::string& name : dir().List()) {
      EXPECT_FALSE(name.starts_with("~wr")) << c.what << " left " << name;
    }
  }
}

// The plain create writes an existing file where it stands; so does the
// save: the file keeps its inode, owner and mode (as root: another user's
// file, open to all), where a new file moved over it would not.
TEST_F(SaveWindowsTest, AnExistingIndexKeepsItsIdentityAsWithThePlainCreate) {
  auto identity = [this](const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0) << name;
    return std::vector<uint64_t>{st.st_ino, st.st_uid, st.st_gid, st.st_mode & 07777u};
  };
  for (bool plain : {true, false}) {
    const char* who = plain ? "the plain create" : "the save";
    FreshDirectory();
    Write("in.txt", "alpha beta\n");
    Write("idx.ndx", std::string(5000, 'o'));
    chmod(Path("idx.ndx").c_str(), 0666);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(Path("idx.ndx").c_str(), 65534, 65534), 0);
    }
    std::vector<uint64_t> before = identity("idx.ndx");
    if (plain) {
      ASSERT_TRUE(PlainCreate("idx.ndx"));
    } else {
      Outcome outcome = Run({"in.txt", "idx.ndx"});
      ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
      EXPECT_EQ(Read("idx.ndx"), "alpha\r\nbeta\r\n");
      EXPECT_EQ(dir().List(), (std::vector<std::string>{"idx.ndx", "in.txt", "rules"}));
    }
    EXPECT_EQ(identity("idx.ndx"), before) << who;
  }
}

TEST_F(SaveWindowsTest, WhatTheSaveWritesThroughStaysWhatItWas) {
  Write("real.ndx", "old\r\n");
  ASSERT_EQ(symlink("real.ndx", Path("link.ndx").c_str()), 0);
  Write("a.ndx", "old\r\n");
  ASSERT_EQ(link(Path("a.ndx").c_str(), Path("b.ndx").c_str()), 0);
  Write("ro.ndx", "old\r\n");
  chmod(Path("ro.ndx").c_str(), 0444);
  for (const char* name : {"link.ndx", "a.ndx", "ro.ndx"}) {
    Outcome outcome = Run({"in.txt", name});
    if (std::string(name) == "ro.ndx" && outcome.exit_code != 0) continue;  // Not root: refused.
    EXPECT_EQ(outcome.exit_code, 0) << name << ": " << outcome.out;
  }
  struct stat st;
  ASSERT_EQ(lstat(Path("link.ndx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read("real.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(Read("b.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(ModeOf("ro.ndx"), 0444u);
}

}  // namespace
}  // namespace wortreg::testing
