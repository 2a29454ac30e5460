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
void HeapStart(size_t cap_bytes);

// Takes bytes from the arena; a run-time failure (203) when they are not there.
void* HeapAllocate(size_t bytes);

// The largest block the arena can still supply.
size_t HeapLargestFree();

HeapMarkValue HeapTakeMark();
void HeapRelease(HeapMarkValue mark);

size_t HeapUsed();
