// The whole of a front end's contract: the routines every front end defines, and the
// few the emulated PC gives it. Every executable links exactly one front end (the
// terminal for zelview, the window for zelview-window, the page, the headless one for
// the tests and the screenshots), so a missing or doubled routine fails the link rather
// than misbehaving at run time. A front end reaches nothing else of the machine: what it
// shows, the keyboard's settings and the end of a run all come through these calls.
#pragma once

#include <time.h>

#include <cstddef>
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

// The BIOS keyboard buffer holds 15 keys; a front end that repeats a held key itself
// adds no more than that while the program is busy, as the buffer would have kept.
inline constexpr size_t KeyBufferKeys = 15;

// The keyboard's own repeat at power-on, until the program sets another.
inline constexpr int DefaultTypematicDelayMs = 500;
inline constexpr int DefaultTypematicRate = 10;

// The display's frames: 70 a second, numbered from 0 at the clock's 0. A front end that
// draws frames itself (the blink of the cursor and of blinking cells) counts them so.
inline constexpr int FramesPerSecond = 70;
Instant FrameStart(int64_t frame);
int64_t FrameAt(Instant t);

// ---------------------------------------------------------------------------------
// Defined by each front end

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

// Shows a composed picture; only what changed since the last one need be sent. video is
// the whole of video memory (VideoBytes bytes) the picture was composed from, for a
// front end that draws the adapter's scan lines itself: a fine scroll shows parts of
// rows that the cell picture leaves out. It is valid during the call only.
void FrontPresent(const Frame& frame, const uint8_t* video);

// What a key wait came to.
enum class KeyRead {
  Key,     // a key, in key
  TimeUp,  // the deadline passed first
  EndRun,  // the run ends here: no key will ever come (a test script run dry), or the
           // front end starts the program anew (the page, given files to view)
};

// Delivers one key, waiting at most until deadline. The deadline is Forever exactly
// when the program waits for a key (the BIOS key read): the one place a front end
// learns that the program is idle until the next key. Any other deadline is a timed
// wait (a pause, a retrace) or a poll during long work (a deadline already past); keys
// typed meanwhile are delivered all the same.
KeyRead FrontReadKey(KeyEvent& key, Instant deadline);

// The keyboard's repeat, as the BIOS sets it (keyboard function 03h, subfunction 05h):
// the first repeat delay_ms after a key goes down, then rate_per_second. Given at
// power-on (the defaults above) and each time the program sets it; a front end whose
// keys repeat by themselves (a terminal's) may ignore it.
void FrontTypematic(int delay_ms, int rate_per_second);

// The program has read its last key: what is typed from now on is for whatever runs
// next (the shell), as the BIOS keyboard buffer kept it under DOS. FrontReadKey is still
// called, to sleep; a Ctrl-Break from a signal still ends the run.
void FrontCloseKeys();

// A byte written while the display is not taken over (the title banner and the fatal
// messages of a run that never went full-screen), in the attribute in force.
void FrontTeletype(uint8_t ch, uint8_t attr);

void FrontBeep();

// What a run leaves to show when it ends, for FrontClose.
struct Closing {
  const Frame* Last = nullptr;     // the picture the program showed last, or null when
                                   // it never took the display
  const uint8_t* Video = nullptr;  // the video memory Last was composed from, as for
                                   // FrontPresent, for a front end that draws it
};

// Gives the display back, whatever way the run ends, leaving the last picture readable.
void FrontClose(const Closing& end);

// Text for the standard output after the display is given back (the run-time failure
// report).
void FrontStdout(std::string_view text);

// Text for the standard error after the display is given back (a fault in the pack's
// own screens, which the run went on without).
void FrontStderr(std::string_view text);

// ---------------------------------------------------------------------------------
// Given by the emulated PC

// Ctrl-Break from outside a key wait (a signal): the next key read or console write
// ends the run, as a Break key does. Safe in a signal handler.
void RaiseBreak();
