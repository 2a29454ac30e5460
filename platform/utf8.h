// UTF-8, read one way everywhere: file names, typed keys, the art sources and the text
// files. Strict: an overlong form, a surrogate, a code point past U+10FFFF and a stray
// continuation byte are not characters, so that no two readings of the same bytes can
// disagree (an overlong "/" read as "/" by one reader and refused by another is how a
// name comes to look like another path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A decoder fed one byte at a time, for bytes that come in pieces (a file's blocks, the
// terminal's reads): a character cut at a piece's end stays open for the next piece.
struct Utf8Decoder {
  char32_t Code = 0;
  uint8_t Need = 0;                 // continuation bytes still to come
  uint8_t Low = 0x80, High = 0xBF;  // the range the next continuation byte must lie in
};

inline constexpr int Utf8Open = -1;  // a character is begun and not yet ended
inline constexpr int Utf8Bad = -2;   // the bytes since the character began are no character

// Feeds byte b: the code point it ends, Utf8Open, or Utf8Bad. After Utf8Bad the decoder
// starts afresh, and again is set when b ended a begun character too early: b may begin
// a character of its own, so the caller feeds it once more.
inline int FeedUtf8(Utf8Decoder& d, uint8_t b, bool& again) {
  again = false;
  if (d.Need > 0) {
    if (b < d.Low || b > d.High) {
      d.Need = 0;
      again = true;
      return Utf8Bad;
    }
    d.Code = d.Code << 6 | (b & 0x3F);
    d.Low = 0x80;
    d.High = 0xBF;
    return --d.Need == 0 ? static_cast<int>(d.Code) : Utf8Open;
  }
  if (b < 0x80) return b;
  d.Low = 0x80;
  d.High = 0xBF;
  // The second byte's range rules out what the lead alone cannot: E0 80-9F and F0 80-8F
  // are overlong, ED A0-BF the surrogates, F4 90-BF past U+10FFFF. Bytes C0h, C1h and
  // F5h-FFh lead nothing.
  if (b >= 0xC2 && b <= 0xDF) {
    d.Code = b & 0x1F;
    d.Need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.Code = b & 0x0F;
    d.Need = 2;
    if (b == 0xE0) d.Low = 0xA0;
    if (b == 0xED) d.High = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.Code = b & 0x07;
    d.Need = 3;
    if (b == 0xF0) d.Low = 0x90;
    if (b == 0xF4) d.High = 0x8F;
  } else {
    return Utf8Bad;
  }
  return Utf8Open;
}

// What NextUtf8 gives for a byte that begins no character: no code point has this value.
inline constexpr char32_t NotUtf8 = 0x110000;

// NextUtf8 for a byte of 80h or more: a character of two bytes or more, or a byte that
// begins none.
char32_t NextUtf8Long(std::string_view text, size_t& i);

// Decodes the character at text[i] and moves i past it. A byte that does not begin a
// well-formed character (the end of text cutting one counts) gives NotUtf8 and moves i
// by one, so that each such byte can be shown as one "?". ASCII, most of what is read,
// is decoded in place, without a call.
inline char32_t NextUtf8(std::string_view text, size_t& i) {
  auto first = static_cast<uint8_t>(text[i]);
  if (first < 0x80) {
    ++i;
    return first;
  }
  return NextUtf8Long(text, i);
}

// Appends the UTF-8 encoding of u.
void AppendUtf8(std::string& out, char32_t u);

// The control characters: C0, DEL and C1. A terminal acts on them instead of showing
// them, C1 ones too (U+009B is CSI to many), whether they come as one raw byte or encoded.
inline bool IsControl(char32_t u) {
  return u < 32 || (u >= 127 && u <= 0x9F);
}

// A name, a path or a file's text made safe for a message on a terminal that reads
// UTF-8: every control character, and every byte that is not part of a well-formed
// character, as "?". What is left is well-formed UTF-8 with no control character in it,
// so "café" stays "café" while a raw 9Bh, an encoded U+009B or a NUL become "?".
std::string MessageText(std::string_view text);
