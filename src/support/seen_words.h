// SeenWords: the set of words met so far in a run, asked once per word of
// the text, so it sits on the hot path.
//
// Words of up to 16 bytes, nearly all of them, are held zero-padded in
// 16-byte entries (unique, since words hold no NUL byte) and compared with
// one vector compare, so a lookup touches one cache line:
//  - a small direct-mapped cache of recently met words, 256 KiB, where most
//    words of a text are found, since most are frequent ones;
//  - behind it, an open-addressing table of all short words met.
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

class SeenWords {
 public:
  // Words hold no NUL byte, and the 16 bytes from a word's start may be
  // read even when it is shorter.
  static constexpr size_t kReadable = 16;

#ifdef __SSE2__
  SeenWords() : cache_(kCacheEntries), table_(kInitialTable) {}

  // Adds word unless it was met before. Returns whether it is new.
  bool Insert(std::string_view word) {
    if (word.size() > kReadable) return long_words_.Insert(word);
    Key key = PaddedKey(word);
    uint64_t hash = Hash(key);
    Key& cached = cache_[CacheSlot(hash)];
    if (Same(cached, key)) return false;
    cached = key;  // The most recent word of its cache entry.
    return InsertInTable(key, hash);
  }

 private:
  // A zero-padded word; all zero: an empty entry.
  struct Key {
    __m128i bytes;
  };
  static constexpr size_t kCacheEntries = 16384;  // Powers of two.
  static constexpr size_t kInitialTable = 4096;

  static size_t CacheSlot(uint64_t hash) { return (hash >> 32) & (kCacheEntries - 1); }

  static Key PaddedKey(std::string_view word) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.data()));
    return {_mm_and_si128(bytes, _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(word.size()))))};
  }
  static bool Same(Key a, Key b) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(a.bytes, b.bytes)) == 0xFFFF;
  }
  static bool Empty(Key a) { return Same(a, Key{_mm_setzero_si128()}); }
  static uint64_t Hash(Key key) {
    uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(key.bytes));
    uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(key.bytes, key.bytes)));
    uint64_t h = (lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full);
    return h ^ (h >> 29);
  }

  bool InsertInTable(Key key, uint64_t hash) {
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

  void Grow() {
    std::vector<Key> old(table_.size() * 2, Key{_mm_setzero_si128()});
    old.swap(table_);
    size_t mask = table_.size() - 1;
    for (Key key : old) {
      if (Empty(key)) continue;
      size_t i = Hash(key) & mask;
      while (!Empty(table_[i])) i = (i + 1) & mask;
      table_[i] = key;
    }
  }

  std::vector<Key> cache_;
  std::vector<Key> table_;
  size_t count_ = 0;
#else
  bool Insert(std::string_view word) { return long_words_.Insert(word); }

 private:
#endif
  ByteSet long_words_;
};

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_SEEN_WORDS_H_
