// The emulated PC: hardware state and the BIOS-like services over it.
//
// Time comes from the front end's clock. The display runs at 70 frames a second and
// each frame begins with a short vertical retrace; the CRT controller takes the start
// address over at each retrace start, so a start address written during the display
// and a preset row scan written at the following retrace show up in the same frame.
// Every wait sleeps on the front end (which keeps reading keys meanwhile) and none spins.
#include "platform/pc.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/cp437.h"
#include "platform/curdir.h"
#include "platform/utf8.h"

uint8_t VideoMemory[VideoBytes];
CrtController Crt;
BiosVideo Bios;
volatile std::sig_atomic_t BreakFlag = 0;

namespace {

// The keyboard buffer: bytes as the BIOS returns them, KeyBufferKeys keys.
std::deque<uint8_t> KeyBuffer;
size_t KeysBuffered = 0;
bool ExtendedHalfPending = false;  // the scan code of an extended key is still queued

Frame LastPresented;
bool HavePresented = false;

// The cursor registers for a shape given in the colour adapter's 8-line terms: the
// adapter's BIOS stretches such a shape to the 16-line cell, so the default 0607h is the
// usual two lines near the bottom (13-14). A shape with a line past 7 is taken as it is.
void ProgramCursor(uint16_t shape) {
  int first = shape >> 8 & 0x1F;
  int last = shape & 0x1F;
  if (first < 8 && last < 8) {
    first = first * 2 + 1;
    last = last * 2;
  }
  Crt.Regs[CrtRegCursorStart] = static_cast<uint8_t>((shape >> 8 & 0x20) | first);
  Crt.Regs[CrtRegCursorEnd] = static_cast<uint8_t>(last);
}

// Register values as the mode set of mode 3 leaves them: the overflow (07h) and maximum
// scan line (09h) registers carry bit 8 and bit 9 of the line compare, which is 3FFh;
// the cursor has its default shape.
void ResetCrt() {
  Crt = CrtController{};
  Crt.Regs[CrtRegOverflow] = 0x1F;
  Crt.Regs[CrtRegMaxScanLine] = 0x4F;
  Crt.Regs[CrtRegLineCompare] = 0xFF;
  ProgramCursor(0x0607);
  Crt.LastTick = FrontNow();
}

// Latches the start address at every retrace that began since the last tick.
void CrtTick(Instant now) {
  if (now <= Crt.LastTick) return;
  if (FrameAt(now) > FrameAt(Crt.LastTick)) Crt.LatchedStart = CrtStartRegister();
  Crt.LastTick = now;
}

void QueueKey(const KeyEvent& key) {
  if (key.Break) {
    BreakFlag = 1;
    return;
  }
  if (KeysBuffered >= KeyBufferKeys) return;
  ++KeysBuffered;
  if (key.Ascii == 0) {
    KeyBuffer.push_back(0);
    KeyBuffer.push_back(key.Scan);
  } else {
    KeyBuffer.push_back(key.Ascii);
  }
}

// Takes one key from the front end into the buffer, waiting at most until deadline;
// false when the deadline passed first. A front end that ends the run ends it here.
bool ReceiveKey(Instant deadline) {
  KeyEvent key;
  switch (FrontReadKey(key, deadline)) {
    case KeyRead::Key:
      QueueKey(key);
      return true;
    case KeyRead::TimeUp:
      return false;
    case KeyRead::EndRun:
      break;
  }
  EndProgram(KeysRanOut);
}

// Sleeps until deadline, keeping every key that arrives meanwhile.
void SleepUntil(Instant deadline) {
  while (ReceiveKey(deadline)) {
  }
  CrtTick(FrontNow());
}

}  // namespace

Instant FrameStart(int64_t frame) {
  return frame * 1000000 / FramesPerSecond;
}

int64_t FrameAt(Instant t) {
  int64_t frame = t * FramesPerSecond / 1000000;
  while (FrameStart(frame + 1) <= t) ++frame;
  while (frame > 0 && FrameStart(frame) > t) --frame;
  return frame;
}

bool InRetrace(Instant t) {
  return t - FrameStart(FrameAt(t)) < RetraceMicros;
}

uint16_t CrtStartRegister() {
  return static_cast<uint16_t>(Crt.Regs[CrtRegStartHigh] << 8 | Crt.Regs[CrtRegStartLow]);
}

int CrtLineCompare() {
  int value = Crt.Regs[CrtRegLineCompare];
  if (Crt.Regs[CrtRegOverflow] & 0x10) value |= 0x100;
  if (Crt.Regs[CrtRegMaxScanLine] & 0x40) value |= 0x200;
  return value;
}

void CrtSettle() {
  Crt.LatchedStart = CrtStartRegister();
}

void PortOut(uint16_t port, uint8_t value) {
  CrtTick(FrontNow());
  if (port == CrtIndexPort) {
    Crt.Index = value;
  } else if (port == CrtDataPort) {
    if (Crt.Index < CrtRegisterCount) Crt.Regs[Crt.Index] = value;
  }
}

