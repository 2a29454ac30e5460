// The heap: one arena used with allocation marks, as the program's records expect.
// Everything allocated after a mark is freed at once by releasing back to it. The
// arena has a cap, so a file too large for it ends with the program's own message
// instead of with the system's out-of-memory killer.
#pragma once

#include <cstddef>
#include <string_view>

using HeapMarkValue = size_t;

// The cap when ZELVIEW_MEMORY does not set one.
inline constexpr size_t DefaultHeapCap = size_t{1} << 30;

// Reads a cap such as "512M", "2G", "65536" or "64K"; 0 when the text is not one.
size_t ParseHeapCap(std::string_view text);

// Starts an empty arena of cap bytes (address space only; pages come as they are used).
// A web page's memory cannot be reserved without being allocated: there the arena is at
// most 64 MiB (the lister's entries are all it holds), and the cap counts the rest.
void HeapStart(size_t cap_bytes);

struct Arena {
  unsigned char* Base = nullptr;
  size_t Cap = 0;   // what the heap may hold: the records below Top and the charge
  size_t Size = 0;  // the address space behind Base: Cap, less on a page (see HeapStart)
  size_t Top = 0;
  size_t Charged = 0;  // counted above Top for records kept outside the arena (HeapCharge)
  size_t Touched = 0;  // pages below this may hold memory (an upper bound)
  size_t Soft = 0;     // up to here allocation needs no bookkeeping; Top <= Soft <= Size
};
extern Arena Heap;

// An allocation that passes Soft: a run-time failure when the arena is full; otherwise
// it asks for the pages ahead of Top to be made ready on another processor (so that a
// big load does not wait for fresh memory to be cleared page by page) and moves Soft on.
void* HeapAllocateSlow(size_t size);

// Takes bytes from the arena; a run-time failure (203) when they are not there. Inline:
// the loader takes one record per line.
inline void* HeapAllocate(size_t bytes) {
  size_t size = (bytes + 7) / 8 * 8;
  if (size > Heap.Soft - Heap.Top) return HeapAllocateSlow(size);
  void* p = Heap.Base + Heap.Top;
  Heap.Top += size;
  return p;
}

// Takes a block that the caller fills at once, perhaps from several threads, without
// preparing pages past it: each page is cleared where it is first written, and none
// beyond the block is touched. A run-time failure (203) when the bytes are not there.
void* HeapAllocateBlock(size_t bytes);

// The largest block the arena can still supply.
inline size_t HeapLargestFree() {
  return Heap.Cap - Heap.Top - Heap.Charged;
}

// Counts bytes as taken from the heap without taking them: records that the line store
// keeps in far less room elsewhere, so that the cap still refuses what it refused when
// the heap held them. Released with the marks like the records it stands for; it lies
// above every record taken before it (nothing is taken after it until the release). A
// run-time failure (203) when the bytes are not there, as a record's allocation.
[[noreturn]] void HeapChargeRefused();
inline void HeapCharge(size_t bytes) {
  if (bytes > HeapLargestFree()) HeapChargeRefused();
  Heap.Charged += bytes;
  if (Heap.Soft > Heap.Cap - Heap.Charged) Heap.Soft = Heap.Cap - Heap.Charged;
}

HeapMarkValue HeapTakeMark();
void HeapRelease(HeapMarkValue mark);

// What the heap holds, the charge included.
size_t HeapUsed();

// Memory outside the heap for a table that grows at its end (the line store's): its
// pages come as they are first written, large pages once it is large, and it is given
// back whole.
struct Table {
  unsigned char* Base = nullptr;
  size_t Bytes = 0;  // usable from Base
};
// Makes the table at least bytes long, keeping what it holds; Base may move. False when
// the system has no memory for it (the table is as it was).
bool GrowTable(Table& table, size_t bytes);
void FreeTable(Table& table);
