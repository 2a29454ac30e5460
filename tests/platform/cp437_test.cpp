// Code page 437's two directions, against glibc's table of it.
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/utf8.h"

namespace {

// Each byte's glyph is glibc's for code page 437 from 32 up (below it glibc has the
// control characters, which the adapter draws as glyphs); every glyph leads back to its
// byte, and what has no byte leads nowhere.
TEST(Cp437, BothDirectionsAgreeWithGlibc) {
  iconv_t to = iconv_open("UTF-8", "IBM437");
  ASSERT_NE(to, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    if (b >= 32 && b != 127) {
      char in = static_cast<char>(b), out[8];
      char *inp = &in, *outp = out;
      size_t inLeft = 1, outLeft = sizeof out;
      ASSERT_NE(iconv(to, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1));
      std::string ours;
      AppendUtf8(ours, u);
      EXPECT_EQ(ours, std::string(out, outp)) << "byte " << b;
    }
    EXPECT_EQ(UnicodeToCp437(u), b == 0 ? 32 : b) << "byte " << b;
  }
  iconv_close(to);
  for (char32_t u : {char32_t{0x80}, char32_t{0x9B}, char32_t{0x20AC}, char32_t{0xFEFF},
                     char32_t{0xFFFD}, char32_t{0x2700}, char32_t{0x1F600}, NotUtf8}) {
    EXPECT_EQ(UnicodeToCp437(u), -1) << "U+" << std::hex << static_cast<unsigned>(u);
  }
}

}  // namespace
