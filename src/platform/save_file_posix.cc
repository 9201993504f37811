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
//  - otherwise into the file where it stands. A copy of the old content is
//    kept aside (unnamed, in the file's directory or else in the temporary
//    directory) until the new content is complete and synced, and put back
//    when anything fails on the way: a full or copy-on-write file system, an
//    I/O error. A file-size limit too small for the new index is found
//    before anything is written. Only where putting the old content back
//    fails as well does the copy get a name beside the index, which the
//    report then gives.
// A name without a file yet gets a new file that has no name until it is
// complete. A name that leads to a standard stream (/dev/stdout, /dev/fd/1)
// is written through that stream, at its position; a device, FIFO or
// socket where it stands.
//
// Every catchable signal is held while a regular file or a new name is
// saved, from before its open to its end; never while a FIFO, terminal or
// device is opened or written, which may wait for ever (a FIFO nobody
// reads): such a save stays interruptible. A new file that is named before
// its rename is held in use (HoldInUse), so that one left by a killed run is
// recognised, and each save to a regular file first removes those in its
// directory.
//
// Saves at the same time: each holds an exclusive flock on the file it
// writes or replaces, and only a save that holds the file now under the name
// (checked once the lock is held) writes or replaces it; a save that finds
// another one's lock fails as a create does. A save that got a file which
// another save replaced or someone removed meanwhile, or that finds the new
// name taken by the time it links its new file, looks at the name again:
// no save writes into a file no name leads to, or reports success for an
// index that is not there.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/fault_seam.h"
#include "platform/platform.h"
#include "platform/platform_posix.h"

namespace wortreg::platform {
namespace {

// Owns a descriptor; closes it, if still open, when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd) {
    if (fd_ >= 0) CloseQuietly(fd_);
    fd_ = fd;
  }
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
  return {failure, WindowsErrorCode(error, name.c_str()), ""};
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

void RemoveLeftovers(const std::string& dir) {
  SweepLeftovers(dir, IsSaveTemporary, [](const std::string& path) { unlink(path.c_str()); });
}

// A new file made for `name` in a directory, held in use (HoldInUse) from
// the start: without a name where the file system allows, else under a
// temporary name. The descriptor is open for reading and writing.
class NewFile {
 public:
  // 0 or an errno value.
  int Make(const std::string& name, const std::string& dir, mode_t mode);
  int fd() const { return file_.get(); }
  bool named() const { return !temp_.empty(); }
  const std::string& temp() const { return temp_; }
  // Gives an unnamed file a temporary name in `dir`. 0 or an errno value.
  int NameIn(const std::string& dir);
  // Closes the file through the fault seam; the hold stays until the
  // NewFile goes. 0 or an errno value.
  int Close() { return file_.Close(); }
  // Removes the temporary name, if there is one.
  void Discard() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }
  // Forgets the temporary name, which a rename has taken.
  void Renamed() { temp_.clear(); }

 private:
  Descriptor file_, hold_;
  std::string temp_;
};

