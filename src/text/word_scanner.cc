#include "text/word_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/bytes16.h"
#ifdef WORTREG_SSE2
#include <immintrin.h>
#endif
#include "text/word_bytes.h"

namespace wortreg {
namespace {

// Whole 64-byte windows are classified, so up to 63 bytes behind a buffer
// are read; and a word's readable bytes may run past the buffer's end.
static_assert(64 <= BufferedInput::kPadding && kWordReadable <= BufferedInput::kPadding);

#ifdef WORTREG_SSE2
constexpr size_t kBlock = 16;

// Classifies the 16 bytes at p, lower-casing its letters in place: bit i of
// *word, *letter and *end tells whether byte i is a word byte, a letter or
// the end mark.
void ClassifyBlock(char* p, uint64_t* word, uint64_t* letter, uint64_t* end) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i x = _mm_or_si128(v, _mm_set1_epi8(0x20));
  // Signed compares: bytes from 0x80 up are negative and so no letters.
  __m128i is_letter = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)),
                                    _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
  __m128i is_word = _mm_or_si128(is_letter, _mm_cmpeq_epi8(v, _mm_set1_epi8(kApostrophe)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                   _mm_or_si128(v, _mm_and_si128(is_letter, _mm_set1_epi8(0x20))));
  *word = static_cast<uint32_t>(_mm_movemask_epi8(is_word));
  *letter = static_cast<uint32_t>(_mm_movemask_epi8(is_letter));
  *end = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kEndMark))));
}
#else
constexpr size_t kBlock = 8;
constexpr uint64_t kOnes = 0x0101010101010101ull;  // 1 in every byte.
constexpr uint64_t kHigh = 0x8080808080808080ull;  // The top bit of every byte.
constexpr uint64_t kLow7 = ~kHigh;

// The top bit of each byte of v that equals c; each byte on its own, no
// carry crosses from one byte to the next.
inline uint64_t BytesEqual(uint64_t v, unsigned char c) {
  uint64_t x = v ^ (kOnes * c);
  return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Bit i set where byte i has its top bit set (byte 0 the first in memory).
inline uint64_t TopBits(uint64_t high) {
  if constexpr (std::endian::native == std::endian::big) high = __builtin_bswap64(high);
  return ((high >> 7) * 0x0102040810204080ull) >> 56;
}

// As the SSE2 form, 8 bytes at a time in a 64-bit register.
void ClassifyBlock(char* p, uint64_t* word, uint64_t* letter, uint64_t* end) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  // Below 0x80, with 0x20 set: 'a'..'z' are the letters. Adding to 7-bit
  // values carries into the top bit only, never into the next byte.
  uint64_t x = (v | (kOnes * 0x20)) & kLow7;
  uint64_t at_least_a = x + kOnes * (0x80 - 'a');
  uint64_t above_z = x + kOnes * (0x7F - 'z');
  uint64_t is_letter = at_least_a & ~above_z & ~v & kHigh;
  uint64_t lowered = v | (is_letter >> 2);  // 0x80 >> 2 is 0x20.
  std::memcpy(p, &lowered, 8);
  *letter = TopBits(is_letter);
  *word = TopBits(is_letter | BytesEqual(v, kApostrophe));
  *end = TopBits(BytesEqual(v, kEndMark));
}
#endif

// Classifies the 64 bytes at p as ClassifyBlock does, bit i for byte i.
inline void ClassifyWindow(char* p, uint64_t* word, uint64_t* letter, uint64_t* end) {
  *word = *letter = *end = 0;
  for (size_t b = 0; b < 64 / kBlock; ++b) {
    uint64_t w, l, e;
    ClassifyBlock(p + kBlock * b, &w, &l, &e);
    *word |= w << (kBlock * b);
    *letter |= l << (kBlock * b);
    *end |= e << (kBlock * b);
  }
}

#ifdef WORTREG_SSE2
// The same, 32 bytes at a time, for processors with AVX2.
__attribute__((target("avx2"))) inline void ClassifyWindowAvx2(char* p, uint64_t* word, uint64_t* letter,
                                                               uint64_t* end) {
  *word = *letter = *end = 0;
  for (int half = 0; half < 2; ++half) {
    __m256i* at = reinterpret_cast<__m256i*>(p + 32 * half);
    __m256i v = _mm256_loadu_si256(at);
    __m256i x = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    __m256i is_letter = _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8('a' - 1)),
                                         _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), x));
    __m256i is_word = _mm256_or_si256(is_letter, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kApostrophe)));
    _mm256_storeu_si256(at, _mm256_or_si256(v, _mm256_and_si256(is_letter, _mm256_set1_epi8(0x20))));
    int shift = 32 * half;
    *word |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(is_word))} << shift;
    *letter |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(is_letter))} << shift;
    *end |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kEndMark))))}
            << shift;
  }
}
#endif

