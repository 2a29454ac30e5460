// Composition: turns video memory and the CRT controller's state into the picture a
// text display shows. Pure over the emulated PC, so every front end and every test
// sees the same picture from the same state.
#pragma once

#include <cstdint>

inline constexpr int ScreenCols = 80;
inline constexpr int ScreenRows = 25;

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
  bool operator==(const Frame&) const = default;
};

// The visible 80x25 character picture. A cell cannot move by scan lines, so the fine
// scroll is shown as the nearest whole row: each screen row shows the video row whose
// scan line lies under the row's middle.
void ComposeFrame(Frame& frame);

// The video row (1-based) that screen row y (1-25) shows in ComposeFrame, and whether
// it comes from below the split line. Exposed for the tests.
int ComposedSourceRow(int y);
