// The lister window through the real program: row layouts and colours, the end marker,
// scrolling, Enter on each kind of entry, the mask, and the lines freed after viewing.
#include "lister/lister.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "infopage/infopage.h"
#include "platform/heap.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "screen/console.h"
#include "shell/program.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

std::string Rect(int row) {
  return VideoRowBytes(row).substr(30, 16);
}

// A directory holding count - 1 files named F01.ZEL, F02.ZEL, ... written in that order;
// the listed order is the directory's own, so tests find entries by name.
struct Pack {
  TempDir Dir;
  explicit Pack(int count) {
    for (int i = 1; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d.ZEL", i);
      Dir.Write(name, std::string("text of ") + name + "\r\n");
    }
  }
};

int RunLister(const std::string& dir, const std::vector<Key>& keys) {
  InDirectory in(dir);
  return RunWith({}, keys);
}

TEST(Lister, EmptyDirectory) {
  TempDir dir;
  RunLister(dir.Path, {});
  EXPECT_EQ(Rect(10), "ZELINFO.ZEL     ");
  for (int col = 31; col <= 46; ++col) EXPECT_EQ(VideoAttr(col, 10), 0x3B) << col;
  EXPECT_EQ(VideoRowBytes(11).substr(30, 12), "   -- End --");
  EXPECT_EQ(VideoAttr(31, 11), 0x07);
  for (int row = 12; row <= 16; ++row) EXPECT_EQ(Rect(row), std::string(16, ' ')) << row;
  EXPECT_EQ(VideoRowBytes(24).substr(33, 14), "\"*.ZEL       \"");
  EXPECT_EQ(VideoAttr(35, 24), 0x08);
}

TEST(Lister, EndMarkerByListLength) {
  using Case = TableCase<int, int>;  // In: the entries; Want: the marker's row, 0 for none
  const Case cases[] = {{1, 11}, {5, 15}, {6, 0}, {7, 0}, {10, 0}};
  EachCase(cases, [](const Case& c) {
    const int entries = c.In;
    Pack pack(entries);
    RunLister(pack.Dir.Path, {});
    int filled = entries < 7 ? entries : 7;
    for (int row = 10; row < 10 + filled; ++row) {
      EXPECT_NE(Rect(row), std::string(16, ' ')) << "row " << row;
    }
    for (int row = 10 + filled; row <= 16; ++row) {
      std::string want = row == c.Want ? "   -- End --    " : std::string(16, ' ');
      EXPECT_EQ(Rect(row), want) << "row " << row;
    }
    if (entries > 1) {
      EXPECT_EQ(VideoAttr(31, 10), 0x3B);
      EXPECT_EQ(VideoAttr(46, 11), 0x07);  // a file row not under the bar
    }
  });
}

TEST(Lister, InfoEntryColourAndDirectoryRows) {
  TempDir dir;
  mkdir((dir.Path + "/TALES.ZEL").c_str(), 0755);
  mkdir((dir.Path + "/ZELINFO.ZEL").c_str(), 0755);
  InDirectory in(dir.Path);
  RunWith({}, {Ext(80)});  // the bar leaves the info entry
  bool sawDir = false, sawInfoDir = false;
  for (int row = 11; row <= 12; ++row) {
    std::string r = Rect(row);
    if (r == "TALES.ZEL    DIR") sawDir = true;
    if (r == "ZELINFO.ZEL  DIR") {
      sawInfoDir = true;
      if (VideoAttr(31, row) != 0x3B) {
        EXPECT_EQ(VideoAttr(31, row), 0x0B);
      }
    }
  }
  EXPECT_TRUE(sawDir);
  EXPECT_TRUE(sawInfoDir);
  EXPECT_EQ(VideoAttr(31, 10), 0x0B);  // the info entry, not selected
}

