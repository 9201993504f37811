// The collation of code page text on ICU, ordered as the Windows build's
// CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) orders it; in the
// locales whose Windows weights are recorded (windows_weights.h), by those
// instead.
//
// CompareStringA reads the bytes in the ANSI code page of the locale (1252
// for English and German, 1250 for Czech, ...) and compares in levels: the
// letters and symbols (primary), then their accents, then letter case,
// which NORM_IGNORECASE leaves out, then other variants (¹ after 1), and
// last the "special" characters: apostrophe, hyphen, the two dashes and
// the control characters, which it sets aside in the first levels so that
// "coop" and "co-op", "cant" and "can't" sort together. The soft hyphen
// counts for nothing at all.
//
// Here the text of a string, without its special characters and with its
// letters in one case, is collated by an ICU collator at tertiary strength
// with punctuation not ignorable, tailored where the Windows order differs
// from ICU's (windows_collation.h). Strings equal at that are ordered by
// their special characters: one after another, a special character
// standing further right (after more primary weights of the text) sorts
// first; at the same place, the one of lower weight (the controls in code
// order, apostrophe, hyphen, en dash, em dash); and a string whose special
// characters run out first sorts first. So "cant" < "can't",
// "ab'c" < "a'bc", "angels" < "angels'" < "angel's".
#include "collation/text_collator.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/code_page.h"
#include "collation/code_page_tables.h"
#include "collation/icu_status.h"
#include "collation/tailored_collator.h"
#include "collation/windows_collation.h"
#include "collation/windows_weights.h"
#include "support/mutex.h"

namespace wortreg {
namespace {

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

// One primary weight more into a PrimaryHash.
uint64_t MixPrimary(uint64_t hash, uint32_t primary) {
  hash = (hash ^ primary) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}
constexpr int kWeightShift = 16;

uint32_t Weight(uint32_t entry) { return (entry >> kWeightShift) & 0xFF; }

// The special weight of a character, 0 for the others.
unsigned char SpecialWeight(char16_t c) {
  size_t at = kWindowsSpecialCharacters.find(c);
  return at == std::u16string_view::npos ? 0 : static_cast<unsigned char>(at + 1);
}

}  // namespace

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

namespace {

IcuCollation* Collation(std::uintptr_t handle) { return reinterpret_cast<IcuCollation*>(handle); }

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

// The character of the lead byte at bytes[at] and the byte after it, or
// the default character at the end; `at` moves past them.
// REQUIRES: entries[bytes[at]] has kLeadByte.
char16_t PairCharacter(const IcuCollation& collation, std::string_view bytes, size_t& at) {
  unsigned char lead = static_cast<unsigned char>(bytes[at++]);
  if (at == bytes.size()) return collation.default_character;
  unsigned char next = static_cast<unsigned char>(bytes[at++]);
  return (*collation.pairs)[(lead - 0x80) * 256 + next];
}

// The character of a lead byte and the byte after it, in lower case where
// it is a letter (the full-width ones).
char16_t FoldedPairCharacter(const IcuCollation& collation, std::string_view bytes, size_t& at) {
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

// A string as it is collated: its text part (in UTF-16), and whether it
// has special characters. Where characters were left out between two of
// the text, a combining grapheme joiner stands instead: it weighs nothing,
// but keeps the two from forming one letter of the locale (Czech "c-h" is
// no "ch", as for Windows). So it does in front of a character that joins
// no letter before it on Windows, and between a lower-case letter and an
// upper-case one after it.
class CollationText {
 public:
  CollationText(const IcuCollation& collation, std::string_view bytes) {
    char16_t* out = inline_;
    if (2 * bytes.size() > kInline) {
      heap_.reset(new char16_t[2 * bytes.size()]);
      out = heap_.get();
    }
    uint32_t all = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint32_t entry = collation.entries[static_cast<unsigned char>(bytes[i])];
      out[i] = static_cast<char16_t>(entry);
      all |= entry;
    }
    size_t n = bytes.size();
    if (all & (kLeftOut | kJoinsNothing | kUpperCase | kLeadByte)) {  // Rare: close the gaps.
      n = 0;
      bool gap = false;
      uint32_t before = 0, two_before = 0;  // The entries of the characters before.
      for (size_t at = 0; at < bytes.size();) {
        uint32_t entry = collation.entries[static_cast<unsigned char>(bytes[at])];
        if (entry & kLeadByte) {
          entry = FoldedPairCharacter(collation, bytes, at);
        } else {
          ++at;
        }
        if (entry & kLeftOut) {
          gap = n > 0;
          before = two_before = 0;  // No letter of the locale reaches across.
          continue;
        }
        bool apart = (entry & kJoinsNothing) || ((entry & kUpperCase) && (before & kLowerCase)) ||
                     ((entry & kLowerCase) && (before & kUpperCase) && (before & kContinuesLetter) &&
                      (two_before & kUpperCase) && (two_before & kStartsLetter) &&
                      static_cast<char16_t>(two_before) != static_cast<char16_t>(before));
        if (gap || (apart && n > 0)) out[n++] = kJoiner;
        out[n++] = static_cast<char16_t>(entry);
        gap = false;
        two_before = before;
        before = entry;
      }
    }
    base_ = out;
    length_ = static_cast<int32_t>(n);
    has_specials_ = Weight(all) != 0;
  }
  const UChar* base() const { return reinterpret_cast<const UChar*>(base_); }
  int32_t length() const { return length_; }
  bool has_specials() const { return has_specials_; }

 private:
  static constexpr char16_t kJoiner = 0x034F;
  static constexpr size_t kInline = 512;
  char16_t inline_[kInline];
  std::unique_ptr<char16_t[]> heap_;
  const char16_t* base_;
  int32_t length_;
  bool has_specials_;
};

}  // namespace

namespace {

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

}  // namespace

TextCollator::TextCollator(const std::string& locale)
    : handle_(reinterpret_cast<std::uintptr_t>(CopyOfCollation(locale).release())) {}

TextCollator::~TextCollator() {
  IcuCollation* collation = Collation(handle_);
  if (collation->collator != nullptr) ucol_close(collation->collator);
  delete collation;
}

namespace {

// The special characters of a string in order, each with its place: the
// primary weights of the text before it.
struct SpecialMark {
  uint32_t place;
  uint32_t weight;
};

class SpecialMarks {
 public:
  SpecialMarks(const IcuCollation& collation, std::string_view bytes)
      : collation_(collation), bytes_(bytes) {}
  // The next mark; false at the end.
  bool Next(SpecialMark& mark) {
    while (at_ < bytes_.size()) {
      unsigned char c = static_cast<unsigned char>(bytes_[at_]);
      if (collation_.entries[c] & kLeadByte) {
        place_ += CountPrimaries(collation_.collator, FoldedPairCharacter(collation_, bytes_, at_));
        continue;
      }
      ++at_;
      if (uint32_t weight = Weight(collation_.entries[c])) {
        mark = {place_, weight};
        return true;
      }
      place_ += collation_.primaries[c];
    }
    return false;
  }

