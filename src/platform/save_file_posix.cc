// SaveFile on POSIX: the index file is written so that the kernel decides
// who may write what, a file keeps its identity, and no failure loses the
// old content or leaves a file behind.
//
// The rule, as careful editors decide between "rename a new file over the
// old one" and "overwrite the old file" (vim's backupcopy=auto, Emacs's
// backup-by-copying-when-linked): first the name is opened for writing as
// any program would open it (permissions, ACLs, read-only files,
// protected_symlinks and protected_regular all apply, and symbolic links are
// followed by the kernel). Then the new content goes
//  - into a new file renamed over the old one when that changes nothing but
//    the content: a regular file that is not reached through a symbolic
//    link, has one link, is no mount point (a bind-mounted file), has no
//    access control list, and whose owner and group the new file can take;
//    the new file is made in its directory (which we must be allowed to
//    write) without a name (O_TMPFILE) and gets one only when it is
//    complete;
//  - otherwise into the file where it stands, after its space has been
//    reserved, so that a full disk or a file-size limit leaves the old
//    content whole. What can still lose it there: an I/O error or a crash
//    of the machine in the middle of the write.
// A name without a file yet gets a new file that has no name until it is
// complete. A name that leads to a standard stream (/dev/stdout, /dev/fd/1)
// is written through that stream, at its position; a device, FIFO or
// socket where it stands.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <optional>
#include <random>

#include "platform/platform.h"
#include "platform/platform_posix.h"

namespace wortreg::platform {
namespace {

// Holds every catchable signal that would end the process, from the first
// file made to the last name changed, so that none ends it half-way and
// leaves a file behind. Faults of the program itself are not held.
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigfillset(&set);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
      sigdelset(&set, sig);
    }
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// Owns a descriptor; closes it, if still open, when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) CloseQuietly(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes through the fault seam: 0 or an errno value.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return SysClose(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

SaveResult Failed(SaveFailure failure, int error, const std::string& name) {
  return {failure, WindowsErrorCode(error, name.c_str())};
}

// A name beside the file for the moment between a new file's first link and
// its rename over the old one.
std::string TemporaryName(const std::string& dir) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(getpid()));
  char suffix[24];
  snprintf(suffix, sizeof(suffix), "%012llx",
           static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return dir + "/.wortreg-" + suffix;
}

// Gives the unnamed file behind fd the name `name`; fails if the name exists.
int LinkUnnamed(int fd, const std::string& name) {
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Writes data into a new file and makes it durable. 0 or an errno value.
int FillNewFile(int fd, std::string_view data) {
  int error = WriteAll(fd, data);
  if (error == 0 && SysFsync(fd) != 0) error = errno;
  return error;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {  // Makes the new name durable; best effort.
    fsync(fd);
    close(fd);
  }
}

// A new file for `name` in its directory with the given mode: without a
// name where the file system allows (*named false), else under a temporary
// name (*named true, *temp its name). -1 with errno on failure.
int MakeNewFile(const std::string& name, mode_t mode, bool* named, std::string* temp) {
  *named = false;
  std::string dir = DirectoryOf(name);
  int fd = SysOpen(name, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  *temp = dir + "/.wortreg-XXXXXX";
  fd = SysMakeTemp(name, temp->data());
  if (fd < 0) return -1;
  *named = true;
  fchmod(fd, mode);  // mkstemp makes 0600.
  return fd;
}

// A name that holds no file yet: a new file gets it once complete.
SaveResult CreateNew(const std::string& name, std::string_view data) {
  bool named;
  std::string temp;
  Descriptor file(MakeNewFile(name, 0666, &named, &temp));
  if (!file.valid()) return Failed(SaveFailure::kCreate, errno, name);
  if (named) {
    // Mode 0666 was asked of mkstemp's file; the umask applies as to any.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(file.get(), 0666 & ~mask);
  }
  int error = FillNewFile(file.get(), data);
  SaveFailure failure = SaveFailure::kWrite;
  if (error == 0 && !named) {
    error = LinkUnnamed(file.get(), name);
    failure = SaveFailure::kCreate;
  }
  int closed = file.Close();
  if (error == 0 && closed != 0) {
    error = closed;
    failure = SaveFailure::kWrite;
    if (!named) unlink(name.c_str());  // Ours since the link above.
  }
  if (error == 0 && named && link(temp.c_str(), name.c_str()) != 0) {
    // A file system without hard links: the new name is taken by a rename.
    error = (errno == EPERM || errno == EOPNOTSUPP) &&
                    SysRename(name, temp.c_str(), name.c_str()) == 0
                ? 0
                : errno;
    failure = SaveFailure::kCreate;
  }
  if (named) unlink(temp.c_str());
  if (error != 0) return Failed(failure, error, name);
  SyncDirectory(DirectoryOf(name));
  return {};
}

// Whether replacing the file by a renamed new one keeps everything but its
// content; see the rule at the top.
bool RenameKeepsIdentity(const struct stat& named, const struct stat& file, int fd) {
  if (!S_ISREG(named.st_mode) || file.st_nlink != 1) return false;
  if (geteuid() != 0 && file.st_uid != geteuid()) return false;
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return false;
  }
  return fgetxattr(fd, "system.posix_acl_access", nullptr, 0) < 0;
}

// Replaces the file by a new one renamed over it; nothing where that turns
// out not to keep the file's identity, and the file is to be written in
// place instead.
std::optional<SaveResult> ReplaceByRename(const std::string& name, const struct stat& old, std::string_view data) {
  std::string dir = DirectoryOf(name);
  bool named;
  std::string temp;
  Descriptor file(MakeNewFile(name, old.st_mode & 07777, &named, &temp));
  if (!file.valid()) {
    // A directory we may not write: the file itself is written.
    if (errno == EACCES || errno == EPERM || errno == EROFS) return std::nullopt;
    return Failed(SaveFailure::kCreate, errno, name);
  }
  // Owner first: a change of owner may clear set-id bits, which the mode
  // then restores. Where the owner cannot be kept, the file is written.
  if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(file.get(), old.st_uid, old.st_gid) != 0) {
    if (named) unlink(temp.c_str());
    return std::nullopt;
  }
  fchmod(file.get(), old.st_mode & 07777);
  int error = FillNewFile(file.get(), data);
  if (error == 0 && !named) {
    for (int tries = 0; tries < 100; ++tries) {
      temp = TemporaryName(dir);
      error = LinkUnnamed(file.get(), temp);
      if (error != EEXIST) break;
    }
    named = error == 0;
  }
  int closed = file.Close();
  if (error == 0) error = closed;
  if (error != 0) {
    if (named) unlink(temp.c_str());
    return Failed(SaveFailure::kWrite, error, name);
  }
  if (SysRename(name, temp.c_str(), name.c_str()) != 0) {
    error = errno;
    unlink(temp.c_str());
    // A bind-mounted file, or a name moved to another file system meanwhile.
    if (error == EBUSY || error == EXDEV) return std::nullopt;
    return Failed(SaveFailure::kCreate, error, name);
  }
  SyncDirectory(dir);
  return {};
}

