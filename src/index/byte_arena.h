// ByteArena: bytes appended end to end, in blocks that never move. Each
// run of bytes appended at once is found again by its place, a number of
// up to 40 bits (its block and where in it it starts), so that whoever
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
    for (const Block& block : blocks_) LargeAllocator<char>().deallocate(block.data, block.size);
  }
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;

  // Makes room for `size` bytes at the end, which the caller writes from
  // *at on; returns their place.
  uint64_t Extend(size_t size, char** at) {
    if (blocks_.empty() || room_ < size || Offset() >= kBlockSpan) NewBlock(size);
    uint64_t place = (uint64_t{blocks_.size() - 1} << kOffsetBits) | Offset();
    *at = end_;
    end_ += size;
    room_ -= size;
    size_ += size;
    return place;
  }
  // Where the bytes of `place` stand.
  const char* At(uint64_t place) const {
    return blocks_[place >> kOffsetBits].data + (place & (kBlockSpan - 1));
  }
  // Takes back the last n bytes. REQUIRES: the last Extend was of n bytes.
  void TakeBack(size_t n) {
    end_ -= n;
    room_ += n;
    size_ -= n;
  }
  size_t size() const { return size_; }  // All bytes appended.

 private:
  // A place: its block, then where in the block the bytes start, which is
  // below kBlockSpan (a block may hold more, but nothing starts there).
  static constexpr int kOffsetBits = 22;
  static constexpr size_t kBlockSpan = size_t{1} << kOffsetBits;

  struct Block {
    char* data;
    size_t size;
  };
  size_t Offset() const { return blocks_.empty() ? 0 : static_cast<size_t>(end_ - blocks_.back().data); }
  // Blocks grow with the arena up to 4 MiB, so that a small one stays small.
  void NewBlock(size_t at_least) {
    constexpr size_t kSmallest = size_t{1} << 16;
    if (blocks_.size() >= (size_t{1} << (kPlaceBits - kOffsetBits))) throw std::length_error("arena");
    size_t size = std::max(at_least, std::clamp(size_ / 2, kSmallest, kBlockSpan));
    // A block on large pages takes them whole: the rest is room for free.
    if (size >= LargeAllocator<char>::kLarge) size = platform::LargeBlockSize(size);
    blocks_.reserve(blocks_.size() + 1);
    char* data = LargeAllocator<char>().allocate(size);
    blocks_.push_back({data, size});
    end_ = data;
    room_ = size;
  }

  std::vector<Block> blocks_;
  char* end_ = nullptr;  // Of the bytes in the last block.
  size_t room_ = 0;      // Behind them.
  size_t size_ = 0;
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_BYTE_ARENA_H_
