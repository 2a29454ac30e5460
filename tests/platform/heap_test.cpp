// The heap: caps from the environment's text, marks and release, running out.
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/pc.h"
#include "tests/support/cases.h"

namespace {

TEST(Heap, CapTexts) {
  using Case = TableCase<std::string, size_t>;
  const Case cases[] = {{"65536", 65536},
                        {"64K", 65536},
                        {"64k", 65536},
                        {"512M", size_t{512} << 20},
                        {"2G", size_t{2} << 30},
                        {"2GB", size_t{2} << 30},
                        {"", 0},
                        {"lots", 0},
                        {"12X", 0},
                        {"-5", 0},
                        {"99999999999999999999999", 0},
                        // Up to the last whole page of the address space, and nothing past it:
                        // a cap there would wrap round to nothing when rounded to pages.
                        {"18446744073709547520", SIZE_MAX - 4095},
                        {"18446744073709547521", 0},
                        {"18446744073709551609", 0},
                        {"18446744073709551615", 0},
                        {"18446744073709551616", 0},
                        {"18014398509481980K", SIZE_MAX - 4095},
                        {"18014398509481981K", 0},
                        {"17179869183G", SIZE_MAX - (size_t{1} << 30) + 1},
                        {"17179869184G", 0}};
  EachCase(cases, [](const Case& c) { EXPECT_EQ(ParseHeapCap(c.In.c_str()), c.Want); });
}

TEST(Heap, TheLargestCapsStillGiveAnArena) {
  // Rounded to pages without wrapping round, and as large as the system allows.
  for (size_t cap : {SIZE_MAX, SIZE_MAX - 4095}) {
    HeapStart(cap);
    EXPECT_GE(HeapLargestFree(), size_t{64} << 10) << cap;  // not wrapped round to nothing
    EXPECT_NE(HeapAllocate(100), nullptr);
  }
  HeapStart(size_t{1} << 20);
}

TEST(Heap, MarksReleaseEverythingAfterThem) {
  HeapStart(size_t{1} << 20);
  HeapAllocate(100);
  HeapMarkValue mark = HeapTakeMark();
  void* a = HeapAllocate(1000);
  HeapAllocate(5000);
  EXPECT_EQ(HeapUsed(), mark + 6000);
  HeapRelease(mark);
  EXPECT_EQ(HeapUsed(), mark);
  EXPECT_EQ(HeapAllocate(8), a);  // the space is used again
  EXPECT_EQ(HeapLargestFree(), (size_t{1} << 20) - HeapUsed());
}

TEST(Heap, RunningOutIsARunTimeFailure) {
  HeapStart(4096);
  HeapAllocate(4000);
  try {
    HeapAllocate(200);
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Status, 203);
    EXPECT_EQ(end.Report, "Runtime error 203 at 2000:0001.\n");
    EXPECT_EQ(end.Detail, "");  // no file to name
  }
}

}  // namespace
