// The forms of the search for endless strippings (termination.cc): a form
// stands for every word whose end it matches, byte by byte, each byte
// known or a set of the bytes the word reader gives.
#ifndef WORTREG_STEMMING_FORMS_H_
#define WORTREG_STEMMING_FORMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "stemming/strip_suffix.h"
#include "text/word_bytes.h"

namespace wortreg::termination {

// A byte of a form: a known byte (below 256), or a set of the bytes the
// word reader gives (the flag, and one bit per byte: a-z, then ').
using Symbol = uint32_t;
constexpr Symbol kSetFlag = 0x80000000u;
constexpr uint32_t kAnyReaderByte = (1u << kReadWordBytes) - 1;
constexpr uint32_t kLetters = (1u << kReadLetters) - 1;

inline unsigned char ReaderByte(int bit) { return static_cast<unsigned char>(ReadWordByte(bit)); }

inline bool IsSet(Symbol s) { return (s & kSetFlag) != 0; }

// A set of one byte is that byte.
Symbol SetSymbol(uint32_t set);

// The reader's bytes a symbol stands for, one bit each.
uint32_t ReaderBytesOf(Symbol s);

// One byte of an ending (a byte for itself) or of a pattern.
struct TestByte {
  char byte;
  bool pattern;
  bool Accepts(unsigned char c) const {
    return pattern ? PatternByteAccepts(byte, static_cast<char>(c)) : static_cast<unsigned char>(byte) == c;
  }
};

// The reader's bytes `test` accepts, one bit each.
uint32_t AcceptedReaderBytes(TestByte test);

enum class Tri { kNo, kYes, kUnknown };

// Whether `test` accepts every byte `s` stands for, none, or some.
Tri Check(Symbol s, TestByte test);

// How many bytes may stand in front of a form: any number, or at most so
// many (0: the word starts with the form's first byte).
constexpr uint32_t kAnyRoom = UINT32_MAX;

struct Form {
  std::vector<Symbol> bytes;  // The end of the word as far as looked at.
  uint32_t from_reader = 0;   // How many of them, at the front, the reader gave.
  uint32_t room = kAnyRoom;   // Bytes not looked at that may stand in front.
  bool Open() const { return room != 0; }
};

// A form's bytes as a key: each symbol, a run of eight or more equal ones
// as the symbol and its count (a pattern that looks far makes forms of many
// bytes of any kind, and replacements repeat their bytes).
std::string Key(const Form& form);

}  // namespace wortreg::termination

#endif  // WORTREG_STEMMING_FORMS_H_
