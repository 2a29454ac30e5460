// Console services on the emulated screen: writing, wrapping, scrolling, the window,
// colours and the teletype before the screen is taken.
#include "screen/console.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "tests/support/screen_text.h"

namespace {

void FreshScreen() {
  HeadlessReset();
  ResetPc();
  ConsoleStart();
  SetVideoMode(3);
}

TEST(Console, StartsWithTheAttributeUnderTheCursor) {
  HeadlessReset();
  ResetPc();
  VideoMemory[1] = 0x9E;  // blinking yellow on blue under the cursor at (1,1)
  ConsoleStart();
  EXPECT_EQ(Console.StartupAttr, 0x1E);
  EXPECT_EQ(Console.CurrentAttr, 0x1E);
}

TEST(Console, ControlBytesAndWrap) {
  FreshScreen();
  MoveCursor(79, 3);
  PutText("ab");  // b wraps to the next row
  EXPECT_EQ(VideoChar(79, 3), 'a');
  EXPECT_EQ(VideoChar(80, 3), 'b');
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 4);
  PutText(
      "xy\x08"
      "Z");  // backspace moves back, erasing nothing
  EXPECT_EQ(VideoRowText(4), "xZ");
  PutChar(8);
  PutChar(8);
  PutChar(8);  // never past the left edge
  EXPECT_EQ(CursorCol(), 1);
  MoveCursor(3, 4);
  PutText("\x0Aq\x0Dr");  // line feed keeps the column; carriage return goes to the edge
  EXPECT_EQ(VideoRowText(5), "r q");
  PutChar(7);
  EXPECT_EQ(Headless.Beeps, 1);
  EXPECT_EQ(VideoChar(2, 5), ' ');  // a beep writes nothing
  PutChar('\t');
  EXPECT_EQ(VideoChar(2, 5), 9);  // a tab is only a glyph to the console
}

TEST(Console, WidthPadsOnTheLeft) {
  FreshScreen();
  PutText("ab", 5);
  PutChar('c', 3);
  EXPECT_EQ(VideoRowText(1), "   ab  c");
}

TEST(Console, BottomRowScrollsTheWindow) {
  FreshScreen();
  MoveCursor(1, 1);
  PutText("top");
  MoveCursor(1, 25);
  PutText("bottom");
  SetBackground(2);
  NewLine();
  EXPECT_EQ(VideoRowText(24), "bottom");
  EXPECT_EQ(VideoRowText(25), "");
  EXPECT_EQ(VideoAttr(40, 25), 0x27);  // the blank row comes in the current attribute
  EXPECT_EQ(VideoRowText(1), "");      // "top" went off the screen
}

TEST(Console, WindowRulesAndClearing) {
  FreshScreen();
  SetWindow(10, 5, 20, 8);
  EXPECT_EQ(CursorCol(), 1);
  MoveCursor(12, 1);  // outside the window: ignored
  EXPECT_EQ(CursorCol(), 1);
  SetBackground(4);
  ClearWindow();
  EXPECT_EQ(VideoAttr(10, 5), 0x47);
  EXPECT_EQ(VideoAttr(20, 8), 0x47);
  EXPECT_EQ(VideoAttr(21, 8), 0x07);
  EXPECT_EQ(VideoAttr(9, 5), 0x07);
  SetWindow(5, 5, 4, 8);  // invalid: no change
  MoveCursor(11, 4);
  EXPECT_EQ(CursorCol(), 11);
  SetWindow(1, 1, 80, 25);
  MoveCursor(70, 2);
  PutText("keep");
  MoveCursor(72, 2);
  ClearToLineEnd();
  EXPECT_EQ(VideoRowText(2).substr(69), "ke");
  EXPECT_EQ(CursorCol(), 72);
}

TEST(Console, ColourRules) {
  FreshScreen();
  SetBackground(1);
  SetForeground(14);
  EXPECT_EQ(Console.CurrentAttr, 0x1E);
  SetForeground(20);  // 16 and up: the low four bits and blink
  EXPECT_EQ(Console.CurrentAttr, 0x94);
  SetBackground(9);  // keeps blink, takes 9 mod 8
  EXPECT_EQ(Console.CurrentAttr, 0x94);
  SetForeground(3);  // 15 and below clear blink
  EXPECT_EQ(Console.CurrentAttr, 0x13);
}

TEST(Console, TeletypeBeforeTheScreenIsTaken) {
  HeadlessReset();
  ResetPc();
  ConsoleStart();
  PutText("hi");
  NewLine();
  ClearWindow();  // the user's terminal is never cleared for a message
  EXPECT_EQ(Headless.Teletype, "hi\r\n");
  EXPECT_FALSE(Headless.Opened);
}

TEST(Console, CtrlBreakAtTheNextWrite) {
  FreshScreen();
  MoveCursor(5, 3);
  BreakFlag = 1;
  try {
    PutText("never");
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Status, 255);
  }
  EXPECT_EQ(VideoRowText(3), "    ^C");
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(BreakFlag, 0);
}

}  // namespace
