// The loader and the line store: line ends, the 80-byte cut, byte 26, numbering and
// neighbours, the memory cap's message, the store against the one-pass reader, and a
// file that changes while it is viewed.
#include "viewer/lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/heap.h"
#include "platform/helpers.h"
#include "platform/pc.h"
#include "shell/program.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

// The store's lines as texts, and whether their numbers and neighbours hold both ways
// (the first and last lines included).
struct Loaded {
  std::vector<std::string> Texts;
  bool LinksHold = true;
  bool operator==(const Loaded&) const = default;
};

Loaded Walk() {
  Loaded out;
  const LineNode* prev = nullptr;
  for (const LineNode* p = LinesHead; p; p = NextLine(p)) {
    if (PrevLine(p) != prev || LineNumber(p) != out.Texts.size() + 1) out.LinksHold = false;
    prev = p;
    out.Texts.emplace_back(LineText(p));
  }
  if (prev != LinesTail) out.LinksHold = false;
  return out;
}

const size_t UsualBlock = TextBlockBytes;

// Loads path through the real file layer, read as charset says (nullptr: the setting
// unset), in parts (-1: in one pass) with reads of block bytes.
Loaded LoadPath(const std::string& path, int parts = 0, size_t block = UsualBlock,
                const char* charset = nullptr) {
  ResetPc();
  HeapStart(DefaultHeapCap);
  CurrentRun = RunSettingsFrom(nullptr, nullptr, charset);
  CurrentRun.LoaderParts = parts;
  TextBlockBytes = block;
  LineNode* head = nullptr;
  LoadTextFile(path, head);
  TextBlockBytes = UsualBlock;
  Loaded out = Walk();
  if (head != LinesHead) out.LinksHold = false;
  CurrentRun = RunSettings{};
  return out;
}

std::vector<std::string> Load(const std::string& bytes, const char* charset = nullptr) {
  TempDir dir;
  Loaded loaded = LoadPath(dir.Write("t.zel", bytes), 0, UsualBlock, charset);
  EXPECT_TRUE(loaded.LinksHold);
  return loaded.Texts;
}

// In: what the file is, in words, ZELVIEW_CHARSET (null: unset) and the bytes; Want:
// the lines loaded.
using LoadCase =
    TableCase<std::tuple<std::string, const char*, std::string>, std::vector<std::string>>;

std::vector<LoadCase> LineRuleCases() {
  std::string s80(80, 'x'), s200 = std::string(80, 'a') + std::string(120, 'b');
  return {
      {{"empty file", nullptr, ""}, {""}},
      {{"no line end", nullptr, "abc"}, {"abc"}},
      {{"CR LF at the end adds no record", nullptr, "abc\r\n"}, {"abc"}},
      {{"two line ends", nullptr, "abc\r\n\r\n"}, {"abc", ""}},
      {{"lone CR", nullptr, "a\rb"}, {"a", "b"}},
      {{"lone LF ends a line too", nullptr, "a\nb\n"}, {"a", "b"}},
      {{"CR LF LF: an empty line between", nullptr, "a\r\n\nb"}, {"a", "", "b"}},
      {{"LF CR is two line ends", nullptr, "a\n\rb"}, {"a", "", "b"}},
      {{"80 bytes kept whole", nullptr, s80 + "\r\nnext"}, {s80, "next"}},
      {{"long line cut at 80", nullptr, s200 + "\r\nnext"}, {std::string(80, 'a'), "next"}},
      {{"long line cut, LF ending", nullptr, s200 + "\nnext"}, {std::string(80, 'a'), "next"}},
      {{"26 mid-line ends the file", nullptr,
        "ab\r\ncd\x1A"
        "ef\r\ngh"},
       {"ab", "cd"}},
      {{"26 after the last line end adds nothing", nullptr, "ab\r\n\x1A"}, {"ab"}},
      {{"26 first", nullptr,
        "\x1A"
        "abc"},
       {""}},
      {{"26 inside the skipped tail", nullptr,
        s200.substr(0, 100) + "\x1A"
                              "zz"},
       {std::string(80, 'a')}},
      {{"control bytes kept", nullptr, std::string("\t\x07\x08\x00x", 5)},
       {std::string("\t\x07\x08\x00x", 5)}},
  };
}

