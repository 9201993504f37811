// Writes the Windows sort keys the Linux collation of some locales is made
// from (scripts/record_weights.sh): for the user's default locale, the ANSI
// code page, then the key LCMapStringW(LCMAP_SORTKEY | NORM_IGNORECASE)
// gives each byte of the code page alone and each pair of bytes, one a
// line:
//
//   cp 1255
//   b 61 0e0201010100            (byte 0x61 alone)
//   p 6162 0e020e2201010100      (0x61 then 0x62)
//
// With "extend", for each line of hex bytes on standard input, the key of
// those bytes followed by each byte 01-FF, as "p" lines: the recording
// looks for letters written with three bytes and more this way.
//
// Single-byte code pages only. A Windows program; its output is data.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The key of the code page's bytes, in hex.
std::string Key(UINT code_page, const char* bytes, int length) {
  WCHAR text[16];
  int n = MultiByteToWideChar(code_page, 0, bytes, length, text, 16);
  BYTE key[256];
  int k = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text, n,
                       reinterpret_cast<WCHAR*>(key), sizeof key);
  std::string hex;
  char two[3];
  for (int i = 0; i < k; ++i) {
    std::snprintf(two, sizeof two, "%02x", key[i]);
    hex += two;
  }
  return hex;
}

// The "p" lines of each prefix on standard input followed by every byte.
void Extend(UINT code_page) {
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    std::string prefix;
    for (int i = 0; line[i] && line[i + 1] && line[i] != '\n'; i += 2) {
      prefix += static_cast<char>(std::stoi(std::string(line + i, 2), nullptr, 16));
    }
    if (prefix.empty() || prefix.size() > 8) continue;
    for (int b = 1; b < 256; ++b) {
      std::string bytes = prefix + static_cast<char>(b);
      std::printf("p ");
      for (unsigned char c : bytes) std::printf("%02x", c);
      std::printf(" %s\n", Key(code_page, bytes.data(), static_cast<int>(bytes.size())).c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  UINT code_page = GetACP();
  if (argc > 1 && std::string(argv[1]) == "extend") {
    Extend(code_page);
    return 0;
  }
  std::printf("cp %u\n", code_page);
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    std::printf("b %02x %s\n", b, Key(code_page, &byte, 1).c_str());
  }
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      char bytes[2] = {static_cast<char>(a), static_cast<char>(b)};
      std::printf("p %02x%02x %s\n", a, b, Key(code_page, bytes, 2).c_str());
    }
  }
  return 0;
}
