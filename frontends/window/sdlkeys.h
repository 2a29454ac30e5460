// The window's keys as the PC keys they stand for, for the key map
// (frontends/shared/keymap.h).
#pragma once

#include <cstdint>

#include "frontends/shared/keymap.h"

// The PC key of an SDL_Keycode: the keys the key map knows by name, and a key that types
// a character of the PC's main block (SDL names those by the character the layout
// gives them). PcNone for any other.
PcKey SdlPcKey(int32_t sym);

// The shift state of an SDL_Keymod.
uint8_t SdlShift(uint16_t mod);
