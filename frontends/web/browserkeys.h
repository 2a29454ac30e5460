// The page's keys as the PC keys they stand for, and a key press as the window takes
// one: the key map (frontends/shared/keymap.h) first, else the character the page's
// keyboard layout types. Pure, so the tests drive it without a browser.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "frontends/shared/keymap.h"

// Modifier bits as page.js sends them.
inline constexpr int PageShift = 1, PageCtrl = 2, PageAlt = 4;

// The PC key of a browser key name (KeyboardEvent.key): the keys the key map knows by
// name, and a single character of the PC's main block (a letter in either case).
// PcNone for any other.
PcKey BrowserPcKey(std::string_view name);

// The shift state of page.js's modifier bits.
uint8_t BrowserShift(int mods);

// A number for the physical key the page names (KeyboardEvent.code), to match a key's
// release to its press: never 0, which means no key.
int32_t BrowserPhysicalKey(std::string_view code);

// A key going down on the page: name and code as the browser gives them, mods in
// page.js's bits, repeat when it is the browser's own repeat.
void BrowserPress(KeyHold& hold, std::string_view name, std::string_view code, int mods,
                  bool repeat, Instant now, std::deque<KeyEvent>& queue);
