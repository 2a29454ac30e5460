// SDL key presses to BIOS keys.
#include "frontends/window/keymap.h"

#include <SDL_keycode.h>

#include "platform/scancodes.h"

namespace {

KeyEvent Plain(uint8_t ascii) {
  return KeyEvent{ascii, 0, false};
}

KeyEvent Extended(uint8_t scan) {
  return KeyEvent{0, scan, false};
}

// F1-F12 with the modifier that picks the BIOS's set: plain, Shift, Ctrl, Alt.
uint8_t FunctionScan(int n, uint16_t mod) {
  if (n <= 10) {
    int base = (mod & KMOD_ALT)     ? ScanAltF1
               : (mod & KMOD_CTRL)  ? ScanCtrlF1
               : (mod & KMOD_SHIFT) ? ScanShiftF1
                                    : ScanF1;
    return static_cast<uint8_t>(base + n - 1);
  }
  int shift = (mod & KMOD_ALT) ? 6 : (mod & KMOD_CTRL) ? 4 : (mod & KMOD_SHIFT) ? 2 : 0;
  return static_cast<uint8_t>(ScanF11 + shift + n - 11);
}

// The keypad's keys without Num Lock, and the grey cursor block.
uint8_t MovementScan(int32_t sym, bool num_lock) {
  switch (sym) {
    case SDLK_UP:
      return ScanUp;
    case SDLK_DOWN:
      return ScanDown;
    case SDLK_LEFT:
      return ScanLeft;
    case SDLK_RIGHT:
      return ScanRight;
    case SDLK_HOME:
      return ScanHome;
    case SDLK_END:
      return ScanEnd;
    case SDLK_PAGEUP:
      return ScanPgUp;
    case SDLK_PAGEDOWN:
      return ScanPgDn;
    case SDLK_INSERT:
      return ScanIns;
    case SDLK_DELETE:
      return ScanDel;
  }
  if (num_lock) return 0;
  switch (sym) {
    case SDLK_KP_8:
      return ScanUp;
    case SDLK_KP_2:
      return ScanDown;
    case SDLK_KP_4:
      return ScanLeft;
    case SDLK_KP_6:
      return ScanRight;
    case SDLK_KP_7:
      return ScanHome;
    case SDLK_KP_1:
      return ScanEnd;
    case SDLK_KP_9:
      return ScanPgUp;
    case SDLK_KP_3:
      return ScanPgDn;
    case SDLK_KP_0:
      return ScanIns;
    case SDLK_KP_PERIOD:
      return ScanDel;
  }
  return 0;
}

}  // namespace

bool WindowKey(int32_t sym, uint16_t mod, KeyEvent& key) {
  bool ctrl = (mod & KMOD_CTRL) != 0;
  bool alt = (mod & KMOD_ALT) != 0;
  if (sym == SDLK_PAUSE && ctrl) {  // Ctrl-Break
    key = KeyEvent{0, 0, true};
    return true;
  }
  switch (sym) {
    case SDLK_ESCAPE:
      key = Plain(27);
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = Plain(ctrl ? 10 : 13);
      return true;
    case SDLK_BACKSPACE:
      key = Plain(ctrl ? 127 : 8);
      return true;
    case SDLK_TAB:
      key = (mod & KMOD_SHIFT) ? Extended(ScanShiftTab) : Plain(9);
      return true;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    key = Extended(FunctionScan(sym - SDLK_F1 + 1, mod));
    return true;
  }
  if (uint8_t scan = MovementScan(sym, (mod & KMOD_NUM) != 0)) {
    key = Extended(scan);
    return true;
  }
  // Letters and digits with Ctrl or Alt type no text: Ctrl gives the control byte
  // (Ctrl-C is Ctrl-Break, as in a DOS box), Alt the BIOS's Alt code.
  if (sym >= 0 && sym < 128 && (ctrl || alt)) {
    uint8_t ch = static_cast<uint8_t>(sym);
    if (alt) {
      if (uint8_t scan = AltScan(ch)) {
        key = Extended(scan);
        return true;
      }
      return false;
    }
    if (ch >= 'a' && ch <= 'z') {
      if (ch == 'c') {
        key = KeyEvent{0, 0, true};
      } else {
        key = Plain(static_cast<uint8_t>(ch - 'a' + 1));
      }
      return true;
    }
    return false;
  }
  return false;
}
