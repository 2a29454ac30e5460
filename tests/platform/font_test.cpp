// Console fonts: both PSF versions, their Unicode tables read through code page 437,
// compressed and plain files, and the fonts that must be refused.
#include "platform/font.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/cases.h"

namespace {

// Three glyphs, glyph g with every line g + 1: glyph 0 draws 'A'; glyph 1 draws both
// the light shade and the smiling face (code page 437 B0h and 01h); glyph 2 is listed
// only in a combining sequence, which does not count.
std::string Psf1() {
  std::string b = "\x36\x04";
  b += '\x02';  // a Unicode table, 256 glyphs
  b += '\x10';
  for (int g = 0; g < 256; ++g) b += std::string(16, static_cast<char>(g + 1));
  auto u16 = [&](unsigned u) {
    b += static_cast<char>(u & 0xFF);
    b += static_cast<char>(u >> 8);
  };
  u16('A');
  u16(0xFFFF);
  u16(0x2591);
  u16(0x263A);
  u16(0xFFFF);
  u16(0xFFFE);
  u16('B');
  u16(0xFFFF);
  for (int g = 3; g < 256; ++g) u16(0xFFFF);
  return b;
}

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

std::string Psf2(uint32_t width, uint32_t height, uint32_t glyphs, bool truncate = false) {
  std::string b = "\x72\xB5\x4A\x86";
  b += Le32(0) + Le32(32) + Le32(1) + Le32(glyphs) + Le32(height) + Le32(height) + Le32(width);
  for (uint32_t g = 0; g < glyphs; ++g) b += std::string(height, static_cast<char>(g + 1));
  if (truncate) {
    b.resize(b.size() - 1);
    return b;
  }
  b += "A\xFF";
  b += "\xE2\x96\x91\xE2\x98\xBA\xFF";  // U+2591, U+263A
  b += "\xFE"
       "B\xFF";
  for (uint32_t g = 3; g < glyphs; ++g) b += '\xFF';
  return b;
}

TEST(Font, UnicodeTablesOfBothVersions) {
  for (const std::string& bytes : {Psf1(), Psf2(8, 16, 4)}) {
    Font font;
    int missing = -1;
    std::string error;
    ASSERT_TRUE(ParseFont(bytes, font, missing, error)) << error;
    EXPECT_EQ(font.Glyphs[uint8_t{'A'}][5], 1);
    EXPECT_EQ(font.Glyphs[0xB0][0], 2);
    EXPECT_EQ(font.Glyphs[0x01][15], 2);
    EXPECT_EQ(font.Glyphs[uint8_t{'B'}][0], 0);  // only in a sequence: blank
    // Found: A, B0h, 01h. Bytes 0 and 255 are blanks anyway and not counted.
    EXPECT_EQ(missing, 256 - 3 - 2);
  }
}

TEST(Font, RefusesWhatIsNotAnEightBySixteenFont) {
  using Case = TableCase<std::string, std::string>;  // Want: a part of the error
  std::string bad_header = Psf2(8, 16, 4);
  bad_header.replace(8, 4, Le32(1 << 20));
  const Case cases[] = {{"", "not a PSF"},
                        {"hello, world", "not a PSF"},
                        {Psf2(8, 8, 4), "8x8"},
                        {Psf2(9, 16, 4), "9x16"},
                        {Psf2(8, 16, 4, true), "shorter"},
                        {Psf1().substr(0, 100), "shorter"},
                        {bad_header, "damaged"}};
  EachCase(cases, [](const Case& c) {
    Font font;
    font.Glyphs[uint8_t{'A'}][0] = 0x42;
    int missing = 0;
    std::string error;
    EXPECT_FALSE(ParseFont(c.In, font, missing, error));
    EXPECT_NE(error.find(c.Want), std::string::npos) << error;
    EXPECT_EQ(font.Glyphs[uint8_t{'A'}][0], 0x42);  // left as it was
  });
}

TEST(Font, ReadsCompressedAndPlainFiles) {
  std::string dir = ::testing::TempDir();
  std::string plain = dir + "/zel_font.psf", packed = dir + "/zel_font.psf.gz";
  std::string bytes = Psf1();
  std::ofstream(plain, std::ios::binary) << bytes;
  gzFile gz = gzopen(packed.c_str(), "wb");
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
  for (const std::string& path : {plain, packed}) {
    Font font;
    int missing = 0;
    std::string error;
    ASSERT_TRUE(LoadFont(path, font, missing, error)) << path << ": " << error;
    EXPECT_EQ(font.Glyphs[uint8_t{'A'}][0], 1);
  }
  Font font;
  int missing = 0;
  std::string error;
  EXPECT_FALSE(LoadFont(dir + "/no_such_font.psf", font, missing, error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  unlink(plain.c_str());
  unlink(packed.c_str());
}

// The font the window uses by default, where it is installed: every byte has a glyph,
// and the line-drawing ones are where code page 437 puts them.
TEST(Font, DefaultConsoleFontCoversCodePage437) {
  if (access(DefaultFontPath, R_OK) != 0) GTEST_SKIP() << DefaultFontPath << " is not installed";
  Font font;
  int missing = -1;
  std::string error;
  ASSERT_TRUE(LoadFont(DefaultFontPath, font, missing, error)) << error;
  EXPECT_EQ(missing, 0);
  bool full_row = false;  // C4h is a horizontal line across the whole cell
  for (uint8_t row : font.Glyphs[0xC4]) full_row = full_row || row == 0xFF;
  EXPECT_TRUE(full_row);
  for (uint8_t row : font.Glyphs[0xDB]) EXPECT_EQ(row, 0xFF);  // the full block
  for (uint8_t row : font.Glyphs[uint8_t{' '}]) EXPECT_EQ(row, 0);
}

}  // namespace
