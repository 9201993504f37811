// The system's collation on Windows.
#include "collation/text_collator.h"

#include "platform/platform.h"


namespace wortreg {

TextCollator::TextCollator(const std::string&) : handle_(0) {}

TextCollator::~TextCollator() = default;

int TextCollator::Compare(std::string_view a, std::string_view b) const {
  return platform::CompareInUserLocale(a, b);
}

// The system's sort keys (LCMapStringA) are not used: Wine's fails on very
// long strings, and CompareStringA itself is what orders.
bool TextCollator::HasSortKeys() const { return false; }

void TextCollator::AppendSortKey(std::string_view, std::string&) const {}

uint64_t TextCollator::PrimaryHash(std::string_view) const { return 0; }

bool TextCollator::FastPrimaryHash(std::string_view, uint64_t&) const { return false; }

bool TextCollator::AppendQuickKey(std::string_view, std::string&) const { return false; }

// Only equal bytes are known to be equal without asking CompareStringA.
std::string_view TextCollator::CaseFolding(std::string_view text, std::string&) const {
  return text;
}


}  // namespace wortreg
