// How a code page's two tables are made from the glyphs of its upper half, at compile
// time. Every code page of DOS shares bytes 0-127 (the glyphs of 1-31 and 127, ASCII
// between) and differs in 128-255; each code page's source is that upper half and one
// MakeCodePage.
#pragma once

#include <cstdlib>

#include "platform/codepages.h"

// Bytes 0-31 show their glyphs (a smiling face for 1, arrows for 24-27, ...); 0 shows
// as a blank like the real character generator.
inline constexpr char16_t LowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
inline constexpr char16_t HouseGlyph = 0x2302;  // byte 127

// A table that cannot be made: not constexpr, so that a code page's source that would
// need it fails to compile, naming the reason.
inline void TableFault(const char* /*why*/) {
  std::abort();
}

inline constexpr CodePage MakeCodePage(const char16_t (&high)[128]) {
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
    if (u >= CodePage::BackEnd) TableFault("a glyph past the reverse table");
    uint8_t& block = page.Index[u >> CodePage::BlockBits];
    if (block == 0) {
      if (blocks == CodePage::MaxBlocks)
        TableFault("more blocks of glyphs than the reverse table holds");
      block = static_cast<uint8_t>(blocks++);
    }
    uint8_t& back = page.Back[block][u & (CodePage::BlockSize - 1)];
    // Where a glyph has two bytes (¶ and § at 20 and 21 and again in the upper half of
    // some), the way back leads to the upper one: a control byte is no character of a
    // file or a name.
    if (back == 0 || back < 32) back = static_cast<uint8_t>(b);
  }
  return page;
}

// The upper case of a letter of the scripts DOS code pages hold (Latin, Greek,
// Cyrillic), by Unicode's simple mappings; anything else is its own.
inline constexpr char32_t UpperOf(char32_t u) {
  if (u >= 'a' && u <= 'z') return u - 32;
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return u - 32;
  if (u == 0xFF) return 0x178;
  if (u == 0x131) return 'I';  // Turkish dotless i
  // Latin Extended-A: pairs, the upper one first, except in the runs that start odd.
  bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
  if (u >= 0x100 && u <= 0x17E && u != 0x138 && u != 0x149) {
    if (oddUpper ? u % 2 == 0 : u % 2 == 1) return u - 1;
    return u;
  }
  if (u >= 0x3B1 && u <= 0x3C9) return u == 0x3C2 ? 0x3A3 : u - 32;  // final sigma too
  switch (u) {
    case 0x3AC:
      return 0x386;
    case 0x3AD:
      return 0x388;
    case 0x3AE:
      return 0x389;
    case 0x3AF:
      return 0x38A;
    case 0x3CA:
      return 0x3AA;
    case 0x3CB:
      return 0x3AB;
    case 0x3CC:
      return 0x38C;
    case 0x3CD:
      return 0x38E;
    case 0x3CE:
      return 0x38F;
    default:
      break;
  }
  if (u >= 0x430 && u <= 0x44F) return u - 32;
  if (u >= 0x450 && u <= 0x45F) return u - 80;
  return u;
}

// For each byte, the byte of its upper case in the same code page: itself where the
// page has no upper case of it, or where the letter is not one (ASCII only when
// letters is false).
inline constexpr CaseFold MakeFold(const CodePage& page, bool letters) {
  CaseFold fold;
  for (int b = 0; b < 256; ++b) {
    fold.Upper[b] = static_cast<uint8_t>(b);
    char32_t u = page.Glyph[b];
    char32_t up = letters || u < 128 ? UpperOf(u) : u;
    if (up == u) continue;
    int back = UnicodeToByte(page, up);
    if (back > 0) fold.Upper[b] = static_cast<uint8_t>(back);
  }
  return fold;
}
