// ByteArena: bytes appended end to end, in blocks that never move.
#ifndef WORTREG_INDEX_BYTE_ARENA_H_
#define WORTREG_INDEX_BYTE_ARENA_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "index/large_allocator.h"

namespace wortreg {

// What was appended keeps its address as more comes, and growing copies
// nothing: a growing string copies all it holds, and the fresh pages of
// each copy cost a run with a large vocabulary more than the copy itself.
class ByteArena {
 public:
  ByteArena() = default;
  ~ByteArena() {
    for (const Block& block : blocks_) LargeAllocator<char>().deallocate(block.data, block.size);
  }
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;

  // Appends `bytes`, then `more` right behind them; returns where `bytes`
  // stand.
  const char* Append(std::string_view bytes, std::string_view more = {}) {
    size_t size = bytes.size() + more.size();
    if (room_ < size) NewBlock(size);
    char* at = end_;
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    if (!more.empty()) std::memcpy(at + bytes.size(), more.data(), more.size());
    end_ += size;
    room_ -= size;
    size_ += size;
    return at;
  }
  // Takes back the last n bytes. REQUIRES: the last Append was of n bytes.
  void TakeBack(size_t n) {
    end_ -= n;
    room_ += n;
    size_ -= n;
  }
  size_t size() const { return size_; }  // All bytes appended.

 private:
  struct Block {
    char* data;
    size_t size;
  };
  // Blocks grow with the arena up to 4 MiB, so that a small one stays small.
  void NewBlock(size_t at_least) {
    constexpr size_t kSmallest = size_t{1} << 16, kLargest = size_t{4} << 20;
    size_t size = std::max(at_least, std::clamp(size_ / 2, kSmallest, kLargest));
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
