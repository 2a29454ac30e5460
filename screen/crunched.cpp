// The decoder of the compact screen format the built-in screens are stored in.
#include "screen/crunched.h"

#include "platform/pc.h"

// Offsets are 16-bit on purpose: the screen segment is 64 KiB and a position that runs
// past its end wraps inside it, as it would in the real segment, instead of leaving it.
void Uncrunch(const uint8_t* source, uint32_t destination, uint16_t length) {
  uint8_t attr = 0;
  auto lineStart = static_cast<uint16_t>(destination);
  uint16_t out = lineStart;
  uint32_t i = 0;
  auto put = [&](uint8_t ch) {
    VideoMemory[out] = ch;
    VideoMemory[static_cast<uint16_t>(out + 1)] = attr;
    out = static_cast<uint16_t>(out + 2);
  };
  while (i < length) {
    uint8_t code = source[i];
    if (code <= 15) {
      attr = static_cast<uint8_t>((attr & 0xF0) | code);
      i += 1;
    } else if (code <= 23) {
      attr = static_cast<uint8_t>((attr & 0x8F) | ((code - 16) << 4));
      i += 1;
    } else if (code == 24) {
      lineStart = static_cast<uint16_t>(lineStart + 160);
      out = lineStart;
      i += 1;
    } else if (code == 25 || code == 26) {
      // A run whose operands the length cuts off is dropped whole: nothing beyond the
      // stated length is ever read.
      uint32_t need = code == 25 ? 2 : 3;
      if (i + need > length) break;
      int count = source[i + 1] + 1;
      uint8_t ch = code == 25 ? 32 : source[i + 2];
      for (int k = 0; k < count; ++k) put(ch);
      i += need;
    } else if (code == 27) {
      attr ^= 0x80;
      i += 1;
    } else if (code <= 31) {
      i += 1;
    } else {
      put(code);
      i += 1;
    }
  }
}
