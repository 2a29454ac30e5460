// Every supported code page's two directions and its case pairs, against glibc's
// tables; and the run's choice of one.
#include "platform/codepages.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <string>

#include "platform/utf8.h"
#include "tests/support/cases.h"

namespace {

// Converts one piece of text with iconv; false when iconv refuses it.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string src = in;
  char buffer[16];
  char *inp = src.data(), *outp = buffer;
  size_t inLeft = src.size(), outLeft = sizeof buffer;
  bool done = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.assign(buffer, outp);
  return done;
}

// Bytes 32-126 and 128-255 are glibc's glyphs both ways. Below 32 and at 127 glibc has
// the control characters; the adapter draws glyphs there, the same in every code page
// (437's: the faces, card suits, arrows and the house), since DOS's fonts share them.
// Bytes a code page leaves without a character (D5h, E7h and F2h of 857) are blanks, as
// its font draws them.
TEST(CodePages, EveryByteBothWaysAgreesWithGlibc) {
  for (const PageInfo& info : Pages) {
    const CodePage& page = *info.Page;
    std::string name = "CP" + std::to_string(info.Number);
    SCOPED_TRACE(name);
    for (int b = 0; b < 256; ++b) {
      char32_t u = page.Glyph[b];
      std::string utf8;
      AppendUtf8(utf8, u);
      if (b < 32 || b == 127) {
        EXPECT_EQ(u, Cp437.Glyph[b]) << "byte " << b;
      } else {
        std::string glibc, back;
        if (Convert("UTF-8", name.c_str(), std::string(1, static_cast<char>(b)), glibc)) {
          EXPECT_EQ(utf8, glibc) << "byte " << b;
          ASSERT_TRUE(Convert(name.c_str(), "UTF-8", utf8, back)) << "byte " << b;
          EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << "byte " << b;
        } else {
          EXPECT_EQ(info.Number, 857) << "byte " << b << " has no character in glibc";
          EXPECT_EQ(u, U' ') << "byte " << b;
          continue;
        }
      }
      // Two bytes with one glyph: the way back leads to the one above 127.
      int back = b == 0 ? 32 : b;
      if (b < 32 && page.Glyph[b] >= 0x80) {
        for (int high = 128; high < 256; ++high) {
          if (page.Glyph[high] == u) back = high;
        }
      }
      EXPECT_EQ(UnicodeToByte(page, u), back) << "byte " << b;
    }
    for (char32_t u : {char32_t{0x80}, char32_t{0x9B}, char32_t{0xFEFF}, char32_t{0xFFFD},
                       char32_t{0x2700}, char32_t{0x1F600}, NotUtf8}) {
      EXPECT_EQ(UnicodeToByte(page, u), -1) << "U+" << std::hex << static_cast<unsigned>(u);
    }
  }
}

// A letter folds to the byte of its upper case where the code page has it, by the
// upper-case mapping glibc's C.UTF-8 locale gives; in 437 only a-z fold.
TEST(CodePages, CaseFoldsAreTheCodePagesOwnPairs) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  for (const PageInfo& info : Pages) {
    SCOPED_TRACE(info.Number);
    for (int b = 0; b < 256; ++b) {
      char32_t u = info.Page->Glyph[b];
      int want = b;
      if (info.Number != 437 || (b >= 'a' && b <= 'z')) {
        auto upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(u), utf8));
        int up = UnicodeToByte(*info.Page, upper);
        if (upper != u && up > 0) want = up;
      }
      EXPECT_EQ(info.Fold->Upper[b], want) << "byte " << b;
    }
  }
  freelocale(utf8);
  // The pairs a reader of each would try first.
  EXPECT_EQ(Cp866Fold.Upper[0xA0], 0x80);  // а, А
  EXPECT_EQ(Cp866Fold.Upper[0xF1], 0xF0);  // ё, Ё
  EXPECT_EQ(Cp850Fold.Upper[0x82], 0x90);  // é, É
  EXPECT_EQ(Cp850Fold.Upper[0x9B], 0x9D);  // ø, Ø
  EXPECT_EQ(Cp437.Glyph[0x82], U'é');
  EXPECT_EQ(Pages[0].Fold->Upper[0x82], 0x82);  // 437 leaves é alone
}

TEST(CodePages, ASettingNamesOneOrNone) {
  // In: the setting; Want: the code page it names, 0 for none.
  using Case = TableCase<std::string, int>;
  const Case cases[] = {{"866", 866}, {"cp850", 850}, {"CP737", 737}, {"437", 437}, {"", 0},
                        {"999", 0},   {"86", 0},      {"0866", 0},    {"866 ", 0},  {"cp", 0}};
  EachCase(cases, [](const Case& c) { EXPECT_EQ(CodePageFrom(c.In), c.Want); });
  EXPECT_EQ(CodePageList(), "437, 737, 850, 852, 857, 865, 866");
}

// The run's code page decides the glyphs, the way back, and names.
TEST(CodePages, TheRunsCodePageDecidesGlyphsAndNames) {
  ASSERT_TRUE(UseCodePage(866));
  EXPECT_EQ(ByteToUnicode(0x8F), U'П');
  EXPECT_EQ(UnicodeToRunByte(U'я'), 0xEF);
  EXPECT_EQ(UnicodeToRunByte(U'é'), -1);
  std::string shown;
  EXPECT_FALSE(Utf8ToGlyphs("Привет é.ZEL", shown));
  EXPECT_EQ(shown, "\x8F\xE0\xA8\xA2\xA5\xE2 ?.ZEL");
  EXPECT_FALSE(UseCodePage(999));
  EXPECT_EQ(RunPage->Number, 866);
  ASSERT_TRUE(UseCodePage(437));
  EXPECT_EQ(ByteToUnicode(0x8F), U'Å');
}

}  // namespace
