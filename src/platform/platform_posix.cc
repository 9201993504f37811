// The POSIX platform layer.
#include "platform/platform.h"
#include "platform/platform_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <linux/openat2.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/fault_seam.h"

extern "C" char __executable_start;  // First byte of the program's image.

namespace wortreg::platform {
namespace {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorFilenameTooLong = 206;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorGeneric = 31;  // ERROR_GEN_FAILURE

char module_name[4096] = "wortreg";

// The seam's answer for one call: true, with errno set, when the call is
// to fail; otherwise a transfer of *count bytes may be made short.
template <class File>
bool InjectedFailure(faults::Operation operation, const File& file, size_t* count = nullptr) {
  int error;
  if (!faults::Injected(operation, file, &error)) return false;
  if (error != 0) {
    errno = error;
    return true;
  }
  if (count != nullptr && *count > 1) *count /= 2;
  return false;
}

// The standard streams that were closed when the program started.
bool stream_closed[3] = {false, false, false};
bool stdout_is_utf8 = false;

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

}  // namespace

int SysOpen(const std::string& file, const char* path, int flags, mode_t mode) {
  if (InjectedFailure(faults::Operation::kOpen, file)) return -1;
  int fd = open(path, flags, mode);
  if (fd >= 0) faults::Opened(fd, file);
  return fd;
}

ssize_t SysRead(int fd, void* buffer, size_t count) {
  return InjectedFailure(faults::Operation::kRead, fd, &count) ? -1 : read(fd, buffer, count);
}

ssize_t SysWrite(int fd, const void* buffer, size_t count) {
  return InjectedFailure(faults::Operation::kWrite, fd, &count) ? -1 : write(fd, buffer, count);
}

int SysFsync(int fd) {
  return InjectedFailure(faults::Operation::kFsync, fd) ? -1 : fsync(fd);
}

int SysRename(const std::string& file, const char* from, const char* to) {
  return InjectedFailure(faults::Operation::kRename, file) ? -1 : rename(from, to);
}

int SysClose(int fd) {
  bool failed = InjectedFailure(faults::Operation::kClose, fd);
  int error = errno;
  faults::Closed(fd);
  if (failed) {
    close(fd);  // The descriptor is gone all the same, as after EIO.
    errno = error;
    return -1;
  }
  return close(fd);
}

void CloseQuietly(int fd) {
  faults::Closed(fd);
  close(fd);
}

// The directory part of a name: "." for a bare name, "/" for "/x".
std::string DirectoryOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

int SyncDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
}

bool SameFile(int fd, const std::string& path, bool follow) {
  struct stat by_fd, by_name;
  if (fstat(fd, &by_fd) != 0) return false;
  if ((follow ? stat(path.c_str(), &by_name) : lstat(path.c_str(), &by_name)) != 0) return false;
  return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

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
    case EBADF: return kErrorInvalidHandle;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EIO: return kErrorIoDevice;
    default: return kErrorGeneric;
  }
}

void InitProcess(const char* argv0) {
  // One heap for all threads: memory the main loop's other threads free is
  // used again by this one, instead of staying in a heap of their own.
  mallopt(M_ARENA_MAX, 1);
  // A closed standard stream is taken by one end of a socket pair whose
  // other end is closed: no file the program opens can become descriptor
  // 0-2, writes to it fail and reads find its end, and opening a name that
  // leads to it (/dev/stdout) fails, as it would with the stream closed.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    stream_closed[fd] = true;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
      close(pair[1]);  // pair[0] took the lowest free number: fd.
    } else {
      open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes the write fail (EFBIG) instead of ending the
  // process without a report.
  signal(SIGXFSZ, SIG_IGN);
  RememberModuleName(argv0);
  stdout_is_utf8 = isatty(1) && NamesUtf8(FirstSet({"LC_ALL", "LC_CTYPE", "LANG"}));
}

bool StreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && stream_closed[fd]; }

bool ReachesThroughDescriptorLink(const std::string& name) {
  constexpr long kProcMagic = 0x9FA0;  // PROC_SUPER_MAGIC
  std::string rest = name;  // Still to walk.
  std::string walked = name.starts_with('/') ? "" : ".";
  for (int links = 0; !rest.empty();) {
    size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) break;
    size_t end = std::min(rest.find('/', start), rest.size());
    std::string part = rest.substr(start, end - start);
    rest.erase(0, end);
    std::string at = walked + "/" + part;
    struct stat st;
    if (lstat(at.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
      walked = at;
      continue;
    }
    // A link of /proc in a directory named fd leads to what a descriptor
    // holds: a descriptor link, whatever its text says.
    struct statfs fs;
    std::string directory = walked.empty() ? "/" : walked;
    if (statfs(directory.c_str(), &fs) == 0 && fs.f_type == kProcMagic &&
        directory.size() >= 3 && directory.ends_with("/fd")) {
      return true;
    }
    if (++links > 40) return false;  // As the system gives up: ELOOP.
    char target[4096];
    ssize_t n = readlink(at.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) == sizeof target) return false;
    rest = std::string(target, static_cast<size_t>(n)) + rest;
    if (target[0] == '/') walked.clear();
  }
  return false;
}

