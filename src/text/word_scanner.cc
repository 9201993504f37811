#include "text/word_scanner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wortreg {
namespace {


constexpr size_t kBlock = 16;
// Whole 64-byte chunks are classified, so up to 63 bytes behind a buffer
// are read; and a word's readable bytes may run past the buffer's end.
static_assert(64 <= BufferedInput::kPadding && kWordReadable <= BufferedInput::kPadding);

// The classes of a buffer's bytes as bitmaps, bit i of word i / 64 for
// byte i, so that finding a word takes two bit searches instead of a test
// per byte. Bits behind the buffer's length are 0.
struct ByteMaps {
  std::vector<uint64_t> word_bytes;  // Letters and apostrophes.
  std::vector<uint64_t> letters;
  size_t length = 0;                 // Bytes before the end mark, if any.
  bool end_mark = false;             // A 0x1A byte ends the input here.
};

// Classifies the 16 bytes at p, lower-casing its letters in place: bit i of
// *word, *letter and *end tells whether byte i is a word byte, a letter or
// the end mark.
void ClassifyBlock(char* p, uint64_t* word, uint64_t* letter, uint64_t* end) {
#ifdef __SSE2__
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i x = _mm_or_si128(v, _mm_set1_epi8(0x20));
  // Signed compares: bytes from 0x80 up are negative and so no letters.
  __m128i is_letter = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)),
                                    _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
  __m128i is_word = _mm_or_si128(is_letter, _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                   _mm_or_si128(v, _mm_and_si128(is_letter, _mm_set1_epi8(0x20))));
  *word = static_cast<uint32_t>(_mm_movemask_epi8(is_word));
  *letter = static_cast<uint32_t>(_mm_movemask_epi8(is_letter));
  *end = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A))));
#else
  *word = *letter = *end = 0;
  for (size_t k = 0; k < kBlock; ++k) {
    unsigned char c = static_cast<unsigned char>(p[k]);
    unsigned char lower = c | 0x20;
    bool is_letter = lower >= 'a' && lower <= 'z';
    if (is_letter) p[k] = static_cast<char>(lower);
    *word |= static_cast<uint64_t>(is_letter || c == '\'') << k;
    *letter |= static_cast<uint64_t>(is_letter) << k;
    *end |= static_cast<uint64_t>(c == 0x1A) << k;
  }
#endif
}

// Lower-cases the letters of the buffer in place and fills `maps`, 64
// bytes at a time. Letters and the apostrophe (0x27) all have bit 0x20 set
// once lower-cased, and setting it changes only A-Z. Up to 63 bytes behind
// the buffer are read and may be lower-cased; their bits are cleared.
void MapBytes(char* data, size_t size, ByteMaps& maps) {
  size_t chunks = (size + 63) / 64;
  maps.word_bytes.resize(chunks);
  maps.letters.resize(chunks);
  maps.length = size;
  maps.end_mark = false;
  for (size_t k = 0; k < chunks; ++k) {
    uint64_t word = 0, letter = 0, end = 0;
    for (size_t b = 0; b < 4; ++b) {
      uint64_t w, l, e;
      ClassifyBlock(data + 64 * k + kBlock * b, &w, &l, &e);
      word |= w << (kBlock * b);
      letter |= l << (kBlock * b);
      end |= e << (kBlock * b);
    }
    size_t left = size - 64 * k;
    uint64_t valid = left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
    if ((end & valid) != 0) {  // Nothing from the end mark on is read.
      size_t at = static_cast<size_t>(__builtin_ctzll(end & valid));
      valid = (uint64_t{1} << at) - 1;
      maps.length = 64 * k + at;
      maps.end_mark = true;
      maps.word_bytes.resize(k + 1);
      maps.letters.resize(k + 1);
    }
    maps.word_bytes[k] = word & valid;
    maps.letters[k] = letter & valid;
    if (maps.end_mark) break;
  }
}

// The first position at or behind pos whose bit is set in `bits` (or clear,
// when `invert`), or `limit` if there is none before it.
template <bool invert>
size_t NextBit(const std::vector<uint64_t>& bits, size_t pos, size_t limit) {
  if (pos >= limit) return limit;
  size_t i = pos / 64;
  uint64_t m = (invert ? ~bits[i] : bits[i]) & (~uint64_t{0} << (pos % 64));
  while (m == 0) {
    if (++i >= bits.size()) return limit;
    m = invert ? ~bits[i] : bits[i];
  }
  size_t found = i * 64 + static_cast<size_t>(__builtin_ctzll(m));
  return found < limit ? found : limit;
}

// Turns maps.word_bytes into the bytes of words: a word is a run of word
// bytes from its first letter on, so the apostrophes in front of a run's
// first letter (all of a run without letters) are cleared. Adding a run's
// first bit to the apostrophe bits carries through exactly the apostrophes
// it starts with.
void KeepWordsOnly(ByteMaps& maps) {
  uint64_t previous = 0;  // Word-byte bit 63 of the chunk before.
  unsigned char leading = 0;  // The chunk before ended in leading apostrophes.
  for (size_t k = 0; k < maps.word_bytes.size(); ++k) {
    uint64_t word = maps.word_bytes[k];
    uint64_t apostrophes = word & ~maps.letters[k];
    uint64_t run_starts = word & ~((word << 1) | previous);
    uint64_t first = (run_starts & apostrophes) | leading;
    uint64_t sum;
    leading = __builtin_add_overflow(apostrophes, first, &sum) ? 1 : 0;
    maps.word_bytes[k] = word & ~((sum ^ apostrophes) & apostrophes);
    previous = word >> 63;
  }
}

