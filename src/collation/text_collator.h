// Locale-aware comparison of byte strings in the locale's Windows code page
// (1252 for English and German), letter case ignored. One comparison orders and searches both the stop-word list and
// the index, and decides which stems are the same.
#ifndef WORTREG_COLLATION_TEXT_COLLATOR_H_
#define WORTREG_COLLATION_TEXT_COLLATOR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "collation/text_order.h"

namespace wortreg {

// The collation of code page text, letter case ignored.
//
// On Windows it is the system's: CompareStringA with the user's default
// locale and NORM_IGNORECASE. Elsewhere an ICU collator, tailored and
// extended to give the same order and the same equal strings as that (see
// text_collator_icu.cc): "cats" < "cat's", "strasse" equals "straße"; for
// the locales whose Windows weights are recorded (windows_weights.h), those.
class TextCollator {
 public:
  // `locale` is an ICU locale id; "" is the root locale. (Windows uses the
  // user's default locale.)
  explicit TextCollator(const std::string& locale);
  ~TextCollator();
  TextCollator(const TextCollator&) = delete;
  TextCollator& operator=(const TextCollator&) = delete;

  // LocaleCompareText: negative, zero or positive as a sorts before, with
  // or after b.
  int Compare(std::string_view a, std::string_view b) const;

  // Compare as a TextOrder for the string lists; valid while this lives.
  TextOrder Order() const {
    return [this](std::string_view a, std::string_view b) { return Compare(a, b); };
  }

  // Whether AppendSortKey may be used; where not (Windows), orders are made
  // with Compare.
  bool HasSortKeys() const;

  // Appends the sort key of `text`: memcmp of two keys orders as Compare
  // does, and two keys are the same bytes exactly when Compare says equal.
  void AppendSortKey(std::string_view text, std::string& out) const;

  // Appends the quick key of `text` and returns true where every byte of
  // it has one primary weight of its own or none (as for FastPrimaryHash);
  // else appends nothing and returns false. A quick key starts with a 0
  // byte, which no sort key does, and holds the ranks of the primary
  // weights. Where two quick keys differ, memcmp of them orders as Compare
  // does; where they are the same bytes, only Compare tells.
  bool AppendQuickKey(std::string_view text, std::string& out) const;

  // A hash of the primary weights of `text` (its letters and symbols, not
  // their accents, case or special characters): strings that compare equal
  // have the same. 0 where there are no sort keys.
  uint64_t PrimaryHash(std::string_view text) const;

  // The same hash, made quickly from a table where each byte of `text` has
  // one primary weight of its own or none; false where one has not (then
  // nothing is known).
  bool FastPrimaryHash(std::string_view text, uint64_t& hash) const;

  // `text` with its letters in one case, as the collation pairs them:
  // strings of the same folding compare equal (others may too). `text`
  // itself when it is its own folding, else made in `scratch`.
  std::string_view CaseFolding(std::string_view text, std::string& scratch) const;

 private:
  // The ICU collator (a UCollator*); unused on Windows, where the system
  // collates.
  std::uintptr_t handle_;
};

}  // namespace wortreg

#endif  // WORTREG_COLLATION_TEXT_COLLATOR_H_
