// The terminal's key decoder, fed from strings with explicit times.
#include "frontends/term/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cases.h"

namespace {

// A key as a word: a printable byte as itself, another byte as #n, an extended key by
// its name (or scan n), Break and Suspend by name.
std::string Describe(const DecodedKey& d) {
  if (d.Suspend) return "Suspend";
  const KeyEvent& k = d.Key;
  if (k.Break) return "Break";
  if (k.Ascii != 0) {
    if (k.Ascii > 32 && k.Ascii < 127) return std::string(1, static_cast<char>(k.Ascii));
    return "#" + std::to_string(k.Ascii);
  }
  switch (k.Scan) {
    case ScanUp:
      return "Up";
    case ScanDown:
      return "Down";
    case ScanLeft:
      return "Left";
    case ScanRight:
      return "Right";
    case ScanHome:
      return "Home";
    case ScanEnd:
      return "End";
    case ScanPgUp:
      return "PgUp";
    case ScanPgDn:
      return "PgDn";
    case ScanIns:
      return "Ins";
    case ScanDel:
      return "Del";
    case ScanF11:
      return "F11";
    case ScanF12:
      return "F12";
    case ScanShiftTab:
      return "ShiftTab";
    default:
      if (k.Scan >= ScanF1 && k.Scan < ScanF1 + 10) return "F" + std::to_string(k.Scan - 58);
      return "scan" + std::to_string(k.Scan);
  }
}

std::string Drain(KeyDecoder& decoder) {
  std::string out;
  DecodedKey key;
  while (TakeKey(decoder, key)) out += (out.empty() ? "" : " ") + Describe(key);
  return out;
}

// Feeds bytes at time 0, lets any wait run out, and describes the keys.
std::string Decode(std::string_view bytes, std::vector<KeyString> strings = {}) {
  KeyDecoder decoder;
  decoder.Strings = std::move(strings);
  FeedKeys(decoder, bytes, 0);
  KeyTimeout(decoder, EscWaitMicros);
  return Drain(decoder);
}

using Case = TableCase<std::string_view, std::string_view>;  // the bytes, the keys read

void Check(const std::vector<Case>& cases) {
  EachCase(cases, [](const Case& c) { EXPECT_EQ(Decode(c.In), c.Want); });
}

TEST(KeyDecoder, CsiForms) {
  Check({
      {"\x1b[A", "Up"},    {"\x1b[B", "Down"},    {"\x1b[C", "Right"}, {"\x1b[D", "Left"},
      {"\x1b[H", "Home"},  {"\x1b[F", "End"},     {"\x1b[1~", "Home"}, {"\x1b[2~", "Ins"},
      {"\x1b[3~", "Del"},  {"\x1b[4~", "End"},    {"\x1b[5~", "PgUp"}, {"\x1b[6~", "PgDn"},
      {"\x1b[7~", "Home"}, {"\x1b[8~", "End"},    {"\x1b[11~", "F1"},  {"\x1b[12~", "F2"},
      {"\x1b[13~", "F3"},  {"\x1b[14~", "F4"},    {"\x1b[15~", "F5"},  {"\x1b[17~", "F6"},
      {"\x1b[18~", "F7"},  {"\x1b[19~", "F8"},    {"\x1b[20~", "F9"},  {"\x1b[21~", "F10"},
      {"\x1b[23~", "F11"}, {"\x1b[24~", "F12"},   {"\x1b[[A", "F1"},   {"\x1b[[E", "F5"},
      {"\x1b[1;5A", "Up"}, {"\x1b[5;2~", "PgUp"}, {"\x1b[1;2P", "F1"}, {"\x1b[Z", "ShiftTab"},
  });
}

TEST(KeyDecoder, Ss3Forms) {
  Check({
      {"\x1bOA", "Up"},
      {"\x1bOB", "Down"},
      {"\x1bOC", "Right"},
      {"\x1bOD", "Left"},
      {"\x1bOH", "Home"},
      {"\x1bOF", "End"},
      {"\x1bOP", "F1"},
      {"\x1bOQ", "F2"},
      {"\x1bOR", "F3"},
      {"\x1bOS", "F4"},
      {"\x1bO5P", "F1"},
      {"\x1bOp", "0"},
      {"\x1bOy", "9"},
      {"\x1bOM", "#13"},
      {"\x1bOk", "+"},
  });
}

TEST(KeyDecoder, SingleBytes) {
  Check({
      {"a", "a"},
      {"\t", "#9"},
      {"\r", "#13"},
      {"\n", "#10"},
      {"\x7f", "#8"},
      {"\x08", "#8"},
      {"\x03", "Break"},
      {"\x1a", "Suspend"},
      {std::string_view("\0", 1), "scan3"},
      {"\x01", "#1"},
      {" ", "#32"},
      {"ab\x1b[Ac", "a b Up c"},
  });
}

TEST(KeyDecoder, EscAndAlt) {
  Check({
      {"\x1b", "#27"},
      {"\x1b\x1b", "#27 #27"},
      {"\x1b\x1b[A", "#27 Up"},  // Esc pressed just before an arrow
      {"\x1b\x1bOB", "#27 Down"},
      {"\x1bx", "scan45"},  // Alt-X, as the BIOS gives it
      {"\x1bX", "scan45"},
      {"\x1b"
       "1",
       "scan120"},
      {"\x1b\r", "#27 #13"},
      {"\x1b[", "#27 ["},  // Alt-[ : no key of its own
      {"\x1bO", "scan24"},
  });
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  Check({
      {"\xc3\xa9", "#130"},      // é
      {"\xc3\xbc", "#129"},      // ü
      {"\xe2\x96\x91", "#176"},  // ░
      {"\xe2\x98\xba", "#1"},    // ☺
      {"\xc2\xa0", "#255"},      // no-break space
      {"\xe2\x82\xac", ""},      // € has no byte
      {"\xe2\x86\x92", "#26"},   // → is byte 26 but typed, so no suspend
      {"\xff", ""},              // never a UTF-8 byte
      {"\xc3", ""},              // cut short
      {"\xc3"
       "a",
       "a"},                 // broken off by a plain byte
      {"\xe0\x80\xaf", ""},  // overlong
      {"\xed\xa0\x80", ""},  // surrogate
      {"x\xc3\xa9y", "x #130 y"},
  });
  // A start that no byte can make a character waits for nothing; a cut one waits.
  KeyDecoder decoder;
  FeedKeys(decoder, "\xe0\x80", 0);
  EXPECT_EQ(KeyWaitEnd(decoder), Forever);
  FeedKeys(decoder, "\xf0\x9f\x98", 0);
  EXPECT_EQ(KeyWaitEnd(decoder), EscWaitMicros);
}

TEST(KeyDecoder, DropsSequencesThatAreNoKeys) {
  Check({
      {"\x1b[<0;10;5M", ""},  // a mouse report
      {"\x1b[200~", ""},      // paste bracket
      {"\x1b[99~", ""},
      {"\x1b[?1;2c", ""},  // a device report
      {"\x1b[E", ""},      // keypad 5 without Num Lock
      {"\x1b[99~a", "a"},
  });
}

TEST(KeyDecoder, TerminfoStringsComeFirst) {
  std::vector<KeyString> strings = {{"\x1bOx", KeyEvent{0, ScanUp, false}},
                                    {"\x1b[3$", KeyEvent{0, ScanDel, false}}};
  EXPECT_EQ(Decode("\x1bOx", strings), "Up");  // without it: keypad 8
  EXPECT_EQ(Decode("\x1bOx"), "8");
  EXPECT_EQ(Decode("\x1b[3$", strings), "Del");
  EXPECT_EQ(Decode("\x1b[3$"), "#27 [ 3 $");  // never completes: typed keys
}

TEST(KeyDecoder, LoneEscWaitsFiftyMilliseconds) {
  KeyDecoder decoder;
  FeedKeys(decoder, "\x1b", 0);
  EXPECT_EQ(KeyWaitEnd(decoder), 50000);
  KeyTimeout(decoder, 49000);
  EXPECT_EQ(Drain(decoder), "");
  KeyTimeout(decoder, 50000);
  EXPECT_EQ(Drain(decoder), "#27");
  EXPECT_EQ(KeyWaitEnd(decoder), Forever);
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  struct Split {
    std::string_view First;
    std::string_view Second;
    int64_t SecondAt;
    std::string_view Keys;
  };
  const Split splits[] = {
      {"\x1b", "[A", 49000, "Up"},
      {"\x1b", "[A", 50000, "#27 [ A"},  // the wait ran out before the rest came
      {"\x1b[1", "5~", 10000, "F5"},
      {"\x1bO", "P", 49999, "F1"},
      {"\xe2\x96", "\x91", 1000, "#176"},
  };
  for (const Split& s : splits) {
    KeyDecoder decoder;
    FeedKeys(decoder, s.First, 0);
    EXPECT_EQ(Drain(decoder), "");
    FeedKeys(decoder, s.Second, s.SecondAt);
    KeyTimeout(decoder, s.SecondAt + EscWaitMicros);
    EXPECT_EQ(Drain(decoder), s.Keys) << testing::PrintToString(std::string(s.First));
  }
}

TEST(KeyDecoder, WaitCountsFromTheEscThatIsPending) {
  KeyDecoder decoder;
  FeedKeys(decoder, "\x1b[A\x1b", 30000);  // the first Esc began a whole key
  EXPECT_EQ(Drain(decoder), "Up");
  EXPECT_EQ(KeyWaitEnd(decoder), 80000);
  FeedKeys(decoder, "a", 40000);
  EXPECT_EQ(Drain(decoder), "scan30");  // Alt-A
  EXPECT_EQ(KeyWaitEnd(decoder), Forever);
}

}  // namespace
