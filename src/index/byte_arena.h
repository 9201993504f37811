// ByteArena: bytes appended end to end, in slabs that never move. Each
// run of bytes appended at once is found again by its place, a number of
// up to 40 bits (its slab and where in it it starts), so that whoever
// keeps many of them keeps 5 bytes each rather than a pointer's 8.
#ifndef WORTREG_INDEX_BYTE_ARENA_H_
#define WORTREG_INDEX_BYTE_ARENA_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "index/large_allocator.h"
#include "platform/platform.h"

namespace wortreg {

// What was appended keeps its address as more comes, and growing copies
// nothing: a growing string copies all it holds, and the fresh pages of
// each copy cost a run with a large vocabulary more than the copy itself.
class ByteArena {
 public:
  static constexpr int kPlaceBits = 40;

  ByteArena() = default;
  ~ByteArena() {
    for (const Slab& slab : slabs_) LargeAllocator<char>().deallocate(slab.data, slab.size);
  }
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;

  // Makes room for `size` bytes at the end, which the caller writes from
  // *at on; returns their place.
  uint64_t Extend(size_t size, char** at) {
    if (slabs_.empty() || room_ < size || Offset() >= kSlabSpan) NewSlab(size);
    uint64_t place = (uint64_t{slabs_.size() - 1} << kOffsetBits) | Offset();
    *at = end_;
    end_ += size;
    room_ -= size;
    size_ += size;
    return place;
  }
  // Where the bytes of `place` stand.
  const char* At(uint64_t place) const {
    return slabs_[place >> kOffsetBits].data + (place & (kSlabSpan - 1));
  }
  // Takes back the last n bytes. REQUIRES: the last Extend was of n bytes.
  void TakeBack(size_t n) {
    end_ -= n;
    room_ += n;
    size_ -= n;
  }
  size_t size() const { return size_; }  // All bytes appended.

 private:
  // A place: its slab, then where in the slab the bytes start, which is
  // below kSlabSpan (a slab may hold more, but nothing starts there).
  static constexpr int kOffsetBits = 22;
  static constexpr size_t kSlabSpan = size_t{1} << kOffsetBits;

  struct Slab {
    char* data;
    size_t size;
  };
  size_t Offset() const { return slabs_.empty() ? 0 : static_cast<size_t>(end_ - slabs_.back().data); }
  // Slabs grow with the arena up to 4 MiB, so that a small one stays small.
  void NewSlab(size_t at_least) {
    constexpr size_t kSmallest = size_t{1} << 16;
    if (slabs_.size() >= (size_t{1} << (kPlaceBits - kOffsetBits))) throw std::length_error("arena");
    size_t size = std::max(at_least, std::clamp(size_ / 2, kSmallest, kSlabSpan));
    // A slab on large pages takes them whole: the rest is room for free.
    if (size >= LargeAllocator<char>::kLarge) size = platform::LargeAllocationSize(size);
    slabs_.reserve(slabs_.size() + 1);
    char* data = LargeAllocator<char>().allocate(size);
    slabs_.push_back({data, size});
    end_ = data;
    room_ = size;
  }

  std::vector<Slab> slabs_;
  char* end_ = nullptr;  // Of the bytes in the last slab.
  size_t room_ = 0;      // Behind them.
  size_t size_ = 0;
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_BYTE_ARENA_H_
