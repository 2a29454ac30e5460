// The page's key presses as BIOS keys: the browser's key names through the key map the
// window uses, and the character a press types.
#include "frontends/web/browserkeys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Each row of the first test is pressed through BrowserPress, and the queue it fills must equal
// the row's expected events in number and content. An event is either a character with scan 0, a
// scan code with character 0, or Break with both 0. The second test follows one KeyHold through a
// press, repeats and releases, so there the calls must run in time order.
TEST(PageKeys, PressesMapToBiosKeysOrTheirText) {
  struct Case {
    const char* Name;
    int Mods;
    // Empty means the press must queue nothing, as for Shift alone or F13; that is a result to
    // check, not a row to skip.
    std::deque<KeyEvent> Queued;
  };
  // Ctrl-C, Ctrl-Pause and Cancel with Ctrl share this event. Only the flag sets it apart from a
  // zeroed KeyEvent.
  const KeyEvent brk{0, 0, true};
  auto plain = [](uint8_t ascii) { return KeyEvent{ascii, 0, false}; };
  auto extended = [](uint8_t scan) { return KeyEvent{0, scan, false}; };
  for (const Case& c : {
           Case{"Escape", 0, {plain(27)}},
           Case{"Enter", 0, {plain(13)}},
           Case{"Enter", PageCtrl, {plain(10)}},
           Case{"Backspace", 0, {plain(8)}},
           Case{"Tab", 0, {plain(9)}},
           Case{"Tab", PageShift, {extended(15)}},
           Case{"ArrowUp", 0, {extended(72)}},
           Case{"ArrowDown", 0, {extended(80)}},
           Case{"PageDown", 0, {extended(81)}},
           Case{"Home", 0, {extended(71)}},
           Case{"Delete", 0, {extended(83)}},
           Case{"F1", 0, {extended(59)}},
           Case{"F10", 0, {extended(68)}},
           Case{"F1", PageShift, {extended(84)}},
           Case{"F2", PageCtrl, {extended(95)}},
           Case{"F3", PageAlt, {extended(106)}},
           Case{"F11", 0, {extended(133)}},
           Case{"F12", PageAlt, {extended(140)}},
           Case{"F13", 0, {}},
           Case{"a", 0, {plain('a')}},  // the text the layout types
           Case{"A", PageShift, {plain('A')}},
           Case{"8", 0, {plain('8')}},
           Case{"\xc3\xa9", 0, {plain(130)}},  // é, code page 437 byte 130
           Case{"\xe2\x82\xac", 0, {}},        // €: no byte for it
           Case{"Shift", PageShift, {}},
           Case{"a", PageCtrl, {plain(1)}},
           Case{"z", PageCtrl, {plain(26)}},
           Case{"c", PageCtrl, {brk}},
           Case{"Cancel", PageCtrl, {brk}},
           Case{"Pause", PageCtrl, {brk}},
           Case{"Pause", 0, {}},
           Case{"x", PageAlt, {extended(45)}},
           Case{"X", PageAlt | PageShift, {extended(45)}},
           Case{"1", PageAlt, {extended(120)}},
           Case{"!", PageAlt | PageShift, {}},
           Case{"1", PageCtrl, {}},
       }) {
    // Made anew for each row, so a key held by one press cannot affect the next.
    KeyHold hold;
    std::deque<KeyEvent> queue;
    // Rows differ only in name and modifiers: the physical key is a fixed word, the time is 0, and
    // false marks a first press, since a browser repeat would add nothing.
    BrowserPress(hold, c.Name, "Code", c.Mods, false, 0, queue);
    // Must be an ASSERT: the loop below indexes c.Queued by the queue's size, so a surplus event
    // would read past its end. A mismatch ends the whole test, leaving later rows unrun.
    ASSERT_EQ(queue.size(), c.Queued.size()) << c.Name << "/" << c.Mods;
    for (size_t i = 0; i < queue.size(); ++i) {
      EXPECT_EQ(queue[i].Ascii, c.Queued[i].Ascii) << c.Name << "/" << c.Mods;
      EXPECT_EQ(queue[i].Scan, c.Queued[i].Scan) << c.Name << "/" << c.Mods;
      EXPECT_EQ(queue[i].Break, c.Queued[i].Break) << c.Name << "/" << c.Mods;
    }
  }
}

// A held key repeats at the BIOS rate until its own physical key comes up; the browser's
// repeat adds nothing.
TEST(PageKeys, AHeldKeyRepeatsUntilItsKeyComesUp) {
  KeyHold hold;
  hold.DelayMs = 250;
  hold.RatePerSecond = 30;
  std::deque<KeyEvent> queue;
  BrowserPress(hold, "e", "KeyE", 0, false, 0, queue);
  BrowserPress(hold, "e", "KeyE", 0, true, 200000, queue);
  ASSERT_EQ(queue.size(), 1u);
  RepeatHeld(hold, 250000, queue);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue.back().Ascii, 'e');
  ReleaseKey(hold, BrowserPhysicalKey("KeyW"));
  RepeatHeld(hold, 283333, queue);
  EXPECT_EQ(queue.size(), 3u);
  ReleaseKey(hold, BrowserPhysicalKey("KeyE"));
  RepeatHeld(hold, 9000000, queue);
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_NE(BrowserPhysicalKey(""), 0);
}

}  // namespace
