// The ICU collator of a locale tailored to the Windows order: built from
// the rules of windows_collation.h and the locale's own, or, for the locales
// that add no rules of their own (English, German, the default), opened from
// the form built ahead with the program, which takes microseconds where
// building takes some 30 ms.
#ifndef WORTREG_PLATFORM_TAILORED_COLLATOR_H_
#define WORTREG_PLATFORM_TAILORED_COLLATOR_H_

#include <unicode/ucol.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

struct TailoredCollator {
  UCollator* collator = nullptr;  // The caller closes it.
  // For each UTF-16 code unit, whether it takes part in a contraction.
  std::vector<bool> in_contraction;
};

// Opens the collator of `locale`; on failure status says why.
TailoredCollator OpenTailoredCollator(const std::string& locale, UErrorCode& status);

// Builds the collator of `locale` from the rules.
UCollator* BuildTailoredCollator(const std::string& locale, UErrorCode& status);

// The code units of a collator's contractions, sorted, each once.
std::u16string ContractionCodeUnits(UCollator* collator, UErrorCode& status);

// The default order's collator built ahead (make_prebuilt_collation.cc):
// ICU's binary form of it, and its ContractionCodeUnits.
struct PrebuiltCollation {
  const uint8_t* binary;
  size_t size;
  std::u16string_view contraction_code_units;
};
PrebuiltCollation WindowsPrebuiltCollation();

}  // namespace wortreg

#endif  // WORTREG_PLATFORM_TAILORED_COLLATOR_H_
