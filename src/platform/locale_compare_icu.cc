// The collation of code page 1252 text on ICU, ordered as the Windows
// build's CompareStringA(NORM_IGNORECASE) orders it.
//
// CompareStringA compares in levels: the letters and symbols (primary),
// then their accents (diacritic), then letter case, which NORM_IGNORECASE
// leaves out, and last the "special" characters: apostrophe, hyphen, the
// two dashes and the control characters, which it sets aside in the first
// levels so that "coop" and "co-op", "cant" and "can't" sort together. The
// soft hyphen counts for nothing at all.
//
// Here the first two levels are an ICU collator at secondary strength with
// punctuation not ignorable, tailored where the system's order of the code
// page differs from ICU's; it collates the text with its special
// characters taken out. Strings equal at that are ordered by their special
// characters: one after another, a special character standing further
// right (after more primary weights of the text) sorts first; at the same
// place, the one of lower weight (controls, apostrophe, hyphen, en dash, em
// dash); and a string whose special characters run out first sorts first.
// So "cant" < "can't", "ab'c" < "a'bc", "angels" < "angels'" < "angel's".
#include "platform/locale_compare.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/collation_tailoring.h"

namespace wortreg {
namespace {

// Code page 1252 bytes 0x80-0x9F; the five bytes the code page leaves
// undefined keep their own value, as C1 controls (as Windows maps them).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Unicode(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kHighControls[c - 0x80] : c;
}

// The lower-case partner of a code page 1252 byte, or the byte itself.
unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

constexpr unsigned char kSoftHyphen = 0xAD;

// The weight of a special character, 0 for the others: the controls in
// code order, then apostrophe, hyphen, en dash, em dash.
std::array<unsigned char, 256> MakeSpecialWeights() {
  std::array<unsigned char, 256> weight{};
  unsigned char next = 1;
  for (int c = 0x01; c < 0x20; ++c) {
    if (c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') weight[c] = next++;
  }
  for (int c : {0x7F, 0x27, 0x2D, 0x96, 0x97}) weight[c] = next++;  // DEL ' - – —
  return weight;
}

const std::array<unsigned char, 256> kSpecialWeight = MakeSpecialWeights();

bool Special(unsigned char c) { return kSpecialWeight[c] != 0; }

void CheckStatus(UErrorCode status) {
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
}

// How a byte takes part: the UTF-16 it is collated as in the text part of
// a string (its lower-case partner; 0 where it is left out: the special
// characters, the soft hyphen, NUL), above that its special weight, and
// kLeftOut where it is left out.
constexpr uint32_t kLeftOut = 1u << 31;

std::array<uint32_t, 256> MakeByteTable() {
  std::array<uint32_t, 256> table{};
  for (int b = 1; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    uint32_t text = (Special(c) || c == kSoftHyphen) ? 0 : Unicode(FoldByte(c));
    table[b] = text | static_cast<uint32_t>(kSpecialWeight[c]) << 16 | (text == 0 ? kLeftOut : 0);
  }
  table[0] = kLeftOut;
  return table;
}

const std::array<uint32_t, 256> kByte = MakeByteTable();

// A string split for collation: its text part (in UTF-16), and whether it
// has special characters.
class Split {
 public:
  explicit Split(std::string_view bytes) {
    char16_t* out = inline_;
    if (bytes.size() > kInline) {
      heap_.reset(new char16_t[bytes.size()]);
      out = heap_.get();
    }
    uint32_t all = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint32_t entry = kByte[static_cast<unsigned char>(bytes[i])];
      out[i] = static_cast<char16_t>(entry);
      all |= entry;
    }
    size_t n = bytes.size();
    if (all & kLeftOut) {  // Rare: close the gaps.
      n = 0;
      for (unsigned char c : bytes) {
        if (!(kByte[c] & kLeftOut)) out[n++] = static_cast<char16_t>(kByte[c]);
      }
    }
    base_ = out;
    length_ = static_cast<int32_t>(n);
    has_specials_ = ((all & ~kLeftOut) >> 16) != 0;
  }
  const UChar* base() const { return reinterpret_cast<const UChar*>(base_); }
  int32_t length() const { return length_; }
  bool has_specials() const { return has_specials_; }

 private:
  static constexpr size_t kInline = 256;
  char16_t inline_[kInline];
  std::unique_ptr<char16_t[]> heap_;
  const char16_t* base_;
  int32_t length_;
  bool has_specials_;
};

}  // namespace

// What handle_ points to on this side.
struct IcuCollation {
  UCollator* collator = nullptr;
  // The number of primary collation elements of each byte alone: where a
  // special character stands is counted in these.
  std::array<uint32_t, 256> primaries{};
};

