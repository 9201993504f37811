// The index save of the Win32 layer (SaveFile): where the original
// program's create of the index would succeed, and so that the index is
// either the old one or the whole new one.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/fault_seam.h"
#include "platform/platform.h"
#include "platform/platform_win32.h"

namespace wortreg::platform {
namespace {

SaveResult Failed(SaveFailure failure, DWORD error) {
  return {failure, static_cast<int>(error), ""};
}

bool FlushFaulty(HANDLE file, DWORD* error) {
  DWORD fault;
  if (Faulty(Operation::kFsync, file, &fault) && fault != 0) {
    *error = fault;
    return true;
  }
  if (!FlushFileBuffers(file)) {
    *error = GetLastError();
    return true;
  }
  return false;
}

// Writes data to a device or pipe (NUL, CON) where it stands.
SaveResult WriteThrough(HANDLE file, std::string_view data) {
  DWORD error = WriteAll(file, data);
  if (!Close(file) && error == 0) error = GetLastError();
  return error == 0 ? SaveResult{} : Failed(SaveFailure::kWrite, error);
}

// The directory part of a name, with its separator ("" for a bare name).
std::string DirectoryPart(const std::string& name) {
  size_t slash = name.find_last_of("\\/:");
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// Copies `size` bytes from the start of `from` over the start of `to`.
// 0 or the error code.
DWORD CopyContent(HANDLE from, HANDLE to, LONGLONG size) {
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN) ||
      !SetFilePointerEx(to, start, nullptr, FILE_BEGIN)) {
    return GetLastError();
  }
  std::string buffer(1 << 20, '\0');
  while (size > 0) {
    DWORD want = static_cast<DWORD>(size < static_cast<LONGLONG>(buffer.size()) ? size : buffer.size());
    DWORD got = 0;
    if (!ReadFile(from, buffer.data(), want, &got, nullptr)) return GetLastError();
    if (got == 0) return ERROR_HANDLE_EOF;  // The file is shorter than it was.
    if (DWORD error = WriteAll(to, std::string_view(buffer.data(), got))) return error;
    size -= got;
  }
  return 0;
}

// The old content of a disk file written where it stands, kept in a file
// of its own until the new content is complete and flushed: beside the
// index, or in the temporary directory where that cannot be had. The
// system deletes it when it is closed, however the process ends.
class OldCopy {
 public:
  ~OldCopy() {
    if (copy_ != INVALID_HANDLE_VALUE) CloseHandle(copy_);
  }
  // Copies `size` bytes of `file`. 0 or the error code.
  DWORD Make(HANDLE file, const std::string& name, LONGLONG size) {
    size_ = size;
    DWORD error = MakeIn(file, DirectoryPart(name));
    if (error == 0) return 0;
    char temp[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof(temp), temp);
    return n > 0 && n < sizeof(temp) && MakeIn(file, temp) == 0 ? 0 : error;
  }
  // Gives the file its old content back, flushed. 0 or the error code.
  DWORD PutBack(HANDLE file) {
    DWORD error = CopyContent(copy_, file, size_);
    if (error == 0 && !SetEndOfFile(file)) error = GetLastError();
    if (error == 0) FlushFaulty(file, &error);
    return error;
  }
  // Copies the old content to "<index>.alt" (with a number where that is
  // taken), beside the index or else in the temporary directory. The name,
  // or "" where none could be made.
  std::string Keep(const std::string& name) {
    std::string kept = KeepAs(name);
    if (kept.empty()) {
      char temp[MAX_PATH + 1];
      DWORD n = GetTempPathA(sizeof(temp), temp);
      size_t slash = name.find_last_of("\\/:");
      if (n > 0 && n < sizeof(temp)) {
        kept = KeepAs(temp + (slash == std::string::npos ? name : name.substr(slash + 1)));
      }
    }
    return kept;
  }

 private:
  DWORD MakeIn(HANDLE file, const std::string& dir) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      char base[24];
      std::snprintf(base, sizeof(base), "~wa%05lx.tmp",
                    (GetCurrentProcessId() * 31 + static_cast<DWORD>(attempt)) & 0xFFFFF);
      copy_ = CreateFileA((dir + base).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (copy_ != INVALID_HANDLE_VALUE) break;
      if (GetLastError() != ERROR_FILE_EXISTS) return GetLastError();
    }
    if (copy_ == INVALID_HANDLE_VALUE) return ERROR_FILE_EXISTS;
    DWORD error = CopyContent(file, copy_, size_);
    if (error == 0 && !FlushFileBuffers(copy_)) error = GetLastError();
    if (error != 0) {
      CloseHandle(copy_);
      copy_ = INVALID_HANDLE_VALUE;
    }
    return error;
  }

