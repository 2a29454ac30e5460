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

constexpr int ScanLinesPerRow = 16;
constexpr int VisibleScanLines = ScreenRows * ScanLinesPerRow;
constexpr int CellsInMemory = VideoBytes / 2;

// The cell address (counted in cells from 0) at which screen row y (1-25) starts.
int RowStartCell(int y) {
  int scan = (y - 1) * ScanLinesPerRow + ScanLinesPerRow / 2;
  int split = CrtLineCompare();
  if (split < VisibleScanLines && scan >= split) {
    return (scan - split) / ScanLinesPerRow * ScreenCols;
  }
  int fine = Crt.Regs[0x08] & 0x1F;
  return Crt.LatchedStart + (scan + fine) / ScanLinesPerRow * ScreenCols;
}

}  // namespace

int ComposedSourceRow(int y) {
  return RowStartCell(y) / ScreenCols + 1;
}

void ComposeFrame(Frame& frame) {
  for (int y = 1; y <= ScreenRows; ++y) {
    int cell = RowStartCell(y);
    for (int x = 0; x < ScreenCols; ++x) {
      int offset = (cell + x) % CellsInMemory * 2;
      frame.Cells[y - 1][x] = Cell{VideoMemory[offset], VideoMemory[offset + 1]};
    }
  }
  frame.Start = Crt.LatchedStart;
  frame.Fine = Crt.Regs[0x08];
  frame.LineCompare = static_cast<uint16_t>(CrtLineCompare());
  frame.CursorShape = Bios.CursorShape;
  frame.CursorCol = Bios.CursorCol;
  frame.CursorRow = Bios.CursorRow;
  frame.CursorVisible = (Bios.CursorShape & 0x2000) == 0 && Bios.CursorCol >= 1 &&
                        Bios.CursorCol <= ScreenCols && Bios.CursorRow >= 1 &&
                        Bios.CursorRow <= ScreenRows;
}
