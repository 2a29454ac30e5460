// Text files written in UTF-8: whether a file is one, and its lines decoded into code
// page 437 glyphs. The decision looks at the reader's first block only, so a file that
// is not UTF-8 costs one look at that block and is then read as fast as ever.
#include "viewer/utf8.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

// How much of a regular file decides whether it is read as UTF-8.
constexpr size_t LookBytes = size_t{256} << 10;

// The glyph byte of each code point from 128 up to the highest that code page 437
// draws, 0 where it has none (no glyph above 127 is byte 0).
constexpr char32_t GlyphTableEnd = 0x2670;
struct GlyphTable {
  uint8_t Byte[GlyphTableEnd] = {};
  GlyphTable() {
    for (int b = 1; b < 256; ++b) {
      if (b >= 32 && b < 127) continue;
      char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
      // The console acts on these bytes instead of drawing them.
      bool acted = b == 7 || b == 8 || b == 9 || b == 10 || b == 13;
      if (u >= 128 && u < GlyphTableEnd && !acted) Byte[u] = static_cast<uint8_t>(b);
    }
  }
};
const GlyphTable Glyphs;

uint8_t GlyphOf(char32_t u) {
  uint8_t b = u < GlyphTableEnd ? Glyphs.Byte[u] : 0;
  return b ? b : '?';
}

// A UTF-8 decoder fed one byte at a time, strict: overlong forms, surrogates and code
// points past U+10FFFF are not well formed.
struct Utf8Decoder {
  char32_t Code = 0;
  int Need = 0;  // continuation bytes still to come
  uint8_t Low = 0x80, High = 0xBF;
};

enum : int { NoChar = -1, BadChar = -2 };

// The code point that byte completes, NoChar while a character is still open, or
// BadChar when the bytes so far are not well formed; then, when the byte could start
// a character, *again is set so the caller feeds it once more.
int Feed(Utf8Decoder& d, uint8_t b, bool& again) {
  again = false;
  if (d.Need > 0) {
    if (b < d.Low || b > d.High) {
      d.Need = 0;
      again = true;
      return BadChar;
    }
    d.Code = d.Code << 6 | (b & 0x3F);
    d.Low = 0x80;
    d.High = 0xBF;
    return --d.Need == 0 ? static_cast<int>(d.Code) : NoChar;
  }
  if (b < 0x80) return b;
  d.Low = 0x80;
  d.High = 0xBF;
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
    return BadChar;
  }
  return NoChar;
}

// How many of the first n bytes at p are ASCII and none of CR, LF and 26: the bytes a
// line takes as they are. Eight at a time while it can.
size_t PlainBytes(const uint8_t* p, size_t n) {
  constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
  auto hasByte = [](uint64_t v, uint8_t c) {
    uint64_t x = v ^ (Ones * c);
    return (x - Ones) & ~x & Highs;
  };
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    if (((v & Highs) | hasByte(v, 13) | hasByte(v, 10) | hasByte(v, 26)) != 0) break;
  }
  while (i < n && p[i] < 0x80 && p[i] != 13 && p[i] != 10 && p[i] != 26) ++i;
  return i;
}

// What a look at the first bytes of a file has found so far.
struct Utf8Look {
  Utf8Decoder Decoder;
  bool Wide = false;  // a character beyond ASCII
  bool Bad = false;   // bytes that are not UTF-8
  size_t Seen = 0;
};

void LookAt(Utf8Look& look, const uint8_t* bytes, size_t length) {
  look.Seen += length;
  size_t i = 0;
  while (i < length && !look.Bad) {
    // Runs of ASCII eight bytes at a time.
    uint64_t block;
    if (look.Decoder.Need == 0 && i + 8 <= length &&
        (std::memcpy(&block, bytes + i, 8), (block & 0x8080808080808080u) == 0)) {
      i += 8;
      continue;
    }
    bool again;
    int c = Feed(look.Decoder, bytes[i++], again);
    look.Bad = c == BadChar;
    look.Wide = look.Wide || c >= 0x80;
  }
}

}  // namespace

