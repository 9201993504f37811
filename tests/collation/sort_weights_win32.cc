// Writes the Windows sort keys the Linux collation of some locales is made
// from (scripts/record_weights.sh): for the user's default locale, the ANSI
// code page and its lead bytes, then the key LCMapStringW(LCMAP_SORTKEY |
// NORM_IGNORECASE) gives each byte of the code page alone and each pair of
// bytes, one a line:
//
//   cp 932
//   lead 81                      (a lead byte of a double-byte code page)
//   b 61 0e0201010100            (byte 0x61 alone)
//   p 6162 0e020e2201010100      (0x61 then 0x62)
//
// With "keys", the key of each line of hex bytes on standard input, as "p"
// lines: the recording asks for the sequences it wants to know more of.
// A Windows program; its output is data.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The key of the code page's bytes, in hex.
std::string Key(UINT code_page, const std::string& bytes) {
  WCHAR text[64];
  int n = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), text, 64);
  BYTE key[512];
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

void PrintKey(const char* kind, UINT code_page, const std::string& bytes) {
  std::printf("%s ", kind);
  for (unsigned char c : bytes) std::printf("%02x", c);
  std::printf(" %s\n", Key(code_page, bytes).c_str());
}

// The "p" line of each line of hex bytes on standard input.
void Keys(UINT code_page) {
  char line[128];
  while (std::fgets(line, sizeof line, stdin)) {
    std::string bytes;
    for (int i = 0; line[i] && line[i + 1] && line[i] != '\n'; i += 2) {
      bytes += static_cast<char>(std::stoi(std::string(line + i, 2), nullptr, 16));
    }
    if (!bytes.empty() && bytes.size() <= 16) PrintKey("p", code_page, bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UINT code_page = GetACP();
  if (argc > 1 && std::string(argv[1]) == "keys") {
    Keys(code_page);
    return 0;
  }
  std::printf("cp %u\n", code_page);
  for (int b = 0x80; b < 256; ++b) {
    if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(b))) std::printf("lead %02x\n", b);
  }
  for (int b = 0; b < 256; ++b) PrintKey("b", code_page, std::string(1, static_cast<char>(b)));
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      PrintKey("p", code_page, std::string{static_cast<char>(a), static_cast<char>(b)});
    }
  }
  return 0;
}
