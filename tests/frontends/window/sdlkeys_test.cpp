// The window's key presses, named as PC keys, as BIOS keys.
#include "frontends/window/sdlkeys.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

// Each row takes an SDL key code and modifier mask through SdlPcKey and SdlShift, and BiosKey
// turns the two results into a BIOS key or reports that there is none. The rows mix left and right
// modifiers, and Num Lock decides whether keypad 8 is the up arrow (scan 72) or is left to its
// text.
TEST(WindowKeys, PressesMapToBiosKeys) {
  struct Case {
    // Needs 32 bits: SDL sets bit 30 in the codes of keys without a character, such as the arrows,
    // while a letter's code is its character, as 0xE9 is é.
    int32_t Sym;
    uint16_t Mod;
    // False covers both keys left to their text, like a plain a, and combinations with no BIOS
    // key, like Ctrl-1; Key is then left {} and not compared.
    bool Mapped;
    KeyEvent Key;
  };
  const KeyEvent brk{0, 0, true};
  for (const Case& c : {
           Case{SDLK_ESCAPE, 0, true, {27, 0, false}},
           Case{SDLK_RETURN, 0, true, {13, 0, false}},
           Case{SDLK_KP_ENTER, 0, true, {13, 0, false}},
           Case{SDLK_RETURN, KMOD_LCTRL, true, {10, 0, false}},
           Case{SDLK_BACKSPACE, 0, true, {8, 0, false}},
           Case{SDLK_BACKSPACE, KMOD_RCTRL, true, {127, 0, false}},
           Case{SDLK_TAB, 0, true, {9, 0, false}},
           Case{SDLK_TAB, KMOD_LSHIFT, true, {0, 15, false}},
           Case{SDLK_UP, 0, true, {0, 72, false}},
           Case{SDLK_DOWN, KMOD_NUM, true, {0, 80, false}},
           Case{SDLK_PAGEDOWN, 0, true, {0, 81, false}},
           Case{SDLK_HOME, 0, true, {0, 71, false}},
           Case{SDLK_DELETE, 0, true, {0, 83, false}},
           Case{SDLK_KP_8, 0, true, {0, 72, false}},  // keypad without Num Lock
           Case{SDLK_KP_8, KMOD_NUM, false, {}},      // ... with it, the digit's text
           Case{SDLK_KP_PERIOD, 0, true, {0, 83, false}},
           Case{SDLK_F1, 0, true, {0, 59, false}},
           Case{SDLK_F10, 0, true, {0, 68, false}},
           Case{SDLK_F1, KMOD_LSHIFT, true, {0, 84, false}},
           Case{SDLK_F2, KMOD_RCTRL, true, {0, 95, false}},
           Case{SDLK_F3, KMOD_LALT, true, {0, 106, false}},
           Case{SDLK_F11, 0, true, {0, 133, false}},
           Case{SDLK_F12, KMOD_LALT, true, {0, 140, false}},
           Case{SDLK_a, 0, false, {}},  // text
           Case{SDLK_a, KMOD_LCTRL, true, {1, 0, false}},
           Case{SDLK_z, KMOD_LCTRL, true, {26, 0, false}},
           Case{SDLK_c, KMOD_LCTRL, true, brk},
           Case{SDLK_PAUSE, KMOD_RCTRL, true, brk},
           Case{SDLK_x, KMOD_LALT, true, {0, 45, false}},
           Case{SDLK_1, KMOD_LALT, true, {0, 120, false}},
           Case{SDLK_EQUALS, KMOD_LALT, true, {0, 131, false}},
           Case{SDLK_SEMICOLON, KMOD_LALT, false, {}},  // no Alt code
           Case{SDLK_1, KMOD_LCTRL, false, {}},
           Case{SDLK_PAUSE, 0, false, {}},
           Case{SDLK_KP_5, 0, false, {}},
           Case{0xE9, KMOD_LALT, false, {}},  // a layout's own letter: é
       }) {
    // Zeroed for each row, so no field can carry over from the row before.
    KeyEvent key{};
    bool mapped = BiosKey(SdlPcKey(c.Sym), SdlShift(c.Mod), key);
    EXPECT_EQ(mapped, c.Mapped) << c.Sym << "/" << c.Mod;
    // A row whose two flags differ has already failed on the line above, and without a mapping on
    // both sides there is no key to compare. Going on, rather than returning, still runs the
    // remaining rows.
    if (!mapped || !c.Mapped) continue;
    EXPECT_EQ(key.Ascii, c.Key.Ascii) << c.Sym << "/" << c.Mod;
    EXPECT_EQ(key.Scan, c.Key.Scan) << c.Sym << "/" << c.Mod;
    // For Ctrl-C this is the telling check, as its character and scan code are both 0.
    EXPECT_EQ(key.Break, c.Key.Break) << c.Sym << "/" << c.Mod;
  }
}

}  // namespace
