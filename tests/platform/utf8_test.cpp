// The UTF-8 decoder at every edge of the well-formed ranges, whole and fed byte by byte,
// and the safe form of messages.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/cases.h"

namespace {

// "E0 A0 80" as bytes.
std::string Bytes(const char* hex) {
  std::string out;
  unsigned b;
  int used;
  while (std::sscanf(hex, " %2x%n", &b, &used) == 1) {
    out += static_cast<char>(b);
    hex += used;
  }
  return out;
}

std::string Hex(char32_t u) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(u));
  return text;
}

// The whole text through NextUtf8: each code point in hex, "?" for each NotUtf8.
std::string Whole(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t u = NextUtf8(text, i);
    EXPECT_EQ(i, u == NotUtf8 ? at + 1 : at + (u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4));
    out += (out.empty() ? "" : " ") + (u == NotUtf8 ? std::string("?") : Hex(u));
  }
  return out;
}

// The text fed one byte at a time, as the loader and the key reader feed it: each code
// point in hex, "?" for each run of bytes that ended as no character, and "..." when a
// character is still open at the end.
std::string Streamed(const std::string& text) {
  std::string out;
  auto say = [&](const std::string& what) { out += (out.empty() ? "" : " ") + what; };
  Utf8Decoder d;
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    bool again;
    int c = FeedUtf8(d, b, again);
    if (c == Utf8Bad) {
      say("?");
      c = again ? FeedUtf8(d, b, again) : Utf8Open;
      if (c == Utf8Bad) say("?");
    }
    if (c >= 0) say(Hex(static_cast<char32_t>(c)));
  }
  if (d.Need > 0) say("...");
  return out;
}

TEST(Utf8, EveryEdgeOfTheWellFormedRanges) {
  struct Case {
    const char* Name;
    const char* Bytes;
    const char* Whole;     // "?" for every byte that is no character
    const char* Streamed;  // "?" for every run that ended as none
  };
  const std::vector<Case> cases = {
      {"ASCII, NUL and DEL", "41 00 7F", "41 0 7F", "41 0 7F"},
      {"lowest and highest two-byte", "C2 80 DF BF", "80 7FF", "80 7FF"},
      {"C0 and C1 lead only overlong forms", "C0 AF C1 BF", "? ? ? ?", "? ? ? ?"},
      {"lowest three-byte, after E0", "E0 A0 80", "800", "800"},
      {"E0 80-9F is overlong", "E0 9F BF", "? ? ?", "? ? ?"},
      {"E0 80 is overlong", "E0 80 AF", "? ? ?", "? ? ?"},
      {"highest below the surrogates", "ED 9F BF", "D7FF", "D7FF"},
      {"first surrogate", "ED A0 80", "? ? ?", "? ? ?"},
      {"last surrogate", "ED BF BF", "? ? ?", "? ? ?"},
      {"first after the surrogates", "EE 80 80", "E000", "E000"},
      {"highest three-byte", "EF BF BF", "FFFF", "FFFF"},
      {"lowest four-byte, after F0", "F0 90 80 80", "10000", "10000"},
      {"F0 80-8F is overlong", "F0 8F BF BF", "? ? ? ?", "? ? ? ?"},
      {"highest code point", "F4 8F BF BF", "10FFFF", "10FFFF"},
      {"F4 90 is past U+10FFFF", "F4 90 80 80", "? ? ? ?", "? ? ? ?"},
      {"F5-FF lead nothing", "F5 80 FF FE", "? ? ? ?", "? ? ? ?"},
      {"stray continuation bytes", "80 BF 41", "? ? 41", "? ? 41"},
      {"a character cut by ASCII", "E2 82 41", "? ? 41", "? 41"},
      {"a character cut by another's lead", "E2 C3 A9", "? E9", "? E9"},
      {"a four-byte cut after three", "F0 9F 98 7A", "? ? ? 7A", "? 7A"},
      {"cut by the end of the text", "41 F0 9F 98", "41 ? ? ?", "41 ..."},
      {"a byte-order mark is a character", "EF BB BF 41", "FEFF 41", "FEFF 41"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Whole(Bytes(c.Bytes)), c.Whole) << c.Name;
    EXPECT_EQ(Streamed(Bytes(c.Bytes)), c.Streamed) << c.Name;
  }
}

// Every code point encodes and decodes back, and none of the surrogates encodes to
// bytes the decoder takes.
TEST(Utf8, EveryCodePointRoundTrips) {
  for (char32_t u = 0; u <= 0x10FFFF; ++u) {
    std::string text;
    AppendUtf8(text, u);
    size_t i = 0;
    char32_t back = NextUtf8(text, i);
    bool surrogate = u >= 0xD800 && u <= 0xDFFF;
    ASSERT_EQ(back, surrogate ? NotUtf8 : u) << Hex(u);
    ASSERT_EQ(i, surrogate ? 1u : text.size()) << Hex(u);
  }
}

TEST(Utf8, MessagesHoldNoControlCharacter) {
  // In: the message's text; Want: how it is shown.
  using Case = TableCase<std::string, std::string>;
  const std::vector<Case> cases = {
      {"caf\xC3\xA9.zel", "caf\xC3\xA9.zel"},  // é is kept, its bytes 80h-BFh too
      {"\xE2\x94\x80", "\xE2\x94\x80"},
      {"a\x1B]2;x\x07", "a?]2;x?"},
      {"del\x7F", "del?"},
      {"raw\x9B"
       "31m",
       "raw?31m"},  // CSI to an 8-bit terminal
      {"enc\xC2\x9B"
       "31m",
       "enc?31m"},  // the same, encoded: one character, one "?"
      {"nel\xC2\x85", "nel?"},
      {"a\xC0\xAF"
       "b",
       "a??b"},  // an overlong "/" is no "/"
      {std::string("nul\0cut", 7), "nul?cut"},
      {"cut\xE2\x82", "cut??"},
  };
  EachCase(cases, [](const Case& c) { EXPECT_EQ(MessageText(c.In), c.Want); });
}

}  // namespace