// The positions of the set bits of each byte value, and how many there are.
struct BytePositions {
  uint8_t at[256][8] = {};
  uint8_t count[256] = {};
  constexpr BytePositions() {
    for (int v = 0; v < 256; ++v) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((v >> bit) & 1) at[v][count[v]++] = static_cast<uint8_t>(bit);
      }
    }
  }
};
constexpr BytePositions kBytePositions;

// Appends the positions of the set bits of `bits`, plus `base`, to
// out[*n...], a byte of bits at a time by table: no branch, however many
// bits are set. Up to 8 entries behind the last one are overwritten.
inline void AppendPositions(uint64_t bits, uint32_t base, uint32_t* out, size_t* n) {
  size_t at = *n;
  for (uint32_t j = 0; j < 8; ++j, bits >>= 8) {
    unsigned byte = static_cast<unsigned>(bits & 0xFF);
#ifdef WORTREG_SSE2
    const __m128i zero = _mm_setzero_si128();
    __m128i wide = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBytePositions.at[byte])), zero);
    __m128i offset = _mm_set1_epi32(static_cast<int>(base + 8 * j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                     _mm_add_epi32(_mm_unpacklo_epi16(wide, zero), offset));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 4),
                     _mm_add_epi32(_mm_unpackhi_epi16(wide, zero), offset));
#else
    for (int i = 0; i < 8; ++i) out[at + i] = base + 8 * j + kBytePositions.at[byte][i];
#endif
    at += kBytePositions.count[byte];
  }
  *n = at;
}

// Where the words of a buffer begin and end.
struct Bounds {
  size_t length = 0;      // Bytes before the end mark, if any.
  bool end_mark = false;  // A 0x1A byte ends the input here.
  size_t count = 0;       // Entries of the bounds array: pairs of first
                          // byte and one behind the last.
};

// Lower-cases the letters of data[0, size) in place and writes where its
// words begin and end to `bounds`, which has room for size rounded up to 64
// bytes, plus 10 entries. `in_word`: a word runs on from the buffer before;
// its rest is the first pair here, from 0. A word reaching the end (or the
// end mark) ends there. Up to 63 bytes behind the buffer are read and may
// be lower-cased.
//
// A word is a run of word bytes (letters and apostrophes) from its first
// letter on. The apostrophes in front of a run's first letter (all of a run
// without letters) are cleared from the word bits: adding a run's first bit
// to the apostrophe bits carries through exactly the apostrophes it starts
// with. The bits that differ from their neighbour in front are then the
// words' bounds, in order.
template <void (*kClassifyWindow)(char*, uint64_t*, uint64_t*, uint64_t*)>
[[gnu::always_inline]] inline Bounds FindWordsBy(char* data, size_t size, bool in_word, uint32_t* bounds) {
  Bounds found;
  found.length = size;
  size_t n = 0;
  if (in_word) bounds[n++] = 0;
  uint64_t raw_before = in_word;   // Word-byte bit 63 of the window before,
  uint64_t word_before = in_word;  // and the same of the words' bits.
  unsigned char leading = 0;       // The window before ended in leading apostrophes.
  for (size_t k = 0; 64 * k < size; ++k) {
    uint64_t raw, letter, end;
    kClassifyWindow(data + 64 * k, &raw, &letter, &end);
    size_t left = size - 64 * k;
    uint64_t valid = left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
    if ((end & valid) != 0) {  // Nothing from the end mark on is read.
      size_t at = static_cast<size_t>(__builtin_ctzll(end & valid));
      valid = (uint64_t{1} << at) - 1;
      found.length = 64 * k + at;
      found.end_mark = true;
    }
    raw &= valid;
    uint64_t apostrophes = raw & ~letter;
    uint64_t run_starts = raw & ~((raw << 1) | raw_before);
    uint64_t first = (run_starts & apostrophes) | leading;
    uint64_t sum;
    leading = __builtin_add_overflow(apostrophes, first, &sum) ? 1 : 0;
    uint64_t word = raw & ~((sum ^ apostrophes) & apostrophes);
    AppendPositions(word ^ ((word << 1) | word_before), static_cast<uint32_t>(64 * k), bounds, &n);
    raw_before = raw >> 63;
    word_before = word >> 63;
    if (found.end_mark) break;
  }
  if (n % 2 != 0) bounds[n++] = static_cast<uint32_t>(found.length);
  found.count = n;
  return found;
}

