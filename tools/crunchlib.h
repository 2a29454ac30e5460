// The build-time side of the built-in screens: reads a screen's editable art source
// (art/README.md describes it) into cells and encodes them in the compact format that
// Uncrunch draws. Used by the crunch tool and by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compose.h"

// One screen as its source gives it. Rows[0] is screen row Top; each row holds the
// cells the screen writes, from column 1 on. The format can only leave a row's end
// unwritten, so a row needs no mark for the cells it leaves alone: they are simply
// not in it, and an empty row writes nothing.
struct ArtScreen {
  std::string Name;  // the C++ name of the screen's bytes, e.g. ExitScreen
  int Top = 1;       // screen row of the first row
  std::vector<std::vector<Cell>> Rows;
};

// Reads an art source. On a fault returns false with error set to
// "line N: what is wrong" (the caller adds the file name).
bool ReadArt(std::string_view text, ArtScreen& art, std::string& error);

// Encodes the screen: colour codes only where the attribute changes, runs of blanks
// and of repeated characters, characters below 32 through one-cell runs, and a code 24
// after every row, the last one included. Decoding starts black on black, so a first
// cell in attribute 0 needs no colour code.
std::vector<uint8_t> CrunchArt(const ArtScreen& art);
