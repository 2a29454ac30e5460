// SDL key presses to BIOS keys, and the repeat of a held key.
#include "frontends/window/keymap.h"

#include <SDL_keycode.h>

#include "platform/codepages.h"
#include "platform/pc.h"
#include "platform/scancodes.h"
#include "platform/utf8.h"

namespace {

// Key presses become BIOS-style key events here, and a held key repeats on its own clock. PressKey
// queues at once what WindowKey can map; for other keys it sets AwaitText, and the TypeText call
// that follows supplies the character. Both start the repeat through Hold, RepeatHeld then queues
// what has fallen due, and ReleaseKey or StopHolding ends it. The caller's KeyHold carries this
// state between calls, so a press must be passed on before its text.
KeyEvent Plain(uint8_t ascii) {
  return KeyEvent{ascii, 0, false};
}

KeyEvent Extended(uint8_t scan) {
  return KeyEvent{0, scan, false};
}

// F1-F12 with the modifier that picks the BIOS's set: plain, Shift, Ctrl, Alt.
uint8_t FunctionScan(int n, uint16_t mod) {
  // Each set of ten is a consecutive run, so Shift-F3 is ScanShiftF1 + 2. With several modifiers
  // down, Alt wins over Ctrl and Ctrl over Shift.
  if (n <= 10) {
    int base = (mod & KMOD_ALT)     ? ScanAltF1
               : (mod & KMOD_CTRL)  ? ScanCtrlF1
               : (mod & KMOD_SHIFT) ? ScanShiftF1
                                    : ScanF1;
    return static_cast<uint8_t>(base + n - 1);
  }
  // F11 and F12 lie in pairs, one pair per modifier: Ctrl-F12 is ScanF11 + 4 + 1.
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
  // With Num Lock on, the keypad types digits, which are left to the text event.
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
  // A scan code of 0 means no movement key, and the press falls through to the tests below.
  if (uint8_t scan = MovementScan(sym, (mod & KMOD_NUM) != 0)) {
    key = Extended(scan);
    return true;
  }
  // Letters and digits with Ctrl or Alt type no text: Ctrl gives the control byte
  // (Ctrl-C is Ctrl-Break, as in a DOS box), Alt the BIOS's Alt code.
  if (sym >= 0 && sym < 128 && (ctrl || alt)) {
    uint8_t ch = static_cast<uint8_t>(sym);
    // Alt is tested before Ctrl, so a letter with both held gets its Alt code or nothing.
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

namespace {

void Hold(KeyHold& hold, int32_t code, const KeyEvent& key, Instant now) {
  hold.Code = code;
  hold.Key = key;
  hold.Known = true;
  // The delay is in milliseconds and Instant in microseconds: 500 becomes 500000.
  hold.NextRepeat = now + static_cast<Instant>(Bios.TypematicDelayMs) * 1000;
}

}  // namespace

// DropText is left alone, since the text it concerns may still arrive after the key is released.
void StopHolding(KeyHold& hold) {
  hold.Code = 0;
  hold.Known = false;
  hold.AwaitText = false;
}

void PressKey(KeyHold& hold, int32_t scancode, int32_t sym, uint16_t mod, bool repeat, Instant now,
              std::deque<KeyEvent>& queue) {
  // Returns before StopHolding, so the held key keeps its own repeat schedule.
  if (repeat) {
    // The desktop's own repeat; ours runs at the BIOS rate.
    hold.DropText = true;
    return;
  }
  hold.DropText = false;
  StopHolding(hold);
  KeyEvent key;
  if (WindowKey(sym, mod, key)) {
    queue.push_back(key);
    // A break is queued once and not held, so it does not repeat.
    if (!key.Break) Hold(hold, scancode, key, now);
    // Alt and Ctrl with a letter may still send its text.
    hold.DropText = (mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    return;
  }
  // Known stays false until TypeText learns the character, so nothing repeats before then. The
  // code is stored now because the text event does not carry it.
  hold.Code = scancode;
  hold.AwaitText = true;
}

void TypeText(KeyHold& hold, std::string_view utf8, Instant now, std::deque<KeyEvent>& queue) {
  if (hold.DropText) {
    hold.DropText = false;
    return;
  }
  int count = 0;
  KeyEvent last;
  for (size_t i = 0; i < utf8.size();) {
    int byte = UnicodeToRunByte(NextUtf8(utf8, i));
    if (byte <= 0) continue;
    last = KeyEvent{static_cast<uint8_t>(byte), 0, false};
    queue.push_back(last);
    ++count;
  }
  // Text of several characters is queued in full but does not repeat, as a hold has room for one
  // key.
  if (hold.AwaitText && count == 1) Hold(hold, hold.Code, last, now);
  hold.AwaitText = false;
}

void ReleaseKey(KeyHold& hold, int32_t scancode) {
  // Releasing an older key leaves a newer one repeating: with A down, then B down, letting go of A
  // changes nothing.
  if (scancode == hold.Code) StopHolding(hold);
}

void RepeatHeld(KeyHold& hold, Instant now, std::deque<KeyEvent>& queue) {
  // Also keeps the division below from dividing by zero.
  if (!hold.Known || Bios.TypematicRate <= 0) return;
  Instant period = 1000000 / Bios.TypematicRate;
  int added = 0;
  while (now >= hold.NextRepeat && added < static_cast<int>(KeyBufferKeys)) {
    queue.push_back(hold.Key);
    hold.NextRepeat += period;
    ++added;
  }
  // Still behind after a full buffer's worth: the rest of the backlog is dropped, and the next
  // repeat comes a whole period from now.
  if (now >= hold.NextRepeat) hold.NextRepeat = now + period;
}