std::vector<LoadCase> Utf8Cases() {
  const std::string boxUtf8 = "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90";  // ┌─┐
  const std::string boxCp437 = "\xDA\xC4\xBF";
  const std::string e = "\xC3\xA9";  // é, 82h in code page 437
  std::string wide80;
  for (int i = 0; i < 90; ++i) wide80 += e;
  return {
      {{"accented name", nullptr, "Am" + e + "rico\r\n"}, {"Am\x82rico"}},
      {{"box line, one cell a character", nullptr, boxUtf8 + "\n"}, {boxCp437}},
      {{"80 characters kept, not 80 bytes", nullptr, wide80 + "\nnext"},
       {std::string(80, '\x82'), "next"}},
      {{"no glyph in code page 437", nullptr, "x\xE2\x82\xACy"}, {"x?y"}},  // €
      {{"glyphs the console would act on", nullptr, "\xE2\x80\xA2\xE2\x99\xAA" + e}, {"??\x82"}},
      {{"arrows and the house are glyphs", nullptr, "\xE2\x86\x92\xE2\x86\x90\xE2\x8C\x82" + e},
       {"\x1A\x1B\x7F\x82"}},
      {{"byte-order mark skipped", nullptr,
        "\xEF\xBB\xBF"
        "a" +
            e},
       {"a\x82"}},
      // Only the file's first character can be the mark; anywhere else it is a character
      // without a glyph.
      {{"byte-order mark after the first line", nullptr,
        "\xEF\xBB\xBF"
        "a\r\n\xEF\xBB\xBF"
        "b\xEF\xBB\xBF" +
            e},
       {"a", "?b?\x82"}},
      {{"a second mark is a character", "utf-8",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "a\n\xEF\xBB\xBF"},
       {"?a", "?"}},
      {{"ASCII only: bytes as they are", nullptr, "plain\r\ntext"}, {"plain", "text"}},
      {{"not UTF-8: bytes as they are", nullptr, "Am\x82rico " + e}, {"Am\x82rico " + e}},
      {{"overlong form is not UTF-8", nullptr, "\xC0\xAF" + e}, {"\xC0\xAF" + e}},
      {{"cut at the file's end is not UTF-8", nullptr, e + "\xE2\x94"}, {e + "\xE2\x94"}},
      {{"cp437 setting: bytes as they are", "cp437", boxUtf8}, {boxUtf8}},
      {{"utf-8 setting: bad bytes as ?", "UTF-8", "a\x82" + e + "\xE2\x94\n\xC3"},
       {"a?\x82?", "?"}},
      {{"a cut four-byte lead narrows nothing after it", "utf-8", "\xF4|\xDF\x97" + e},
       {"?|?\x82"}},
      {{"utf-8 setting on ASCII", "utf8",
        "a\tb\r\n\x1A"
        "c"},
       {"a\tb"}},
      {{"unknown setting looks at the file", "latin1", e}, {"\x82"}},
  };
}

void ExpectLoads(const LoadCase& c) {
  const auto& [name, setting, bytes] = c.In;
  EXPECT_EQ(Load(bytes, setting), c.Want);
}

TEST(Loader, LineRules) {
  EachCase(LineRuleCases(), ExpectLoads);
}

TEST(Loader, Utf8FilesShowTheirCharactersAsGlyphs) {
  EachCase(Utf8Cases(), ExpectLoads);
}

TEST(Loader, ThousandLinesAndLineEndsAcrossBufferRefills) {
  // Lines whose CR LF straddles the reader's buffer boundaries now and then.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 1; bytes.size() < 600000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.');
    if (line.size() > 80) line.resize(80);
    expected.push_back(line);
    bytes += line + "\r\n";
  }
  EXPECT_EQ(Load(bytes), expected);
}

