// Containers on LargeAllocator behave as on the heap, across the size
// where their blocks start to come from the system's pages.
#include <gtest/gtest.h>

#include <cstdint>

#include "index/large_allocator.h"

namespace wortreg {
namespace {

TEST(LargeAllocatorTest, PagesComeZeroedAndAlignedAndGoBack) {
  for (size_t bytes : {size_t{1}, size_t{4096}, (size_t{2} << 20) + 1, size_t{9} << 20}) {
    auto* block = static_cast<unsigned char*>(platform::AllocateLarge(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u) << bytes;
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; i += 997) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u) << bytes;
    block[0] = 1;
    block[bytes - 1] = 2;
    platform::FreeLarge(block, bytes);
  }
}

// Growing across kLarge moves the contents from a heap block to pages and
// on to larger pages.
TEST(LargeAllocatorTest, GrowingContainersKeepTheirContents) {
  LargeVector<uint64_t> numbers;
  LargeString text;
  const size_t count = 3 * LargeAllocator<uint64_t>::kLarge / sizeof(uint64_t);
  for (uint64_t i = 0; i < count; ++i) {
    numbers.push_back(i * 0x9E3779B97F4A7C15ull);
    text += static_cast<char>('a' + i % 26);
  }
  for (uint64_t i = 0; i < count; ++i) {
    ASSERT_EQ(numbers[i], i * 0x9E3779B97F4A7C15ull) << i;
    ASSERT_EQ(text[i], static_cast<char>('a' + i % 26)) << i;
  }
  LargeVector<uint64_t> copy = numbers;
  numbers.clear();
  numbers.shrink_to_fit();
  EXPECT_EQ(copy.size(), count);
  EXPECT_EQ(copy.back(), (count - 1) * 0x9E3779B97F4A7C15ull);
}

}  // namespace
}  // namespace wortreg
