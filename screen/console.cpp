// The text console over the emulated PC. Before the first mode set the console has not
// taken the display: what it writes goes to the front end's teletype (the title banner
// and fatal messages of a run that ends before it goes full-screen) and clearing does
// nothing, so the user's terminal is never wiped for a message.
#include "screen/console.h"

#include "platform/pc.h"
#include "platform/scancodes.h"

// Writes characters and attributes straight into video memory, within a window and in a current
// attribute that are both kept here, while the cursor and the mode live in Bios. The printing
// calls look for a break first, then send their bytes through WriteByte, which moves the cursor
// and scrolls the window. ConsoleStart sets the window and colours the later calls build on. Bios
// holds the cursor in screen coordinates from 1; callers give and get it relative to the window.
ConsoleState Console;

namespace {

constexpr int Rows = 25;
constexpr int Cols = 80;

uint8_t* CellAt(int col, int row) {
  return &VideoMemory[CellOffset(col, row)];
}

// Copies from the top row down, so each row is read before it is overwritten. A window of one row
// is only blanked.
void ScrollWindowUp() {
  for (int row = Console.WinTop; row < Console.WinBottom; ++row) {
    for (int col = Console.WinLeft; col <= Console.WinRight; ++col) {
      uint8_t* to = CellAt(col, row);
      const uint8_t* from = CellAt(col, row + 1);
      to[0] = from[0];
      to[1] = from[1];
    }
  }
  for (int col = Console.WinLeft; col <= Console.WinRight; ++col) {
    uint8_t* cell = CellAt(col, Console.WinBottom);
    cell[0] = 32;
    cell[1] = Console.CurrentAttr;
  }
}

void LineDown() {
  if (Bios.CursorRow < Console.WinBottom) {
    ++Bios.CursorRow;
  } else {
    ScrollWindowUp();
  }
}

void WriteByte(uint8_t ch) {
  if (!Bios.TakenOver) {
    FrontTeletype(ch, Console.CurrentAttr);
    return;
  }
  switch (ch) {
    case CharBell:
      BiosBeep();
      break;
    case CharBackspace:
      // Only moves the cursor: the cell keeps its character, and the window's left edge stops it.
      if (Bios.CursorCol > Console.WinLeft) --Bios.CursorCol;
      break;
    case CharLineFeed:
      LineDown();
      break;
    case CharReturn:
      Bios.CursorCol = Console.WinLeft;
      break;
    default: {
      uint8_t* cell = CellAt(Bios.CursorCol, Bios.CursorRow);
      cell[0] = ch;
      cell[1] = Console.CurrentAttr;
      // Wraps as soon as the last column is filled, so a character in the window's bottom right
      // cell scrolls the window at once.
      if (++Bios.CursorCol > Console.WinRight) {
        Bios.CursorCol = Console.WinLeft;
        LineDown();
      }
    }
  }
}

}  // namespace

// Ctrl-Break: the keyboard buffer is emptied, "^C" is written and the run ends.
void CheckBreak() {
  if (!BreakFlag) return;
  // Cleared first, so that a PutText or GetKey made while the run ends does not come back in here.
  BreakFlag = 0;
  FlushKeys();
  for (uint8_t ch : {uint8_t{'^'}, uint8_t{'C'}, uint8_t{13}, uint8_t{10}}) WriteByte(ch);
  EndProgram(255);
}

namespace {

void WholeScreenWindow() {
  Console.WinLeft = 1;
  Console.WinTop = 1;
  Console.WinRight = Cols;
  Console.WinBottom = Rows;
}

}  // namespace

void ResetConsole() {
  Console = {};
}

void ConsoleStart() {
  WholeScreenWindow();
  int mode = Bios.Mode & 0xFF;
  if (!(mode <= 3 || mode == 7)) SetVideoMode(3);
  // Read after any mode change, from the cell under the cursor and without its blink bit: F0h
  // gives 70h.
  Console.StartupAttr = CellAt(Bios.CursorCol, Bios.CursorRow)[1] & 0x7F;
  Console.CurrentAttr = Console.StartupAttr;
}

int CurrentMode() {
  return Bios.Mode;
}

void SetVideoMode(int mode) {
  BiosSetMode(mode);
  WholeScreenWindow();
  Console.CurrentAttr = Console.StartupAttr;
}

// An impossible window is ignored whole: the old window and the cursor stay as they were.
void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > Cols || top < 1 || top > bottom || bottom > Rows) {
    return;
  }
  Console.WinLeft = left;
  Console.WinTop = top;
  Console.WinRight = right;
  Console.WinBottom = bottom;
  BiosSetCursor(Console.WinLeft, Console.WinTop);
}

// A target outside the window is ignored, not clamped: with columns 10 to 20, col 11 lands on 20
// and col 12 does nothing.
void MoveCursor(int col, int row) {
  int c = Console.WinLeft + col - 1;
  int r = Console.WinTop + row - 1;
  if (col < 1 || row < 1 || c > Console.WinRight || r > Console.WinBottom) return;
  BiosSetCursor(c, r);
}

int CursorCol() {
  return Bios.CursorCol - Console.WinLeft + 1;
}
int CursorRow() {
  return Bios.CursorRow - Console.WinTop + 1;
}

// The background stays. 16 and up add blink, lower values clear it: 30 is colour 14 blinking.
void SetForeground(int c) {
  c &= 0xFF;
  uint8_t attr = Console.CurrentAttr & 0x70;
  attr |= static_cast<uint8_t>(c & 0x0F);
  if (c >= 16) attr |= 0x80;
  Console.CurrentAttr = attr;
}

// Blink and foreground stay; only three bits of c count, so 12 gives the same as 4.
void SetBackground(int c) {
  Console.CurrentAttr = static_cast<uint8_t>((Console.CurrentAttr & 0x8F) | ((c & 7) << 4));
}

void ClearWindow() {
  if (!Bios.TakenOver) return;
  for (int row = Console.WinTop; row <= Console.WinBottom; ++row) {
    for (int col = Console.WinLeft; col <= Console.WinRight; ++col) {
      uint8_t* cell = CellAt(col, row);
      cell[0] = 32;
      cell[1] = Console.CurrentAttr;
    }
  }
  BiosSetCursor(Console.WinLeft, Console.WinTop);
}

void ClearToLineEnd() {
  if (!Bios.TakenOver) return;
  for (int col = Bios.CursorCol; col <= Console.WinRight; ++col) {
    uint8_t* cell = CellAt(col, Bios.CursorRow);
    cell[0] = 32;
    cell[1] = Console.CurrentAttr;
  }
}

void PutChar(uint8_t ch, int width) {
  CheckBreak();
  for (int i = 1; i < width; ++i) WriteByte(32);
  WriteByte(ch);
}

// width is a minimum, filled with blanks on the left: "42" in width 5 gets three, and a longer
// text is written whole.
void PutText(std::string_view text, int width) {
  CheckBreak();
  for (int i = static_cast<int>(text.size()); i < width; ++i) WriteByte(32);
  for (char ch : text) WriteByte(static_cast<uint8_t>(ch));
}

void NewLine() {
  CheckBreak();
  WriteByte(13);
  WriteByte(10);
}

uint8_t GetKey() {
  CheckBreak();
  uint8_t key = BiosReadKey();
  // Looked for again because a break may have come during the read.
  CheckBreak();
  return key;
}

void Pause(int ms) {
  SleepMillis(ms);
}

void SetCursorShape(uint16_t shape) {
  BiosSetCursorShape(shape);
}

void SetKeyRepeatFast() {
  BiosSetTypematic(250, 30);
}
