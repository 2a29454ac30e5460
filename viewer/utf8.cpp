// Text files written in UTF-8: whether a file is one, and its lines decoded into the
// run's code page glyphs. The decision looks at the file's first 256 KiB only, as the
// loader's first part reads them, so a file that is not UTF-8 costs one look at those
// bytes and is then read as fast as ever.
#include "viewer/utf8.h"

#include <algorithm>
#include <cstring>

#include "platform/codepages.h"
#include "platform/utf8.h"

namespace {

// How much of a regular file decides whether it is read as UTF-8.
constexpr size_t LookBytes = size_t{256} << 10;

// The glyph byte of a decoded character beyond ASCII: "?" where the run's code page has none,
// or where the console would act on the byte instead of drawing it (bell, backspace,
// tab, the line ends).
uint8_t GlyphOf(char32_t u) {
  int b = UnicodeToRunByte(u);
  bool acted = b == 7 || b == 8 || b == 9 || b == 10 || b == 13;
  return b < 0 || acted ? '?' : static_cast<uint8_t>(b);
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
    int c = FeedUtf8(look.Decoder, bytes[i++], again);
    look.Bad = c == Utf8Bad;
    look.Wide = look.Wide || c >= 0x80;
  }
}

}  // namespace

// The decoding keeps nothing between lines: each line is told whether it is the file's
// first, whose byte-order mark is dropped.
void ResetDecoding() {}

CharsetChoice CharsetFromSetting(std::string_view value) {
  auto is = [&](std::string_view name) {
    if (value.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (UpCase(static_cast<uint8_t>(value[i])) != UpCase(static_cast<uint8_t>(name[i])))
        return false;
    }
    return true;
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
        Look(seen, bytes, count);
        return !seen.Bad && seen.Seen < LookBytes;
      };
      return ReadFileParts(file, &zero, 1, take, &look) && Says(look, file.Length);
    }
  }
  return true;
}

void Look(Utf8Look& look, const uint8_t* bytes, size_t length) {
  if (!look.Bad && look.Seen < LookBytes)
    LookAt(look, bytes, std::min(length, LookBytes - look.Seen));
}

bool Decided(const Utf8Look& look, uint64_t file_length) {
  return look.Bad || look.Seen >= std::min<uint64_t>(LookBytes, file_length);
}

bool Says(const Utf8Look& look, uint64_t file_length) {
  // A character cut at the end of the whole file is not UTF-8.
  return !look.Bad && look.Wide && !(look.Decoder.Need > 0 && look.Seen == file_length);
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
      int c = FeedUtf8(d, b, again);
      if (c == Utf8Bad) {
        put('?');
        c = again ? FeedUtf8(d, b, again) : Utf8Open;
        if (c == Utf8Bad) {
          put('?');
          c = Utf8Open;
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
