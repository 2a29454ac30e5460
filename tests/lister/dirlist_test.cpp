// The entry list: the info entry first, the directory's own order, attributes as the
// search gives them, and names shown within 12 columns.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "lister/lister.h"
#include "platform/heap.h"
#include "platform/pc.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

struct Entry {
  std::string Name;
  int Attr;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << e.Name << "/" << e.Attr;
}

std::vector<Entry> Build(const std::string& mask) {
  ResetPc();
  HeapStart(size_t{1} << 24);
  std::vector<Entry> entries;
  uint32_t index = 0;
  const DirNode* prev = nullptr;
  for (const DirNode* p = BuildDirList(mask); p; p = p->Next) {
    EXPECT_EQ(p->Index, ++index);
    EXPECT_EQ(p->Prev, prev);
    prev = p;
    entries.push_back({std::string(p->Name.View()), p->Attr});
  }
  return entries;
}

// The names readdir gives that match mask, in its order.
std::vector<std::string> DirectoryOrder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

TEST(DirList, InfoEntryAloneWhenNothingMatches) {
  TempDir dir;
  dir.Write("readme.txt", "x");
  InDirectory in(dir.Path);
  EXPECT_EQ(Build("*.ZEL"), (std::vector<Entry>{{"ZELINFO.ZEL", 32}}));
  EXPECT_EQ(Build("nowhere/*.ZEL"), (std::vector<Entry>{{"ZELINFO.ZEL", 32}}));
}

TEST(DirList, DirectoryOrderAttributesAndARealInfoFile) {
  TempDir dir;
  dir.Write("ZELINFO.ZEL", "x");
  dir.Write(".secret.zel", "x");
  dir.Write("b.zel", "x");
  std::string locked = dir.Write("LOCKED.ZEL", "x");
  chmod(locked.c_str(), 0444);
  mkdir((dir.Path + "/SUB.ZEL").c_str(), 0755);
  symlink("SUB.ZEL", (dir.Path + "/LINK.ZEL").c_str());
  mkfifo((dir.Path + "/PIPE.ZEL").c_str(), 0644);
  InDirectory in(dir.Path);
  std::vector<Entry> want = {{"ZELINFO.ZEL", 32}};
  for (const std::string& name : DirectoryOrder(".")) {
    if (name == "ZELINFO.ZEL") want.push_back({name, 32});
    if (name == ".secret.zel") want.push_back({name, 34});
    if (name == "b.zel") want.push_back({name, 32});
    // The list takes each entry's type from the directory: read-only is not known there.
    if (name == "LOCKED.ZEL") want.push_back({name, 32});
    if (name == "SUB.ZEL") want.push_back({name, 16});
    if (name == "LINK.ZEL") want.push_back({name, 16});  // a link counts as what it leads to
    if (name == "PIPE.ZEL") want.push_back({name, 36});
  }
  EXPECT_EQ(Build("*.ZEL"), want);
}

TEST(DirList, DotEntriesOfASubdirectoryAndAFreshRebuild) {
  TempDir dir;
  mkdir((dir.Path + "/sub").c_str(), 0755);
  dir.Write("sub/one.zel", "x");
  InDirectory in(dir.Path + "/sub");
  std::vector<Entry> want = {{"ZELINFO.ZEL", 32}};
  for (const std::string& name : DirectoryOrder("."))
    want.push_back({name, name == "one.zel" ? 32 : 16});
  EXPECT_EQ(Build("*.*"), want);
  EXPECT_EQ(Build("*.*"), want);  // numbered afresh from 1 (checked inside Build)
}

TEST(DirList, MaskWithADirectoryPartOpensEntriesThere) {
  TempDir dir;
  mkdir((dir.Path + "/sub").c_str(), 0755);
  dir.Write("sub/deep.zel", "x");
  InDirectory in(dir.Path);
  ResetPc();
  HeapStart(size_t{1} << 24);
  const DirNode* head = BuildDirList("sub/*.ZEL");
  ASSERT_NE(head->Next, nullptr);
  EXPECT_EQ(std::string(head->Next->Name.View()), "deep.zel");
  EXPECT_EQ(std::string(head->Next->Path), "sub/deep.zel");
}

