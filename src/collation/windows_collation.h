// What the Windows collation does differently from ICU's: the data the ICU
// side of TextCollator is built from (see text_collator_icu.cc).
#ifndef WORTREG_COLLATION_WINDOWS_COLLATION_H_
#define WORTREG_COLLATION_WINDOWS_COLLATION_H_

#include <string>
#include <string_view>

namespace wortreg {

// The characters compared only after everything else, in ascending weight:
// the controls, DEL, apostrophe, hyphen, en dash, em dash, horizontal bar.
inline constexpr std::u16string_view kWindowsSpecialCharacters =
    u"\u0001\u0002\u0003\u0004\u0005\u0006\u0007\u0008\u000E\u000F\u0010\u0011\u0012\u0013"
    u"\u0014\u0015\u0016\u0017\u0018\u0019\u001A\u001B\u001C\u001D\u001E\u001F\u007F'-"
    u"\u2013\u2014\u2015";

// The character that counts for nothing: the soft hyphen.
inline constexpr char16_t kWindowsIgnoredCharacter = u'\u00AD';

// The characters ICU's root order joins with the letter before them into
// one (the middle dot of Catalan "l\u00B7l") and the locale's Windows
// order does not.
std::u16string_view WindowsUnjoinedCharacters(const std::string& locale);

// Whether the locale's Windows order starts from the default one rather
// than from ICU's order of the locale (Chinese, Japanese, Korean).
bool WindowsOrdersFromRoot(const std::string& locale);

// ICU tailoring rules that give the Windows order, to stand before the
// locale's own rules.
std::u16string WindowsTailoring(const std::string& locale);

// ICU tailoring rules to stand after the locale's own: where Windows does
// not tailor as the locale's ICU rules do.
std::u16string WindowsLocaleTailoring(const std::string& locale);

}  // namespace wortreg

#endif  // WORTREG_COLLATION_WINDOWS_COLLATION_H_
