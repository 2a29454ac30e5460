// The processor's part of reading lines: finding the bytes that can end a line (CR, LF
// and 26) 64 at a time, all at once or each kind apart, with AVX2 where the processor has
// it, else SSE2, else byte by byte. Which of them ends a line, and how, is the loader's
// rule (viewer/lines.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The bits of the 64 bytes at p that are a CR, an LF or a 26.
using StopMaskFn = uint64_t (*)(const uint8_t* p);

inline uint64_t StopMaskNarrow(const uint8_t* p) {
  uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10), eof = _mm_set1_epi8(26);
  for (int i = 0; i < 64; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                               _mm_cmpeq_epi8(v, eof));
    mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << i;
  }
#else
  for (int i = 0; i < 64; ++i) {
    if (p[i] == 13 || p[i] == 10 || p[i] == 26) mask |= uint64_t{1} << i;
  }
#endif
  return mask;
}

// True when none of the 256 bytes at p is below 27, so that none of them can end a line:
// a cheaper look than the stop bits, for the inside of a long line. Where there is no
// vector unit, false.
inline bool NoStopIn256(const uint8_t* p) {
#if defined(__SSE2__)
  __m128i least = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  for (int i = 16; i < 256; i += 16)
    least = _mm_min_epu8(least, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
  const __m128i stop = _mm_set1_epi8(26);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(least, stop), stop)) == 0;
#else
  (void)p;
  return false;
#endif
}

// The bits of the 64 bytes at p that are a CR, an LF, a 26: each kind apart.
struct StopBits {
  uint64_t Cr, Lf, Eof;
};
using StopBitsFn = StopBits (*)(const uint8_t* p);

inline StopBits StopBitsNarrow(const uint8_t* p) {
  StopBits bits{0, 0, 0};
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10), eof = _mm_set1_epi8(26);
  for (int i = 0; i < 64; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto bitsOf = [&](__m128i c) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))))
             << i;
    };
    bits.Cr |= bitsOf(cr);
    bits.Lf |= bitsOf(lf);
    bits.Eof |= bitsOf(eof);
  }
#else
  for (int i = 0; i < 64; ++i) {
    uint64_t bit = uint64_t{1} << i;
    if (p[i] == 13) bits.Cr |= bit;
    if (p[i] == 10) bits.Lf |= bit;
    if (p[i] == 26) bits.Eof |= bit;
  }
#endif
  return bits;
}

#if defined(__x86_64__)
// The bits of the 64 bytes in a and b that are c.
__attribute__((target("avx2"))) inline uint64_t BitsOfWide(__m256i a, __m256i b, __m256i c) {
  auto low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, c)));
  auto high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, c)));
  return uint64_t{low} | uint64_t{high} << 32;
}

__attribute__((target("avx2"))) inline StopBits StopBitsWide(const uint8_t* p) {
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return {BitsOfWide(a, b, _mm256_set1_epi8(13)), BitsOfWide(a, b, _mm256_set1_epi8(10)),
          BitsOfWide(a, b, _mm256_set1_epi8(26))};
}

__attribute__((target("avx2"))) inline uint64_t StopMaskWide(const uint8_t* p) {
  const __m256i cr = _mm256_set1_epi8(13), lf = _mm256_set1_epi8(10), eof = _mm256_set1_epi8(26);
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  __m256i hitA =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(a, lf)),
                      _mm256_cmpeq_epi8(a, eof));
  __m256i hitB =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(b, cr), _mm256_cmpeq_epi8(b, lf)),
                      _mm256_cmpeq_epi8(b, eof));
  auto low = static_cast<uint32_t>(_mm256_movemask_epi8(hitA));
  auto high = static_cast<uint32_t>(_mm256_movemask_epi8(hitB));
  return uint64_t{low} | uint64_t{high} << 32;
}

extern const bool HaveAvx2;

template <class Loop>
__attribute__((target("avx2"))) void RunWithWideStopMask(Loop& loop) {
  loop.template Run<StopMaskWide>();
}

template <class Loop>
__attribute__((target("avx2"))) void RunWithWideStopBits(Loop& loop) {
  loop.template Run<StopBitsWide>();
}
#endif

// Runs loop.Run<Mask>() with the widest mask this processor has as the template argument,
// so that a loop over a whole buffer is built once for each and the scan is inlined into
// it (mark Run always_inline).
template <class Loop>
void RunWithStopMask(Loop& loop) {
#if defined(__x86_64__)
  if (HaveAvx2) return RunWithWideStopMask(loop);
#endif
  loop.template Run<StopMaskNarrow>();
}

// The same for a loop over StopBits: loop.Run<Bits>().
template <class Loop>
void RunWithStopBits(Loop& loop) {
#if defined(__x86_64__)
  if (HaveAvx2) return RunWithWideStopBits(loop);
#endif
  loop.template Run<StopBitsNarrow>();
}

// The index of the first CR, LF or 26 at or after file.Pos in the buffer, or file.Size.
// The buffer is scanned once, 64 bytes at a time (file.ScanBase and file.ScanMask keep
// the block); its slack keeps the last block's read inside it, and stops found in the
// slack are beyond Size and so never reported.
size_t NextStop(TextFile& file);

// The index of the first CR, LF or 26 among the n bytes at p, or n. The bytes up to the
// next multiple of 64 past p + n must be readable (a buffer's slack covers them).
size_t FirstStop(const uint8_t* p, size_t n);
