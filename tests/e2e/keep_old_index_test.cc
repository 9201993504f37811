// An index that must be written where it stands (hard links, symbolic
// links, access control lists, another owner) keeps its old content whole
// whatever stops the write: a file-size limit, a full file system, a
// copy-on-write file system that needs room for every block it writes.
// And no save leaves a temporary file behind, not even one that was killed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

class KeepOldIndexTest : public E2eTest {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS();
    Write("big.txt", DistinctWords(40000));
  }

  // Runs `command` through /bin/sh in the working directory, with the
  // program as $W; its exit code, or 127 where the shell found no command.
  Outcome Shell(const std::string& command) {
    return Run({"-c", "W=\"$0\"; " + command, ProgramPath()}, {.binary = "/bin/sh"});
  }

  // The entries of a directory under the working one whose names say a
  // save made them.
  std::vector<std::string> Leftovers(const std::string& sub = ".") {
    std::vector<std::string> found;
    for (const std::string& name : ListDirectory(Path(sub))) {
      if (name.starts_with(".wortreg-") || name.ends_with(".alt")) found.push_back(name);
    }
    return found;
  }

  static std::string WriteError() {
    return AfterStartupReport("EWriteError", "Stream-Write-Fehler");
  }
};

// What makes a save write the file where it stands: its old content is
// `old_index` under `index` afterwards; `setup` returns false where this
// machine cannot make the case.
struct InPlaceCase {
  const char* what;
  const char* setup;   // Shell commands run in the working directory.
  const char* runner;  // What the program is run by.
};

constexpr InPlaceCase kInPlaceCases[] = {
    {"hard link", "ln idx.ndx other.ndx", ""},
    {"symbolic link", "mv idx.ndx real.ndx && ln -s real.ndx idx.ndx", ""},
    {"access control list", "command -v setfacl >/dev/null && setfacl -m u:65534:r idx.ndx", ""},
    // The user may write the file but not its directory, and owns neither.
    {"another owner", "[ $(id -u) = 0 ] && command -v setpriv >/dev/null && chmod 666 idx.ndx",
     "setpriv --reuid=65534 --regid=65534 --clear-groups "},
};

// A limit below the new index stops the write: a write error. A limit
// below the old index stops its copy aside, before anything is written: the
// index cannot be made, as where its create is refused.
struct LimitCase {
  size_t old_size;
  const char* limit;
  bool write_error;
};

constexpr LimitCase kLimitCases[] = {{1000, "100000", true}, {600000, "300000", false}};

TEST_F(KeepOldIndexTest, AFileSizeLimitKeepsTheIndexWrittenInPlaceWhole) {
  for (const LimitCase& limit : kLimitCases) {
    const std::string old_index = std::string(limit.old_size, 'o');
    for (const InPlaceCase& c : kInPlaceCases) {
      FreshDirectory();
      Write("big.txt", DistinctWords(40000));
      Write("idx.ndx", old_index);
      chmod(dir().path().c_str(), 0755);
      if (Shell(c.setup).exit_code != 0) {
        std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
        continue;
      }
      Outcome outcome = Shell(std::string(c.runner) + "prlimit --fsize=" + limit.limit +
                              " \"$W\" big.txt idx.ndx");
      EXPECT_EQ(outcome.exit_code, 1) << c.what;
      EXPECT_EQ(MaskPosition(outcome.out),
                limit.write_error ? WriteError()
                                  : AfterStartupReport("EFCreateError",
                                                       "Datei idx.ndx kann nicht erstellt werden"))
          << c.what << ", limit " << limit.limit;
      EXPECT_TRUE(Read("idx.ndx") == old_index) << c.what << ": not the old index";
      EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.what;
      // With the room the limit now leaves, the same save succeeds.
      outcome = Shell(std::string(c.runner) + "prlimit --fsize=700000 \"$W\" big.txt idx.ndx");
      EXPECT_EQ(outcome.exit_code, 0) << c.what << outcome.out;
      EXPECT_TRUE(Read("idx.ndx") == IndexOf(ReadFile(Path("big.txt"))))
          << c.what << ": not the new index";
    }
  }
}

