// The headless front end: the screen is only recorded, keys come from a script, and
// time is virtual, advancing exactly as far as the program waits.
#include "frontends/headless/headless.h"

HeadlessState Headless;

void HeadlessReset() {
  Headless = HeadlessState{};
}

void ScriptKeys(std::string_view bytes) {
  for (char c : bytes) Headless.Script.push_back(KeyEvent{static_cast<uint8_t>(c), 0, false});
}

void ScriptExtended(uint8_t scan) {
  Headless.Script.push_back(KeyEvent{0, scan, false});
}

void ScriptBreak() {
  Headless.Script.push_back(KeyEvent{0, 0, true});
}

void InterruptWithBreak() {
  Headless.Interrupts.push_back(KeyEvent{0, 0, true});
}

Instant FrontNow() {
  return Headless.Clock;
}

bool FrontOpen() {
  if (Headless.RefuseOpen) return false;
  Headless.Opened = true;
  return true;
}

void FrontPresent(const Frame& frame, const uint8_t*) {
  Headless.Frames.push_back(frame);
  Headless.FrameTimes.push_back(Headless.Clock);
}

// Keys are typed only while the program waits for one; during a timed wait the clock
// simply moves on to the deadline.
KeyRead FrontReadKey(KeyEvent& key, Instant deadline) {
  if (deadline != Forever && !Headless.Interrupts.empty()) {
    key = Headless.Interrupts.front();
    Headless.Interrupts.pop_front();
    return KeyRead::Key;
  }
  if (deadline != Forever) {
    if (deadline > Headless.Clock) Headless.Clock = deadline;
    return KeyRead::TimeUp;
  }
  if (Headless.Script.empty()) return KeyRead::EndRun;
  key = Headless.Script.front();
  Headless.Script.pop_front();
  return KeyRead::Key;
}

void FrontTypematic(int delay_ms, int rate_per_second) {
  Headless.TypematicDelayMs = delay_ms;
  Headless.TypematicRate = rate_per_second;
}

void FrontCloseKeys() {
  Headless.KeysClosed = true;
}

void FrontTeletype(uint8_t ch, uint8_t attr) {
  Headless.Teletype += static_cast<char>(ch);
  Headless.TeletypeAttrs += static_cast<char>(attr);
}

void FrontBeep() {
  ++Headless.Beeps;
}

void FrontClose(const Closing& end) {
  Headless.Closed = true;
  Headless.HaveLast = end.Last != nullptr;
  if (end.Last) Headless.Last = *end.Last;
}

void FrontStdout(std::string_view text) {
  Headless.Stdout += text;
}

void FrontStderr(std::string_view text) {
  Headless.Stderr += text;
}
