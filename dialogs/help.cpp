// The online help: fifteen lines of 49 characters, twelve shown at a time.
#include <string>

#include "dialogs/dialogs.h"
#include "platform/scancodes.h"
#include "screen/console.h"
#include "screen/panel.h"

namespace {

constexpr int HelpLineCount = 15;

// Arrows are the code page 437 glyphs of bytes 24 and 25. Every line is padded to 49
// characters, so that writing one over another leaves nothing of the old behind.
const char* const HelpText[HelpLineCount] = {
    " In the DIRECTORY LISTER :",
    "    F1   : Help",
    "    \x18/\x19  : Moves the bar up and down",
    "    M    : Allows you to edit the dir. mask",
    "",
    " In the FILE VIEWER :",
    "    F1   : Help",
    "    \x18/\x19  : Moves the bar up and down",
    "    TAB  : Edits the number of spaces in tabs",
    "    S    : Search for text from current line",
    "    C    : Edit colors",
    "",
    "",
    " ZEL-View v2.0 was written by Vandrel of [qk].",
    " Letters to [qk] go through the pack's editors.",
};

}  // namespace

std::string HelpLine(int n) {
  std::string line = HelpText[n - 1];
  line.resize(49, ' ');
  return line;
}

void ShowHelp() {
  SaveScreen();
  DrawPanel(15, 5, 65, 20);
  int first = 1;
  SetForeground(0);
  SetBackground(7);
  MoveCursor(27, 6);
  PutText("-- ZEL-VIEW Online Help --");
  MoveCursor(26, 19);
  PutText("-- \x1E/\x1F to move, ESC to exit --");
  SetForeground(8);
  for (;;) {
    for (int r = 1; r <= 12; ++r) {
      MoveCursor(16, r + 6);
      PutText(HelpLine(first + r - 1));
    }
    uint8_t code = GetKey();
    if (code == KeyExtended) {
      uint8_t second = GetKey();
      if (second == ScanUp && first > 1) --first;
      if (second == ScanDown && first < HelpLineCount - 11) ++first;
    }
    if (code == KeyEscape) break;
  }
  RestoreScreen();
}
