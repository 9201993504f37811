// Where and how the index file is written on Linux: the kernel decides who
// may write what, a file keeps its identity (links, mounts, streams), and a
// failure keeps the old index and leaves nothing behind. Cases that need
// another user run the program as "nobody" through setpriv.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";

class SaveRulesTest : public E2eTest {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS();
    Write("in.txt", "alpha beta\n");
    chmod(dir().path().c_str(), 0755);  // Others may enter: "nobody" too.
  }

  // Runs `command` through /bin/sh in the working directory, with the
  // program as $W.
  Outcome Shell(const std::string& command) {
    return Run({"-c", "W=\"$0\"; " + command, ProgramPath()}, {.binary = "/bin/sh"});
  }

  // Whether this process may run others as "nobody".
  static bool CanBecomeNobody() { return geteuid() == 0 && access(kSetpriv, X_OK) == 0; }

  // Runs `argv` as the user nobody in the working directory.
  Outcome AsNobody(std::vector<std::string> argv) {
    std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    args.insert(args.end(), argv.begin(), argv.end());
    return Run(args, {.binary = kSetpriv});
  }

  ino_t InodeOf(const std::string& name) {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  uid_t OwnerOf(const std::string& name) {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
  }

  static std::string CreateFailure(const std::string& name) {
    return AfterStartupReport("EFCreateError", "Datei " + name + " kann nicht erstellt werden");
  }
};

// Sets a kernel setting for the time of a test, where it may.
class KernelSetting {
 public:
  KernelSetting(const std::string& path, const std::string& value) : path_(path) {
    std::ifstream in(path);
    if (!std::getline(in, old_)) return;
    std::ofstream out(path);
    set_ = static_cast<bool>(out << value << "\n");
  }
  ~KernelSetting() {
    if (set_) std::ofstream(path_) << old_ << "\n";
  }
  bool set() const { return set_; }

 private:
  std::string path_, old_;
  bool set_ = false;
};

TEST_F(SaveRulesTest, ASymlinkPlantedInAStickyDirectoryIsNotFollowedByRoot) {
  if (!CanBecomeNobody()) GTEST_SKIP() << "needs root and setpriv to plant the link as nobody";
  KernelSetting protect("/proc/sys/fs/protected_symlinks", "1");
  if (!protect.set()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  mkdir(Path("s").c_str(), 0755);
  chmod(Path("s").c_str(), 01777);
  Write("victim.txt", "VICTIM\n");
  ASSERT_EQ(AsNobody({"/bin/ln", "-s", Path("victim.txt"), "s/idx.ndx"}).exit_code, 0);
  Outcome outcome = Run({"in.txt", "s/idx.ndx"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out), CreateFailure("s/idx.ndx"));
  EXPECT_EQ(Read("victim.txt"), "VICTIM\n");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "rules", "s", "victim.txt"}));
}

// Only what the user may open for writing is written: another user's file
// in a directory everybody may write, and the user's own read-only file.
TEST_F(SaveRulesTest, AFileTheUserMayNotWriteIsNeitherReplacedNorTakenOver) {
  if (!CanBecomeNobody()) GTEST_SKIP() << "needs root and setpriv to run as nobody";
  mkdir(Path("d").c_str(), 0777);
  chmod(Path("d").c_str(), 0777);
  Write("d/root.ndx", "root's\r\n");
  chmod(Path("d/root.ndx").c_str(), 0644);
  Write("d/own.ndx", "own\r\n");
  ASSERT_EQ(chown(Path("d/own.ndx").c_str(), 65534, 65534), 0);
  chmod(Path("d/own.ndx").c_str(), 0444);
  for (const char* name : {"d/root.ndx", "d/own.ndx"}) {
    Outcome outcome = AsNobody({ProgramPath(), "in.txt", name});
    EXPECT_EQ(outcome.exit_code, 1) << name;
    EXPECT_EQ(MaskPosition(outcome.out), CreateFailure(name)) << name;
  }
  EXPECT_EQ(Read("d/root.ndx"), "root's\r\n");
  EXPECT_EQ(OwnerOf("d/root.ndx"), 0u);
  EXPECT_EQ(Read("d/own.ndx"), "own\r\n");
  EXPECT_EQ(ListDirectory(Path("d")), (std::vector<std::string>{"own.ndx", "root.ndx"}));
}

