// The four built-in screens as the program draws them: each is well formed, lands
// where its callers expect it, and keeps the cells and frames that other screens
// write into or rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/pc.h"
#include "screen/crunched.h"
#include "tests/support/screen_text.h"

namespace {

struct BuiltIn {
  const char* name;
  const uint8_t* bytes;
  uint16_t length;
  int row;  // where its caller draws it
};

const BuiltIn Screens[] = {
    {"ExitScreen", ExitScreen, ExitScreenLength, 2},
    {"ListerScreen", ListerScreen, ListerScreenLength, 1},
    {"StatusBar", StatusBar, StatusBarLength, 25},
    {"InfoScreen", InfoScreen, InfoScreenLength, 2},
};

// Draws a screen onto video memory holding character 0 everywhere, which no screen
// writes: a cell that still holds it was left alone.
void Draw(const uint8_t* bytes, uint16_t length, int row) {
  ResetPc();
  std::fill(VideoMemory, VideoMemory + VideoBytes, uint8_t{0});
  Uncrunch(bytes, static_cast<uint32_t>((row - 1) * 160), length);
}

bool Written(int col, int row) {
  return VideoChar(col, row) != 0;
}

// The columns of a row that the screen wrote, as "first-last", or "none".
std::string WrittenSpan(int row) {
  int first = 0, last = 0;
  for (int col = 1; col <= 80; ++col) {
    if (!Written(col, row)) continue;
    if (first == 0) first = col;
    last = col;
  }
  return first == 0 ? "none" : std::to_string(first) + "-" + std::to_string(last);
}

// The box-drawing characters of code page 437, single and double lines.
bool IsFrame(uint8_t c) {
  return c >= 179 && c <= 218;
}

// The cells of a rectangle's edges are frame characters; a title may stand in the top
// edge, so there only the corners and their neighbours are checked.
void ExpectFrame(int left, int top, int right, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    EXPECT_TRUE(IsFrame(VideoChar(left, row))) << left << "," << row;
    EXPECT_TRUE(IsFrame(VideoChar(right, row))) << right << "," << row;
  }
  for (int col = left; col <= right; ++col)
    EXPECT_TRUE(IsFrame(VideoChar(col, bottom))) << col << "," << bottom;
  for (int col : {left + 1, right - 1})
    EXPECT_TRUE(IsFrame(VideoChar(col, top))) << col << "," << top;
}

// Walks a screen code by code as the decoder does; returns where the last code
// started, or -1 when a code's operands run past the length.
int LastCode(const uint8_t* bytes, uint16_t length) {
  int i = 0, last = -1;
  while (i < length) {
    last = i;
    int size = bytes[i] == 25 ? 2 : bytes[i] == 26 ? 3 : 1;
    if (i + size > length) return -1;
    i += size;
  }
  return last;
}

TEST(BuiltInScreens, EndExactlyOnARowEnd) {
  for (const BuiltIn& s : Screens) {
    ASSERT_GT(s.length, 0) << s.name;
    int last = LastCode(s.bytes, s.length);
    ASSERT_EQ(last, s.length - 1) << s.name << ": the last code runs past the length";
    EXPECT_EQ(s.bytes[last], 24) << s.name;
  }
}

TEST(BuiltInScreens, WriteOnlyTheirOwnRows) {
  struct Extent {
    int first, last;
  };
  const Extent extents[] = {{2, 21}, {1, 24}, {25, 25}, {2, 36}};
  for (size_t i = 0; i < std::size(Screens); ++i) {
    const BuiltIn& s = Screens[i];
    Draw(s.bytes, s.length, s.row);
    for (int row = 1; row <= 40; ++row) {
      if (row >= extents[i].first && row <= extents[i].last) continue;
      EXPECT_EQ(WrittenSpan(row), "none") << s.name << " row " << row;
    }
  }
}

TEST(StatusBar, EveryCellAsTheViewerExpects) {
  struct Span {
    int first, last;
    std::string chars;  // one byte per column, or a single byte for the whole span
    uint8_t attr;
  };
  const Span spans[] = {
      {1, 1, "\xDF", 0x09},
      {2, 5, "\xB2\xB1\xB0\xB0", 0x19},
      {6, 11, "\xDB", 0x01},
      {12, 14,
       "\xB3"
       "0 ",
       0x1F},
      {15, 34, "\xDC", 0x18},
      {35, 35, " ", 0x18},
      {36, 39, "100\xB3", 0x1F},
      {40, 46, "\xDB", 0x01},
      {47, 74,
       "\xB3"
       "F1-Help \x1E\x1F-moves ESC-exits\xB3",
       0x1F},
      {75, 75, "\xDB", 0x01},
      {76, 79, "\xB0\xB0\xB1\xB2", 0x19},
      {80, 80, "\xDF", 0x09},
  };
  Draw(StatusBar, StatusBarLength, 25);
  int col = 1;
  for (const Span& s : spans) {
    ASSERT_EQ(col, s.first);
    for (; col <= s.last; ++col) {
      char expected = s.chars.size() == 1 ? s.chars[0] : s.chars[col - s.first];
      EXPECT_EQ(VideoChar(col, 25), static_cast<uint8_t>(expected)) << "column " << col;
      EXPECT_EQ(VideoAttr(col, 25), s.attr) << "column " << col;
    }
  }
  EXPECT_EQ(col, 81);
}

