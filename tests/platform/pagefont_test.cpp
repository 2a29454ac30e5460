// The window's character generator in each code page: all 256 bytes drawn by the
// window's composition, each glyph compared with console-data's font file, read here
// by a reader of its own, in the font's order or through its Unicode table with glibc's
// character for the byte.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/font.h"
#include "platform/raster.h"
#include "screen/crunched.h"
#include "tests/support/screen_text.h"

namespace {

// A PSF1 font of 256 glyphs of 16 lines: its glyphs and, where it has one, its table.
struct Psf1 {
  std::string Bytes;
  std::map<char32_t, int> Table;  // the first glyph listed for each character
  const uint8_t* Glyph(int g) const {
    return reinterpret_cast<const uint8_t*>(Bytes.data()) + 4 + g * 16;
  }
};

bool ReadPsf1(const std::string& path, Psf1& font) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  char chunk[4096];
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) font.Bytes.append(chunk, got);
  gzclose(file);
  if (font.Bytes.size() < 4 + 4096 || font.Bytes[0] != 0x36 || font.Bytes[3] != 16) return false;
  if ((font.Bytes[2] & 2) == 0) return true;
  int glyph = 0;
  bool sequences = false;
  for (size_t i = 4 + 4096 * ((font.Bytes[2] & 1) + 1); i + 1 < font.Bytes.size(); i += 2) {
    char32_t u = static_cast<uint8_t>(font.Bytes[i]) | static_cast<uint8_t>(font.Bytes[i + 1]) << 8;
    if (u == 0xFFFF) {
      ++glyph;
      sequences = false;
    } else if (u == 0xFFFE) {
      sequences = true;
    } else if (!sequences) {
      font.Table.emplace(u, glyph);
    }
  }
  return true;
}

// glibc's character for byte b of code page number, or 0 for none.
char32_t GlibcCharacter(int number, int b) {
  iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(number)).c_str());
  char in = static_cast<char>(b);
  char out[8];
  char *inp = &in, *outp = out;
  size_t inLeft = 1, outLeft = sizeof out;
  bool done = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!done || outp - out != 4) return 0;
  return static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8 |
         static_cast<uint8_t>(out[2]) << 16;
}

// The dots of the cell at column col, row row of a picture, 8 to a line as a font has
// them (the ninth column is the adapter's, not the font's).
std::array<uint8_t, 16> CellDots(const Picture& picture, int col, int row) {
  std::array<uint8_t, 16> lines{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (picture.Dots[(row - 1) * 16 + y][(col - 1) * 9 + x] != 0)
        lines[y] |= static_cast<uint8_t>(0x80 >> x);
    }
  }
  return lines;
}

TEST(PageFont, EveryByteDrawsTheFontsGlyphForItsCharacter) {
  if (access(ConsoleFontDir, R_OK) != 0) GTEST_SKIP() << "console-data is not installed";
  std::vector<uint8_t> video(VideoBytes, 0);
  for (int b = 0; b < 256; ++b) {
    video[b * 2] = static_cast<uint8_t>(b);
    video[b * 2 + 1] = 0x0F;
  }
  Frame state;
  state.CursorVisible = false;
  for (const PageInfo& info : Pages) {
    SCOPED_TRACE(info.Number);
    ASSERT_TRUE(UseCodePage(info.Number));
    Font font;
    int missing = -1;
    std::string error, path;
    ASSERT_TRUE(LoadRunFont(nullptr, font, missing, error, path)) << path << ": " << error;
    EXPECT_EQ(missing, 0);
    auto picture = std::make_unique<Picture>();
    ComposePicture(video.data(), state, 0, font, *picture);

    PageFont own = PageFontOf(info.Number);
    Psf1 file, fill;
    ASSERT_TRUE(ReadPsf1(std::string(ConsoleFontDir) + own.File, file));
    if (own.Fill) {
      ASSERT_TRUE(ReadPsf1(std::string(ConsoleFontDir) + own.Fill, fill));
    }
    for (int b = 1; b < 255; ++b) {
      const uint8_t* want = nullptr;
      if (own.InOrder || file.Table.empty()) {
        want = file.Glyph(b);
      } else {
        // Below 32 and at 127 glibc has the controls; the adapter's glyphs there are 437's.
        char32_t u = b < 32 || b == 127 ? Cp437.Glyph[b] : GlibcCharacter(info.Number, b);
        ASSERT_NE(u, 0u) << "byte " << b;
        auto at = file.Table.find(u);
        if (at != file.Table.end()) {
          want = file.Glyph(at->second);
        } else {
          at = fill.Table.find(u);
          ASSERT_NE(at, fill.Table.end()) << "byte " << b << " is in neither font";
          want = fill.Glyph(at->second);
        }
      }
      std::array<uint8_t, 16> drawn = CellDots(*picture, b % 80 + 1, b / 80 + 1);
      for (int y = 0; y < 16; ++y) EXPECT_EQ(drawn[y], want[y]) << "byte " << b << " line " << y;
    }
  }
  UseCodePage(437);
}

