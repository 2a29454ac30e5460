// Fatal messages, and the coloured-text writer the title banner is printed with.
#include "shell/fatal.h"

#include <cstdint>

#include "platform/files.h"
#include "platform/pc.h"
#include "screen/console.h"

namespace {

// Gives -1 for anything that is no hexadecimal digit, so the caller can refuse it with a single
// test for a negative value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits,
// and nothing after them.
bool ReadsAsInteger(std::string_view code, int& value) {
  size_t i = 0;
  while (i < code.size() && code[i] == ' ') ++i;
  bool negative = false;
  // Takes one sign at most: the index moves past "+" as well as "-", and a second sign then fails
  // as a digit.
  if (i < code.size() && (code[i] == '+' || code[i] == '-')) negative = code[i++] == '-';
  int base = 10;
  if (i < code.size() && code[i] == '$') {
    base = 16;
    ++i;
  }
  // Blanks, a sign or "$" with no digit after them are no number; without this test they would
  // read as 0.
  if (i == code.size()) return false;
  int v = 0;
  for (; i < code.size(); ++i) {
    int d =
        base == 16 ? HexDigit(code[i]) : (code[i] >= '0' && code[i] <= '9' ? code[i] - '0' : -1);
    if (d < 0) return false;
    // Nothing here checks for overflow: WritePipeText passes two characters at most, so the value
    // cannot go above 99.
    v = v * base + d;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool FileExists(std::string_view name) {
  uint8_t attr = 0;
  if (GetAttributes(name, attr) != 0) return false;
  return (attr & (AttrVolume | AttrDirectory)) == 0;
}

void WritePipeText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '|') {
      PutChar(static_cast<uint8_t>(text[i]));
      ++i;
      continue;
    }
    std::string_view code = text.substr(i + 1, 2);
    // Near the end of the text the code may hold one character or none, so the step is its real
    // size, not a fixed 2.
    i += 1 + code.size();
    int v = 0;
    if (ReadsAsInteger(code, v)) {
      if (v > 15) {
        // "|20" gives background 4, while "|07" gives foreground 7.
        SetBackground(v - 16);
      } else {
        SetForeground(v & 0xFF);
      }
    } else {
      // The two characters are printed, not scanned again: in "||11" the code is "|1", so the text
      // comes out as "||11" and sets no colour.
      PutChar('|');
      PutText(code);
    }
  }
}

void FatalStop(std::string_view message, std::string_view name) {
  WritePipeText(FatalBanner);
  NewLine();
  PutText(message);
  PutText(name);
  PutChar('\'');
  NewLine();
  EndProgram(255);
}
