// The information page: the registers it programs, the positions each key sequence
// reaches, the paced glide, and the state it returns in.
#include "infopage/infopage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/compose.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "tests/support/cases.h"
#include "tests/support/popup.h"

namespace {

// The picture's distance in scan lines from the page's first row.
int Position() {
  return 16 * (CrtStartRegister() / 80 - 1) + Crt.Regs[CrtRegPresetRowScan];
}

void Open(const std::vector<Key>& keys) {
  PatternScreen();
  SetBackground(0);
  ClearWindow();
  RunKeys(keys, [] { ShowInfoScreen(); });
}

TEST(InfoPage, SetUpRegistersAndTitleBar) {
  Open({});
  EXPECT_EQ(Crt.Regs[CrtRegLineCompare], 0x80);
  EXPECT_EQ(Crt.Regs[CrtRegOverflow] & 0x10, 0x10);
  EXPECT_EQ(Crt.Regs[CrtRegMaxScanLine] & 0x40, 0);
  EXPECT_EQ(CrtLineCompare(), 384);
  EXPECT_EQ(CrtStartRegister(), 80);
  EXPECT_EQ(Crt.Regs[CrtRegPresetRowScan], 0);
  EXPECT_NE(Crt.Regs[CrtRegCursorStart] & 0x20, 0);  // the cursor off
  std::string bar = VideoRowBytes(1);
  EXPECT_EQ(bar.substr(0, 13), "  ZELINFO.ZEL");
  EXPECT_EQ(bar.substr(54), "\x1E/\x1F to move  ESC to exit  ");
  EXPECT_EQ(bar.substr(67, 3), "ESC");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(VideoAttr(col, 1), 0x1F);
  EXPECT_EQ(VideoRowBytes(116), std::string(80, ' '));
  EXPECT_EQ(VideoAttr(1, 116), 15);
  // The screen shows the page's first row on top and the title bar at the bottom.
  EXPECT_EQ(ComposedSourceRow(1), 2);
  EXPECT_EQ(ComposedSourceRow(24), 25);
  EXPECT_EQ(ComposedSourceRow(25), 1);
}

TEST(InfoPage, PositionsAfterKeys) {
  const Key up = Ext(72), down = Ext(80);
  using Case = TableCase<std::vector<Key>, std::pair<int, int>>;  // Want: top row, position
  std::vector<Key> many(20, down);
  std::vector<Key> manyThenUp = many;
  manyThenUp.push_back(up);
  std::vector<Key> backDown = manyThenUp;
  backDown.push_back(down);
  const std::vector<Case> cases = {
      {{}, {2, 0}},
      {{up}, {2, 0}},
      {{down}, {2, 15}},
      {{down, down}, {3, 31}},
      {many, {12, 175}},
      {{down, up}, {2, 0}},
      {manyThenUp, {12, 160}},
      {backDown, {12, 175}},  // only the fine scroll moves
      {{down, Plain('P'), Plain('H'), Plain(13), Ext(73), Ext(59)}, {2, 15}},
  };
  EachCase(cases, [&](const Case& c) {
    Open(c.In);
    EXPECT_EQ(InfoPage.InfoTopRow, c.Want.first);
    EXPECT_EQ(Position(), c.Want.second);
  });
}

TEST(InfoPage, EachScrollGlidesOverSixteenFrames) {
  // The virtual clock moves exactly as far as the program waits.
  Open({});
  int64_t still = FrameAt(Headless.Clock);
  Open({Ext(80)});
  int64_t one = FrameAt(Headless.Clock);
  Open({Ext(80), Ext(80)});
  int64_t two = FrameAt(Headless.Clock);
  EXPECT_GE(one - still, 16);
  EXPECT_LE(one - still, 17);
  EXPECT_GE(two - one, 16);
  EXPECT_LE(two - one, 17);
  // A cell terminal shows the nearest whole row: fine scroll 15 shows the next row.
  EXPECT_EQ(ComposedSourceRow(1), 4);
}

TEST(InfoPage, EscReturnsToRowOneEveryTime) {
  for (int visit = 0; visit < 2; ++visit) {
    Open({Ext(80), Ext(80), Ext(80), Plain(27)});
    EXPECT_EQ(CrtStartRegister(), 0);
    EXPECT_EQ(Crt.Regs[CrtRegPresetRowScan], 0);
    EXPECT_EQ(CrtLineCompare(), 0);
    EXPECT_EQ(Console.CurrentAttr, 0x18);
    EXPECT_EQ(ComposedSourceRow(1), 1);
    EXPECT_EQ(ComposedSourceRow(25), 25);
  }
  Open({});
  EXPECT_EQ(InfoPage.InfoTopRow, 2);  // a new visit starts from the top
}

TEST(InfoPage, PutTextDirectWrapsTheRowAtEightBits) {
  PatternScreen();
  PutTextDirect(1, 257, 0x4E, "ab");
  EXPECT_EQ(VideoChar(1, 1), 'a');
  EXPECT_EQ(VideoAttr(2, 1), 0x4E);
  PutTextDirect(80, 3, 0x21, "xy");  // runs on into the next row
  EXPECT_EQ(VideoChar(1, 4), 'y');
}

}  // namespace