 private:
  const IcuCollation& collation_;
  std::string_view bytes_;
  size_t at_ = 0;
  uint32_t place_ = 0;
};

int CompareSpecials(const IcuCollation& collation, std::string_view a, std::string_view b) {
  SpecialMarks left(collation, a), right(collation, b);
  for (;;) {
    SpecialMark l, r;
    bool has_left = left.Next(l), has_right = right.Next(r);
    if (!has_left || !has_right) return static_cast<int>(has_left) - static_cast<int>(has_right);
    if (l.place != r.place) return l.place > r.place ? -1 : 1;
    if (l.weight != r.weight) return l.weight < r.weight ? -1 : 1;
  }
}

}  // namespace

int TextCollator::Compare(std::string_view a, std::string_view b) const {
  const IcuCollation& collation = *Collation(handle_);
  if (collation.weights != nullptr) return CompareByWeights(*collation.weights, a, b);
  CollationText left(collation, a), right(collation, b);
  UCollationResult result = ucol_strcoll(collation.collator, left.base(), left.length(),
                                         right.base(), right.length());
  if (result != UCOL_EQUAL) return static_cast<int>(result);
  if (!left.has_specials() && !right.has_specials()) return 0;
  return CompareSpecials(collation, a, b);
}

bool TextCollator::HasSortKeys() const { return true; }

// The key of the text part, with its final 0 byte (which no ICU key holds
// before its end), then per special character its place (descending: the
// 4 bytes of its complement) and weight.
void TextCollator::AppendSortKey(std::string_view text, std::string& out) const {
  const IcuCollation& collation = *Collation(handle_);
  if (collation.weights != nullptr) return AppendKeyByWeights(*collation.weights, text, out);
  CollationText split(collation, text);
  size_t start = out.size();
  out.resize(start + 4 * static_cast<size_t>(split.length()) + 16);  // Enough for most keys.
  for (;;) {
    int32_t capacity = static_cast<int32_t>(out.size() - start);
    int32_t needed = ucol_getSortKey(collation.collator, split.base(), split.length(),
                                     reinterpret_cast<uint8_t*>(out.data() + start), capacity);
    if (needed == 0) throw std::bad_alloc();
    if (needed <= capacity) {
      out.resize(start + static_cast<size_t>(needed));
      break;
    }
    out.resize(start + static_cast<size_t>(needed));
  }
  if (!split.has_specials()) return;
  SpecialMarks marks(collation, text);
  for (SpecialMark mark; marks.Next(mark);) {
    uint32_t descending = ~mark.place;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(descending >> shift);
    out += static_cast<char>(mark.weight);
  }
}

uint64_t TextCollator::PrimaryHash(std::string_view text) const {
  const IcuCollation& collation = *Collation(handle_);
  if (collation.weights != nullptr) return PrimaryHashByWeights(*collation.weights, text);
  CollationText split(collation, text);
  uint64_t hash = 0;
  ForEachPrimary(collation.collator, split.base(), split.length(),
                 [&](uint32_t primary) { hash = MixPrimary(hash, primary); });
  return hash;
}

// Where no contraction joins two characters, a string's primary weights
// are its characters' one after the other. Two can join only where one
// that starts a contraction stands right before one that continues one (a
// character left out keeps those apart: see CollationText).
namespace {

// Calls each(byte) for the bytes of `text` with a primary weight, in order,
// where every byte has one of its own or none; false where one has not
// (then each may have been called for some).
template <class Each>
bool ForEachFastPrimary(const IcuCollation& collation, std::string_view text, Each each) {
  if (collation.weights != nullptr) return false;
  uint32_t joins = 0;  // kContinuesContraction right after a start.
  for (unsigned char c : text) {
    uint32_t entry = collation.fast_primary[c];
    if (entry == kNoFastPrimary || (entry & joins)) return false;
    joins = (entry & kStartsContraction) ? kContinuesContraction : 0;
    if (entry & kFastPrimaryBits) each(c);
  }
  return true;
}

}  // namespace

bool TextCollator::FastPrimaryHash(std::string_view text, uint64_t& hash) const {
  const IcuCollation& collation = *Collation(handle_);
  uint64_t h = 0;
  if (!ForEachFastPrimary(collation, text, [&](unsigned char c) {
        h = MixPrimary(h, collation.fast_primary[c] & kFastPrimaryBits);
      })) {
    return false;
  }
  hash = h;
  return true;
}

// As FastPrimaryHash, the primary weights one after the other, each as
// its rank: the ranks order as the weights do, and a byte each.
bool TextCollator::AppendQuickKey(std::string_view text, std::string& out) const {
  const IcuCollation& collation = *Collation(handle_);
  size_t start = out.size();
  out.reserve(start + 1 + text.size());
  out += '\0';
  auto append_rank = [&](unsigned char c) { out += static_cast<char>(collation.quick_rank[c]); };
  if (!ForEachFastPrimary(collation, text, append_rank)) {
    out.resize(start);
    return false;
  }
  return true;
}

std::string_view TextCollator::CaseFolding(std::string_view text, std::string& scratch) const {
  const IcuCollation& collation = *Collation(handle_);
  if (collation.weights != nullptr) return text;  // The order decides what equals it.
  const std::array<unsigned char, 256>& fold = collation.fold;
  size_t i = 0;
  while (i < text.size() && fold[static_cast<unsigned char>(text[i])] == static_cast<unsigned char>(text[i])) {
    ++i;
  }
  if (i == text.size()) return text;  // No upper-case letter: its own folding.
  // Where letter case may part two letters that would be one (CollationText),
  // and where a byte may be the second of a character, the text is only its
  // own folding: the order decides what equals it.
  uint32_t before = 0, two_before = 0;
  for (unsigned char c : text) {
    uint32_t entry = collation.entries[c];
    if (entry & kLeadByte) return text;
    if ((entry & kUpperCase) && (before & kLowerCase)) return text;
    if ((entry & kLowerCase) && (before & kUpperCase) && (two_before & kUpperCase)) return text;
    two_before = before;
    before = entry;
  }
  scratch.assign(text);
  for (char& c : scratch) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  return scratch;
}

}  // namespace wortreg
