// The pieces the word sets share for words of up to 32 bytes, nearly all
// words of a text: the words zero-padded to 16 or 32 bytes (unique, since
// words hold no NUL byte) and compared a block of 16 at a time, their keyed
// hash, and a small direct-mapped cache of recently met words, where most
// words of a text are found, since most are frequent ones.
#ifndef WORTREG_INDEX_PADDED_WORDS_H_
#define WORTREG_INDEX_PADDED_WORDS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/keyed_hash.h"
#include "index/large_allocator.h"
#include "support/bytes16.h"
#include "text/word_bytes.h"

namespace wortreg {

// A word of up to 16 * kBlocks bytes, zero-padded; all zero: no word.
template <size_t kBlocks>
struct PaddedWord {
  static constexpr size_t kMaxLength = 16 * kBlocks;
  static_assert(kMaxLength <= kWordReadable && kMaxLength <= 32);

  Bytes16 part[kBlocks];

  // REQUIRES: word.size() <= kMaxLength, and kWordReadable bytes from its
  // start may be read.
  static PaddedWord Of(std::string_view word) {
    PaddedWord padded;
    for (size_t b = 0; b < kBlocks; ++b) {
      padded.part[b] = Load16(word.data() + 16 * b) & Load16(kKeepBytes + 32 + 16 * b - word.size());
    }
    return padded;
  }
  bool Same(const PaddedWord& other) const { return Same16(part, other.part); }
  bool Empty() const { return Same(PaddedWord{}); }

  struct Less {
    bool operator()(const PaddedWord& a, const PaddedWord& b) const {
      return std::memcmp(&a, &b, sizeof(PaddedWord)) < 0;
    }
  };

 private:
  // The 16 bytes from kKeepBytes + 32 - n keep the first n bytes of a
  // block (none for n <= 0, all for n >= 16): one load per block instead
  // of spreading the length over a register.
  alignas(64) static constexpr unsigned char kKeepBytes[64] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

// The keyed hash of a run over padded words (see keyed_hash.h).
struct KeyedBlockHash {
  explicit KeyedBlockHash(uint64_t seed) : key(seed) {}
  template <size_t kBlocks>
  uint64_t operator()(const Bytes16 (&part)[kBlocks]) const {
    uint64_t h = FoldedProduct(key.a ^ kBlocks, key.b);
    for (size_t b = 0; b < kBlocks; ++b) {
      uint64_t lo = LowHalf(part[b]);
      uint64_t hi = HighHalf(part[b]);
      h = HashBlock(key, h, lo, hi);
    }
    return Finish(h);
  }
  HashKey key;
};

// A direct-mapped cache of kEntries recently met words. A word it holds
// was met before; one it does not may have been.
template <size_t kBlocks, size_t kEntries>
class RecentWords {
 public:
  using Word = PaddedWord<kBlocks>;

  explicit RecentWords(uint64_t seed) : quick_key_(seed ^ 0x6A09E667F3BCC909ull), entries_(kEntries) {}

  // Whether word is in the cache; it is there from now on.
  bool Met(const Word& word) {
    Word& entry = EntryOf(word);
    bool met = entry.Same(word);
    entry = word;  // The most recent word of its entry (a store with no branch).
    return met;
  }
  bool Contains(const Word& word) const { return const_cast<RecentWords*>(this)->EntryOf(word).Same(word); }
  void Put(const Word& word) { EntryOf(word) = word; }
  void Clear() { std::fill(entries_.begin(), entries_.end(), Word{}); }

 private:
  // The cache is placed by a shorter hash than the tables: most words are
  // found here, and only a miss pays for the whole one. (Words that share
  // an entry only miss more often.) One keyed multiply per block, folded:
  // enough to spread words over the cache, not to place them in a table.
  Word& EntryOf(const Word& word) {
    uint64_t h = 0;
    for (size_t b = 0; b < kBlocks; ++b) {
      uint64_t lo = LowHalf(word.part[b]);
      uint64_t hi = HighHalf(word.part[b]);
      h = FoldedProduct(lo ^ quick_key_.a ^ h, hi ^ quick_key_.b);
    }
    return entries_[(h >> 20) & (kEntries - 1)];
  }

  HashKey quick_key_;
  LargeVector<Word> entries_;  // On a large page of its own: it is all touched.
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_PADDED_WORDS_H_
