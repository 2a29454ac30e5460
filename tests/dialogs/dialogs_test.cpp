// The pop-ups through their key loops: every one leaves the screen exactly as it was;
// the prompts' look, the tab size rules, the notice's one key, the colour markers, the
// help window.
#include "dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/console.h"
#include "tests/support/popup.h"

namespace {

TEST(Popups, EveryOneRestoresAllTwoThousandCells) {
  Text255 text;
  uint8_t size = 8, fore = 11, back = 0;
  struct Case {
    const char* Name;
    std::vector<Key> Keys;
    std::function<void()> Open;
    uint8_t FinalAttr;
  };
  const std::vector<Case> cases = {
      {"mask", {Plain('x'), Plain(13)}, [&] { AskFileMask(text); }, 0x0F},
      {"search", {Plain('y'), Plain(27)}, [&] { AskSearchText(text); }, 0x0F},
      {"tab size", {Plain('x'), Plain(13), Ext(83), Plain(13)}, [&] { AskTabSize(size); }, 0x0F},
      {"notice", {Plain(' ')}, [&] { ShowNotFound(); }, 0x70},
      {"colours", {Ext(72), Ext(77), Plain(27)}, [&] { ChooseColors(fore, back); }, 0x77},
      {"help", {Ext(80), Plain(27)}, [&] { ShowHelp(); }, 0x78},
  };
  for (const Case& c : cases) {
    PatternScreen();
    auto before = ScreenBytes();
    ASSERT_TRUE(RunKeys(c.Keys, c.Open)) << c.Name;
    EXPECT_EQ(ScreenBytes(), before) << c.Name;
    EXPECT_EQ(Console.CurrentAttr, c.FinalAttr) << c.Name;
  }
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
  struct Case {
    std::vector<Key> Keys;  // typed over the field after clearing it
    int Stored;             // -1: refused with "Numbers only!"
  };
  auto typed = [](const std::string& s) {
    std::vector<Key> k = {Ext(83)};  // Del the one-digit default
    for (char c : s) k.push_back(Plain(c));
    k.push_back(Plain(13));
    return k;
  };
  const std::vector<std::pair<std::string, int>> texts = {
      {"4", 4},   {" 4", 4}, {"4 ", -1}, {"", -1},   {"$A", 10}, {"-1", 255},
      {"12", 12}, {"+5", 5}, {"0", -1},  {"00", -1}, {"-0", -1}, {"$0", -1},
      {"x", -1},  {"-", -1}, {"$", -1},  {"99", 99}, {"07", 7},
  };
  for (const auto& [text, stored] : texts) {
    PatternScreen();
    uint8_t size = 8;
    bool closed = RunKeys(typed(text), [&] { AskTabSize(size); });
    if (stored < 0) {
      EXPECT_FALSE(closed) << "'" << text << "' should be refused";
      EXPECT_EQ(size, 8) << text;
      EXPECT_EQ(VideoRowBytes(14).substr(31, 13), "Numbers only!") << text;
      EXPECT_EQ(VideoAttr(32, 14), 0x78) << text;  // dark grey after the yellow flash
    } else {
      EXPECT_TRUE(closed) << text;
      EXPECT_EQ(size, stored) << text;
    }
  }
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
  struct Case {
    uint8_t Fore, Back;
    std::vector<Key> Keys;
    uint8_t WantFore, WantBack;
  };
  const std::vector<Case> cases = {
      {11, 0, {Plain(27)}, 11, 0},
      {15, 7, {Ext(72), Ext(77), Plain(27)}, 15, 7},
      {0, 0, {Ext(80), Ext(75), Plain(27)}, 0, 0},
      {3, 3, {Ext(72), Ext(72), Ext(80), Ext(77), Plain('x'), Ext(59), Plain(27)}, 4, 4},
      {9, 1, {Ext(80), Ext(75), Plain(27)}, 8, 0},
  };
  for (const Case& c : cases) {
    uint8_t fore = c.Fore, back = c.Back;
    PatternScreen();
    ASSERT_TRUE(RunKeys(c.Keys, [&] { ChooseColors(fore, back); }));
    EXPECT_EQ(fore, c.WantFore);
    EXPECT_EQ(back, c.WantBack);
  }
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
  struct Case {
    std::vector<Key> Keys;
    int First;
  };
  const std::vector<Case> cases = {
      {{}, 1},
      {{Ext(72)}, 1},
      {{Ext(80), Ext(80), Ext(80)}, 4},
      {{Ext(80), Ext(80), Ext(80), Ext(80)}, 4},
      {{Ext(80), Ext(73), Ext(81), Ext(71), Ext(79), Plain('q')}, 2},
      {{Ext(80), Ext(80), Ext(72)}, 2},
  };
  for (const Case& c : cases) {
    std::vector<Key> keys = c.Keys;
    WhileOpen(keys, [] { ShowHelp(); });
    // The keys ran out with the help still open: its rows are on the screen.
    for (int r = 1; r <= 12; ++r) {
      std::string row = VideoRowBytes(r + 6).substr(15, 49);
      EXPECT_EQ(row, HelpLine(c.First + r - 1)) << "row " << r;
    }
    EXPECT_EQ(VideoAttr(16, 7), 0x78);
  }
  Frame open = WhileOpen({}, [] { ShowHelp(); });
  EXPECT_EQ(FrameRowBytes(open, 6).substr(26, 26), "-- ZEL-VIEW Online Help --");
  EXPECT_EQ(open.Cells[18][28].Char, 30);
}

}  // namespace
