// The scan codes the keyboard BIOS gives with an extended key (0, then the code), for
// the keys every front end can deliver, the bytes of the keys that type a control
// character, and the control characters the console acts on. They belong to the PC,
// not to any front end.
#pragma once

#include <cstdint>

// The first byte of an extended key; the scan code follows.
inline constexpr uint8_t KeyExtended = 0;

inline constexpr uint8_t ScanF1 = 59;  // F2-F10 follow on: 60-68
inline constexpr uint8_t ScanHome = 71;
inline constexpr uint8_t ScanUp = 72;
inline constexpr uint8_t ScanPgUp = 73;
inline constexpr uint8_t ScanLeft = 75;
inline constexpr uint8_t ScanRight = 77;
inline constexpr uint8_t ScanEnd = 79;
inline constexpr uint8_t ScanDown = 80;
inline constexpr uint8_t ScanPgDn = 81;
inline constexpr uint8_t ScanIns = 82;
inline constexpr uint8_t ScanDel = 83;
inline constexpr uint8_t ScanF11 = 133;  // with Shift, Ctrl, Alt: 135, 137, 139 (F12 one more)
inline constexpr uint8_t ScanF12 = 134;
inline constexpr uint8_t ScanShiftTab = 15;
// F1 with Shift, Ctrl or Alt held: the BIOS numbers each of those sets of ten from its
// own base.
inline constexpr uint8_t ScanShiftF1 = 84;
inline constexpr uint8_t ScanCtrlF1 = 94;
inline constexpr uint8_t ScanAltF1 = 104;

// Keys that type a control character.
inline constexpr uint8_t KeyBackspace = 8;
inline constexpr uint8_t KeyTab = 9;
inline constexpr uint8_t KeyEnter = 13;
inline constexpr uint8_t KeyEscape = 27;

// The control characters the console acts on when they are written.
inline constexpr uint8_t CharBell = 7;
inline constexpr uint8_t CharBackspace = 8;
inline constexpr uint8_t CharTab = 9;
inline constexpr uint8_t CharLineFeed = 10;
inline constexpr uint8_t CharReturn = 13;

// The keys of the PC keyboard's main block that type a character, by the make code
// the keyboard controller gives for each (scan code set 1, what the BIOS reads from port
// 60h), as a US layout types them unshifted: row after row, each from its first code.
struct KeyRow {
  uint8_t First;
  const char* Keys;
};
inline constexpr KeyRow KeyRows[] = {
    {0x02, "1234567890-="},
    {0x10, "qwertyuiop[]"},
    {0x1E, "asdfghjkl;'`"},
    {0x2B, "\\zxcvbnm,./"},
    {0x39, " "},
};

// The make code of the key that types ch (a letter in either case), or 0 for none.
constexpr uint8_t MakeCodeFor(uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch - 'A' + 'a');
  for (const KeyRow& row : KeyRows) {
    for (int i = 0; row.Keys[i]; ++i) {
      if (static_cast<uint8_t>(row.Keys[i]) == ch) return static_cast<uint8_t>(row.First + i);
    }
  }
  return 0;
}

// The character the key of make code code types unshifted, or 0 for none.
constexpr uint8_t KeyCharacter(uint8_t code) {
  for (const KeyRow& row : KeyRows) {
    for (int i = 0; row.Keys[i]; ++i) {
      if (row.First + i == code) return static_cast<uint8_t>(row.Keys[i]);
    }
  }
  return 0;
}

// The BIOS extended key for Alt with a letter or digit (Alt-X is 0, 45), or 0 for a
// byte that has none: a letter's is its key's make code, the top row's (1-9, 0, -, =)
// follow on from 120.
constexpr uint8_t AltScan(uint8_t ch) {
  uint8_t code = MakeCodeFor(ch);
  bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  if (letter) return code;
  if (code >= 0x02 && code <= 0x0D) return static_cast<uint8_t>(code + 118);
  return 0;
}