// A directory that cannot be read is not an empty list: the run ends with the report.
// Here no descriptor is left to open it with (EMFILE, 4); a read that fails midway is
// tried with an injected fault in the e2e suite.
TEST(DirList, AnUnreadableDirectoryEndsTheRun) {
  TempDir dir;
  dir.Write("one.zel", "x");
  InDirectory in(dir.Path);
  ResetPc();
  HeapStart(size_t{1} << 24);
  int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  std::string report, detail;
  int status = 0;
  try {
    BuildDirList("*.ZEL");
  } catch (const ProgramEnd& end) {
    status = end.Status;
    report = end.Report;
    detail = end.Detail;
  }
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(report, "Runtime error 004 at 1000:0005.\n");
  // Like every failed file or directory operation, it says which directory and why.
  EXPECT_EQ(detail,
            "zelview: " + std::filesystem::current_path().string() + ": Too many open files\n");
}

TEST(DirList, ShownNames) {
  using Case = TableCase<std::string, std::string>;  // a name, and as it is shown
  // Shown one after the other into the same list.
  const std::vector<Case> cases = {
      {"STORY.ZEL", "STORY.ZEL"},
      {"twelve.chars", "twelve.chars"},
      {"the-long-story.zel", "the-lo~1.zel"},
      {"the-long-story-two.zel", "the-lo~2.zel"},  // same start: kept apart
      {"the-lo~3.zel", "the-lo~3.zel"},
      {"the-long-story-3.zel", "the-lo~4.zel"},
      {"caf\xC3\xA9.zel", "caf\x82.zel"},  // é has a glyph
      {"\xE2\x82\xAC.zel", "?~1.zel"},     // € has none
      {"bad\xFF.zel", "bad?~1.zel"},       // not UTF-8
      {"line\nfeed", "line?feed~1"},       // a control byte never reaches the console
      {"x\r.zel", "x?~1.zel"},
      {"x\b.zel", "x?~2.zel"},          // kept apart from the one before
      {"\xE2\x99\xAA.zel", "?~2.zel"},  // a glyph of a control byte (13) is one too
      {"averyverylongname", "averyveryl~1"},
      {"a.markdown.txt", "a.mark~1.txt"},
  };
  ShownNames names;
  EachCase(cases, [&](const Case& c) {
    std::string shown = ShownName(c.In, names);
    EXPECT_EQ(shown, c.Want);
    EXPECT_LE(shown.size(), 12u);
  });
}

// Thousands of long names with one start: each is named in about one try, not in as
// many tries as there are names before it, and all stay apart.
TEST(DirList, LongNamesWithOneStartInOnePass) {
  TempDir dir;
  constexpr int Count = 5000;
  for (int i = 0; i < Count; ++i) dir.Write("chapter-" + std::to_string(100000 + i) + ".zel", "");
  InDirectory in(dir.Path);
  std::vector<Entry> entries = Build("*.ZEL");
  ASSERT_EQ(entries.size(), Count + 1u);
  std::unordered_set<std::string> shown;
  for (const Entry& e : entries) shown.insert(e.Name);
  EXPECT_EQ(shown.size(), entries.size());
  EXPECT_TRUE(shown.contains("chapte~1.zel"));
  EXPECT_TRUE(shown.contains("cha~5000.zel"));

  ShownNames names;
  for (int i = 0; i < Count; ++i) ShownName("chapter-" + std::to_string(i) + ".zel", names);
  ShownName("cha~5001.zel", names);  // a real name in the shortened form
  EXPECT_EQ(ShownName("chapter-next.zel", names), "cha~5002.zel");
  EXPECT_LE(names.Tries, size_t{Count + 3});
}

}  // namespace