uint8_t PortIn(uint16_t port) {
  Instant now = FrontNow();
  CrtTick(now);
  if (port == CrtDataPort) return Crt.Index < CrtRegisterCount ? Crt.Regs[Crt.Index] : 0xFF;
  if (port == InputStatusPort) {
    // Bit 3: vertical retrace; bit 0: display disabled (set during the retrace too).
    return InRetrace(now) ? 0x09 : 0x00;
  }
  if (port == CrtIndexPort) return Crt.Index;
  return 0xFF;
}

void WaitRetraceStart() {
  Instant now = FrontNow();
  if (InRetrace(now)) return;
  SleepUntil(FrameStart(FrameAt(now) + 1));
}

// The program waits for the picture to be on the display, so this is where the front
// end is shown what the program drew.
void WaitDisplayActive() {
  PresentScreen();
  Instant now = FrontNow();
  if (InRetrace(now)) SleepUntil(FrameStart(FrameAt(now)) + RetraceMicros);
}

void SleepMillis(int ms) {
  PresentScreen();
  if (ms > 0) SleepUntil(FrontNow() + static_cast<Instant>(ms) * 1000);
}

void BiosSetMode(int mode) {
  if (!Bios.TakenOver) {
    if (!FrontOpen()) EndProgram(1);
    Bios.TakenOver = true;
  }
  int bios = mode & 0xFF;
  if (!(bios <= 3 || bios == 7)) bios = 3;
  Bios.Mode = bios | (mode & 0x100);
  for (int i = 0; i < VideoBytes; i += 2) {
    VideoMemory[i] = 32;
    VideoMemory[i + 1] = 7;
  }
  ResetCrt();
  Bios.CursorCol = 1;
  Bios.CursorRow = 1;
}

void BiosSetCursorShape(uint16_t shape) {
  ProgramCursor(shape);
}

void BiosSetCursor(int col, int row) {
  Bios.CursorCol = col;
  Bios.CursorRow = row;
}

void BiosBeep() {
  FrontBeep();
}

void BiosSetTypematic(int delay_ms, int rate_per_second) {
  FrontTypematic(delay_ms, rate_per_second);
}

void PresentScreen() {
  if (!Bios.TakenOver) return;
  CrtTick(FrontNow());
  Frame frame;
  ComposeFrame(frame);
  if (HavePresented && frame == LastPresented) return;
  LastPresented = frame;
  HavePresented = true;
  FrontPresent(frame, VideoMemory);
}

bool KeyPending() {
  return !KeyBuffer.empty();
}

uint8_t BiosReadKey() {
  for (;;) {
    if (BreakFlag) return 3;
    if (!KeyBuffer.empty()) {
      uint8_t byte = KeyBuffer.front();
      KeyBuffer.pop_front();
      ++Bios.KeysRead;
      // A key leaves the buffer with its last byte.
      if (byte == 0 && !ExtendedHalfPending) {
        ExtendedHalfPending = true;
      } else {
        ExtendedHalfPending = false;
        --KeysBuffered;
      }
      return byte;
    }
    // The wait lasts past the next retrace, so the picture is the one it will latch.
    CrtSettle();
    PresentScreen();
    ReceiveKey(Forever);
  }
}

void PollKeys() {
  if (!Bios.TakenOver) return;
  while (ReceiveKey(FrontNow())) {
  }
}

void CloseKeyboard() {
  FrontCloseKeys();
}

void RaiseBreak() {
  BreakFlag = 1;
}

void FlushKeys() {
  KeyBuffer.clear();
  KeysBuffered = 0;
  ExtendedHalfPending = false;
}

void EndProgram(int status, std::string report, std::string detail) {
#if defined(__cpp_exceptions)
  throw ProgramEnd{status, std::move(report), std::move(detail)};
#else
  JumpToRunEnd(ProgramEnd{status, std::move(report), std::move(detail)});
#endif
}

void RunError(int code, uint32_t site, std::string_view name, int error) {
  RunErrorBecause(code, site, error != 0 ? name : std::string_view(),
                  error != 0 ? std::strerror(error) : "");
}

void RunErrorBecause(int code, uint32_t site, std::string_view name, std::string_view why) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", code & 0xFFFF,
                static_cast<unsigned>(site >> 16), static_cast<unsigned>(site & 0xFFFF));
  std::string detail;
  if (!name.empty() && !why.empty()) {
    // The directory the program is in may not be the one it started in.
    std::string path = AbsoluteName(name);
    // A control byte in a name, or in a reason read from a file, must not act on the
    // terminal the line goes to.
    detail = "zelview: " + MessageText(path) + ": " + MessageText(why) + "\n";
  }
  EndProgram(code, text, std::move(detail));
}

void ResetPc() {
  for (int i = 0; i < VideoBytes; i += 2) {
    VideoMemory[i] = 32;
    VideoMemory[i + 1] = 7;
  }
  ResetCrt();
  Bios = BiosVideo{};
  FrontTypematic(DefaultTypematicDelayMs, DefaultTypematicRate);
  FlushKeys();
  BreakFlag = 0;
  HavePresented = false;
}
