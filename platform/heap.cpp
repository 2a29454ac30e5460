// The arena behind the heap: one reserved range of address space, used from the bottom
// up. A mark is the fill level; releasing to it gives the pages above it back.
#include "platform/heap.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

constexpr size_t PageBytes = 4096;
// The largest cap that stays whole when rounded up to pages; one above it would wrap
// round to an arena of nothing.
constexpr size_t LargestCap = SIZE_MAX / PageBytes * PageBytes;
// Releasing less than this keeps the pages; they are reused by the next allocations.
constexpr size_t GiveBackBytes = size_t{4} << 20;

// Preparing pages ahead: a helper thread populates the arena's pages (zero-filled,
// writable) ahead of the top while the loader fills the pages below, one large page at a
// time. It only ever populates pages above what is in use, so it never touches a byte
// the program owns. (More helpers were measured and gained nothing: clearing fresh
// memory is bound by the memory, not by one processor.) The state is allocated once and
// never destroyed: the helper may still be waiting on it while the process exits.
constexpr size_t AheadStep = size_t{2} << 20;   // one large page
constexpr size_t AheadFirst = size_t{4} << 20;  // small loads never start a helper
constexpr size_t AheadMost = size_t{6} << 20;   // enough to stay ahead; little to spare
// A web page runs the program on its one thread and its memory has no pages to
// populate: there the arena is used as it comes, as when the kernel cannot populate.
#ifdef __EMSCRIPTEN__
constexpr bool PrepareWithHelper = false;
constexpr int PopulateAdvice = 0;
constexpr size_t MostArena = size_t{64} << 20;
constexpr bool Reserves = false;
#else
constexpr bool PrepareWithHelper = true;
constexpr int PopulateAdvice = MADV_POPULATE_WRITE;
constexpr size_t MostArena = SIZE_MAX;
constexpr bool Reserves = true;
#endif

struct Preparer {
  std::mutex Lock;
  std::condition_variable Wake;
  std::condition_variable Idle;
  size_t Wanted = 0;  // populate up to here
  size_t Ready = 0;   // handed out up to here (populated, or being populated)
  int InFlight = 0;   // chunks being populated now
  bool Started = false;
  bool Broken = false;  // the kernel cannot populate: stop asking
};
Preparer& Prep() {
  static Preparer* prep = new Preparer;
  return *prep;
}

void PrepareLoop(void*) {
  Preparer& prep = Prep();
  std::unique_lock<std::mutex> hold(prep.Lock);
  for (;;) {
    prep.Wake.wait(hold, [&] { return prep.Ready < prep.Wanted; });
    size_t from = prep.Ready;
    size_t to = from + AheadStep < prep.Wanted ? from + AheadStep : prep.Wanted;
    prep.Ready = to;
    ++prep.InFlight;
    unsigned char* base = Heap.Base;
    hold.unlock();
    int failed = madvise(base + from, to - from, PopulateAdvice);
    hold.lock();
    --prep.InFlight;
    if (failed) {
      prep.Broken = true;
      prep.Wanted = prep.Ready;
    }
    prep.Idle.notify_all();
  }
}

// Waits until no helper is populating and withdraws what they were asked for.
void QuietPreparer() {
  Preparer& prep = Prep();
  std::unique_lock<std::mutex> hold(prep.Lock);
  prep.Wanted = prep.Ready;
  prep.Idle.wait(hold, [&] { return prep.InFlight == 0; });
}

}  // namespace

Arena Heap;

namespace {

constexpr size_t SmallestArena = size_t{64} << 10;

// The arena's address space, reserved without touching it. A web page's mmap clears
// every byte it returns (the whole arena, at every start), so there the arena is taken
// from the page's allocator instead: the memory it grows into is zero and stays
// untouched, and so costs nothing, until the program writes it.
#ifdef __EMSCRIPTEN__
void* ReserveArena(size_t bytes) {
  void* p = std::aligned_alloc(PageBytes, bytes);
  return p ? p : MAP_FAILED;
}
void FreeArena(void* base, size_t) {
  std::free(base);
}
#else
void* ReserveArena(size_t bytes) {
  return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
              -1, 0);
}
void FreeArena(void* base, size_t bytes) {
  munmap(base, bytes);
}
#endif

