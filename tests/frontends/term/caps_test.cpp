// The terminal capability decisions, as functions of TERM, COLORTERM and terminfo.
#include "frontends/term/caps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/cases.h"

namespace {

// Builds the facts of a terminfo entry that was found. Found is what sets it apart from a plain
// TerminfoFacts{}, which the tests below pass for a terminal with no entry. Fields not set here
// keep their defaults, so each test turns on just the capabilities it is about.
TerminfoFacts Entry(int colors, bool rgb = false) {
  TerminfoFacts facts;
  facts.Found = true;
  facts.Colors = colors;
  facts.Rgb = rgb;
  return facts;
}

TEST(Caps, ColourDepth) {
  // In: TERM, COLORTERM and what terminfo says; Want: the colour depth.
  using Case = TableCase<std::tuple<std::string_view, std::string_view, TerminfoFacts>, ColorDepth>;
  // The rows fix an order of precedence. COLORTERM wins if it is "truecolor" or "24bit", even over
  // an entry with 8 colours; another value such as "yes" counts for nothing. Next comes the
  // entry's RGB flag, then its colour count, where 8 and -1 both give Ansi16. The name is
  // consulted for "256color" when there is no entry, as with foot-256color.
  const Case cases[] = {
      {{"xterm-256color", "truecolor", Entry(256)}, ColorDepth::Direct},
      {{"xterm-256color", "24bit", Entry(256)}, ColorDepth::Direct},
      {{"xterm-256color", "", Entry(256)}, ColorDepth::Cube256},
      {{"xterm-256color", "yes", Entry(256)}, ColorDepth::Cube256},
      {{"tmux-256color", "", Entry(256)}, ColorDepth::Cube256},
      {{"tmux-256color", "truecolor", Entry(256)}, ColorDepth::Direct},
      {{"xterm-direct", "", Entry(0x1000000, true)}, ColorDepth::Direct},
      {{"xterm-256color", "", Entry(256, true)}, ColorDepth::Direct},  // RGB or Tc in the entry
      {{"xterm", "", Entry(8)}, ColorDepth::Ansi16},
      {{"linux", "", Entry(8)}, ColorDepth::Ansi16},
      {{"linux", "truecolor", Entry(8)}, ColorDepth::Direct},
      {{"vt100", "", Entry(-1)}, ColorDepth::Ansi16},
      {{"foot-256color", "", TerminfoFacts{}}, ColorDepth::Cube256},  // no entry: the name
      {{"mystery", "", TerminfoFacts{}}, ColorDepth::Ansi16},
      {{"", "", TerminfoFacts{}}, ColorDepth::Ansi16},
  };
  EachCase(cases, [](const Case& c) {
    const auto& [term, colorterm, facts] = c.In;
    EXPECT_EQ(ChooseColorDepth(term, colorterm, facts), c.Want);
  });
}

// An unknown terminal gets a full set of ANSI strings instead of empty ones. Keys stays empty,
// which leaves key reading to the decoder's built-in forms.
TEST(Caps, NoEntryGetsTodaysAnsiTerminal) {
  TermCaps caps = ChooseCaps("mystery", "", TerminfoFacts{});
  EXPECT_TRUE(caps.Erase);
  EXPECT_TRUE(caps.Scroll);
  EXPECT_EQ(caps.Enter, "\x1b[?1049h");
  EXPECT_EQ(caps.Leave, "\x1b[?1049l");
  EXPECT_EQ(caps.Show, "\x1b[?25h");
  EXPECT_TRUE(caps.Keys.empty());
}

// The same facts, a scroll region but no bce, go in under two names, so the name alone makes the
// difference: Erase is off for screen and on for tmux. Setting Bce then turns it on for screen
// too.
TEST(Caps, EraseFollowsBceExceptUnderTmux) {
  TerminfoFacts screen = Entry(256);
  screen.Csr = true;
  EXPECT_FALSE(ChooseCaps("screen-256color", "", screen).Erase);
  EXPECT_TRUE(ChooseCaps("tmux-256color", "", screen).Erase);
  EXPECT_TRUE(ChooseCaps("tmux-256color", "", screen).EraseChars);
  screen.Bce = true;
  EXPECT_TRUE(ChooseCaps("screen-256color", "", screen).Erase);
  // This entry was found but has no Csr, so scrolling is off, whereas a missing entry gets it by
  // default.
  EXPECT_FALSE(ChooseCaps("dumb", "", Entry(-1)).Scroll);
}

// Terminfo marks delays as $<n>, with an optional / or *, for tputs to interpret. Sent as they
// stand they would show up as text. A dollar sign without the bracket is ordinary output and must
// survive.
TEST(Caps, PaddingIsLeftOut) {
  EXPECT_EQ(WithoutPadding("\x1b[K$<3>"), "\x1b[K");
  EXPECT_EQ(WithoutPadding("\x1b[H$<5/>\x1b[J"), "\x1b[H\x1b[J");
  EXPECT_EQ(WithoutPadding("$5"), "$5");
  TerminfoFacts vt100 = Entry(-1);
  vt100.KeypadOn = "\x1b[?1h\x1b=$<2>";
  EXPECT_EQ(ChooseCaps("vt100", "", vt100).KeypadOn, "\x1b[?1h\x1b=");
}

TEST(Caps, OnlyEscapeKeyStringsAreKept) {
  TerminfoFacts facts = Entry(8);
  facts.Keys = {{"\x1bOA", KeyEvent{0, ScanUp, false}},
                {"\x7f", KeyEvent{0, ScanDel, false}},  // would take Backspace away
                {"\x08", KeyEvent{0, ScanLeft, false}}};
  // The decoder tries these strings before its own rules, so a single control byte in the list
  // would override the plain key of that byte.
  TermCaps caps = ChooseCaps("odd", "", facts);
  ASSERT_EQ(caps.Keys.size(), 1u);
  EXPECT_EQ(caps.Keys[0].Text, "\x1bOA");
}

TEST(Caps, GivingBackUndoesTakingOver) {
  TerminfoFacts facts = Entry(256);
  facts.Csr = true;
  facts.Enter = "\x1b[?1049h";
  facts.Leave = "\x1b[?1049l";
  facts.Hide = "\x1b[?25l";
  facts.Show = "\x1b[?12l\x1b[?25h";
  facts.KeypadOn = "\x1b[?1h\x1b=";
  facts.KeypadOff = "\x1b[?1l\x1b>";
  TermCaps caps = ChooseCaps("xterm-256color", "", facts);
  // Entering the alternate screen comes first, so the clear at the end cannot wipe the normal one.
  // Colours are reset before the clear because a bce terminal erases in the current background.
  EXPECT_EQ(TakeOverBytes(caps), "\x1b[?1049h\x1b[?1h\x1b=\x1b[?25l\x1b[r\x1b[0m\x1b[H\x1b[2J");
  // The normal screen comes back last, with colours and cursor already reset.
  EXPECT_EQ(GiveBackBytes(caps), "\x1b[r\x1b[0m\x1b[?1l\x1b>\x1b[?12l\x1b[?25h\x1b[?1049l");
}

TEST(Caps, WheelAsKeysWhereTheTerminalReportsTheMouse) {
  TerminfoFacts facts = Entry(256);
  facts.Cup = true;
  facts.Mouse = true;
  TermCaps caps = ChooseCaps("xterm-256color", "", facts);
  // Enter, Hide and the keypad strings are empty in this entry and stay empty: the ANSI defaults
  // do not fill gaps in an entry that was found. Without Csr there is no region reset either.
  EXPECT_EQ(TakeOverBytes(caps), "\x1b[?1007h\x1b[0m\x1b[H\x1b[2J");
  EXPECT_EQ(GiveBackBytes(caps), "\x1b[0m\x1b[?1007l");
  // No mouse in the entry (the Linux console), or no entry at all: not asked for.
  facts.Mouse = false;
  EXPECT_FALSE(ChooseCaps("linux", "", facts).WheelKeys);
  EXPECT_FALSE(ChooseCaps("mystery", "", TerminfoFacts{}).WheelKeys);
}

TEST(Caps, ATerminalThatCannotPlaceTheCursorIsRefused) {
  TerminfoFacts addressable = Entry(8);
  addressable.Cup = true;
  using Case = TableCase<std::pair<std::string_view, TerminfoFacts>, bool>;  // Want: placeable
  // With an entry, cup decides. Without one the terminal is presumed placeable, unless it is named
  // dumb.
  const Case cases[] = {
      {{"xterm", addressable}, true},
      {{"dumb", Entry(-1)}, false},          // terminfo's dumb has no cursor addressing
      {{"dumb", TerminfoFacts{}}, false},    // nor without an entry
      {{"glasstty", Entry(-1)}, false},      // an entry without cup
      {{"mystery", TerminfoFacts{}}, true},  // unknown: today's ANSI fallback
      {{"", TerminfoFacts{}}, true},
  };
  EachCase(cases, [](const Case& c) {
    EXPECT_EQ(ChooseCaps(c.In.first, "", c.In.second).Placeable, c.Want);
  });
}

// Needs xterm-256color in the terminfo database of the machine that runs the test.
TEST(Caps, ReadsTheInstalledTerminfo) {
  TerminfoFacts facts = ReadTerminfo("xterm-256color", -1);
  ASSERT_TRUE(facts.Found);
  EXPECT_EQ(facts.Colors, 256);
  EXPECT_TRUE(facts.Bce);
  EXPECT_TRUE(facts.Csr);
  EXPECT_TRUE(facts.Cup);
  EXPECT_TRUE(facts.Mouse);
  // Just the first eight bytes are compared, the length of this sequence, since some databases
  // append more to it.
  EXPECT_EQ(facts.Enter.substr(0, 8), "\x1b[?1049h");
  bool up = false;
  for (const KeyString& k : facts.Keys) up = up || (k.Key.Scan == ScanUp && k.Text == "\x1bOA");
  EXPECT_TRUE(up);
  EXPECT_EQ(facts.Keys.size(), static_cast<size_t>(KeyCapNameCount));
}

}  // namespace
