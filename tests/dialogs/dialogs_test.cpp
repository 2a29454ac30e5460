// The pop-ups through their key loops: every one leaves the screen exactly as it was;
// the prompts' look, the tab size rules, the notice's one key, the colour markers, the
// help window.
#include "dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pc.h"
#include "screen/console.h"
#include "tests/support/cases.h"
#include "tests/support/popup.h"

namespace {

TEST(Popups, EveryOneRestoresAllTwoThousandCells) {
  Text255 text;
  uint8_t size = 8, fore = 11, back = 0;
  // In: the pop-up's name, the keys and how to open it; Want: the attribute in force after.
  using Case = TableCase<std::tuple<std::string, std::vector<Key>, std::function<void()>>, uint8_t>;
  const std::vector<Case> cases = {
      {{"mask", {Plain('x'), Plain(13)}, [&] { AskFileMask(text); }}, 0x0F},
      {{"search", {Plain('y'), Plain(27)}, [&] { AskSearchText(text); }}, 0x0F},
      {{"tab size", {Plain('x'), Plain(13), Ext(83), Plain(13)}, [&] { AskTabSize(size); }}, 0x0F},
      {{"notice", {Plain(' ')}, [&] { ShowNotFound(); }}, 0x70},
      {{"colours", {Ext(72), Ext(77), Plain(27)}, [&] { ChooseColors(fore, back); }}, 0x77},
      {{"help", {Ext(80), Plain(27)}, [&] { ShowHelp(); }}, 0x78},
  };
  EachCase(cases, [](const Case& c) {
    const auto& [name, keys, open] = c.In;
    PatternScreen();
    auto before = ScreenBytes();
    ASSERT_TRUE(RunKeys(keys, open));
    EXPECT_EQ(ScreenBytes(), before);
    EXPECT_EQ(Console.CurrentAttr, c.Want);
  });
}

// Runs a pop-up and returns the last picture it showed while open (the keys may run
// out with it still open).
Frame WhileOpen(const std::vector<Key>& keys, const std::function<void()>& open) {
  PatternScreen();
  RunKeys(keys, open);
  return Headless.Frames.back();
}

std::string FrameRowBytes(const Frame& frame, int row) {
  std::string out;
  for (const Cell& cell : frame.Cells[row - 1]) out += static_cast<char>(cell.Char);
  return out;
}

TEST(Prompts, LabelFieldAndCursor) {
  Text255 mask;
  mask.Assign("*.ZEL");
  PatternScreen();
  ScriptKeys("A");
  try {
    AskFileMask(mask);  // runs out of keys while open
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(VideoRowBytes(13).substr(28, 23), "File Mask :A*.ZEL      ");
  EXPECT_EQ(VideoAttr(29, 13), 0x70);
  EXPECT_EQ(VideoAttr(39, 13), 0x70);
  EXPECT_EQ(VideoAttr(40, 13), 0x0F);
  EXPECT_EQ(VideoAttr(51, 13), 0x0F);
  EXPECT_EQ(VideoAttr(52, 13), 0x7F);
  EXPECT_EQ(Crt.Regs[CrtRegCursorStart], 11);  // 0506h, stretched to the cell
  EXPECT_EQ(Crt.Regs[CrtRegCursorEnd], 12);
  EXPECT_EQ(Bios.CursorCol, 41);
  ASSERT_TRUE(RunKeys({Plain(27)}, [&] { AskFileMask(mask); }));
  EXPECT_EQ(std::string(mask.View()), "A*.ZEL");     // Esc keeps what was typed
  EXPECT_NE(Crt.Regs[CrtRegCursorStart] & 0x20, 0);  // hidden again
}

TEST(Prompts, TabSizeTexts) {
  auto typed = [](const std::string& s) {
    std::vector<Key> k = {Ext(83)};  // Del the one-digit default
    for (char c : s) k.push_back(Plain(c));
    k.push_back(Plain(13));
    return k;
  };
  // In: what is typed over the field after clearing it; Want: the size stored, or -1
  // for a text refused with "Numbers only!".
  using Case = TableCase<std::string, int>;
  const std::vector<Case> cases = {
      {"4", 4},   {" 4", 4}, {"4 ", -1}, {"", -1},   {"$A", 10}, {"-1", 255},
      {"12", 12}, {"+5", 5}, {"0", -1},  {"00", -1}, {"-0", -1}, {"$0", -1},
      {"x", -1},  {"-", -1}, {"$", -1},  {"99", 99}, {"07", 7},
  };
  EachCase(cases, [&](const Case& c) {
    PatternScreen();
    uint8_t size = 8;
    bool closed = RunKeys(typed(c.In), [&] { AskTabSize(size); });
    if (c.Want < 0) {
      EXPECT_FALSE(closed) << "should be refused";
      EXPECT_EQ(size, 8);
      EXPECT_EQ(VideoRowBytes(14).substr(31, 13), "Numbers only!");
      EXPECT_EQ(VideoAttr(32, 14), 0x78);  // dark grey after the yellow flash
    } else {
      EXPECT_TRUE(closed);
      EXPECT_EQ(size, c.Want);
    }
  });
}

// The rule itself, on texts longer than the two-cell field holds: every value whose
// low 8 bits are 0 is refused, so the viewer never divides by a size of 0.
TEST(Prompts, TabSizeRuleOnEveryValue) {
  using Case = TableCase<std::string, int>;  // Want: the size, or -1 for refused
  const std::vector<Case> cases = {
      {"256", -1}, {"$100", -1},  {"512", -1},  {"-256", -1}, {"$FF00", -1},
      {"257", 1},  {"$1FF", 255}, {"511", 255}, {"-255", 1},  {"2147483647", 255},
  };
  EachCase(cases, [](const Case& c) {
    uint8_t size = 8;
    EXPECT_EQ(ReadTabSize(c.In, size), c.Want >= 0);
    EXPECT_EQ(size, c.Want >= 0 ? c.Want : 8);
  });
}

TEST(Prompts, NumbersOnlyFlashesYellowFirst) {
  PatternScreen();
  uint8_t size = 8;
  RunKeys({Ext(83), Plain('x'), Plain(13)}, [&] { AskTabSize(size); });
  bool yellow = false;
  for (const Frame& f : Headless.Frames) yellow |= f.Cells[13][31].Attr == 0x7E;
  EXPECT_TRUE(yellow);
}

TEST(Prompts, TabSizeOf255OpensAsThreeCharacters) {
  PatternScreen();
  uint8_t size = 255;
  ASSERT_TRUE(RunKeys({Plain('1'), Plain(13)}, [&] { AskTabSize(size); }));
  EXPECT_EQ(size, 255);  // the digit was dropped; Enter stores 255 again
}

TEST(Notice, TakesOnlyTheLeadingZeroOfAnExtendedKey) {
  PatternScreen();
  auto before = ScreenBytes();
  ASSERT_TRUE(RunKeys({Ext(72)}, [] { ShowNotFound(); }));
  EXPECT_EQ(ScreenBytes(), before);
  EXPECT_EQ(BiosReadKey(), 72);  // left for the caller
  Frame open = WhileOpen({Plain('k')}, [] { ShowNotFound(); });
  EXPECT_EQ(FrameRowBytes(open, 13).substr(31, 17), "String Not Found!");
}

TEST(Colours, MarkersMoveAndStopAtTheEnds) {
  // In: the colours it opens on and the keys; Want: the colours it leaves.
  using Colours = std::pair<int, int>;
  using Case = TableCase<std::pair<Colours, std::vector<Key>>, Colours>;
  const std::vector<Case> cases = {
      {{{11, 0}, {Plain(27)}}, {11, 0}},
      {{{15, 7}, {Ext(72), Ext(77), Plain(27)}}, {15, 7}},
      {{{0, 0}, {Ext(80), Ext(75), Plain(27)}}, {0, 0}},
      {{{3, 3}, {Ext(72), Ext(72), Ext(80), Ext(77), Plain('x'), Ext(59), Plain(27)}}, {4, 4}},
      {{{9, 1}, {Ext(80), Ext(75), Plain(27)}}, {8, 0}},
  };
  EachCase(cases, [](const Case& c) {
    uint8_t fore = static_cast<uint8_t>(c.In.first.first);
    uint8_t back = static_cast<uint8_t>(c.In.first.second);
    PatternScreen();
    ASSERT_TRUE(RunKeys(c.In.second, [&] { ChooseColors(fore, back); }));
    EXPECT_EQ(fore, c.Want.first);
    EXPECT_EQ(back, c.Want.second);
  });
  uint8_t fore = 11, back = 0;
  Frame open = WhileOpen({Plain(27)}, [&] { ChooseColors(fore, back); });
  EXPECT_EQ(open.Cells[13][34].Char, 30);  // the markers under columns 35 and 49
  EXPECT_EQ(open.Cells[13][34].Attr, 0x70);
  EXPECT_EQ(open.Cells[13][48].Char, 30);
  EXPECT_EQ(open.Cells[13][35].Attr, 0x7F);  // no marker elsewhere
  EXPECT_EQ(FrameRowBytes(open, 11).substr(31, 15), "Color Selection");
  EXPECT_EQ(open.Cells[12][23 + 5].Attr, 0x75);  // swatch of colour 5
  EXPECT_EQ(open.Cells[12][48 + 3].Attr, 0x73);
  EXPECT_EQ(open.Cells[12][21].Char, 31);
  EXPECT_EQ(open.Cells[12][57].Char, 16);
}

TEST(Help, WindowMovesWithinItsFifteenLines) {
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(HelpLine(n).size(), 49u) << n;
  EXPECT_EQ(HelpLine(3), "    \x18/\x19  : Moves the bar up and down" + std::string(13, ' '));
  using Case = TableCase<std::vector<Key>, int>;  // Want: the help line on top
  const std::vector<Case> cases = {
      {{}, 1},
      {{Ext(72)}, 1},
      {{Ext(80), Ext(80), Ext(80)}, 4},
      {{Ext(80), Ext(80), Ext(80), Ext(80)}, 4},
      {{Ext(80), Ext(73), Ext(81), Ext(71), Ext(79), Plain('q')}, 2},
      {{Ext(80), Ext(80), Ext(72)}, 2},
  };
  EachCase(cases, [](const Case& c) {
    WhileOpen(c.In, [] { ShowHelp(); });
    // The keys ran out with the help still open: its rows are on the screen.
    for (int r = 1; r <= 12; ++r) {
      std::string row = VideoRowBytes(r + 6).substr(15, 49);
      EXPECT_EQ(row, HelpLine(c.Want + r - 1)) << "row " << r;
    }
    EXPECT_EQ(VideoAttr(16, 7), 0x78);
  });
  Frame open = WhileOpen({}, [] { ShowHelp(); });
  EXPECT_EQ(FrameRowBytes(open, 6).substr(26, 26), "-- ZEL-VIEW Online Help --");
  EXPECT_EQ(open.Cells[18][28].Char, 30);
}

}  // namespace
