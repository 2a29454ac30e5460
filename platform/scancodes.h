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

// The BIOS extended key for Alt with a letter or digit (Alt-X is 0, 45), or 0 for a
// byte that has none.
constexpr uint8_t AltScan(uint8_t ch) {
  // Scan codes of the letter keys, in the order of the alphabet.
  constexpr uint8_t Letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') return Letters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return Letters[ch - 'A'];
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}
