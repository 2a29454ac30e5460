// The terminal's colours: how each VGA colour reaches a terminal of each colour depth,
// and the SGR sequences that change the attribute. Pure.
#pragma once

#include <cstdint>
#include <string>

// How colours reach the terminal: the 16 ANSI colours, the fixed 6x6x6 cube and grey
// ramp of 256-colour terminals, or 24-bit colour.
enum class ColorDepth { Ansi16, Cube256, Direct };

struct Rgb {
  uint8_t R, G, B;
  bool operator==(const Rgb&) const = default;
};

// The VGA palette of the 16 text colours (platform/palette.h).
Rgb VgaColor(int color);
// The ANSI colour (0-7, +8 bright) of VGA colour color: the red and blue bits swap.
int AnsiColor(int color);
// The nearest entry (16-255) of the 256-colour palette's fixed part; the 16 themable
// entries are never used, so the colour is the same whatever the user's theme.
int CubeColor(int color);
Rgb CubeRgb(int index);

// The SGR sequence that changes the terminal's attribute from from (-1: unknown) to
// to; empty when nothing changes.
std::string SgrBytes(int from, int to, ColorDepth depth);

// The SGR of a teletype line: attr's foreground, and its background only when it is
// not black, so that the text sits on the terminal's own background.
std::string TeletypeSgr(uint8_t attr, ColorDepth depth);
