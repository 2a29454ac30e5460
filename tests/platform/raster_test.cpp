// The picture as dots: what the scan-out shows above and below the split, the ninth
// dot column, blinking, the cursor, and the information page's glide in dots.
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "infopage/infopage.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "tests/support/cases.h"
#include "tests/support/popup.h"

namespace {

// Each byte's glyph is its own number on every line but the last two, which carry the
// line number, so both the character and the glyph line can be read back off the dots.
Font TestFont() {
  Font font;
  for (int ch = 0; ch < 256; ++ch) {
    for (int line = 0; line < CellHeight; ++line) {
      font.Glyphs[ch][line] = static_cast<uint8_t>(line < 14 ? ch : line * 17);
    }
  }
  return font;
}

// Video memory where every row has its own characters: row r, column c holds
// (r * 3 + c) % 256 in attribute 0x1F.
std::vector<uint8_t> TestVideo() {
  std::vector<uint8_t> video(VideoBytes);
  for (int cell = 0; cell < VideoBytes / 2; ++cell) {
    video[cell * 2] = static_cast<uint8_t>((cell / 80 + 1) * 3 + cell % 80);
    video[cell * 2 + 1] = 0x1F;
  }
  return video;
}

Frame State(uint16_t start, uint8_t fine, uint16_t line_compare) {
  Frame f;
  f.Start = start;
  f.Fine = fine;
  f.LineCompare = line_compare;
  f.CursorVisible = false;
  return f;
}

std::unique_ptr<Picture> Compose(const std::vector<uint8_t>& video, const Frame& state,
                                 int64_t frame = 0) {
  static const Font font = TestFont();
  auto picture = std::make_unique<Picture>();
  ComposePicture(video.data(), state, frame, font, *picture);
  return picture;
}

bool SameLine(const Picture& a, int line_a, const Picture& b, int line_b) {
  return std::memcmp(a.Dots[line_a], b.Dots[line_b], PictureWidth) == 0;
}

TEST(Raster, FineScrollShiftsTheTopAreaByScanLines) {
  auto video = TestVideo();
  auto still = Compose(video, State(80, 0, 384));
  for (int k : {1, 7, 8, 15}) {
    auto shifted = Compose(video, State(80, static_cast<uint8_t>(k), 384));
    for (int s = 0; s + k < 384; ++s) ASSERT_TRUE(SameLine(*shifted, s, *still, s + k)) << k;
    // The lines that come in at the bottom of the area are the next row's first ones.
    auto next = Compose(video, State(80 + 24 * 80, 0, 0x3FF));
    for (int s = 384 - k; s < 384; ++s) {
      ASSERT_TRUE(SameLine(*shifted, s, *next, s - (384 - k))) << k;
    }
  }
}

TEST(Raster, BelowTheSplitVideoRowOneShowsUnshifted) {
  auto video = TestVideo();
  auto plain = Compose(video, State(0, 0, 0x3FF));
  for (int fine : {0, 9, 15}) {
    auto split = Compose(video, State(2080, static_cast<uint8_t>(fine), 384));
    for (int s = 384; s < 400; ++s) ASSERT_TRUE(SameLine(*split, s, *plain, s - 384));
  }
  // A line compare of 0 shows video memory from its first cell over the whole screen.
  auto whole = Compose(video, State(2080, 5, 0));
  for (int s = 0; s < 400; ++s) ASSERT_TRUE(SameLine(*whole, s, *plain, s));
  // Video memory wraps: a start near the end shows its first cells below.
  auto wrapped = Compose(video, State(VideoBytes / 2 - 80, 0, 0x3FF));
  EXPECT_TRUE(SameLine(*wrapped, 16, *plain, 0));
}

TEST(Raster, NinthColumnRepeatsOnlyForLineDrawing) {
  Font font;
  for (auto& glyph : font.Glyphs) std::memset(glyph, 0x01, sizeof glyph);  // rightmost dot
  using Case = TableCase<int, bool>;  // In: the character; Want: its ninth column repeats
  const Case cases[] = {{0xBF, false}, {0xC0, true},  {0xC4, true}, {0xDB, true},
                        {0xDF, true},  {0xE0, false}, {'A', false}, {0xB3, false}};
  EachCase(cases, [&](const Case& c) {
    std::vector<uint8_t> video(VideoBytes);
    video[0] = static_cast<uint8_t>(c.In);
    video[1] = 0x1E;
    Picture picture;
    ComposePicture(video.data(), State(0, 0, 0x3FF), 0, font, picture);
    EXPECT_EQ(picture.Dots[3][7], 14);
    EXPECT_EQ(picture.Dots[3][8], c.Want ? 14 : 1);
    EXPECT_EQ(picture.Dots[3][0], 1);
  });
}

TEST(Raster, BlinkingCellsShowSixteenFramesInThirtyTwo) {
  auto video = TestVideo();
  video[1] = 0x9E;  // blinking yellow on blue: the background is 1, never 9
  video[0] = 0xFF;  // every dot lit on the glyph's upper lines
  video[3] = 0x1E;  // its neighbour does not blink
  video[2] = 0xFF;
  for (int64_t frame : {0, 15, 16, 31, 32}) {
    auto p = Compose(video, State(0, 0, 0x3FF), frame);
    bool on = frame / 16 % 2 == 0;
    EXPECT_EQ(p->Dots[0][0], on ? 14 : 1) << frame;
    EXPECT_EQ(p->Dots[0][9], 14) << frame;
  }
}

// The shape a program gives the BIOS, as the controller's registers show it in the cell.
TEST(Raster, CursorLinesFromTheShape) {
  // In: the shape; Want: shown, and if so its first and last scan line.
  using Case = TableCase<uint16_t, std::tuple<bool, int, int>>;
  const Case cases[] = {{0x0607, {true, 13, 14}}, {0x0506, {true, 11, 12}},
                        {0x0E0F, {true, 14, 15}}, {0x0D1F, {true, 13, 15}},
                        {0x2607, {false, 0, 0}},  {0x2000, {false, 0, 0}},
                        {0x0F0E, {false, 0, 0}}};
  PatternScreen();
  EachCase(cases, [](const Case& c) {
    const auto& [shown, want_first, want_last] = c.Want;
    BiosSetCursorShape(c.In);
    Frame composed;
    ComposeFrame(composed);
    int first = -1, last = -1;
    EXPECT_EQ(CursorLines(composed.CursorStart, composed.CursorEnd, first, last), shown);
    if (shown) {
      EXPECT_EQ(first, want_first);
      EXPECT_EQ(last, want_last);
    }
  });
  // Drawn in the cell's foreground over all nine dots, on for 8 frames and off for 8.
  auto video = TestVideo();
  Frame state = State(0, 0, 0x3FF);
  state.CursorVisible = true;
  state.CursorCol = 3;
  state.CursorRow = 2;
  state.CursorStart = 0x0D;  // lines 13-14, as mode 3 leaves them
  state.CursorEnd = 0x0E;
  int x0 = 2 * CellWidth, y0 = CellHeight;
  auto bare = Compose(video, State(0, 0, 0x3FF));
  for (int64_t frame : {0, 7, 8, 15, 16}) {
    auto p = Compose(video, state, frame);
    bool on = frame / 8 % 2 == 0;
    for (int y = y0 + 12; y <= y0 + 15; ++y) {
      for (int d = 0; d < CellWidth; ++d) {
        bool lit = on && y >= y0 + 13 && y <= y0 + 14;
        EXPECT_EQ(p->Dots[y][x0 + d], lit ? 15 : bare->Dots[y][x0 + d]) << frame << " " << y;
      }
    }
    // Only the cursor's cell changes.
    EXPECT_EQ(p->Dots[y0 + 13][x0 + CellWidth], bare->Dots[y0 + 13][x0 + CellWidth]);
    EXPECT_EQ(p->Dots[y0 + 13][x0 - 1], bare->Dots[y0 + 13][x0 - 1]);
  }
}

TEST(Raster, PictureBlinksOnlyWithAVisibleCursorOrBlinkingCell) {
  auto video = TestVideo();
  Frame state = State(0, 0, 0x3FF);
  EXPECT_FALSE(PictureBlinks(video.data(), state));
  video[30 * 160 + 1] = 0x9F;  // row 31: off the screen
  EXPECT_FALSE(PictureBlinks(video.data(), state));
  EXPECT_TRUE(PictureBlinks(video.data(), State(26 * 80, 0, 0x3FF)));
  state.CursorVisible = true;
  EXPECT_TRUE(PictureBlinks(video.data(), state));
  state.CursorStart = 0x2D;  // the cursor off
  EXPECT_FALSE(PictureBlinks(video.data(), state));
}

// The real information page, drawn in dots from every frame it presents: each step of
// a glide moves the page by one scan line under a title bar that never moves.
TEST(Raster, InformationPageGlidesOneScanLineAFrame) {
  PatternScreen();
  SetBackground(0);
  ClearWindow();
  RunKeys({Ext(80), Ext(80)}, [] { ShowInfoScreen(); });
  std::vector<uint8_t> video(VideoMemory, VideoMemory + VideoBytes);
  // The page's position in scan lines, frame by frame, while it is shown split.
  std::vector<int> positions;
  std::vector<std::unique_ptr<Picture>> pictures;
  for (const Frame& f : Headless.Frames) {
    if (f.LineCompare != 384 || f.Start < 80) continue;
    positions.push_back((f.Start / 80 - 1) * 16 + f.Fine);
    pictures.push_back(Compose(video, f));
  }
  ASSERT_GE(positions.size(), 32u);
  std::vector<int> glide(positions.end() - 32, positions.end());
  for (int i = 0; i < 32; ++i) EXPECT_EQ(glide[i], i) << i;
  const Picture& first = *pictures[pictures.size() - 32];
  for (int i = 1; i < 32; ++i) {
    const Picture& p = *pictures[pictures.size() - 32 + i];
    for (int s = 0; s + i < 384; s += 5) ASSERT_TRUE(SameLine(p, s, first, s + i)) << i;
    for (int s = 384; s < 400; ++s) ASSERT_TRUE(SameLine(p, s, first, s)) << i;
  }
}

}  // namespace
