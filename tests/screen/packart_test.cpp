// A pack's own screens, read from the ZELVIEW.ART of the directory the program starts
// in: whole runs on the headless front end with one screen replaced, with all four,
// and with each kind of fault, which leaves the built-in screens in force and is said
// on standard error; and zelview --check-art on the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/crunched.h"
#include "shell/program.h"
#include "tests/support/screen_text.h"

namespace {

// One screen in the art format: its glyph rows from row top, every written cell in
// colour fore on back.
std::string Screen(const std::string& name, int top, const std::vector<std::string>& rows,
                   char fore = 'E', char back = '1') {
  std::string glyphs = "[glyphs]\n", fg = "[fore]\n", bg = "[back]\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string n = std::to_string(top + static_cast<int>(i)) + "|";
    // Glyphs may be UTF-8: count the characters, not the bytes.
    size_t cells = 0;
    for (char c : rows[i]) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    glyphs += n + rows[i] + "\n";
    fg += n + std::string(cells, fore) + "\n";
    bg += n + std::string(cells, back) + "\n";
  }
  return "screen " + name + "\ntop " + std::to_string(top) + "\n" + glyphs + fg + bg;
}

// A pack of one file and, unless art is null, a ZELVIEW.ART.
struct ArtPack {
  TempDir Dir;
  explicit ArtPack(const char* art) {
    Dir.Write("A.ZEL", "The first line.\r\nThe second.\r\n");
    if (art) Dir.Write("ZELVIEW.ART", art);
  }
  ~ArtPack() { UseBuiltInScreens(); }
  int Run(const std::vector<std::string>& words, const std::vector<Key>& keys) const {
    InDirectory in(Dir.Path);
    return RunWith(words, keys);
  }
};

const Key Enter = Plain('\r');
const Key Esc = Plain(27);

bool Shows(int row, const std::string& text) {
  return VideoRowText(row).find(text) != std::string::npos;
}

// zelview's own lister says what a pack is; the sample pack's does not.
constexpr const char* OwnListerText = "WHAT IS A PACK";

TEST(PackArt, OneScreenReplacedTheOthersStayBuiltIn) {
  std::string art = "# only the information page\n" + Screen("InfoScreen", 4, {"OUR OWN PAGE"});
  ArtPack pack(art.c_str());
  pack.Run({}, {Enter});
  // Drawn from row 2 as ever: row 4 of the page holds the art, rows 2-3 are blank.
  EXPECT_TRUE(Shows(4, "OUR OWN PAGE")) << VideoRowText(4);
  EXPECT_EQ(VideoRowText(2), "");
  EXPECT_EQ(VideoAttr(1, 4), 0x1E);
  EXPECT_EQ(Headless.Stderr, "");
  pack.Run({}, {});
  EXPECT_TRUE(Shows(9, OwnListerText)) << VideoRowText(9);
}

TEST(PackArt, AllFourReplacedAndTheProgramStillWritesItsOwnCells) {
  std::string art = Screen("ListerScreen", 1, {"PACK LISTER", "", "", "", "", "", "", "", "", ""}) +
                    Screen("InfoScreen", 2, {"PACK PAGE"}) +
                    Screen("StatusBar", 25, {"PACK STATUS ROW"}) +
                    Screen("ExitScreen", 2, {"PACK EXIT"});
  ArtPack pack(art.c_str());
  EXPECT_EQ(pack.Run({}, {}), KeysRanOut);
  EXPECT_EQ(Headless.Stderr, "");
  EXPECT_TRUE(Shows(1, "PACK LISTER")) << VideoRowText(1);
  EXPECT_FALSE(Shows(9, OwnListerText));
  // The entries in the list rectangle and the mask in row 24, where they always are.
  EXPECT_EQ(VideoRowBytes(10).substr(30, 16), "ZELINFO.ZEL     ");
  EXPECT_EQ(VideoRowBytes(11).substr(30, 16), "A.ZEL           ");
  EXPECT_EQ(VideoRowBytes(24).substr(34, 12), "*.ZEL       ");

  pack.Run({}, {Enter});
  EXPECT_TRUE(Shows(2, "PACK PAGE")) << VideoRowText(2);
  EXPECT_TRUE(Shows(1, "ZELINFO.ZEL")) << "the title bar";

  pack.Run({"A.ZEL"}, {});
  EXPECT_TRUE(Shows(1, "The first line."));
  // The progress bar is drawn over the art from column 15 on.
  EXPECT_EQ(VideoRowBytes(25).substr(0, 14), "PACK STATUS RO");
  EXPECT_NE(VideoRowBytes(25)[14], 'W');
  EXPECT_EQ(VideoAttr(15, 25), 0x19);

  EXPECT_EQ(pack.Run({}, {Esc}), 0);
  EXPECT_TRUE(Shows(2, "PACK EXIT")) << VideoRowText(2);
  EXPECT_EQ(Headless.Last.CursorRow, 21);
}

TEST(PackArt, SamplePackScreensAreTheLowTideOnes) {
  ArtPack pack(nullptr);
  std::FILE* f = std::fopen(ZEL_SAMPLE_PACK "/ZELVIEW.ART", "rb");
  ASSERT_NE(f, nullptr);
  std::string art(70000, '\0');
  art.resize(std::fread(art.data(), 1, art.size(), f));
  std::fclose(f);
  pack.Dir.Write("ZELVIEW.ART", art);
  pack.Run({}, {});
  EXPECT_EQ(Headless.Stderr, "");
  EXPECT_TRUE(Shows(10, "pack Low Tide")) << VideoRowText(10);
}

struct Fault {
  const char* What;
  std::string Art;
  std::string Message;  // after "ZELVIEW.ART: "
};

