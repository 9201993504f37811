// SeenWords: the set of words met so far in a run, asked once per word of
// the text, so it sits on the hot path.
//
// Words of up to 32 bytes, nearly all of them, are held padded (see
// padded_words.h), so that a lookup touches one cache line: first in a
// cache of recent words, then in an open-addressing table of all words of
// that size met. Longer words go to a ByteSet.
#ifndef WORTREG_INDEX_SEEN_WORDS_H_
#define WORTREG_INDEX_SEEN_WORDS_H_

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "index/byte_set.h"
#include "index/keyed_hash.h"
#include "index/large_allocator.h"
#include "index/padded_words.h"
#include "text/word_bytes.h"

namespace wortreg {

// The set of words of up to 16 * kBlocks bytes. Like ByteSet, a key lives
// within kMaxProbe slots of its home or in an ordered overflow set, so a
// lookup never costs more than a bounded probe and a logarithmic search.
// A set that forgets, once full, holds a word in one of four slots, a
// cache line of words of up to 16 bytes: a new word goes first, and pushes
// out the one put there longest ago.
template <size_t kBlocks, size_t kCacheEntries, class Hash = KeyedBlockHash>
class PaddedWordSet {
 public:
  static constexpr size_t kMaxLength = 16 * kBlocks;

  // `expected`: about how many words will come (up to a few million); the
  // table starts with room for them. A set of `most_slots` forgets: it
  // grows up to them, and once they are three quarters full, a word it
  // puts in pushes out the oldest of its four slots, so that it may call a
  // word new that was met before, but never the other way round. Its
  // memory stays bounded; it forgets nothing while the words fit, and then
  // one word at a time, those met longest ago first: a word met again after
  // a while is still there more often than in a set that empties once full
  // (bench/README.md).
  explicit PaddedWordSet(uint64_t seed, size_t expected = 0, size_t most_slots = SIZE_MAX)
      : hash_(seed),
        cache_(seed),
        table_(TableFor(expected, most_slots)),
        shift_(HomeShift(table_.size())),
        most_slots_(most_slots) {}

  // word.size() <= kMaxLength <= kWordReadable, and kWordReadable bytes
  // from its start may be read. Adds word unless it was met before; returns whether it is new.
  bool Insert(std::string_view word) {
    uint64_t hash;
    return !Cached(word, &hash) && InsertHashed(word, hash);
  }

  // The two halves of Insert, so that a caller can ask the cache for many
  // words and then fetch the table slots of the misses ahead of use.
  // Cached: whether word is in the cache of recent words, where it is put
  // if not. A word in the cache was met before; one that is not may have
  // been. HashOf: its hash for the table.
  bool Cached(std::string_view word) { return cache_.Met(Key::Of(word)); }
  uint64_t HashOf(std::string_view word) const { return hash_(Key::Of(word).part); }
  bool Cached(std::string_view word, uint64_t* hash) {
    if (Cached(word)) return true;
    *hash = HashOf(word);
    return false;
  }
  // Whether word is in the cache, which stays as it is.
  bool InCache(std::string_view word) const { return cache_.Contains(Key::Of(word)); }
  // Whether word, of the hash HashOf gave, is in the set; if so, it goes
  // to the cache.
  bool ContainsHashed(std::string_view word, uint64_t hash) {
    Key key = Key::Of(word);
    bool found;
    if (full_) {
      Key* ways = WaysOf(hash);
      found = ways[0].Same(key) || ways[1].Same(key) || ways[2].Same(key) || ways[3].Same(key);
    } else {
      Key* slot = Probe(key, hash);
      found = slot == nullptr ? overflow_.contains(key) : !slot->Empty();
    }
    if (found) cache_.Put(key);
    return found;
  }
  // Starts loading the table slots a word of this hash is looked for in.
  void Prefetch(uint64_t hash) const {
    __builtin_prefetch(&table_[hash >> shift_]);
  }
  // Adds word, of the hash HashOf gave, unless it was met before; returns
  // whether it is new.
  bool InsertHashed(std::string_view word, uint64_t hash) {
    Key key = Key::Of(word);
    if (full_) return InsertFull(key, hash);
    Key* slot = Probe(key, hash);
    if (slot == nullptr) {
      if (!overflow_.insert(key).second) return false;
    } else {
      if (!slot->Empty()) return false;
      *slot = key;
    }
    if (++count_ * 4 > std::min(table_.size(), most_slots_) * 3) {  // Three quarters full.
      if (table_.size() < most_slots_) {
        Grow();
      } else {
        Fill();
      }
    }
    return true;
  }

  // How many words found no slot near their home (for tests and benchmarks).
  size_t OverflowCount() const { return overflow_.size(); }

  // Empties the set and its cache, keeping their memory.
  void Clear() {
    cache_.Clear();
    Forget();
  }

 private:
  static constexpr size_t kInitialTable = 4096;  // Powers of two.
  static constexpr size_t kSmallestTable = 4;    // Of a set that forgets early.
  static constexpr size_t kMaxProbe = 32;

