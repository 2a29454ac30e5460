// Composition of the visible text picture from video memory and the CRT controller.
//
// The controller shows 400 scan lines, 16 per text row. Above the line compare it shows
// video memory from the latched start address, shifted up by the preset row scan; from
// the line compare on it shows video memory from its first cell with no shift. A cell
// terminal can only show whole rows, so each screen row takes the video row that lies
// under its middle scan line: a fine scroll of 8 or more shows the next row.
#include "platform/compose.h"

#include "platform/pc.h"

namespace {

constexpr int CellsInMemory = VideoBytes / 2;

// The controller's values the picture is composed from.
void TakeCrtState(Frame& frame) {
  frame.Start = Crt.LatchedStart;
  frame.Fine = Crt.Regs[CrtRegPresetRowScan];
  frame.LineCompare = static_cast<uint16_t>(CrtLineCompare());
  frame.CursorStart = Crt.Regs[CrtRegCursorStart];
  frame.CursorEnd = Crt.Regs[CrtRegCursorEnd];
}

// The cell address at which screen row y (1-25) starts: the one of its middle scan line.
int RowStartCell(const Frame& state, int y) {
  int cell, line;
  ScanLineSource(state, (y - 1) * ScanLinesPerRow + ScanLinesPerRow / 2, cell, line);
  return cell;
}

}  // namespace

void ScanLineSource(const Frame& state, int s, int& cell, int& line) {
  if (s >= state.LineCompare) {
    int below = s - state.LineCompare;
    cell = below / ScanLinesPerRow * ScreenCols;
    line = below % ScanLinesPerRow;
    return;
  }
  int shifted = s + (state.Fine & 0x1F);
  cell = state.Start + shifted / ScanLinesPerRow * ScreenCols;
  line = shifted % ScanLinesPerRow;
}

int ComposedSourceRow(int y) {
  Frame state;
  TakeCrtState(state);
  return RowStartCell(state, y) / ScreenCols + 1;
}

void ComposeFrame(Frame& frame) {
  TakeCrtState(frame);
  for (int y = 1; y <= ScreenRows; ++y) {
    int cell = RowStartCell(frame, y);
    for (int x = 0; x < ScreenCols; ++x) {
      int offset = (cell + x) % CellsInMemory * 2;
      frame.Cells[y - 1][x] = Cell{VideoMemory[offset], VideoMemory[offset + 1]};
    }
  }
  frame.CursorCol = Bios.CursorCol;
  frame.CursorRow = Bios.CursorRow;
  frame.CursorVisible = (frame.CursorStart & 0x20) == 0 && Bios.CursorCol >= 1 &&
                        Bios.CursorCol <= ScreenCols && Bios.CursorRow >= 1 &&
                        Bios.CursorRow <= ScreenRows;
}
