// Parts of the POSIX platform layer shared by its files and reached by its
// tests.
#ifndef WORTREG_PLATFORM_PLATFORM_POSIX_H_
#define WORTREG_PLATFORM_PLATFORM_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace wortreg::platform {

// The Windows system error code for an errno value. `path`, when given, is
// the name whose use failed: a missing file in an existing directory is 2,
// in a missing one 3.
int WindowsErrorCode(int error, const char* path);

// The system calls that the fault seam can make fail (fault_seam.h): each
// behaves as the call it is named after. `file` is the file the call is
// for, as the program names it; a descriptor opened here carries its name
// to the calls on it.
int SysOpen(const std::string& file, const char* path, int flags, mode_t mode = 0);
ssize_t SysRead(int fd, void* buffer, size_t count);
ssize_t SysWrite(int fd, const void* buffer, size_t count);
int SysFsync(int fd);
int SysRename(const std::string& file, const char* from, const char* to);
int SysClose(int fd);
// Closes without asking the seam, where a failed close changes nothing.
void CloseQuietly(int fd);

// Writes all of data at the descriptor's position, going on after short
// writes and interruptions. 0 or an errno value.
int WriteAll(int fd, std::string_view data);

// The directory part of a name: "." for a bare name, "/" for "/x".
std::string DirectoryOf(const std::string& name);

// Makes the entries of directory `path` durable. 0 or an errno value.
int SyncDirectory(const std::string& path);

// Whether `path` names the file behind fd: what a symbolic link at its end
// points to where `follow`, else the entry itself.
bool SameFile(int fd, const std::string& path, bool follow);

// When `name` reaches one of the standard streams 0-2 through the system's
// descriptor links (/dev/stdin, /dev/fd/N, /proc/self/fd/N, ...), its
// number; else -1. A stream that was closed when the program started is
// still recognised (see StreamWasClosed).
int StandardStreamBehind(const std::string& name);
// Whether name leads through a descriptor link of /proc (/proc/N/fd/M),
// its links walked one at a time: what openat2's RESOLVE_NO_MAGICLINKS
// tells, where the system has no openat2.
bool ReachesThroughDescriptorLink(const std::string& name);
// Whether standard stream fd (0-2) was closed when the program started.
bool StreamWasClosed(int fd);

// Holds every catchable signal that would end the process for as long as it
// lives, so that none ends it half-way through replacing a file or a
// directory; the held signals act when it goes. Faults of the program itself
// are not held.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// Whether `base` is a temporary's name as TemporaryName makes it: `prefix`,
// 12 lower-case hex digits and `suffix`. Only such names are ever taken for
// leftovers, so that no file or directory of the user's is touched.
bool IsTemporaryName(std::string_view base, std::string_view prefix, std::string_view suffix);
// A new temporary's name in `dir`: `prefix` and 12 random lower-case hex
// digits (which may be taken: create with O_EXCL).
std::string TemporaryName(const std::string& dir, std::string_view prefix);

// Whether `base` is the name of a save's temporary file: ".wortreg-" and
// 12 lower-case hex digits.
bool IsSaveTemporary(std::string_view base);
// A new such name in `dir` (which may be taken: create with O_EXCL).
std::string SaveTemporaryName(const std::string& dir);

// Marks the file or directory open as fd as in use by this process: takes
// an exclusive flock on it and returns a second descriptor that keeps the
// lock after fd is closed, or -1. The lock ends with that descriptor, or
// with the process however it ends.
int HoldInUse(int fd);

// Calls `remove` with the path of each file or directory in `dir` whose
// name `ours` accepts and that no process holds (HoldInUse): what a killed
// process left. `remove` runs while the entry is locked, so no other sweep
// works on it at the same time.
void SweepLeftovers(const std::string& dir, const std::function<bool(std::string_view base)>& ours,
                    const std::function<void(const std::string& path)>& remove);

}  // namespace wortreg::platform

#endif  // WORTREG_PLATFORM_PLATFORM_POSIX_H_