int NewFile::Make(const std::string& name, const std::string& dir, mode_t mode) {
  int fd = SysOpen(name, dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0) {
    file_.Reset(fd);
    hold_.Reset(HoldInUse(fd));
    return hold_.valid() ? 0 : errno;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  for (int tries = 0; tries < 100; ++tries) {
    std::string temp = SaveTemporaryName(dir);
    fd = SysOpen(name, temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    file_.Reset(fd);
    hold_.Reset(HoldInUse(fd));
    if (!hold_.valid()) {
      int error = errno;
      unlink(temp.c_str());
      return error;
    }
    // Unless another save's sweep took it for a leftover before the hold.
    if (SameFile(fd, temp, false)) {
      temp_ = temp;
      fchmod(fd, mode);
      return 0;
    }
  }
  return EEXIST;
}

int NewFile::NameIn(const std::string& dir) {
  int error = EEXIST;
  for (int tries = 0; tries < 100 && error == EEXIST; ++tries) {
    std::string temp = SaveTemporaryName(dir);
    error = LinkUnnamed(file_.get(), temp);
    if (error == 0) temp_ = temp;
  }
  return error;
}

// A name that holds no file yet: a new file gets it once complete. Nothing
// where another process gave the name a file meanwhile: the save is to look
// at it again.
std::optional<SaveResult> CreateNew(const std::string& name, std::string_view data) {
  RemoveLeftovers(DirectoryOf(name));
  NewFile file;
  if (int error = file.Make(name, DirectoryOf(name), 0666)) {
    return Failed(SaveFailure::kCreate, error, name);
  }
  if (file.named()) {
    // Mode 0666 was asked of the temporary; the umask applies as to any.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(file.fd(), 0666 & ~mask);
  }
  int error = FillNewFile(file.fd(), data);
  faults::Pause("save-new-filled");
  SaveFailure failure = SaveFailure::kWrite;
  if (error == 0 && !file.named()) {
    error = LinkUnnamed(file.fd(), name);
    failure = SaveFailure::kCreate;
  }
  int closed = file.Close();
  if (error == 0 && closed != 0) {
    error = closed;
    failure = SaveFailure::kWrite;
    if (!file.named()) unlink(name.c_str());  // Ours since the link above.
  }
  if (error == 0 && file.named() && link(file.temp().c_str(), name.c_str()) != 0) {
    // A file system without hard links: the new name is taken by a rename.
    error = (errno == EPERM || errno == EOPNOTSUPP) &&
                    SysRename(name, file.temp().c_str(), name.c_str()) == 0
                ? 0
                : errno;
    if (error == 0) file.Renamed();
    failure = SaveFailure::kCreate;
  }
  file.Discard();
  if (error == EEXIST && failure == SaveFailure::kCreate) return std::nullopt;
  if (error != 0) return Failed(failure, error, name);
  SyncDirectory(DirectoryOf(name));
  return SaveResult{};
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

// The extended attributes of a file, by name (access control lists,
// capabilities, security labels, users' own); nothing where they cannot be
// read.
std::optional<std::vector<std::pair<std::string, std::string>>> Attributes(int fd) {
  std::vector<std::pair<std::string, std::string>> attributes;
  ssize_t size = flistxattr(fd, nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP) return attributes;
    return std::nullopt;
  }
  std::string names(static_cast<size_t>(size), '\0');
  size = flistxattr(fd, names.data(), names.size());
  if (size < 0) return std::nullopt;  // Grown meanwhile: not the same.
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    std::string attribute = names.c_str() + at;
    ssize_t length = fgetxattr(fd, attribute.c_str(), nullptr, 0);
    if (length < 0) return std::nullopt;
    std::string value(static_cast<size_t>(length), '\0');
    length = fgetxattr(fd, attribute.c_str(), value.data(), value.size());
    if (length < 0) return std::nullopt;
    value.resize(static_cast<size_t>(length));
    attributes.emplace_back(std::move(attribute), std::move(value));
  }
  std::sort(attributes.begin(), attributes.end());
  return attributes;
}

// The inode flags a user sets (chattr: no dump, no copy-on-write, ...); 0
// where the file system has none.
int InodeFlags(int fd) {
  int flags = 0;  // The kernel reads and writes an int, whatever the header says.
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return flags & (FS_FL_USER_MODIFIABLE | FS_NOCOW_FL);
}

// Whether the new file, given the old one's owner and mode, has everything
// else of it too: the same extended attributes (a directory's default
// access list gives a new file one of its own) and inode flags.
bool SameIdentity(int old_fd, int new_fd, const struct stat& old) {
  struct stat made;
  if (fstat(new_fd, &made) != 0 || made.st_uid != old.st_uid || made.st_gid != old.st_gid ||
      (made.st_mode & 07777) != (old.st_mode & 07777)) {
    return false;
  }
  auto old_attributes = Attributes(old_fd), new_attributes = Attributes(new_fd);
  return old_attributes && new_attributes && *old_attributes == *new_attributes &&
         InodeFlags(old_fd) == InodeFlags(new_fd);
}

// Whether the directory lets files be made in it but none be replaced or
// removed (append-only or immutable): a new file named there could neither
// take the old one's place nor go again.
bool RefusesReplacing(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;  // The kernel reads and writes an int, whatever the header says.
  bool refuses = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                 (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  close(fd);
  return refuses;
}

// Replaces the file by a new one renamed over it; nothing where that turns
// out not to keep the file's identity or is refused, and the file is to be
// written in place instead.
std::optional<SaveResult> ReplaceByRename(const std::string& name, int old_fd,
                                          const struct stat& old, std::string_view data) {
  std::string dir = DirectoryOf(name);
  if (RefusesReplacing(dir)) return std::nullopt;
  NewFile file;
  if (int error = file.Make(name, dir, old.st_mode & 07777)) {
    // A directory we may not write: the file itself is written.
    if (error == EACCES || error == EPERM || error == EROFS) return std::nullopt;
    return Failed(SaveFailure::kCreate, error, name);
  }
  // Owner first: a change of owner may clear set-id bits, which the mode
  // then restores. Where the owner cannot be kept, the file is written.
  if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(file.fd(), old.st_uid, old.st_gid) != 0) {
    file.Discard();
    return std::nullopt;
  }
  fchmod(file.fd(), old.st_mode & 07777);
  if (!SameIdentity(old_fd, file.fd(), old)) {
    file.Discard();
    return std::nullopt;
  }
  int error = FillNewFile(file.fd(), data);
  if (error == 0 && !file.named()) error = file.NameIn(dir);
  int closed = file.Close();
  if (error == 0) error = closed;
  if (error != 0) {
    file.Discard();
    return Failed(SaveFailure::kWrite, error, name);
  }
  if (SysRename(name, file.temp().c_str(), name.c_str()) != 0) {
    error = errno;
    file.Discard();
    // A bind-mounted file, a name moved to another file system meanwhile,
    // or a refusal that writing the file itself may not meet.
    if (error == EBUSY || error == EXDEV || error == EPERM || error == EACCES) {
      return std::nullopt;
    }
    return Failed(SaveFailure::kCreate, error, name);
  }
  file.Renamed();
  SyncDirectory(dir);
  return SaveResult{};
}

// Copies the first `size` bytes of `from` over the start of `to`, sharing
// the blocks where the file system can (such a copy takes no room). `to`
// ends up at least `size` bytes long; *shared tells whether the blocks are
// shared. 0 or an errno value.
int CopyBytes(int from, int to, off_t size, bool* shared = nullptr) {
  bool cloned = ioctl(to, FICLONE, from) == 0;
  if (shared != nullptr) *shared = cloned;
  if (cloned) return 0;
  loff_t in = 0, out = 0;
  bool by_kernel = true;
  std::string buffer;
  while (in < size) {
    size_t count = static_cast<size_t>(std::min<off_t>(size - in, 1 << 20));
    if (by_kernel) {
      ssize_t n = copy_file_range(from, &in, to, &out, count, 0);
      if (n > 0) continue;
      if (n == 0) return EIO;  // The file is shorter than it was.
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
      by_kernel = false;
      if (lseek(to, out, SEEK_SET) != out) return errno;
    }
    buffer.resize(count);
    ssize_t n = pread(from, buffer.data(), count, in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? EIO : errno;
    if (int error = WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(n)))) return error;
    in += n;
    out += n;
  }
  return 0;
}

