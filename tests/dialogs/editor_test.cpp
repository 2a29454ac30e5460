// The line editor through its key loop: a table of texts, keys and what the field shows.
#include "dialogs/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "tests/support/cases.h"
#include "tests/support/popup.h"

namespace {

constexpr uint8_t Home = 71, Left = 75, Right = 77, End = 79, Del = 83;

// In: what the case is, in words, the text it starts with, the field's width and
// maximum length, and the keys (Enter is added at the end). Want: the text afterwards,
// what the field's cells show and the cursor's column (the field starts in column 40).
using EditCase = TableCase<std::tuple<std::string, std::string, int, int, std::vector<Key>>,
                           std::tuple<std::string, std::string, int>>;

std::vector<Key> Typed(const std::string& s) {
  std::vector<Key> keys;
  for (char c : s) keys.push_back(Plain(c));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EditLine, Cases) {
  const std::vector<EditCase> cases = {
      {{"empty field", "", 12, 12, {}}, {"", "            ", 40}},
      {{"typing", "", 12, 12, Typed("ABC")}, {"ABC", "ABC         ", 43}},
      {{"home then insert", "", 12, 12, Typed("ABC") + std::vector<Key>{Ext(Home), Plain('X')}},
       {"XABC", "XABC        ", 41}},
      {{"insert in front of a given text", "*.ZEL", 12, 12, Typed("A")},
       {"A*.ZEL", "A*.ZEL      ", 41}},
      {{"a thirteenth character is dropped", "", 12, 12, Typed("abcdefghijklm")},
       {"abcdefghijkl", "abcdefghijkl", 52}},
      {{"nothing to remove or pass",
        "ab",
        12,
        12,
        {Plain(8), Ext(Left), Ext(End), Ext(Del), Ext(Right)}},
       {"ab", "ab          ", 42}},
      {{"backspace and delete", "abcd", 12, 12, {Ext(Right), Ext(Right), Plain(8), Ext(Del)}},
       {"ad", "ad          ", 41}},
      {{"control codes are ignored", "", 12, 12, {Plain(1), Plain(9), Plain(31), Plain('x')}},
       {"x", "x           ", 41}},
      {{"text longer than the field opens at its start", "255", 2, 2, {}}, {"255", "25", 40}},
      {{"and refuses printable keys", "255", 2, 2, Typed("7")}, {"255", "25", 40}},
      {{"End shows its end", "255", 2, 2, {Ext(End)}}, {"255", "55", 42}},
      {{"Right after End returns to the start", "255", 2, 2, {Ext(End), Ext(Right)}},
       {"255", "25", 43}},
      {{"after a deletion there is room", "255", 2, 2, {Ext(Del), Ext(Del), Plain('4')}},
       {"45", "45", 41}},
  };
  EachCase(cases, [](const EditCase& c) {
    const auto& [name, start, width, max, keys] = c.In;
    const auto& [after, field, cursor_col] = c.Want;
    PatternScreen();
    SetForeground(15);
    SetBackground(0);
    MoveCursor(40, 13);
    Text255 text;
    text.Assign(start);
    ASSERT_TRUE(
        RunKeys(keys + std::vector<Key>{Plain(13)}, [&] { EditLine(width, max, text, ' '); }));
    EXPECT_EQ(std::string(text.View()), after);
    EXPECT_EQ(VideoRowBytes(13).substr(39, static_cast<size_t>(width)), field);
    EXPECT_EQ(CursorCol(), cursor_col);
    EXPECT_EQ(VideoAttr(40, 13), 0x0F);
  });
}

TEST(EditLine, EscKeepsTheEditsAndAnExtendedThirteenEnds) {
  PatternScreen();
  MoveCursor(40, 13);
  Text255 text;
  ASSERT_TRUE(RunKeys({Plain('q'), Plain(27)}, [&] { EditLine(12, 12, text, ' '); }));
  EXPECT_EQ(std::string(text.View()), "q");
  ASSERT_TRUE(RunKeys({Plain('r'), Ext(13)}, [&] { EditLine(12, 12, text, ' '); }));
  EXPECT_EQ(std::string(text.View()), "rq");
}

TEST(EditLine, ScrollingFieldKeepsTheCursorInside) {
  // A field narrower than its maximum scrolls with the cursor; every step keeps the text
  // from the first shown character and the cursor within the field.
  PatternScreen();
  MoveCursor(10, 5);
  Text255 text;
  std::vector<Key> keys = Typed("abcdefghijklmnopqrst");
  ASSERT_TRUE(RunKeys(keys + std::vector<Key>{Plain(13)}, [&] { EditLine(8, 30, text, '.'); }));
  EXPECT_EQ(std::string(text.View()), "abcdefghijklmnopqrst");
  EXPECT_GE(CursorCol(), 10);
  EXPECT_LE(CursorCol(), 17);
  EXPECT_EQ(VideoRowBytes(5).substr(9, 8).back(), '.');  // a free cell right of the cursor
}

}  // namespace