// Writes the positions of the first and of the last byte of every run of
// set bits in `bits` to `starts` and `lasts`, which have room for one per
// two bits, and returns the number of runs. A run still going at the end of
// `bits` ends there.
size_t FindRuns(const std::vector<uint64_t>& bits, uint32_t* starts, uint32_t* lasts) {
  uint64_t previous = 0;
  size_t n_starts = 0, n_lasts = 0;
  for (size_t k = 0; k < bits.size(); ++k) {
    uint64_t b = bits[k];
    uint64_t next = k + 1 < bits.size() ? bits[k + 1] & 1 : 0;
    uint64_t first = b & ~((b << 1) | previous);
    uint64_t last = b & ~((b >> 1) | (next << 63));
    uint32_t base = static_cast<uint32_t>(k * 64);
    for (; first != 0; first &= first - 1) {
      starts[n_starts++] = base + static_cast<uint32_t>(__builtin_ctzll(first));
    }
    for (; last != 0; last &= last - 1) {
      lasts[n_lasts++] = base + static_cast<uint32_t>(__builtin_ctzll(last));
    }
    previous = b >> 63;
  }
  return n_starts;
}

}  // namespace

void ScanWords(BufferedInput& input, const std::function<void(WordBatch)>& on_words) {
  ScanWordsInBuffers(input, [&](WordBatch words, std::string_view) { on_words(words); });
}

void ScanWordsInBuffers(BufferedInput& input,
                        const std::function<void(WordBatch, std::string_view buffer)>& on_words) {
  ByteMaps maps;
  std::vector<uint32_t> starts, lasts;
  std::vector<std::string_view> batch;  // The first batch_size entries count.
  size_t batch_size = 0;
  std::vector<char> carried;  // A word that runs on past the end of a buffer.
  constexpr size_t kKeptCarry = size_t{1} << 20;  // More is freed once handed over.
  bool carrying = false;
  // The carried word is complete; it goes first into the batch.
  auto finish_carried = [&] {
    size_t length = carried.size();
    carried.resize(length + kWordReadable, 0);  // The readable bytes behind the view.
    if (batch.empty()) batch.resize(1);
    batch[0] = std::string_view(carried.data(), length);
    batch_size = 1;
    carrying = false;
  };
  std::string_view buffer;
  auto hand_over = [&] {
    if (batch_size > 0) on_words(WordBatch(batch.data(), batch_size), buffer);
    batch_size = 0;
  };
  for (;;) {
    std::span<char> pending = input.PendingForRewrite();
    if (pending.empty()) {
      buffer = {};
      if (carrying) finish_carried();
      hand_over();
      return;
    }
    MapBytes(pending.data(), pending.size(), maps);
    const char* data = pending.data();
    const size_t length = maps.length;
    buffer = std::string_view(data, length);
    if (carrying) {
      size_t stop = NextBit<true>(maps.word_bytes, 0, length);
      // Grown by a quarter at a time, with room for the readable bytes
      // behind it: a huge word costs little more than its own size.
      size_t needed = carried.size() + stop + kWordReadable;
      if (needed > carried.capacity()) carried.reserve(std::max(needed, carried.capacity() / 4 * 5));
      carried.insert(carried.end(), data, data + stop);
      if (stop == length && !maps.end_mark) {
        input.Consume(pending.size());
        continue;
      }
      finish_carried();
      for (size_t i = 0; i < stop; ++i) {  // Taken by the carried word.
        maps.word_bytes[i / 64] &= ~(uint64_t{1} << (i % 64));
      }
    }
    KeepWordsOnly(maps);
    // Runs are at least one bit and one gap apart.
    starts.resize(maps.word_bytes.size() * 32 + 1);
    lasts.resize(starts.size());
    batch.resize(starts.size() + 1);  // Room behind a carried word.
    size_t runs = FindRuns(maps.word_bytes, starts.data(), lasts.data());
    // A word reaching the end of the buffer may go on in the next one.
    bool runs_on = !maps.end_mark && runs > 0 && lasts[runs - 1] + 1 == length;
    size_t complete = runs_on ? runs - 1 : runs;
    size_t n = batch_size;
    for (size_t i = 0; i < complete; ++i) {
      batch[n++] = std::string_view(data + starts[i], lasts[i] - starts[i] + 1);
    }
    batch_size = n;
    hand_over();  // Before `carried` is reused: the batch may point into it.
    if (carried.capacity() > kKeptCarry) std::vector<char>().swap(carried);
    if (runs_on) {
      carried.assign(data + starts[runs - 1], data + length);
      carrying = true;
    }
    if (maps.end_mark) {
      input.MarkEnd();
      return;
    }
    input.Consume(pending.size());
  }
}

}  // namespace wortreg
