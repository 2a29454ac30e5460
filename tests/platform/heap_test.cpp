// The heap: caps from the environment's text, marks and release, charges, running out, and
// the tables beside it.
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

// A charge counts against the cap like the records it stands for, takes no memory of the
// arena, and goes with the marks.
TEST(Heap, ChargesCountAgainstTheCapAndGoWithTheMarks) {
  HeapStart(size_t{1} << 20);
  void* a = HeapAllocate(1000);
  HeapMarkValue mark = HeapTakeMark();
  HeapCharge(500000);
  EXPECT_EQ(HeapUsed(), mark + 500000);
  EXPECT_EQ(HeapLargestFree(), (size_t{1} << 20) - 1000 - 500000);
  HeapMarkValue inside = HeapTakeMark();
  HeapCharge(1000);
  HeapRelease(inside);
  EXPECT_EQ(HeapUsed(), inside);
  HeapRelease(mark);
  EXPECT_EQ(HeapUsed(), mark);
  EXPECT_EQ(static_cast<char*>(HeapAllocate(8)), static_cast<char*>(a) + 1000);
  try {
    HeapCharge(HeapLargestFree() + 8);
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Report, "Runtime error 203 at 2000:0001.\n");
  }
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

// A table keeps what it holds as it grows, wherever it moves, past the size where it
// takes large pages and on.
TEST(Heap, TablesKeepTheirBytesAsTheyGrow) {
  Table table;
  ASSERT_TRUE(GrowTable(table, 100));
  for (int i = 0; i < 100; ++i) table.Base[i] = static_cast<unsigned char>(i);
  for (size_t bytes : {size_t{3} << 20, size_t{9} << 20, size_t{40} << 20}) {
    ASSERT_TRUE(GrowTable(table, bytes)) << bytes;
    EXPECT_GE(table.Bytes, bytes);
    table.Base[table.Bytes - 1] = 1;
  }
  for (int i = 0; i < 100; ++i) ASSERT_EQ(table.Base[i], i);
  FreeTable(table);
  EXPECT_EQ(table.Base, nullptr);
}

}  // namespace
