// Parts of the Win32 platform layer shared by its files: the handles, the
// fault seam's answer and the calls it can make fail.
#ifndef WORTREG_PLATFORM_PLATFORM_WIN32_H_
#define WORTREG_PLATFORM_PLATFORM_WIN32_H_

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fault_seam.h"
#include "platform/platform.h"

namespace wortreg::platform {

using faults::Operation;

inline HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
inline FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The fault seam's answer for a call on a file or handle: true, with *error
// the code to fail with (0: a short transfer), when the call is to fail.
template <class File>
inline bool Faulty(Operation operation, const File& file, DWORD* error) {
  int code = 0;
  if (!faults::Injected(operation, file, &code)) return false;
  *error = static_cast<DWORD>(code);
  return true;
}
inline bool Faulty(Operation operation, HANDLE handle, DWORD* error) {
  return Faulty(operation, reinterpret_cast<std::intptr_t>(handle), error);
}

// Opens `path` for `file` (the name the program gives it; the index's for
// the new file that replaces it), as CreateFileA does.
HANDLE Create(const std::string& file, const std::string& path, DWORD access, DWORD share,
              DWORD disposition);
HANDLE Create(const std::string& name, DWORD access, DWORD share, DWORD disposition);
// Closes, as CloseHandle does.
bool Close(HANDLE handle);
// Writes all of data; 0 or the error code.
DWORD WriteAll(HANDLE handle, std::string_view data);

}  // namespace wortreg::platform

#endif  // WORTREG_PLATFORM_PLATFORM_WIN32_H_
