// TaggedSlots: the open addressing ByteSet and EntrySet share. A slot is 64
// bits, 0 when empty; a taken one holds in its low kTagBits bits the top
// bits of its key's hash, so one comparison rules out most keys that are
// not the one sought. A key lives within kMaxProbe slots of its home (the
// top bits of its hash) or in its set's overflow. Slots never empty, so a
// lookup that meets an empty slot within the window knows the key is
// absent.
#ifndef WORTREG_INDEX_TAGGED_SLOTS_H_
#define WORTREG_INDEX_TAGGED_SLOTS_H_

#include <cstddef>
#include <cstdint>

#include "index/large_allocator.h"

namespace wortreg {

template <int kTagBits>
struct TaggedSlots {
  using Slot = uint64_t;
  static constexpr Slot kEmpty = 0;
  static constexpr size_t kMaxProbe = 32;

  static Slot Tag(uint64_t hash) { return hash >> (64 - kTagBits); }
  static Slot TagOf(Slot slot) { return slot & ((Slot{1} << kTagBits) - 1); }

  // Whether a table of homes of 64 - shift bits tells a slot's home by its
  // tag; then HomeFromTag gives it, and a table grows without hashing its
  // keys again.
  static bool TagTellsHome(int shift) { return 64 - shift <= kTagBits; }
  static size_t HomeFromTag(Slot slot, int shift) {
    return static_cast<size_t>(TagOf(slot) >> (kTagBits - (64 - shift)));
  }

  // The slot of the window from `home` holding the key sought (its tag is
  // `tag`, and is_key(slot) says it is the one), or the empty slot where it
  // belongs, or nullptr when the window is full of other keys.
  template <class IsKey>
  static Slot* Probe(LargeVector<Slot>& slots, size_t home, Slot tag, IsKey&& is_key) {
    size_t mask = slots.size() - 1;
    size_t i = home;
    for (size_t n = 0; n < kMaxProbe; ++n, i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot == kEmpty) return &slot;
      if (TagOf(slot) == tag && is_key(slot)) return &slot;
    }
    return nullptr;
  }
  // The empty slot within the window of a key known to be absent, or
  // nullptr.
  static Slot* Vacancy(LargeVector<Slot>& slots, size_t home) {
    size_t mask = slots.size() - 1;
    size_t i = home;
    for (size_t n = 0; n < kMaxProbe; ++n, i = (i + 1) & mask) {
      if (slots[i] == kEmpty) return &slots[i];
    }
    return nullptr;
  }
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_TAGGED_SLOTS_H_
