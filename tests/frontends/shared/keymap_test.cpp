// The repeat of a held key at the rate the program set, and a press's text.
#include "frontends/shared/keymap.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/scancodes.h"

namespace {

// The front end's numbers for the physical keys pressed below.
constexpr int32_t DownKey = 81, UpKey = 82, EKey = 8, AKey = 4, CKey = 6;

// The BIOS rate the program sets (250 ms, then 30 a second) for the tests below, and the
// keys the front end queued.
struct Holding : ::testing::Test {
  KeyHold Hold;
  std::deque<KeyEvent> Queue;
  void SetUp() override {
    Hold.DelayMs = 250;
    Hold.RatePerSecond = 30;
  }
  size_t RepeatsAt(Instant now) {
    size_t before = Queue.size();
    RepeatHeld(Hold, now, Queue);
    return Queue.size() - before;
  }
};

TEST_F(Holding, AHeldKeyRepeatsAtTheBiosRate) {
  PressKey(Hold, DownKey, PcDown, 0, false, 0, Queue);
  ASSERT_EQ(Queue.size(), 1u);
  EXPECT_EQ(Queue.back().Scan, 80);
  EXPECT_EQ(RepeatsAt(249999), 0u);
  EXPECT_EQ(RepeatsAt(250000), 1u);
  EXPECT_EQ(RepeatsAt(250000 + 33333 * 3), 3u);
  // The desktop's own repeat adds nothing.
  PressKey(Hold, DownKey, PcDown, 0, true, 400000, Queue);
  EXPECT_EQ(Queue.size(), 5u);
  // A program busy for seconds finds one keyboard buffer's worth, then the rate again.
  EXPECT_EQ(RepeatsAt(5000000), KeyBufferKeys);
  EXPECT_EQ(RepeatsAt(5000000 + 33332), 0u);
  EXPECT_EQ(RepeatsAt(5000000 + 33333), 1u);
  for (const KeyEvent& key : Queue) EXPECT_EQ(key.Scan, 80);
  // Another key's release leaves it held; its own stops it.
  ReleaseKey(Hold, UpKey);
  EXPECT_EQ(RepeatsAt(5000000 + 33333 * 2), 1u);
  ReleaseKey(Hold, DownKey);
  EXPECT_EQ(RepeatsAt(9000000), 0u);
}

TEST_F(Holding, APrintableKeyRepeatsTheCharacterItsTextGave) {
  PressKey(Hold, EKey, MakeCodeFor('e'), 0, false, 0, Queue);
  EXPECT_TRUE(Queue.empty());               // the character comes with the text
  TypeText(Hold, "\xc3\xa9", 1000, Queue);  // é, code page 437 byte 130
  ASSERT_EQ(Queue.size(), 1u);
  EXPECT_EQ(Queue.back().Ascii, 130);
  EXPECT_EQ(RepeatsAt(251000), 1u);
  EXPECT_EQ(Queue.back().Ascii, 130);
  // The desktop's repeat sends its text again: dropped, ours repeats.
  PressKey(Hold, EKey, MakeCodeFor('e'), 0, true, 260000, Queue);
  TypeText(Hold, "\xc3\xa9", 260000, Queue);
  EXPECT_EQ(Queue.size(), 2u);
  // Text of several characters (an input method) types them, and holds none.
  StopHolding(Hold);
  PressKey(Hold, AKey, MakeCodeFor('a'), 0, false, 300000, Queue);
  TypeText(Hold, "ab", 300000, Queue);
  EXPECT_EQ(Queue.size(), 4u);
  EXPECT_EQ(RepeatsAt(9000000), 0u);
}

TEST_F(Holding, CtrlWithALetterDropsItsTextAndBreakDoesNotRepeat) {
  PressKey(Hold, AKey, MakeCodeFor('a'), HeldCtrl, false, 0, Queue);
  TypeText(Hold, "a", 0, Queue);
  ASSERT_EQ(Queue.size(), 1u);
  EXPECT_EQ(Queue.back().Ascii, 1);
  EXPECT_EQ(RepeatsAt(260000), 1u);
  PressKey(Hold, CKey, MakeCodeFor('c'), HeldCtrl, false, 400000, Queue);
  EXPECT_TRUE(Queue.back().Break);
  EXPECT_EQ(RepeatsAt(9000000), 0u);
}

}  // namespace
