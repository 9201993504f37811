// The POSIX platform layer.
#include "support/platform.h"
#include "support/platform_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "support/fault_seam.h"

extern "C" char __executable_start;  // First byte of the program's image.

namespace wortreg::platform {
namespace {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorFilenameTooLong = 206;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorGeneric = 31;  // ERROR_GEN_FAILURE

char module_name[4096] = "wortreg";

// The seam for one call of `operation`: true, with errno set, when the call
// is to fail; otherwise a transfer of *count bytes may be made short.
bool InjectedFailure(Operation operation, size_t* count = nullptr) {
  int error;
  if (!Faulty(operation, &error)) return false;
  if (error != 0) {
    errno = error;
    return true;
  }
  if (count != nullptr && *count > 1) *count /= 2;
  return false;
}

// The system calls behind the operations, each through the seam.
int SysOpen(const char* name, int flags, mode_t mode = 0) {
  return InjectedFailure(Operation::kOpen) ? -1 : open(name, flags, mode);
}

int SysMakeTemp(char* pattern) {
  return InjectedFailure(Operation::kOpen) ? -1 : mkostemp(pattern, O_CLOEXEC);
}

ssize_t SysRead(int fd, void* buffer, size_t count) {
  return InjectedFailure(Operation::kRead, &count) ? -1 : read(fd, buffer, count);
}

ssize_t SysWrite(int fd, const void* buffer, size_t count) {
  return InjectedFailure(Operation::kWrite, &count) ? -1 : write(fd, buffer, count);
}

int SysFsync(int fd) { return InjectedFailure(Operation::kFsync) ? -1 : fsync(fd); }

int SysRename(const char* from, const char* to) {
  return InjectedFailure(Operation::kRename) ? -1 : rename(from, to);
}

int SysClose(int fd) {
  if (InjectedFailure(Operation::kClose)) {
    int error = errno;
    close(fd);  // The descriptor is gone all the same, as after EIO.
    errno = error;
    return -1;
  }
  return close(fd);
}
bool stdin_was_closed = false;
bool stdout_is_utf8 = false;

// The directory part of a name: "." for a bare name, "/" for "/x".
std::string DirectoryOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

bool IsDirectory(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The codeset of a locale name such as "de_DE.UTF-8@euro" is UTF-8.
bool NamesUtf8(const char* locale) {
  const char* dot = strchr(locale, '.');
  if (dot == nullptr) return false;
  std::string codeset;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (*p != '-' && *p != '_') codeset += static_cast<char>(tolower(*p));
  }
  return codeset == "utf8";
}

// The first non-empty of the given environment variables, or "".
const char* FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

void RememberModuleName(const char* argv0) {
  char path[sizeof(module_name)];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) {
    path[n] = '\0';
  } else if (argv0 != nullptr) {
    strncpy(path, argv0, sizeof(path) - 1);
    path[sizeof(path) - 1] = '\0';
  } else {
    return;
  }
  const char* deleted = " (deleted)";  // The image was replaced while running.
  size_t len = strlen(path), dlen = strlen(deleted);
  if (len > dlen && strcmp(path + len - dlen, deleted) == 0) path[len - dlen] = '\0';
  const char* base = strrchr(path, '/');
  base = base == nullptr ? path : base + 1;
  if (*base != '\0') strcpy(module_name, base);
}

// Writes all of data, going on after short writes and interruptions.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = SysWrite(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Follows symbolic links from `name` to a name that is not one, also when
// the last link points at nothing yet. /proc's magic links are not
// followed by hand: realpath resolves those that name real files.
int ResolveLinks(const std::string& name, std::string* target) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      *target = path;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = path;
      return 0;
    }
    if (stat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {  // Written in place, through the links.
        *target = path;
        return 0;
      }
      char* real = realpath(path.c_str(), nullptr);
      if (real == nullptr) return errno;
      *target = real;
      free(real);
      return 0;
    }
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<size_t>(n));
    path = link.starts_with('/') ? link : DirectoryOf(path) + "/" + link;
  }
  return ELOOP;
}

// Blocks the signals that end a process from a terminal or a shutdown while
// a temporary file exists, so that none is left behind.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

SaveResult Failed(SaveFailure failure, int error, const std::string& name) {
  return {failure, WindowsErrorCode(error, name.c_str())};
}

