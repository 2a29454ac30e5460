// Reading a small file whole: what is read, and every way it is refused.
#include "platform/smallfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <tuple>

#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

TEST(SmallFile, ReadsUpToItsLimitAndRefusesTheRest) {
  TempDir dir;
  dir.Write("full", std::string(1024, 'x'));
  dir.Write("over", std::string(1025, 'x'));
  dir.Write("empty", "");
  ASSERT_EQ(mkdir((dir.Path + "/dir").c_str(), 0700), 0);
  // A FIFO with no writer: opened without blocking, and refused at once.
  ASSERT_EQ(mkfifo((dir.Path + "/fifo").c_str(), 0600), 0);
  // In: the name in the directory; Want: the outcome, the bytes read and the fault said.
  using Case = TableCase<std::string, std::tuple<SmallFile, size_t, std::string>>;
  const Case cases[] = {
      {"full", {SmallFile::Read, 1024, ""}},
      {"empty", {SmallFile::Read, 0, ""}},
      {"over", {SmallFile::Fault, 0, "larger than 1 KiB"}},
      {"missing", {SmallFile::Absent, 0, "cannot be read: No such file or directory"}},
      {"full/inside", {SmallFile::Absent, 0, "cannot be read: Not a directory"}},
      {"dir", {SmallFile::Fault, 0, "cannot be read: not a regular file"}},
      {"fifo", {SmallFile::Fault, 0, "cannot be read: not a regular file"}},
  };
  EachCase(cases, [&](const Case& c) {
    const auto& [outcome, size, wantFault] = c.Want;
    std::string bytes = "left over", fault = "left over";
    EXPECT_EQ(ReadSmallFile(dir.Path + "/" + c.In, 1, bytes, fault), outcome);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(fault, wantFault);
  });
}

}  // namespace
