// The ICU collator of a locale tailored to the Windows order: built from
// the rules of windows_collation.h and the locale's own, or, for the locales
// that add no rules of their own (English, German, the default), opened from
// the form built ahead with the program, which is far quicker than building
// it (bench/README.md has the figures).
#ifndef WORTREG_COLLATION_TAILORED_COLLATOR_H_
#define WORTREG_COLLATION_TAILORED_COLLATOR_H_

#include <unicode/ucol.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

struct TailoredCollator {
  UCollator* collator = nullptr;  // The caller closes it.
  // For each UTF-16 code unit, whether a contraction starts with it, and
  // whether one holds it after its start.
  std::vector<bool> starts_contraction, continues_contraction;
};

// Opens the collator of `locale`; on failure status says why.
TailoredCollator OpenTailoredCollator(const std::string& locale, UErrorCode& status);

// Builds the collator of `locale` from the rules.
UCollator* BuildTailoredCollator(const std::string& locale, UErrorCode& status);

// The code units of a collator's contractions (prefix contexts counted in
// with the characters they come before): those that start one, and those
// that stand in one after its start; each sorted, each unit once.
struct ContractionCodeUnits {
  std::u16string starting, continuing;
};
ContractionCodeUnits ContractionCodeUnitsOf(UCollator* collator, UErrorCode& status);

// The default order's collator built ahead (make_prebuilt_collation.cc):
// ICU's binary form of it, and its ContractionCodeUnitsOf.
struct PrebuiltCollation {
  const uint8_t* binary;
  size_t size;
  std::u16string_view starting_contraction, continuing_contraction;
};
PrebuiltCollation WindowsPrebuiltCollation();

}  // namespace wortreg

#endif  // WORTREG_COLLATION_TAILORED_COLLATOR_H_