TEST(Loader, Utf8LinesAcrossBufferRefills) {
  // Characters and CR LF pairs cut by the reader's buffer boundaries now and then; the
  // first block decides, and is UTF-8.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 1; bytes.size() < 600000; ++i) {
    std::string line = std::to_string(i), shown = line;
    for (int k = 0; k < i % 50; ++k) {
      line += "\xE2\x95\x90";  // ═
      shown += '\xCD';
    }
    if (shown.size() > 80) shown.resize(80);
    expected.push_back(shown);
    bytes += line + "\r\n";
  }
  EXPECT_EQ(Load(bytes), expected);
}

TEST(Loader, CountsPastSixteenBits) {
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += std::to_string(i) + std::string(60, '-') + "\n";
  TempDir dir;
  LoadPath(dir.Write("big.zel", bytes));
  EXPECT_EQ(LineNumber(LinesTail), 70000u);
  EXPECT_EQ(LineText(LinesTail), "69999" + std::string(60, '-'));
  EXPECT_EQ(HeapUsed(), 70000 * LineRecordBytes);  // the cap counts every record
  // Two million lines: the parts' tables grow into large pages and on.
  std::string many;
  for (int i = 0; i < 2000000; ++i) many += i % 1000 ? "x\n" : "y\n";
  LoadPath(dir.Write("many.zel", many), 2);
  EXPECT_EQ(LineNumber(LinesTail), 2000000u);
  EXPECT_EQ(LineText(PrevLine(LinesTail)), "x");
}

// Lines that start past 4 GiB, where a line's place no longer fits 32 bits: a hole of
// NULs (one long first line), then lines just before and after the edge.
TEST(Loader, LinesPastFourGiB) {
  TempDir dir;
  std::string path = dir.Write("far.zel", "");
  const off_t edge = off_t{1} << 32;
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string tail = "x\ny\nz\r\nw";
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), edge - 4), static_cast<ssize_t>(tail.size()));
  close(fd);
  Loaded loaded = LoadPath(path, 8);
  EXPECT_TRUE(loaded.LinksHold);
  EXPECT_EQ(loaded.Texts, (std::vector<std::string>{std::string(80, '\0'), "y", "z", "w"}));
}

// A line keeps only the low bits of its place: lines that start at the same place in
// each 64 KB (and one that spans several without a line starting there) must still each
// show their own text, in parts and in one pass (a pipe's kept bytes cross 64 KB too).
TEST(Loader, LinesAtTheSamePlaceInEvery64K) {
  TempDir dir;
  std::string bytes;
  std::vector<std::string> want;
  for (int i = 0; i < 12; ++i) {
    std::string head = "line " + std::to_string(i);
    size_t length = i == 5 ? 3 * 65536 : 65536;  // its line end included
    want.push_back(head + std::string(80 - head.size(), '.'));
    bytes += head + std::string(length - head.size() - 2, '.') + "\r\n";
  }
  for (int i = 0; i < 40000; ++i) {
    want.push_back(std::to_string(i));
    bytes += want.back() + "\n";
  }
  std::string path = dir.Write("same.zel", bytes);
  for (int parts : {-1, 1, 3, 8}) {
    Loaded loaded = LoadPath(path, parts);
    EXPECT_TRUE(loaded.LinksHold) << parts << " parts";
    EXPECT_EQ(loaded.Texts, want) << parts << " parts";
    // Backwards from the last line, as End and Up read them, in a fresh load.
    CurrentRun.LoaderParts = parts;
    LineNode* head = nullptr;
    LoadTextFile(path, head);
    std::vector<std::string> back;
    for (const LineNode* p = LinesTail; p; p = PrevLine(p)) back.emplace_back(LineText(p));
    EXPECT_EQ(back, std::vector<std::string>(want.rbegin(), want.rend())) << parts << " parts";
    CurrentRun = RunSettings{};
  }
}

