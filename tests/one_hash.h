// A hash that gives every key the same value: the worst a text written
// against a known hash key could do to the word sets. For the tests and the
// benchmark of that worst case; the program never uses it.
#ifndef WORTREG_TESTS_ONE_HASH_H_
#define WORTREG_TESTS_ONE_HASH_H_

#include <cstdint>
#include <string_view>

#include "support/bytes16.h"

namespace wortreg {

struct OneHash {
  explicit OneHash(uint64_t) {}
  uint64_t operator()(std::string_view) const { return 42; }
  template <size_t kBlocks>
  uint64_t operator()(const Bytes16 (&)[kBlocks]) const { return 42; }
};

}  // namespace wortreg

#endif  // WORTREG_TESTS_ONE_HASH_H_