// Reserves room for `size` bytes in the file, so that writing them cannot
// run out of space. 0 or an errno value.
int Reserve(int fd, off_t size) {
  if (size == 0 || fallocate(fd, 0, 0, size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // No reservation on this file system: check the free space instead.
  struct stat st;
  struct statvfs vfs;
  if (fstat(fd, &st) != 0 || fstatvfs(fd, &vfs) != 0) return 0;
  off_t held = static_cast<off_t>(st.st_blocks) * 512;
  off_t free_bytes = static_cast<off_t>(vfs.f_bavail * vfs.f_frsize);
  return size > held && size - held > free_bytes ? ENOSPC : 0;
}

// Writes data over a regular file where it stands.
SaveResult OverwriteInPlace(Descriptor& file, const std::string& name, std::string_view data) {
  int fd = file.get();
  int error = Reserve(fd, static_cast<off_t>(data.size()));
  if (error == 0 && lseek(fd, 0, SEEK_SET) != 0) error = errno;
  if (error == 0) error = WriteAll(fd, data);
  if (error == 0 && ftruncate(fd, static_cast<off_t>(data.size())) != 0) error = errno;
  if (error == 0 && SysFsync(fd) != 0) error = errno;
  int closed = file.Close();
  if (error == 0) error = closed;
  return error == 0 ? SaveResult{} : Failed(SaveFailure::kWrite, error, name);
}

// Writes data to a stream or device where it stands, at its position.
SaveResult WriteThrough(Descriptor& file, const std::string& name, std::string_view data) {
  int error = WriteAll(file.get(), data);
  int closed = file.Close();
  if (error == 0) error = closed;
  return error == 0 ? SaveResult{} : Failed(SaveFailure::kWrite, error, name);
}

SaveResult SaveExisting(const std::string& name, const struct stat& named, std::string_view data) {
  // O_CREAT lets protected_regular judge the open; the file exists (a
  // dangling symbolic link gets its file made, as by any program).
  Descriptor file(SysOpen(name, name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
  if (!file.valid()) return Failed(SaveFailure::kCreate, errno, name);
  struct stat st;
  if (fstat(file.get(), &st) != 0) return Failed(SaveFailure::kCreate, errno, name);
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return Failed(SaveFailure::kCreate, EWOULDBLOCK, name);
  }
  if (!S_ISREG(st.st_mode)) return WriteThrough(file, name, data);
  if (RenameKeepsIdentity(named, st, file.get())) {
    if (std::optional<SaveResult> result = ReplaceByRename(name, st, data)) return *result;
  }
  return OverwriteInPlace(file, name, data);
}

}  // namespace

SaveResult SaveFile(const std::string& name, std::string_view data) {
  SignalHold hold;
  int stream = StandardStreamBehind(name);
  if (stream >= 0) {
    if (StreamWasClosed(stream)) return Failed(SaveFailure::kCreate, EBADF, name);
    Descriptor file(fcntl(stream, F_DUPFD_CLOEXEC, 3));
    if (!file.valid()) return Failed(SaveFailure::kCreate, errno, name);
    return WriteThrough(file, name, data);
  }
  struct stat named;
  if (lstat(name.c_str(), &named) != 0) {
    if (errno != ENOENT) return Failed(SaveFailure::kCreate, errno, name);
    return CreateNew(name, data);
  }
  return SaveExisting(name, named, data);
}

}  // namespace wortreg::platform
