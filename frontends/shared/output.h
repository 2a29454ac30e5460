// What the front ends send out by the same rules: the teletype's bytes as text, the
// bell's pace, and the sixteen colours as pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/frontend.h"

// Where the teletype's text goes, which decides what its control bytes become.
struct TextStream {
  bool Terminal = false;  // CR goes out too: a terminal's line end is CR LF, while a
                          // file's or a pipe's is LF alone
  bool Rings = false;     // BEL goes out, for the terminal to ring; elsewhere dropped
  bool Lines = false;     // shown as lines of text (the page), where BS takes back the
                          // last character instead of going out
};

// Appends what the teletype byte ch becomes on to: LF, and CR, BS and BEL as to takes
// them; every other byte is its code page 437 glyph in UTF-8.
void AppendTeletype(std::string& text, uint8_t ch, const TextStream& to);

// The bell: bells closer together than gap_micros make one, as the PC speaker's tone
// did.
struct BellPace {
  bool Rung = false;
  Instant Last = 0;
};
// Whether a bell at now sounds; one that does is the new last.
bool BellDue(BellPace& pace, Instant now, Instant gap_micros);

// How a 32-bit pixel holds its colour, opaque.
enum class PixelOrder {
  Argb,  // alpha, red, green, blue from the high byte down (SDL's ARGB8888)
  Rgba,  // the bytes red, green, blue, alpha in memory on a little-endian machine (the
         // page's canvas)
};
// The sixteen text colours as pixels in order.
void PackPalette(uint32_t colours[16], PixelOrder order);
