// The window's key presses as BIOS keys, and the repeat of a held key.
#include "frontends/window/keymap.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <deque>

#include "platform/pc.h"
#include "tests/support/cases.h"

namespace {

TEST(WindowKeys, PressesMapToBiosKeys) {
  // In: the key and its modifiers; Want: whether it maps, and to which key.
  using Case = TableCase<std::pair<int32_t, uint16_t>, std::pair<bool, KeyEvent>>;
  const KeyEvent brk{0, 0, true};
  const Case cases[] = {
      {{SDLK_ESCAPE, 0}, {true, {27, 0, false}}},
      {{SDLK_RETURN, 0}, {true, {13, 0, false}}},
      {{SDLK_KP_ENTER, 0}, {true, {13, 0, false}}},
      {{SDLK_BACKSPACE, 0}, {true, {8, 0, false}}},
      {{SDLK_TAB, 0}, {true, {9, 0, false}}},
      {{SDLK_TAB, KMOD_LSHIFT}, {true, {0, 15, false}}},
      {{SDLK_UP, 0}, {true, {0, 72, false}}},
      {{SDLK_DOWN, KMOD_NUM}, {true, {0, 80, false}}},
      {{SDLK_PAGEDOWN, 0}, {true, {0, 81, false}}},
      {{SDLK_HOME, 0}, {true, {0, 71, false}}},
      {{SDLK_DELETE, 0}, {true, {0, 83, false}}},
      {{SDLK_KP_8, 0}, {true, {0, 72, false}}},  // keypad without Num Lock
      {{SDLK_KP_8, KMOD_NUM}, {false, {}}},      // ... with it, the digit's text
      {{SDLK_F1, 0}, {true, {0, 59, false}}},
      {{SDLK_F10, 0}, {true, {0, 68, false}}},
      {{SDLK_F1, KMOD_LSHIFT}, {true, {0, 84, false}}},
      {{SDLK_F2, KMOD_RCTRL}, {true, {0, 95, false}}},
      {{SDLK_F3, KMOD_LALT}, {true, {0, 106, false}}},
      {{SDLK_F11, 0}, {true, {0, 133, false}}},
      {{SDLK_F12, KMOD_LALT}, {true, {0, 140, false}}},
      {{SDLK_a, 0}, {false, {}}},  // text
      {{SDLK_a, KMOD_LCTRL}, {true, {1, 0, false}}},
      {{SDLK_z, KMOD_LCTRL}, {true, {26, 0, false}}},
      {{SDLK_c, KMOD_LCTRL}, {true, brk}},
      {{SDLK_PAUSE, KMOD_RCTRL}, {true, brk}},
      {{SDLK_x, KMOD_LALT}, {true, {0, 45, false}}},
      {{SDLK_1, KMOD_LALT}, {true, {0, 120, false}}},
      {{SDLK_PAUSE, 0}, {false, {}}},
  };
  EachCase(cases, [](const Case& c) {
    KeyEvent key{};
    bool mapped = WindowKey(c.In.first, c.In.second, key);
    EXPECT_EQ(mapped, c.Want.first);
    if (!mapped || !c.Want.first) return;
    EXPECT_EQ(key.Ascii, c.Want.second.Ascii);
    EXPECT_EQ(key.Scan, c.Want.second.Scan);
    EXPECT_EQ(key.Break, c.Want.second.Break);
  });
}

// The BIOS rate the program sets (250 ms, then 30 a second) for the tests below, and the
// keys the window queued.
struct Holding : ::testing::Test {
  BiosVideo Saved = Bios;
  KeyHold Hold;
  std::deque<KeyEvent> Queue;
  void SetUp() override {
    Bios.TypematicDelayMs = 250;
    Bios.TypematicRate = 30;
  }
  void TearDown() override { Bios = Saved; }
  size_t RepeatsAt(Instant now) {
    size_t before = Queue.size();
    RepeatHeld(Hold, now, Queue);
    return Queue.size() - before;
  }
};

TEST_F(Holding, AHeldKeyRepeatsAtTheBiosRate) {
  PressKey(Hold, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, false, 0, Queue);
  ASSERT_EQ(Queue.size(), 1u);
  EXPECT_EQ(Queue.back().Scan, 80);
  EXPECT_EQ(RepeatsAt(249999), 0u);
  EXPECT_EQ(RepeatsAt(250000), 1u);
  EXPECT_EQ(RepeatsAt(250000 + 33333 * 3), 3u);
  // The desktop's own repeat adds nothing.
  PressKey(Hold, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, true, 400000, Queue);
  EXPECT_EQ(Queue.size(), 5u);
  // A program busy for seconds finds one keyboard buffer's worth, then the rate again.
  EXPECT_EQ(RepeatsAt(5000000), KeyBufferKeys);
  EXPECT_EQ(RepeatsAt(5000000 + 33332), 0u);
  EXPECT_EQ(RepeatsAt(5000000 + 33333), 1u);
  for (const KeyEvent& key : Queue) EXPECT_EQ(key.Scan, 80);
  // Another key's release leaves it held; its own stops it.
  ReleaseKey(Hold, SDL_SCANCODE_UP);
  EXPECT_EQ(RepeatsAt(5000000 + 33333 * 2), 1u);
  ReleaseKey(Hold, SDL_SCANCODE_DOWN);
  EXPECT_EQ(RepeatsAt(9000000), 0u);
}

TEST_F(Holding, APrintableKeyRepeatsTheCharacterItsTextGave) {
  PressKey(Hold, SDL_SCANCODE_E, SDLK_e, 0, false, 0, Queue);
  EXPECT_TRUE(Queue.empty());               // the character comes with the text event
  TypeText(Hold, "\xc3\xa9", 1000, Queue);  // é, code page 437 byte 130
  ASSERT_EQ(Queue.size(), 1u);
  EXPECT_EQ(Queue.back().Ascii, 130);
  EXPECT_EQ(RepeatsAt(251000), 1u);
  EXPECT_EQ(Queue.back().Ascii, 130);
  // The desktop's repeat sends its text again: dropped, ours repeats.
  PressKey(Hold, SDL_SCANCODE_E, SDLK_e, 0, true, 260000, Queue);
  TypeText(Hold, "\xc3\xa9", 260000, Queue);
  EXPECT_EQ(Queue.size(), 2u);
  // Text of several characters (an input method) types them, and holds none.
  StopHolding(Hold);
  PressKey(Hold, SDL_SCANCODE_A, SDLK_a, 0, false, 300000, Queue);
  TypeText(Hold, "ab", 300000, Queue);
  EXPECT_EQ(Queue.size(), 4u);
  EXPECT_EQ(RepeatsAt(9000000), 0u);
}

TEST_F(Holding, CtrlWithALetterDropsItsTextAndBreakDoesNotRepeat) {
  PressKey(Hold, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, false, 0, Queue);
  TypeText(Hold, "a", 0, Queue);
  ASSERT_EQ(Queue.size(), 1u);
  EXPECT_EQ(Queue.back().Ascii, 1);
  EXPECT_EQ(RepeatsAt(260000), 1u);
  PressKey(Hold, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, false, 400000, Queue);
  EXPECT_TRUE(Queue.back().Break);
  EXPECT_EQ(RepeatsAt(9000000), 0u);
}

}  // namespace
