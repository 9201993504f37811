#include "collation/tailored_collator.h"

#include <unicode/uset.h>

#include <algorithm>

#include "collation/windows_collation.h"

namespace wortreg {
namespace {

std::vector<bool> Membership(std::u16string_view code_units) {
  std::vector<bool> in(0x10000);
  for (char16_t c : code_units) in[c] = true;
  return in;
}

// The locale's own ICU rules; empty for the default order. Windows keeps
// the Chinese, Japanese and Korean letters in the default order's place
// (ICU's orders of those locales would sort by reading, or take full-width
// letters for the ASCII ones): those start from the root.
std::u16string OwnRules(const std::string& locale, UErrorCode& status) {
  if (WindowsOrdersFromRoot(locale)) return u"";
  UCollator* own = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) return u"";
  int32_t length = 0;
  const UChar* rules = ucol_getRules(own, &length);
  std::u16string copy(reinterpret_cast<const char16_t*>(rules), static_cast<size_t>(length));
  ucol_close(own);
  return copy;
}

}  // namespace

UCollator* BuildTailoredCollator(const std::string& locale, UErrorCode& status) {
  // Our rules first, so that where the locale's own tailor the same
  // characters (Danish "æ", a letter after "z"), the locale's hold; then
  // where Windows does not follow those.
  std::u16string own = OwnRules(locale, status);
  if (U_FAILURE(status)) return nullptr;
  std::u16string rules = WindowsTailoring(locale) + own + WindowsLocaleTailoring(locale);
  UParseError error;
  return ucol_openRules(reinterpret_cast<const UChar*>(rules.data()),
                        static_cast<int32_t>(rules.size()), UCOL_DEFAULT, UCOL_TERTIARY, &error,
                        &status);
}

ContractionCodeUnits ContractionCodeUnitsOf(UCollator* collator, UErrorCode& status) {
  USet* contractions = uset_openEmpty();
  ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
  ContractionCodeUnits units;
  for (int32_t i = 0, n = uset_getItemCount(contractions); i < n && U_SUCCESS(status); ++i) {
    UChar32 start, end;
    UChar text[64];
    int32_t length = uset_getItem(contractions, i, &start, &end, text, 64, &status);
    if (length == 0) {  // Single characters: counted as either, to be safe.
      for (UChar32 c = start; c <= end && c <= 0xFFFF; ++c) {
        units.starting += static_cast<char16_t>(c);
        units.continuing += static_cast<char16_t>(c);
      }
    } else {
      units.starting += static_cast<char16_t>(text[0]);
      for (int32_t k = 1; k < length && k < 64; ++k) units.continuing += static_cast<char16_t>(text[k]);
    }
  }
  uset_close(contractions);
  for (std::u16string* list : {&units.starting, &units.continuing}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  return units;
}

TailoredCollator OpenTailoredCollator(const std::string& locale, UErrorCode& status) {
  TailoredCollator tailored;
  std::u16string own = OwnRules(locale, status);
  if (U_FAILURE(status)) return tailored;
  PrebuiltCollation prebuilt = WindowsPrebuiltCollation();
  if (own.empty() && WindowsLocaleTailoring(locale).empty() && prebuilt.size > 0) {
    // The base must stay open as long as any collator opened on it.
    static UCollator* root = ucol_open("", &status);
    UErrorCode opened = U_ZERO_ERROR;
    tailored.collator = ucol_openBinary(prebuilt.binary, static_cast<int32_t>(prebuilt.size), root,
                                        &opened);
    if (U_SUCCESS(opened)) {
      tailored.starts_contraction = Membership(prebuilt.starting_contraction);
      tailored.continues_contraction = Membership(prebuilt.continuing_contraction);
      return tailored;
    }
    // Built with another ICU version: build it here.
  }
  tailored.collator = BuildTailoredCollator(locale, status);
  if (U_FAILURE(status)) return tailored;
  ContractionCodeUnits units = ContractionCodeUnitsOf(tailored.collator, status);
  tailored.starts_contraction = Membership(units.starting);
  tailored.continues_contraction = Membership(units.continuing);
  return tailored;
}

}  // namespace wortreg
