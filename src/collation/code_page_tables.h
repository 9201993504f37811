// The characters of a Windows ANSI code page as Windows reads its bytes,
// made from ICU's tables of the code page: what the ICU collation
// (text_collator_icu.cc) collates a byte as.
#ifndef WORTREG_COLLATION_CODE_PAGE_TABLES_H_
#define WORTREG_COLLATION_CODE_PAGE_TABLES_H_

#include <array>
#include <vector>

namespace wortreg {

// Whether the code page is one of two bytes per character for some
// characters (932, 936, 949, 950).
bool IsDoubleByte(int code_page);

// The character Windows reads a double-byte code page's bytes as where
// they stand for none.
char16_t DefaultCharacter(int code_page);

// The code page's characters, as Windows maps them: a byte the code page
// leaves undefined stands for the C1 control of its value, or from 0xA0 on
// for a private-use character, which sorts after every letter.
std::array<char16_t, 256> DecodeTable(int code_page);

// The lead bytes of a double-byte code page, and the character of each
// lead byte and the byte after it: ICU's, where its table has one (it
// agrees with Windows there), else the default character, as Windows
// reads a lead byte and any byte after it. The character of lead byte l
// and byte t is at (l - 0x80) * 256 + t.
std::vector<char16_t> PairTable(int code_page, std::array<bool, 256>& lead);

// Letter case as Windows pairs it within the code page: the byte of each
// byte's lower-case partner (`decode` from DecodeTable). That is the simple
// lower case, where the code page has it, and the final sigma is a sigma.
// The capital I with a dot is a letter of its own (its lower case would be
// an i with a dot).
std::array<unsigned char, 256> FoldTable(const std::array<char16_t, 256>& decode);

}  // namespace wortreg

#endif  // WORTREG_COLLATION_CODE_PAGE_TABLES_H_