std::vector<Fault> Faults() {
  std::string good = Screen("InfoScreen", 2, {"fine"});
  return {
      {"a glyph code page 437 lacks", good + Screen("ListerScreen", 1, {"ab€"}),
       "line 12: column 3: a character code page 437 does not have"},
      {"a row out of range", Screen("ExitScreen", 21, {"last", "too far"}),
       "line 5: row 22 is outside the rows 2-21 that ExitScreen may draw"},
      {"a top below the place", Screen("ExitScreen", 25, {"x"}),
       "line 4: row 25 is outside the rows 2-21 that ExitScreen may draw"},
      {"a row above the place", Screen("StatusBar", 24, {"x", "y"}),
       "line 4: row 24 is outside the row 25 that StatusBar may draw"},
      {"a colour digit out of range",
       "screen ExitScreen\ntop 2\n[glyphs]\n02|ab\n[fore]\n02|7G\n"
       "[back]\n02|00\n",
       "line 6: column 2: 'G' is not a colour (0-9, A-F or .)"},
      {"not UTF-8", good + "# caf\xE9\n", "line 9: not valid UTF-8"},
      {"too large", good + std::string(64 << 10, '#'), "larger than 64 KiB"},
      {"a screen of no such name", Screen("MenuScreen", 1, {"x"}),
       "line 1: no screen is called MenuScreen"},
      {"the same screen twice", good + good, "line 9: a second InfoScreen"},
      // What the file holds reaches the terminal only in its safe form: no escape
      // sequence, no C1 control, and no NUL that would cut the message short.
      {"an unknown layer holding escape sequences",
       "screen ExitScreen\ntop 2\n[\x1b]2;PWNED\x07\x1b[?1049h\x1b[31m]\n",
       "line 3: unknown layer [?]2;PWNED??[?1049h?[31m] (use [glyphs], [fore] or [back])"},
      {"an unknown layer holding a NUL", std::string("screen ExitScreen\ntop 2\n[a\0b]\n", 30),
       "line 3: unknown layer [a?b] (use [glyphs], [fore] or [back])"},
      {"a C1 control as a colour",
       "screen ExitScreen\ntop 2\n[glyphs]\n02|a\n[fore]\n02|\xC2\x9B\n[back]\n02|0\n",
       "line 6: column 1: a control character is not a colour (0-9, A-F or .)"},
      {"an empty file", "", "holds no screen"},
      {"a directory", "", "cannot be read: not a regular file"},
  };
}

TEST(PackArt, AFaultLeavesTheBuiltInScreensAndIsSaidOnStderr) {
  for (const Fault& fault : Faults()) {
    SCOPED_TRACE(fault.What);
    ArtPack pack(nullptr);
    if (fault.Message.find("regular") != std::string::npos) {
      std::filesystem::create_directory(pack.Dir.Path + "/ZELVIEW.ART");
    } else {
      pack.Dir.Write("ZELVIEW.ART", fault.Art);
    }
    EXPECT_EQ(pack.Run({}, {Esc}), 0);
    std::string expected = "ZELVIEW.ART: " + fault.Message;
    EXPECT_EQ(Headless.Stderr.substr(0, expected.size()), expected) << Headless.Stderr;
    EXPECT_EQ(Headless.Stderr.back(), '\n');
    EXPECT_EQ(Headless.Stderr.find('\n'), Headless.Stderr.size() - 1) << "one line";
    EXPECT_TRUE(Shows(16, "thanks for reading")) << "zelview's own exit screen";
    pack.Run({}, {Enter});
    EXPECT_TRUE(Shows(9, "about zelview")) << VideoRowText(9);
    // The same message from --check-art, with status 1.
    InDirectory in(pack.Dir.Path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CheckArt(""), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Headless.Stderr);
  }
}

TEST(PackArt, FaultDoesNotChangeTheStatus) {
  ArtPack pack("screen X\n");
  EXPECT_EQ(pack.Run({"MISSING.ZEL"}, {}), 255);
  EXPECT_EQ(Headless.Stderr.rfind("ZELVIEW.ART: line 1: ", 0), 0u) << Headless.Stderr;
}

TEST(PackArt, NoFileIsNoFault) {
  ArtPack pack(nullptr);
  EXPECT_EQ(pack.Run({}, {Esc}), 0);
  EXPECT_EQ(Headless.Stderr, "");
  InDirectory in(pack.Dir.Path);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CheckArt(""), 1) << "--check-art with no file to check";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ZELVIEW.ART: cannot be read: No such file or directory\n");
}

TEST(CheckArt, TheNameIsSaidInItsSafeForm) {
  TempDir dir;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CheckArt(dir.Path + "/\x1b]2;owned\x07\xC2\x9B.ART"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            dir.Path + "/?]2;owned??.ART: cannot be read: No such file or directory\n");
}

// The example in the pack authors' document (doc/packs.md) is a file that works.
TEST(CheckArt, ThePackDocumentsExampleIsGood) {
  std::ifstream in(ZEL_SAMPLE_PACK "/../../doc/packs.md");
  std::string line, example;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.starts_with("# ZELVIEW.ART of the pack")) inside = true;
    if (inside && line == "```") break;
    if (inside) example += line + "\n";
  }
  ASSERT_FALSE(example.empty()) << "no example in doc/packs.md";
  TempDir dir;
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckArt(dir.Write("ZELVIEW.ART", example)), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("gives ExitScreen"), std::string::npos);
}

TEST(CheckArt, SaysWhatAGoodFileGives) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckArt(ZEL_SAMPLE_PACK "/ZELVIEW.ART"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ZEL_SAMPLE_PACK
            "/ZELVIEW.ART: good; it gives ListerScreen, InfoScreen, "
            "StatusBar, ExitScreen\n");
}

}  // namespace
