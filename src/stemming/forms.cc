/*
 * Turns tests on reader bytes into bit masks, so that checking a set takes one AND, and spells a
 * form as a string that identifies it. Check and AcceptedReaderBytes share one table of masks,
 * built on first use. SetSymbol gives a set of one byte the same symbol as the byte itself, so
 * that Key does not spell the same form in two ways.
 */
#include "stemming/forms.h"

#include <array>
#include <bit>

namespace wortreg::termination {
namespace {

// The reader's bytes each test byte accepts, made once.
class ReaderMasks {
 public:
  ReaderMasks() {
    for (int q = 0; q < 256; ++q) {
      for (int bit = 0; bit < kReadWordBytes; ++bit) {
        if (TestByte{static_cast<char>(q), true}.Accepts(ReaderByte(bit))) pattern_[q] |= 1u << bit;
        if (TestByte{static_cast<char>(q), false}.Accepts(ReaderByte(bit))) literal_[q] |= 1u << bit;
      }
    }
  }
  uint32_t Of(TestByte test) const {
    unsigned char q = static_cast<unsigned char>(test.byte);
    return test.pattern ? pattern_[q] : literal_[q];
  }

 private:
  std::array<uint32_t, 256> pattern_{}, literal_{};
};

const ReaderMasks& Masks() {
  static const ReaderMasks masks;
  return masks;
}

}  // namespace

Symbol SetSymbol(uint32_t set) {
  if (std::popcount(set) == 1) return ReaderByte(std::countr_zero(set));
  return kSetFlag | set;
}

uint32_t ReaderBytesOf(Symbol s) {
  if (IsSet(s)) return s & kAnyReaderByte;
  // A known byte the reader does not give, such as one from a replacement, yields 0.
  int n = s < 256 ? ReadWordByteNumber(static_cast<char>(s)) : -1;
  return n < 0 ? 0 : 1u << n;
}

uint32_t AcceptedReaderBytes(TestByte test) { return Masks().Of(test); }

Tri Check(Symbol s, TestByte test) {
  if (!IsSet(s)) return test.Accepts(static_cast<unsigned char>(s)) ? Tri::kYes : Tri::kNo;
  uint32_t set = s & kAnyReaderByte, in = set & Masks().Of(test);
  // With a and b in the set (3), a test that accepts only a leaves 1, neither 3 nor 0: kUnknown.
  return in == set ? Tri::kYes : in == 0 ? Tri::kNo : Tri::kUnknown;
}

std::string Key(const Form& form) {
  std::string key;
  key.reserve(form.bytes.size() + 8);
  key.append(reinterpret_cast<const char*>(&form.room), sizeof(form.room));
  key.append(reinterpret_cast<const char*>(&form.from_reader), sizeof(form.from_reader));
  const std::vector<Symbol>& bytes = form.bytes;
  for (size_t i = 0; i < bytes.size();) {
    Symbol s = bytes[i];
    size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == s) ++run;
    // Ten times "a" takes 6 bytes instead of 10: the marker, four of count, the symbol.
    if (run >= 8) {
      uint32_t count = static_cast<uint32_t>(run);
      key += '\xFD';
      key.append(reinterpret_cast<const char*>(&count), sizeof(count));
    } else {
      // A shorter run goes out symbol by symbol; what is left of it is measured again and stays
      // below 8.
      run = 1;
    }
    if (IsSet(s)) {
      key += '\xFE';
      key.append(reinterpret_cast<const char*>(&s), sizeof(s));
    } else {
      // FD to FF serve as markers, so a known byte of such a value needs FF before it.
      if (s >= 0xFD) key += '\xFF';
      key += static_cast<char>(s);
    }
    i += run;
  }
  return key;
}

}  // namespace wortreg::termination
