// ScanWords: the words of the whole input, for the program's main loop.
// It yields exactly the words ReadWord yields, one call after another, but
// hands each one over as a view into the read buffer instead of copying it,
// and classifies 16 bytes at a time where the processor allows.
#ifndef WORTREG_TEXT_WORD_SCANNER_H_
#define WORTREG_TEXT_WORD_SCANNER_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "text/input_text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wortreg {
namespace scanner_internal {

constexpr size_t kBlock = 16;
static_assert(kBlock <= InputText::kPadding);

// The classes of a buffer's bytes as bitmaps, bit i of word i / 64 for
// byte i, so that finding a word takes two bit searches instead of a test
// per byte. Bits behind the buffer's length are 0.
struct ByteMaps {
  std::vector<uint64_t> word_bytes;  // Letters and apostrophes.
  std::vector<uint64_t> letters;
  size_t length = 0;                 // Bytes before the end mark, if any.
  bool end_mark = false;             // A 0x1A byte ends the input here.
};

// Lower-cases the word bytes of the buffer in place and fills `maps`.
// Letters and the apostrophe (0x27) all have bit 0x20 set once lower-cased,
// and setting it changes only A-Z. Bytes up to kBlock behind the buffer
// are read and rewritten unchanged or lower-cased (which changes no class).
inline void MapBytes(char* data, size_t size, ByteMaps& maps) {
  size_t words = (size + 63) / 64;
  maps.word_bytes.assign(words, 0);
  maps.letters.assign(words, 0);
  maps.length = size;
  maps.end_mark = false;
  for (size_t i = 0; i < size; i += kBlock) {
    char* p = data + i;
    uint32_t word, letter, end;
#ifdef __SSE2__
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i x = _mm_or_si128(v, _mm_set1_epi8(0x20));
    // Signed compares: bytes from 0x80 up are negative and so no letters.
    __m128i is_letter = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)),
                                      _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
    __m128i is_word = _mm_or_si128(is_letter, _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_or_si128(v, _mm_and_si128(is_letter, _mm_set1_epi8(0x20))));
    word = static_cast<uint32_t>(_mm_movemask_epi8(is_word));
    letter = static_cast<uint32_t>(_mm_movemask_epi8(is_letter));
    end = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A))));
#else
    word = letter = end = 0;
    for (size_t k = 0; k < kBlock; ++k) {
      unsigned char c = static_cast<unsigned char>(p[k]);
      unsigned char lower = c | 0x20;
      bool is_letter = lower >= 'a' && lower <= 'z';
      if (is_letter) p[k] = static_cast<char>(lower);
      word |= static_cast<uint32_t>(is_letter || c == '\'') << k;
      letter |= static_cast<uint32_t>(is_letter) << k;
      end |= static_cast<uint32_t>(c == 0x1A) << k;
    }
#endif
    uint32_t valid = size - i >= kBlock ? 0xFFFFu : (1u << (size - i)) - 1;
    if ((end & valid) != 0) {  // Nothing from the end mark on is read.
      size_t at = i + static_cast<size_t>(__builtin_ctz(end & valid));
      valid = (1u << (at - i)) - 1;
      maps.length = at;
      maps.end_mark = true;
    }
    maps.word_bytes[i / 64] |= static_cast<uint64_t>(word & valid) << (i % 64);
    maps.letters[i / 64] |= static_cast<uint64_t>(letter & valid) << (i % 64);
    if (maps.end_mark) break;
  }
}

// The first position at or behind pos whose bit is set in `bits` (or clear,
// when `invert`), or `limit` if there is none before it.
template <bool invert>
inline size_t NextBit(const std::vector<uint64_t>& bits, size_t pos, size_t limit) {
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
inline void KeepWordsOnly(ByteMaps& maps) {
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

// Appends the positions of the first and of the last byte of every run of
// set bits in `bits` to `starts` and `lasts`. A run still going at `length`
// ends there.
inline void FindRuns(const std::vector<uint64_t>& bits, std::vector<uint32_t>& starts,
                     std::vector<uint32_t>& lasts) {
  uint64_t previous = 0;
  for (size_t k = 0; k < bits.size(); ++k) {
    uint64_t b = bits[k];
    uint64_t next = k + 1 < bits.size() ? bits[k + 1] & 1 : 0;
    uint64_t first = b & ~((b << 1) | previous);
    uint64_t last = b & ~((b >> 1) | (next << 63));
    uint32_t base = static_cast<uint32_t>(k * 64);
    for (; first != 0; first &= first - 1) starts.push_back(base + static_cast<uint32_t>(__builtin_ctzll(first)));
    for (; last != 0; last &= last - 1) lasts.push_back(base + static_cast<uint32_t>(__builtin_ctzll(last)));
    previous = b >> 63;
  }
}

}  // namespace scanner_internal

// Calls on_words(std::span<const std::string_view>) with the words of
// `input`, lower-cased, in order, a batch at a time (the words of one
// buffer), until the end of the input. The views are valid only during the
// call, and the 16 bytes from a view's start may be read even when it is
// shorter. Read failures raise EInOutError, as ReadWord's do; words not yet
// handed over then are lost.
template <class OnWords>
void ScanWords(InputText& input, OnWords&& on_words) {
  using namespace scanner_internal;
  ByteMaps maps;
  std::vector<uint32_t> starts, lasts;
  std::vector<std::string_view> batch;
  std::vector<char> carried;  // A word that runs on past the end of a buffer.
  bool carrying = false;
  // The carried word is complete; it goes first into the batch.
  auto finish_carried = [&] {
    size_t length = carried.size();
    carried.resize(length + kBlock, 0);  // The readable bytes behind the view.
    batch.emplace_back(carried.data(), length);
    carrying = false;
  };
  auto hand_over = [&] {
    if (!batch.empty()) on_words(std::span<const std::string_view>(batch));
    batch.clear();
  };
  for (;;) {
    std::span<char> pending = input.PendingForRewrite();
    if (pending.empty()) {
      if (carrying) finish_carried();
      hand_over();
      return;
    }
    MapBytes(pending.data(), pending.size(), maps);
    const char* data = pending.data();
    const size_t length = maps.length;
    if (carrying) {
      size_t stop = NextBit<true>(maps.word_bytes, 0, length);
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
    starts.clear();
    lasts.clear();
    FindRuns(maps.word_bytes, starts, lasts);
    // A word reaching the end of the buffer may go on in the next one.
    bool runs_on = !maps.end_mark && !lasts.empty() && lasts.back() + 1 == length;
    size_t complete = runs_on ? starts.size() - 1 : starts.size();
    for (size_t i = 0; i < complete; ++i) {
      batch.emplace_back(data + starts[i], lasts[i] - starts[i] + 1);
    }
    hand_over();  // Before `carried` is reused: the batch may point into it.
    if (runs_on) {
      carried.assign(data + starts.back(), data + length);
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

#endif  // WORTREG_TEXT_WORD_SCANNER_H_
