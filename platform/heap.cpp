// The arena behind the heap: one reserved range of address space, used from the bottom
// up. A mark is the fill level; releasing to it gives the pages above it back.
#include "platform/heap.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/pc.h"

namespace {

uint8_t* Base = nullptr;
size_t Cap = 0;
size_t Top = 0;
size_t Touched = 0;  // high-water mark: pages below it may hold memory

constexpr size_t Align = 8;
constexpr size_t PageBytes = 4096;
// Releasing less than this keeps the pages; they are reused by the next allocations.
constexpr size_t GiveBackBytes = size_t{4} << 20;

}  // namespace

size_t ParseHeapCap(std::string_view text) {
  size_t value = 0;
  size_t i = 0;
  if (text.empty()) return 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (SIZE_MAX - 9) / 10) return 0;
    value = value * 10 + static_cast<size_t>(text[i] - '0');
  }
  if (i == 0) return 0;
  int shift = 0;
  if (i < text.size()) {
    switch (text[i] | 0x20) {
      case 'k':
        shift = 10;
        break;
      case 'm':
        shift = 20;
        break;
      case 'g':
        shift = 30;
        break;
      default:
        return 0;
    }
    ++i;
    if (i < text.size() && (text[i] | 0x20) == 'b') ++i;
  }
  if (i != text.size()) return 0;
  if (shift && value > (SIZE_MAX >> shift)) return 0;
  return value << shift;
}

void HeapStart(size_t cap_bytes) {
  cap_bytes = (cap_bytes + PageBytes - 1) / PageBytes * PageBytes;
  if (Base && Cap == cap_bytes) {
    HeapRelease(0);
    return;
  }
  if (Base) munmap(Base, Cap);
  Base = nullptr;
  Cap = 0;
  Top = 0;
  Touched = 0;
  if (cap_bytes == 0) return;
  void* p = mmap(nullptr, cap_bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;  // an arena of no bytes: every allocation fails cleanly
  Base = static_cast<uint8_t*>(p);
  Cap = cap_bytes;
  // Large pages take most of the cost of first touching fresh memory off a big load.
  madvise(Base, Cap, MADV_HUGEPAGE);
}

void* HeapAllocate(size_t bytes) {
  size_t size = (bytes + Align - 1) / Align * Align;
  if (size > Cap - Top) RunError(OutOfMemoryCode, SiteAllocate);
  void* p = Base + Top;
  Top += size;
  if (Top > Touched) Touched = Top;
  return p;
}

size_t HeapLargestFree() {
  return Cap - Top;
}

HeapMarkValue HeapTakeMark() {
  return Top;
}

void HeapRelease(HeapMarkValue mark) {
  if (mark > Top) return;
  Top = mark;
  size_t from = (Top + PageBytes - 1) / PageBytes * PageBytes;
  if (Touched > from && Touched - from >= GiveBackBytes) {
    madvise(Base + from, Touched - from, MADV_DONTNEED);
    Touched = from;
  }
}

size_t HeapUsed() {
  return Top;
}
