// The line-end scan: see linescan.h.
#include "platform/linescan.h"

#if defined(__x86_64__)
const bool HaveAvx2 = __builtin_cpu_supports("avx2");
#endif

namespace {

uint64_t StopMask(const uint8_t* p) {
#if defined(__x86_64__)
  if (HaveAvx2) return StopMaskWide(p);
#endif
  return StopMaskNarrow(p);
}

}  // namespace

size_t NextStop(TextFile& file) {
  size_t pos = file.Pos;
  if (file.ScanBase == SIZE_MAX || pos < file.ScanBase || pos >= file.ScanBase + 64) {
    file.ScanBase = pos & ~size_t{63};
    file.ScanMask = StopMask(file.Buffer + file.ScanBase);
  }
  // Clears the stops before pos: at 70 in the block from 64 the shift is 6, so bits 0-5 go.
  // ScanMask itself keeps them, for a later call with a smaller Pos in the block.
  uint64_t mask = file.ScanMask & (~uint64_t{0} << (pos - file.ScanBase));
  while (mask == 0) {
    file.ScanBase += 64;
    if (file.ScanBase >= file.Size) return file.Size;
    file.ScanMask = mask = StopMask(file.Buffer + file.ScanBase);
  }
  size_t stop = file.ScanBase + static_cast<size_t>(__builtin_ctzll(mask));
  return stop < file.Size ? stop : file.Size;
}

namespace {

template <StopMaskFn Mask>
__attribute__((always_inline)) inline size_t FirstStopWith(const uint8_t* p, size_t n) {
  for (size_t base = 0; base < n; base += 64) {
    uint64_t mask = Mask(p + base);
    // With n = 70 the second block has 6 bytes left and the mask keeps bits 0-5. A full block
    // skips this, since a shift by 64 is undefined.
    if (n - base < 64) mask &= (uint64_t{1} << (n - base)) - 1;
    if (mask) return base + static_cast<size_t>(__builtin_ctzll(mask));
  }
  return n;
}

#if defined(__x86_64__)
// Built for AVX2 as a whole, so that StopMaskWide can be inlined into the loop.
__attribute__((target("avx2"))) size_t FirstStopWide(const uint8_t* p, size_t n) {
  return FirstStopWith<StopMaskWide>(p, n);
}
#endif

}  // namespace

size_t FirstStop(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (HaveAvx2) return FirstStopWide(p, n);
#endif
  return FirstStopWith<StopMaskNarrow>(p, n);
}