  // Empties the table. The cache may keep its words: each was met before,
  // and so is new to the set no more.
  void Forget() {
    std::fill(table_.begin(), table_.end(), Key{});
    overflow_.clear();
    count_ = 0;
    full_ = false;
  }

  // The slots for `expected` words, as many as growing would give; for a
  // set that forgets before the usual start, those it forgets at.
  static size_t TableFor(size_t expected, size_t most_slots) {
    if (most_slots < kInitialTable) return std::max(kSmallestTable, std::bit_ceil(most_slots));
    size_t slots = kInitialTable;
    while (slots / 4 * 3 < expected) slots *= 2;
    return slots;
  }

  using Key = PaddedWord<kBlocks>;
  using KeyLess = typename Key::Less;

  // InsertHashed of a full set that forgets: key is in the four slots of
  // its home, or goes first there.
  bool InsertFull(const Key& key, uint64_t hash) {
    Key* ways = WaysOf(hash);
    if (ways[0].Same(key) || ways[1].Same(key) || ways[2].Same(key) || ways[3].Same(key)) return false;
    PutFirst(ways, key);
    return true;
  }
  // The set that forgets is full: its words move to the four slots of their
  // homes, those beyond four of a home are forgotten.
  void Fill() {
    LargeVector<Key> old(table_.size(), Key{});
    old.swap(table_);
    full_ = true;
    for (const Key& key : old) {
      if (!key.Empty()) Place(key);
    }
    for (const Key& key : overflow_) Place(key);
    overflow_.clear();
  }
  // The four slots a word of this hash may stand in, in a full set.
  Key* WaysOf(uint64_t hash) { return &table_[(hash >> shift_) & ~size_t{3}]; }
  static void PutFirst(Key* ways, const Key& key) {
    ways[3] = ways[2];
    ways[2] = ways[1];
    ways[1] = ways[0];
    ways[0] = key;
  }

  // The slot holding key, or the empty slot where it belongs, or nullptr
  // when the window is full of other keys.
  Key* Probe(const Key& key, uint64_t hash) {
    size_t mask = table_.size() - 1;
    size_t i = static_cast<size_t>(hash >> shift_);
    for (size_t n = 0; n < kMaxProbe; ++n, i = (i + 1) & mask) {
      if (table_[i].Same(key) || table_[i].Empty()) return &table_[i];
    }
    return nullptr;
  }

  // Doubles the table; keys of the overflow set move in where they fit.
  void Grow() {
    LargeVector<Key> old(table_.size() * 2, Key{});
    old.swap(table_);
    shift_ = HomeShift(table_.size());
    std::set<Key, KeyLess> old_overflow;
    old_overflow.swap(overflow_);
    for (const Key& key : old) {
      if (!key.Empty()) Place(key);
    }
    for (const Key& key : old_overflow) Place(key);
  }
  void Place(const Key& key) {
    if (full_) {
      PutFirst(WaysOf(hash_(key.part)), key);
      return;
    }
    Key* slot = Probe(key, hash_(key.part));
    if (slot != nullptr) {
      *slot = key;
    } else {
      overflow_.insert(key);
    }
  }

  Hash hash_;
  RecentWords<kBlocks, kCacheEntries> cache_;
  LargeVector<Key> table_;
  bool full_ = false;  // Of a set that forgets: its words in four slots a home.
  int shift_;  // 64 less the bits of a home.
  std::set<Key, KeyLess> overflow_;
  size_t count_ = 0;
  size_t most_slots_;
};

class SeenWords {
 public:
  // `seed` keys the hashes: a fresh random one for every run. The set
  // starts with room for `expected` words of up to 16 bytes: growing it
  // step by step touches twice the memory it ends with, and fresh memory
  // costs more than the words' lookups.
  explicit SeenWords(uint64_t seed, size_t expected = 0)
      : short_words_(seed, expected),
        medium_words_(seed ^ 0x5157A1F0C3D2E1B4ull),
        long_words_(seed ^ 0x2B992DDFA23249D6ull) {}

  // A set that forgets (see PaddedWordSet) once its words of up to 16
  // bytes fill `most_slots`, or those of 17 to 32 bytes a quarter of that.
  // Words of more stay (they are rare).
  struct Forgetting {
    size_t most_slots;
  };
  SeenWords(uint64_t seed, Forgetting bound)
      : short_words_(seed, 0, bound.most_slots),
        medium_words_(seed ^ 0x5157A1F0C3D2E1B4ull, 0, std::max<size_t>(bound.most_slots / 4, 1)),
        long_words_(seed ^ 0x2B992DDFA23249D6ull) {}

  // Empties the set, keeping its memory.
  void Clear() {
    short_words_.Clear();
    medium_words_.Clear();
    long_words_.Clear();
  }

  // Adds word unless it was met before. Returns whether it is new. Words
  // hold no NUL byte, and kWordReadable bytes from a word's start may be
  // read even when it is shorter (as the scanner hands words over).
  bool Insert(std::string_view word) {
    if (word.size() <= short_words_.kMaxLength) return short_words_.Insert(word);
    if (word.size() <= medium_words_.kMaxLength) return medium_words_.Insert(word);
    return long_words_.Insert(word);
  }

