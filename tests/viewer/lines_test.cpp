// The loader: line ends, the 80-byte cut, byte 26, numbering and links, and the memory
// cap's message.
#include "viewer/lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/pc.h"
#include "shell/program.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"

namespace {

// Loads bytes through the real file layer and returns the texts of the chain, checking
// the numbering and both directions of the links on the way.
std::vector<std::string> Load(const std::string& bytes) {
  TempDir dir;
  std::string path = dir.Write("t.zel", bytes);
  ResetPc();
  HeapStart(DefaultHeapCap);
  LineNode* head = nullptr;
  LoadTextFile(path, head);
  std::vector<std::string> texts;
  LineNode* prev = nullptr;
  uint32_t number = 0;
  for (LineNode* p = head; p; p = p->Next) {
    EXPECT_EQ(p->Number, ++number);
    EXPECT_EQ(p->Prev, prev);
    prev = p;
    texts.emplace_back(p->Text.View());
  }
  return texts;
}

// In: what the file is, in words and bytes; Want: the lines loaded.
using LoadCase = TableCase<std::pair<std::string, std::string>, std::vector<std::string>>;

TEST(Loader, LineRules) {
  std::string s80(80, 'x'), s200 = std::string(80, 'a') + std::string(120, 'b');
  const std::vector<LoadCase> cases = {
      {{"empty file", ""}, {""}},
      {{"no line end", "abc"}, {"abc"}},
      {{"CR LF at the end adds no record", "abc\r\n"}, {"abc"}},
      {{"two line ends", "abc\r\n\r\n"}, {"abc", ""}},
      {{"lone CR", "a\rb"}, {"a", "b"}},
      {{"lone LF ends a line too", "a\nb\n"}, {"a", "b"}},
      {{"CR LF LF: an empty line between", "a\r\n\nb"}, {"a", "", "b"}},
      {{"LF CR is two line ends", "a\n\rb"}, {"a", "", "b"}},
      {{"80 bytes kept whole", s80 + "\r\nnext"}, {s80, "next"}},
      {{"long line cut at 80", s200 + "\r\nnext"}, {std::string(80, 'a'), "next"}},
      {{"long line cut, LF ending", s200 + "\nnext"}, {std::string(80, 'a'), "next"}},
      {{"26 mid-line ends the file",
        "ab\r\ncd\x1A"
        "ef\r\ngh"},
       {"ab", "cd"}},
      {{"26 after the last line end adds nothing", "ab\r\n\x1A"}, {"ab"}},
      {{"26 first",
        "\x1A"
        "abc"},
       {""}},
      {{"26 inside the skipped tail", s200.substr(0, 100) + "\x1A"
                                                            "zz"},
       {std::string(80, 'a')}},
      {{"control bytes kept", std::string("\t\x07\x08\x00x", 5)},
       {std::string("\t\x07\x08\x00x", 5)}},
  };
  EachCase(cases, [](const LoadCase& c) { EXPECT_EQ(Load(c.In.second), c.Want); });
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

TEST(Loader, CountsPastSixteenBits) {
  // Big enough (7 MB of records) that the heap prepares pages ahead on its helper and
  // the reader reads ahead on its own.
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += std::to_string(i) + std::string(60, '-') + "\n";
  TempDir dir;
  std::string path = dir.Write("big.zel", bytes);
  ResetPc();
  HeapStart(DefaultHeapCap);
  LineNode* head = nullptr;
  LoadTextFile(path, head);
  LineNode* last = head;
  while (last->Next) last = last->Next;
  EXPECT_EQ(last->Number, 70000u);
  EXPECT_EQ(std::string(last->Text.View()), "69999" + std::string(60, '-'));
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

// The chain as texts, and whether its numbers and links hold both ways.
struct Loaded {
  std::vector<std::string> Texts;
  bool LinksHold = true;
  bool operator==(const Loaded&) const = default;
};
const size_t UsualBlock = TextBlockBytes;

Loaded LoadPath(const std::string& path, int parts, size_t block) {
  ResetPc();
  HeapStart(DefaultHeapCap);
  LoaderParts = parts;
  TextBlockBytes = block;
  LineNode* head = nullptr;
  LoadTextFile(path, head);
  LoaderParts = 0;
  TextBlockBytes = UsualBlock;
  Loaded out;
  LineNode* prev = nullptr;
  for (LineNode* p = head; p; p = p->Next) {
    if (p->Prev != prev || p->Number != out.Texts.size() + 1) out.LinksHold = false;
    prev = p;
    out.Texts.emplace_back(p->Text.View());
  }
  if (LinesHead != head || LinesTail != prev) out.LinksHold = false;
  return out;
}

// The loader in parts against the loader in one pass, with every awkward stretch (a line
// end of each kind, a CR whose LF is in the next byte, a 26, a line longer than 80
// bytes, one of exactly 80) placed at every offset around a part's edge, and read in
// blocks small enough that the block edges fall everywhere too.
TEST(Loader, PartsGiveTheSameLinesAsOnePass) {
  const std::vector<std::string> stretches = {"\r\n",
                                              "\r",
                                              "\n",
                                              "\r\r\n",
                                              "\n\r",
                                              "\r\n\n",
                                              "\x1A",
                                              "x\r\x1A",
                                              "\r\n\x1A",
                                              std::string(200, 'L') + "\r\n",
                                              std::string(80, 'e') + "\r\n",
                                              std::string(79, 'f') + "\r" + std::string(3, 'g'),
                                              std::string(120, 'h') + "\x1A"};
  TempDir dir;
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
  int files = 0;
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
      std::string path = dir.Write("d" + std::to_string(files++) + ".zel", bytes);
      Loaded expected = LoadPath(path, -1, UsualBlock);
      ASSERT_TRUE(expected.LinksHold);
      const std::pair<int, size_t> ways[] = {{2, UsualBlock}, {2, 1}, {3, 7}, {4, 64}};
      for (auto [parts, block] : ways) {
        ASSERT_EQ(LoadPath(path, parts, block), expected)
            << testing::PrintToString(bytes) << " in " << parts << " parts, blocks of " << block;
      }
    }
  }
  // Random files of every kind of byte the rules care about, in many parts.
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
      else
        bytes += static_cast<char>('a' + r % 26);
    }
    std::string path = dir.Write("r" + std::to_string(round) + ".zel", bytes);
    Loaded expected = LoadPath(path, -1, UsualBlock);
    int parts = 1 + round % 9;
    size_t block = round % 2 ? UsualBlock : 1 + (seed >> 20) % 70;
    ASSERT_EQ(LoadPath(path, parts, block), expected)
        << testing::PrintToString(bytes) << " in " << parts << " parts, blocks of " << block;
  }
}

