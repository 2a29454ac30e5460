// The few routines a front end defines. Every executable links exactly one front end
// (the terminal for zelview, the window for zelview-window, the headless one for the
// tests and the screenshots), so a missing or doubled routine fails the link rather
// than misbehaving at run time.
#pragma once

#include <time.h>

#include <cstdint>
#include <string_view>

#include "platform/compose.h"

// Microseconds on the front end's clock: the real monotonic clock in the terminal,
// a virtual one in the tests.
using Instant = int64_t;
inline constexpr Instant Forever = INT64_MAX;

// One key as the keyboard BIOS would queue it: Ascii 0 means an extended key whose
// scan code is in Scan. Break stands for Ctrl-Break (Ctrl-C on a terminal).
struct KeyEvent {
  uint8_t Ascii = 0;
  uint8_t Scan = 0;
  bool Break = false;
};

Instant FrontNow();

// The system's monotonic clock in microseconds: FrontNow for the front ends that run
// on real time.
inline Instant MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Instant>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Takes over the display for full-screen work. Returns false, having said why in one
// line, when it cannot (no terminal to draw on); the program then ends.
bool FrontOpen();

// Shows a composed picture; only what changed since the last one need be sent.
void FrontPresent(const Frame& frame);

// Delivers one key, waiting at most until deadline; false when the deadline passed.
// A front end that can never deliver another key (a test script run dry) ends the run.
bool FrontReadKey(KeyEvent& key, Instant deadline);

// A byte written while the display is not taken over (the title banner and the fatal
// messages of a run that never went full-screen), in the attribute in force.
void FrontTeletype(uint8_t ch, uint8_t attr);

void FrontBeep();

// Gives the display back, whatever way the run ends. last is the picture the program
// showed last, or null when it never took the display; it is left readable.
void FrontClose(const Frame* last);

// Text for the standard output after the display is given back (the run-time failure
// report).
void FrontStdout(std::string_view text);

// Text for the standard error after the display is given back (a fault in the pack's
// own screens, which the run went on without).
void FrontStderr(std::string_view text);
