// Replacing a directory as a whole, and holding it against that: the rule
// directory that wortreg-rules build writes while the program may be
// reading it.
//
// The new directory is written beside the old one and exchanged with it in
// one rename (renameat2 RENAME_EXCHANGE). Readers take a shared lock on the
// directory for as long as they read it; the replacement takes the lock
// exclusively on the directory under the name before the exchange, so it
// waits for them (10 s at most, then it fails and changes nothing), and a
// reader that got the old directory after all finds it no longer under its
// name and takes the new one. Replacements serialise on the same lock,
// taken on the directory under the name once the wait is over (a
// replacement that got the lock of a directory replaced meanwhile takes the
// new one's), and carry the old directory's other entries over only while
// they hold it.
//
// The new directory is held in use (HoldInUse) from its making, the old one
// by the lock until it is gone, and every catchable signal is held
// throughout; what a killed replacement left beside the name (its new
// directory, or the old one with entries not yet carried back) is found by
// the next one, which carries those entries back and removes the rest.
//
// The invariants that keep replacements at the same time apart:
//  - only names of exactly the shape MakeBeside gives are ever swept, and
//    a sweep removes only what it holds locked, found still under its
//    name once locked;
//  - a replacement uses its new directory only once it holds it and has
//    found it still under its name; one swept before that is made again;
//  - a replacement exchanges, or carries entries, only while it holds the
//    lock of the directory that is under the name at that moment.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fault_seam.h"
#include "platform/platform.h"
#include "platform/platform_posix.h"

