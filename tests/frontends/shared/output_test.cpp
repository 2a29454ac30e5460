// The teletype's bytes on each kind of stream, the bell's pace and the palette as pixels.
#include "frontends/shared/output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Teletype, ControlBytesAsEachStreamTakesThem) {
  TextStream terminal, file, quiet, page;
  terminal.Terminal = terminal.Rings = true;  // the terminal front end on a terminal
  file.Rings = true;                          // ... on a file or a pipe
  quiet.Terminal = true;                      // the window's launching terminal
  page.Lines = true;
  struct Case {
    const TextStream* To;
    std::string Bytes;
    std::string Text;
  };
  for (const Case& c : {
           Case{&terminal, "A\r\n\x07\x08\x01", "A\r\n\a\b\xe2\x98\xba"},
           Case{&file, "A\r\n\x07\x08\x82", "A\n\a\b\xc3\xa9"},
           Case{&quiet, "A\r\n\x07\x08", "A\r\n\b"},
           Case{&page,
                "A\r\x07"
                "B\x82\x08\x08"
                "C\n",
                "AC\n"},  // BS takes back characters
           Case{&page,
                "\n\x08\x08"
                "D",
                "\nD"},  // ... not past a line's start
       }) {
    std::string text;
    for (char ch : c.Bytes) AppendTeletype(text, static_cast<uint8_t>(ch), *c.To);
    EXPECT_EQ(text, c.Text) << c.Bytes;
  }
}

TEST(Bell, BellsCloserThanTheGapMakeOne) {
  BellPace pace;
  EXPECT_TRUE(BellDue(pace, 0, 100));
  EXPECT_FALSE(BellDue(pace, 99, 100));
  EXPECT_TRUE(BellDue(pace, 100, 100));
  EXPECT_FALSE(BellDue(pace, 150, 100));  // counted from the last bell heard, at 100
  EXPECT_TRUE(BellDue(pace, 200, 100));
}

TEST(Palette, PackedForEachPixelOrder) {
  uint32_t argb[16], rgba[16];
  PackPalette(argb, PixelOrder::Argb);
  PackPalette(rgba, PixelOrder::Rgba);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[1], 0xFF0000AAu);  // blue
  EXPECT_EQ(argb[6], 0xFFAA5500u);  // brown
  EXPECT_EQ(argb[15], 0xFFFFFFFFu);
  EXPECT_EQ(rgba[1], 0xFFAA0000u);  // blue: the bytes 00 00 AA FF in memory
  EXPECT_EQ(rgba[6], 0xFF0055AAu);
}

}  // namespace
