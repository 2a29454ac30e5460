// The current directory service: naming the directory however deep it is, and saying
// so when it cannot be named.
#include "platform/curdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/screen_text.h"

namespace {

TEST(CurrentDirectory, NamesADirectoryDeeperThanAPageOfBytes) {
  TempDir dir;
  InDirectory in(dir.Path);
  int error = -1;
  std::string expected = CurrentDirectory(error);
  ASSERT_EQ(error, 0);
  const std::string level(200, 'd');
  int depth = 0;
  while (expected.size() <= 8192) {
    ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
    ASSERT_EQ(SetCurrentDirectory(level), 0);
    expected += "/" + level;
    ++depth;
  }
  EXPECT_EQ(CurrentDirectory(error), expected);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(AbsoluteName("F.ZEL"), expected + "/F.ZEL");
  EXPECT_EQ(AbsoluteName("/etc/passwd"), "/etc/passwd");
  // Climbed down by hand: a name this long is more than the removal of TempDir takes.
  for (; depth > 0; --depth) {
    ASSERT_EQ(SetCurrentDirectory(".."), 0);
    ASSERT_EQ(rmdir(level.c_str()), 0);
  }
}

TEST(CurrentDirectory, ARemovedDirectoryCannotBeNamed) {
  TempDir dir;
  InDirectory in(dir.Path);
  ASSERT_EQ(mkdir("gone", 0700), 0);
  ASSERT_EQ(SetCurrentDirectory("gone"), 0);
  ASSERT_EQ(rmdir((dir.Path + "/gone").c_str()), 0);
  int error = 0;
  EXPECT_EQ(CurrentDirectory(error), "");
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(AbsoluteName("F.ZEL"), "F.ZEL") << "left as it is";
  EXPECT_EQ(SetCurrentDirectory(dir.Path + "/missing"), ENOENT);
}

}  // namespace
