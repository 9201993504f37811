// Keyed hashing for the word sets. Words come from the text, so whoever
// writes the text chooses them: a hash they could predict would let them
// pick words that all land in one place of a table. The key is drawn at
// random for every run (platform::RandomSeed), and the mixing step, a
// 64 x 64 -> 128-bit multiplication folded to 64 bits, is not linear in
// its inputs. The tables also bound their probes (see ByteSet), so even a
// text that hits the key costs a logarithmic number of comparisons a word.
#ifndef WORTREG_INDEX_KEYED_HASH_H_
#define WORTREG_INDEX_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace wortreg {

// The product of a and b, its two halves exclusive-or'ed, from 32-bit
// products (for machines without a 128-bit product).
inline uint64_t FoldedProductInHalves(uint64_t a, uint64_t b) {
  uint64_t a_lo = a & 0xFFFFFFFF, a_hi = a >> 32, b_lo = b & 0xFFFFFFFF, b_hi = b >> 32;
  uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi, hi_hi = a_hi * b_hi;
  uint64_t cross = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFF) + lo_hi;
  uint64_t lo = (cross << 32) | (lo_lo & 0xFFFFFFFF);
  uint64_t hi = (hi_lo >> 32) + (cross >> 32) + hi_hi;
  return lo ^ hi;
}

// The product of a and b, its two halves exclusive-or'ed.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ typedef unsigned __int128 Product;
  Product r = static_cast<Product>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
#else
  return FoldedProductInHalves(a, b);
#endif
}

// A hash key: two 64-bit secrets drawn from one seed.
struct HashKey {
  explicit HashKey(uint64_t seed)
      : a(FoldedProduct(seed ^ 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull) | 1),
        b(FoldedProduct(seed ^ 0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull) | 1) {}
  uint64_t a, b;
};

// Spreads every bit of h over all bits of the result (MurmurHash3's
// finalizer, one-to-one): the tables take their slot from the top bits.
inline uint64_t Finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// Hashes one 16-byte block (lo, hi) into the running value h.
inline uint64_t HashBlock(const HashKey& key, uint64_t h, uint64_t lo, uint64_t hi) {
  return FoldedProduct(lo ^ key.a ^ h, hi ^ key.b);
}

// A key's home slot in a table of 2^(64 - shift) slots: the top bits of
// its hash, so that growing a table moves its keys in one sweep from start
// to end.
inline int HomeShift(std::size_t slots) {
  int shift = 64;
  for (; slots > 1; slots >>= 1) --shift;
  return shift;
}

inline uint64_t HashBytes(const HashKey& key, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = FoldedProduct(key.a ^ n, key.b);
  while (n >= 16) {
    uint64_t lo, hi;
    std::memcpy(&lo, p, 8);
    std::memcpy(&hi, p + 8, 8);
    h = HashBlock(key, h, lo, hi);
    p += 16;
    n -= 16;
  }
  unsigned char tail[16] = {};
  std::memcpy(tail, p, n);
  uint64_t lo, hi;
  std::memcpy(&lo, tail, 8);
  std::memcpy(&hi, tail + 8, 8);
  return Finish(HashBlock(key, h, lo, hi));
}

}  // namespace wortreg

#endif  // WORTREG_INDEX_KEYED_HASH_H_
