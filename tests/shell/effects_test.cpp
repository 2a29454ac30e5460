// The exit effects: the wipe after its first and last step, the sweep's lit cells and
// the attributes it gives back.
#include "shell/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/console.h"
#include "tests/support/popup.h"

namespace {

// Each row r filled with the letter 'A' + r - 1 in attribute r.
void LetteredScreen() {
  PatternScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      VideoMemory[(row - 1) * 160 + (col - 1) * 2] = static_cast<uint8_t>('A' + row - 1);
      VideoMemory[(row - 1) * 160 + (col - 1) * 2 + 1] = static_cast<uint8_t>(row);
    }
  }
}

TEST(Wipe, FirstAndLastStep) {
  LetteredScreen();
  ScrollAwayWipe();
  ASSERT_GE(Headless.Frames.size(), 12u);
  const Frame& first = Headless.Frames[0];
  for (int row = 1; row <= 25; ++row) {
    char c = static_cast<char>(first.Cells[row - 1][0].Char);
    EXPECT_NE(c, 'L') << row;  // the former row 12
    EXPECT_NE(c, 'M') << row;  // the former row 13
  }
  EXPECT_EQ(first.Cells[1][0].Char, 'A');   // row 2 holds the former row 1
  EXPECT_EQ(first.Cells[12][0].Char, 'N');  // row 13 the former row 14
  for (int row = 1; row <= 25; ++row) {
    std::string want = row == 13 ? std::string(80, 'Y') : std::string(80, ' ');
    EXPECT_EQ(VideoRowBytes(row), want) << row;
    if (row != 13) {
      EXPECT_EQ(VideoAttr(40, row), 7) << row;
    }
  }
  EXPECT_EQ(Console.CurrentAttr, 7);
  // Paced by pauses: one step every 25 ms.
  ASSERT_EQ(Headless.FrameTimes.size(), 12u);
  for (size_t i = 1; i < Headless.FrameTimes.size(); ++i) {
    EXPECT_EQ(Headless.FrameTimes[i] - Headless.FrameTimes[i - 1], 25000) << i;
  }
}

TEST(Sweep, LitCellsAndRestoredAttributes) {
  PatternScreen();
  for (int i = 1; i < 4000; i += 2) VideoMemory[i] = 0x1E;
  VideoMemory[(5 - 1) * 160 + (3 - 1) * 2 + 1] = 0x9E;  // a blinking cell at (3, 5)
  FillWaveOffsets();
  ShineSweep(1, 1, 80, 25, 15);
  ASSERT_EQ(Headless.Frames.size(), 104u);  // one picture per step
  auto lit = [](const Frame& f) {
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        uint8_t a = f.Cells[row - 1][col - 1].Attr;
        if ((a & 0x0F) == 0x0F) cells.push_back({col, row});
      }
    }
    return cells;
  };
  auto line = [](int x) {
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= 25; ++row) {
      int col = x - (row - 1);
      if (col >= 1 && col <= 80) cells.push_back({col, row});
    }
    return cells;
  };
  for (int step : {1, 25, 80, 104}) EXPECT_EQ(lit(Headless.Frames[step - 1]), line(step)) << step;
  EXPECT_EQ(lit(Headless.Frames[0]).size(), 1u);
  EXPECT_EQ(Headless.Frames[6].Cells[4][2].Attr, 0x9F);  // step 7 lights (3, 5): blink kept
  for (int i = 1; i < 4000; i += 2) {
    EXPECT_EQ(VideoMemory[i], i == (4 * 160 + 2 * 2 + 1) ? 0x9E : 0x1E) << i;
  }
  // Paced by the retrace: one frame a step.
  for (size_t i = 1; i < Headless.FrameTimes.size(); ++i) {
    EXPECT_EQ(FrameAt(Headless.FrameTimes[i]), FrameAt(Headless.FrameTimes[i - 1]) + 1);
  }
}

}  // namespace
