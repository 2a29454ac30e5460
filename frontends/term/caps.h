// What the terminal can do: colour depth, the sequences for taking over and giving
// back the display, and the key strings, decided from the environment's strings and
// what terminfo says. The decisions are pure functions of those strings; only
// ReadTermCaps looks at the real environment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontends/term/keys.h"
#include "frontends/term/writer.h"

// What terminfo says about TERM, as ReadTerminfo gathers it. Strings are as terminfo
// gives them (padding included); empty when the terminal lacks the capability.
struct TerminfoFacts {
  bool Found = false;  // TERM has an entry
  int Colors = -1;
  bool Rgb = false;  // the RGB or Tc extension: 24-bit colour
  bool Bce = false;
  bool Ech = false;
  bool Csr = false;
  bool Cup = false;                 // the cursor can be placed anywhere
  bool Mouse = false;               // kmous: the terminal reports the mouse as xterm does
  std::string Enter, Leave;         // smcup, rmcup: the alternate screen
  std::string Hide, Show;           // civis, cnorm
  std::string KeypadOn, KeypadOff;  // smkx, rmkx
  std::vector<KeyString> Keys;      // kcuu1, khome, kf1 ... as far as they are set
};

// What the front end uses.
struct TermCaps {
  ColorDepth Depth = ColorDepth::Ansi16;
  bool Erase = false;
  bool EraseChars = false;
  bool Scroll = false;
  bool Placeable = true;   // the cursor can be placed: without it no screen can be drawn
  bool WheelKeys = false;  // ask for the wheel as Up and Down in the alternate screen
  std::string Enter, Leave, Hide, Show, KeypadOn, KeypadOff;
  std::vector<KeyString> Keys;
};

// 24-bit colour where COLORTERM says so or terminfo has RGB, Tc or 2^24 colours; the
// 256-colour palette where terminfo counts 256 (or, with no entry, TERM names it);
// else the 16 ANSI colours.
ColorDepth ChooseColorDepth(std::string_view term, std::string_view colorterm,
                            const TerminfoFacts& facts);

// Everything the front end uses, from the environment's strings and terminfo. A TERM
// with no entry gets the sequences every ANSI terminal of today understands; TERM=dumb,
// or an entry that cannot place the cursor, is not Placeable. A terminal that reports
// the mouse as xterm does is asked to send the wheel as Up and Down keys in the
// alternate screen (its alternate-scroll mode), which takes no mouse selection away.
TermCaps ChooseCaps(std::string_view term, std::string_view colorterm, const TerminfoFacts& facts);

// A terminfo string without its padding ("$<5>"), which only a real terminal line
// discipline of old needed and which would otherwise be printed.
std::string WithoutPadding(std::string_view text);

// The bytes that take over the display: alternate screen, keypad mode, the wheel as
// keys, cursor hidden, no scroll region, default colours, screen cleared.
std::string TakeOverBytes(const TermCaps& caps);

// The bytes that give the display back on every way out: no scroll region, default
// colours, keypad mode and the wheel as keys off, cursor shown, the normal screen back.
std::string GiveBackBytes(const TermCaps& caps);

// The terminfo key capability names and the keys they stand for.
struct KeyCapName {
  const char* Name;
  uint8_t Scan;
};
extern const KeyCapName KeyCapNames[];
extern const int KeyCapNameCount;

// Reads terminfo for the terminal type term on fd (setupterm); Found false when term is
// null or terminfo has no entry for it.
TerminfoFacts ReadTerminfo(const char* term, int fd);

// The one reader of the real environment: TERM, COLORTERM and terminfo.
TermCaps ReadTermCaps(int fd);
