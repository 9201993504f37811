// Makes the plain create of the original program on a name and writes a
// line through it: CreateFileA with GENERIC_READ | GENERIC_WRITE, no
// sharing, CREATE_ALWAYS. Prints "ok" or "error N" (GetLastError). The
// tests of the Windows index save run it under Wine beside wortreg.exe: the
// program must succeed exactly where this does.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("error %lu\n", GetLastError());
    return 1;
  }
  DWORD n;
  BOOL written = WriteFile(file, "plain\r\n", 7, &n, nullptr);
  BOOL closed = CloseHandle(file);
  std::printf(written && closed ? "ok\n" : "error %lu\n", GetLastError());
  return written && closed ? 0 : 1;
}
