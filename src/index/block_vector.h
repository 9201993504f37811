// BlockVector: a vector kept in blocks of a fixed number of elements,
// which never move.
#ifndef WORTREG_INDEX_BLOCK_VECTOR_H_
#define WORTREG_INDEX_BLOCK_VECTOR_H_

#include <cstddef>
#include <memory>
#include <vector>

namespace wortreg {

// Growing copies nothing and touches only the new block. A vector that
// doubles holds its old and its new array at once while it copies: on a
// large vocabulary the index's entries did so at the run's peak of memory.
template <class T, int kBlockBits = 12>
class BlockVector {
 public:
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;

  size_t size() const { return size_; }
  T& operator[](size_t i) { return blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }
  const T& operator[](size_t i) const { return blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }

  void push_back(const T& value) {
    if (size_ == blocks_.size() * kBlockSize) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.emplace_back(new T[kBlockSize]);
    }
    (*this)[size_++] = value;
  }
  // REQUIRES: size() > 0.
  void pop_back() { --size_; }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_BLOCK_VECTOR_H_
