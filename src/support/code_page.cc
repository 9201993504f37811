/*
 * Converts between code page 1252 bytes, code points and UTF-8, and picks a Windows code page from
 * a locale id. One table, kHigh, serves both directions for 0x80 to 0x9F; the other bytes equal
 * their code points. Towards UTF-8, each byte is looked up and appended. On the way back, Convert
 * decodes one character at a time, maps it to a byte and stops at the first it cannot map; both
 * Utf8ToCp1252 forms judge success by where it stopped.
 */
#include "support/code_page.h"

#include <algorithm>
#include <cstdio>

#include "support/messages.h"

namespace wortreg {
namespace {

// 0x80-0x9F; the undefined bytes as C1 controls.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

uint32_t Cp1252CodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

bool Cp1252Defined(unsigned char byte) {
  return byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D;
}

void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Three bytes carry 4 + 6 + 6 = 16 bits: 0x20AC becomes E2 82 AC. A code from 0x10000 up would
    // not fit.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(Cp1252CodePoint(c), out);
  return out;
}

int Cp1252Byte(uint32_t code) {
  // Codes 0x80 to 0x9F are left to the table: 0x81 finds itself at index 1, while 0x80 is not in
  // it and gives -1.
  if (code < 0x80 || (code >= 0xA0 && code < 0x100)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == code) return 0x80 + i;
  }
  return -1;
}

bool DecodeUtf8(std::string_view text, uint32_t* code, size_t* length) {
  if (text.empty()) return false;
  unsigned char first = static_cast<unsigned char>(text[0]);
  size_t n;
  uint32_t value;
  if (first < 0x80) {
    n = 1, value = first;
  } else if (first >= 0xC2 && first < 0xE0) {
    n = 2, value = first & 0x1F;
  } else if (first >= 0xE0 && first < 0xF0) {
    n = 3, value = first & 0x0F;
  } else if (first >= 0xF0 && first < 0xF5) {
    n = 4, value = first & 0x07;
  } else {
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only begin overlong forms, and
    // 0xF5 upwards would pass 0x10FFFF.
    return false;
  }
  // Tested before the loop, so that a character cut off at the end is not read past it.
  if (text.size() < n) return false;
  for (size_t i = 1; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return false;
    value = (value << 6) | (c & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  if ((n == 3 && value < 0x800) || (n == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value < 0xE000)) {
    return false;
  }
  *code = value;
  *length = n;
  return true;
}

namespace {

// Converts until the first character that cannot be; *stop is where it
// stands and *code its code point, or stays the text's size when none.
void Convert(std::string_view utf8, std::string* out, size_t* stop, uint32_t* code) {
  out->clear();
  for (size_t at = 0; at < utf8.size();) {
    size_t length;
    int byte = -1;
    if (DecodeUtf8(utf8.substr(at), code, &length)) {
      byte = Cp1252Byte(*code);
    } else {
      *code = 0xFFFFFFFF;
    }
    if (byte < 0) {
      *stop = at;
      return;
    }
    *out += static_cast<char>(byte);
    at += length;
  }
  *stop = utf8.size();
}

}  // namespace

bool Utf8ToCp1252(std::string_view utf8, std::string* out) {
  size_t stop;
  uint32_t code;
  Convert(utf8, out, &stop, &code);
  return stop == utf8.size();
}

bool Utf8ToCp1252(std::string_view utf8, std::string* out, std::string* fault) {
  size_t stop;
  uint32_t code;
  Convert(utf8, out, &stop, &code);
  if (stop == utf8.size()) return true;
  // This value lies above every code point DecodeUtf8 accepts, so it cannot be mistaken for a
  // character that merely has no byte.
  if (code == 0xFFFFFFFF) {
    *fault = MessageText(MessageId::kNoValidUtf8);
  } else {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "U+%04X", static_cast<unsigned>(code));
    *fault = Say(MessageId::kNotInCp1252, {hex});
  }
  return false;
}

int WindowsAnsiCodePage(const std::string& locale) {
  struct Page {
    int code_page;
    const char* languages;  // Blank-separated, each followed by a blank.
  };
  static const Page kPages[] = {
      {1250, "bs cs hr hu pl ro sk sl sq "},
      {1251, "be bg kk ky mk mn ru sr tt uk "},
      {1253, "el "},
      {1254, "az tr uz "},
      {1255, "he yi "},
      {1256, "ar fa ur "},
      {1257, "et lt lv "},
      {1258, "vi "},
      {874, "th "},
  };
  std::string language = locale.substr(0, locale.find_first_of("_-@")) + " ";
  // A single letter plus the blank would match the tail of an entry, as "s " does in "bs ", and an
  // empty language would match the first blank.
  if (language.size() < 3) return 1252;
  if (language == "ja ") return 932;
  if (language == "ko ") return 949;
  if (language == "zh ") {  // Traditional characters in Taiwan, Hong Kong and Macao.
    // For "zh" alone, position 3 lies past the end and substr would throw; min makes the region
    // empty instead, which gives 936.
    std::string region = locale.substr(std::min(locale.size(), size_t{3}), 2);
    return region == "TW" || region == "HK" || region == "MO" ? 950 : 936;
  }
  for (const Page& page : kPages) {
    if (std::string_view(page.languages).find(language) != std::string_view::npos) {
      return page.code_page;
    }
  }
  return 1252;
}

}  // namespace wortreg