TEST(Loader, FileTooLargeForTheCapEndsWithTheMessage) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "some line\r\n";
  std::string path = dir.Write("huge.zel", bytes);
  int status = RunWith({path}, {}, RunSettingsFrom("64K", nullptr));
  EXPECT_EQ(status, 255);
  EXPECT_FALSE(Headless.Opened);  // viewer mode loads before it takes the screen
  EXPECT_NE(Headless.Teletype.find("Insufficient memory to load : '" + path + "'"),
            std::string::npos);
}

// The store against the one-pass reader, the rules' second reading: for every file, in
// both charsets, read in 1 to 8 parts.
// The reads are in blocks of the sizes given in turn; one of a few bytes only with one or
// two parts (many parts each reading a byte at a time wait mostly on one another).
void ExpectSameAsOnePass(const std::string& path, const std::string& bytes,
                         const std::vector<size_t>& blocks = {UsualBlock}) {
  for (const char* charset : {"cp437", "utf-8"}) {
    Loaded expected = LoadPath(path, -1, UsualBlock, charset);
    ASSERT_TRUE(expected.LinksHold);
    for (int parts = 1; parts <= 8; ++parts) {
      size_t block = blocks[static_cast<size_t>(parts) % blocks.size()];
      if (parts > 2 && block < 64) block = 64;
      ASSERT_EQ(LoadPath(path, parts, block, charset), expected)
          << testing::PrintToString(bytes) << " as " << charset << " in " << parts
          << " parts, blocks of " << block;
    }
  }
}

