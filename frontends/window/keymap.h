// The window's keys: an SDL key press with its modifiers, as the keyboard BIOS would
// have queued it. Printable characters come from SDL's text events instead (they know
// the keyboard layout), so only keys that type no text are mapped here.
#pragma once

#include <cstdint>

#include "platform/frontend.h"

// sym is an SDL_Keycode, mod an SDL_Keymod. False when the press is left to the text
// event (a printable key without Ctrl or Alt) or has no BIOS key at all.
bool WindowKey(int32_t sym, uint16_t mod, KeyEvent& key);