namespace wortreg::platform {
namespace {

#ifndef RENAME_EXCHANGE
constexpr unsigned kRenameExchange = 2;
#else
constexpr unsigned kRenameExchange = RENAME_EXCHANGE;
#endif

int WriteNewFile(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = WriteAll(fd, content);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The entries of a directory but . and .., with whether each is a directory.
int ListEntries(const std::string& dir, std::vector<std::pair<std::string, bool>>* entries) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return errno;
  while (dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    bool is_dir = lstat((dir + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    entries->emplace_back(name, is_dir);
  }
  closedir(stream);
  return 0;
}

// Removes a directory this code made, with the entries in it (files and
// links only: the carried-over directories have been moved out).
void RemoveMadeDirectory(const std::string& dir) {
  std::vector<std::pair<std::string, bool>> entries;
  ListEntries(dir, &entries);
  for (const auto& [name, is_dir] : entries) {
    if (!is_dir) unlink((dir + "/" + name).c_str());
  }
  rmdir(dir.c_str());
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of the name of a directory that a replacement of `target`
// makes beside it: "." + its name + ".neu-", then 12 hex digits.
std::string MadePrefix(const std::string& target) {
  return std::string(".") + BaseName(target) + ".neu-";
}

// Whether `base` names a directory that a replacement of `target` makes
// beside it: exactly the shape MakeBeside gives, or that shape with ".alt"
// where the old directory was moved aside. Nothing else is ever touched.
bool IsMadeBeside(std::string_view base, const std::string& target) {
  std::string prefix = MadePrefix(target);
  return IsTemporaryName(base, prefix, "") || IsTemporaryName(base, prefix, ".alt");
}

// Makes the new directory beside `target`, held in use (*hold). 0 or an
// errno value.
//
// Until it is held, another replacement's sweep may take it for a leftover
// and remove it (the sweep holds what it removes, so from our hold on it
// cannot): a directory gone before our open, or another one under its name
// after our hold, is made again under a new name.
int MakeBeside(const std::string& target, std::string* made, int* hold) {
  for (int tries = 0; tries < 100; ++tries) {
    *made = TemporaryName(DirectoryOf(target), MadePrefix(target));
    if (mkdir(made->c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    faults::Pause("rules-made");
    int fd = open(made->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // Swept.
      return errno;
    }
    *hold = HoldInUse(fd);
    close(fd);
    if (*hold < 0) {
      int error = errno;
      rmdir(made->c_str());
      return error;
    }
    if (SameFile(*hold, *made, true)) return 0;
    close(*hold);
    *hold = -1;
  }
  made->clear();
  return EEXIST;
}

// Writes the new directory beside `target` with the files. 0 or an errno
// value.
int WriteBeside(const std::string& target, bool exists,
                const std::vector<std::pair<std::string, std::string>>& files,
                std::string* made, int* hold) {
  if (int error = MakeBeside(target, made, hold)) return error;
  struct stat old_info;
  mode_t mode = exists && stat(target.c_str(), &old_info) == 0 ? old_info.st_mode & 07777 : 0777;
  if (!exists) {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  if (chmod(made->c_str(), mode) != 0) return errno;
  for (const auto& [name, content] : files) {
    if (int error = WriteNewFile(*made + "/" + name, content)) return error;
  }
  return 0;
}

// Links the files of `target` that are not replaced into `made` (its
// directories follow after the exchange), and makes `made` durable.
int CarryFiles(const std::string& target, const std::string& made,
               bool (*replaced)(std::string_view)) {
  std::vector<std::pair<std::string, bool>> entries;
  if (int error = ListEntries(target, &entries)) return error;
  for (const auto& [name, is_dir] : entries) {
    if (is_dir || replaced(name)) continue;
    // A file removed since the listing has nothing to carry.
    if (link((target + "/" + name).c_str(), (made + "/" + name).c_str()) != 0 && errno != ENOENT) {
      return errno;
    }
  }
  return SyncDirectory(made);
}

// Moves the directories in `from` that are not replaced into `to`, where
// it has no entry of their name.
void CarryDirectories(const std::string& from, const std::string& to,
                      bool (*replaced)(std::string_view)) {
  std::vector<std::pair<std::string, bool>> entries;
  ListEntries(from, &entries);
  for (const auto& [name, is_dir] : entries) {
    if (!is_dir || (replaced != nullptr && replaced(name))) continue;
    std::string source = from + "/" + name, place = to + "/" + name;
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, place.c_str(), RENAME_NOREPLACE) != 0 &&
        (errno == EINVAL || errno == ENOSYS)) {
      // A file system that cannot refuse to replace: only where nothing is.
      struct stat st;
      if (lstat(place.c_str(), &st) != 0 && errno == ENOENT) rename(source.c_str(), place.c_str());
    }
  }
}

// What a killed replacement of `target` left at `leftover`: its new
// directory (files only), or the old one after the exchange, which may
// still hold directories to carry back; or, where the file system could
// not exchange, the old directory moved aside with nothing under the name.
void RecoverLeftover(const std::string& leftover, const std::string& target) {
  struct stat st;
  if (leftover.ends_with(".alt") && lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
    // Back under the name only where that is still free: another build
    // may have put its set there since the look.
    if (renameat2(AT_FDCWD, leftover.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) {
      if (lstat(target.c_str(), &st) != 0 && errno == ENOENT) rename(leftover.c_str(), target.c_str());
      return;
    }
  }
  CarryDirectories(leftover, target, nullptr);
  RemoveMadeDirectory(leftover);
}

// Puts `made` in the place of `target`; *old is where the old directory is
// afterwards.
int Exchange(const std::string& made, const std::string& target, std::string* old) {
  if (syscall(SYS_renameat2, AT_FDCWD, made.c_str(), AT_FDCWD, target.c_str(), kRenameExchange) == 0) {
    *old = made;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system that cannot exchange: two renames, between which the
  // name is missing for a moment (a reader then fails to open, and mixes
  // nothing).
  *old = made + ".alt";
  if (rename(target.c_str(), old->c_str()) != 0) return errno;
  if (rename(made.c_str(), target.c_str()) != 0) {
    int error = errno;
    rename(old->c_str(), target.c_str());
    return error;
  }
  return 0;
}

// Takes the directory's lock exclusively, waiting up to 10 s for its
// readers: a reader holds it only while it loads.
bool LockWhenFree(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    faults::Pause("rules-lock-busy");
    usleep(50 * 1000);
  }
  return false;
}

// Holds the directory under the name `target` exclusively: *lock. Waits
// for its readers, and for other replacements, which hold it so from before
// their exchange to their end. 0 or an errno value.
int LockCurrent(const std::string& target, int* lock) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    faults::Pause("rules-lock-opened");
    if (!LockWhenFree(fd)) {
      close(fd);
      return EWOULDBLOCK;
    }
    // Replaced while this waited: hold the one under the name now.
    if (SameFile(fd, target, true)) {
      *lock = fd;
      return 0;
    }
    close(fd);
  }
  return EAGAIN;
}

// Puts the written directory `made` in the place of `target`.
int PutInPlace(const std::string& target, bool exists, const std::string& made,
               bool (*replaced)(std::string_view)) {
  if (!exists) {
    if (rename(made.c_str(), target.c_str()) == 0) return SyncDirectory(DirectoryOf(target));
    // Made by another replacement meanwhile: this one replaces it.
    if (errno != EEXIST && errno != ENOTEMPTY) return errno;
  }
  int lock = -1;
  int error = LockCurrent(target, &lock);
  if (error == 0) faults::Pause("rules-locked");
  if (error == 0) error = CarryFiles(target, made, replaced);
  std::string old;
  if (error == 0) error = Exchange(made, target, &old);
  if (error == 0) {
    CarryDirectories(old, target, replaced);
    SyncDirectory(DirectoryOf(target));
    RemoveMadeDirectory(old);
  }
  if (lock >= 0) close(lock);
  return error;
}

int Replace(const std::string& target,
            const std::vector<std::pair<std::string, std::string>>& files,
            bool (*replaced)(std::string_view)) {
  SignalHold signals;
  SweepLeftovers(
      DirectoryOf(target), [&](std::string_view base) { return IsMadeBeside(base, target); },
      [&](const std::string& path) { RecoverLeftover(path, target); });
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return errno;
  std::string made;
  int hold = -1;
  int error = WriteBeside(target, exists, files, &made, &hold);
  if (error == 0) error = PutInPlace(target, exists, made, replaced);
  // After a failure, `made` is the new directory; after an exchange, the
  // name it had is gone.
  if (error != 0 && !made.empty()) RemoveMadeDirectory(made);
  if (hold >= 0) close(hold);
  return error;
}

}  // namespace

int HoldDirectory(const std::string& dir, FileHandle* handle) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return WindowsErrorCode(errno, dir.c_str());
    if (flock(fd, LOCK_SH) != 0) {
      int error = errno;
      close(fd);
      return WindowsErrorCode(error, nullptr);
    }
    // Replaced while this waited for the lock: hold the new one.
    if (SameFile(fd, dir, true)) {
      *handle = fd;
      return 0;
    }
    close(fd);
  }
  return WindowsErrorCode(EAGAIN, nullptr);
}

void ReleaseDirectory(FileHandle handle) {
  if (handle >= 0) close(static_cast<int>(handle));
}

int ReplaceDirectory(const std::string& dir,
                     const std::vector<std::pair<std::string, std::string>>& files,
                     bool (*replaced)(std::string_view entry)) {
  // Through a symbolic link, the directory it leads to is replaced.
  char real[PATH_MAX];
  bool exists = realpath(dir.c_str(), real) != nullptr;
  if (!exists && errno != ENOENT) return WindowsErrorCode(errno, dir.c_str());
  std::string target = exists ? std::string(real) : dir;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  return WindowsErrorCode(Replace(target, files, replaced), target.c_str());
}

}  // namespace wortreg::platform