TEST(LineStore, GivesTheLinesOfTheOnePassReader) {
  TempDir dir;
  int files = 0;
  auto write = [&](const std::string& bytes) {
    return dir.Write("f" + std::to_string(files++) + ".zel", bytes);
  };
  // The loader's fixtures.
  for (const std::vector<LoadCase>& cases : {LineRuleCases(), Utf8Cases()}) {
    for (const LoadCase& c : cases) {
      const std::string& bytes = std::get<2>(c.In);
      ExpectSameAsOnePass(write(bytes), bytes, {UsualBlock, 3});
    }
  }
  // The fuzz target's corpus and regressions (each input's first two bytes pick how it is
  // read; the rest is the file).
  namespace fs = std::filesystem;
  for (const char* kind : {"corpus", "regressions"}) {
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(ZEL_FUZZ_DIR) / kind / "loader")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), {}};
      if (bytes.size() < 2) continue;
      bytes.erase(0, 2);
      ExpectSameAsOnePass(write(bytes), bytes, {UsualBlock, 1, 64});
    }
  }
  // Every awkward stretch (a line end of each kind, a CR whose LF is in the next byte, a
  // 26, a line longer than 80 bytes, one of exactly 80, UTF-8 characters) at every offset
  // around a part's edge, read in blocks small enough that the block edges fall
  // everywhere too.
  const std::vector<std::string> stretches = {"\r\n",
                                              "\r",
                                              "\n",
                                              "\r\r\n",
                                              "\n\r",
                                              "\r\n\n",
                                              "\x1A",
                                              "x\r\x1A",
                                              "\r\n\x1A",
                                              "\xE2\x94\x8C\r\n\xC3\xA9",
                                              std::string(200, 'L') + "\r\n",
                                              std::string(80, 'e') + "\r\n",
                                              std::string(79, 'f') + "\r" + std::string(3, 'g'),
                                              std::string(120, 'h') + "\x1A"};
  uint32_t seed = 12345;
  auto filler = [&](size_t n) {
    std::string f;
    while (f.size() < n) {
      seed = seed * 1103515245 + 12345;
      const char* pieces[] = {"a", "bc", "\r\n", "\n", "\r", " ", "word", "\t"};
      f += pieces[(seed >> 16) % 8];
    }
    f.resize(n);
    return f;
  };
  for (const std::string& stretch : stretches) {
    const size_t total = 2 * stretch.size() + 40;
    // Every offset of a short stretch; of a long line, those around its 80th byte and its
    // ends.
    std::vector<size_t> offsets;
    for (size_t d = 0; d <= stretch.size() + 4; ++d) {
      if (stretch.size() < 10 || d < 4 || (d > 76 && d < 84) || d + 6 > stretch.size())
        offsets.push_back(d);
    }
    for (size_t d : offsets) {
      // With two parts the edge is at total / 2; the stretch starts d bytes before it.
      size_t before = total / 2 + 2 - d;
      std::string bytes = filler(before) + stretch;
      bytes += filler(total - bytes.size());
      ExpectSameAsOnePass(write(bytes), bytes, {UsualBlock, 1, 7, 64});
    }
  }
  // Files of many blocks, line ends at the edges of blocks of several sizes, and a line
  // longer than a block.
  for (const std::string& stretch : {std::string("\r\n"), std::string("\r"), std::string("\n\n")}) {
    std::string bytes = filler(200000);
    for (size_t edge : {size_t{65535}, size_t{131072}})
      bytes.replace(edge, stretch.size(), stretch);
    ExpectSameAsOnePass(write(bytes), "200,000 bytes", {UsualBlock, 4096, 100});
  }
  std::string longLine = filler(1000) + std::string(150000, 'w') + "\r\n" + filler(1000);
  ExpectSameAsOnePass(write(longLine), "a line of 150,000 bytes", {UsualBlock, 777});
  // Random files of every kind of byte the rules care about.
  for (int round = 0; round < 150; ++round) {
    seed = seed * 1103515245 + 12345;
    std::string bytes;
    size_t length = (seed >> 8) % 700;
    while (bytes.size() < length) {
      seed = seed * 1103515245 + 12345;
      uint32_t r = (seed >> 16) % 100;
      if (r < 8)
        bytes += '\r';
      else if (r < 16)
        bytes += '\n';
      else if (r == 16 && round % 3 == 0)
        bytes += '\x1A';
      else if (r < 20)
        bytes += std::string(60 + r, 'm');
      else if (r < 24)
        bytes += "\xE2\x95\x90";
      else
        bytes += static_cast<char>('a' + r % 26);
    }
    ExpectSameAsOnePass(write(bytes), bytes, {UsualBlock, 1 + (seed >> 20) % 70});
  }
}

// Whether a file reads as UTF-8 is decided from its first 256 KiB as the loader's first
// part reads them; the decision is the one-pass reader's, also where that part stops
// short of them (a 26, a part smaller than the look) and where the file is shorter.
TEST(LineStore, DecidesUtf8AsTheOnePassReaderDoes) {
  TempDir dir;
  const std::string wide = "\xC3\xA9";
  const size_t look = size_t{256} << 10;
  // total bytes of plain lines, with each piece written at its offset.
  auto file = [](size_t total, const std::vector<std::pair<size_t, std::string>>& pieces) {
    std::string bytes;
    while (bytes.size() < total) bytes += "a plain line of text\r\n";
    bytes.resize(total);
    for (const auto& [offset, what] : pieces) bytes.replace(offset, what.size(), what);
    return bytes;
  };
  struct Case {
    const char* What;
    std::string Bytes;
    bool Utf8;
  };
  const std::vector<Case> cases = {
      {"a character beyond ASCII well inside the look", file(300000, {{200000, wide}}), true},
      {"the character just past the look", file(300000, {{look, wide}}), false},
      {"the character, then a 26", file(300000, {{100, wide}, {1000, "\x1A"}}), true},
      {"a 26 between two characters", file(300000, {{100, wide}, {5000, "\x1A"}, {150000, wide}}),
       true},
      {"a byte that is not UTF-8 after the character", file(300000, {{100, wide + "\xFF"}}), false},
      {"a short file with the character near its end", file(100000, {{99000, wide}}), true},
      {"a short file that ends inside a character", file(100000, {{99000, wide}}) + "\xC3", false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.What);
    std::string path = dir.Write("look" + std::to_string(i) + ".zel", c.Bytes);
    Loaded expected = LoadPath(path, -1);
    bool raw = false;
    for (const std::string& text : expected.Texts)
      raw = raw || text.find('\xC3') != std::string::npos;
    EXPECT_EQ(!raw, c.Utf8) << "the one-pass reader's decision";
    for (int parts = 1; parts <= 8; ++parts) {
      for (size_t block : {UsualBlock, size_t{4096}}) {
        EXPECT_EQ(LoadPath(path, parts, block), expected) << parts << " parts, blocks of " << block;
      }
    }
  }
}

