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

// Register values as the mode set of mode 3 leaves them: the overflow (07h) and maximum
// scan line (09h) registers carry bit 8 and bit 9 of the line compare, which is 3FFh.
void ResetCrt() {
  Crt = CrtController{};
  Crt.Regs[CrtRegOverflow] = 0x1F;
  Crt.Regs[CrtRegMaxScanLine] = 0x4F;
  Crt.Regs[CrtRegLineCompare] = 0xFF;
  Crt.Regs[CrtRegCursorStart] = 0x06;
  Crt.Regs[CrtRegCursorEnd] = 0x07;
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

// Sleeps until deadline, keeping every key that arrives meanwhile.
void SleepUntil(Instant deadline) {
  KeyEvent key;
  while (FrontReadKey(key, deadline)) QueueKey(key);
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
  Bios.CursorShape = 0x0607;
  Bios.CursorCol = 1;
  Bios.CursorRow = 1;
}

void BiosSetCursorShape(uint16_t shape) {
  Bios.CursorShape = shape;
}

void BiosSetCursor(int col, int row) {
  Bios.CursorCol = col;
  Bios.CursorRow = row;
}

void BiosBeep() {
  ++Bios.Beeps;
  FrontBeep();
}

void BiosSetTypematic(int delay_ms, int rate_per_second) {
  Bios.TypematicDelayMs = delay_ms;
  Bios.TypematicRate = rate_per_second;
}

void PresentScreen() {
  if (!Bios.TakenOver) return;
  CrtTick(FrontNow());
  Frame frame;
  ComposeFrame(frame);
  if (HavePresented && frame == LastPresented) return;
  LastPresented = frame;
  HavePresented = true;
  FrontPresent(frame);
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
    KeyEvent key;
    if (FrontReadKey(key, Forever)) QueueKey(key);
  }
}

void PollKeys() {
  if (!Bios.TakenOver) return;
  KeyEvent key;
  while (FrontReadKey(key, FrontNow())) QueueKey(key);
}

void CloseKeyboard() {
  Bios.KeysClosed = true;
}

void FlushKeys() {
  KeyBuffer.clear();
  KeysBuffered = 0;
  ExtendedHalfPending = false;
}

void EndProgram(int status, std::string report, std::string detail) {
  throw ProgramEnd{status, std::move(report), std::move(detail)};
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
  FlushKeys();
  BreakFlag = 0;
  HavePresented = false;
}