TEST(Lister, TenEntryScrollingWalk) {
  Pack pack(10);
  struct Step {
    int Downs, Ups;
    uint32_t TopIndex, SelectedRow;
  };
  const std::vector<Step> steps = {
      {6, 0, 1, 16}, {7, 0, 2, 16}, {9, 0, 4, 16}, {10, 0, 4, 16}, {9, 6, 4, 10}, {9, 7, 3, 10},
  };
  for (const Step& s : steps) {
    std::vector<Key> keys(static_cast<size_t>(s.Downs), Ext(80));
    keys.insert(keys.end(), static_cast<size_t>(s.Ups), Ext(72));
    RunLister(pack.Dir.Path, keys);
    // The bar is on the row it should be, and the rows show consecutive entries from
    // the top entry: index 1 is the info entry.
    for (int row = 10; row <= 16; ++row) {
      bool bar = VideoAttr(31, row) == 0x3B;
      EXPECT_EQ(bar, static_cast<uint32_t>(row) == s.SelectedRow)
          << s.Downs << " down, " << s.Ups << " up, row " << row;
    }
    bool infoOnTop = Rect(10) == "ZELINFO.ZEL     ";
    EXPECT_EQ(infoOnTop, s.TopIndex == 1) << s.Downs << " down, " << s.Ups << " up";
  }
}

// A name whose bytes are not strict UTF-8 never shows as another name: an overlong "/"
// or "." is no "/" or ".", so "a/b.zel" and "...ZEL" cannot be faked. Every such byte
// shows as "?".
TEST(Lister, BytesThatAreNotStrictUtf8ShowAsQuestionMarks) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a\xC0\xAF"
       "b.zel",
       "a??b~1.zel"},                            // overlong "/"
      {"\xC0\xAE\xC0\xAE.ZEL", "????~1.ZEL"},    // overlong "."
      {"ov\xE0\x80\xAF.zel", "ov???~1.zel"},     // overlong "/" in three bytes
      {"s\xED\xA0\x80.zel", "s???~1.zel"},       // a surrogate
      {"f\xF4\x90\x80\x80.zel", "f????~1.zel"},  // past U+10FFFF
      {"x\x9By.zel", "x?y~1.zel"},               // a raw C1 byte
  };
  for (const auto& [real, shown] : names) dir.Write(real, "x");
  RunLister(dir.Path, {});
  std::vector<std::string> rows;
  for (int row = 11; row <= 16; ++row) rows.push_back(Rect(row));
  for (const auto& [real, shown] : names) {
    std::string row = shown + std::string(16 - shown.size(), ' ');
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << shown;
  }
}

TEST(Lister, EnterViewsAFileAndFreesItsLines) {
  Pack pack(3);
  InDirectory in(pack.Dir.Path);
  RunWith({}, {Ext(80)});
  size_t before = HeapUsed();
  std::string selected = Rect(11);
  RunWith({}, {Ext(80), Plain(13), Plain(27)});
  EXPECT_EQ(HeapUsed(), before);  // every line record of the viewing is gone
  EXPECT_EQ(Rect(11), selected);  // back on the list, the bar where it was
  EXPECT_EQ(VideoAttr(31, 11), 0x3B);
  bool viewed = false;
  for (const Frame& f : Headless.Frames) viewed |= FrameRowText(f, 1).rfind("text of F0", 0) == 0;
  EXPECT_TRUE(viewed);
}

TEST(Lister, EnterADirectoryAndComeBack) {
  TempDir dir;
  mkdir((dir.Path + "/SUB.ZEL").c_str(), 0755);
  dir.Write("SUB.ZEL/INNER.ZEL", "x");
  dir.Write("OUTER.ZEL", "x");
  InDirectory in(dir.Path);
  // Find SUB's row, then enter it and leave it through "..".
  RunWith({}, {});
  int subRow = 0;
  for (int row = 11; row <= 12; ++row) {
    if (Rect(row) == "SUB.ZEL      DIR") subRow = row;
  }
  ASSERT_NE(subRow, 0);
  std::vector<Key> keys(static_cast<size_t>(subRow - 10), Ext(80));
  keys.push_back(Plain(13));
  std::string cwd;
  {
    RunWith({}, keys);
    cwd = std::filesystem::current_path().filename().string();
  }
  EXPECT_EQ(cwd, "SUB.ZEL");
  EXPECT_EQ(VideoAttr(31, 10), 0x3B);  // the bar back on the info entry
  bool inner = false;
  for (int row = 11; row <= 16; ++row) inner |= Rect(row).rfind("INNER.ZEL", 0) == 0;
  EXPECT_TRUE(inner);
}

