// The window's keys: an SDL key press with its modifiers, as the keyboard BIOS would
// have queued it. Printable characters come from SDL's text events instead (they know
// the keyboard layout), so only keys that type no text are mapped here.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/frontend.h"

// sym is an SDL_Keycode, mod an SDL_Keymod. False when the press is left to the text
// event (a printable key without Ctrl or Alt) or has no BIOS key at all.
bool WindowKey(int32_t sym, uint16_t mod, KeyEvent& key);

// The key being held down and its repeat, at the rate the program asked the BIOS for
// (Bios.TypematicDelayMs, then Bios.TypematicRate a second), not the desktop's. A
// printable key's character is only known from the text event that follows its press.
struct KeyHold {
  int32_t Code = 0;    // the SDL_Scancode held, 0 none
  bool Known = false;  // Key is the key to repeat
  KeyEvent Key;
  Instant NextRepeat = 0;
  bool AwaitText = false;  // the next text event belongs to the key just pressed
  bool DropText = false;   // ... and must be dropped (the desktop's repeat, an Alt key)
};

// A key press at now (scancode an SDL_Scancode, sym and mod as for WindowKey; repeat
// when it is the desktop's own repeat), its key added to queue.
void PressKey(KeyHold& hold, int32_t scancode, int32_t sym, uint16_t mod, bool repeat, Instant now,
              std::deque<KeyEvent>& queue);
// An SDL text event: each character with a code page 437 byte becomes a key.
void TypeText(KeyHold& hold, std::string_view utf8, Instant now, std::deque<KeyEvent>& queue);
void ReleaseKey(KeyHold& hold, int32_t scancode);
void StopHolding(KeyHold& hold);
// Repeats of the held key that fell due by now; a busy program finds at most a
// keyboard buffer's worth waiting, as the BIOS would have kept.
void RepeatHeld(KeyHold& hold, Instant now, std::deque<KeyEvent>& queue);
