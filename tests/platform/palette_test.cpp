// The one palette, entry by entry, and the terminal's reading of it.
#include "platform/palette.h"

#include <gtest/gtest.h>

#include "frontends/term/colors.h"

namespace {

// Packs each palette entry's three bytes into one number to compare with a literal table, then
// checks that the terminal's VgaColor gives the same three components.
TEST(Palette, TheSixteenTextColours) {
  const uint32_t want[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) {
    // The first component takes the high byte: AA, 55, 00 packs to 0xAA5500.
    uint32_t got = static_cast<uint32_t>(VgaPalette[c][0]) << 16 |
                   static_cast<uint32_t>(VgaPalette[c][1]) << 8 | VgaPalette[c][2];
    EXPECT_EQ(got, want[c]) << "colour " << c;
    Rgb term = VgaColor(c);
    EXPECT_EQ((Rgb{VgaPalette[c][0], VgaPalette[c][1], VgaPalette[c][2]}), term) << c;
  }
}

}  // namespace
