/*
 * Asks ICU's converter for the character of one byte, or one pair of bytes, at a time, and derives
 * a case table from the result. FillByteTables runs DecodeTable first, overwrites the lead bytes
 * PairTable found with the default character, and only then calls FoldTable. No state is kept
 * between calls.
 */
#include "collation/code_page_tables.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <string>

#include "collation/icu_status.h"

namespace wortreg {
namespace {

// Whether Windows leaves a byte of a code page undefined that ICU's table
// of it maps: the Greek code page's 0xAA (ICU's later table gives it the
// feminine ordinal).
bool UndefinedOnWindows(int code_page, int byte) { return code_page == 1253 && byte == 0xAA; }

}  // namespace

bool IsDoubleByte(int code_page) {
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950;
}

char16_t DefaultCharacter(int code_page) { return code_page == 932 ? 0x30FB : u'?'; }

std::array<char16_t, 256> DecodeTable(int code_page) {
  std::array<char16_t, 256> table{};
  // The identity stays for byte 0, for undefined bytes below 0xA0, and throughout if no converter
  // opens.
  for (int b = 0; b < 256; ++b) table[b] = static_cast<char16_t>(b);
  UErrorCode status = U_ZERO_ERROR;
  std::string name = "windows-" + std::to_string(code_page);
  UConverter* converter = ucnv_open(name.c_str(), &status);
  CheckStatus(status);
  if (U_FAILURE(status)) return table;  // Latin-1 then.
  ucnv_setFallback(converter, false);  // A byte Windows leaves undefined stays so.
  for (int b = 1; b < 256; ++b) {
    char byte = static_cast<char>(b);
    UChar out[4];
    status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(converter, out, 4, &byte, 1, &status);
    CheckStatus(status);
    // ICU may answer an unmapped byte with U+FFFD or the substitute 0x1A, which only byte 0x1A
    // itself truly means.
    bool undefined = U_FAILURE(status) || n != 1 || out[0] == 0xFFFD || (out[0] == 0x1A && b != 0x1A) ||
                     UndefinedOnWindows(code_page, b);
    if (!undefined) {
      table[b] = out[0];
    } else if (b >= 0xA0) {
      // For example, 0xAA of 1253 becomes U+F8AA.
      table[b] = static_cast<char16_t>(0xF800 + b);
    }
  }
  ucnv_close(converter);
  return table;
}

std::vector<char16_t> PairTable(int code_page, std::array<bool, 256>& lead) {
  std::vector<char16_t> pairs(128 * 256, DefaultCharacter(code_page));
  UErrorCode status = U_ZERO_ERROR;
  std::string name = "windows-" + std::to_string(code_page);
  UConverter* converter = ucnv_open(name.c_str(), &status);
  CheckStatus(status);
  // `lead` is untouched here, so no byte counts as a lead byte.
  if (U_FAILURE(status)) return pairs;
  ucnv_setFallback(converter, false);
  for (int l = 0x80; l < 256; ++l) {
    for (int t = 1; t < 256; ++t) {
      const char bytes[2] = {static_cast<char>(l), static_cast<char>(t)};
      UChar out[4];
      status = U_ZERO_ERROR;
      int32_t n = ucnv_toUChars(converter, out, 4, bytes, 2, &status);
      CheckStatus(status);
      // Two single-byte characters give n == 2, so 0xB1 0x41 in 932 (a half-width katakana and
      // "A") does not make 0xB1 a lead byte.
      if (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A) {
        pairs[(l - 0x80) * 256 + t] = out[0];
        // One mapped pair is enough; entries are never cleared, so the caller passes them all
        // false.
        lead[l] = true;
      }
    }
  }
  ucnv_close(converter);
  return pairs;
}

std::array<unsigned char, 256> FoldTable(const std::array<char16_t, 256>& decode) {
  std::array<unsigned char, 256> fold{};
  for (int b = 0; b < 256; ++b) {
    fold[b] = static_cast<unsigned char>(b);
    char16_t c = decode[b];
    char16_t lower = c == 0x0130 ? c : c == 0x03C2 ? 0x03C3 : static_cast<char16_t>(u_tolower(c));
    if (lower == c) continue;
    for (int l = 0; l < 256; ++l) {
      // In 1252, 0xC4 (U+00C4) finds U+00E4 at 0xE4; without a match the byte keeps itself.
      if (decode[l] == lower) fold[b] = static_cast<unsigned char>(l);
    }
  }
  return fold;
}

}  // namespace wortreg
