// `zelview --help`, `-h` and `--version`, and the real file of such a name that is
// still viewed.
#include "shell/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_text.h"

namespace {

TEST(Usage, AnsweredOnlyForOneWordThatNamesNoFile) {
  TempDir dir;
  InDirectory in(dir.Path);
  std::string help = UsageAnswer({"--help"});
  EXPECT_EQ(help.rfind("usage: zelview [FILE]\n", 0), 0u) << help;
  for (const char* part :
       {"zelview-window [FILE]", "ZELVIEW_MEMORY", "ZELVIEW_CHARSET", "ZELVIEW_CODEPAGE",
        "ZELVIEW_LASTDIR", "COLORTERM", "ZELVIEW_FONT", "Exit status", "lister", "viewer",
        "info page", "colours", "help", "prompts", "Ctrl-C", "255"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  // What each prompt starts on, as the dialogs do it: the search field empty.
  std::string flat;
  for (char c : help) {
    if (c == ' ' || c == '\n') {
      if (!flat.empty() && flat.back() != ' ') flat += ' ';
    } else {
      flat += c;
    }
  }
  EXPECT_NE(flat.find("the mask (M) and tab (Tab) fields start with the old text"),
            std::string::npos);
  EXPECT_NE(flat.find("the search field (S) starts empty"), std::string::npos);
  EXPECT_EQ(UsageAnswer({"-h"}), help);
  std::string version = UsageAnswer({"--version"});
  EXPECT_EQ(version.rfind("zelview ", 0), 0u);
  EXPECT_EQ(version.back(), '\n');

  const std::vector<std::vector<std::string>> none = {{},         {"--help", "x"}, {"-help"},
                                                      {"--HELP"}, {"-v"},          {"story.zel"}};
  for (const auto& words : none) EXPECT_EQ(UsageAnswer(words), "") << words.size();
  // A real file of that name is viewed, as one word always was.
  dir.Write("--help", "a file\r\n");
  dir.Write("--version", "another\r\n");
  EXPECT_EQ(UsageAnswer({"--help"}), "");
  EXPECT_EQ(UsageAnswer({"--version"}), "");
  EXPECT_EQ(UsageAnswer({"-h"}), help);
}

}  // namespace
