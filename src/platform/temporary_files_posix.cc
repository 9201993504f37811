// Temporary files and directories beside the files the program replaces,
// the lock that tells a live one from a leftover, and the signals held while
// they exist.
//
// Whoever makes a temporary takes an exclusive flock on it at once and keeps
// it until the temporary is gone or has its final name. The lock goes with
// the process, however it ends: a temporary that nobody holds was left by a
// process that was killed, and the next save or build in that directory
// removes it.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/platform_posix.h"

namespace wortreg::platform {

SignalHold::SignalHold() {
  sigset_t set;
  sigfillset(&set);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&set, sig);
  }
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

namespace {

constexpr std::string_view kSavePrefix = ".wortreg-";
constexpr size_t kTemporaryDigits = 12;

}  // namespace

bool IsTemporaryName(std::string_view base, std::string_view prefix, std::string_view suffix) {
  if (base.size() != prefix.size() + kTemporaryDigits + suffix.size() ||
      !base.starts_with(prefix) || !base.ends_with(suffix)) {
    return false;
  }
  for (char c : base.substr(prefix.size(), kTemporaryDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string TemporaryName(const std::string& dir, std::string_view prefix) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(getpid()));
  char digits[24];
  snprintf(digits, sizeof(digits), "%012llx",
           static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return dir + "/" + std::string(prefix) + digits;
}

bool IsSaveTemporary(std::string_view base) { return IsTemporaryName(base, kSavePrefix, ""); }

std::string SaveTemporaryName(const std::string& dir) { return TemporaryName(dir, kSavePrefix); }

int HoldInUse(int fd) {
  // A second descriptor of the same open file: the lock lasts until both
  // are closed, so the first may be closed (and its close checked) while
  // the temporary still waits for its rename.
  int hold = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (hold < 0) return -1;
  if (flock(hold, LOCK_EX) != 0) {
    close(hold);
    return -1;
  }
  return hold;
}

void SweepLeftovers(const std::string& dir, const std::function<bool(std::string_view base)>& ours,
                    const std::function<void(const std::string& path)>& remove) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(stream)) {
    if (ours(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(stream);
  for (const std::string& name : names) {
    std::string path = dir + "/" + name;
    struct stat by_name, by_fd;
    // Only files and directories: opening a device or FIFO could act on it.
    if (lstat(path.c_str(), &by_name) != 0 ||
        !(S_ISREG(by_name.st_mode) || S_ISDIR(by_name.st_mode))) {
      continue;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Still the entry seen above once locked: nobody holds it, nobody will.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &by_fd) == 0 &&
        lstat(path.c_str(), &by_name) == 0 && by_fd.st_dev == by_name.st_dev &&
        by_fd.st_ino == by_name.st_ino) {
      remove(path);
    }
    close(fd);
  }
}

}  // namespace wortreg::platform
