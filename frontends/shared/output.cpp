// The teletype's text, the bell's pace and the colours as pixels: see output.h.
#include "frontends/shared/output.h"

#include <utility>

#include "platform/codepages.h"
#include "platform/palette.h"
#include "platform/scancodes.h"

void AppendTeletype(std::string& text, uint8_t ch, const TextStream& to) {
  switch (ch) {
    case CharReturn:
      if (to.Terminal) text += '\r';
      break;
    case CharLineFeed:
      text += '\n';
      break;
    case CharBackspace:
      if (!to.Lines) {
        text += '\b';
        break;
      }
      // A whole character, not the last byte of its UTF-8 form.
      while (!text.empty() && (static_cast<uint8_t>(text.back()) & 0xC0) == 0x80) text.pop_back();
      // With the continuation bytes gone, this removes the lead byte, or a plain ASCII character.
      // A line feed stays, so backspacing stops at the start of the current line.
      if (!text.empty() && text.back() != '\n') text.pop_back();
      break;
    case CharBell:
      if (to.Rings) text += '\a';
      break;
    default:
      AppendGlyphUtf8(text, ch);
  }
}

bool BellDue(BellPace& pace, Instant now, Instant gap_micros) {
  // A refused bell leaves Last alone, so a steady stream still sounds: with a gap of 100, bells at
  // 0, 60 and 120 ring at 0 and 120.
  if (pace.Rung && now - pace.Last < gap_micros) return false;
  pace.Rung = true;
  pace.Last = now;
  return true;
}

void PackPalette(uint32_t colours[16], PixelOrder order) {
  for (int c = 0; c < 16; ++c) {
    uint32_t red = VgaPalette[c][0], green = VgaPalette[c][1], blue = VgaPalette[c][2];
    // Little-endian memory holds the low byte first, so red has to move there.
    if (order == PixelOrder::Rgba) std::swap(red, blue);
    colours[c] = 0xFF000000u | red << 16 | green << 8 | blue;
  }
}
