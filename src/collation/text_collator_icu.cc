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

#include <unicode/ucol.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "collation/icu_collation.h"
#include "collation/windows_collation.h"
#include "collation/windows_weights.h"

namespace wortreg {
namespace {

// One primary weight more into a PrimaryHash.
uint64_t MixPrimary(uint64_t hash, uint32_t primary) {
  hash = (hash ^ primary) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

IcuCollation* Collation(std::uintptr_t handle) { return reinterpret_cast<IcuCollation*>(handle); }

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
