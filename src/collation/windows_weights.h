// The Windows sort weights of the code pages of some locales, recorded
// under Wine (scripts/record_weights.sh), and the comparison Windows makes
// with them: for the locales whose order ICU cannot be tailored to
// (Hebrew, Arabic, Vietnamese and Thai, whose marks add their weight to the
// letter before them, and whose letters may be written with several bytes).
#ifndef WORTREG_COLLATION_WINDOWS_WEIGHTS_H_
#define WORTREG_COLLATION_WINDOWS_WEIGHTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wortreg {

// A code page's weights. An element is script << 24 | primary << 16 |
// diacritic << 8 | case, as Windows weighs a letter. Script 1 is a mark
// whose diacritic weight adds to the letter's before it, script 6 a
// punctuation character, weighed apart (its diacritic byte holds the case
// and accent weight of its special key), 169-175 the private-use scripts,
// whose diacritic weight counts with the primary one.
struct WindowsWeights {
  struct Letter {
    uint16_t offset;  // Into elements.
    uint16_t count;   // 0: the byte weighs nothing.
  };
  // Bytes that weigh as one letter, in ascending order of their bytes.
  struct Sequence {
    const char* bytes;
    uint8_t length;
    uint16_t offset;
    uint16_t count;
  };
  const char* language;  // "he" of "he_IL".
  int code_page;
  const uint32_t* elements;
  const Letter* bytes;  // 256.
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