namespace {

IcuCollation* Collation(std::uintptr_t handle) { return reinterpret_cast<IcuCollation*>(handle); }

UCollator* OpenTailored(const std::string& locale, UErrorCode& status) {
  // The locale's own rules (none for root) followed by ours.
  UCollator* base = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  int32_t length = 0;
  const UChar* own = ucol_getRules(base, &length);
  std::u16string rules = CollationTailoring(locale);
  rules.append(reinterpret_cast<const char16_t*>(own), static_cast<size_t>(length));
  ucol_close(base);
  UParseError error;
  return ucol_openRules(reinterpret_cast<const UChar*>(rules.data()),
                        static_cast<int32_t>(rules.size()), UCOL_DEFAULT, UCOL_TERTIARY, &error,
                        &status);
}

uint32_t CountPrimaries(UCollator* collator, char16_t c) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationElements* elements = ucol_openElements(collator, reinterpret_cast<const UChar*>(&c),
                                                   1, &status);
  CheckStatus(status);
  uint32_t count = 0;
  for (int32_t e = ucol_next(elements, &status); e != UCOL_NULLORDER && U_SUCCESS(status);
       e = ucol_next(elements, &status)) {
    if (ucol_primaryOrder(e) != 0) ++count;
  }
  ucol_closeElements(elements);
  return count;
}

}  // namespace

TextCollator::TextCollator(const std::string& locale) {
  auto* collation = new IcuCollation;
  UErrorCode status = U_ZERO_ERROR;
  collation->collator = OpenTailored(locale, status);
  if (U_FAILURE(status)) {  // An unusable locale name: fall back to root.
    CheckStatus(status);
    status = U_ZERO_ERROR;
    collation->collator = OpenTailored("", status);
    CheckStatus(status);
    if (U_FAILURE(status)) {
      delete collation;
      throw std::bad_alloc();
    }
  }
  ucol_setAttribute(collation->collator, UCOL_STRENGTH, UCOL_TERTIARY, &status);
  ucol_setAttribute(collation->collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  CheckStatus(status);
  for (int b = 0; b < 256; ++b) {
    collation->primaries[b] =
        CountPrimaries(collation->collator, Unicode(FoldByte(static_cast<unsigned char>(b))));
  }
  handle_ = reinterpret_cast<std::uintptr_t>(collation);
}

TextCollator::~TextCollator() {
  IcuCollation* collation = Collation(handle_);
  ucol_close(collation->collator);
  delete collation;
}

namespace {

// The special characters of a string in order, each with its place: the
// primary weights of the text before it.
struct SpecialMark {
  uint32_t place;
  unsigned char weight;
};

class SpecialMarks {
 public:
  SpecialMarks(const IcuCollation& collation, std::string_view bytes)
      : collation_(collation), bytes_(bytes) {}
  // The next mark; false at the end.
  bool Next(SpecialMark& mark) {
    for (; at_ < bytes_.size(); ++at_) {
      unsigned char c = static_cast<unsigned char>(bytes_[at_]);
      if (Special(c)) {
        mark = {place_, kSpecialWeight[c]};
        ++at_;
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
  Split left(a), right(b);
  UCollationResult result = ucol_strcoll(collation.collator, left.base(), left.length(),
                                         right.base(), right.length());
  if (result != UCOL_EQUAL) return static_cast<int>(result);
  if (!left.has_specials() && !right.has_specials()) return 0;
  return CompareSpecials(collation, a, b);
}

bool TextCollator::HasSortKeys() const { return true; }

// The key of the text without its special characters, then a 0 byte (which
// no ICU key holds before its end), then per special character its place
// (descending: 4 bytes of its complement) and weight.
void TextCollator::AppendSortKey(std::string_view text, std::string& out) const {
  const IcuCollation& collation = *Collation(handle_);
  Split split(text);
  size_t start = out.size();
  out.resize(start + 4 * static_cast<size_t>(split.length()) + 16);  // Enough for most keys.
  for (;;) {
    int32_t capacity = static_cast<int32_t>(out.size() - start);
    int32_t needed = ucol_getSortKey(collation.collator, split.base(), split.length(),
                                     reinterpret_cast<uint8_t*>(out.data() + start), capacity);
    if (needed == 0) throw std::bad_alloc();
    if (needed <= capacity) {
      out.resize(start + static_cast<size_t>(needed));  // With its final 0.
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


std::string_view TextCollator::CaseFolding(std::string_view text, std::string& scratch) const {
  size_t i = 0;
  while (i < text.size() && FoldByte(static_cast<unsigned char>(text[i])) == static_cast<unsigned char>(text[i])) {
    ++i;
  }
  if (i == text.size()) return text;  // No upper-case letter: its own folding.
  scratch.assign(text);
  for (char& c : scratch) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return scratch;
}

}  // namespace wortreg