// The directory for temporary files: $TMPDIR, or /tmp.
std::string TemporaryDirectory() {
  const char* dir = getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// The old content of a file written where it stands, kept until the new
// content is complete and synced: an unnamed copy in the file's directory,
// or in the temporary directory where that cannot be had.
class OldCopy {
 public:
  // Copies `size` bytes of `source` (the file, open for reading). 0 or an
  // errno value.
  int Make(const std::string& name, int source, off_t size);
  // Whether the copy shares the file's blocks (a reflink): writing over the
  // file then needs room for all of the new content.
  bool shares_blocks() const { return shares_blocks_; }
  // Gives the file open as `fd` its old content back, synced. 0 or an
  // errno value.
  int PutBack(int fd);
  // Gives the copy a name: "<index>.alt" beside the index (with a number
  // where that is taken), or the same in the temporary directory where the
  // index's file system has no room left even for that. The name, or ""
  // where none could be given.
  std::string Keep(const std::string& name);

 private:
  int MakeIn(const std::string& name, const std::string& dir, int source);
  std::string LinkAs(const std::string& stem);
  std::string CopyAs(const std::string& stem);

  std::optional<NewFile> copy_;
  std::string dir_;
  off_t size_ = 0;
  bool shares_blocks_ = false;
};

int OldCopy::MakeIn(const std::string& name, const std::string& dir, int source) {
  copy_.emplace();
  dir_ = dir;
  int error = copy_->Make(name, dir, 0600);
  if (error == 0) error = CopyBytes(source, copy_->fd(), size_, &shares_blocks_);
  if (error == 0 && SysFsync(copy_->fd()) != 0) error = errno;
  if (error != 0) {
    copy_->Discard();
    copy_.reset();
  }
  return error;
}

int OldCopy::Make(const std::string& name, int source, off_t size) {
  size_ = size;
  int error = MakeIn(name, DirectoryOf(name), source);
  if (error == 0) return 0;
  return MakeIn(name, TemporaryDirectory(), source) == 0 ? 0 : error;
}

int OldCopy::PutBack(int fd) {
  int error = 0;
  // A copy-on-write file system frees the blocks of a failed write only
  // when it commits: a second try after that may find the room.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) syncfs(fd);
    error = CopyBytes(copy_->fd(), fd, size_);
    if (error == 0 && ftruncate(fd, size_) != 0) error = errno;
    if (error == 0 && SysFsync(fd) != 0) error = errno;
    if (error == 0) break;
  }
  return error;
}

