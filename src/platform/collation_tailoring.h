// Where the Windows order of code page 1252 differs from ICU's: tailoring
// rules added to a locale's own.
#ifndef WORTREG_PLATFORM_COLLATION_TAILORING_H_
#define WORTREG_PLATFORM_COLLATION_TAILORING_H_

#include <string>

namespace wortreg {

// ICU tailoring rules for `locale` (an ICU locale id, "" for root).
std::u16string CollationTailoring(const std::string& locale);

}  // namespace wortreg

#endif  // WORTREG_PLATFORM_COLLATION_TAILORING_H_
