// The loader: line ends, the 80-byte cut, byte 26, numbering and links, and the memory
// cap's message.
#include "viewer/lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/pc.h"
#include "shell/program.h"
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

struct LoadCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Lines;
};

TEST(Loader, LineRules) {
  std::string s80(80, 'x'), s200 = std::string(80, 'a') + std::string(120, 'b');
  const std::vector<LoadCase> cases = {
      {"empty file", "", {""}},
      {"no line end", "abc", {"abc"}},
      {"CR LF at the end adds no record", "abc\r\n", {"abc"}},
      {"two line ends", "abc\r\n\r\n", {"abc", ""}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"lone LF ends a line too", "a\nb\n", {"a", "b"}},
      {"CR LF LF: an empty line between", "a\r\n\nb", {"a", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"80 bytes kept whole", s80 + "\r\nnext", {s80, "next"}},
      {"long line cut at 80", s200 + "\r\nnext", {std::string(80, 'a'), "next"}},
      {"long line cut, LF ending", s200 + "\nnext", {std::string(80, 'a'), "next"}},
      {"26 mid-line ends the file",
       "ab\r\ncd\x1A"
       "ef\r\ngh",
       {"ab", "cd"}},
      {"26 after the last line end adds nothing", "ab\r\n\x1A", {"ab"}},
      {"26 first",
       "\x1A"
       "abc",
       {""}},
      {"26 inside the skipped tail",
       s200.substr(0, 100) + "\x1A"
                             "zz",
       {std::string(80, 'a')}},
      {"control bytes kept",
       std::string("\t\x07\x08\x00x", 5),
       {std::string("\t\x07\x08\x00x", 5)}},
  };
  for (const LoadCase& c : cases) EXPECT_EQ(Load(c.Bytes), c.Lines) << c.Name;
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
  setenv("ZELVIEW_MEMORY", "64K", 1);
  int status = RunWith({path}, {});
  unsetenv("ZELVIEW_MEMORY");
  EXPECT_EQ(status, 255);
  EXPECT_FALSE(Headless.Opened);  // viewer mode loads before it takes the screen
  EXPECT_NE(Headless.Teletype.find("Insufficient memory to load : '" + path + "'"),
            std::string::npos);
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
  }
  ReleaseFiles();
}

}  // namespace