// The address space a limit on it (ulimit -v) leaves the arena: half of what the process
// does not use yet, so that the program's other memory (the reader's buffers, the
// helpers' stacks, the library's own heap) keeps the other half. The arena is address
// space reserved in one piece, so without this a limit below the cap refused every
// allocation, even that of a small file's first line.
size_t RoomUnderLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
#if defined(__GLIBC__)
  // The C library gives each thread that allocates at the same moment as another an
  // arena of its own, reserving 64 MB of address space for it: helpers that happen to
  // allocate together could take the whole limit and end the run with 2000:0002 where
  // the file's lines should have ended it with "Insufficient memory". Under a limit the
  // library keeps to one arena.
  mallopt(M_ARENA_MAX, 1);
#endif
  size_t used_pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &used_pages) != 1) used_pages = 0;
    std::fclose(statm);
  }
  size_t used = used_pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t cap = static_cast<size_t>(limit.rlim_cur);
  return used < cap ? (cap - used) / 2 / PageBytes * PageBytes : 0;
}

// The end of what real allocations may take: the arena, less what is charged.
size_t RealEnd() {
  return std::min(Heap.Size, Heap.Cap - Heap.Charged);
}

void MoveSoft(size_t soft) {
  size_t end = RealEnd();
  Heap.Soft = soft < Heap.Top ? Heap.Top : soft > end ? end : soft;
  if (Heap.Soft > Heap.Touched) Heap.Touched = Heap.Soft;
}

void PrepareAhead() {
  size_t top = Heap.Top;
  if (top < AheadFirst) {
    MoveSoft(AheadFirst);
    return;
  }
  size_t reach = top < AheadMost ? top : AheadMost;
  size_t want = (top + reach + AheadStep - 1) / AheadStep * AheadStep;
  if (want > RealEnd()) want = RealEnd();
  Preparer& prep = Prep();
  std::lock_guard<std::mutex> hold(prep.Lock);
  if (prep.Broken || !PrepareWithHelper) {
    MoveSoft(Heap.Size);
    return;
  }
  MoveSoft(top + reach / 2);
  if (prep.Ready < top) prep.Ready = (top + AheadStep - 1) / AheadStep * AheadStep;
  if (want <= prep.Ready) return;
  prep.Wanted = want;
  if (!prep.Started) {
    prep.Started = true;
    // Without a helper the pages are cleared where they are first written.
    if (!StartHelper(PrepareLoop, nullptr)) {
      prep.Broken = true;
      prep.Wanted = prep.Ready;
      MoveSoft(Heap.Size);
      return;
    }
  }
  prep.Wake.notify_one();
}

}  // namespace

void* HeapAllocateSlow(size_t size) {
  if (size > RealEnd() - Heap.Top) RunError(OutOfMemoryCode, SiteAllocate);
  void* p = Heap.Base + Heap.Top;
  Heap.Top += size;
  PrepareAhead();
  return p;
}

void HeapChargeRefused() {
  RunError(OutOfMemoryCode, SiteAllocate);
}

void* HeapAllocateBlock(size_t bytes) {
  size_t size = (bytes + 7) / 8 * 8;
  if (size > RealEnd() - Heap.Top) RunError(OutOfMemoryCode, SiteAllocate);
  void* p = Heap.Base + Heap.Top;
  Heap.Top += size;
  MoveSoft(Heap.Top);
  return p;
}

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
  value <<= shift;
  return value <= LargestCap ? value : 0;  // beyond it no size at all, as a wrong text
}

