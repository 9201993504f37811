// LargeAllocator: an allocator for the containers that grow with the text
// (the word sets and the index). Blocks from kLarge bytes on come from
// platform::AllocateLarge, on large pages where the system has them: on a
// large vocabulary, faulting in and translating small pages cost the run
// a fifth of its time. Smaller blocks come from the heap as usual.
#ifndef WORTREG_INDEX_LARGE_ALLOCATOR_H_
#define WORTREG_INDEX_LARGE_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wortreg {

template <class T>
struct LargeAllocator {
  using value_type = T;
  // Under this a block is not worth a mapping of its own. The faults of
  // small pages cost far more than clearing the block, so a large page is
  // cheaper from some tens of KiB on; from 256 KiB a block takes at most
  // eight times its size. The figures that chose it: bench/README.md.
  static constexpr size_t kLarge = size_t{1} << 18;

  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}

  // Blocks of 16-byte keys are compared with aligned SSE2 loads; the heap
  // of 32-bit Windows aligns to 8 bytes only, so small blocks ask for it.
  static constexpr std::align_val_t kAlign{alignof(T) > 16 ? alignof(T) : 16};

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < kLarge) return static_cast<T*>(::operator new(n * sizeof(T), kAlign));
    return static_cast<T*>(platform::AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* block, size_t n) {
    if (n * sizeof(T) < kLarge) {
      ::operator delete(block, kAlign);
    } else {
      platform::FreeLarge(block, n * sizeof(T));
    }
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeString = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

}  // namespace wortreg

#endif  // WORTREG_INDEX_LARGE_ALLOCATOR_H_