// Where helpers cannot start (a limit on processes), the parts are read all the same,
// by the helpers that started and by the loader's own thread.
TEST(LineStore, PartsWithoutHelpersGiveTheSameLines) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\n");
  std::string path = dir.Write("few.zel", bytes);
  Loaded expected = LoadPath(path, -1);
  for (int starts : {0, 1, 3}) {
    HelperStartsLeft = starts;
    Loaded got = LoadPath(path, 6, 256);
    HelperStartsLeft = -1;
    EXPECT_EQ(got, expected) << starts << " helpers";
  }
}

// The message comes exactly when one more record does not fit, in parts as in one pass.
TEST(Loader, OutOfMemoryAtTheSamePointInPartsAndInOnePass) {
  const size_t cap = 128 * 4096, room = cap / LineRecordBytes;
  TempDir dir;
  for (size_t lines : {room, room + 1}) {
    std::string bytes;
    for (size_t i = 0; i < lines; ++i) bytes += "line\r\n";
    std::string path = dir.Write("edge.zel", bytes);
    for (int parts : {-1, 1, 4}) {
      ResetPc();
      HeapStart(cap);
      CurrentRun.LoaderParts = parts;
      LineNode* head = nullptr;
      bool fitted = true;
      try {
        LoadTextFile(path, head);
      } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.Status, 255);
        fitted = false;
      }
      CurrentRun = RunSettings{};
      ReleaseFiles();
      EXPECT_EQ(fitted, lines == room) << parts << " parts, " << lines << " lines";
      if (fitted) {
        EXPECT_EQ(LineNumber(LinesTail), lines);
      }
    }
  }
}

// Lines that cannot fit, followed by a hole that reads as 40 GiB of NULs: the message
// comes once the lines read so far are too many, not after reading the hole.
TEST(Loader, OutOfMemoryBeforeTheRestOfAHugeFileIsRead) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line\r\n";
  std::string path = dir.Write("hole.zel", bytes);
  ASSERT_EQ(truncate(path.c_str(), off_t{40} << 30), 0);
  for (int parts : {1, 8}) {
    ResetPc();
    HeapStart(64 << 10);  // room for 630 records
    CurrentRun.LoaderParts = parts;
    LineNode* head = nullptr;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
      LoadTextFile(path, head);
    } catch (const ProgramEnd& end) {
      status = end.Status;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CurrentRun = RunSettings{};
    ReleaseFiles();
    EXPECT_EQ(status, 255) << parts << " parts";
    EXPECT_LT(seconds, 1.0) << parts << " parts";
  }
}

TEST(Loader, AFailedOpenNamesTheFileWithoutItsControlBytes) {
  TempDir dir;
  InDirectory in(dir.Path);
  ResetPc();
  HeapStart(DefaultHeapCap);
  LineNode* head = nullptr;
  try {
    LoadTextFile("gone\x1b]0;owned\x07.zel", head);
    FAIL() << "the load should have ended the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Report, "Runtime error 002 at 1000:0001.\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(end.Detail,
              std::string("zelview: ") + cwd + "/gone?]0;owned?.zel: No such file or directory\n");
  }
  ReleaseFiles();
}