// A file system of its own in an image file, mounted under the working
// directory for the time of a test; mounted() is false where this machine
// cannot (no root, no loop devices, no mkfs for the type).
class MountedImage {
 public:
  MountedImage(const std::string& image, const std::string& at, const std::string& type,
               int megabytes)
      : at_(at) {
    mkdir(at.c_str(), 0755);
    std::string mkfs = type == "btrfs" ? "mkfs.btrfs -q -M" : "mkfs." + type + " -q -F -m 0";
    std::string command = "truncate -s " + std::to_string(megabytes) + "M " + image + " && " +
                          mkfs + " " + image + " >/dev/null 2>&1 && mount -o loop " + image +
                          " " + at + " 2>/dev/null";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~MountedImage() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

  // Fills the file system until about `kib` KiB stay free, in files
  // fill1, fill2, ...: each takes half of what is still too much (btrfs
  // refuses a single reservation of nearly all its room).
  void LeaveFree(int kib) {
    std::string command = "for i in $(seq 1 24); do sync; avail=$(df -k --output=avail " + at_ +
                          " | tail -1); excess=$(( avail - " + std::to_string(kib) +
                          " )); [ $excess -le 64 ] && break; fallocate -l $(( excess * 1024 / "
                          "2 + 32768 )) " + at_ + "/fill$i || break; done; sync";
    std::system(command.c_str());
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

// A hard-linked index on a file system too full for the new one: ext4
// overwrites blocks where they are, btrfs takes new ones for every write.
TEST_F(KeepOldIndexTest, AFullFileSystemKeepsTheIndexWrittenInPlaceWhole) {
  Write("big.txt", DistinctWords(150000));
  const std::string new_index = IndexOf(Read("big.txt"));
  Write("small.txt", DistinctWords(60000));
  const std::string old_index = IndexOf(Read("small.txt"));
  struct FileSystem {
    const char* type;
    int megabytes;
  } systems[] = {{"ext4", 16}, {"btrfs", 120}};
  for (const FileSystem& fs : systems) {
    MountedImage image(Path(std::string(fs.type) + ".img"), Path(fs.type), fs.type, fs.megabytes);
    if (!image.mounted()) {
      std::cout << "[  SKIPPED ] " << fs.type << ": cannot make and mount an image here\n";
      continue;
    }
    std::string index = std::string(fs.type) + "/idx.ndx";
    Write(index, old_index);
    ASSERT_EQ(link(Path(index).c_str(), Path(std::string(fs.type) + "/other.ndx").c_str()), 0);
    image.LeaveFree(static_cast<int>(new_index.size() / 1024 / 2));
    Outcome outcome = Run({"big.txt", index});
    EXPECT_EQ(outcome.exit_code, 1) << fs.type;
    EXPECT_EQ(MaskPosition(outcome.out), WriteError()) << fs.type;
    EXPECT_TRUE(Read(index) == old_index) << fs.type << ": not the old index";
    EXPECT_TRUE(Read(std::string(fs.type) + "/other.ndx") == old_index) << fs.type;
    EXPECT_EQ(Leftovers(fs.type), std::vector<std::string>{}) << fs.type;
    Shell(std::string("rm -f ") + fs.type + "/fill*; sync");
    outcome = Run({"big.txt", index});
    EXPECT_EQ(outcome.exit_code, 0) << fs.type << outcome.out;
    EXPECT_TRUE(Read(std::string(fs.type) + "/other.ndx") == new_index) << fs.type << ": not the new index";
  }
}

// A directory where files may be made but none replaced or removed
// (chattr +a): the index is written in place, and nothing is left there.
TEST_F(KeepOldIndexTest, AnAppendOnlyDirectoryGetsTheIndexWrittenInPlace) {
  mkdir(Path("ao").c_str(), 0755);
  Write("ao/old.ndx", "old index\r\n");
  if (Shell("chattr +a ao 2>/dev/null").exit_code != 0) {
    GTEST_SKIP() << "chattr +a is not allowed here";
  }
  Write("in.txt", "alpha beta\n");
  Outcome outcome = Run({"in.txt", "ao/old.ndx"});
  Outcome fresh = Run({"in.txt", "ao/new.ndx"});
  std::vector<std::string> entries = ListDirectory(Path("ao"));
  Shell("chattr -a ao");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(fresh.exit_code, 0) << fresh.out;
  EXPECT_EQ(Read("ao/old.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(Read("ao/new.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(entries, (std::vector<std::string>{"new.ndx", "old.ndx"}));
}

// The temporary files of saves that were killed are removed by the next
// save in their directory; one that a running save holds stays, and so do
// files of other names.
TEST_F(KeepOldIndexTest, TheNextSaveRemovesWhatAKilledSaveLeft) {
  Write("in.txt", "alpha beta\n");
  Write(".wortreg-0123456789ab", "left by a killed run");
  Write(".wortreg-abcdefabcdef", "held by a running save");
  Write(".wortreg-notours", "a name of the user's");
  Write(".wortreg-0123456789AB", "a name of the user's");
  int held = open(Path(".wortreg-abcdefabcdef").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Outcome outcome = Run({"in.txt", "idx.ndx"});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(dir().List(),
            (std::vector<std::string>{".wortreg-0123456789AB", ".wortreg-abcdefabcdef",
                                      ".wortreg-notours", "big.txt", "idx.ndx", "in.txt", "rules"}));
  close(held);
  Run({"in.txt", "idx.ndx"});  // Replacing an index removes them too.
  EXPECT_FALSE(Exists(Path(".wortreg-abcdefabcdef")));
}

// What a file renamed over the index would not have: a default access
// list of the directory would give it an access list of its own, and it
// would lack the index's own attributes and inode flags. The index is then
// written in place and keeps them, with its mode.
struct IdentityCase {
  const char* what;
  std::function<bool(const std::string& index, const std::string& dir)> make;
  std::function<bool(const std::string& index)> kept;
};

bool Flags(const std::string& name, int* flags) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  bool got = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, flags) == 0;
  if (fd >= 0) close(fd);
  return got;
}

const IdentityCase kIdentityCases[] = {
    {"a default access list of the directory",
     [](const std::string&, const std::string& dir) {
       return std::system(("setfacl -d -m u:65534:rw " + dir + " 2>/dev/null").c_str()) == 0;
     },
     [](const std::string& index) {
       return getxattr(index.c_str(), "system.posix_acl_access", nullptr, 0) < 0;
     }},
    {"a user's attribute",
     [](const std::string& index, const std::string&) {
       return setxattr(index.c_str(), "user.origin", "me", 2, 0) == 0;
     },
     [](const std::string& index) {
       char value[8] = {};
       return getxattr(index.c_str(), "user.origin", value, sizeof(value)) == 2 &&
              std::string(value) == "me";
     }},
    {"the no-dump flag",
     [](const std::string& index, const std::string&) {
       int flags = 0;
       if (!Flags(index, &flags)) return false;
       flags |= FS_NODUMP_FL;
       int fd = open(index.c_str(), O_RDONLY | O_CLOEXEC);
       bool set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
       close(fd);
       return set;
     },
     [](const std::string& index) {
       int flags = 0;
       return Flags(index, &flags) && (flags & FS_NODUMP_FL) != 0;
     }},
};

TEST_F(KeepOldIndexTest, ASaveChangesNothingOfTheIndexButItsContent) {
  for (const IdentityCase& c : kIdentityCases) {
    FreshDirectory();
    Write("in.txt", "alpha beta\n");
    Write("idx.ndx", "old\r\n");
    chmod(Path("idx.ndx").c_str(), 0640);
    if (!c.make(Path("idx.ndx"), dir().path())) {
      std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
      continue;
    }
    struct stat before, after;
    ASSERT_EQ(stat(Path("idx.ndx").c_str(), &before), 0);
    Outcome outcome = Run({"in.txt", "idx.ndx"});
    EXPECT_EQ(outcome.exit_code, 0) << c.what << outcome.out;
    EXPECT_EQ(Read("idx.ndx"), "alpha\r\nbeta\r\n") << c.what;
    EXPECT_TRUE(c.kept(Path("idx.ndx"))) << c.what;
    ASSERT_EQ(stat(Path("idx.ndx").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": not written in place";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.what;
  }
}

// A save through a symbolic link that leads to no file yet: where it
// fails, at the file-size limit or in its writes, the file it was to make
// is not left behind, empty or in part.
TEST_F(KeepOldIndexTest, AFailedSaveThroughADanglingLinkLeavesNoFile) {
  struct Case {
    const char* what;
    bool faulty;
    const char* command;
  };
  const Case cases[] = {
      {"a file-size limit", false, "prlimit --fsize=1000 \"$W\" big.txt link.ndx"},
      {"a failing write", true, "WORTREG_FAULTS=write:link.ndx:1:EIO \"$F\" big.txt link.ndx"},
      {"a failing sync", true, "WORTREG_FAULTS=fsync:link.ndx:1:EIO \"$F\" big.txt link.ndx"},
  };
  for (const Case& c : cases) {
    FreshDirectory();
    Write("big.txt", DistinctWords(40000));
    ASSERT_EQ(symlink("target.ndx", Path("link.ndx").c_str()), 0);
    Outcome outcome = Run({"-c", "W=\"$0\"; F=\"$1\"; " + std::string(c.command), ProgramPath(),
                           FaultyProgramPath()},
                          {.binary = "/bin/sh"});
    EXPECT_EQ(outcome.exit_code, 1) << c.what;
    EXPECT_EQ(MaskPosition(outcome.out), WriteError()) << c.what;
    EXPECT_FALSE(Exists(Path("target.ndx"))) << c.what;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.what;
  }
}

// An index whose old content cannot be read, so not copied aside (the user
// may write it but not read it): nothing is written over it, and the
// index cannot be made, as the original's create, which asks to read as
// well, is refused.
TEST_F(KeepOldIndexTest, AnIndexThatCannotBeReadIsNotWrittenOver) {
  Write("in.txt", "alpha beta\n");
  Write("idx.ndx", "old\r\n");
  ASSERT_EQ(link(Path("idx.ndx").c_str(), Path("other.ndx").c_str()), 0);  // Written in place.
  Invocation invocation;
  invocation.binary = FaultyProgramPath();
  invocation.env = {"WORTREG_FAULTS=open:idx.ndx:2:EACCES,fsync:idx.ndx:1:EIO"};
  Outcome outcome = Run({"in.txt", "idx.ndx"}, invocation);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out),
            AfterStartupReport("EFCreateError", "Datei idx.ndx kann nicht erstellt werden"));
  EXPECT_EQ(Read("idx.ndx"), "old\r\n");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace wortreg::testing
