// Opening text files: the user's own terminal is refused, whatever it is called. Reading
// a file in parts on helpers: every byte once, helpers that cannot start, what a helper
// throws, and reads at an offset.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/helpers.h"
#include "platform/pc.h"
#include "tests/support/screen_text.h"

namespace {

// What opening name gives: "open", or the run's end as status, report and reason line.
std::string OpenOutcome(const std::string& name) {
  TextFile file;
  try {
    OpenTextFile(file, name);
  } catch (const ProgramEnd& end) {
    return std::to_string(end.Status) + " " + end.Report + end.Detail;
  }
  CloseTextFile(file);
  return "open";
}

// A new pseudo-terminal; its other end's name goes to name, and the caller keeps the
// returned descriptor so that the terminal stays.
int NewTerminal(std::string& name) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  name = ptsname(master);
  return master;
}

// In a child of its own session, where the terminal becomes the keyboard (the
// controlling terminal, or standard input of a run that has none), the outcome of
// opening each name, one per line.
std::string OutcomesAsKeyboard(const std::string& terminal, bool controlling,
                               const std::vector<std::string>& names) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    setsid();
    int fd = open(terminal.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
    if (fd < 0) _exit(2);
    dup2(fd, STDIN_FILENO);
    std::string said;
    for (const std::string& name : names) said += OpenOutcome(name) + "|";
    ssize_t ignored = write(out[1], said.data(), said.size());
    (void)ignored;
    _exit(0);
  }
  close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return said;
}

TEST(OpenTextFile, RefusesTheKeyboardsTerminalByAnyName) {
  std::string terminal;
  int master = NewTerminal(terminal);
  ASSERT_GE(master, 0);
  auto refused = [](const std::string& name) {
    return "5 Runtime error 005 at 1000:0001.\nzelview: " + name + ": Device or resource busy\n|";
  };
  // The controlling terminal: as /dev/tty, by its own name, and through standard input.
  EXPECT_EQ(OutcomesAsKeyboard(terminal, true, {"/dev/tty", terminal, "/proc/self/fd/0"}),
            refused("/dev/tty") + refused(terminal) + refused("/proc/self/fd/0"));
  // A run without a controlling terminal reads its keys from standard input.
  EXPECT_EQ(OutcomesAsKeyboard(terminal, false, {terminal}), refused(terminal));
  // Any other terminal is a device like another, read as one.
  EXPECT_EQ(OpenOutcome(terminal), "open");
  close(master);
}

// The bytes each part was given, by offset.
struct Taken {
  std::mutex Lock;
  std::string Bytes;
  std::vector<int> Blocks;  // per part
};

bool TakeInto(void* context, int part, const uint8_t* bytes, size_t count, uint64_t offset) {
  auto& taken = *static_cast<Taken*>(context);
  std::lock_guard<std::mutex> hold(taken.Lock);
  for (size_t i = 0; i < count; ++i) taken.Bytes[offset + i] = static_cast<char>(bytes[i]);
  ++taken.Blocks[static_cast<size_t>(part)];
  return true;
}

std::string Numbers(size_t bytes) {
  std::string s;
  for (size_t i = 0; s.size() < bytes; ++i) s += std::to_string(i) + ' ';
  s.resize(bytes);
  return s;
}

struct OpenFile {
  TempDir Dir;
  TextFile File;
  explicit OpenFile(const std::string& bytes) {
    ResetPc();
    OpenTextFile(File, Dir.Write("f.txt", bytes));
  }
  ~OpenFile() { CloseTextFile(File); }
};