TEST(Loader, UnreadableFileIsARunTimeFailure) {
  // Reading a directory fails after it opens: the code of the failure is the status.
  TempDir dir;
  ResetPc();
  HeapStart(DefaultHeapCap);
  LineNode* head = nullptr;
  try {
    LoadTextFile(dir.Path, head);
    FAIL() << "the load should have ended the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Status, 5);
    EXPECT_EQ(end.Report, "Runtime error 005 at 1000:0002.\n");
    EXPECT_EQ(end.Detail, "zelview: " + dir.Path + ": Is a directory\n");
  }
  ReleaseFiles();
}

// The descriptors that read the file at path (the store's and its reader's).
std::vector<int> DescriptorsOf(const std::string& path) {
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      fds.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return fds;
}

// What is shown of a file that changes while it is viewed: the lines as they were found,
// each read from the file as it is when the viewer reads it, at its place, cut at the
// first line end among its bytes and where the file now ends; bytes added after the load
// are not shown; a file replaced or removed under its name stays the one that was
// opened.
TEST(LineStore, AFileThatChangesWhileViewed) {
  auto line = [](const std::string& text) {
    return text + std::string(398 - text.size(), '.') + "\r\n";
  };
  auto shown = [](const std::string& text) { return (text + std::string(80, '.')).substr(0, 80); };
  const std::string before = line("first line") + line("second line") + line("third line");
  const std::vector<std::string> unchanged = {shown("first line"), shown("second line"),
                                              shown("third line")};
  // In: the change, in words and as what it does to the file; Want: the lines shown.
  using Change = void (*)(const std::string& path);
  using Case = TableCase<std::pair<std::string, Change>, std::vector<std::string>>;
  const std::vector<Case> cases = {
      {{"truncated inside the second line",
        [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 405), 0); }},
       {shown("first line"), "secon", ""}},
      {{"truncated to nothing",
        [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }},
       {"", "", ""}},
      {{"grown",
        [](const std::string& path) { std::ofstream(path, std::ios::app) << "fourth\r\nfifth"; }},
       unchanged},
      {{"rewritten in place",
        [](const std::string& path) {
          std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
          file.seekp(400);
          file << "xy\r\nzz";
        }},
       {shown("first line"), "xy", shown("third line")}},
      {{"replaced by another file under its name",
        [](const std::string& path) {
          std::ofstream(path + ".new") << "other\r\n";
          ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        }},
       unchanged},
      {{"removed", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }}, unchanged},
  };
  EachCase(cases, [&](const Case& c) {
    for (int parts : {1, 2}) {
      TempDir dir;
      std::string path = dir.Write("v.zel", before);
      ASSERT_EQ(LoadPath(path, parts).Texts, unchanged);
      c.In.second(path);
      ++Bios.KeysRead;  // a key: what is drawn now is read again
      Loaded now = Walk();
      EXPECT_EQ(now.Texts, c.Want) << parts << " parts";
      EXPECT_TRUE(now.LinksHold) << parts << " parts";
      ReleaseFiles();
    }
  });
}

// A read that fails while a line is drawn (the disk gone) ends the run with the read's
// run-time failure, as a failed read during the load does.
TEST(LineStore, AReadErrorWhileDrawingIsARunTimeFailure) {
  TempDir dir;
  std::string path = dir.Write("gone.zel", "one\r\ntwo\r\n");
  LoadPath(path, 1);
  std::vector<int> fds = DescriptorsOf(path);
  ASSERT_FALSE(fds.empty());
  // Reads of the file now fail as reads of a directory do.
  int directory = open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int fd : fds) ASSERT_EQ(dup2(directory, fd), fd);
  close(directory);
  ++Bios.KeysRead;  // a key: the next line drawn is read again
  try {
    LineText(LinesTail);
    FAIL() << "the read should have ended the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Status, 5);
    EXPECT_EQ(end.Report, "Runtime error 005 at 1000:0002.\n");
  }
  ReleaseFiles();
}

}  // namespace
