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
#include "index/length_prefix.h"
#include "index/tagged_slots.h"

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
// A key lives within a window of slots from its home (tagged_slots.h) or,
// when all of those were taken when it came, in an ordered overflow set,
// where a lookup that finds the window full looks: whatever the hashes, a
// lookup costs at most a window of slot comparisons and a logarithmic
// search.
// kTagBits: the bits of a key's hash its slot keeps (see Slot); fewer only
// in tests, so that a small table grows past them.
template <class Hash = KeyedBytesHash, int kTagBits = 24>
class BasicByteSet {
 public:
  explicit BasicByteSet(uint64_t seed) : hash_(seed), slots_(kInitialSlots, kEmpty), shift_(HomeShift(kInitialSlots)) {}

  // Adds key unless present. Returns whether it was added.
  bool Insert(std::string_view key) { return InsertHashed(key, HashOf(key)); }

  // The two halves of Insert, so that a caller with many keys can fetch
  // their slots a few keys ahead of use: the hash of a key, which stays
  // as the set grows; where its slots lie; and Insert with the hash.
  uint64_t HashOf(std::string_view key) const { return hash_(key); }
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[Home(hash)]); }
  bool InsertHashed(std::string_view key, uint64_t hash) {
    Slot* slot = Probe(key, hash);
    if (slot == nullptr) {
      if (!overflow_.emplace(key).second) return false;
    } else {
      if (*slot != kEmpty) return false;
      *slot = Append(key, hash);
    }
    if (++count_ * 4 > slots_.size() * 3) Grow();  // Three quarters full.
    return true;
  }

  bool Contains(std::string_view key) const {
    const Slot* slot = const_cast<BasicByteSet*>(this)->Probe(key, hash_(key));
    return slot == nullptr ? overflow_.contains(key) : *slot != kEmpty;
  }

  size_t Count() const { return count_; }
  // How many keys found no slot near their home (for tests and benchmarks).
  size_t OverflowCount() const { return overflow_.size(); }

  // Empties the set, keeping its memory: a set used again costs no fresh
  // pages.
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    arena_.clear();
    overflow_.clear();
    count_ = 0;
  }

  // Makes room for `count` keys in all, holding `bytes` bytes, so that
  // adding them moves nothing.
  void Reserve(size_t count, size_t bytes) {
    size_t slots = slots_.size();
    while (slots / 4 * 3 < count) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
    arena_.reserve(bytes);
  }

 private:
  static constexpr size_t kInitialSlots = 1024;  // A power of two.
  using Slots = TaggedSlots<kTagBits>;

  // A slot holds where its key starts in the arena (plus one, so that 0 is
  // empty) and its tag. In the arena, each key's length comes in front of
  // its bytes (length_prefix.h).
  using Slot = typename Slots::Slot;
  static constexpr Slot kEmpty = Slots::kEmpty;
  static Slot Tag(uint64_t hash) { return Slots::Tag(hash); }
  static Slot MakeSlot(size_t offset, uint64_t hash) { return (Slot{offset + 1} << kTagBits) | Tag(hash); }
  std::string_view KeyAt(Slot slot) const { return PrefixedBytes(arena_.data() + (slot >> kTagBits) - 1); }
  // Puts key in the arena; returns its slot.
  Slot Append(std::string_view key, uint64_t hash) {
    size_t offset = arena_.size();
    char prefix[10];
    arena_.append(prefix, PutLengthPrefix(key.size(), prefix));
    arena_.append(key);
    return MakeSlot(offset, hash);
  }

  // A key's home is the top bits of its hash, as many as the table's size
  // takes (HomeShift); so are the tags. Up to 2^kTagBits slots a slot's tag
  // tells its key's home, and a table grows without hashing its keys again.
  size_t Home(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
  size_t HomeOf(Slot slot) const {
    if (Slots::TagTellsHome(shift_)) return Slots::HomeFromTag(slot, shift_);
    return Home(hash_(KeyAt(slot)));
  }

  // The slot holding key, or the empty slot where it belongs, or nullptr
  // when the window is full of other keys.
  Slot* Probe(std::string_view key, uint64_t hash) {
    return Slots::Probe(slots_, Home(hash), Tag(hash), [&](Slot slot) {
      std::string_view there = KeyAt(slot);
      return there.size() == key.size() && SameBytes(there.data(), key.data(), key.size());
    });
  }
  Slot* Vacancy(size_t home) { return Slots::Vacancy(slots_, home); }

  // Doubles the table.
  void Grow() { Rehash(slots_.size() * 2); }

  // Moves the keys to a table of `slots` slots; keys of the overflow set
  // move in where they fit. The keys' bytes stay where they are: only the
  // slots are made again.
  void Rehash(size_t slots) {
    LargeVector<Slot> old(slots, kEmpty);
    old.swap(slots_);
    shift_ = HomeShift(slots);
    std::set<std::string, std::less<>> old_overflow;
    old_overflow.swap(overflow_);
    for (Slot slot : old) {
      if (slot == kEmpty) continue;
      Slot* place = Vacancy(HomeOf(slot));
      if (place == nullptr) {
        overflow_.emplace(KeyAt(slot));  // Its bytes in the arena are left unused.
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
    *slot = Append(key, hash);
  }

  Hash hash_;
  LargeVector<Slot> slots_;
  int shift_;  // 64 less the bits of a home.
  LargeString arena_;
  std::set<std::string, std::less<>> overflow_;
  size_t count_ = 0;
};

using ByteSet = BasicByteSet<>;

}  // namespace wortreg

#endif  // WORTREG_INDEX_BYTE_SET_H_
