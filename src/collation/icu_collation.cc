// Making the ICU collation of a locale: its tailored collator and the
// tables of the bytes of its code page.
#include "collation/icu_collation.h"

#include <algorithm>
#include <map>
#include <new>

#include "collation/code_page_tables.h"
#include "collation/tailored_collator.h"
#include "collation/windows_collation.h"
#include "support/code_page.h"
#include "support/mutex.h"

namespace wortreg {
namespace {

// The special weight of a character, 0 for the others.
unsigned char SpecialWeight(char16_t c) {
  size_t at = kWindowsSpecialCharacters.find(c);
  return at == std::u16string_view::npos ? 0 : static_cast<unsigned char>(at + 1);
}

void FillByteTables(IcuCollation& collation, const std::string& locale) {
  int code_page = WindowsAnsiCodePage(locale);
  std::array<char16_t, 256> decode = DecodeTable(code_page);
  std::array<bool, 256> lead{};
  if (IsDoubleByte(code_page)) {
    collation.pairs = std::make_shared<const std::vector<char16_t>>(PairTable(code_page, lead));
    collation.default_character = DefaultCharacter(code_page);
    for (int b = 0x80; b < 256; ++b) {
      if (lead[b]) decode[b] = collation.default_character;
    }
  }
  std::u16string_view unjoined = WindowsUnjoinedCharacters(locale);
  collation.fold = FoldTable(decode);
  for (int b = 0; b < 256; ++b) {
    char16_t c = decode[collation.fold[b]];
    unsigned char weight = SpecialWeight(c);
    bool left_out = b == 0 || weight != 0 || c == kWindowsIgnoredCharacter;
    // A letter with an accent joins none before it on Windows either (a
    // Danish "a\u00E1" is no "aa").
    bool joins_nothing = unjoined.find(c) != std::u16string_view::npos ||
                         u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == U_DT_CANONICAL;
    uint32_t letter_case = collation.fold[b] != b ? kUpperCase : u_isalpha(c) ? kLowerCase : 0;
    collation.entries[b] = (left_out ? kLeftOut : c) | static_cast<uint32_t>(weight) << kWeightShift |
                           (joins_nothing ? kJoinsNothing : 0) | letter_case;
    if (lead[b]) {
      collation.fold[b] = static_cast<unsigned char>(b);
      collation.entries[b] = collation.default_character | kLeadByte;
    }
  }
}

// A character's fast_primary entry.
uint32_t FastPrimary(UCollator* collator, const TailoredCollator& tailored, char16_t c) {
  uint32_t count = 0, fast = kNoFastPrimary;
  ForEachPrimary(collator, reinterpret_cast<const UChar*>(&c), 1, [&](uint32_t primary) {
    fast = primary;
    ++count;
  });
  if (count != 1 || CountPrimaries(collator, c) != 1) return kNoFastPrimary;
  if (tailored.starts_contraction[c]) fast |= kStartsContraction;
  if (tailored.continues_contraction[c]) fast |= kContinuesContraction;
  return fast;
}

// Fills quick_rank from fast_primary: the weights are 16 bits, but there
// are at most 255 of them, one a byte.
void RankFastPrimaries(IcuCollation& collation) {
  std::vector<uint32_t> weights;
  for (uint32_t entry : collation.fast_primary) {
    if (entry != kNoFastPrimary && (entry & kFastPrimaryBits) != 0) weights.push_back(entry & kFastPrimaryBits);
  }
  std::sort(weights.begin(), weights.end());
  weights.erase(std::unique(weights.begin(), weights.end()), weights.end());
  for (int b = 0; b < 256; ++b) {
    uint32_t entry = collation.fast_primary[b];
    if (entry == kNoFastPrimary || (entry & kFastPrimaryBits) == 0) continue;
    auto at = std::lower_bound(weights.begin(), weights.end(), entry & kFastPrimaryBits);
    collation.quick_rank[b] = static_cast<unsigned char>(1 + (at - weights.begin()));
  }
}

// A locale's collation, made from scratch: its tailored collator and its
// byte tables.
std::unique_ptr<IcuCollation> MakeCollation(const std::string& locale) {
  auto collation = std::make_unique<IcuCollation>();
  collation->weights = FindWindowsWeights(locale);
  if (collation->weights != nullptr) return collation;
  UErrorCode status = U_ZERO_ERROR;
  std::string name = locale;
  TailoredCollator tailored = OpenTailoredCollator(name, status);
  if (U_FAILURE(status)) {  // An unusable locale name: fall back to root.
    CheckStatus(status);
    if (tailored.collator != nullptr) ucol_close(tailored.collator);
    status = U_ZERO_ERROR;
    name = "";
    tailored = OpenTailoredCollator(name, status);
    CheckStatus(status);
    if (U_FAILURE(status)) throw std::bad_alloc();
  }
  collation->collator = tailored.collator;
  ucol_setAttribute(collation->collator, UCOL_STRENGTH, UCOL_TERTIARY, &status);
  ucol_setAttribute(collation->collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  CheckStatus(status);
  FillByteTables(*collation, name);
  for (int b = 0; b < 256; ++b) {
    uint32_t entry = collation->entries[b];
    if (entry & kLeadByte) {  // Its character is the pair's.
      collation->fast_primary[b] = kNoFastPrimary;
      continue;
    }
    collation->primaries[b] =
        (entry & kLeftOut) ? 0 : CountPrimaries(collation->collator, static_cast<char16_t>(entry));
    collation->fast_primary[b] = (entry & kLeftOut) ? 0 : FastPrimary(collation->collator, tailored,
                                                                      static_cast<char16_t>(entry));
    if (!(entry & kLeftOut)) {
      char16_t c = static_cast<char16_t>(entry);
      if (tailored.starts_contraction[c]) collation->entries[b] |= kStartsLetter;
      if (tailored.continues_contraction[c]) collation->entries[b] |= kContinuesLetter;
    }
  }
  RankFastPrimaries(*collation);
  return collation;
}

}  // namespace

// Building a tailored collator takes milliseconds; each locale's is built
// once a process and copied for every TextCollator after that (the tests
// and fuzz targets make thousands). The made ones live as long as the
// process.
std::unique_ptr<IcuCollation> CopyOfCollation(const std::string& locale) {
  static Mutex mutex;  // Guards `made`.
  static auto* made = new std::map<std::string, std::unique_ptr<IcuCollation>>;
  MutexLock lock(mutex);
  std::unique_ptr<IcuCollation>& original = (*made)[locale];
  if (!original) original = MakeCollation(locale);
  auto copy = std::make_unique<IcuCollation>(*original);
  if (original->collator == nullptr) return copy;
  UErrorCode status = U_ZERO_ERROR;
  copy->collator = ucol_clone(original->collator, &status);
  CheckStatus(status);
  if (U_FAILURE(status)) throw std::bad_alloc();
  return copy;
}

uint32_t CountPrimaries(UCollator* collator, char16_t c) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationElements* elements =
      ucol_openElements(collator, reinterpret_cast<const UChar*>(&c), 1, &status);
  CheckStatus(status);
  uint32_t count = 0;
  for (int32_t e = ucol_next(elements, &status); e != UCOL_NULLORDER && U_SUCCESS(status);
       e = ucol_next(elements, &status)) {
    if (ucol_primaryOrder(e) != 0) ++count;
  }
  ucol_closeElements(elements);
  return count;
}

}  // namespace wortreg
