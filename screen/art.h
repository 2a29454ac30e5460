// The art source format of the screens (art/README.md describes it): read into cells
// and encoded in the compact format that Uncrunch draws. The build's crunch tool turns
// the built-in screens' sources into C++ with it, and the program reads a pack's own
// ZELVIEW.ART with it at start, so both read the same format the same way.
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
  std::string Name;  // the screen's name, e.g. ExitScreen
  int Top = 1;       // screen row of the first row
  int Line = 0;      // the source line of its "screen" header
  std::vector<std::vector<Cell>> Rows;
  std::vector<int> RowLines;  // the source line of each glyph row
};

// Reads an art source of one or more screens, each begun by its "screen" line. On a
// fault returns false with error set to "line N: what is wrong" (the caller adds the
// file name). A "codepage NNN" line before the first screen may say which code page's
// glyphs the glyph rows are written in; codepage, when given, receives its number (0
// when there is none, and the rows are code page 437's).
bool ReadArt(std::string_view text, std::vector<ArtScreen>& screens, std::string& error,
             int* codepage = nullptr);

// Encodes the screen: colour codes only where the attribute changes, runs of blanks
// and of repeated characters, characters below 32 through one-cell runs, and a code 24
// after every row, the last one included. Decoding starts black on black, so a first
// cell in attribute 0 needs no colour code.
std::vector<uint8_t> CrunchArt(const ArtScreen& art);
