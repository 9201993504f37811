#include "platform/collation_tailoring.h"

#include <string_view>

namespace wortreg {
namespace {

// The code page's spaces, punctuation and symbols in the order the Windows
// collation gives them, all before the digits, each its own primary weight
// (0x88, the modifier circumflex, is the circumflex accent itself).
constexpr std::string_view kSymbolOrder =
    "\x20\xA0\x09\x0B\x0C\x21\x22\x23\x24\x25\x26\x28\x29\x2A\x2C\x2E\x2F\x3A\x3B\x3F\x40"
    "\x5B\x5C\x5D\x5E\x5F\x60\x7B\x7C\x7D\x7E\xA1\xA6\xA8\xAF\xB4\xB8\xBF\x98\x91\x92\x82"
    "\x93\x94\x84\x8B\x9B\xA2\xA3\xA4\xA5\x80\x2B\x3C\x3D\x3E\xB1\xAB\xBB\xD7\xF7\xA7\xA9"
    "\xAC\xAE\xB0\xB5\xB6\xB7\x85\x86\x87\x95\x89\x81";

constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A character quoted for the rule syntax, where white space and most
// punctuation would otherwise be syntax.
std::u16string Quoted(unsigned char c) {
  char16_t u = (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
  if (u == u'\'') return u"''";
  return std::u16string{u'\'', u, u'\''};
}

}  // namespace

std::u16string CollationTailoring(const std::string&) {
  std::u16string rules = u"&[before 1]0";
  for (unsigned char c : kSymbolOrder) rules += u"<" + Quoted(c);
  rules += u"&'^'='\u02C6'";
  rules += u"&'\u0081'<<'\u008D'<<'\u008F'<<'\u0090'<<'\u009D'";
  rules += u"&0<\u00BC<\u00BD<\u00BE";
  // U+E000 stands for a lesser accent than any: the variants of a letter or digit.
  rules += u"&[before 2]\u0301<<\uE000";
  rules += u"&a\uE000=\u00AA&o\uE000=\u00BA&f\uE000=\u0192";
  rules += u"&ae=\u00E6&oe=\u0153&th=\u00FE&ss=\u00DF";
  rules += u"&[before 1]u<\u2122";
  rules += u"&\u0301<<\u0300<<\u0302<<\u0308<<\u0303<<\u030A";
  return rules;
}

}  // namespace wortreg
