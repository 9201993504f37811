// The Win32 platform layer: the calls and flags of the original platform,
// and its own error codes (GetLastError), unmapped.
#define _CRT_RAND_S  // rand_s from <stdlib.h>, before anything includes it.
#include <stdlib.h>

#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/fault_seam.h"

namespace wortreg::platform {
namespace {

char module_name[MAX_PATH + 1] = "wortreg.exe";

using faults::Operation;

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The fault seam's answer for a call on a file or handle: true, with *error
// the code to fail with (0: a short transfer), when the call is to fail.
template <class File>
bool Faulty(Operation operation, const File& file, DWORD* error) {
  int code = 0;
  if (!faults::Injected(operation, file, &code)) return false;
  *error = static_cast<DWORD>(code);
  return true;
}
bool Faulty(Operation operation, HANDLE handle, DWORD* error) {
  return Faulty(operation, reinterpret_cast<std::intptr_t>(handle), error);
}

// Opens `path` for `file` (the name the program gives it; the index's for
// the new file that replaces it).
HANDLE Create(const std::string& file, const std::string& path, DWORD access, DWORD share,
              DWORD disposition) {
  DWORD error;
  if (Faulty(Operation::kOpen, file, &error) && error != 0) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) faults::Opened(reinterpret_cast<std::intptr_t>(handle), file);
  return handle;
}
HANDLE Create(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
  return Create(name, name, access, share, disposition);
}

bool Close(HANDLE handle) {
  DWORD error;
  bool failed = Faulty(Operation::kClose, handle, &error) && error != 0;
  faults::Closed(reinterpret_cast<std::intptr_t>(handle));
  if (failed) {
    CloseHandle(handle);
    SetLastError(error);
    return false;
  }
  return CloseHandle(handle) != 0;
}

// Writes all of data; 0 or the error code.
DWORD WriteAll(HANDLE handle, std::string_view data) {
  while (!data.empty()) {
    DWORD count = static_cast<DWORD>(data.size() > 0x40000000 ? 0x40000000 : data.size());
    DWORD error;
    if (Faulty(Operation::kWrite, handle, &error)) {
      if (error != 0) return error;
      count = count > 1 ? count / 2 : count;
    }
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), count, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    data.remove_prefix(written);
  }
  return 0;
}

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

void InitProcess(const char*) {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  path[n] = '\0';
  const char* base = std::strrchr(path, '\\');
  base = base == nullptr ? path : base + 1;
  if (*base != '\0') std::strcpy(module_name, base);
}

bool CommandLine(std::string* line) {
  *line = GetCommandLineA();
  return true;
}

int OpenForReading(const std::string& name, FileHandle* file, bool* shared) {
  // CreateFile opens a handle of its own, with a position of its own.
  if (shared != nullptr) *shared = false;
  HANDLE handle = Create(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    *file = kNoFile;
    return static_cast<int>(GetLastError());
  }
  *file = FromHandle(handle);
  return 0;
}

int ReadBytes(FileHandle file, char* buffer, size_t capacity, size_t* got) {
  DWORD count = static_cast<DWORD>(capacity > 0x40000000 ? 0x40000000 : capacity);
  DWORD error;
  if (Faulty(Operation::kRead, AsHandle(file), &error)) {
    if (error != 0) {
      *got = 0;
      return static_cast<int>(error);
    }
    count = count > 1 ? count / 2 : count;
  }
  DWORD read = 0;
  if (!::ReadFile(AsHandle(file), buffer, count, &read, nullptr)) {
    *got = 0;
    DWORD code = GetLastError();
    return code == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(code);  // The writer has gone: the end.
  }
  *got = read;
  return 0;
}

int ReadBytesAt(FileHandle file, uint64_t offset, char* buffer, size_t capacity, size_t* got) {
  DWORD count = static_cast<DWORD>(capacity > 0x40000000 ? 0x40000000 : capacity);
  DWORD error;
  *got = 0;
  if (Faulty(Operation::kRead, AsHandle(file), &error)) {
    if (error != 0) return static_cast<int>(error);
    count = count > 1 ? count / 2 : count;
  }
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!::ReadFile(AsHandle(file), buffer, count, &read, &at)) {
    DWORD code = GetLastError();
    return code == ERROR_HANDLE_EOF ? 0 : static_cast<int>(code);
  }
  *got = read;
  return 0;
}

int FileSize(FileHandle file, uint64_t* size) {
  *size = 0;
  if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER value;
  if (!GetFileSizeEx(AsHandle(file), &value)) return static_cast<int>(GetLastError());
  *size = static_cast<uint64_t>(value.QuadPart);
  return 0;
}

bool ReadsComeBack(FileHandle file) { return GetFileType(AsHandle(file)) == FILE_TYPE_DISK; }

// A Windows pipe's buffer is fixed when it is made.
void WidenPipe(FileHandle, size_t) {}

int CloseFile(FileHandle file) {
  return Close(AsHandle(file)) ? 0 : static_cast<int>(GetLastError());
}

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

void WriteToConsole(const char* bytes, size_t length) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  WriteAll(out, std::string_view(bytes, length));
}

int WriteStandardOutput(std::string_view bytes) {
  return static_cast<int>(WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes));
}

int ReadConsoleByte(char* byte, size_t* got) {
  DWORD read = 0;
  *got = 0;
  if (!::ReadFile(GetStdHandle(STD_INPUT_HANDLE), byte, 1, &read, nullptr)) {
    DWORD code = GetLastError();
    return code == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(code);
  }
  *got = read;
  return 0;
}

void UnreadConsoleByte() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (GetFileType(in) == FILE_TYPE_DISK) SetFilePointer(in, -1, nullptr, FILE_CURRENT);
}

bool ConsoleInputIsTerminal() {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR;
}

bool ConsoleOutputIsUtf8() { return false; }  // The console shows the bytes as stored.

const char* ModuleName() { return module_name; }

uint32_t CodeOffset(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
}

std::string CollationLocale() { return ""; }

void BinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// Committed pages come zeroed. (Large pages need a right ordinary users
// lack, so these are small ones.)
void* AllocateLarge(size_t bytes) {
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// VirtualAlloc reserves in steps of 64 KiB.
size_t LargeBlockSize(size_t bytes) {
  constexpr size_t kGranularity = size_t{64} << 10;
  if (bytes > SIZE_MAX - kGranularity) throw std::bad_alloc();
  return (bytes + kGranularity - 1) & ~(kGranularity - 1);
}

void FreeLarge(void* memory, size_t) {
  if (memory != nullptr) VirtualFree(memory, 0, MEM_RELEASE);
}

size_t Processors() { return 1; }

bool MemoryLimited() { return false; }  // One thread whatever the limit.

uint64_t RandomSeed() {
  unsigned int high = 0, low = 0;
  if (rand_s(&high) != 0 || rand_s(&low) != 0) {  // RtlGenRandom behind it.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
  }
  return (static_cast<uint64_t>(high) << 32) | low;
}

void ExitProcess(int code) { ::ExitProcess(static_cast<UINT>(code)); }



int CompareInUserLocale(std::string_view a, std::string_view b) {
  // Both lengths are passed: the strings need no terminating NUL.
  int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                              b.data(), static_cast<int>(b.size()));
  return result - 2;  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3.
}

}  // namespace wortreg::platform
