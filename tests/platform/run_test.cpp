// A run's decisions over plain strings: the command words and the settings.
#include "platform/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Run, CommandWords) {
  std::vector<std::string> args = {"zelview", "", " ", "a b", "\t", "x"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(CommandWords(static_cast<int>(argv.size()), argv.data()),
            (std::vector<std::string>{"a b", "x"}));
}

TEST(Run, SettingsFromTheEnvironmentsStrings) {
  struct Case {
    const char* Memory;
    const char* LastDir;
    size_t Cap;
    std::string LastDirFile;
  };
  for (const Case& c : {
           Case{nullptr, nullptr, DefaultHeapCap, ""},
           Case{"64K", nullptr, size_t{64} << 10, ""},
           Case{"2G", "/tmp/last", size_t{2} << 30, "/tmp/last"},
           Case{"", "", DefaultHeapCap, ""},
           Case{"lots", nullptr, DefaultHeapCap, ""},  // not a size: ignored
           Case{"0", nullptr, DefaultHeapCap, ""},
           Case{"18446744073709547521", nullptr, DefaultHeapCap, ""},  // past the last page
       }) {
    RunSettings got = RunSettingsFrom(c.Memory, c.LastDir);
    EXPECT_EQ(got.HeapCap, c.Cap) << (c.Memory ? c.Memory : "unset");
    EXPECT_EQ(got.LastDirFile, c.LastDirFile);
    EXPECT_EQ(got.Charset, "");
  }
  EXPECT_EQ(RunSettingsFrom(nullptr, nullptr, "UTF-8").Charset, "UTF-8");
}

}  // namespace
