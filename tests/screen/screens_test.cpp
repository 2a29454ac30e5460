// The four screens as the program draws them, both zelview's own and those of the
// sample pack's ZELVIEW.ART: each is well formed, lands where its callers expect it,
// and keeps the cells and frames that other screens write into or rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/crunched.h"
#include "tests/support/screen_text.h"

namespace {

namespace fs = std::filesystem;

const fs::path SamplePack =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples/pack";

// The screens of one set, in the order of ScreenPlaces.
struct ScreenSet {
  const char* Name;
  std::vector<std::vector<uint8_t>> Bytes;
};

ScreenSet BuiltInSet() {
  UseBuiltInScreens();
  ScreenSet set{"built-in", {}};
  for (const ScreenPlace& place : ScreenPlaces)
    set.Bytes.emplace_back(place.Screen->Bytes, place.Screen->Bytes + place.Screen->Length);
  return set;
}

// The sample pack's screens, and the built-in ones for any it does not give.
ScreenSet SampleSet() {
  ScreenSet set = BuiltInSet();
  set.Name = "sample pack";
  std::vector<PackScreen> screens;
  std::string error;
  EXPECT_TRUE(ReadPackArt((SamplePack / PackArtName).string(), screens, error)) << error;
  for (PackScreen& screen : screens) set.Bytes[screen.Place - ScreenPlaces] = screen.Bytes;
  return set;
}

enum Which { Lister, Info, Status, Exit };

class Screens : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Set = GetParam() ? SampleSet() : BuiltInSet(); }
  bool Sample() const { return GetParam(); }
  // Draws one screen of the set at its place, as its caller does.
  void DrawScreen(Which which);
  ScreenSet Set;
};

// Draws a screen onto video memory holding character 0 everywhere, which no screen
// writes: a cell that still holds it was left alone.
void Draw(const uint8_t* bytes, uint16_t length, int row) {
  ResetPc();
  std::fill(VideoMemory, VideoMemory + VideoBytes, uint8_t{0});
  Uncrunch(bytes, static_cast<uint32_t>((row - 1) * 160), length);
}

void Screens::DrawScreen(Which which) {
  const std::vector<uint8_t>& bytes = Set.Bytes[which];
  Draw(bytes.data(), static_cast<uint16_t>(bytes.size()), ScreenPlaces[which].First);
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

TEST_P(Screens, EndExactlyOnARowEnd) {
  for (int i = 0; i < ScreenCount; ++i) {
    const std::vector<uint8_t>& s = Set.Bytes[i];
    const char* name = ScreenPlaces[i].Name;
    ASSERT_GT(s.size(), 0u) << name;
    ASSERT_LE(s.size(), 65535u) << name;
    int last = LastCode(s.data(), static_cast<uint16_t>(s.size()));
    ASSERT_EQ(last, static_cast<int>(s.size()) - 1)
        << name << ": the last code runs past the length";
    EXPECT_EQ(s[last], 24) << name;
  }
}

TEST_P(Screens, WriteOnlyTheirOwnRows) {
  const int extents[][2] = {{1, 24}, {2, 36}, {25, 25}, {2, 21}};
  for (int i = 0; i < ScreenCount; ++i) {
    DrawScreen(static_cast<Which>(i));
    for (int row = 1; row <= 40; ++row) {
      if (row >= extents[i][0] && row <= extents[i][1]) continue;
      EXPECT_EQ(WrittenSpan(row), "none") << ScreenPlaces[i].Name << " row " << row;
    }
  }
}

TEST_P(Screens, StatusBarEveryCellAsTheViewerExpects) {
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
  DrawScreen(Status);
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

TEST_P(Screens, ListerCoversRowsOneToTwentyThree) {
  DrawScreen(Lister);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(WrittenSpan(row), "1-80") << "row " << row;
  ExpectFrame(1, 1, 80, 23);
}

TEST_P(Screens, ListerListFrameAroundABlankInside) {
  DrawScreen(Lister);
  ExpectFrame(30, 9, 47, 17);
  for (int row = 10; row <= 16; ++row) {
    for (int col = 31; col <= 46; ++col) {
      EXPECT_EQ(VideoChar(col, row), ' ') << col << "," << row;
      EXPECT_EQ(VideoAttr(col, row), row == 13 ? 0x07 : 0x08) << col << "," << row;
    }
  }
}

TEST_P(Screens, ListerKeyLegendInRowTwentyFour) {
  DrawScreen(Lister);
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

TEST_P(Screens, ExitPlacement) {
  DrawScreen(Exit);
  for (int row = 2; row <= 14; ++row) {
    EXPECT_TRUE(Written(1, row)) << "row " << row;
    EXPECT_FALSE(Written(61, row)) << "row " << row;
  }
  EXPECT_EQ(WrittenSpan(15), "none");
  EXPECT_EQ(WrittenSpan(16), "1-80");
  EXPECT_EQ(WrittenSpan(17), "none");
  for (int row = 18; row <= 21; ++row) EXPECT_EQ(WrittenSpan(row), "1-53") << "row " << row;
  ExpectFrame(1, 18, 53, 21);
  std::string credits = VideoRowText(18) + VideoRowText(19) + VideoRowText(20);
  EXPECT_NE(credits.find(Sample() ? "ZEL-View v2.0" : "zelview"), std::string::npos) << credits;
}

TEST_P(Screens, InfoPlacement) {
  DrawScreen(Info);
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
  EXPECT_NE(VideoRowText(20).find(Sample() ? "FILE" : "SCREEN"), std::string::npos)
      << VideoRowText(20);
}

INSTANTIATE_TEST_SUITE_P(BuiltInAndSamplePack, Screens, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "SamplePack" : "BuiltIn";
                         });

// zelview's own screens are shown in every directory without a ZELVIEW.ART, so they
// speak of no pack in particular.
TEST(BuiltInScreens, NameNoPack) {
  ScreenSet set = BuiltInSet();
  for (int i = 0; i < ScreenCount; ++i) {
    Draw(set.Bytes[i].data(), static_cast<uint16_t>(set.Bytes[i].size()), ScreenPlaces[i].First);
    for (int row = 1; row <= 36; ++row) {
      std::string text = VideoRowText(row);
      std::transform(text.begin(), text.end(), text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      for (const char* name : {"low tide", "vellum", "circle", "zel-view"})
        EXPECT_EQ(text.find(name), std::string::npos) << ScreenPlaces[i].Name << " row " << row;
    }
  }
}

// The sample pack's information page lists its files; a file renamed or added there
// must show up on the page too. Its screens are the pack's look, not one of its texts.
TEST(SamplePack, InfoScreenListsTheFiles) {
  ASSERT_TRUE(fs::is_directory(SamplePack)) << SamplePack;
  ScreenSet set = SampleSet();
  Draw(set.Bytes[Info].data(), static_cast<uint16_t>(set.Bytes[Info].size()), 2);
  std::string list;
  for (int row = 21; row <= 35; ++row) list += VideoRowText(row) + "\n";
  int names = 0;
  for (const auto& entry : fs::recursive_directory_iterator(SamplePack)) {
    std::string name = entry.path().filename().string();
    if (name == PackArtName) continue;
    EXPECT_NE(list.find(name), std::string::npos) << name << " is not on the page:\n" << list;
    ++names;
  }
  EXPECT_GT(names, 0);
}

}  // namespace
