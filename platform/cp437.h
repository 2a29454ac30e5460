// Code page 437: every byte has a glyph, control bytes included, so no byte of a file
// or a file name ever reaches a terminal as a control sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A DOS code page as two tables: the glyph of each of its bytes, and the way back from
// a glyph to its byte. The way back goes through blocks of 64 code points (the block's
// place in Back, then the byte at the code point's place in the block): the glyphs of
// DOS code pages all lie below U+2700 and fill a few blocks each.
struct CodePage {
  static constexpr int BlockBits = 6;
  static constexpr int BlockSize = 1 << BlockBits;
  static constexpr char32_t BackEnd = 0x2700;  // the first code point no table reaches
  static constexpr int IndexSize = BackEnd >> BlockBits;
  static constexpr int MaxBlocks = 20;
  char16_t Glyph[256] = {};
  uint8_t Index[IndexSize] = {};            // per block of code points; 0: no glyph in it
  uint8_t Back[MaxBlocks][BlockSize] = {};  // the byte of each code point, 0 for none
};
extern const CodePage Cp437;

// The byte of page whose glyph is code point u, or -1 when page has none. ASCII and
// the control code points below 128 are their own bytes.
inline constexpr int UnicodeToByte(const CodePage& page, char32_t u) {
  if (u < 128) return static_cast<int>(u);
  if (u >= CodePage::BackEnd) return -1;
  uint8_t b = page.Back[page.Index[u >> CodePage::BlockBits]][u & (CodePage::BlockSize - 1)];
  return b != 0 ? b : -1;
}

// The Unicode code point of the glyph of byte b.
inline char32_t Cp437ToUnicode(uint8_t b) {
  return Cp437.Glyph[b];
}

// Appends the UTF-8 form of byte b's glyph to out.
void AppendCp437Utf8(std::string& out, uint8_t b);

// The byte whose glyph is code point u, or -1 when code page 437 has none. Plain ASCII
// maps to itself; control code points below 128 map to their byte as well. Inline, as
// the loader asks it for every character of a UTF-8 file.
inline int UnicodeToCp437(char32_t u) {
  return UnicodeToByte(Cp437, u);
}

// Appends the code page 437 form of a UTF-8 name to out; false when a character has no
// glyph there, is a control character (a DOS name holds none, and the console would act
// on some of them) or a byte is not part of a well-formed character: out then holds one
// "?" for each of them. Linux names are UTF-8; the console shows code page 437.
bool Utf8ToCp437(std::string_view text, std::string& out);
