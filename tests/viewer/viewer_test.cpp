// The viewer through its real key loop: movement, the progress bar, tab stops, the
// column-80 cut, and the keys it drops.
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "shell/program.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"
#include "viewer/lines.h"

namespace {

std::string NumberedFile(int lines) {
  std::string bytes;
  for (int i = 1; i <= lines; ++i) bytes += "Line " + std::to_string(i) + "\r\n";
  return bytes;
}

// Runs the viewer on bytes with keys; the run ends when the keys run out, leaving the
// viewer's screen in video memory.
struct Viewing {
  TempDir Dir;
  int Status = 0;
  Viewing(const std::string& bytes, const std::vector<Key>& keys) {
    Status = RunWith({Dir.Write("f.zel", bytes)}, keys);
  }
};

// Rows 1-24 show the lines from the top line on, then blank rows.
void ExpectPageFrom(uint32_t top, uint32_t count) {
  for (int row = 1; row <= 24; ++row) {
    uint32_t n = top + static_cast<uint32_t>(row) - 1;
    std::string want = n <= count ? "Line " + std::to_string(n) : "";
    EXPECT_EQ(VideoRowText(row), want) << "row " << row << " with line " << top << " on top";
  }
}

int LitBarCells() {
  int lit = 0;
  for (int col = 15; col <= 34; ++col) {
    EXPECT_EQ(VideoChar(col, 25), 220);
    if (VideoAttr(col, 25) == 0x19) {
      ++lit;
    } else {
      EXPECT_EQ(VideoAttr(col, 25), 0x18);
    }
  }
  return lit;
}

TEST(Viewer, MovementKeysOnThirtyLines) {
  using Case = TableCase<std::vector<Key>, uint32_t>;  // Want: the number of the top line
  const std::vector<Case> cases = {
      {{}, 1},
      {{Ext(ScanDown)}, 2},
      {{Ext(ScanPgDn)}, 24},
      {{Ext(ScanPgDn), Ext(ScanPgDn)}, 30},
      {{Ext(ScanPgDn), Ext(ScanPgDn), Ext(ScanPgDn)}, 30},
      {{Ext(ScanEnd)}, 30},
      {{Ext(ScanEnd), Ext(ScanHome)}, 1},
      {{Ext(ScanEnd), Ext(ScanUp)}, 29},
      {{Ext(ScanEnd), Ext(ScanPgUp)}, 7},
      {{Ext(ScanDown), Ext(ScanDown), Ext(ScanUp)}, 2},
      {{Ext(ScanPgDn), Ext(ScanPgUp)}, 1},
  };
  EachCase(cases, [](const Case& c) {
    Viewing v(NumberedFile(30), c.In);
    EXPECT_EQ(v.Status, KeysRanOut);
    EXPECT_EQ(LineNumber(Viewer.TopLine), c.Want);
    // The block moves must leave exactly what a full redraw would show.
    ExpectPageFrom(c.Want, 30);
  });
}

TEST(Viewer, NothingToMoveDrawsNothingAndHoldsTheBar) {
  Viewing v(NumberedFile(1), {Ext(ScanDown), Ext(ScanEnd), Ext(ScanPgDn), Ext(ScanUp)});
  EXPECT_FALSE(Viewer.RedrawBar);
  EXPECT_EQ(Headless.Frames.size(), 1u);  // only the opening picture was ever shown
  ExpectPageFrom(1, 1);
  EXPECT_EQ(LitBarCells(), 20);
}

TEST(Viewer, OtherKeysAreDroppedWithoutDrawing) {
  Viewing v(NumberedFile(50), {Plain('\r'), Plain(' '), Plain('7'), Plain('x'), Ext(75), Ext(77),
                               Ext(83), Ext(82), Ext(60), Ext(68), Ext(134)});
  EXPECT_EQ(Headless.Frames.size(), 1u);
  EXPECT_TRUE(Viewer.RedrawBar);
  EXPECT_EQ(LineNumber(Viewer.TopLine), 1u);
}

TEST(Viewer, ProgressBarOnAHundredLines) {
  using Case = TableCase<int, int>;  // In: Downs pressed; Want: the lit cells of the bar
  const Case cases[] = {{0, 0}, {2, 1}, {46, 9}, {47, 10}, {97, 20}, {99, 20}};
  EachCase(cases, [](const Case& c) {
    std::vector<Key> keys(static_cast<size_t>(c.In), Ext(ScanDown));
    Viewing v(NumberedFile(100), keys);
    EXPECT_EQ(LitBarCells(), c.Want);
  });
}

TEST(Viewer, StatusRowAndOpeningColours) {
  Viewing v(NumberedFile(3), {});
  EXPECT_EQ(VideoAttr(1, 1), 0x0B);    // 11 on 0 by default
  EXPECT_EQ(VideoAttr(70, 10), 0x0B);  // blank rows in the text colours too
  EXPECT_EQ(VideoChar(13, 25), '0');
  EXPECT_EQ(VideoRowBytes(25).substr(35, 3), "100");
}

TEST(Viewer, TabStopsAndTheEightiethColumn) {
  // In: what the line is, in words and bytes; Want: row 1 as shown, blanks included,
  // trailing blanks cut.
  using Case = TableCase<std::pair<std::string, std::string>, std::string>;
  const std::vector<Case> cases = {
      {{"leading tab", "\tx"}, "       x"},
      {{"tab after text", "ab\tc"}, "ab     c"},
      {{"tab at a stop moves to the next", std::string(7, 'a') + "\tb"},
       std::string(7, 'a') + std::string(8, ' ') + "b"},
      {{"tab late in the row goes to column 80", std::string(75, 'a') + "\tZ"},
       std::string(75, 'a') + "    Z"},
  };
  EachCase(cases, [](const Case& c) {
    Viewing v(c.In.second + "\r\nsecond\r\n", {});
    EXPECT_EQ(VideoRowText(1), c.Want);
    EXPECT_EQ(VideoRowText(2), "second");
  });
}

TEST(Viewer, TabsNeverCarryALinePastColumnEighty) {
  // Tabs bring the text to column 80; the rest of the line is cut, not wrapped, even in
  // the last text row where a wrap would run into the status row.
  std::string wide = std::string(70, 'w') + "\t\tABCDEF";
  std::string bytes;
  for (int i = 0; i < 30; ++i) bytes += wide + "\r\n";
  Viewing v(bytes, {Ext(ScanDown)});
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(VideoRowText(row), std::string(70, 'w') + std::string(9, ' ') + "A") << row;
  }
  EXPECT_EQ(VideoChar(13, 25), '0');  // the status row is intact
  EXPECT_EQ(VideoChar(1, 25), 223);
}