// Whether the cell at col, row of picture shows glyph in attribute attr: its dots in
// the foreground where the glyph has them, in the background elsewhere.
bool ShowsGlyph(const Picture& picture, int col, int row, const uint8_t* glyph, uint8_t attr) {
  int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = (glyph[y] & (0x80 >> x)) != 0;
      if (picture.Dots[(row - 1) * 16 + y][(col - 1) * 9 + x] != (on ? fore : back)) return false;
    }
  }
  return true;
}

// The sample pack in 866, as the window and the page draw it: the lister with its
// Cyrillic names and the viewer with a file's text and the pack's own status row, every
// cell dot for dot the 866 font's glyph for its byte.
TEST(PageFont, TheCodePage866PackIsDrawnInItsFont) {
  if (access(ConsoleFontDir, R_OK) != 0) GTEST_SKIP() << "console-data is not installed";
  Psf1 file;
  ASSERT_TRUE(ReadPsf1(std::string(ConsoleFontDir) + PageFontOf(866).File, file));
  InDirectory in(ZEL_PACK866);
  const Key enter{13, 0}, esc{27, 0}, down{0, 80};
  // The bar goes down to МОРЕ.ZEL, the third entry.
  RunWith({}, {down, down, enter, esc, esc});
  UseBuiltInScreens();
  ASSERT_EQ(RunPage->Number, 866);
  Font font;
  int missing = -1;
  std::string error, path;
  ASSERT_TRUE(LoadRunFont(nullptr, font, missing, error, path)) << error;
  auto picture = std::make_unique<Picture>();
  const char* wanted[] = {"ПРОЧТИ.ZEL", "Утром море было тихим и серым.", "F1-помощь"};
  for (const char* text : wanted) {
    SCOPED_TRACE(text);
    const Frame* shown = nullptr;
    for (const Frame& f : Headless.Frames) {
      for (int r = 1; r <= 25 && !shown; ++r) {
        if (FrameRowText(f, r).find(text) != std::string::npos) shown = &f;
      }
    }
    ASSERT_NE(shown, nullptr);
    std::vector<uint8_t> video(VideoBytes, 0);
    for (int r = 0; r < ScreenRows; ++r) {
      for (int c = 0; c < ScreenCols; ++c) {
        video[(r * 80 + c) * 2] = shown->Cells[r][c].Char;
        video[(r * 80 + c) * 2 + 1] = shown->Cells[r][c].Attr & 0x7F;
      }
    }
    Frame state = *shown;
    state.Start = 0;
    state.Fine = 0;
    state.LineCompare = 0x3FF;
    state.CursorVisible = false;
    ComposePicture(video.data(), state, 0, font, *picture);
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int c = 1; c <= ScreenCols; ++c) {
        uint8_t ch = video[((r - 1) * 80 + c - 1) * 2],
                attr = video[((r - 1) * 80 + c - 1) * 2 + 1];
        const uint8_t* glyph = ch == 0 || ch == 255 ? file.Glyph(32) : file.Glyph(ch);
        EXPECT_TRUE(ShowsGlyph(*picture, c, r, glyph, attr)) << "row " << r << " column " << c;
      }
    }
  }
  UseCodePage(437);
}

}  // namespace
