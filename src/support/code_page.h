// The code pages: 1252, the program's single-byte character set, and UTF-8
// (for terminals that show UTF-8 and for the rule tables people edit); and
// which code page Windows reads a locale's bytes in.
#ifndef WORTREG_SUPPORT_CODE_PAGE_H_
#define WORTREG_SUPPORT_CODE_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace wortreg {

// The Unicode code point of a code page 1252 byte. The five bytes the code
// page leaves undefined (81 8D 8F 90 9D) stand for the C1 controls of the
// same number, as Windows converts them.
uint32_t Cp1252CodePoint(unsigned char byte);

// Whether the code page defines the byte as a character of its own.
bool Cp1252Defined(unsigned char byte);

// Appends the UTF-8 form of a code point below 0x10000.
void AppendUtf8(uint32_t code_point, std::string& out);

// The whole text in UTF-8, byte by byte.
std::string Cp1252ToUtf8(std::string_view text);

// The code page 1252 byte of a code point, or -1 where the code page has
// none. The inverse of Cp1252CodePoint.
int Cp1252Byte(uint32_t code_point);

// Decodes one UTF-8 character at the front of `text`: its code point and
// length, or false for bytes that are no valid UTF-8.
bool DecodeUtf8(std::string_view text, uint32_t* code_point, size_t* length);

// `utf8` in code page 1252, into *out. False where it cannot be, and *fault
// then says why (MessageId::kNoValidUtf8, kNotInCp1252).
bool Utf8ToCp1252(std::string_view utf8, std::string* out, std::string* fault);

// The same without saying why: for the texts of the program itself, which
// the messages are made from.
bool Utf8ToCp1252(std::string_view utf8, std::string* out);

// The ANSI code page Windows reads a locale's bytes in: 1252 unless the
// locale's language is written in another. `locale` is an ICU locale id.
int WindowsAnsiCodePage(const std::string& locale);

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_CODE_PAGE_H_