TEST(Viewer, EightyCharacterLinesFillTheirRowsExactly) {
  std::string full(80, 'F'), short79(79, 's');
  Viewing v(full + "\r\n" + short79 + "\r\nafter\r\n", {});
  EXPECT_EQ(VideoRowText(1), full);
  EXPECT_EQ(VideoRowText(2), short79);
  EXPECT_EQ(VideoRowText(3), "after");
}

TEST(Viewer, HelpOverThePageLeavesItAsItWas) {
  Viewing v(NumberedFile(40), {Ext(ScanDown), Ext(ScanF1), Plain(27), Ext(ScanDown)});
  // The page, after Down, the help, after Esc, after Down.
  ASSERT_EQ(Headless.Frames.size(), 5u);
  EXPECT_TRUE(Headless.Frames[3] == Headless.Frames[1]);
  ExpectPageFrom(3, 40);
}

TEST(Viewer, LowerCaseLettersAndEscape) {
  // s and c open their dialogs as S and C do; Esc ends with the exit screen.
  TempDir dir;
  int status = RunWith({dir.Write("f.zel", NumberedFile(40))},
                       {Plain('s'), Plain(13), Plain('c'), Plain(27), Plain('\t'), Plain(13),
                        Ext(ScanDown), Plain(27)});
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Headless.HaveLast);
  EXPECT_TRUE(Headless.Last.CursorVisible);
  EXPECT_EQ(Headless.Last.CursorCol, 1);
  EXPECT_EQ(Headless.Last.CursorRow, 21);
}

}  // namespace
