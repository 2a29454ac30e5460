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
    if (own.Fill) ASSERT_TRUE(ReadPsf1(std::string(ConsoleFontDir) + own.Fill, fill));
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

}  // namespace
