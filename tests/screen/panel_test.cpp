// Pop-up panels: the box's cells, its narrow forms, the caller's attribute, and the
// screen copy.
#include "screen/panel.h"

#include <gtest/gtest.h>

#include "screen/console.h"
#include "tests/support/popup.h"

namespace {

TEST(Panel, NoticeBoxCells) {
  PatternScreen();
  // Rows 12 to 14 leave one inside row, 13, and columns 31 to 49 lie between the corners.
  DrawPanel(30, 12, 50, 14);
  EXPECT_EQ(VideoChar(30, 12), 219);
  EXPECT_EQ(VideoAttr(30, 12), 0x7F);
  EXPECT_EQ(VideoChar(50, 12), 219);
  // The top right corner takes the right side's 0x78, not the top edge's 0x7F.
  EXPECT_EQ(VideoAttr(50, 12), 0x78);
  for (int col = 31; col <= 49; ++col) {
    EXPECT_EQ(VideoChar(col, 12), 223);
    EXPECT_EQ(VideoAttr(col, 12), 0x7F);
    EXPECT_EQ(VideoChar(col, 13), ' ');
    EXPECT_EQ(VideoAttr(col, 13), 0x7F);
    EXPECT_EQ(VideoChar(col, 14), 220);
    EXPECT_EQ(VideoAttr(col, 14), 0x78);
  }
  EXPECT_EQ(VideoAttr(30, 13), 0x7F);
  EXPECT_EQ(VideoAttr(50, 13), 0x78);
  EXPECT_EQ(VideoAttr(30, 14), 0x7F);
  EXPECT_EQ(VideoAttr(50, 14), 0x78);
}

TEST(Panel, NarrowBoxesAndTheCallersBlink) {
  PatternScreen();
  SetForeground(20);  // blink on
  // With blink set, this differs from both panel attributes, so a colour left behind by DrawPanel
  // would show.
  uint8_t before = Console.CurrentAttr;
  DrawPanel(10, 5, 11, 6);  // two by two: corners only
  EXPECT_EQ(Console.CurrentAttr, before);
  EXPECT_EQ(VideoAttr(10, 5), 0x7F);
  EXPECT_EQ(VideoAttr(11, 5), 0x78);
  EXPECT_EQ(VideoAttr(10, 6), 0x7F);
  EXPECT_EQ(VideoAttr(11, 6), 0x78);
  EXPECT_EQ(VideoChar(11, 6), 219);
  // Column 12 is the first past the right edge; 0x78 there would mean an edge drawn too wide.
  uint8_t outside = VideoAttr(12, 5);
  EXPECT_NE(outside, 0x78);  // nothing beyond the box
}

TEST(Panel, SaveAndRestoreBringBackEveryCell) {
  PatternScreen();
  // Taken before the panel overwrites rows 1 to 24, as the reference for the restored screen.
  auto before = ScreenBytes();
  SaveScreen();
  DrawPanel(1, 1, 80, 24);
  RestoreScreen();
  EXPECT_EQ(ScreenBytes(), before);
}

}  // namespace