class ListerScreenTest : public testing::Test {
 protected:
  void SetUp() override { Draw(ListerScreen, ListerScreenLength, 1); }
};

TEST_F(ListerScreenTest, CoversRowsOneToTwentyThree) {
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(WrittenSpan(row), "1-80") << "row " << row;
  ExpectFrame(1, 1, 80, 23);
}

TEST_F(ListerScreenTest, ListFrameAroundABlankInside) {
  ExpectFrame(30, 9, 47, 17);
  for (int row = 10; row <= 16; ++row) {
    for (int col = 31; col <= 46; ++col) {
      EXPECT_EQ(VideoChar(col, row), ' ') << col << "," << row;
      EXPECT_EQ(VideoAttr(col, row), row == 13 ? 0x07 : 0x08) << col << "," << row;
    }
  }
}

TEST_F(ListerScreenTest, KeyLegendInRowTwentyFour) {
  const std::string legend = std::string(8, ' ') + "F1 - Help  Current Mask :\"" +
                             std::string(12, ' ') + "\"  \x1E/\x1F - move  ESC - Exit";
  ASSERT_EQ(legend.size(), 71u);
  for (int col = 1; col <= 71; ++col) {
    EXPECT_EQ(VideoChar(col, 24), static_cast<uint8_t>(legend[col - 1])) << "column " << col;
    EXPECT_EQ(VideoAttr(col, 24), col <= 8 ? 0x08 : 0x07) << "column " << col;
  }
  // The quote marks that frame the mask field the lister fills.
  EXPECT_EQ(VideoChar(34, 24), '"');
  EXPECT_EQ(VideoChar(47, 24), '"');
  EXPECT_EQ(WrittenSpan(24), "1-71");
  EXPECT_EQ(WrittenSpan(25), "none");
}

TEST(ExitScreen, Placement) {
  Draw(ExitScreen, ExitScreenLength, 2);
  for (int row = 2; row <= 14; ++row) {
    EXPECT_TRUE(Written(1, row)) << "row " << row;
    EXPECT_FALSE(Written(61, row)) << "row " << row;
  }
  EXPECT_EQ(WrittenSpan(15), "none");
  EXPECT_EQ(WrittenSpan(16), "1-80");
  EXPECT_EQ(WrittenSpan(17), "none");
  for (int row = 18; row <= 21; ++row) EXPECT_EQ(WrittenSpan(row), "1-53") << "row " << row;
  ExpectFrame(1, 18, 53, 21);
  std::string credits = VideoRowText(19) + VideoRowText(20);
  EXPECT_NE(credits.find("ZEL-View v2.0"), std::string::npos) << credits;
}

TEST(InfoScreen, Placement) {
  Draw(InfoScreen, InfoScreenLength, 2);
  for (int row = 2; row <= 7; ++row) {
    EXPECT_TRUE(Written(1, row)) << "row " << row;
    EXPECT_FALSE(Written(67, row)) << "row " << row;
  }
  EXPECT_EQ(WrittenSpan(8), "none");
  for (int row = 9; row <= 36; ++row) EXPECT_EQ(WrittenSpan(row), "1-80") << "row " << row;
  ExpectFrame(1, 9, 80, 36);
  // The divider meets both sides of the frame.
  for (int col : {1, 2, 79, 80}) EXPECT_TRUE(IsFrame(VideoChar(col, 19))) << col;
  // Text in the introduction and in the list's heading.
  int textRows = 0;
  for (int row = 10; row <= 18; ++row) textRows += VideoRowText(row).size() > 10;
  EXPECT_GE(textRows, 5);
  EXPECT_NE(VideoRowText(20).find("FILE"), std::string::npos) << VideoRowText(20);
}

// The information page lists the files of the sample pack that ships with the program;
// a file renamed or added there must show up on the page too.
TEST(InfoScreen, ListsTheSamplePack) {
  namespace fs = std::filesystem;
  fs::path pack = fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples/pack";
  ASSERT_TRUE(fs::is_directory(pack)) << pack;
  Draw(InfoScreen, InfoScreenLength, 2);
  std::string list;
  for (int row = 21; row <= 35; ++row) list += VideoRowText(row) + "\n";
  int names = 0;
  for (const auto& entry : fs::recursive_directory_iterator(pack)) {
    std::string name = entry.path().filename().string();
    EXPECT_NE(list.find(name), std::string::npos) << name << " is not on the page:\n" << list;
    ++names;
  }
  EXPECT_GT(names, 0);
}

}  // namespace
