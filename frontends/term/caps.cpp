// Terminal capabilities: the pure decisions, then the one reader of terminfo and the
// environment.
#include "frontends/term/caps.h"

#include <term.h>

#include <cstdlib>

namespace {

// xterm's alternate-scroll mode: in the alternate screen the wheel sends Up and Down
// keys, and selection with the mouse stays the terminal's. Terminals without it ignore
// the request, as they ignore every private mode they do not know.
constexpr const char* WheelKeysOn = "\x1b[?1007h";
constexpr const char* WheelKeysOff = "\x1b[?1007l";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A string capability, or empty when the terminal lacks it (terminfo answers null for
// absent and -1 for a name that is not a string).
std::string StringCap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

const KeyCapName KeyCapNames[] = {
    {"kcuu1", ScanUp},   {"kcud1", ScanDown}, {"kcub1", ScanLeft}, {"kcuf1", ScanRight},
    {"khome", ScanHome}, {"kend", ScanEnd},   {"kpp", ScanPgUp},   {"knp", ScanPgDn},
    {"kich1", ScanIns},  {"kdch1", ScanDel},  {"kf1", ScanF1},     {"kf2", ScanF1 + 1},
    {"kf3", ScanF1 + 2}, {"kf4", ScanF1 + 3}, {"kf5", ScanF1 + 4}, {"kf6", ScanF1 + 5},
    {"kf7", ScanF1 + 6}, {"kf8", ScanF1 + 7}, {"kf9", ScanF1 + 8}, {"kf10", ScanF1 + 9},
    {"kf11", ScanF11},   {"kf12", ScanF12},
};
const int KeyCapNameCount = sizeof KeyCapNames / sizeof KeyCapNames[0];

ColorDepth ChooseColorDepth(std::string_view term, std::string_view colorterm,
                            const TerminfoFacts& facts) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColorDepth::Direct;
  if (facts.Found) {
    if (facts.Rgb || facts.Colors >= 0x1000000) return ColorDepth::Direct;
    if (facts.Colors >= 256) return ColorDepth::Cube256;
    return ColorDepth::Ansi16;
  }
  if (term.find("256color") != std::string_view::npos) return ColorDepth::Cube256;
  return ColorDepth::Ansi16;
}

std::string WithoutPadding(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t end = text.find('>', i + 2);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

TermCaps ChooseCaps(std::string_view term, std::string_view colorterm, const TerminfoFacts& facts) {
  TermCaps caps;
  caps.Depth = ChooseColorDepth(term, colorterm, facts);
  caps.Placeable = term != "dumb" && (!facts.Found || facts.Cup);
  if (!facts.Found) {
    caps.Erase = caps.EraseChars = caps.Scroll = true;
    caps.Enter = "\x1b[?1049h";
    caps.Leave = "\x1b[?1049l";
    caps.Hide = "\x1b[?25l";
    caps.Show = "\x1b[?25h";
    return caps;
  }
  // tmux erases in the current background and knows ech, though its description
  // leaves both out (it keeps the entry close to screen's, which did neither).
  bool tmux = StartsWith(term, "tmux");
  caps.Erase = facts.Bce || tmux;
  caps.EraseChars = facts.Ech || tmux;
  caps.Scroll = facts.Csr;
  caps.WheelKeys = facts.Mouse;
  caps.Enter = WithoutPadding(facts.Enter);
  caps.Leave = WithoutPadding(facts.Leave);
  caps.Hide = WithoutPadding(facts.Hide);
  caps.Show = WithoutPadding(facts.Show);
  caps.KeypadOn = WithoutPadding(facts.KeypadOn);
  caps.KeypadOff = WithoutPadding(facts.KeypadOff);
  for (const KeyString& k : facts.Keys) {
    if (k.Text.size() >= 2 && k.Text[0] == '\x1b') caps.Keys.push_back(k);
  }
  return caps;
}

std::string TakeOverBytes(const TermCaps& caps) {
  std::string out = caps.Enter + caps.KeypadOn + caps.Hide;
  if (caps.WheelKeys) out += WheelKeysOn;
  if (caps.Scroll) out += "\x1b[r";
  out += "\x1b[0m\x1b[H\x1b[2J";
  return out;
}

std::string GiveBackBytes(const TermCaps& caps) {
  std::string out;
  if (caps.Scroll) out += "\x1b[r";
  out += "\x1b[0m";
  if (caps.WheelKeys) out += WheelKeysOff;
  out += caps.KeypadOff + caps.Show + caps.Leave;
  return out;
}

TerminfoFacts ReadTerminfo(const char* term, int fd) {
  TerminfoFacts facts;
  int error = 0;
  if (term == nullptr || setupterm(term, fd, &error) != 0) return facts;
  facts.Found = true;
  facts.Colors = tigetnum("colors");
  facts.Rgb = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || tigetflag("Tc") > 0;
  facts.Bce = tigetflag("bce") > 0;
  facts.Ech = !StringCap("ech").empty();
  facts.Csr = !StringCap("csr").empty();
  facts.Cup = !StringCap("cup").empty();
  facts.Mouse = !StringCap("kmous").empty();
  facts.Enter = StringCap("smcup");
  facts.Leave = StringCap("rmcup");
  facts.Hide = StringCap("civis");
  facts.Show = StringCap("cnorm");
  facts.KeypadOn = StringCap("smkx");
  facts.KeypadOff = StringCap("rmkx");
  for (int i = 0; i < KeyCapNameCount; ++i) {
    std::string text = StringCap(KeyCapNames[i].Name);
    if (!text.empty()) facts.Keys.push_back({text, KeyEvent{0, KeyCapNames[i].Scan, false}});
  }
  return facts;
}

TermCaps ReadTermCaps(int fd) {
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  return ChooseCaps(term ? term : "", colorterm ? colorterm : "", ReadTerminfo(term, fd));
}
