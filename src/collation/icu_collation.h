// The ICU side of TextCollator: what its handle points to (IcuCollation),
// made once a locale and copied (CopyOfCollation), and what the comparison
// and the keys (text_collator_icu.cc) read of it.
#ifndef WORTREG_COLLATION_ICU_COLLATION_H_
#define WORTREG_COLLATION_ICU_COLLATION_H_

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collation/icu_status.h"
#include "collation/windows_weights.h"

namespace wortreg {

// A byte's entry: the UTF-16 it is collated as in the text part of a
// string (its lower-case partner), its special weight above that, and
// kLeftOut where it is not in the text part (the special characters, the
// soft hyphen, NUL).
constexpr uint32_t kLeftOut = 1u << 31;
// An entry's mark where the character joins no letter before it
// (WindowsUnjoinedCharacters).
constexpr uint32_t kJoinsNothing = 1u << 30;
// An entry's marks for an upper-case letter and a lower-case one: Windows
// makes no letter of the locale of a lower-case one and an upper-case one
// after it (Czech "cH" is no "ch", Hungarian "tY" no "ty").
constexpr uint32_t kUpperCase = 1u << 29;
constexpr uint32_t kLowerCase = 1u << 28;
// An entry's marks where the character starts, or continues, a letter of
// the locale written with several: of those only the ones in one case, or
// in small letters after a first capital, are one letter on Windows
// (Hungarian "DZs" is "dz" and "s", where "DZS" and "Dzs" are "dzs"; a
// doubled letter starts none: "CCs" is "c" and "cs").
constexpr uint32_t kStartsLetter = 1u << 27;
constexpr uint32_t kContinuesLetter = 1u << 26;
// An entry's mark for a lead byte of a double-byte code page (932, 936,
// 949, 950): it and the byte after it, whatever that is, are one
// character; at the end of a string it is the code page's default
// character.
constexpr uint32_t kLeadByte = 1u << 25;
// A fast_primary entry: the byte's primary weight in the low 16 bits, and
// whether the byte starts or continues a contraction; kNoFastPrimary where
// the byte has no primary weight of its own.
constexpr uint32_t kNoFastPrimary = ~0u;
constexpr uint32_t kStartsContraction = 1u << 30;
constexpr uint32_t kContinuesContraction = 1u << 29;
constexpr uint32_t kFastPrimaryBits = 0xFFFF;

constexpr int kWeightShift = 16;

inline uint32_t Weight(uint32_t entry) { return (entry >> kWeightShift) & 0xFF; }

// What handle_ points to on this side.
struct IcuCollation {
  // The recorded Windows weights of the locale, where they are: then they
  // alone collate, and there is no ICU collator.
  const WindowsWeights* weights = nullptr;
  UCollator* collator = nullptr;
  std::array<uint32_t, 256> entries{};     // See kLeftOut.
  std::array<unsigned char, 256> fold{};   // The byte of its lower-case partner.
  // The number of primary collation elements of each byte alone: where a
  // special character stands is counted in these.
  std::array<uint32_t, 256> primaries{};
  // The primary weight of each byte that has one of its own wherever no
  // contraction joins it to its neighbours (one collation element), 0 for
  // one left out, kNoFastPrimary for the others; with the contraction bits
  // of its character (see kNoFastPrimary).
  std::array<uint32_t, 256> fast_primary{};
  // The rank of each byte's fast primary weight among those of the code
  // page, from 1, in the order of the weights; 0 where it has none.
  std::array<unsigned char, 256> quick_rank{};
  // Of a double-byte code page: the character of each lead byte (from
  // 0x80) and byte after it, at (lead - 0x80) * 256 + byte; null for the
  // others.
  std::shared_ptr<const std::vector<char16_t>> pairs;
  char16_t default_character = 0;
};

// A locale's collation, made once a process and copied for every
// TextCollator after that.
std::unique_ptr<IcuCollation> CopyOfCollation(const std::string& locale);

// The character of the lead byte at bytes[at] and the byte after it, or
// the default character at the end; `at` moves past them.
// REQUIRES: entries[bytes[at]] has kLeadByte.
inline char16_t PairCharacter(const IcuCollation& collation, std::string_view bytes, size_t& at) {
  unsigned char lead = static_cast<unsigned char>(bytes[at++]);
  if (at == bytes.size()) return collation.default_character;
  unsigned char next = static_cast<unsigned char>(bytes[at++]);
  return (*collation.pairs)[(lead - 0x80) * 256 + next];
}

// The character of a lead byte and the byte after it, in lower case where
// it is a letter (the full-width ones).
inline char16_t FoldedPairCharacter(const IcuCollation& collation, std::string_view bytes, size_t& at) {
  return static_cast<char16_t>(u_tolower(PairCharacter(collation, bytes, at)));
}

// The primary weights (the upper 16 bits of each collation element) of a
// UTF-16 string, in order.
template <class Each>
void ForEachPrimary(UCollator* collator, const UChar* text, int32_t length, Each each) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationElements* elements = ucol_openElements(collator, text, length, &status);
  CheckStatus(status);
  for (int32_t e = ucol_next(elements, &status); e != UCOL_NULLORDER && U_SUCCESS(status);
       e = ucol_next(elements, &status)) {
    if (uint32_t primary = static_cast<uint32_t>(e) >> 16) each(primary);
  }
  ucol_closeElements(elements);
  CheckStatus(status);
}

// The number of primary collation elements of `c` alone.
uint32_t CountPrimaries(UCollator* collator, char16_t c);

}  // namespace wortreg

#endif  // WORTREG_COLLATION_ICU_COLLATION_H_
