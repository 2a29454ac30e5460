// The information page and the CRT controller operations it programs.
//
// The display start picks the video row shown at the top, the preset row scan shifts the
// picture up by 0-15 scan lines, and a line compare of 384 (24 rows of 16 scan lines)
// makes the bottom row show video row 1, where the title bar is. Each scroll runs all 16
// fine steps, one per displayed frame; the start address is written during the display
// and taken over at the retrace at which the first fine step is written, so the two show
// up together.
#include "infopage/infopage.h"

#include <string>

#include "platform/compose.h"
#include "platform/pc.h"
#include "platform/scancodes.h"
#include "screen/console.h"
#include "screen/crunched.h"

InfoPageState InfoPage;

void ResetInfoPage() {
  InfoPage = {};
}

namespace {

const std::string BlankRow(ScreenCols, ' ');

// 13 + 41 blanks + 26: exactly 80 characters.
const std::string InfoTitleBar =
    "  ZELINFO.ZEL" + std::string(41, ' ') + "\x1E/\x1F to move  ESC to exit  ";

void WriteCrt(uint8_t index, uint8_t value) {
  PortOut(CrtIndexPort, index);
  PortOut(CrtDataPort, value);
}

uint8_t ReadCrt(uint8_t index) {
  PortOut(CrtIndexPort, index);
  return PortIn(CrtDataPort);
}

// The cell at which video row row starts, for the display start.
uint16_t RowCell(int row) {
  return static_cast<uint16_t>((row - 1) * ScreenCols);
}

void SetDisplayStart(uint16_t cell) {
  WaitDisplayActive();
  WriteCrt(CrtRegStartHigh, static_cast<uint8_t>(cell >> 8));
  WriteCrt(CrtRegStartLow, static_cast<uint8_t>(cell & 0xFF));
}

void SetFineScroll(uint8_t lines) {
  WaitRetraceStart();
  WriteCrt(CrtRegPresetRowScan, lines);
}

// The split comes after twice half_scan_lines scan lines (192 puts it under 24 rows of
// 16). Bit 8 of the line compare lives in bit 4 of the overflow register (07h), bit 9 in
// bit 6 of the maximum scan line register (09h); their other bits are kept.
void SetSplitLine(uint16_t half_scan_lines) {
  unsigned lines = 2u * half_scan_lines;
  WriteCrt(CrtRegLineCompare, static_cast<uint8_t>(lines & 0xFF));
  uint8_t overflow = ReadCrt(CrtRegOverflow);
  PortOut(CrtDataPort, static_cast<uint8_t>((overflow & 0xEF) | (((lines >> 8) & 1) << 4)));
  uint8_t maxScan = ReadCrt(CrtRegMaxScanLine);
  PortOut(CrtDataPort, static_cast<uint8_t>((maxScan & 0xBF) | (((lines >> 9) & 1) << 6)));
}

void Glide(bool down) {
  for (int step = 0; step < 16; ++step) {
    SetFineScroll(static_cast<uint8_t>(down ? step : 15 - step));
    Pause(1);
  }
}

}  // namespace

void PutTextDirect(int column, int row, uint8_t attribute, std::string_view text) {
  auto offset = static_cast<uint32_t>(CellOffset(column, ((row - 1) & 0xFF) + 1));
  for (char ch : text) {
    VideoMemory[offset++ % VideoBytes] = static_cast<uint8_t>(ch);
    VideoMemory[offset++ % VideoBytes] = attribute;
  }
}

void ShowInfoScreen() {
  for (int row = 26; row <= 51; ++row) PutTextDirect(1, row, 15, BlankRow);
  SetCursorShape(0x2000);
  SetDisplayStart(RowCell(27));
  SetForeground(15);
  SetBackground(1);
  for (int row = 2; row <= 116; ++row) PutTextDirect(1, row, 15, BlankRow);
  PutTextDirect(1, 1, Console.CurrentAttr, InfoTitleBar);
  SetSplitLine(192);
  SetForeground(8);
  SetDisplayStart(RowCell(3));
  WaitDisplayActive();
  WaitRetraceStart();
  Uncrunch(Screens.InfoScreen.Bytes, CellOffset(1, 2), Screens.InfoScreen.Length);
  SetDisplayStart(RowCell(2));
  InfoPage.InfoTopRow = 2;
  InfoPage.InfoLastKey = ScanUp;
  for (;;) {
    uint8_t key = GetKey();
    if (key == KeyExtended) {
      key = GetKey();
      if (key == ScanUp) {
        if (InfoPage.InfoTopRow > 2) {
          if (InfoPage.InfoLastKey != ScanDown) --InfoPage.InfoTopRow;
          InfoPage.InfoLastKey = ScanUp;
          SetDisplayStart(RowCell(InfoPage.InfoTopRow));
          Glide(false);
        } else if (InfoPage.InfoLastKey == ScanDown) {
          InfoPage.InfoLastKey = ScanUp;
          Glide(false);
        }
      } else if (key == ScanDown) {
        if (InfoPage.InfoTopRow < 12) {
          if (InfoPage.InfoLastKey != ScanUp) ++InfoPage.InfoTopRow;
          InfoPage.InfoLastKey = ScanDown;
          SetDisplayStart(RowCell(InfoPage.InfoTopRow));
          Glide(true);
        } else if (InfoPage.InfoLastKey == ScanUp) {
          InfoPage.InfoLastKey = ScanDown;
          Glide(true);
        }
      }
    }
    if (key == KeyEscape) break;
  }
  SetSplitLine(0);
  SetFineScroll(0);
  SetDisplayStart(0);
}
