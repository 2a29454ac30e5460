// The viewer screen. A one-line scroll is one block move of the other 23 rows inside
// video memory and one drawn line; a page key is a run of such steps; the whole text
// area is drawn only when the view jumps or its look changes.
#include "viewer/viewer.h"

#include <cmath>
#include <cstring>

#include "dialogs/dialogs.h"
#include "platform/pc.h"
#include "platform/scancodes.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "viewer/lines.h"

uint8_t ViewerFore = 11;
uint8_t ViewerBack = 0;
uint8_t TabSize = 8;

ViewerState Viewer;

void ResetViewer() {
  Viewer = {};
  ViewerFore = 11;
  ViewerBack = 0;
  TabSize = 8;
}

namespace {

constexpr int TextRows = 24;
constexpr size_t MovedBytes = (TextRows - 1) * RowBytes;

void ViewerColors() {
  SetForeground(ViewerFore);
  SetBackground(ViewerBack);
}

std::string BarString(int n) {
  return std::string(static_cast<size_t>(n), '\xDC');
}

void DrawProgress() {
  double position =
      static_cast<double>(LineNumber(Viewer.TopLine)) / static_cast<double>(Viewer.LineCount);
  int filled = static_cast<int>(std::floor(position * 20 + 0.5));
  MoveCursor(15, 25);
  SetBackground(1);
  SetForeground(9);
  PutText(BarString(filled));
  SetForeground(8);
  PutText(BarString(20 - filled));
}

// Tab stops lie in the columns that are multiples of TabSize. A line never runs past
// column 80: once a character lands in the last column the line is cut there (the
// console's wrap has already taken the cursor to the next row), so tabs can never push
// text into the row below or over the status row.
void DrawLine(std::string_view text) {
  int written = 0;
  for (char ch : text) {
    if (written >= 80) break;
    auto byte = static_cast<uint8_t>(ch);
    if (byte == CharTab) {
      int col = CursorCol();
      if (col < 80) MoveCursor((col / TabSize + 1) * TabSize, CursorRow());
      continue;
    }
    // A beep or a backspace writes no cell, so it cannot take the cursor past the edge.
    bool lastColumn = CursorCol() == 80 && byte != CharBell && byte != CharBackspace;
    PutChar(byte);
    ++written;
    if (lastColumn) return;
  }
  if (written < 80) NewLine();
}

}  // namespace

void DrawPage() {
  MoveCursor(1, 1);
  int n = 0;
  for (LineNode* p = Viewer.TopLine; p && n < TextRows; p = NextLine(p)) {
    ++n;
    ClearToLineEnd();
    DrawLine(LineText(p));
  }
  for (; n < TextRows; ++n) {
    ClearToLineEnd();
    NewLine();
  }
}

namespace {

void StepUp() {
  std::memmove(VideoMemory + RowBytes, VideoMemory, MovedBytes);
  Viewer.TopLine = PrevLine(Viewer.TopLine);
  MoveCursor(1, 1);
  ClearToLineEnd();
  DrawLine(LineText(Viewer.TopLine));
}

void StepDown() {
  std::memmove(VideoMemory, VideoMemory + RowBytes, MovedBytes);
  Viewer.TopLine = NextLine(Viewer.TopLine);
  const uint32_t top = LineNumber(Viewer.TopLine);
  LineNode* p = Viewer.TopLine;
  for (LineNode* next; LineNumber(p) < top + 23 && (next = NextLine(p));) p = next;
  MoveCursor(1, 24);
  ClearToLineEnd();
  if (LineNumber(p) == top + 23) DrawLine(LineText(p));
}

// The six movement keys and F1; the others do nothing and leave the bar flag alone.
void ExtendedKey(uint8_t code) {
  auto move = [](const LineNode* to) {
    bool can = to != nullptr;
    Viewer.RedrawBar = can;
    return can;
  };
  switch (code) {
    case ScanUp:
      if (move(PrevLine(Viewer.TopLine))) StepUp();
      break;
    case ScanDown:
      if (move(NextLine(Viewer.TopLine))) StepDown();
      break;
    case ScanPgUp:
      if (move(PrevLine(Viewer.TopLine))) {
        for (int i = 0; i < 23 && PrevLine(Viewer.TopLine); ++i) StepUp();
      }
      break;
    case ScanPgDn:
      if (move(NextLine(Viewer.TopLine))) {
        for (int i = 0; i < 23 && NextLine(Viewer.TopLine); ++i) StepDown();
      }
      break;
    case ScanHome:
      if (move(PrevLine(Viewer.TopLine))) {
        Viewer.TopLine = LinesHead;
        DrawPage();
      }
      break;
    case ScanEnd:
      if (move(NextLine(Viewer.TopLine))) {
        Viewer.TopLine = LinesTail;
        DrawPage();
      }
      break;
    case ScanF1:
      ShowHelp();
      break;
    default:
      break;
  }
}

}  // namespace

void RunViewer(LineNode* first) {
  ClearWindow();
  Uncrunch(Screens.StatusBar.Bytes, 3840, Screens.StatusBar.Length);
  Viewer.TopLine = first;
  Viewer.RedrawBar = true;
  // The lines never change while they are viewed, so their count is found once, from
  // the last line the loader found.
  Viewer.LineCount = LineNumber(LinesTail);
  ViewerColors();
  DrawPage();
  for (;;) {
    if (Viewer.RedrawBar) DrawProgress();
    uint8_t key;
    do {
      key = UpCase(GetKey());
    } while (key != KeyExtended && key != KeyTab && key != KeyEscape && key != 'C' && key != 'S');
    switch (key) {
      case 'S':
        Viewer.SearchText.Length = 0;
        AskSearchText(Viewer.SearchText);
        if (Viewer.SearchText.Length) SearchForward(Viewer.SearchText.View());
        break;
      case KeyTab:
        AskTabSize(TabSize);
        ViewerColors();
        DrawPage();
        break;
      case 'C':
        ChooseColors(ViewerFore, ViewerBack);
        ViewerColors();
        DrawPage();
        break;
      case KeyExtended:
        ViewerColors();
        ExtendedKey(GetKey());
        break;
      default:
        return;
    }
  }
}
