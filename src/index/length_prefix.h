// A length in front of bytes, seven bits a byte, low bits first: how the
// index and ByteSet keep keys of any length end to end, most of them with
// one byte of length.
#ifndef WORTREG_INDEX_LENGTH_PREFIX_H_
#define WORTREG_INDEX_LENGTH_PREFIX_H_

#include <cstddef>
#include <string_view>

namespace wortreg {

// The bytes of the length prefix of `length`: at most 10.
inline size_t LengthPrefixSize(size_t length) {
  size_t size = 1;
  for (; length >= 0x80; length >>= 7) ++size;
  return size;
}

// Writes the prefix of `length` at `at`; returns where it ends.
inline char* PutLengthPrefix(size_t length, char* at) {
  for (; length >= 0x80; length >>= 7) *at++ = static_cast<char>(0x80 | (length & 0x7F));
  *at++ = static_cast<char>(length);
  return at;
}

// The bytes behind the length prefix at `at`.
inline std::string_view PrefixedBytes(const char* at) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    unsigned char byte = static_cast<unsigned char>(*at++);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  return std::string_view(at, length);
}

}  // namespace wortreg

#endif  // WORTREG_INDEX_LENGTH_PREFIX_H_
