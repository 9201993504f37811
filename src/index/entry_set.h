// EntrySet: a set of keys each made from an entry of a list (in the index,
// the case folding of an entry's stem), holding for each key only its
// entry's number and bits of its hash. The list holds the bytes: the set
// asks for a key by its entry's number where a lookup meets its tag, which
// is rare but for the key sought. A ByteSet would hold a second copy of
// every key.
#ifndef WORTREG_INDEX_ENTRY_SET_H_
#define WORTREG_INDEX_ENTRY_SET_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "index/byte_set.h"
#include "index/keyed_hash.h"
#include "index/large_allocator.h"
#include "index/tagged_slots.h"

namespace wortreg {

// Like ByteSet, a key lives within a window of slots from its home
// (tagged_slots.h) or in an ordered overflow set, so that a lookup costs at
// most a window of slot comparisons and a logarithmic search, whatever the
// hashes. kTagBits: the bits of a key's hash its slot keeps, as many as
// the entry's 32-bit number leaves: the top bits of a hash are also its
// home, so that keys of one home differ only in the bits beyond it, and
// each key whose tag matches costs the list a key made again. Fewer only
// in tests, so that a small table grows past them.
template <class Hash = KeyedBytesHash, int kTagBits = 32>
class BasicEntrySet {
 public:
  // The key of an entry, as the list makes it; it need only last until the
  // next call.
  using KeyOf = std::function<std::string_view(uint32_t entry)>;

  BasicEntrySet(uint64_t seed, KeyOf key_of)
      : hash_(seed), key_of_(std::move(key_of)), slots_(kInitialSlots, kEmpty), shift_(HomeShift(kInitialSlots)) {}

  uint64_t HashOf(std::string_view key) const { return hash_(key); }
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[Home(hash)]); }

  // Adds `key`, the key of entry `entry`, unless an equal key is there;
  // returns whether it was added. `hash`: HashOf(key). The list need not
  // hold the entry yet: the table grows before a key comes, never after,
  // and only the keys of entries added before are asked for.
  bool InsertHashed(std::string_view key, uint64_t hash, uint32_t entry) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Rehash(slots_.size() * 2);  // Three quarters full.
    Slot* slot = Probe(key, hash);
    if (slot == nullptr) {
      if (!overflow_.emplace(key, entry).second) return false;
    } else {
      if (*slot != kEmpty) return false;
      *slot = MakeSlot(entry, hash);
    }
    ++count_;
    return true;
  }
  bool Insert(std::string_view key, uint32_t entry) { return InsertHashed(key, HashOf(key), entry); }

  size_t Count() const { return count_; }
  size_t OverflowCount() const { return overflow_.size(); }  // For tests.

 private:
  static constexpr size_t kInitialSlots = 1024;  // A power of two.
  using Slots = TaggedSlots<kTagBits>;

  // A slot: its entry's number plus one (0 is empty), then its tag.
  using Slot = typename Slots::Slot;
  static constexpr Slot kEmpty = Slots::kEmpty;
  static Slot Tag(uint64_t hash) { return Slots::Tag(hash); }
  static Slot MakeSlot(uint32_t entry, uint64_t hash) { return (Slot{entry} + 1) << kTagBits | Tag(hash); }
  static uint32_t EntryOf(Slot slot) { return static_cast<uint32_t>((slot >> kTagBits) - 1); }

  size_t Home(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
  size_t HomeOf(Slot slot) const {
    if (Slots::TagTellsHome(shift_)) return Slots::HomeFromTag(slot, shift_);
    return Home(hash_(key_of_(EntryOf(slot))));
  }
  Slot* Probe(std::string_view key, uint64_t hash) {
    return Slots::Probe(slots_, Home(hash), Tag(hash), [&](Slot slot) {
      std::string_view there = key_of_(EntryOf(slot));
      return there.size() == key.size() && SameBytes(there.data(), key.data(), key.size());
    });
  }
  Slot* Vacancy(size_t home) { return Slots::Vacancy(slots_, home); }

  // Moves the keys to a table of `slots` slots; keys of the overflow set
  // move in where they fit.
  void Rehash(size_t slots) {
    LargeVector<Slot> old(slots, kEmpty);
    old.swap(slots_);
    shift_ = HomeShift(slots);
    std::map<std::string, uint32_t, std::less<>> old_overflow;
    old_overflow.swap(overflow_);
    for (Slot slot : old) {
      if (slot == kEmpty) continue;
      Slot* place = Vacancy(HomeOf(slot));
      if (place == nullptr) {
        overflow_.emplace(key_of_(EntryOf(slot)), EntryOf(slot));
      } else {
        *place = slot;
      }
    }
    for (const auto& [key, entry] : old_overflow) {
      uint64_t hash = hash_(key);
      Slot* place = Vacancy(Home(hash));
      if (place == nullptr) {
        overflow_.emplace(key, entry);
      } else {
        *place = MakeSlot(entry, hash);
      }
    }
  }

  Hash hash_;
  KeyOf key_of_;
  LargeVector<Slot> slots_;
  int shift_;  // 64 less the bits of a home.
  // Keys whose window was full, as bytes, with their entries. A key is in
  // the table or here, never in both: a lookup that finds its window full
  // looks here.
  std::map<std::string, uint32_t, std::less<>> overflow_;
  size_t count_ = 0;
};

using EntrySet = BasicEntrySet<>;

}  // namespace wortreg

#endif  // WORTREG_INDEX_ENTRY_SET_H_