  // Insert for each word of the batch, in order, calling on_new(word) for
  // each new one, in order. The same outcome as one Insert after another,
  // but faster on a large vocabulary: first every word is asked of the
  // caches, then the misses go to the tables, each table slot fetched a
  // few words ahead, so that the memory waits overlap. (A word found in a
  // cache was met before: earlier in the text, or earlier in the batch,
  // where its miss is handled before it.) If on_new throws, the batch ends
  // there.
  template <class OnNew>
  void InsertBatch(WordBatch words, OnNew&& on_new) {
    WalkBatch<true>(words, on_new);
  }
  // InsertBatch for words that are seldom recent, such as those the set of
  // another thread kept as met first: straight to the tables, past the
  // caches, whose look-ups would cost more than they find. The caches take
  // none of them in.
  template <class OnNew>
  void InsertBatchPastCaches(WordBatch words, OnNew&& on_new) {
    misses_.resize(words.size());
    for (size_t i = 0; i < words.size(); ++i) misses_[i].word = i;
    ProbeMisses<true>(words, words.size(), on_new);
  }

  // Appends to `unknown` the words of the batch not in the set, in order.
  // Adds nothing to the set (its caches of recent words take in words
  // found), so that it can tell which words of a later stretch of the text
  // are met there before they were met here.
  void Unknown(WordBatch words, std::vector<std::string_view>& unknown) {
    WalkBatch<false>(words, [&](std::string_view word) { unknown.push_back(word); });
  }

 private:
  // How many misses ahead a table slot is fetched: enough to cover a trip
  // to memory, few enough that the fetches do not queue.
  static constexpr size_t kAhead = 8;
  struct Miss {
    size_t word;  // Its number in the batch.
    uint64_t hash;
  };
  bool InsertMiss(std::string_view word, uint64_t hash) {
    if (word.size() <= short_words_.kMaxLength) return short_words_.InsertHashed(word, hash);
    if (word.size() <= medium_words_.kMaxLength) return medium_words_.InsertHashed(word, hash);
    return long_words_.Insert(word);
  }
  // The walk of a batch that InsertBatch and Unknown share: the caches
  // first, then the misses in the tables. Calls each(word) for the words
  // that are new (kInsert: they go in) or absent (the set stays as it is),
  // in order.
  template <bool kInsert, class Each>
  void WalkBatch(WordBatch words, Each&& each) {
    // Every word leaves a record, which counts only where the cache missed:
    // with no branch on the outcome, the loads of many words' entries are
    // under way at once (most words hit, but which is past predicting).
    misses_.resize(words.size());
    size_t missed = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      std::string_view word = words[i];
      bool known;
      if (word.size() <= short_words_.kMaxLength) {
        known = kInsert ? short_words_.Cached(word) : short_words_.InCache(word);
      } else if (word.size() <= medium_words_.kMaxLength) {
        known = kInsert ? medium_words_.Cached(word) : medium_words_.InCache(word);
      } else {
        known = false;
      }
      misses_[missed].word = i;
      missed += !known;
    }
    ProbeMisses<kInsert>(words, missed, each);
  }
  // The tables' half of the walk, for the first `missed` records of
  // misses_, each slot fetched kAhead misses ahead.
  template <bool kInsert, class Each>
  void ProbeMisses(WordBatch words, size_t missed, Each&& each) {
    for (size_t m = 0; m < std::min(kAhead, missed); ++m) Hash(words, misses_[m]);
    for (size_t m = 0; m < missed; ++m) {
      if (m + kAhead < missed) Hash(words, misses_[m + kAhead]);
      std::string_view word = words[misses_[m].word];
      if (kInsert ? InsertMiss(word, misses_[m].hash) : !ContainsMiss(word, misses_[m].hash)) each(word);
    }
  }
  // Hashes a missed word for its table, and starts loading its slots.
  void Hash(WordBatch words, Miss& miss) const {
    std::string_view word = words[miss.word];
    if (word.size() <= short_words_.kMaxLength) {
      miss.hash = short_words_.HashOf(word);
      short_words_.Prefetch(miss.hash);
    } else if (word.size() <= medium_words_.kMaxLength) {
      miss.hash = medium_words_.HashOf(word);
      medium_words_.Prefetch(miss.hash);
    }
  }
  bool ContainsMiss(std::string_view word, uint64_t hash) {
    if (word.size() <= short_words_.kMaxLength) return short_words_.ContainsHashed(word, hash);
    if (word.size() <= medium_words_.kMaxLength) return medium_words_.ContainsHashed(word, hash);
    return long_words_.Contains(word);
  }
  std::vector<Miss> misses_;  // Of the batch at hand.
  PaddedWordSet<1, 16384> short_words_;  // 256 KiB of cache (bench/README.md).
  PaddedWordSet<2, 4096> medium_words_;  // 128 KiB of cache.
  ByteSet long_words_;
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_SEEN_WORDS_H_