CharsetChoice CharsetFromSetting(std::string_view value) {
  auto is = [&](const char* name) {
    return value.size() == std::strlen(name) && strncasecmp(value.data(), name, value.size()) == 0;
  };
  if (is("cp437")) return CharsetChoice::Cp437;
  if (is("utf-8") || is("utf8")) return CharsetChoice::Utf8;
  return CharsetChoice::Look;
}

bool LooksLikeUtf8(const uint8_t* bytes, size_t length, bool cut) {
  Utf8Look look;
  LookAt(look, bytes, length);
  return !look.Bad && look.Wide && (look.Decoder.Need == 0 || cut);
}

bool ReadsAsUtf8(TextFile& file, CharsetChoice choice) {
  if (choice == CharsetChoice::Cp437) return false;
  if (choice == CharsetChoice::Look) {
    if (file.Waits) {
      // A pipe or a device: what its first read brings.
      if (!FillTextBuffer(file)) return false;
      if (!LooksLikeUtf8(file.Buffer + file.Pos, file.Size - file.Pos, true)) return false;
    } else {
      // A regular file: its first 256 KiB, looked at as they are read on a helper (as
      // the loader reads, so that Ctrl-Break ends even a read that never returns); the
      // reader then starts afresh. The look stops at the first byte that is not UTF-8.
      Utf8Look look;
      const uint64_t zero = 0;
      auto take = [](void* context, int, const uint8_t* bytes, size_t count, uint64_t) {
        auto& seen = *static_cast<Utf8Look*>(context);
        LookAt(seen, bytes, std::min(count, LookBytes - seen.Seen));
        return !seen.Bad && seen.Seen < LookBytes;
      };
      if (!ReadFileParts(file, &zero, 1, take, &look) || look.Bad || !look.Wide) return false;
      // A character cut at the end of the whole file is not UTF-8.
      if (look.Decoder.Need > 0 && look.Seen == file.Length) return false;
    }
  }
  return true;
}

void ReadDecodedLine(TextFile& file, Counted<80>& text, bool first) {
  size_t length = 0;
  Utf8Decoder d;
  uint8_t stop = 0;
  // A byte-order mark is dropped only as the file's very first character. It is found
  // as a decoded character rather than as three bytes, so that a read that brings fewer
  // than three bytes (a pipe, a short block) cannot hide it.
  bool markMayCome = first;
  auto put = [&](uint8_t glyph) {
    markMayCome = false;
    if (length < 80) text.Chars[length++] = glyph;
  };
  while (stop == 0 && FillTextBuffer(file)) {
    const uint8_t* p = file.Buffer + file.Pos;
    const uint8_t* end = file.Buffer + file.Size;
    while (p < end) {
      if (length == 80) {  // the rest of the line is skipped
        p += PlainBytes(p, static_cast<size_t>(end - p));
        if (p == end) break;
      } else if (d.Need == 0) {
        size_t n = PlainBytes(p, std::min<size_t>(static_cast<size_t>(end - p), 80 - length));
        std::memcpy(text.Chars + length, p, n);
        length += n;
        p += n;
        if (n > 0) markMayCome = false;
        if (p == end || length == 80) continue;
      }
      uint8_t b = *p;
      if (b == 13 || b == 10 || b == 26) {
        stop = b;
        break;
      }
      ++p;
      if (length == 80) continue;
      bool again;
      int c = Feed(d, b, again);
      if (c == BadChar) {
        put('?');
        c = again ? Feed(d, b, again) : NoChar;
        if (c == BadChar) {
          put('?');
          c = NoChar;
        }
      }
      if (c == 0xFEFF && markMayCome) {
        markMayCome = false;
      } else if (c >= 0) {
        put(c < 0x80 ? static_cast<uint8_t>(c) : GlyphOf(static_cast<char32_t>(c)));
      }
    }
    file.Pos = static_cast<size_t>(p - file.Buffer);
  }
  if (d.Need > 0) put('?');  // a character cut by the line end
  text.Length = static_cast<uint8_t>(length);
  std::memset(text.Chars + length, 0, 80 - length);
  if (stop == 13 || stop == 10) {
    ++file.Pos;
    if (stop == 13 && FillTextBuffer(file) && file.Buffer[file.Pos] == 10) ++file.Pos;
  }
}
