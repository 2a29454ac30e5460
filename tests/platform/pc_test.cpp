// The emulated PC: CRT registers through their ports, the frame clock and the latched
// start address, the composed picture, the keyboard buffer.
#include "platform/pc.h"

#include <gtest/gtest.h>

#include "platform/compose.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

void WriteCrt(uint8_t index, uint8_t value) {
  PortOut(CrtIndexPort, index);
  PortOut(CrtDataPort, value);
}

void FreshPc() {
  HeadlessReset();
  ResetPc();
  BiosSetMode(3);
}

TEST(Crt, ModeSetLeavesNoSplitAndLineCompareHasTenBits) {
  FreshPc();
  EXPECT_EQ(CrtLineCompare(), 0x3FF);
  WriteCrt(CrtRegLineCompare, 0x80);
  PortOut(CrtIndexPort, CrtRegOverflow);
  uint8_t overflow = PortIn(CrtDataPort);
  PortOut(CrtDataPort, static_cast<uint8_t>(overflow & 0xEF));
  PortOut(CrtIndexPort, CrtRegMaxScanLine);
  uint8_t maxScan = PortIn(CrtDataPort);
  PortOut(CrtDataPort, static_cast<uint8_t>(maxScan & 0xBF));
  EXPECT_EQ(CrtLineCompare(), 0x80);
  EXPECT_EQ(Crt.Regs[CrtRegMaxScanLine] & 0x1F, 0x0F);  // other bits kept
}

TEST(Crt, RetraceIsAFunctionOfTheClock) {
  FreshPc();
  Headless.Clock = FrameStart(10);
  EXPECT_EQ(PortIn(InputStatusPort) & 8, 8);
  Headless.Clock = FrameStart(10) + RetraceMicros;
  EXPECT_EQ(PortIn(InputStatusPort) & 8, 0);
  WaitRetraceStart();
  EXPECT_EQ(Headless.Clock, FrameStart(11));
  WaitRetraceStart();  // already in a retrace: returns at once
  EXPECT_EQ(Headless.Clock, FrameStart(11));
  WaitDisplayActive();
  EXPECT_EQ(Headless.Clock, FrameStart(11) + RetraceMicros);
  for (int64_t f = 0; f < 200; ++f) EXPECT_EQ(FrameAt(FrameStart(f)), f);
}

TEST(Crt, StartAddressTakesEffectAtTheNextRetrace) {
  FreshPc();
  for (int row = 1; row <= 60; ++row)
    VideoMemory[(row - 1) * 160] = static_cast<uint8_t>('A' + row % 26);
  Headless.Clock = FrameStart(5) + 1000;
  WriteCrt(CrtRegStartHigh, 0x00);
  WriteCrt(CrtRegStartLow, 0xA0);  // cell 160: video row 3
  Frame frame;
  ComposeFrame(frame);
  EXPECT_EQ(frame.Cells[0][0].Char, 'A' + 1);  // still row 1 until the retrace
  WaitRetraceStart();
  ComposeFrame(frame);
  EXPECT_EQ(frame.Cells[0][0].Char, 'A' + 3);
}

TEST(Compose, FineScrollShowsTheNearestRowAndTheSplitShowsRowOne) {
  FreshPc();
  for (int row = 1; row <= 60; ++row) VideoMemory[(row - 1) * 160] = static_cast<uint8_t>(row);
  Crt.LatchedStart = 80;  // video row 2 at the top
  WriteCrt(CrtRegStartHigh, 0);
  WriteCrt(CrtRegStartLow, 80);
  WriteCrt(CrtRegLineCompare, 0x80);  // line compare 384: the bottom row shows video row 1
  WriteCrt(CrtRegOverflow, 0x1F);
  WriteCrt(CrtRegMaxScanLine, 0x0F);
  using Case = TableCase<int, int>;  // In: the fine scroll; Want: the video row on top
  const Case cases[] = {{0, 2}, {7, 2}, {8, 3}, {15, 3}};
  EachCase(cases, [](const Case& c) {
    WriteCrt(CrtRegPresetRowScan, static_cast<uint8_t>(c.In));
    EXPECT_EQ(ComposedSourceRow(1), c.Want);
    EXPECT_EQ(ComposedSourceRow(24), c.Want + 23);
    EXPECT_EQ(ComposedSourceRow(25), 1);
  });
  WriteCrt(CrtRegLineCompare, 0);
  WriteCrt(CrtRegOverflow, 0x0F);  // line compare 0: everything from row 1, unshifted
  EXPECT_EQ(ComposedSourceRow(1), 1);
  EXPECT_EQ(ComposedSourceRow(25), 25);
}

TEST(Keyboard, ExtendedKeysComeAsTwoBytes) {
  FreshPc();
  for (int i = 0; i < 20; ++i) ScriptExtended(72);
  SleepMillis(10);  // the script types nothing during a timed wait
  EXPECT_FALSE(KeyPending());
  EXPECT_EQ(BiosReadKey(), 0);
  EXPECT_EQ(BiosReadKey(), 72);
  EXPECT_EQ(Headless.Script.size(), 19u);
}

// Keys that come while the program is busy wait in the BIOS buffer, which holds 15;
// the rest are lost, as the keyboard BIOS lost them (it beeped). An extended key is one
// key of two bytes.
TEST(Keyboard, TheBufferHoldsFifteenKeys) {
  for (bool extended : {false, true}) {
    FreshPc();
    for (int i = 0; i < 20; ++i) {
      Headless.Interrupts.push_back(extended ? KeyEvent{0, static_cast<uint8_t>(59 + i), false}
                                             : KeyEvent{static_cast<uint8_t>('a' + i), 0, false});
    }
    SleepMillis(10);
    EXPECT_TRUE(Headless.Interrupts.empty());
    std::string got;
    while (KeyPending()) got += static_cast<char>(BiosReadKey());
    std::string want;
    for (int i = 0; i < 15; ++i) {
      if (extended) want += '\0';
      want += static_cast<char>(extended ? 59 + i : 'a' + i);
    }
    EXPECT_EQ(got, want) << (extended ? "extended keys" : "plain keys");
  }
}

// The cursor's shape lives in the controller's registers 0Ah and 0Bh alone: the BIOS
// programs them, a mode set puts the default back, and the picture reads them.
TEST(Keyboard, CursorShapeHidesTheCursor) {
  FreshPc();
  BiosSetCursor(3, 4);
  BiosSetCursorShape(0x2607);
  Frame frame;
  ComposeFrame(frame);
  EXPECT_FALSE(frame.CursorVisible);
  BiosSetCursorShape(0x0506);
  ComposeFrame(frame);
  EXPECT_TRUE(frame.CursorVisible);
  EXPECT_EQ(frame.CursorCol, 3);
  EXPECT_EQ(frame.CursorStart, Crt.Regs[CrtRegCursorStart]);
  EXPECT_EQ(frame.CursorEnd, Crt.Regs[CrtRegCursorEnd]);
  BiosSetCursorShape(0x2607);
  BiosSetMode(3);
  ComposeFrame(frame);
  EXPECT_TRUE(frame.CursorVisible);
  EXPECT_EQ(Crt.Regs[CrtRegCursorStart], 0x0D);
  EXPECT_EQ(Crt.Regs[CrtRegCursorEnd], 0x0E);
  const Frame fresh;  // a picture's defaults are mode 3's
  EXPECT_EQ(fresh.CursorStart, frame.CursorStart);
  EXPECT_EQ(fresh.CursorEnd, frame.CursorEnd);
}

}  // namespace
