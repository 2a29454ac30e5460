// PC keys to BIOS keys, and the repeat of a held key: see keymap.h.
#include "frontends/shared/keymap.h"

#include "platform/codepages.h"
#include "platform/scancodes.h"
#include "platform/utf8.h"

namespace {

KeyEvent Plain(uint8_t ascii) {
  return KeyEvent{ascii, 0, false};
}

KeyEvent Extended(uint8_t scan) {
  return KeyEvent{0, scan, false};
}

// F1-F12 with the modifier that picks the BIOS's set: plain, Shift, Ctrl, Alt.
uint8_t FunctionScan(int n, uint8_t shift) {
  if (n <= 10) {
    int base = (shift & HeldAlt)     ? ScanAltF1
               : (shift & HeldCtrl)  ? ScanCtrlF1
               : (shift & HeldShift) ? ScanShiftF1
                                     : ScanF1;
    return static_cast<uint8_t>(base + n - 1);
  }
  int set = (shift & HeldAlt) ? 6 : (shift & HeldCtrl) ? 4 : (shift & HeldShift) ? 2 : 0;
  return static_cast<uint8_t>(ScanF11 + set + n - 11);
}

// The grey cursor block, and the keypad's keys that stand for it without Num Lock.
struct Movement {
  PcKey Grey, Keypad;
  uint8_t Scan;
};
constexpr Movement Movements[] = {
    {PcUp, PcKeypad8, ScanUp},       {PcDown, PcKeypad2, ScanDown},
    {PcLeft, PcKeypad4, ScanLeft},   {PcRight, PcKeypad6, ScanRight},
    {PcHome, PcKeypad7, ScanHome},   {PcEnd, PcKeypad1, ScanEnd},
    {PcPageUp, PcKeypad9, ScanPgUp}, {PcPageDown, PcKeypad3, ScanPgDn},
    {PcInsert, PcKeypad0, ScanIns},  {PcDelete, PcKeypadPoint, ScanDel},
};

uint8_t MovementScan(PcKey key, bool num_lock) {
  for (const Movement& m : Movements) {
    if (key == m.Grey || (key == m.Keypad && !num_lock)) return m.Scan;
  }
  return 0;
}

}  // namespace

bool BiosKey(PcKey key, uint8_t shift, KeyEvent& out) {
  bool ctrl = (shift & HeldCtrl) != 0;
  bool alt = (shift & HeldAlt) != 0;
  if (key == PcPause && ctrl) {  // Ctrl-Break
    out = KeyEvent{0, 0, true};
    return true;
  }
  switch (key) {
    case PcEscape:
      out = Plain(KeyEscape);
      return true;
    case PcEnter:
    case PcKeypadEnter:
      out = Plain(ctrl ? CharLineFeed : KeyEnter);
      return true;
    case PcBackspace:
      out = Plain(ctrl ? 127 : KeyBackspace);
      return true;
    case PcTab:
      out = (shift & HeldShift) ? Extended(ScanShiftTab) : Plain(KeyTab);
      return true;
    case PcF11:
    case PcF12:
      out = Extended(FunctionScan(key == PcF11 ? 11 : 12, shift));
      return true;
  }
  if (key >= PcF1 && key < PcF1 + 10) {
    out = Extended(FunctionScan(key - PcF1 + 1, shift));
    return true;
  }
  if (uint8_t scan = MovementScan(key, (shift & NumLockOn) != 0)) {
    out = Extended(scan);
    return true;
  }
  // The keys that type a character, with Ctrl or Alt, type no text: Ctrl with a letter
  // gives the control byte (Ctrl-C is Ctrl-Break, as in a DOS box), Alt the BIOS's Alt
  // code of a letter or of the top row.
  uint8_t ch = key < 0x100 ? KeyCharacter(static_cast<uint8_t>(key)) : 0;
  if (ch == 0 || !(ctrl || alt)) return false;
  if (alt) {
    uint8_t scan = AltScan(ch);
    if (scan) out = Extended(scan);
    return scan != 0;
  }
  if (ch < 'a' || ch > 'z') return false;
  out = ch == 'c' ? KeyEvent{0, 0, true} : Plain(static_cast<uint8_t>(ch - 'a' + 1));
  return true;
}

namespace {

void Hold(KeyHold& hold, int32_t code, const KeyEvent& key, Instant now) {
  hold.Code = code;
  hold.Key = key;
  hold.Known = true;
  hold.NextRepeat = now + static_cast<Instant>(hold.DelayMs) * 1000;
}

}  // namespace

void StopHolding(KeyHold& hold) {
  hold.Code = 0;
  hold.Known = false;
  hold.AwaitText = false;
}

void PressKey(KeyHold& hold, int32_t code, PcKey key, uint8_t shift, bool repeat, Instant now,
              std::deque<KeyEvent>& queue) {
  if (repeat) {
    // The desktop's own repeat; ours runs at the BIOS rate.
    hold.DropText = true;
    return;
  }
  hold.DropText = false;
  StopHolding(hold);
  KeyEvent event;
  if (BiosKey(key, shift, event)) {
    queue.push_back(event);
    if (!event.Break) Hold(hold, code, event, now);
    // Alt and Ctrl with a letter may still send its text.
    hold.DropText = (shift & (HeldCtrl | HeldAlt)) != 0;
    return;
  }
  hold.Code = code;
  hold.AwaitText = true;
}

void TypeText(KeyHold& hold, std::string_view utf8, Instant now, std::deque<KeyEvent>& queue) {
  if (hold.DropText) {
    hold.DropText = false;
    return;
  }
  int count = 0;
  KeyEvent last;
  for (size_t i = 0; i < utf8.size();) {
    int byte = UnicodeToRunByte(NextUtf8(utf8, i));
    if (byte <= 0) continue;
    last = KeyEvent{static_cast<uint8_t>(byte), 0, false};
    queue.push_back(last);
    ++count;
  }
  if (hold.AwaitText && count == 1) Hold(hold, hold.Code, last, now);
  hold.AwaitText = false;
}

void ReleaseKey(KeyHold& hold, int32_t code) {
  if (code == hold.Code) StopHolding(hold);
}

void SetTypematic(KeyHold& hold, int delay_ms, int rate_per_second) {
  hold.DelayMs = delay_ms;
  hold.RatePerSecond = rate_per_second;
}

void RepeatHeld(KeyHold& hold, Instant now, std::deque<KeyEvent>& queue) {
  if (!hold.Known || hold.RatePerSecond <= 0) return;
  Instant period = 1000000 / hold.RatePerSecond;
  int added = 0;
  while (now >= hold.NextRepeat && added < static_cast<int>(KeyBufferKeys)) {
    queue.push_back(hold.Key);
    hold.NextRepeat += period;
    ++added;
  }
  if (now >= hold.NextRepeat) hold.NextRepeat = now + period;
}
