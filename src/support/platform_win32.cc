// The Win32 platform layer: the calls and flags of the original platform,
// and its own error codes (GetLastError), unmapped.
#include "support/platform.h"

#define _CRT_RAND_S  // rand_s from <stdlib.h>.
#include <stdlib.h>
#include <windows.h>
#undef WriteConsole  // The layer's own, not the console API's macro.

#include <cstring>
#include <string>

#include "support/fault_seam.h"

namespace wortreg::platform {
namespace {

char module_name[MAX_PATH + 1] = "wortreg.exe";

// Counts a call of `operation` for the fault seam; true when it is to fail.
bool Faulty(Operation operation, DWORD* error) {
  int code = 0;
  if (!platform::Faulty(operation, &code)) return false;
  *error = static_cast<DWORD>(code);
  return true;
}

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

HANDLE Create(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
  DWORD error;
  if (Faulty(Operation::kOpen, &error) && error != 0) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileA(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

bool Close(HANDLE handle) {
  DWORD error;
  if (Faulty(Operation::kClose, &error) && error != 0) {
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
    if (Faulty(Operation::kWrite, &error)) {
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
  return {failure, static_cast<int>(error)};
}

// Writes the file in place, with the flags of the original program: read
// and write access, no sharing, created anew or emptied.
SaveResult WriteInPlace(const std::string& name, std::string_view data) {
  HANDLE file = Create(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return Failed(SaveFailure::kCreate, GetLastError());
  DWORD error = WriteAll(file, data);
  if (!Close(file) && error == 0) error = GetLastError();
  if (error != 0) return Failed(SaveFailure::kWrite, error);
  return {};
}

// A disk file is written whole to a temporary file beside it, with the same
// flags, and moved over the name only once it is complete, so a failure
// leaves the old file as it was.
SaveResult ReplaceWhole(const std::string& name, std::string_view data) {
  // Named after this process, so that runs writing the same index at once
  // never share one.
  std::string temp = name + ".wortreg-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = Create(temp, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return Failed(SaveFailure::kCreate, GetLastError());
  DWORD error = WriteAll(file, data);
  DWORD fault;
  if (error == 0 && Faulty(Operation::kFsync, &fault) && fault != 0) error = fault;
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!Close(file) && error == 0) error = GetLastError();
  SaveFailure failure = SaveFailure::kWrite;
  if (error == 0) {
    bool moved;
    if (Faulty(Operation::kRename, &fault) && fault != 0) {
      moved = false;
      SetLastError(fault);
    } else {
      moved = MoveFileExA(temp.c_str(), name.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!moved) {
      error = GetLastError();
      failure = SaveFailure::kCreate;
    }
  }
  if (error != 0) {
    DeleteFileA(temp.c_str());
    return Failed(failure, error);
  }
  return {};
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

int OpenForReading(const std::string& name, FileHandle* file) {
  HANDLE handle = Create(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    *file = kNoFile;
    return static_cast<int>(GetLastError());
  }
  *file = FromHandle(handle);
  return 0;
}

int ReadFile(FileHandle file, char* buffer, size_t capacity, size_t* got) {
  DWORD count = static_cast<DWORD>(capacity > 0x40000000 ? 0x40000000 : capacity);
  DWORD error;
  if (Faulty(Operation::kRead, &error)) {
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

int FileSize(FileHandle file, uint64_t* size) {
  *size = 0;
  if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER value;
  if (!GetFileSizeEx(AsHandle(file), &value)) return static_cast<int>(GetLastError());
  *size = static_cast<uint64_t>(value.QuadPart);
  return 0;
}

int CloseFile(FileHandle file) {
  return Close(AsHandle(file)) ? 0 : static_cast<int>(GetLastError());
}

SaveResult SaveFile(const std::string& name, std::string_view data) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  bool disk_file = attributes == INVALID_FILE_ATTRIBUTES
                       ? GetLastError() == ERROR_FILE_NOT_FOUND
                       : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return disk_file ? ReplaceWhole(name, data) : WriteInPlace(name, data);
}

void WriteConsole(const char* bytes, size_t length) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  WriteAll(out, std::string_view(bytes, length));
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



}  // namespace wortreg::platform