std::string OldCopy::LinkAs(const std::string& stem) {
  for (int n = 0; n < 100; ++n) {
    std::string kept = stem + ".alt" + (n == 0 ? "" : std::to_string(n));
    int error = copy_->named() ? (link(copy_->temp().c_str(), kept.c_str()) == 0 ? 0 : errno)
                               : LinkUnnamed(copy_->fd(), kept);
    if (error == 0) {
      copy_->Discard();
      SyncDirectory(DirectoryOf(kept));
      return kept;
    }
    if (error != EEXIST) break;
  }
  return "";
}

std::string OldCopy::CopyAs(const std::string& stem) {
  for (int n = 0; n < 100; ++n) {
    std::string kept = stem + ".alt" + (n == 0 ? "" : std::to_string(n));
    Descriptor file(open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return "";
    }
    int error = CopyBytes(copy_->fd(), file.get(), size_);
    if (error == 0 && fsync(file.get()) != 0) error = errno;
    if (error != 0) {
      unlink(kept.c_str());
      return "";
    }
    SyncDirectory(DirectoryOf(kept));
    return kept;
  }
  return "";
}

std::string OldCopy::Keep(const std::string& name) {
  size_t slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string kept = LinkAs(dir_ == DirectoryOf(name) ? name : dir_ + "/" + base);
  if (kept.empty()) kept = CopyAs(TemporaryDirectory() + "/" + base);
  return kept;
}

// The largest file this process may write (RLIMIT_FSIZE).
off_t FileSizeLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<off_t>::max())) {
    return std::numeric_limits<off_t>::max();
  }
  return static_cast<off_t>(limit.rlim_cur);
}

// Whether every write to a file there takes new blocks (copy-on-write),
// so that writing over a file needs room for all of its new content.
bool WritesTakeNewBlocks(int fd) {
  constexpr unsigned long kBtrfs = 0x9123683E, kBcachefs = 0xCA451A4E, kZfs = 0x2FC12FC1;
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  unsigned long type = static_cast<unsigned long>(fs.f_type);
  return type == kBtrfs || type == kBcachefs || type == kZfs;
}

// Makes sure of room for writing `new_size` bytes over the file, so that a
// disk too full for them is found before the old content is touched: the
// bytes beyond the old end are reserved, and where the writes take new
// blocks (`all_new`) the free space must hold all of them, with a margin
// for the file system's own records, which such a file system counts only
// roughly in its free space. (The old copy covers a count that is still
// off.) 0 or an errno value.
int Reserve(int fd, off_t old_size, off_t new_size, bool all_new) {
  struct statvfs vfs;
  if (all_new && fstatvfs(fd, &vfs) == 0 &&
      new_size + new_size / 4 + (4 << 20) > static_cast<off_t>(vfs.f_bavail * vfs.f_frsize)) {
    return ENOSPC;
  }
  if (new_size <= old_size) return 0;
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, old_size, new_size - old_size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // No reservation on this file system: check the free space instead.
  if (fstatvfs(fd, &vfs) != 0) return 0;
  off_t free_bytes = static_cast<off_t>(vfs.f_bavail * vfs.f_frsize);
  return new_size - old_size > free_bytes ? ENOSPC : 0;
}

