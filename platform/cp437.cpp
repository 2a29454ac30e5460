// Code page 437's glyph table and its reverse.
//
// A DOS code page is the glyphs of its 256 bytes; the way back, from a code point to its
// byte, is made from them at compile time, so the two directions cannot disagree. Every
// code page of DOS shares bytes 0-127 (the glyphs of 1-31 and 127, ASCII between) and
// differs in 128-255, so a code page is written as its upper half, and the tables of
// another one are one more MakeCodePage of its own upper half.
#include "platform/cp437.h"

#include "platform/utf8.h"

namespace {

// Bytes 0-31 show their glyphs (a smiling face for 1, arrows for 24-27, ...); 0 shows
// as a blank like the real character generator.
constexpr char16_t LowGlyphs[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char16_t HouseGlyph = 0x2302;  // byte 127

constexpr char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr CodePage MakeCodePage(const char16_t (&high)[128]) {
  CodePage page;
  for (int b = 0; b < 256; ++b) {
    page.Glyph[b] = b < 32     ? LowGlyphs[b]
                    : b < 127  ? static_cast<char16_t>(b)
                    : b == 127 ? HouseGlyph
                               : high[b - 128];
  }
  int blocks = 1;  // block 0 stays empty, for the code points no byte has
  for (int b = 1; b < 256; ++b) {
    char32_t u = page.Glyph[b];
    if (u < 0x80) continue;  // ASCII is its own way back; 0's blank is 32's
    if (u >= CodePage::BackEnd) throw "a glyph past the reverse table";
    uint8_t& block = page.Index[u >> CodePage::BlockBits];
    if (block == 0) {
      if (blocks == CodePage::MaxBlocks) throw "more blocks of glyphs than the reverse table holds";
      block = static_cast<uint8_t>(blocks++);
    }
    uint8_t& back = page.Back[block][u & (CodePage::BlockSize - 1)];
    if (back == 0) back = static_cast<uint8_t>(b);
  }
  return page;
}

}  // namespace

// 1.4 KB of way back, where one flat table of every code point up to the last glyph took
// 9.8.
constexpr CodePage Cp437 = MakeCodePage(Cp437High);

void AppendCp437Utf8(std::string& out, uint8_t b) {
  if (b >= 32 && b < 127) {
    out += static_cast<char>(b);
    return;
  }
  AppendUtf8(out, Cp437.Glyph[b]);
}

bool Utf8ToCp437(std::string_view real, std::string& out) {
  bool exact = true;
  for (size_t i = 0; i < real.size();) {
    int cp = UnicodeToCp437(NextUtf8(real, i));
    if (cp < 32) {
      out += '?';
      exact = false;
    } else {
      out += static_cast<char>(cp);
    }
  }
  return exact;
}
