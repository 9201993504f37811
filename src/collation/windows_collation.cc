#include "collation/windows_collation.h"

namespace wortreg {
namespace {

// The spaces, punctuation and symbols of code page 1252 in the order the
// Windows collation gives them, all before the digits and each its own
// primary weight.
constexpr std::u16string_view kSymbolOrder =
    u" \u00A0\t\u000B\u000C!\"#$%&()*,./:;?@[\\]^_`{|}~\u00A1\u00A6\u00A8\u00AF\u00B4\u00B8"
    u"\u00BF\u02DC\u2018\u2019\u201A\u201C\u201D\u201E\u2039\u203A\u00A2\u00A3\u00A4\u00A5"
    u"\u20AC+<=>\u00B1\u00AB\u00BB\u00D7\u00F7\u00A7\u00A9\u00AC\u00AE\u00B0\u00B5\u00B6\u00B7"
    u"\u2026\u2020\u2021\u2022\u2030";

// Appends a relation and its character, quoted for the rule syntax, where
// white space and most punctuation would otherwise be syntax.
void AppendRelation(std::u16string& rules, std::u16string_view relation, char16_t c) {
  rules += relation;
  if (c == u'\'') {
    rules += u"''";
  } else {
    rules += u'\'';
    rules += c;
    rules += u'\'';
  }
}

// The language of an ICU locale id: "cs" of "cs_CZ".
std::string Language(const std::string& locale) {
  return locale.substr(0, locale.find_first_of("_-@"));
}

}  // namespace

std::u16string WindowsTailoring(const std::string&) {
  std::u16string rules = u"&[before 1]0";
  for (char16_t c : kSymbolOrder) AppendRelation(rules, u"<", c);
  // The modifier circumflex is the circumflex accent itself; the C1
  // controls (the code page's undefined bytes) come after the symbols, one
  // primary weight, in code order.
  rules += u"&'^'='\u02C6'";
  // The spacing accents of the other code pages, after the cedilla.
  rules += u"&'\u00B8'<'\u02C7'<<'\u02D8'<'\u02D9'<'\u02DB'<'\u02DD'";
  rules += u"&'\u2030'<'\u0080'";
  for (char16_t c = 0x81; c < 0xA0; ++c) AppendRelation(rules, u"<<", c);
  // The fractions between 0 and 1.
  rules += u"&0<\u00BC<\u00BD<\u00BE";
  // U+E000 stands for an accent less than any: ª and º are variants of a
  // and o, ƒ of f, at the accents' level.
  rules += u"&[before 2]\u0301<<\uE000";
  rules += u"&a\uE000=\u00AA&o\uE000=\u00BA&f\uE000=\u0192";
  // The letters that are two.
  rules += u"&ae=\u00E6&oe=\u0153&th=\u00FE&ss=\u00DF";
  rules += u"&[before 1]u<\u2122&[before 1]o<\u2116";
  // The Greek spacing accents are variants of the diaeresis and the acute.
  rules += u"&'\u00A8'<<'\u0385'&'\u00B4'<<'\u0384'";
  // The accents: acute, grave, circumflex, diaeresis, macron, tilde, ring.
  rules += u"&\u0301<<\u0300<<\u0302<<\u0308<<\u0304<<\u0303<<\u030A";
  return rules;
}

std::u16string WindowsLocaleTailoring(const std::string& locale) {
  std::string language = Language(locale);
  // Swedish: æ, œ and þ stay the two letters, ô an o with an accent.
  if (language == "sv") return u"&ae=\u00E6&oe=\u0153&th=\u00FE&\u00F2<<\u00F4";
  // Danish and Norwegian: œ and þ stay the two letters.
  if (language == "da" || language == "nb" || language == "nn" || language == "no") {
    return u"&oe=\u0153&th=\u00FE";
  }
  // Turkish: the dotless ı and the dotted İ are i with an accent, one less
  // than any, one between grave and circumflex.
  if (language == "tr" || language == "az") return u"&i\uE000=\u0131&\u00EC<<\u0130";
  // Czech and Slovak: the diaeresis and the dot above before the acute; the middle dot
  // after an l an accent of it, less than any other.
  if (language == "cs" || language == "sk") return u"&[before 2]\u0301<<\u0308<<\u0307&l\uE000=l\u00B7";
  // Hungarian: a doubled first letter of a letter written with two is that
  // letter and the two ("ccs" is "c" and "cs"), not the two twice.
  if (language == "hu") {
    return u"&c\u034Fcs=ccs&d\u034Fdz=ddz&d\u034Fdzs=ddzs&g\u034Fgy=ggy&l\u034Fly=lly"
           u"&n\u034Fny=nny&s\u034Fsz=ssz&t\u034Fty=tty&z\u034Fzs=zzs"
           // The dot above before the caron; \u2122 before "ty".
           u"&\u0307<<\u030C&t<\u2122";
  }
  // Romanian: the dot above before the caron; \u2122 after the t's, before
  // \u0163.
  if (language == "ro") return u"&\u0307<<\u030C&[before 1]\u0163<\u2122";
  // Greek and Cyrillic: their letters after the Latin ones, not before;
  // Russian: \u0491 a letter after \u0433.
  if (language == "ru") return u"[reorder others]&\u0433<\u0491<<<\u0490";
  // Ukrainian: the soft sign right after \u0449, before the hard sign.
  if (language == "uk") return u"[reorder others]&\u0449<\u044C<<<\u042C";
  if (language == "el" || language == "bg" || language == "be" ||
      language == "mk" || language == "sr") {
    return u"[reorder others]";
  }
  // French: the accents compared from the end of the word.
  if (language == "fr") return u"[backwards 2]";
  // Finnish: \u00E6 and \u0153 are the two letters, as in the default order.
  if (language == "fi") return u"&ae=\u00E6&oe=\u0153";
  // Lithuanian: \u016B before \u0173, where ICU puts it after.
  if (language == "lt") return u"&U<<\u016B<<<\u016A<<\u0173<<<\u0172";
  return u"";
}

std::u16string_view WindowsUnjoinedCharacters(const std::string& locale) {
  // Czech and Slovak take the middle dot after an l as an accent of it, as
  // ICU does.
  std::string language = Language(locale);
  return language == "cs" || language == "sk" ? u"" : u"\u00B7";
}

bool WindowsOrdersFromRoot(const std::string& locale) {
  std::string language = Language(locale);
  return language == "ja" || language == "zh" || language == "ko";
}

}  // namespace wortreg