TEST(Lister, MaskPromptRebuildsEvenAfterEsc) {
  Pack pack(4);
  InDirectory in(pack.Dir.Path);
  RunWith({}, {Ext(80), Plain('m'), Plain(27)});
  EXPECT_EQ(VideoAttr(31, 10), 0x3B);  // rebuilt: the bar on the first entry
  RunWith({}, {Plain('m'), Ext(83), Ext(83), Ext(83), Ext(83), Ext(83), Plain('*'), Plain('.'),
               Plain('T'), Plain('X'), Plain('T'), Plain(13)});
  EXPECT_EQ(std::string(FileMask.View()), "*.TXT");
  EXPECT_EQ(Rect(11), "   -- End --    ");
  EXPECT_EQ(VideoRowBytes(24).substr(34, 12), "*.TXT       ");
}

TEST(Lister, InfoPageAndHelpReturnToTheSameList) {
  Pack pack(4);
  InDirectory in(pack.Dir.Path);
  RunWith({}, {Ext(80)});
  auto before = std::vector<uint8_t>(VideoMemory, VideoMemory + 4000);
  RunWith({}, {Ext(80), Ext(59), Plain(27)});
  EXPECT_TRUE(std::equal(before.begin(), before.end(), VideoMemory));
  RunWith({}, {Plain(13), Ext(80), Plain(27)});
  EXPECT_EQ(CrtStartRegister(), 0);
  EXPECT_EQ(Crt.Regs[CrtRegPresetRowScan], 0);
  EXPECT_EQ(CrtLineCompare(), 0);
  EXPECT_EQ(VideoAttr(31, 10), 0x3B);
}

TEST(Lister, LastDirectoryIsWrittenForTheShell) {
  TempDir dir;
  mkdir((dir.Path + "/SUB.ZEL").c_str(), 0755);
  std::string record = dir.Path + "/lastdir";
  InDirectory in(dir.Path);
  int subRow = 0;
  RunWith({}, {});
  for (int row = 11; row <= 12; ++row) {
    if (Rect(row) == "SUB.ZEL      DIR") subRow = row;
  }
  ASSERT_NE(subRow, 0);
  std::vector<Key> keys(static_cast<size_t>(subRow - 10), Ext(80));
  keys.push_back(Plain(13));
  keys.push_back(Plain(27));
  EXPECT_EQ(RunWith({}, keys, RunSettingsFrom(nullptr, record.c_str())), 0);
  std::ifstream in2(record);
  std::string written;
  std::getline(in2, written);
  EXPECT_EQ(written, std::filesystem::current_path().string());
  EXPECT_EQ(std::filesystem::current_path().filename(), "SUB.ZEL");
}

// The file never keeps an earlier run's directory: when the run cannot name where it
// ended (its directory removed), or the file cannot take the name (a full disk), it is
// left empty and standard error says why; the run's status stays.
TEST(Lister, LastDirectoryFileIsWholeOrEmpty) {
  TempDir dir;
  std::string record = dir.Path + "/lastdir";
  mkdir((dir.Path + "/gone").c_str(), 0755);
  {
    InDirectory in(dir.Path + "/gone");
    rmdir((dir.Path + "/gone").c_str());
    dir.Write("lastdir", "/stale/from/an/earlier/run\n");
    EXPECT_EQ(RunWith({}, {Plain(27)}, RunSettingsFrom(nullptr, record.c_str())), 0);
    std::string said = Headless.Stderr;
    EXPECT_EQ(std::filesystem::file_size(record), 0u);
    EXPECT_NE(said.find("zelview: the last-directory file '" + record + "' is left empty"),
              std::string::npos)
        << said;
  }
  InDirectory in(dir.Path);
  EXPECT_EQ(RunWith({}, {Plain(27)}, RunSettingsFrom(nullptr, "/dev/full")), 0);
  std::string said = Headless.Stderr;
  EXPECT_NE(said.find("'/dev/full' is left empty: No space left on device"), std::string::npos)
      << said;
}