// Near the heap's end the parts give way to one pass, which asks the heap before every
// record: the message comes exactly when one more record does not fit.
TEST(Loader, OutOfMemoryAtTheSamePointInPartsAndInOnePass) {
  const size_t cap = 128 * 4096, room = cap / sizeof(LineNode);
  TempDir dir;
  for (size_t lines : {room, room + 1}) {
    std::string bytes;
    for (size_t i = 0; i < lines; ++i) bytes += "line\r\n";
    std::string path = dir.Write("edge.zel", bytes);
    for (int parts : {-1, 4}) {
      ResetPc();
      HeapStart(cap);
      LoaderParts = parts;
      LineNode* head = nullptr;
      bool fitted = true;
      try {
        LoadTextFile(path, head);
      } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.Status, 255);
        fitted = false;
      }
      LoaderParts = 0;
      ReleaseFiles();
      EXPECT_EQ(fitted, lines == room) << parts << " parts, " << lines << " lines";
      if (fitted) {
        EXPECT_EQ(LinesTail->Number, lines);
      }
    }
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

}  // namespace

namespace {

// Loads bytes with the charset setting (ZELVIEW_CHARSET) set to setting (nullptr: unset).
std::vector<std::string> LoadAs(const char* setting, const std::string& bytes) {
  CurrentRun = RunSettingsFrom(nullptr, nullptr, setting);
  std::vector<std::string> lines = Load(bytes);
  CurrentRun = RunSettings{};
  return lines;
}

TEST(Loader, Utf8FilesShowTheirCharactersAsGlyphs) {
  const std::string boxUtf8 = "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90";  // ┌─┐
  const std::string boxCp437 = "\xDA\xC4\xBF";
  const std::string e = "\xC3\xA9";  // é, 82h in code page 437
  std::string wide80;
  for (int i = 0; i < 90; ++i) wide80 += e;
  // In: what the file is, in words, ZELVIEW_CHARSET (null: unset) and the bytes; Want:
  // the lines loaded.
  using Case =
      TableCase<std::tuple<std::string, const char*, std::string>, std::vector<std::string>>;
  const std::vector<Case> cases = {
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
  EachCase(cases, [](const Case& c) {
    const auto& [name, setting, bytes] = c.In;
    EXPECT_EQ(LoadAs(setting, bytes), c.Want);
  });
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

}  // namespace
