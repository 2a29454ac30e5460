// Test helpers for pop-ups.
#include "tests/support/popup.h"

#include "screen/console.h"

// Fills video memory with a known pattern, feeds a pop-up its keys and copies the screen out, so a
// test can compare the bytes before and after.
void PatternScreen() {
  HeadlessReset();
  ResetPc();
  ConsoleStart();
  SetVideoMode(3);
  SetCursorShape(CursorHidden);
  for (int i = 0; i < 4000; i += 2) {
    // Cell n gets character n * 7 and attribute n * 13 + 1, both modulo 256; the multipliers are
    // odd, so 256 cells in a row cover every value.
    VideoMemory[i] = static_cast<uint8_t>(i / 2 * 7);
    VideoMemory[i + 1] = static_cast<uint8_t>(i / 2 * 13 + 1);
  }
}

bool RunKeys(const std::vector<Key>& keys, const std::function<void()>& body) {
  for (const Key& k : keys) {
    if (k.Ascii == 0) {
      ScriptExtended(k.Scan);
    } else {
      ScriptKeys(std::string(1, static_cast<char>(k.Ascii)));
    }
  }
  try {
    body();
  } catch (const ProgramEnd& end) {
    if (end.Status == KeysRanOut) return false;
    throw;
  }
  return true;
}

std::vector<uint8_t> ScreenBytes() {
  return {VideoMemory, VideoMemory + 4000};
}