// A file the user may write in a directory the user may not write is
// written where it stands, and stays the same file with the same owner.
TEST_F(SaveRulesTest, AWritableFileInAClosedDirectoryIsWrittenInPlace) {
  if (!CanBecomeNobody()) GTEST_SKIP() << "needs root and setpriv to run as nobody";
  mkdir(Path("d").c_str(), 0755);
  Write("d/open.ndx", std::string(5000, 'o'));
  chmod(Path("d/open.ndx").c_str(), 0666);
  ino_t before = InodeOf("d/open.ndx");
  Outcome outcome = AsNobody({ProgramPath(), "in.txt", "d/open.ndx"});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(Read("d/open.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(InodeOf("d/open.ndx"), before);
  EXPECT_EQ(OwnerOf("d/open.ndx"), 0u);
}

TEST_F(SaveRulesTest, HardLinksStayOneFile) {
  Write("a.ndx", "old\r\n");
  ASSERT_EQ(link(Path("a.ndx").c_str(), Path("b.ndx").c_str()), 0);
  EXPECT_EQ(Run({"in.txt", "a.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("a.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(Read("b.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(InodeOf("a.ndx"), InodeOf("b.ndx"));
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"a.ndx", "b.ndx", "in.txt", "rules"}));
}

// The usual container volume: a file mounted over another name.
TEST_F(SaveRulesTest, ABindMountedFileIsWrittenThrough) {
  Write("volume.ndx", "old\r\n");
  Write("mounted.ndx", "");
  if (mount(Path("volume.ndx").c_str(), Path("mounted.ndx").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "bind mounts are not allowed here";
  }
  Outcome outcome = Run({"in.txt", "mounted.ndx"});
  umount(Path("mounted.ndx").c_str());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(Read("volume.ndx"), "alpha\r\nbeta\r\n");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "mounted.ndx", "rules", "volume.ndx"}));
}

// The names of open streams are written through the stream, at its place.
TEST_F(SaveRulesTest, StandardOutputRedirectedToAFileIsWrittenAtItsPosition) {
  Outcome outcome =
      Shell("{ echo before; \"$W\" in.txt /dev/stdout </dev/null; echo after; } > log.txt");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("log.txt"), "before\nalpha\r\nbeta\r\nafter\n");
  // Also for a user who could not open that file by its name: the stream
  // was opened for them.
  if (!CanBecomeNobody()) return;
  Outcome nobody = Shell(std::string(kSetpriv) +
                         " --reuid=65534 --regid=65534 --clear-groups \"$W\" in.txt /dev/stdout"
                         " </dev/null >root.txt");
  EXPECT_EQ(nobody.exit_code, 0);
  EXPECT_EQ(Read("root.txt"), "alpha\r\nbeta\r\n");
}

// A name that denotes a stream closed at the start fails as its open would
// (invalid handle), and nothing is read from or written to anything else.
TEST_F(SaveRulesTest, ClosedStandardStreamsStayClosedToTheirNames) {
  Write("keep.ndx", "kept\r\n");
  Outcome in = Shell("\"$W\" /dev/stdin keep.ndx <&-");
  EXPECT_EQ(in.exit_code, 1);
  // The line the start-up report waits for cannot be read either.
  EXPECT_EQ(MaskPosition(in.out), StartupReport("E/A-Fehler 6") +
                                      AfterStartupReport("EInOutError", "E/A-Fehler 31"));
  EXPECT_EQ(Read("keep.ndx"), "kept\r\n");
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    Shell("\"$W\" in.txt " + std::string(name) + " >&- </dev/null; echo \"exit $?\" >status.txt");
    EXPECT_EQ(Read("status.txt"), "exit 1\n") << name;
  }
}

// A socket cannot be opened by its name; standard input is read all the same.
TEST_F(SaveRulesTest, StandardInputThatIsASocketIsRead) {
  Outcome outcome = Shell(
      "printf 'Gamma delta' | python3 -c 'import socket,sys,os\n"
      "a,b=socket.socketpair()\n"
      "a.sendall(sys.stdin.buffer.read()); a.close()\n"
      "os.dup2(b.fileno(),0)\n"
      "os.execv(sys.argv[1],[sys.argv[1],\"/dev/stdin\",\"sock.ndx\"])' \"$W\"");
  if (outcome.exit_code == 127) GTEST_SKIP() << "needs python3";
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(Read("sock.ndx"), "delta\r\ngamma\r\n");
}

