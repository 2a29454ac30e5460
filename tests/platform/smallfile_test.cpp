// Reading a small file whole: what is read, and every way it is refused.
#include "platform/smallfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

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
  struct Case {
    std::string Name;
    SmallFile Outcome;
    size_t Bytes;
    std::string Fault;
  };
  for (const Case& c : {
           Case{"full", SmallFile::Read, 1024, ""},
           Case{"empty", SmallFile::Read, 0, ""},
           Case{"over", SmallFile::Fault, 0, "larger than 1 KiB"},
           Case{"missing", SmallFile::Absent, 0, "cannot be read: No such file or directory"},
           Case{"full/inside", SmallFile::Absent, 0, "cannot be read: Not a directory"},
           Case{"dir", SmallFile::Fault, 0, "cannot be read: not a regular file"},
           Case{"fifo", SmallFile::Fault, 0, "cannot be read: not a regular file"},
       }) {
    std::string bytes = "left over", fault = "left over";
    EXPECT_EQ(ReadSmallFile(dir.Path + "/" + c.Name, 1, bytes, fault), c.Outcome) << c.Name;
    EXPECT_EQ(bytes.size(), c.Bytes) << c.Name;
    EXPECT_EQ(fault, c.Fault) << c.Name;
  }
}

}  // namespace
