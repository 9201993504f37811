// Bytes16: 16 bytes handled as one value. The hot loops come in two
// versions: with SSE2 where the target has it (every x86-64 processor, and the
// i686 Windows build), else portable ones in ordinary 64-bit registers,
// which an ARM processor runs. WORTREG_PORTABLE builds the portable ones
// on any processor, so that they are tested where the SSE2 ones are.
#ifndef WORTREG_SUPPORT_BYTES16_H_
#define WORTREG_SUPPORT_BYTES16_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(WORTREG_PORTABLE)
#define WORTREG_SSE2 1
#include <emmintrin.h>
#endif

namespace wortreg {

#ifdef WORTREG_SSE2
struct Bytes16 {
  __m128i v;
};

inline Bytes16 Load16(const void* p) { return {_mm_loadu_si128(static_cast<const __m128i*>(p))}; }
inline Bytes16 operator&(Bytes16 a, Bytes16 b) { return {_mm_and_si128(a.v, b.v)}; }
// The low and the high 8 bytes (also on 32-bit x86, which has no 64-bit
// move out of a vector register).
inline uint64_t LowHalf(Bytes16 b) {
  uint64_t half;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&half), b.v);
  return half;
}
inline uint64_t HighHalf(Bytes16 b) { return LowHalf({_mm_unpackhi_epi64(b.v, b.v)}); }

template <size_t n>
inline bool Same16(const Bytes16 (&a)[n], const Bytes16 (&b)[n]) {
  __m128i equal = _mm_cmpeq_epi8(a[0].v, b[0].v);
  for (size_t i = 1; i < n; ++i) equal = _mm_and_si128(equal, _mm_cmpeq_epi8(a[i].v, b[i].v));
  return _mm_movemask_epi8(equal) == 0xFFFF;
}
#else
struct Bytes16 {
  uint64_t low;   // The first 8 bytes, in the processor's byte order.
  uint64_t high;  // The last 8.
};

inline Bytes16 Load16(const void* p) {
  Bytes16 b;
  std::memcpy(&b.low, p, 8);
  std::memcpy(&b.high, static_cast<const char*>(p) + 8, 8);
  return b;
}
inline Bytes16 operator&(Bytes16 a, Bytes16 b) { return {a.low & b.low, a.high & b.high}; }
inline uint64_t LowHalf(Bytes16 b) { return b.low; }
inline uint64_t HighHalf(Bytes16 b) { return b.high; }

template <size_t n>
inline bool Same16(const Bytes16 (&a)[n], const Bytes16 (&b)[n]) {
  uint64_t differ = 0;
  for (size_t i = 0; i < n; ++i) differ |= (a[i].low ^ b[i].low) | (a[i].high ^ b[i].high);
  return differ == 0;
}
#endif

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_BYTES16_H_
