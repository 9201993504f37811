// Parts of the POSIX platform layer shared by its files and reached by its
// tests.
#ifndef WORTREG_PLATFORM_PLATFORM_POSIX_H_
#define WORTREG_PLATFORM_PLATFORM_POSIX_H_

#include <sys/types.h>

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
int SysMakeTemp(const std::string& file, char* pattern);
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

// When `name` reaches one of the standard streams 0-2 through the system's
// descriptor links (/dev/stdin, /dev/fd/N, /proc/self/fd/N, ...), its
// number; else -1. A stream that was closed when the program started is
// still recognised (see StreamWasClosed).
int StandardStreamBehind(const std::string& name);
// Whether standard stream fd (0-2) was closed when the program started.
bool StreamWasClosed(int fd);

}  // namespace wortreg::platform

#endif  // WORTREG_PLATFORM_PLATFORM_POSIX_H_