void HeapStart(size_t cap_bytes) {
  cap_bytes =
      cap_bytes > LargestCap ? LargestCap : (cap_bytes + PageBytes - 1) / PageBytes * PageBytes;
  if (Heap.Base && Heap.Cap == cap_bytes) {
    HeapRelease(0);
    return;
  }
  QuietPreparer();
  Prep().Ready = 0;
  if (Heap.Base) FreeArena(Heap.Base, Heap.Size);
  Heap = Arena{};
  cap_bytes = std::min(cap_bytes, RoomUnderLimit());
  if (cap_bytes == 0) return;
  const size_t wanted = std::min(cap_bytes, MostArena);
  size_t size = wanted;
  void* p;
  // Where even that is refused, a smaller arena still opens a small file.
  for (;;) {
    p = ReserveArena(size);
    if (p != MAP_FAILED || size / 2 < SmallestArena) break;
    size = size / 2 / PageBytes * PageBytes;
  }
  if (p == MAP_FAILED) return;  // an arena of no bytes: every allocation fails cleanly
  Heap.Base = static_cast<unsigned char*>(p);
  Heap.Size = size;
  // Where the address space was refused, the cap is what the arena could get.
  Heap.Cap = size == wanted ? cap_bytes : size;
  // Large pages take most of the cost of first touching fresh memory off a big load;
  // the first few MB stay in small pages, so a small file does not wait for a whole large
  // page to be cleared before its first line.
  if (Heap.Size > AheadFirst)
    madvise(Heap.Base + AheadFirst, Heap.Size - AheadFirst, MADV_HUGEPAGE);
}

HeapMarkValue HeapTakeMark() {
  return Heap.Top + Heap.Charged;
}

void HeapRelease(HeapMarkValue mark) {
  if (mark > Heap.Top + Heap.Charged) return;
  // The charge lies above every record: a mark inside it only lowers it.
  if (mark >= Heap.Top) {
    Heap.Charged = mark - Heap.Top;
    return;
  }
  Heap.Charged = 0;
  QuietPreparer();
  Heap.Top = mark;
  size_t from = (Heap.Top + PageBytes - 1) / PageBytes * PageBytes;
  size_t used = Heap.Touched > Prep().Ready ? Heap.Touched : Prep().Ready;
  if (used > from && used - from >= GiveBackBytes) {
    madvise(Heap.Base + from, used - from, MADV_DONTNEED);
    Heap.Touched = from;
    if (Prep().Ready > from) Prep().Ready = from;
  }
  MoveSoft(Heap.Top < AheadFirst ? AheadFirst : Heap.Top);
}

size_t HeapUsed() {
  return Heap.Top + Heap.Charged;
}

namespace {

constexpr size_t LargePage = size_t{2} << 20;

}  // namespace

bool GrowTable(Table& table, size_t bytes) {
  if (bytes <= table.Bytes) return true;
  // Twice as large each time, so that a table of n bytes is moved a few times at most.
  size_t grown = std::max(bytes, table.Bytes * 2);
  grown = grown < LargePage ? (grown + PageBytes - 1) / PageBytes * PageBytes
                            : (grown + LargePage - 1) / LargePage * LargePage;
  void* p;
  if (!Reserves) {
    p = std::realloc(table.Base, grown);
    if (!p) return false;
  } else if (!table.Base) {
    p = mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
             -1, 0);
    if (p == MAP_FAILED) return false;
  } else {
    // The pages move with the mapping, so growing copies nothing.
    p = mremap(table.Base, table.Bytes, grown, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
  }
  table.Base = static_cast<unsigned char*>(p);
  table.Bytes = grown;
  // A small table stays in small pages, so that a small file's lines take little. The
  // advice covers the whole mapping: a mapping split by advice on a part of it can no
  // longer grow in one piece.
  if (Reserves && grown > LargePage) madvise(table.Base, grown, MADV_HUGEPAGE);
  return true;
}

void FreeTable(Table& table) {
  if (table.Base) {
    if (Reserves) {
      munmap(table.Base, table.Bytes);
    } else {
      std::free(table.Base);
    }
  }
  table = Table{};
}
