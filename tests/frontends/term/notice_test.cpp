// The notice of a terminal too small for the screen: wrapped to the width, nothing lost.
#include "frontends/term/notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Chars(const std::string& s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(Notice, WrapsToTheWidthAndLosesNothing) {
  struct Case {
    int Cols, Rows;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {80,
       24,
       {"zelview needs a terminal of at least 80×25 characters;",
        "this one has 80×24. Enlarge it to go on."}},
      {40,
       10,
       {"zelview needs a terminal of at least", "80×25 characters;",
        "this one has 40×10. Enlarge it to go", "on."}},
      {20,
       10,
       {"zelview needs a", "terminal of at", "least 80×25", "characters;", "this one has 20×10.",
        "Enlarge it to go", "on."}},
      {20, 3, {"zelview needs a", "terminal of at", "least 80×25"}},  // what fits
      {8,
       12,
       {"zelview", "needs a", "termina", "l of at", "least", "80×25", "charact", "ers;", "this",
        "one has", "8×12.", "Enlarge"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = NoticeLines(c.Cols, c.Rows);
    EXPECT_EQ(lines, c.Lines) << c.Cols << "x" << c.Rows;
    for (const std::string& line : lines) EXPECT_LT(Chars(line), c.Cols) << line;
  }
}

}  // namespace
