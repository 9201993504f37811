// What bytes a word holds: the one definition the word reader, the scanner,
// the input's stretch cuts and the search for endless strippings share;
// and how words are handed to the word sets.
//
// A word is a letter followed by letters and apostrophes; every other byte
// separates words, and the end mark 0x1A ends the input. The letters are
// the ASCII ones, A-Z read as a-z: a word as read holds the 27 bytes a-z
// and the apostrophe only.
#ifndef WORTREG_TEXT_WORD_BYTES_H_
#define WORTREG_TEXT_WORD_BYTES_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace wortreg {

// The bytes from a handed-over word's start that may be read, even where
// the word is shorter: the word sets compare words 32 bytes at a time.
inline constexpr size_t kWordReadable = 32;

// Words handed over together, in order (the words of one buffer, say). The
// views are valid only during the call they are handed over in.
using WordBatch = std::span<const std::string_view>;

inline constexpr char kApostrophe = '\'';
inline constexpr char kEndMark = 0x1A;

// The bytes a word holds once read, as 27 numbered ones: 'a'..'z' are 0 to
// 25, the apostrophe 26.
inline constexpr int kReadLetters = 26;
inline constexpr int kReadWordBytes = kReadLetters + 1;

// Whether `c` is a letter of a word, in either case.
constexpr bool IsLetterByte(char c) {
  unsigned char lower = static_cast<unsigned char>(c) | 0x20;
  return lower >= 'a' && lower <= 'z';
}

// Whether `c` may stand in a word: a letter or the apostrophe.
constexpr bool IsWordByte(char c) { return IsLetterByte(c) || c == kApostrophe; }

// A word byte as the reader gives it: letters lower-cased.
constexpr char ReadByteOf(char c) { return IsLetterByte(c) ? static_cast<char>(c | 0x20) : c; }

// Whether `c` may stand in a word as read: a-z or the apostrophe.
constexpr bool IsReadWordByte(char c) { return (c >= 'a' && c <= 'z') || c == kApostrophe; }

// The byte numbered `n` of the 27 of a word as read, and the number of a
// byte of a word as read, -1 for any other byte.
constexpr char ReadWordByte(int n) { return n < kReadLetters ? static_cast<char>('a' + n) : kApostrophe; }
constexpr int ReadWordByteNumber(char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' : c == kApostrophe ? kReadLetters : -1;
}

}  // namespace wortreg

#endif  // WORTREG_TEXT_WORD_BYTES_H_