// Every byte of the parts' shares reaches take once, whether the parts are read by
// helpers or, where none can start, by the calling thread.
TEST(FileParts, EveryByteOnceWithOrWithoutHelpers) {
  const std::string bytes = Numbers(100000);
  OpenFile f(bytes);
  const uint64_t from[] = {0, 30000, 61111}, to[] = {30000, 61111, 100000};
  for (int starts : {-1, 0, 1}) {
    Taken taken;
    taken.Bytes.assign(bytes.size(), '\0');
    taken.Blocks.assign(3, 0);
    PartsRead read;
    read.Count = 3;
    read.From = from;
    read.To = to;
    read.Block = 4096;
    read.Take = TakeInto;
    read.Context = &taken;
    HelperStartsLeft = starts;
    EXPECT_TRUE(ReadFileParts(f.File, read));
    HelperStartsLeft = -1;
    EXPECT_EQ(taken.Bytes, bytes) << starts << " helpers";
    EXPECT_EQ(taken.Blocks, (std::vector<int>{8, 8, 10})) << starts << " helpers";
  }
}

// What a part throws on a helper is thrown to the caller as it was: a run-time failure
// keeps its report, and memory the library could not get stays that.
TEST(FileParts, WhatAHelperThrowsReachesTheCaller) {
  OpenFile f(Numbers(50000));
  const uint64_t from[] = {0, 25000};
  PartsRead read;
  read.Count = 2;
  read.From = from;
  read.Block = 1024;
  read.Take = [](void*, int part, const uint8_t*, size_t, uint64_t offset) {
    if (part == 1 && offset > 30000) RunError(OutOfMemoryCode, SiteAllocateOutside);
    return true;
  };
  try {
    ReadFileParts(f.File, read);
    FAIL() << "the failure should have reached the caller";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Status, 203);
    EXPECT_EQ(end.Report, "Runtime error 203 at 2000:0002.\n");
  }
  read.Take = [](void*, int part, const uint8_t*, size_t, uint64_t) {
    if (part == 0) throw std::bad_alloc();
    return true;
  };
  EXPECT_THROW(ReadFileParts(f.File, read), std::bad_alloc);
}

// A settle that knows the answer stops every part, the others' reads unfinished.
TEST(FileParts, SettlingCanStopEveryPart) {
  OpenFile f(Numbers(200000));
  const uint64_t from[] = {0, 100000};
  Taken taken;
  taken.Bytes.assign(200000, '\0');
  taken.Blocks.assign(2, 0);
  PartsRead read;
  read.Count = 2;
  read.From = from;
  read.Block = 1000;
  read.Take = TakeInto;
  read.Settle = [](void* context, int, bool) {
    auto& t = *static_cast<Taken*>(context);
    std::lock_guard<std::mutex> hold(t.Lock);
    return t.Blocks[0] + t.Blocks[1] >= 3 ? PartsVerdict::StopAll : PartsVerdict::GoOn;
  };
  read.Context = &taken;
  EXPECT_TRUE(ReadFileParts(f.File, read));
  EXPECT_LE(taken.Blocks[0] + taken.Blocks[1], 4);  // the other part may be one block on
}

// Bytes at any offset, in order (as a search reads, the next block read ahead), going
// back, and where the file ends; with the helper and without one.
TEST(FileParts, ReadsAtAnOffset) {
  const std::string bytes = Numbers(3000000);
  for (int starts : {-1, 0}) {
    OpenFile f(bytes);
    HelperStartsLeft = starts;  // the reader's helper starts with the first read
    auto at = [&](uint64_t offset, size_t n) {
      size_t have = 0;
      const uint8_t* p = TextBytesAt(f.File, offset, n, have);
      return std::string(reinterpret_cast<const char*>(p), have);
    };
    for (uint64_t offset = 0; offset < bytes.size(); offset += 997) {
      ASSERT_EQ(at(offset, 80), bytes.substr(offset, 80)) << offset << ", " << starts;
    }
    EXPECT_EQ(at(1234567, 300), bytes.substr(1234567, 300));
    EXPECT_EQ(at(5000, 80), bytes.substr(5000, 80));
    EXPECT_EQ(at(bytes.size() - 10, 80), bytes.substr(bytes.size() - 10));
    HelperStartsLeft = -1;
  }
}

}  // namespace