  std::string KeepAs(const std::string& stem) {
    for (int n = 0; n < 100; ++n) {
      std::string kept = stem + ".alt" + (n == 0 ? "" : std::to_string(n));
      HANDLE file = CreateFileA(kept.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_EXISTS) continue;
        return "";
      }
      DWORD error = CopyContent(copy_, file, size_);
      if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
      CloseHandle(file);
      if (error == 0) return kept;
      DeleteFileA(kept.c_str());
      return "";
    }
    return "";
  }

  HANDLE copy_ = INVALID_HANDLE_VALUE;
  LONGLONG size_ = 0;
};

// Whether the disk holding `name` has room for `bytes` more. (Extending a
// file reserves no room on every file system: Wine's files are sparse.)
bool RoomFor(const std::string& name, LONGLONG bytes) {
  if (bytes <= 0) return true;
  std::string dir = DirectoryPart(name);
  ULARGE_INTEGER free_to_caller;
  if (!GetDiskFreeSpaceExA(dir.empty() ? nullptr : dir.c_str(), &free_to_caller, nullptr, nullptr)) {
    return true;  // Unknown: the write tells.
  }
  return static_cast<ULONGLONG>(bytes) <= free_to_caller.QuadPart;
}

// Writes data over a disk file where it stands: after a check that the
// disk has room for what it grows by, with a copy of the old content kept
// aside and put back when anything fails on the way.
SaveResult OverwriteInPlace(HANDLE file, const std::string& name, std::string_view data) {
  LARGE_INTEGER size, start = {}, old_size;
  size.QuadPart = static_cast<LONGLONG>(data.size());
  DWORD error = GetFileSizeEx(file, &old_size) ? 0 : GetLastError();
  if (error == 0 && !RoomFor(name, size.QuadPart - old_size.QuadPart)) error = ERROR_DISK_FULL;
  OldCopy old;
  if (error == 0 && old_size.QuadPart > 0) error = old.Make(file, name, old_size.QuadPart);
  if (error != 0) {
    Close(file);
    return Failed(SaveFailure::kWrite, error);
  }
  if (old_size.QuadPart < size.QuadPart &&
      (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file))) {
    error = GetLastError();
  }
  if (error == 0 && !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) error = GetLastError();
  if (error == 0) error = WriteAll(file, data);
  if (error == 0 && !SetEndOfFile(file)) error = GetLastError();
  if (error == 0) FlushFaulty(file, &error);
  SaveResult result;
  if (error != 0) {
    result = Failed(SaveFailure::kWrite, error);
    if (old_size.QuadPart > 0) {
      if (old.PutBack(file) != 0) result.kept = old.Keep(name);
    } else if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
      SetEndOfFile(file);
    }
  }
  if (!Close(file) && error == 0) result = Failed(SaveFailure::kWrite, GetLastError());
  return result;
}

// A new file, made by the open itself: written, or removed again. Where
// the handle may delete, the file is marked to go with it before it is
// closed, while no other process can open it (no sharing): after the
// close, the name could lead to another process's file. Only a handle
// without that right deletes by name after its close.
SaveResult FillNewFile(HANDLE file, const std::string& name, std::string_view data) {
  DWORD error = WriteAll(file, data);
  if (error == 0) FlushFaulty(file, &error);
  bool marked = false;
  if (error != 0) {
    FILE_DISPOSITION_INFO dispose = {TRUE};
    marked = SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof(dispose)) != 0;
  }
  if (!Close(file) && error == 0) error = GetLastError();
  if (error == 0) return {};
  if (!marked) DeleteFileA(name.c_str());
  return Failed(SaveFailure::kWrite, error);
}

}  // namespace

// The index is written only where the original program's create of it
// would succeed (CreateFileA, GENERIC_READ | GENERIC_WRITE, no sharing,
// CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL): the name is opened with the same
// access and sharing, but not emptied by the open. A new file gets the
// content and is removed on failure; an existing one is written where it
// stands, as the plain create writes it, so that it keeps its identity
// (owner, access rights, attributes, creation time, links), with its old
// content kept aside and put back where the write fails; a device such as
// NUL or CON is written through. (Windows refuses the original create on a
// hidden or system file; Wine does not, and neither does the program.)
//
// The open asks for the right to delete as well, so that a new file can go
// again while it is held (FillNewFile); where that right is refused, the
// open is made as the original's.
SaveResult SaveFile(const std::string& name, std::string_view data) {
  HANDLE file = Create(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = Create(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
  }
  if (file == INVALID_HANDLE_VALUE) return Failed(SaveFailure::kCreate, GetLastError());
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (GetFileType(file) != FILE_TYPE_DISK) return WriteThrough(file, data);
  if (!existed) return FillNewFile(file, name, data);
  return OverwriteInPlace(file, name, data);
}

}  // namespace wortreg::platform
