// The pop-ups: the three prompts, the "String Not Found!" notice, the colour selection
// and the online help. Each saves the whole screen first and restores it last, so the
// screen under it never has to be drawn again.
#include "dialogs/dialogs.h"

#include <string>

#include "dialogs/editor.h"
#include "platform/numbers.h"
#include "platform/scancodes.h"
#include "screen/console.h"
#include "screen/panel.h"

namespace {

void Label(int col, int row, std::string_view text) {
  MoveCursor(col, row);
  SetForeground(0);
  SetBackground(7);
  PutText(text);
}

// The field in white on black, with a visible cursor while it is edited.
void FieldColours() {
  SetForeground(15);
  SetBackground(0);
  SetCursorShape(CursorVisible);
}

void AskText(std::string_view label, Text255& text) {
  SaveScreen();
  DrawPanel(25, 12, 55, 14);
  Label(29, 13, label);
  FieldColours();
  EditLine(12, 12, text, ' ');
  SetCursorShape(CursorHidden);
  RestoreScreen();
}

}  // namespace

void AskFileMask(Text255& mask) {
  AskText("File Mask :", mask);
}

void AskSearchText(Text255& text) {
  AskText("Search for:", text);
}

// A size whose low 8 bits are 0 is refused like a text that is not a number: the viewer
// places tab stops by dividing by the size, so it must be at least 1.
bool ReadTabSize(std::string_view text, uint8_t& size) {
  int32_t value = 0;
  if (!ReadWholeNumber(text, value) || (value & 0xFF) == 0) return false;
  size = static_cast<uint8_t>(value & 0xFF);
  return true;
}

void AskTabSize(uint8_t& size) {
  Text255 text;
  text.Assign(std::to_string(size));
  SaveScreen();
  DrawPanel(30, 12, 50, 15);
  Label(32, 13, "Tab Spaces:");
  FieldColours();
  for (;;) {
    EditLine(2, 2, text, ' ');
    if (ReadTabSize(text.View(), size)) break;
    MoveCursor(32, 14);
    SetForeground(14);
    SetBackground(7);
    PutText("Numbers only!");
    Pause(100);
    SetForeground(8);
    MoveCursor(32, 14);
    PutText("Numbers only!");
    SetForeground(15);
    SetBackground(0);
    MoveCursor(43, 13);
  }
  SetCursorShape(CursorHidden);
  RestoreScreen();
}

// Reads exactly one code: of an extended key only its leading 0, so the second code is
// left for the caller's own key loop.
void ShowNotFound() {
  SaveScreen();
  DrawPanel(30, 12, 50, 14);
  Label(32, 13, "String Not Found!");
  GetKey();
  RestoreScreen();
}

void ChooseColors(uint8_t& fore, uint8_t& back) {
  SaveScreen();
  DrawPanel(15, 10, 65, 15);
  int f = fore, b = back;
  SetBackground(7);
  SetForeground(8);
  MoveCursor(28, 12);
  PutText("Use arrow keys to select");
  SetForeground(0);
  MoveCursor(32, 11);
  PutText("Color Selection");
  MoveCursor(22, 13);
  PutText("\x1F[");
  for (int c = 0; c < 16; ++c) {
    SetForeground(c);
    PutChar(219);
  }
  SetForeground(0);
  PutText("]\x1E     \x11[");
  for (int c = 0; c < 8; ++c) {
    SetForeground(c);
    PutChar(219);
  }
  SetForeground(0);
  PutText("]\x10");
  auto markers = [&](int colour) {
    SetForeground(colour);
    MoveCursor(24 + f, 14);
    PutChar(30);
    MoveCursor(49 + b, 14);
    PutChar(30);
  };
  for (;;) {
    markers(0);
    uint8_t code;
    do {
      code = GetKey();
    } while (code != KeyExtended && code != KeyEscape);
    markers(7);
    if (code == KeyEscape) break;
    switch (GetKey()) {
      case ScanDown:
        if (f > 0) --f;
        break;
      case ScanUp:
        if (f < 15) ++f;
        break;
      case ScanLeft:
        if (b > 0) --b;
        break;
      case ScanRight:
        if (b < 7) ++b;
        break;
      default:
        break;
    }
  }
  fore = static_cast<uint8_t>(f);
  back = static_cast<uint8_t>(b);
  RestoreScreen();
}
