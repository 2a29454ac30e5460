// Composition: turns video memory and the CRT controller's state into the picture a
// text display shows. Pure over the emulated PC, so every front end and every test
// sees the same picture from the same state.
#pragma once

#include <cstdint>

// Video memory: one 64 KiB segment of cells, 80 to a row, character byte then attribute.
inline constexpr int VideoBytes = 65536;

inline constexpr int ScreenCols = 80;
inline constexpr int ScreenRows = 25;
inline constexpr int ScanLinesPerRow = 16;

struct Cell {
  uint8_t Char = 32;
  uint8_t Attr = 7;
  bool operator==(const Cell&) const = default;
};

struct Frame {
  Cell Cells[ScreenRows][ScreenCols];
  int CursorCol = 1;  // absolute, 1-based
  int CursorRow = 1;
  bool CursorVisible = false;
  // The controller's state the picture was composed from, which a display that draws
  // scan lines needs besides the cells: the start address it latched, the preset row
  // scan, the line compare and the cursor start and end registers (0Ah, 0Bh) as mode 3
  // leaves them.
  uint16_t Start = 0;
  uint8_t Fine = 0;
  uint16_t LineCompare = 0x3FF;
  uint8_t CursorStart = 0x0D;
  uint8_t CursorEnd = 0x0E;
  bool operator==(const Frame&) const = default;
};

// Where scan line s (0-399) of the screen reads under state's controller values: the
// cell address (counted in cells from 0) its text row starts at, and the line of the
// glyph within that row. Above the line compare: from the start address, shifted by
// the preset row scan; from the line compare on: from the first cell, unshifted.
void ScanLineSource(const Frame& state, int s, int& cell, int& line);

// The visible 80x25 character picture. A cell cannot move by scan lines, so the fine
// scroll is shown as the nearest whole row: each screen row shows the video row whose
// scan line lies under the row's middle.
void ComposeFrame(Frame& frame);

// For the tests: the video row (1-based) that screen row y (1-25) shows in
// ComposeFrame.
int ComposedSourceRow(int y);
