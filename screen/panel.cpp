// Pop-up panels and the screen copy under them.
#include "screen/panel.h"

#include <cstring>

#include "platform/pc.h"
#include "screen/console.h"

PanelState Panel;

void ResetPanel() {
  Panel = {};
}

void DrawPanel(int left, int top, int right, int bottom) {
  uint8_t remembered = Console.CurrentAttr;
  int inner = right - left - 1;
  MoveCursor(left, top);
  SetForeground(15);
  SetBackground(7);
  PutChar(219);
  for (int i = 0; i < inner; ++i) PutChar(223);
  SetForeground(8);
  PutChar(219);
  for (int row = top + 1; row < bottom; ++row) {
    MoveCursor(left, row);
    SetForeground(15);
    PutChar(219);
    for (int i = 0; i < inner; ++i) PutChar(32);
    SetForeground(8);
    PutChar(219);
  }
  MoveCursor(left, bottom);
  SetForeground(15);
  PutChar(219);
  SetForeground(8);
  for (int i = 0; i < inner; ++i) PutChar(220);
  PutChar(219);
  // As a whole, so that a blink bit the caller had set survives.
  Console.CurrentAttr = remembered;
}

void SaveScreen() {
  std::memcpy(Panel.SavedScreen, VideoMemory, SavedScreenBytes);
}

void RestoreScreen() {
  std::memcpy(VideoMemory, Panel.SavedScreen, SavedScreenBytes);
}