// The file behind fd, which is `name`, opened anew for reading; -1 with
// errno where it may not be read. (Without /proc, by its name, if that
// still leads to it.)
int ReopenForReading(int fd, const std::string& name) {
  constexpr int kFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
  int reader = SysOpen(name, path, kFlags);
  if (reader >= 0 || errno != ENOENT || access("/proc/self/fd", F_OK) == 0) return reader;
  reader = SysOpen(name, name.c_str(), kFlags);
  struct stat by_fd, by_reader;
  if (reader >= 0 && (fstat(fd, &by_fd) != 0 || fstat(reader, &by_reader) != 0 ||
                      by_fd.st_dev != by_reader.st_dev || by_fd.st_ino != by_reader.st_ino)) {
    close(reader);
    errno = ENOENT;
    return -1;
  }
  return reader;
}

// Removes the file open as fd, which this save made through a dangling
// symbolic link and which holds nothing: the name it has now, if that
// still leads to it.
void RemoveMade(int fd) {
  char link[64], path[PATH_MAX + 1];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, PATH_MAX);
  if (length <= 0) return;
  path[length] = '\0';
  if (SameFile(fd, path, false)) unlink(path);
}

// Writes data over a regular file where it stands; see the rule at the top.
// `made`: the file was made by this save's open (a dangling link's).
SaveResult OverwriteInPlace(Descriptor& file, const std::string& name, std::string_view data,
                            bool made) {
  int fd = file.get();
  off_t new_size = static_cast<off_t>(data.size());
  if (new_size > FileSizeLimit()) return Failed(SaveFailure::kWrite, EFBIG, name);
  struct stat st;
  if (fstat(fd, &st) != 0) return Failed(SaveFailure::kWrite, errno, name);
  OldCopy old;
  if (st.st_size > 0) {
    // The old content is copied aside before a byte of it is written over.
    // Where it cannot be (a file the user may write but not read, a copy
    // larger than the file-size limit, no directory with room), nothing is
    // written, and the index could not be made, as where the create is
    // refused: the original opens the index to read it as well.
    Descriptor reader(ReopenForReading(fd, name));
    if (!reader.valid()) return Failed(SaveFailure::kCreate, errno, name);
    if (int error = old.Make(name, reader.get(), st.st_size)) {
      return Failed(SaveFailure::kCreate, error, name);
    }
  }
  int error = Reserve(fd, st.st_size, new_size, old.shares_blocks() || WritesTakeNewBlocks(fd));
  bool touched = false;
  if (error == 0 && lseek(fd, 0, SEEK_SET) != 0) error = errno;
  if (error == 0) {
    touched = true;
    error = WriteAll(fd, data);
  }
  if (error == 0 && ftruncate(fd, new_size) != 0) error = errno;
  if (error == 0 && SysFsync(fd) != 0) error = errno;
  SaveResult result;
  if (error != 0) {
    result = Failed(SaveFailure::kWrite, error, name);
    // Every old content but an empty one was copied aside above.
    if (touched && st.st_size > 0 && old.PutBack(fd) != 0) result.kept = old.Keep(name);
    if (touched && st.st_size == 0 && ftruncate(fd, 0) == 0) SysFsync(fd);
    if (made) RemoveMade(fd);
  }
  int closed = file.Close();
  if (error == 0 && closed != 0) result = Failed(SaveFailure::kWrite, closed, name);
  return result;
}

// Writes data to a stream or device where it stands, at its position.
SaveResult WriteThrough(Descriptor& file, const std::string& name, std::string_view data) {
  int error = WriteAll(file.get(), data);
  int closed = file.Close();
  if (error == 0) error = closed;
  return error == 0 ? SaveResult{} : Failed(SaveFailure::kWrite, error, name);
}

// Whether `name`, a symbolic link, leads to no file yet: opening it for
// writing makes one.
bool Dangles(const std::string& name, const struct stat& named) {
  struct stat st;
  return S_ISLNK(named.st_mode) && stat(name.c_str(), &st) != 0 && errno == ENOENT;
}

