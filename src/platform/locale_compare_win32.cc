// The system's collation on Windows.
#include "platform/locale_compare.h"

#include <windows.h>


namespace wortreg {

TextCollator::TextCollator(const std::string&) : handle_(LOCALE_USER_DEFAULT) {}

TextCollator::~TextCollator() = default;

int TextCollator::Compare(std::string_view a, std::string_view b) const {
  // Both lengths are passed: the strings need no terminating NUL.
  int result = CompareStringA(static_cast<LCID>(handle_), NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                              b.data(), static_cast<int>(b.size()));
  return result - 2;  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3.
}

// The system's sort keys (LCMapStringA) are not used: Wine's fails on very
// long strings, and CompareStringA itself is what orders.
bool TextCollator::HasSortKeys() const { return false; }

void TextCollator::AppendSortKey(std::string_view, std::string&) const {}

uint64_t TextCollator::PrimaryHash(std::string_view) const { return 0; }

bool TextCollator::FastPrimaryHash(std::string_view, uint64_t&) const { return false; }

// Only equal bytes are known to be equal without asking CompareStringA.
std::string_view TextCollator::CaseFolding(std::string_view text, std::string&) const {
  return text;
}


}  // namespace wortreg
