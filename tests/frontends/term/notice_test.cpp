// The notice of a terminal too small for the screen: wrapped to the width, nothing lost.
#include "frontends/term/notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cases.h"

namespace {

int Chars(const std::string& s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(Notice, WrapsToTheWidthAndLosesNothing) {
  // In: the terminal's columns and rows; Want: the notice's lines.
  using Case = TableCase<std::pair<int, int>, std::vector<std::string>>;
  const Case cases[] = {
      {{80, 24},
       {"zelview needs a terminal of at least 80×25 characters;",
        "this one has 80×24. Enlarge it to go on."}},
      {{40, 10},
       {"zelview needs a terminal of at least", "80×25 characters;",
        "this one has 40×10. Enlarge it to go", "on."}},
      {{20, 10},
       {"zelview needs a", "terminal of at", "least 80×25", "characters;", "this one has 20×10.",
        "Enlarge it to go", "on."}},
      {{20, 3}, {"zelview needs a", "terminal of at", "least 80×25"}},  // what fits
      {{8, 12},
       {"zelview", "needs a", "termina", "l of at", "least", "80×25", "charact", "ers;", "this",
        "one has", "8×12.", "Enlarge"}},
  };
  EachCase(cases, [](const Case& c) {
    const auto& [cols, rows] = c.In;
    std::vector<std::string> lines = NoticeLines(cols, rows);
    EXPECT_EQ(lines, c.Want);
    for (const std::string& line : lines) EXPECT_LT(Chars(line), cols) << line;
  });
}

}  // namespace
