// The browser's keys as PC keys: see browserkeys.h.
#include "frontends/web/browserkeys.h"

#include "platform/scancodes.h"
#include "platform/utf8.h"

// Browser key events are translated into the terms of the shared key map. BrowserPress converts
// the name, the physical code and the modifier bits with the three functions above it and passes
// them to PressKey. If that leaves the hold awaiting text, the name itself is handed on as the
// text.
PcKey BrowserPcKey(std::string_view name) {
  static const struct {
    const char* Name;
    PcKey Key;
  } named[] = {
      {"Escape", PcEscape},  {"Enter", PcEnter},      {"Backspace", PcBackspace},
      {"Tab", PcTab},        {"ArrowUp", PcUp},       {"ArrowDown", PcDown},
      {"ArrowLeft", PcLeft}, {"ArrowRight", PcRight}, {"Home", PcHome},
      {"End", PcEnd},        {"PageUp", PcPageUp},    {"PageDown", PcPageDown},
      {"Insert", PcInsert},  {"Delete", PcDelete},    {"Pause", PcPause},
      {"Cancel", PcPause},  // Ctrl with Pause is Break to the browser
      {"F11", PcF11},        {"F12", PcF12},
  };
  for (const auto& n : named) {
    if (name == n.Name) return n.Key;
  }
  // Counts on PcF1 to PcF9 being consecutive: "F5" gives PcF1 + 4.
  if (name.size() == 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
    return static_cast<PcKey>(PcF1 + (name[1] - '1'));
  }
  if (name == "F10") return static_cast<PcKey>(PcF1 + 9);
  // A character outside ASCII takes several bytes in UTF-8, so it ends as PcNone.
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) < 128) {
    return MakeCodeFor(static_cast<uint8_t>(name[0]));
  }
  return PcNone;
}

uint8_t BrowserShift(int mods) {
  return static_cast<uint8_t>(((mods & PageShift) ? HeldShift : 0) |
                              ((mods & PageCtrl) ? HeldCtrl : 0) |
                              ((mods & PageAlt) ? HeldAlt : 0));
}

int32_t BrowserPhysicalKey(std::string_view code) {
  uint32_t h = 2166136261u;
  for (char c : code) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  // Clearing the top bit keeps the number positive, and setting the lowest keeps it from being 0.
  return static_cast<int32_t>((h & 0x7FFFFFFF) | 1);
}

void BrowserPress(KeyHold& hold, std::string_view name, std::string_view code, int mods,
                  bool repeat, Instant now, std::deque<KeyEvent>& queue) {
  PressKey(hold, BrowserPhysicalKey(code), BrowserPcKey(name), BrowserShift(mods), repeat, now,
           queue);
  if (repeat || !hold.AwaitText || (mods & (PageCtrl | PageAlt))) return;
  size_t at = 0;
  // NextUtf8 moves at past one character: "Shift" leaves it at 1 of 5, a two-byte letter at 2 of
  // 2.
  NextUtf8(name, at);
  if (at == name.size()) TypeText(hold, name, now, queue);  // one character, not "Shift"
}
