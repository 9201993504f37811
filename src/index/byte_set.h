// ByteSet: a set of byte strings, open addressing over one arena of key
// bytes. Made for the per-word hot path: a lookup of a present key costs one
// hash of its bytes, usually one probe and one memcmp, and never more than
// a bounded probe and a logarithmic search.
#ifndef WORTREG_INDEX_BYTE_SET_H_
#define WORTREG_INDEX_BYTE_SET_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "index/keyed_hash.h"
#include "index/large_allocator.h"

namespace wortreg {

// memcmp(a, b, n) == 0 for the short keys of the hot path, without a call.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  while (n >= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
    a += 8;
    b += 8;
    n -= 8;
  }
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The keyed hash of a run (see keyed_hash.h).
struct KeyedBytesHash {
  explicit KeyedBytesHash(uint64_t seed) : key(seed) {}
  uint64_t operator()(std::string_view bytes) const { return HashBytes(key, bytes); }
  HashKey key;
};

// A set of byte strings, open addressing over one arena of key bytes.
//
// A key lives in one of the kMaxProbe slots from its home slot (hash &
// mask) or, when all of those were taken when it came, in an ordered
// overflow set. Slots never empty, so a lookup that meets an empty slot
// within the window knows the key is absent, and one that finds the window
// full looks in the overflow set: whatever the hashes, a lookup costs at
// most kMaxProbe slot comparisons and a logarithmic search.
template <class Hash = KeyedBytesHash>
class BasicByteSet {
 public:
  explicit BasicByteSet(uint64_t seed) : hash_(seed), slots_(kInitialSlots) {}

  // Adds key unless present. Returns whether it was added.
  bool Insert(std::string_view key) { return InsertHashed(key, HashOf(key)); }

  // The two halves of Insert, so that a caller with many keys can fetch
  // their slots a few keys ahead of use: the hash of a key, which stays
  // as the set grows; where its slots lie; and Insert with the hash.
  uint64_t HashOf(std::string_view key) const { return hash_(key); }
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
  bool InsertHashed(std::string_view key, uint64_t hash) {
    Slot* slot = Probe(key, hash);
    if (slot == nullptr) {
      if (!overflow_.emplace(key).second) return false;
    } else {
      if (slot->offset != kEmpty) return false;
      slot->offset = arena_.size();
      slot->meta = Meta(key.size(), hash);
      arena_.append(key);
    }
    if (++count_ * 2 > slots_.size()) Grow();
    return true;
  }

  bool Contains(std::string_view key) const {
    const Slot* slot = const_cast<BasicByteSet*>(this)->Probe(key, hash_(key));
    return slot == nullptr ? overflow_.contains(key) : slot->offset != kEmpty;
  }

  size_t Count() const { return count_; }
  // How many keys found no slot near their home (for tests and benchmarks).
  size_t OverflowCount() const { return overflow_.size(); }

  // Empties the set, keeping its memory: a set used again costs no fresh
  // pages.
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    arena_.clear();
    overflow_.clear();
    count_ = 0;
  }

  // Makes room for `count` keys in all, holding `bytes` bytes, so that
  // adding them moves nothing.
  void Reserve(size_t count, size_t bytes) {
    size_t slots = slots_.size();
    while (slots / 2 < count) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
    arena_.reserve(bytes);
  }

 private:
  static constexpr size_t kInitialSlots = 1024;  // A power of two.
  static constexpr size_t kMaxProbe = 32;
  static constexpr uint64_t kEmpty = UINT64_MAX;

  // meta packs the key's length (up to 2^40 bytes) and 24 bits of its hash,
  // so one comparison rules out most keys that are not the one sought.
  struct Slot {
    uint64_t offset = kEmpty;  // Of the key in arena_.
    uint64_t meta = 0;
  };
  static uint64_t Meta(size_t length, uint64_t hash) {
    return (static_cast<uint64_t>(length) << 24) | (hash >> 40);
  }

  // The slot holding key, or the empty slot where it belongs, or nullptr
  // when the window is full of other keys.
  Slot* Probe(std::string_view key, uint64_t hash) {
    size_t mask = slots_.size() - 1;
    uint64_t meta = Meta(key.size(), hash);
    size_t i = hash & mask;
    for (size_t n = 0; n < kMaxProbe; ++n, i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.offset == kEmpty) return &slot;
      if (slot.meta == meta &&
          SameBytes(arena_.data() + slot.offset, key.data(), key.size())) {
        return &slot;
      }
    }
    return nullptr;
  }

  // Doubles the table.
  void Grow() { Rehash(slots_.size() * 2); }

  // Moves the keys to a table of `slots` slots; keys of the overflow set
  // move in where they fit. The keys' bytes stay where they are: only the
  // slots are made again.
  void Rehash(size_t slots) {
    LargeVector<Slot> old(slots);
    old.swap(slots_);
    std::set<std::string, std::less<>> old_overflow;
    old_overflow.swap(overflow_);
    for (const Slot& slot : old) {
      if (slot.offset == kEmpty) continue;
      std::string_view key = std::string_view(arena_).substr(slot.offset, slot.meta >> 24);
      Slot* place = Probe(key, hash_(key));
      if (place == nullptr) {
        overflow_.emplace(key);  // Its bytes in the arena are left unused.
      } else {
        *place = slot;
      }
    }
    for (const std::string& key : old_overflow) Place(key);
  }

  // Puts a key known to be absent in its place.
  void Place(std::string_view key) {
    uint64_t hash = hash_(key);
    Slot* slot = Probe(key, hash);
    if (slot == nullptr) {
      overflow_.emplace(key);
      return;
    }
    slot->offset = arena_.size();
    slot->meta = Meta(key.size(), hash);
    arena_.append(key);
  }

  Hash hash_;
  LargeVector<Slot> slots_;
  LargeString arena_;
  std::set<std::string, std::less<>> overflow_;
  size_t count_ = 0;
};

using ByteSet = BasicByteSet<>;

}  // namespace wortreg

#endif  // WORTREG_INDEX_BYTE_SET_H_