// Writes a regular file through a temporary file beside it, renamed over the
// name only once its content is safely on disk. `old` is the file being
// replaced, if there is one; its owner and permission bits carry over.
SaveResult ReplaceWhole(const std::string& target, std::string_view data,
                        const struct stat* old) {
  std::string dir = DirectoryOf(target);
  std::string temp = dir + "/.wortreg-XXXXXX";
  SignalBlock block;
  int fd = SysMakeTemp(temp.data());
  if (fd < 0) return Failed(SaveFailure::kCreate, errno, target);
  mode_t mode;
  if (old != nullptr) {
    // Owner first: a change of owner may clear set-id bits, which the mode
    // then restores. Only root may give a file away; others keep theirs.
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not allowed: the file becomes ours, as any new file would.
    }
    mode = old->st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);  // A file system without modes keeps its own.
  int error = WriteAll(fd, data);
  SaveFailure failure = SaveFailure::kWrite;
  if (error == 0 && SysFsync(fd) != 0) error = errno;
  if (SysClose(fd) != 0 && error == 0) error = errno;
  if (error == 0 && SysRename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    failure = SaveFailure::kCreate;
  }
  if (error != 0) {
    unlink(temp.c_str());
    return Failed(failure, error, target);
  }
  int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {  // Makes the rename itself durable; best effort.
    fsync(dirfd);
    close(dirfd);
  }
  return {};
}

// Writes a terminal, pipe or device where it stands.
SaveResult WriteInPlace(const std::string& name, std::string_view data) {
  int fd = SysOpen(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return Failed(SaveFailure::kCreate, errno, name);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return Failed(SaveFailure::kCreate, EWOULDBLOCK, name);
  }
  int error = WriteAll(fd, data);
  if (SysClose(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failed(SaveFailure::kWrite, error, name);
  return {};
}

}  // namespace

int WindowsErrorCode(int error, const char* path) {
  switch (error) {
    case 0: return 0;
    case ENOENT:
      if (path == nullptr) return kErrorFileNotFound;
      return IsDirectory(DirectoryOf(path)) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EWOULDBLOCK: return kErrorSharingViolation;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case EIO: return kErrorIoDevice;
    default: return kErrorGeneric;
  }
}

void InitProcess(const char* argv0) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (fd == 0) stdin_was_closed = true;
      open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);  // Takes the lowest free number: fd.
    }
  }
  signal(SIGPIPE, SIG_IGN);
  RememberModuleName(argv0);
  stdout_is_utf8 = isatty(1) && NamesUtf8(FirstSet({"LC_ALL", "LC_CTYPE", "LANG"}));
}

bool CommandLine(std::string*) { return false; }

int OpenForReading(const std::string& name, FileHandle* file) {
  *file = kNoFile;
  int fd = SysOpen(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return WindowsErrorCode(errno, name.c_str());
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return kErrorAccessDenied;
  }
  // Advisory: keeps out writers that ask for the exclusive lock. A file
  // system without locks is read all the same.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return kErrorSharingViolation;
  }
  *file = fd;
  return 0;
}

int ReadFile(FileHandle file, char* buffer, size_t capacity, size_t* got) {
  for (;;) {
    ssize_t n = SysRead(static_cast<int>(file), buffer, capacity);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno == EINTR) continue;
    *got = 0;
    if (errno == EPIPE) return 0;
    return WindowsErrorCode(errno, nullptr);
  }
}

int FileSize(FileHandle file, uint64_t* size) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return WindowsErrorCode(errno, nullptr);
  *size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return 0;
}

int CloseFile(FileHandle file) {
  if (SysClose(static_cast<int>(file)) != 0 && errno != EINTR) {
    return WindowsErrorCode(errno, nullptr);
  }
  return 0;
}

SaveResult SaveFile(const std::string& name, std::string_view data) {
  std::string target;
  int error = ResolveLinks(name, &target);
  if (error != 0) return Failed(SaveFailure::kCreate, error, name);
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return Failed(SaveFailure::kCreate, errno, target);
    return ReplaceWhole(target, data, nullptr);
  }
  if (S_ISREG(st.st_mode)) return ReplaceWhole(target, data, &st);
  return WriteInPlace(name, data);
}

void WriteConsole(const char* bytes, size_t length) {
  WriteAll(1, std::string_view(bytes, length));
}

int ReadConsoleByte(char* byte, size_t* got) {
  if (stdin_was_closed) return WindowsErrorCode(EBADF, nullptr);
  return ReadFile(0, byte, 1, got);
}

bool ConsoleInputIsTerminal() { return isatty(0) != 0; }

bool ConsoleOutputIsUtf8() { return stdout_is_utf8; }

const char* ModuleName() { return module_name; }

uint32_t CodeOffset(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(&__executable_start));
}

std::string CollationLocale() {
  std::string locale = FirstSet({"LC_ALL", "LC_COLLATE", "LANG"});
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return "";
  return locale;
}

void ExitProcess(int code) { _exit(code); }



}  // namespace wortreg::platform
