// SeenWords: the set of words met so far in a run, asked once per word of
// the text, so it sits on the hot path.
//
// Words of up to 32 bytes, nearly all of them, are held zero-padded in
// entries of 16 or 32 bytes (unique, since words hold no NUL byte) and
// compared with vector compares, so that a lookup touches one cache line:
//  - a small direct-mapped cache of recently met words, where most words of
//    a text are found, since most are frequent ones;
//  - behind it, an open-addressing table of all words of that size met.
// Longer words go to a ByteSet.
#ifndef WORTREG_SUPPORT_SEEN_WORDS_H_
#define WORTREG_SUPPORT_SEEN_WORDS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/byte_set.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wortreg {

#ifdef __SSE2__
// The set of words of up to 16 * kBlocks bytes.
template <size_t kBlocks, size_t kCacheEntries>
class PaddedWordSet {
 public:
  static constexpr size_t kMaxLength = 16 * kBlocks;

  PaddedWordSet() : cache_(kCacheEntries), table_(kInitialTable) {}

  // word.size() <= kMaxLength, and kMaxLength bytes from its start may be
  // read. Adds word unless it was met before; returns whether it is new.
  bool Insert(std::string_view word) {
    Key key = PaddedKey(word);
    uint64_t hash = Hash(key);
    Key& cached = cache_[(hash >> 32) & (kCacheEntries - 1)];
    if (Same(cached, key)) return false;
    cached = key;  // The most recent word of its cache entry.
    size_t mask = table_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      if (Same(table_[i], key)) return false;
      if (Empty(table_[i])) {
        table_[i] = key;
        if (++count_ * 2 > table_.size()) Grow();
        return true;
      }
    }
  }

 private:
  static constexpr size_t kInitialTable = 4096;  // Powers of two.

  // A zero-padded word; all zero: an empty entry.
  struct Key {
    __m128i part[kBlocks];
  };

  static Key PaddedKey(std::string_view word) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    Key key;
    for (size_t b = 0; b < kBlocks; ++b) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.data() + 16 * b));
      __m128i left = _mm_set1_epi8(static_cast<char>(static_cast<int>(word.size()) - 16 * static_cast<int>(b)));
      key.part[b] = _mm_and_si128(bytes, _mm_cmplt_epi8(index, left));
    }
    return key;
  }
  static bool Same(const Key& a, const Key& b) {
    __m128i equal = _mm_cmpeq_epi8(a.part[0], b.part[0]);
    for (size_t i = 1; i < kBlocks; ++i) {
      equal = _mm_and_si128(equal, _mm_cmpeq_epi8(a.part[i], b.part[i]));
    }
    return _mm_movemask_epi8(equal) == 0xFFFF;
  }
  static bool Empty(const Key& a) { return Same(a, Key{}); }
  static uint64_t Hash(const Key& key) {
    uint64_t h = 0;
    for (size_t b = 0; b < kBlocks; ++b) {
      uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(key.part[b]));
      uint64_t hi = static_cast<uint64_t>(
          _mm_cvtsi128_si64(_mm_unpackhi_epi64(key.part[b], key.part[b])));
      h = (h ^ lo) * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full;
    }
    return h ^ (h >> 29);
  }

  void Grow() {
    std::vector<Key> old(table_.size() * 2, Key{});
    old.swap(table_);
    size_t mask = table_.size() - 1;
    for (const Key& key : old) {
      if (Empty(key)) continue;
      size_t i = Hash(key) & mask;
      while (!Empty(table_[i])) i = (i + 1) & mask;
      table_[i] = key;
    }
  }

  std::vector<Key> cache_;
  std::vector<Key> table_;
  size_t count_ = 0;
};
#endif

class SeenWords {
 public:
  // Words hold no NUL byte, and the 32 bytes from a word's start may be
  // read even when it is shorter.
  static constexpr size_t kReadable = 32;

  // Adds word unless it was met before. Returns whether it is new.
  bool Insert(std::string_view word) {
#ifdef __SSE2__
    if (word.size() <= short_words_.kMaxLength) return short_words_.Insert(word);
    if (word.size() <= medium_words_.kMaxLength) return medium_words_.Insert(word);
#endif
    return long_words_.Insert(word);
  }

 private:
#ifdef __SSE2__
  PaddedWordSet<1, 16384> short_words_;  // 256 KiB of cache.
  PaddedWordSet<2, 4096> medium_words_;  // 128 KiB of cache.
#endif
  ByteSet long_words_;
};

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_SEEN_WORDS_H_
