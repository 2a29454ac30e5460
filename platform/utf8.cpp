// The one UTF-8 decoder's whole-string readings, and the safe form of a message.
#include "platform/utf8.h"

char32_t NextUtf8Long(std::string_view text, size_t& i) {
  Utf8Decoder d;
  bool again;
  for (size_t k = i; k < text.size(); ++k) {
    int c = FeedUtf8(d, static_cast<uint8_t>(text[k]), again);
    if (c >= 0) {
      i = k + 1;
      return static_cast<char32_t>(c);
    }
    if (c == Utf8Bad) break;
  }
  ++i;
  return NotUtf8;
}

// Refuses nothing, so u must already be a valid code point. U+00E9 gives C0h | 3 and 80h | 29h,
// the bytes C3 A9.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string MessageText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t u = NextUtf8(text, i);
    if (u == NotUtf8 || IsControl(u)) {
      out += '?';
    } else {
      out.append(text, at, i - at);
    }
  }
  return out;
}