// Whether the file open as fd is still the one under the name, and has a
// name at all: the open may have got a file that another save has replaced
// since, or that was removed.
bool StillNamed(int fd, const std::string& name) {
  struct stat by_fd, by_name;
  return fstat(fd, &by_fd) == 0 && by_fd.st_nlink > 0 && stat(name.c_str(), &by_name) == 0 &&
         by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Opens the index for writing, as any program would (O_CREAT lets
// protected_regular judge the open; the file exists, but a dangling
// symbolic link gets its file made). With *hold, the signals held: the open
// is made without waiting, and where it would wait (a FIFO nobody reads
// yet) the hold is let go and the open waits, interruptible. -1 with errno
// where it fails.
int OpenForWriting(const std::string& name, std::optional<SignalHold>* hold) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC;
  int fd = SysOpen(name, name.c_str(), kFlags | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ENXIO) {
    hold->reset();
    return SysOpen(name, name.c_str(), kFlags, 0666);
  }
  // The writes wait as they do for any program.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Saves to a name that holds a file; nothing where the file changed under
// the save and it is to look at the name again.
//
// Signals are held only for steps that cannot wait for ever: the open
// without waiting, then the whole save of a regular file. A FIFO, terminal
// or device is written with them let go, as its writes may wait for ever.
std::optional<SaveResult> SaveExisting(const std::string& name, const struct stat& named,
                                       std::string_view data) {
  std::optional<SignalHold> hold;
  hold.emplace();
  bool made = Dangles(name, named);
  // A file-size limit that the index cannot meet makes nothing.
  if (made && static_cast<off_t>(data.size()) > FileSizeLimit()) {
    return Failed(SaveFailure::kWrite, EFBIG, name);
  }
  Descriptor file(OpenForWriting(name, &hold));
  if (!file.valid()) return Failed(SaveFailure::kCreate, errno, name);
  faults::Pause("save-opened");
  struct stat st;
  if (fstat(file.get(), &st) != 0) return Failed(SaveFailure::kCreate, errno, name);
  if (!S_ISREG(st.st_mode)) {
    hold.reset();
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      return Failed(SaveFailure::kCreate, EWOULDBLOCK, name);
    }
    return WriteThrough(file, name, data);
  }
  if (!hold) hold.emplace();
  // A file another save holds is that save's to remove, even one that
  // this open made.
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return Failed(SaveFailure::kCreate, EWOULDBLOCK, name);
  }
  // Holding the lock, this save is the only one that may replace or write
  // the file; it must still be the index.
  if (!StillNamed(file.get(), name)) return std::nullopt;
  // Made by another process's open between the look and ours, and written
  // by it: not this save's to remove.
  if (made && (fstat(file.get(), &st) != 0 || st.st_size != 0)) made = false;
  faults::Pause("save-locked");
  RemoveLeftovers(DirectoryOf(name));
  if (!made && RenameKeepsIdentity(named, st, file.get())) {
    if (std::optional<SaveResult> result = ReplaceByRename(name, file.get(), st, data)) {
      return *result;
    }
  }
  return OverwriteInPlace(file, name, data, made);
}

// One look at the name and the save that it calls for; nothing where the
// name changed under the save.
std::optional<SaveResult> SaveOnce(const std::string& name, std::string_view data) {
  struct stat named;
  if (lstat(name.c_str(), &named) == 0) return SaveExisting(name, named, data);
  if (errno != ENOENT) return Failed(SaveFailure::kCreate, errno, name);
  SignalHold hold;
  return CreateNew(name, data);
}

}  // namespace

SaveResult SaveFile(const std::string& name, std::string_view data) {
  faults::Pause("save-start");
  int stream = StandardStreamBehind(name);
  if (stream >= 0) {
    if (StreamWasClosed(stream)) return Failed(SaveFailure::kCreate, EBADF, name);
    Descriptor file(fcntl(stream, F_DUPFD_CLOEXEC, 3));
    if (!file.valid()) return Failed(SaveFailure::kCreate, errno, name);
    return WriteThrough(file, name, data);
  }
  // Each further look follows another process's change of the name, which
  // cannot go on for ever but for a fault of the system.
  for (int look = 0; look < 1000; ++look) {
    if (std::optional<SaveResult> result = SaveOnce(name, data)) return *result;
  }
  return Failed(SaveFailure::kCreate, EAGAIN, name);
}

}  // namespace wortreg::platform