// A file-size limit: a failed write, reported, and the old index kept.
TEST_F(SaveRulesTest, AFileSizeLimitIsAWriteErrorThatKeepsTheOldIndex) {
  Write("big.txt", DistinctWords(200000));
  for (const char* index : {"old.ndx", "new.ndx"}) {
    if (std::string(index) == "old.ndx") Write(index, "old index\r\n");
    Outcome outcome = Shell(std::string("ulimit -f 100; exec \"$W\" big.txt ") + index);
    EXPECT_EQ(outcome.exit_code, 1) << index;
    EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport("EWriteError", "Stream-Write-Fehler"))
        << index;
  }
  EXPECT_EQ(Read("old.ndx"), "old index\r\n");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"big.txt", "in.txt", "old.ndx", "rules"}));
}

// Killed at every system call in turn (strace's fault injection, each
// invocation of each call): the index is always the old one or the whole
// new one. A file is left behind only by a kill in the moment between the
// new file's temporary name and its rename over the old one (at the close
// of the new file or at the rename itself), and the next save removes it.
TEST_F(SaveRulesTest, AKillAtAnySystemCallLosesNoIndex) {
  SKIP_UNLESS_STRACE_SEES_THE_PROGRAM();
  const std::string old_index = "old index\r\n", new_index = "alpha\r\nbeta\r\n";
  Write("old.ndx", old_index);
  if (Run({"-f", "-qq", "-o", Path("trace.txt"), ProgramPath(), "in.txt", "old.ndx"},
          {.binary = kStrace}).exit_code != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  std::map<std::string, int> calls;  // System call -> invocations.
  std::istringstream trace(Read("trace.txt"));
  for (std::string line; std::getline(trace, line);) {
    size_t start = line.find_first_not_of("0123456789 ");
    size_t paren = line.find('(', start);
    if (start != std::string::npos && paren != std::string::npos) ++calls[line.substr(start, paren - start)];
  }
  ASSERT_GT(calls["rename"], 0);
  std::set<std::string> leaving;  // The calls whose kill left a file behind.
  int runs = 0;
  for (const auto& [call, count] : calls) {
    for (int k = 1; k <= count; ++k, ++runs) {
      Write("old.ndx", old_index);
      std::string inject = "inject=" + call + ":signal=KILL:when=" + std::to_string(k);
      Run({"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e", inject, ProgramPath(),
           "in.txt", "old.ndx"},
          {.binary = kStrace});
      std::string index = Read("old.ndx");
      EXPECT_TRUE(index == old_index || index == new_index) << call << " " << k << ": " << index;
      bool left = false;
      for (const std::string& name : dir().List()) {
        if (name.starts_with(".wortreg-")) {
          leaving.insert(call);
          left = true;
        }
      }
      if (left) {  // The next save removes what the killed one left.
        Run({"in.txt", "old.ndx"});
        for (const std::string& name : dir().List()) {
          EXPECT_FALSE(name.starts_with(".wortreg-")) << call << " " << k << ": " << name;
        }
      }
    }
  }
  std::erase_if(leaving, [](const std::string& call) { return call == "close" || call == "rename"; });
  EXPECT_TRUE(leaving.empty()) << "a kill at " << *leaving.begin() << " left a file behind";
  EXPECT_GT(runs, 50);

  // A catchable signal in that moment waits until the save is done.
  for (const char* signal : {"USR1", "ALRM", "TERM", "INT", "HUP"}) {
    Write("old.ndx", old_index);
    Outcome outcome = Run({"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                           std::string("inject=rename:signal=") + signal, ProgramPath(), "in.txt",
                           "old.ndx"},
                          {.binary = kStrace});
    EXPECT_EQ(Read("old.ndx"), new_index) << signal;
    EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "old.ndx", "rules", "trace.txt"}))
        << signal;
  }

  // So does one in the middle of writing a hard-linked index where it
  // stands.
  ASSERT_EQ(link(Path("old.ndx").c_str(), Path("other.ndx").c_str()), 0);
  for (const char* signal : {"TERM", "INT"}) {
    Write("old.ndx", old_index);
    Outcome outcome = Run({"-f", "-qq", "-o", "/dev/null", "-e", "trace=write,ftruncate", "-e",
                           std::string("inject=write,ftruncate:signal=") + signal, ProgramPath(),
                           "in.txt", "old.ndx"},
                          {.binary = kStrace});
    EXPECT_EQ(Read("other.ndx"), new_index) << signal;
    EXPECT_EQ(dir().List(),
              (std::vector<std::string>{"in.txt", "old.ndx", "other.ndx", "rules", "trace.txt"}))
        << signal;
  }
}

}  // namespace
}  // namespace wortreg::testing
