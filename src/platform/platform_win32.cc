// The Win32 platform layer: the calls and flags of the original platform,
// and its own error codes (GetLastError), unmapped.
#include <stdlib.h>  // rand_s, with _CRT_RAND_S (CMakeLists.txt)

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
#include "platform/platform_win32.h"

namespace wortreg::platform {
namespace {

// The fallback name stays in place until InitProcess finds a better one. ModuleName hands out a
// pointer to this buffer, not a copy.
char module_name[MAX_PATH + 1] = "wortreg.exe";

}  // namespace

// An injected failure looks like a failed CreateFileA: INVALID_HANDLE_VALUE with the code in
// GetLastError, so callers need only one error path. An injected code of 0, a short transfer,
// means nothing for an open and falls through to the real call.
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
  // The seam is asked before the handle is reported closed.
  bool failed = Faulty(Operation::kClose, handle, &error) && error != 0;
  faults::Closed(reinterpret_cast<std::intptr_t>(handle));
  if (failed) {
    // Even an injected failure really closes the handle, so the caller must not use or close it
    // again. The code is set afterwards because CloseHandle may change the last error.
    CloseHandle(handle);
    SetLastError(error);
    return false;
  }
  return CloseHandle(handle) != 0;
}

// Loops because one WriteFile takes a DWORD count and may write less than asked. Pieces are capped
// at 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5. On an error, earlier pieces stay written. Empty data
// returns 0 without touching the handle.
DWORD WriteAll(HANDLE handle, std::string_view data) {
  while (!data.empty()) {
    DWORD count = static_cast<DWORD>(data.size() > 0x40000000 ? 0x40000000 : data.size());
    DWORD error;
    if (Faulty(Operation::kWrite, handle, &error)) {
      if (error != 0) return error;
      // A short transfer halves the piece, 10 bytes to 5, and the loop sends the rest. A single
      // byte stays 1, since a count of 0 would end as ERROR_DISK_FULL below.
      count = count > 1 ? count / 2 : count;
    }
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), count, &written, nullptr)) return GetLastError();
    // Success with nothing written would otherwise repeat forever.
    if (written == 0) return ERROR_DISK_FULL;
    data.remove_prefix(written);
  }
  return 0;
}

void InitProcess(const char*) {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, so its last part can't be relied on; the
  // fallback name is kept.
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
  // While this handle is open, other opens for writing or deleting are refused.
  HANDLE handle = Create(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    *file = kNoFile;
    return static_cast<int>(GetLastError());
  }
  *file = FromHandle(handle);
  return 0;
}

// Returning 0 with *got at 0 means the end, for a nonzero capacity. Fewer bytes than capacity is
// no error, so a caller wanting more must call again.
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

// The OVERLAPPED offset chooses where to read, but on a synchronous handle the read still moves
// the file position, which affects a later ReadBytes.
int ReadBytesAt(FileHandle file, uint64_t offset, char* buffer, size_t capacity, size_t* got) {
  DWORD count = static_cast<DWORD>(capacity > 0x40000000 ? 0x40000000 : capacity);
  DWORD error;
  *got = 0;
  if (Faulty(Operation::kRead, AsHandle(file), &error)) {
    if (error != 0) return static_cast<int>(error);
    count = count > 1 ? count / 2 : count;
  }
  OVERLAPPED at = {};
  // The offset is split into 32-bit halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!::ReadFile(AsHandle(file), buffer, count, &read, &at)) {
    DWORD code = GetLastError();
    // With an OVERLAPPED, reading at the end fails with ERROR_HANDLE_EOF instead of succeeding
    // with 0 bytes; both reach the caller as 0 with *got at 0.
    return code == ERROR_HANDLE_EOF ? 0 : static_cast<int>(code);
  }
  *got = read;
  return 0;
}

int FileSize(FileHandle file, uint64_t* size) {
  *size = 0;
  // Pipes and consoles have no size: they give 0 and success, so a size of 0 doesn't prove there
  // is nothing to read.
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

void WriteToConsole(const char* bytes, size_t length) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // The error is dropped here; WriteStandardOutput returns it.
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
  // Only a disk file can step back. On a pipe or console this does nothing, and the byte stays
  // consumed.
  if (GetFileType(in) == FILE_TYPE_DISK) SetFilePointer(in, -1, nullptr, FILE_CURRENT);
}

bool ConsoleInputIsTerminal() {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR;
}

bool ConsoleOutputIsUtf8() { return false; }  // The console shows the bytes as stored.

const char* ModuleName() { return module_name; }

uint32_t CodeOffset(const void* address) {
  // Subtracting the executable's load address makes the result independent of where it was loaded:
  // 0x140001234 with base 0x140000000 gives 0x1234.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
}

std::string CollationLocale() { return ""; }

void BinaryStandardStreams() {
  // Text mode would translate line ends and take Ctrl-Z as the end of input. This affects the C
  // streams only, not the ReadFile and WriteFile calls above.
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
size_t LargeAllocationSize(size_t bytes) {
  constexpr size_t kGranularity = size_t{64} << 10;
  // Without this check the addition below could wrap round to a tiny size.
  if (bytes > SIZE_MAX - kGranularity) throw std::bad_alloc();
  // Rounds up by clearing the low bits, which works because the step is a power of two: 65536
  // stays, 65537 becomes 131072, 0 stays 0.
  return (bytes + kGranularity - 1) & ~(kGranularity - 1);
}

void FreeLarge(void* memory, size_t) {
  // MEM_RELEASE requires a size of 0 and the exact address VirtualAlloc returned, so the size
  // passed in is ignored.
  if (memory != nullptr) VirtualFree(memory, 0, MEM_RELEASE);
}

size_t Processors() { return 1; }

bool MemoryLimited() { return false; }  // One thread whatever the limit.

uint64_t RandomSeed() {
  unsigned int high = 0, low = 0;
  if (rand_s(&high) != 0 || rand_s(&low) != 0) {  // RtlGenRandom behind it.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The product wraps modulo 2^64, and the process ID is XORed in last, so processes reading the
    // same counter value still get different seeds.
    return static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
  }
  return (static_cast<uint64_t>(high) << 32) | low;
}

// The leading :: is needed: without it the name would find this function and recurse.
void ExitProcess(int code) { ::ExitProcess(static_cast<UINT>(code)); }



// Case is ignored, so "Haus" and "haus" give 0, and the order follows the user's locale, so it can
// differ between users.
int CompareInUserLocale(std::string_view a, std::string_view b) {
  // Both lengths are passed: the strings need no terminating NUL.
  int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                              b.data(), static_cast<int>(b.size()));
  return result - 2;  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3.
}

}  // namespace wortreg::platform
