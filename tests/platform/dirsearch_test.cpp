// File services: the wildcard rules, attributes, the directory search, the error codes.
#include "platform/dirsearch.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

TEST(Wildcards, EightDotThreeRulesOnLinuxNames) {
  using Case = TableCase<std::pair<std::string, std::string>, bool>;  // a mask, a name
  const std::vector<Case> cases = {
      {{"*.ZEL", "STORY.ZEL"}, true},
      {{"*.ZEL", "story.zel"}, true},
      {{"*.ZEL", "story.zelx"}, false},
      {{"*.ZEL", "archive.tar.zel"}, true},  // long names split at their last dot
      {{"*.ZEL", "README"}, false},
      {{"*.ZEL", ".zel"}, true},  // a dot-file: empty base, extension "zel"
      {{"*.*", "anything.at.all"}, true},
      {{"*.*", "noext"}, true},
      {{"*.*", "."}, true},
      {{"*.*", ".."}, true},
      {{"*.ZEL", ".."}, false},
      {{"*", "noext"}, true},
      {{"*", "has.ext"}, false},  // no dot in the mask: no extension
      {{"A?C.*", "ABC.TXT"}, true},
      {{"A?C.*", "AC.TXT"}, false},
      {{"AB?.*", "AB.TXT"}, true},         // ? also matches the end of a part
      {{"*X.ZEL", "anything.zel"}, true},  // what follows * in a part is ignored
      {{"STORY.ZEL", "Story.Zel"}, true},
      {{"", "x"}, false},
  };
  EachCase(cases, [](const Case& c) { EXPECT_EQ(WildcardMatch(c.In.first, c.In.second), c.Want); });
}

TEST(Attributes, FromTheFileSystem) {
  TempDir dir;
  std::string plain = dir.Write("plain.zel", "x");
  std::string hidden = dir.Write(".hidden", "x");
  std::string locked = dir.Write("locked", "x");
  chmod(locked.c_str(), 0444);
  std::string sub = dir.Path + "/.sub";
  mkdir(sub.c_str(), 0700);
  std::string fifo = dir.Path + "/pipe";
  mkfifo(fifo.c_str(), 0600);
  using Case = TableCase<std::string, int>;  // Want: the attributes
  const std::vector<Case> cases = {
      {plain, AttrArchive},
      {hidden, AttrArchive | AttrHidden},
      {locked, AttrArchive | AttrReadOnly},
      {sub, AttrDirectory},  // hidden directories too are exactly 16
      {dir.Path, AttrDirectory},
      {fifo, AttrArchive | AttrSystem},
  };
  EachCase(cases, [](const Case& c) {
    uint8_t attr = 0;
    EXPECT_EQ(GetAttributes(c.In, attr), 0);
    EXPECT_EQ(attr, c.Want);
  });
  uint8_t attr = 0;
  EXPECT_EQ(GetAttributes(dir.Path + "/missing", attr), 2);
  EXPECT_EQ(GetAttributes(plain + "/below", attr), 3);
  EXPECT_EQ(GetAttributes("", attr), 2);
}

TEST(Errors, DosCodesForErrno) {
  EXPECT_EQ(DosErrorFromErrno(ENOENT), 2);
  EXPECT_EQ(DosErrorFromErrno(ENOTDIR), 3);
  EXPECT_EQ(DosErrorFromErrno(EACCES), 5);
  EXPECT_EQ(DosErrorFromErrno(EISDIR), 5);
  EXPECT_EQ(DosErrorFromErrno(EMFILE), 4);
  EXPECT_EQ(DosErrorFromErrno(EIO), 30);
}

std::vector<std::string> Search(const std::string& mask, uint8_t attrs) {
  std::vector<std::string> names;
  for (FindFirstEntry(mask, attrs); SearchError == 0; FindNextEntry()) names.push_back(FoundName);
  return names;
}

TEST(Search, DirectoryOrderAttributeSetAndErrors) {
  TempDir dir;
  for (const char* name : {"b.zel", "A.ZEL", "c.txt", ".h.zel"}) dir.Write(name, "x");
  mkdir((dir.Path + "/sub.zel").c_str(), 0700);
  // The directory's own order is what readdir gives.
  std::vector<std::string> order;
  DIR* d = opendir(dir.Path.c_str());
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (WildcardMatch("*.ZEL", n)) order.push_back(n);
  }
  closedir(d);
  EXPECT_EQ(Search(dir.Path + "/*.ZEL", 63), order);
  std::vector<std::string> normal = Search(dir.Path + "/*.ZEL", 0);
  EXPECT_EQ(normal.size(), 2u);  // hidden files and directories need asking for
  std::vector<std::string> all = Search(dir.Path + "/sub.zel/*.*", 63);
  EXPECT_EQ(all.size(), 2u);  // "." and ".."
  FindFirstEntry(dir.Path + "/none/*.*", 63);
  EXPECT_EQ(SearchError, 3);
  FindFirstEntry(dir.Path + "/*.none", 63);
  EXPECT_EQ(SearchError, 18);
}

TEST(Directories, ChangeAndFailure) {
  TempDir dir;
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ChangeDirectory(dir.Path);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  char* resolved = realpath(dir.Path.c_str(), nullptr);
  EXPECT_EQ(std::string(now), std::string(resolved));
  free(resolved);
  try {
    ChangeDirectory("no-such-dir");
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Status, 3);
    EXPECT_EQ(end.Report, "Runtime error 003 at 1000:0004.\n");
    // The line for standard error names the directory from the root, as the current
    // directory may have changed since the run began.
    EXPECT_EQ(end.Detail,
              std::string("zelview: ") + now + "/no-such-dir: No such file or directory\n");
  }
  ASSERT_EQ(chdir(before), 0);
}

}  // namespace
