// ByteSet: a set of byte strings, open addressing over one arena of key
// bytes. Made for the per-word hot path: a lookup of a present key costs one
// hash of its bytes, usually one probe and one memcmp.
#ifndef WORTREG_SUPPORT_BYTE_SET_H_
#define WORTREG_SUPPORT_BYTE_SET_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

inline uint64_t HashBytes(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  uint64_t tail = 0;
  for (size_t i = 0; i < n; ++i) tail |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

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

class ByteSet {
 public:
  ByteSet() : slots_(kInitialSlots) {}

  // Adds key unless present. Returns whether it was added.
  bool Insert(std::string_view key) {
    uint64_t hash = HashBytes(key);
    Slot* slot = Probe(key, hash);
    if (slot->offset != kEmpty) return false;
    slot->offset = arena_.size();
    slot->meta = Meta(key.size(), hash);
    arena_.append(key);
    if (++count_ * 2 > slots_.size()) Grow();
    return true;
  }

  size_t Count() const { return count_; }

 private:
  static constexpr size_t kInitialSlots = 1024;  // A power of two.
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

  // The slot holding key, or the empty slot where it belongs.
  Slot* Probe(std::string_view key, uint64_t hash) {
    size_t mask = slots_.size() - 1;
    uint64_t meta = Meta(key.size(), hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.offset == kEmpty) return &slot;
      if (slot.meta == meta &&
          SameBytes(arena_.data() + slot.offset, key.data(), key.size())) {
        return &slot;
      }
    }
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.offset == kEmpty) continue;
      std::string_view key(arena_.data() + slot.offset, slot.meta >> 24);
      size_t i = HashBytes(key) & mask;
      while (slots_[i].offset != kEmpty) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::string arena_;
  size_t count_ = 0;
};

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_BYTE_SET_H_
