// SDL's keys as PC keys: see sdlkeys.h.
#include "frontends/window/sdlkeys.h"

#include <SDL_keycode.h>

#include "platform/scancodes.h"

// Turns SDL's key symbol and modifier mask into the PC key and shift bits that the window's
// key-press handler passes together to PressKey; both functions are stateless.
PcKey SdlPcKey(int32_t sym) {
  static const struct {
    int32_t Sym;
    PcKey Key;
  } named[] = {
      {SDLK_ESCAPE, PcEscape},
      {SDLK_RETURN, PcEnter},
      {SDLK_KP_ENTER, PcKeypadEnter},
      {SDLK_BACKSPACE, PcBackspace},
      {SDLK_TAB, PcTab},
      {SDLK_PAUSE, PcPause},
      {SDLK_F11, PcF11},
      {SDLK_F12, PcF12},
      {SDLK_UP, PcUp},
      {SDLK_DOWN, PcDown},
      {SDLK_LEFT, PcLeft},
      {SDLK_RIGHT, PcRight},
      {SDLK_HOME, PcHome},
      {SDLK_END, PcEnd},
      {SDLK_PAGEUP, PcPageUp},
      {SDLK_PAGEDOWN, PcPageDown},
      {SDLK_INSERT, PcInsert},
      {SDLK_DELETE, PcDelete},
      {SDLK_KP_8, PcKeypad8},
      {SDLK_KP_2, PcKeypad2},
      {SDLK_KP_4, PcKeypad4},
      {SDLK_KP_6, PcKeypad6},
      {SDLK_KP_7, PcKeypad7},
      {SDLK_KP_1, PcKeypad1},
      {SDLK_KP_9, PcKeypad9},
      {SDLK_KP_3, PcKeypad3},
      {SDLK_KP_0, PcKeypad0},
      {SDLK_KP_PERIOD, PcKeypadPoint},
  };
  for (const auto& n : named) {
    if (sym == n.Sym) return n.Key;
  }
  // Relies on both enumerations numbering F1 to F10 consecutively: SDLK_F3 gives PcF1 + 2. F11 and
  // F12 lie outside this run, so the table names them.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<PcKey>(PcF1 + (sym - SDLK_F1));
  // The bounds keep the cast lossless; a layout's é (233) falls through to PcNone.
  if (sym >= 32 && sym < 127) return MakeCodeFor(static_cast<uint8_t>(sym));
  return PcNone;
}

// Each SDL mask covers the left and right key, so either one sets the bit; Caps Lock is not passed
// on.
uint8_t SdlShift(uint16_t mod) {
  return static_cast<uint8_t>(
      ((mod & KMOD_SHIFT) ? HeldShift : 0) | ((mod & KMOD_CTRL) ? HeldCtrl : 0) |
      ((mod & KMOD_ALT) ? HeldAlt : 0) | ((mod & KMOD_NUM) ? NumLockOn : 0));
}