Bounds FindWordsNarrow(char* data, size_t size, bool in_word, uint32_t* bounds) {
  return FindWordsBy<ClassifyWindow>(data, size, in_word, bounds);
}

#ifdef WORTREG_SSE2
__attribute__((target("avx2"))) Bounds FindWordsAvx2(char* data, size_t size, bool in_word, uint32_t* bounds) {
  return FindWordsBy<ClassifyWindowAvx2>(data, size, in_word, bounds);
}
#endif

// FindWords with the classification asked for, where the processor has it.
Bounds FindWords(char* data, size_t size, bool in_word, uint32_t* bounds,
                 [[maybe_unused]] Classification classification) {
#ifdef WORTREG_SSE2
  if (classification == Classification::kWidest && __builtin_cpu_supports("avx2")) {
    return FindWordsAvx2(data, size, in_word, bounds);
  }
#endif
  return FindWordsNarrow(data, size, in_word, bounds);
}

}  // namespace

void ScanWords(BufferedInput& input, const std::function<void(WordBatch)>& on_words) {
  ScanScratch scratch;
  ScanWords(input, on_words, scratch);
}

void ScanWords(BufferedInput& input, const std::function<void(WordBatch)>& on_words,
               ScanScratch& scratch, Classification classification) {
  // Left uninitialized: only the entries written are read, and a buffer's
  // words need a fifth of them.
  std::unique_ptr<uint32_t[]>& bounds = scratch.bounds;
  size_t& bounds_size = scratch.bounds_size;
  std::vector<std::string_view>& batch = scratch.batch;  // The first batch_size entries count.
  size_t batch_size = 0;
  std::vector<char>& carried = scratch.carried;
  carried.clear();
  constexpr size_t kKeptCarry = size_t{1} << 20;  // More is freed once handed over.
  bool carrying = false;
  auto hand_over = [&] {
    if (batch_size > 0) on_words(WordBatch(batch.data(), batch_size));
    batch_size = 0;
  };
  // The carried word is complete; it goes first into the batch.
  auto finish_carried = [&] {
    size_t length = carried.size();
    carried.resize(length + kWordReadable, 0);  // The readable bytes behind the view.
    if (batch.empty()) batch.resize(1);
    batch[0] = std::string_view(carried.data(), length);
    batch_size = 1;
    carrying = false;
  };
  for (;;) {
    std::span<char> pending = input.PendingForRewrite();
    if (pending.empty()) {
      if (carrying) finish_carried();
      hand_over();
      return;
    }
    size_t needed = (pending.size() + 63) / 64 * 64 + 10;
    if (needed > bounds_size) {
      bounds.reset(new uint32_t[needed]);
      bounds_size = needed;
    }
    Bounds found = FindWords(pending.data(), pending.size(), carrying, bounds.get(), classification);
    const char* data = pending.data();
    size_t words = found.count / 2;
    // A word reaching the end of the buffer may go on in the next one.
    bool runs_on = !found.end_mark && words > 0 && bounds[found.count - 1] == found.length;
    size_t word = 0;
    if (carrying) {
      size_t stop = bounds[1];
      // Grown by a quarter at a time, with room for the readable bytes
      // behind it: a huge word costs little more than its own size.
      size_t needed = carried.size() + stop + kWordReadable;
      if (needed > carried.capacity()) carried.reserve(std::max(needed, carried.capacity() / 4 * 5));
      carried.insert(carried.end(), data, data + stop);
      if (runs_on && words == 1) {
        input.Consume(pending.size());
        continue;
      }
      finish_carried();
      word = 1;
    }
    size_t complete = runs_on ? words - 1 : words;
    batch.resize(std::max(batch.size(), complete + 1));
    size_t n = batch_size;
    for (; word < complete; ++word) {
      uint32_t first = bounds[2 * word];
      batch[n++] = std::string_view(data + first, bounds[2 * word + 1] - first);
    }
    batch_size = n;
    hand_over();  // Before `carried` is reused: the batch may point into it.
    if (carried.capacity() > kKeptCarry) std::vector<char>().swap(carried);
    if (runs_on) {
      carried.assign(data + bounds[found.count - 2], data + found.length);
      carrying = true;
    }
    if (found.end_mark) {
      input.MarkEnd();
      return;
    }
    input.Consume(pending.size());
  }
}

}  // namespace wortreg
