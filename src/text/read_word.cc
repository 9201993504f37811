/*
 * Cuts one word per call out of the input: SkipToLetter consumes bytes up to a letter, then
 * ReadWord appends pieces until a byte that no word holds. Both classify bytes through kTables,
 * built at compile time from the predicates in word_bytes.h. Both turn the end mark into MarkEnd,
 * so later calls find nothing pending and return an empty word.
 */
#include "text/read_word.h"

#include <array>

#include "text/word_bytes.h"

namespace wortreg {
namespace {

enum ByteClass : unsigned char { kSeparatorByte, kLetterByte, kApostropheByte, kEndMarkByte };

struct ByteTables {
  std::array<ByteClass, 256> kind{};
  std::array<char, 256> lower{};
};

constexpr ByteTables MakeTables() {
  ByteTables t;
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    t.kind[b] = IsLetterByte(c)        ? kLetterByte
                : c == kApostrophe ? kApostropheByte
                : c == kEndMark    ? kEndMarkByte
                                   : kSeparatorByte;
    t.lower[b] = ReadByteOf(c);
  }
  return t;
}

constexpr ByteTables kTables = MakeTables();

// Without the cast, a signed char such as 0xFC would index at -4.
ByteClass KindOf(char c) { return kTables.kind[static_cast<unsigned char>(c)]; }

// Skips to the first letter. False at the end of the input.
bool SkipToLetter(BufferedInput& input) {
  for (;;) {
    std::string_view pending = input.Pending();
    if (pending.empty()) return false;
    size_t i = 0;
    while (i < pending.size() && KindOf(pending[i]) != kLetterByte) {
      if (KindOf(pending[i]) == kEndMarkByte) {
        input.MarkEnd();
        return false;
      }
      ++i;
    }
    // The letter itself stays pending for ReadWord; a window without one is used up, and the loop
    // refills.
    input.Consume(i);
    if (i < pending.size()) return true;
  }
}

}  // namespace

void ReadWord(BufferedInput& input, std::string& word) {
  word.clear();
  if (!SkipToLetter(input)) return;
  // The word runs over letters and apostrophes, across buffer refills.
  for (;;) {
    std::string_view pending = input.Pending();
    if (pending.empty()) return;
    size_t i = 0;
    while (i < pending.size()) {
      ByteClass kind = KindOf(pending[i]);
      if (kind != kLetterByte && kind != kApostropheByte) break;
      ++i;
    }
    size_t start = word.size();
    word.append(pending.data(), i);
    for (size_t k = start; k < word.size(); ++k) {
      word[k] = kTables.lower[static_cast<unsigned char>(word[k])];
    }
    // The word may go on in the next window; if that is empty, the input's end completes it.
    if (i == pending.size()) {
      input.Consume(i);
      continue;
    }
    if (KindOf(pending[i]) == kEndMarkByte) {
      input.MarkEnd();
    } else {
      input.Consume(i + 1);  // The separator belongs to this word's call.
    }
    return;
  }
}

}  // namespace wortreg
