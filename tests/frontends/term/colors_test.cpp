// The terminal's colours: every VGA colour in each depth, and SGR bytes only for what
// changed.
#include "frontends/term/colors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/cases.h"

namespace {

TEST(Colours, EveryVgaColourInEachDepth) {
  // VGA to ANSI: the red and blue bits swap.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) {
    Rgb v = VgaColor(c);
    // Both attributes have a black background and differ in foreground, so the expected bytes hold
    // a foreground code alone.
    int from = c == 0 ? 0x0F : 0x00;  // a foreground other than c
    std::string direct = SgrBytes(from, c, ColorDepth::Direct);
    EXPECT_EQ(direct, "\x1b[38;2;" + std::to_string(v.R) + ";" + std::to_string(v.G) + ";" +
                          std::to_string(v.B) + "m")
        << c;

    // Indexes below 16 are ruled out because terminals let users recolour those. The tolerance of
    // 10 is the gap between VGA's 0x55 (85) and the nearest cube level, 95; 0xAA (170) is 5 away
    // from 175.
    int index = CubeColor(c);
    EXPECT_GE(index, 16) << c;
    EXPECT_LE(index, 255) << c;
    Rgb got = CubeRgb(index);
    EXPECT_LE(std::abs(got.R - v.R), 10) << c;
    EXPECT_LE(std::abs(got.G - v.G), 10) << c;
    EXPECT_LE(std::abs(got.B - v.B), 10) << c;
    EXPECT_EQ(SgrBytes(from, c, ColorDepth::Cube256), "\x1b[38;5;" + std::to_string(index) + "m");

    EXPECT_EQ(AnsiColor(c), ansi[c]) << c;
    // VGA 1 is ANSI 4, giving 34; VGA 9 is ANSI 12, giving 90 + 12 - 8 = 94.
    int code = ansi[c] < 8 ? 30 + ansi[c] : 90 + ansi[c] - 8;
    EXPECT_EQ(SgrBytes(from, c, ColorDepth::Ansi16), "\x1b[" + std::to_string(code) + "m");
    // Backgrounds stop at 7 because the attribute's top bit is blink.
    if (c < 8) {
      EXPECT_EQ(SgrBytes(0x07, 0x07 | c << 4, ColorDepth::Ansi16),
                c == 0 ? "" : "\x1b[" + std::to_string(40 + ansi[c]) + "m");
    }
  }
  EXPECT_EQ(VgaColor(6), (Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
}

TEST(Colours, SgrSendsOnlyWhatChanged) {
  using Case = TableCase<std::pair<int, int>, std::string_view>;  // from one attribute to another
  // A from of -1 means the current colours are unknown, so the bytes start with a reset and name
  // both colours.
  const Case cases[] = {
      {{0x07, 0x07}, ""},
      {{0x07, 0x87}, "\x1b[5m"},
      {{0x87, 0x07}, "\x1b[25m"},
      {{0x07, 0x17}, "\x1b[44m"},
      {{0x07, 0x1E}, "\x1b[93;44m"},
      {{-1, 0x07}, "\x1b[0;37;40m"},
      {{-1, 0x9F}, "\x1b[0;97;44;5m"},
  };
  EachCase(cases, [](const Case& c) {
    EXPECT_EQ(SgrBytes(c.In.first, c.In.second, ColorDepth::Ansi16), c.Want);
  });
  // The teletype form also starts from a reset but leaves out a black background: 0x0B gives no
  // 40, while 0x4E does give 41.
  EXPECT_EQ(TeletypeSgr(0x0B, ColorDepth::Ansi16), "\x1b[0;96m");
  EXPECT_EQ(TeletypeSgr(0x4E, ColorDepth::Ansi16), "\x1b[0;93;41m");
}

}  // namespace
