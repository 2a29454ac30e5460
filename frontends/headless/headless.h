// The headless front end of the tests: keys from a script, a virtual clock, and every
// presented frame kept for inspection. A script that runs dry ends the run
// (KeyRead::EndRun, which a run reports as KeysRanOut) instead of blocking.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"

struct HeadlessState {
  std::deque<KeyEvent> Script;
  std::deque<KeyEvent> Interrupts;  // delivered to the first waits that have a deadline
  Instant Clock = 0;
  std::vector<Frame> Frames;
  std::vector<Instant> FrameTimes;
  std::string Teletype;       // bytes written before the display was taken, as written
  std::string TeletypeAttrs;  // the attribute each of those bytes was written in
  std::string Stdout;
  std::string Stderr;
  bool Opened = false;
  bool Closed = false;
  bool RefuseOpen = false;  // act as if there were no terminal
  bool HaveLast = false;
  Frame Last;  // what FrontClose was given
  int Beeps = 0;
  int TypematicDelayMs = 0;  // what the keyboard was last told
  int TypematicRate = 0;
  bool KeysClosed = false;
};
extern HeadlessState Headless;

// Clears the script, the clock and everything recorded.
void HeadlessReset();

// Adds keys to the script: plain bytes, an extended key, Ctrl-Break.
void ScriptKeys(std::string_view bytes);
void ScriptExtended(uint8_t scan);
void ScriptBreak();

// A Ctrl-Break that arrives while the program is busy (a pause, a long load) rather than
// waiting for a key.
void InterruptWithBreak();