// A FIFO named for the last directory is refused without waiting for a reader, before
// the run and at its end, and one with a reader gets nothing. Should a run wait, a
// reader comes after two seconds, so that the test fails instead of hanging.
TEST(Lister, LastDirectoryFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  std::string fifo = dir.Path + "/lastdir";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  InDirectory in(dir.Path);
  for (bool reader : {false, true}) {
    int held = reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    std::atomic<bool> done{false};
    std::atomic<int> rescue{-1};
    std::thread watch([&] {
      for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!done) rescue = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    });
    EXPECT_EQ(RunWith({}, {Plain(27)}, RunSettingsFrom(nullptr, fifo.c_str())), 0);
    done = true;
    watch.join();
    EXPECT_EQ(rescue, -1) << "the run waited for a reader (reader: " << reader << ")";
    EXPECT_NE(Headless.Stderr.find("zelview: the last-directory file '" + fifo +
                                   "' cannot be emptied: it is a FIFO, not a file\n"),
              std::string::npos)
        << Headless.Stderr;
    if (held >= 0) {
      char byte;
      EXPECT_LE(read(held, &byte, 1), 0) << "something was written into the FIFO";
      close(held);
    }
    if (rescue >= 0) close(rescue);
  }
}

TEST(Lister, MoreThanSixteenBitsOfEntriesScrollRight) {
  // A list of 70,000 entries walked to its end: the numbers stay right past 65,535.
  HeadlessReset();
  ResetPc();
  HeapStart(size_t{64} << 20);
  ConsoleStart();
  SetVideoMode(3);
  FileMask.Assign("*.ZEL");
  constexpr uint32_t count = 70000;
  DirNode* head = nullptr;
  DirNode* prev = nullptr;
  for (uint32_t i = 1; i <= count; ++i) {
    auto* node = static_cast<DirNode*>(HeapAllocate(sizeof(DirNode)));
    node->Name.Assign(i == 1 ? std::string(InfoEntryName) : "E" + std::to_string(i));
    node->Attr = 32;
    node->Index = i;
    node->Next = nullptr;
    node->Prev = prev;
    node->Path = "";
    if (prev) prev->Next = node;
    if (!head) head = node;
    prev = node;
  }
  for (uint32_t i = 0; i < count; ++i) ScriptExtended(80);  // one more than needed
  try {
    RunLister(head, 31, 10, 46, 16);
  } catch (const ProgramEnd&) {
  }
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(Rect(row), "E" + std::to_string(count - 16 + row) + std::string(10, ' ')) << row;
  }
  EXPECT_EQ(VideoAttr(31, 16), 0x3B);
}

// Ctrl-Break ends a load that would never end by itself: a pipe whose writer never
// writes, and a device that never runs dry.
TEST(Lister, CtrlBreakEndsAnEndlessLoad) {
  TempDir dir;
  std::string fifo = dir.Path + "/PIPE.ZEL";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // holds the pipe open, silent
  ASSERT_GE(writer, 0);
  ASSERT_EQ(symlink("/dev/zero", (dir.Path + "/ZERO.ZEL").c_str()), 0);
  InDirectory in(dir.Path);
  RunWith({}, {});
  for (const std::string name : {"PIPE.ZEL", "ZERO.ZEL"}) {
    int row = 0;
    for (int r = 11; r <= 12; ++r) {
      if (Rect(r).rfind(name, 0) == 0) row = r;
    }
    ASSERT_NE(row, 0) << name;
    HeadlessReset();
    for (int i = 10; i < row; ++i) ScriptExtended(80);
    ScriptKeys("\r");
    InterruptWithBreak();
    EXPECT_EQ(RunProgram(ProgramMain, {}), 255) << name;
    bool caret = false;
    for (int r = 1; r <= 25; ++r)
      caret |= FrameRowText(Headless.Last, r).find("^C") != std::string::npos;
    EXPECT_TRUE(caret) << name;
  }
  close(writer);
}

// Ctrl-C while a large directory is scanned ends the run there, before the list shows.
TEST(Lister, CtrlBreakEndsALongScan) {
  Pack pack(600);
  InDirectory in(pack.Dir.Path);
  HeadlessReset();
  InterruptWithBreak();
  EXPECT_EQ(RunProgram(ProgramMain, {}), 255);
  for (const Frame& frame : Headless.Frames)
    EXPECT_EQ(FrameRowText(frame, 10).find("ZELINFO.ZEL"), std::string::npos);
  EXPECT_NE(FrameRowText(Headless.Last, 1).find("^C"), std::string::npos);
}

TEST(Lister, EscWipesAndEndsWithTheExitScreen) {
  Pack pack(3);
  InDirectory in(pack.Dir.Path);
  EXPECT_EQ(RunWith({}, {Plain(27)}), 0);
  EXPECT_TRUE(Headless.Last.CursorVisible);
  EXPECT_EQ(Headless.Last.CursorRow, 21);
}

}  // namespace
