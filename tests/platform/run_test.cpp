// A run's decisions over plain strings: the command words and the settings; and a run
// of whatever entry it is handed.
#include "platform/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "platform/pc.h"
#include "tests/support/cases.h"

namespace {

std::vector<std::string> Heard;

void EndsWithSeven(const std::vector<std::string>& words) {
  Heard = words;
  EndProgram(7, "report\n", "detail\n");
}

void Returns(const std::vector<std::string>& words) {
  Heard = words;
}

TEST(Run, RunsTheEntryItIsHanded) {
  HeadlessReset();
  EXPECT_EQ(RunProgram(EndsWithSeven, {"a", "b"}), 7);
  EXPECT_EQ(Heard, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Headless.Closed);
  EXPECT_EQ(Headless.Stdout, "report\n");
  EXPECT_EQ(Headless.Stderr, "detail\n");
  // An entry that returns ends the run as a normal end does.
  HeadlessReset();
  EXPECT_EQ(RunProgram(Returns, {"c"}), 0);
  EXPECT_EQ(Heard, (std::vector<std::string>{"c"}));
  EXPECT_TRUE(Headless.Closed);
}

TEST(Run, CommandWords) {
  std::vector<std::string> args = {"zelview", "", " ", "a b", "\t", "x"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(CommandWords(static_cast<int>(argv.size()), argv.data()),
            (std::vector<std::string>{"a b", "x"}));
}

TEST(Run, SettingsFromTheEnvironmentsStrings) {
  // In: ZELVIEW_MEMORY and ZELVIEW_LASTDIR (null: unset); Want: the cap and the file.
  using Case = TableCase<std::pair<const char*, const char*>, std::pair<size_t, std::string>>;
  const Case cases[] = {
      {{nullptr, nullptr}, {DefaultHeapCap, ""}},
      {{"64K", nullptr}, {size_t{64} << 10, ""}},
      {{"2G", "/tmp/last"}, {size_t{2} << 30, "/tmp/last"}},
      {{"", ""}, {DefaultHeapCap, ""}},
      {{"lots", nullptr}, {DefaultHeapCap, ""}},  // not a size: ignored
      {{"0", nullptr}, {DefaultHeapCap, ""}},
      {{"18446744073709547521", nullptr}, {DefaultHeapCap, ""}},  // past the last page
  };
  EachCase(cases, [](const Case& c) {
    RunSettings got = RunSettingsFrom(c.In.first, c.In.second);
    EXPECT_EQ(got.HeapCap, c.Want.first);
    EXPECT_EQ(got.LastDirFile, c.Want.second);
    EXPECT_EQ(got.Charset, "");
  });
  EXPECT_EQ(RunSettingsFrom(nullptr, nullptr, "UTF-8").Charset, "UTF-8");
}

}  // namespace
