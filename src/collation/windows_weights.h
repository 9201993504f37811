// The Windows sort weights of the code pages of some locales, recorded
// under Wine (scripts/record_weights.sh), and the comparison Windows makes
// with them: for the locales whose order ICU cannot be tailored to
// (Hebrew, Arabic, Vietnamese and Thai, whose marks add their weight to the
// letter before them, and whose letters may be written with several bytes;
// Japanese, Chinese and Korean, whose characters are one or two bytes and
// whose kana marks repeat the kana before them).
#ifndef WORTREG_COLLATION_WINDOWS_WEIGHTS_H_
#define WORTREG_COLLATION_WINDOWS_WEIGHTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wortreg {

// A code page's weights. An element is script << 24 | primary << 16 |
// diacritic << 8 | case, as Windows weighs a character: script 1 is a mark
// whose diacritic weight adds to the letter's before it; 3 a kana (its case
// byte holding the full-size, katakana and full-width bits), or with a
// primary weight of 0 or 1 a kana mark that repeats the kana before it; 5
// an ideograph of the extension A; 6 a punctuation character, weighed
// apart (its diacritic byte holds the case and accent byte of its special
// weight); 169-175 the private-use scripts and, where three_byte_cjk,
// 192-239 the ideographs: their diacritic weight counts with the primary.
struct WindowsWeights {
  struct Letter {
    uint16_t offset;  // Into elements.
    uint16_t count;   // 0: it weighs nothing.
  };
  // Bytes that weigh as one letter, in ascending order of their bytes.
  struct Sequence {
    const char* bytes;
    uint8_t length;
    uint16_t offset;
    uint16_t count;
  };
  const char* language;  // "he" of "he_IL"; Chinese "zh_CN" and "zh_TW".
  int code_page;
  bool three_byte_cjk;
  const uint32_t* elements;
  const Letter* bytes;  // 256: each byte alone (a lead byte at the end).
  // Of a double-byte code page: its lead bytes (256), and the character of
  // each lead byte and the byte after it, at (lead - 0x80) * 256 + byte.
  const bool* leads;
  const Letter* pairs;
  const Sequence* sequences;
  size_t sequence_count;
};

// The recorded tables (windows_weights_data.cc, written by
// scripts/record_weights.sh).
extern const WindowsWeights kWindowsWeights[];
extern const size_t kWindowsWeightsCount;

// The recorded weights of a locale's language, or null.
const WindowsWeights* FindWindowsWeights(const std::string& locale);

// CompareStringA(NORM_IGNORECASE) with these weights: negative, zero or
// positive.
int CompareByWeights(const WindowsWeights& weights, std::string_view a, std::string_view b);

// Appends a key of `text`: memcmp of two keys orders as CompareByWeights,
// and two keys are the same bytes exactly when it says equal.
void AppendKeyByWeights(const WindowsWeights& weights, std::string_view text, std::string& out);

// A hash of the primary weights of `text`: equal strings have the same.
uint64_t PrimaryHashByWeights(const WindowsWeights& weights, std::string_view text);

}  // namespace wortreg

#endif  // WORTREG_COLLATION_WINDOWS_WEIGHTS_H_
