// A hash that gives every key the same value: the worst a text written
// against a known hash key could do to the word sets. For the tests and the
// benchmark of that worst case; the program never uses it.
#ifndef WORTREG_INDEX_ONE_HASH_H_
#define WORTREG_INDEX_ONE_HASH_H_

#include <cstdint>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wortreg {

struct OneHash {
  explicit OneHash(uint64_t) {}
  uint64_t operator()(std::string_view) const { return 42; }
#ifdef __SSE2__
  template <size_t kBlocks>
  uint64_t operator()(const __m128i (&)[kBlocks]) const { return 42; }
#endif
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_ONE_HASH_H_
