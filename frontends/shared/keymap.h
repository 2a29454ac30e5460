// The key map of the front ends that see physical keys (the window, the page): a key of
// the PC keyboard with the shift state, as the keyboard BIOS would have queued it, and
// the repeat of a held key at the rate the program set, not the desktop's. Each front
// end first names its key as the PC key it stands for (frontends/window/sdlkeys.h,
// frontends/web/browserkeys.h). Printable characters come from the front end's text
// instead (it knows the keyboard's layout), so only keys that type no text are mapped.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/frontend.h"

// A key of the PC keyboard by the make code its controller gives (scan code set 1). The
// grey keys that double keys of the keypad carry their E0 prefix in the high byte, and
// Pause its E1; a key that types a character is its make code (MakeCodeFor, in
// platform/scancodes.h).
using PcKey = uint16_t;
inline constexpr PcKey PcNone = 0;
inline constexpr PcKey PcEscape = 0x01;
inline constexpr PcKey PcBackspace = 0x0E;
inline constexpr PcKey PcTab = 0x0F;
inline constexpr PcKey PcEnter = 0x1C;
inline constexpr PcKey PcF1 = 0x3B;  // F2-F10 follow on: 3Ch-44h
inline constexpr PcKey PcF11 = 0x57;
inline constexpr PcKey PcF12 = 0x58;
inline constexpr PcKey PcKeypad7 = 0x47;
inline constexpr PcKey PcKeypad8 = 0x48;
inline constexpr PcKey PcKeypad9 = 0x49;
inline constexpr PcKey PcKeypad4 = 0x4B;
inline constexpr PcKey PcKeypad6 = 0x4D;
inline constexpr PcKey PcKeypad1 = 0x4F;
inline constexpr PcKey PcKeypad2 = 0x50;
inline constexpr PcKey PcKeypad3 = 0x51;
inline constexpr PcKey PcKeypad0 = 0x52;
inline constexpr PcKey PcKeypadPoint = 0x53;
inline constexpr PcKey PcKeypadEnter = 0xE01C;
inline constexpr PcKey PcHome = 0xE047;
inline constexpr PcKey PcUp = 0xE048;
inline constexpr PcKey PcPageUp = 0xE049;
inline constexpr PcKey PcLeft = 0xE04B;
inline constexpr PcKey PcRight = 0xE04D;
inline constexpr PcKey PcEnd = 0xE04F;
inline constexpr PcKey PcDown = 0xE050;
inline constexpr PcKey PcPageDown = 0xE051;
inline constexpr PcKey PcInsert = 0xE052;
inline constexpr PcKey PcDelete = 0xE053;
inline constexpr PcKey PcPause = 0xE11D;

// The shift state as the keyboard BIOS keeps it (its flag byte at 0040:0017).
inline constexpr uint8_t HeldShift = 0x03;  // either Shift key
inline constexpr uint8_t HeldCtrl = 0x04;
inline constexpr uint8_t HeldAlt = 0x08;
inline constexpr uint8_t NumLockOn = 0x20;

// The BIOS key for a press of key with shift held. False when the press is left to
// the text it types (a printable key without Ctrl or Alt) or has no BIOS key at all.
bool BiosKey(PcKey key, uint8_t shift, KeyEvent& out);

// The key being held down and its repeat. A printable key's character is only known from
// the text that follows its press.
struct KeyHold {
  int32_t Code = 0;    // the physical key held, as the front end numbers them; 0 none
  bool Known = false;  // Key is the key to repeat
  KeyEvent Key;
  Instant NextRepeat = 0;
  bool AwaitText = false;  // the next text belongs to the key just pressed
  bool DropText = false;   // ... and must be dropped (the desktop's repeat, an Alt key)
  int DelayMs = DefaultTypematicDelayMs;  // the repeat, as FrontTypematic gives it
  int RatePerSecond = DefaultTypematicRate;
};

// A press at now of the physical key code (never 0), which stands for key, with shift
// held (repeat when it is the desktop's own repeat); its BIOS key is added to queue.
void PressKey(KeyHold& hold, int32_t code, PcKey key, uint8_t shift, bool repeat, Instant now,
              std::deque<KeyEvent>& queue);
// Text the keyboard typed: each character with a code page 437 byte becomes a key.
void TypeText(KeyHold& hold, std::string_view utf8, Instant now, std::deque<KeyEvent>& queue);
void ReleaseKey(KeyHold& hold, int32_t code);
// The repeat the keyboard was told (FrontTypematic).
void SetTypematic(KeyHold& hold, int delay_ms, int rate_per_second);
void StopHolding(KeyHold& hold);
// Repeats of the held key that fell due by now; a busy program finds at most a
// keyboard buffer's worth waiting, as the BIOS would have kept.
void RepeatHeld(KeyHold& hold, Instant now, std::deque<KeyEvent>& queue);