int StandardStreamBehind(const std::string& name) {
  struct stat named;
  if (stat(name.c_str(), &named) != 0) return -1;
  int stream = -1;
  for (int fd = 0; fd <= 2 && stream < 0; ++fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_dev == named.st_dev && st.st_ino == named.st_ino) stream = fd;
  }
  if (stream < 0) return -1;
  // The same file may also be named directly (`wortreg t.txt log >log`);
  // only a way through a descriptor link means the stream itself.
  open_how how = {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, AT_FDCWD, name.c_str(), &how, sizeof(how));
  if (fd >= 0) {
    close(static_cast<int>(fd));
    return -1;
  }
  // ELOOP: a descriptor link. Without openat2 (before Linux 5.6, and
  // under qemu's user mode) the name's links are walked one by one.
  if (errno == ENOSYS) return ReachesThroughDescriptorLink(name) ? stream : -1;
  return errno == ELOOP ? stream : -1;
}

bool CommandLine(std::string*) { return false; }

int OpenForReading(const std::string& name, FileHandle* file, bool* shared) {
  *file = kNoFile;
  if (shared != nullptr) *shared = false;
  int stream = StandardStreamBehind(name);
  if (StreamWasClosed(stream)) return WindowsErrorCode(EBADF, nullptr);
  // Standard input is read from descriptor 0, whatever it is (a socket,
  // which cannot be opened by name, too).
  int fd = stream == 0 ? fcntl(0, F_DUPFD_CLOEXEC, 3)
                       : SysOpen(name, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
  if (shared != nullptr) *shared = stream == 0;
  return 0;
}

int ReadBytes(FileHandle file, char* buffer, size_t capacity, size_t* got) {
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

int ReadBytesAt(FileHandle file, uint64_t offset, char* buffer, size_t capacity, size_t* got) {
  int fd = static_cast<int>(file);
  for (;;) {
    size_t count = capacity;
    ssize_t n = InjectedFailure(faults::Operation::kRead, fd, &count)
                    ? -1
                    : pread(fd, buffer, count, static_cast<off_t>(offset));
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno == EINTR) continue;
    *got = 0;
    return WindowsErrorCode(errno, nullptr);
  }
}

int FileSize(FileHandle file, uint64_t* size) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return WindowsErrorCode(errno, nullptr);
  *size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return 0;
}

bool ReadsComeBack(FileHandle file) {
  struct stat st;
  return fstat(static_cast<int>(file), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

void WidenPipe(FileHandle file, size_t bytes) {
  struct stat st;
  int fd = static_cast<int>(file);
  if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  // Never narrows it; past /proc/sys/fs/pipe-max-size, or the user's share
  // of pipe memory, the kernel refuses, and it stays as it was.
  int now = fcntl(fd, F_GETPIPE_SZ);
  if (now >= 0 && static_cast<size_t>(now) < bytes) fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
}

int CloseFile(FileHandle file) {
  if (SysClose(static_cast<int>(file)) != 0 && errno != EINTR) {
    return WindowsErrorCode(errno, nullptr);
  }
  return 0;
}

void WriteToConsole(const char* bytes, size_t length) {
  WriteAll(1, std::string_view(bytes, length));
}

int WriteStandardOutput(std::string_view bytes) {
  if (StreamWasClosed(1)) return WindowsErrorCode(EBADF, nullptr);
  return WindowsErrorCode(WriteAll(1, bytes), nullptr);
}

int ReadConsoleByte(char* byte, size_t* got) {
  if (StreamWasClosed(0)) return kErrorGeneric;
  return ReadBytes(0, byte, 1, got);
}

void UnreadConsoleByte() { lseek(0, -1, SEEK_CUR); }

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

void BinaryStandardStreams() {}

// The processors this process may run on (taskset), not just the machine's.
namespace {

// The large page of x86-64 and of most 64-bit machines Linux runs on.
constexpr size_t kLargePage = size_t{2} << 20;

size_t RoundUpToLargePage(size_t bytes) {
  if (bytes > SIZE_MAX - 2 * kLargePage) throw std::bad_alloc();
  return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

}  // namespace

// Mapped one large page longer and trimmed to start on a large-page
// boundary, so that all of it can lie on large pages; asking for them is
// a hint the kernel may ignore.
void* AllocateLarge(size_t bytes) {
  size_t length = RoundUpToLargePage(bytes);
  void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* raw = static_cast<char*>(mapped);
  uintptr_t address = reinterpret_cast<uintptr_t>(raw);
  char* start = raw + (((address + kLargePage - 1) & ~uintptr_t{kLargePage - 1}) - address);
  if (start > raw) munmap(raw, static_cast<size_t>(start - raw));
  char* end = start + length;
  char* mapped_end = raw + length + kLargePage;
  if (end < mapped_end) munmap(end, static_cast<size_t>(mapped_end - end));
  madvise(start, length, MADV_HUGEPAGE);
  return start;
}

size_t LargeAllocationSize(size_t bytes) { return RoundUpToLargePage(bytes); }

void FreeLarge(void* memory, size_t bytes) {
  if (memory != nullptr) munmap(memory, RoundUpToLargePage(bytes));
}

size_t Processors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<size_t>(std::max(CPU_COUNT(&allowed), 1));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

bool MemoryLimited() {
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

uint64_t RandomSeed() {
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof(seed), GRND_NONBLOCK) != sizeof(seed)) {
    timespec now;  // No entropy yet (early boot): the clock and the process.
    clock_gettime(CLOCK_MONOTONIC, &now);
    seed = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
           static_cast<uint64_t>(now.tv_sec) ^ (static_cast<uint64_t>(getpid()) << 32);
  }
  return seed;
}

void ExitProcess(int code) { _exit(code); }



}  // namespace wortreg::platform
