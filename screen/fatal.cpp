// Fatal messages, and the coloured-text writer the title banner is printed with.
#include "screen/fatal.h"

#include <cstdint>
#include <string>

#include "platform/codepages.h"
#include "platform/numbers.h"
#include "platform/pc.h"
#include "screen/console.h"

void WritePipeText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '|') {
      PutChar(static_cast<uint8_t>(text[i]));
      ++i;
      continue;
    }
    std::string_view code = text.substr(i + 1, 2);
    i += 1 + code.size();
    int32_t v = 0;
    if (ReadWholeNumber(code, v)) {
      if (v > 15) {
        SetBackground(v - 16);
      } else {
        SetForeground(v & 0xFF);
      }
    } else {
      PutChar('|');
      PutText(code);
    }
  }
}

void FatalStop(std::string_view message, std::string_view name) {
  WritePipeText(FatalBanner);
  NewLine();
  PutText(message);
  // The name is shown as the user typed it: UTF-8 on Linux, so in its glyphs of the run's
  // code page where they exist.
  std::string shown;
  Utf8ToGlyphs(name, shown);
  PutText(shown);
  PutChar('\'');
  NewLine();
  EndProgram(255);
}
