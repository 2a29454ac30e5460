// Whole runs in a code page other than 437: chosen by the pack's ZELVIEW.ART or by the
// setting (which wins), and what it decides: the case-blind search and masks, the
// names, and a faulty choice said after the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/dirsearch.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "screen/art.h"
#include "screen/crunched.h"
#include "tests/support/screen_text.h"

namespace {

// "старый МАЯК" and the rest of the words of the test in code page 866's bytes.
const std::string OldLighthouse = "\xE1\xE2\xA0\xE0\xEB\xA9 \x8C\x80\x9F\x8A";
const std::string OldLighthouseUpper = "\x91\x92\x80\x90\x9B\x89 \x8C\x80\x9F\x8A";
const std::string OldLighthouseLower = "\xE1\xE2\xA0\xE0\xEB\xA9 \xAC\xA0\xEF\xAA";

constexpr const char* Art866 =
    "codepage 866\n"
    "screen StatusBar\ntop 25\n[glyphs]\n25|\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5\n"  // Море
    "[fore]\n25|FFFF\n[back]\n25|1111\n";

struct Pack866 {
  TempDir Dir;
  std::string File;
  explicit Pack866(const char* art = Art866) {
    std::string text;
    for (int i = 1; i <= 30; ++i) {
      text += "line " + std::to_string(i);
      if (i == 20) text += " " + OldLighthouse;
      text += "\r\n";
    }
    File = Dir.Write("\xD0\x9C\xD0\x9E\xD0\xA0\xD0\x95.ZEL", text);  // МОРЕ.ZEL
    Dir.Write("ZELVIEW.ART", art);
  }
  ~Pack866() {
    UseBuiltInScreens();
    UseCodePage(437);
  }
  // Views the file, searches for text (in 866 bytes) and leaves.
  void Search(const std::string& text, const RunSettings& settings = {}) const {
    InDirectory in(Dir.Path);
    std::vector<Key> keys = {Plain('s')};
    for (char c : text) keys.push_back(Plain(c));
    keys.push_back(Plain(13));
    keys.push_back(Plain(27));
    keys.push_back(Plain(27));
    RunWith({"\xD0\x9C\xD0\x9E\xD0\xA0\xD0\x95.ZEL"}, keys, settings);
  }
};

// The pack's line makes the run 866: its letters fold in their own pairs. With 437 set
// for the run, the same bytes are 437's, which fold a-z alone.
TEST(CodePageRun, ThePacksLineOrTheSettingDecidesTheSearchesCases) {
  Pack866 pack;
  struct Case {
    const char* what;
    std::string text;
    int setting;
    int page;
    bool found;
  } cases[] = {
      {"as written", OldLighthouse, 0, 866, true},
      {"all upper case", OldLighthouseUpper, 0, 866, true},
      {"all lower case", OldLighthouseLower, 0, 866, true},
      {"437 set: as written", OldLighthouse, 437, 437, true},
      {"437 set: another case", OldLighthouseUpper, 437, 437, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSettings settings;
    settings.CodePage = c.setting;
    pack.Search(c.text, settings);
    EXPECT_EQ(RunPage->Number, c.page);
    bool notice = false;
    for (const Frame& f : Headless.Frames)
      notice = notice || FrameRowText(f, 13).find("String Not Found!") != std::string::npos;
    EXPECT_EQ(notice, !c.found);
    EXPECT_EQ(Headless.Stderr, "");
  }
  // The status row is the pack's, its glyphs read as 866's.
  pack.Search(OldLighthouse);
  bool own = false;
  for (const Frame& f : Headless.Frames) own = own || FrameRowText(f, 25).starts_with("Море");
  EXPECT_TRUE(own);
}

TEST(CodePageRun, MasksFoldInTheRunsCodePageAndTakeOneCharacterEach) {
  struct Case {
    int page;
    const char* mask;
    bool match;
  } cases[] = {
      {866, "\xAC\xAE\xE0*.zel", true},     // мор*.zel
      {866, "\x8C\x8E\x90\x85.ZEL", true},  // МОРЕ.ZEL
      {866, "????.ZEL", true},
      {866, "???.ZEL", false},
      {437, "\xAC\xAE\xE0*.zel", false},
      {437, "????.ZEL", true},
      {437, "*.zel", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(UseCodePage(c.page));
    EXPECT_EQ(WildcardMatch(c.mask, "\xD0\x9C\xD0\x9E\xD0\xA0\xD0\x95.ZEL"), c.match)
        << c.page << " " << c.mask;
  }
  UseCodePage(437);
}

// The art file's line: once, before the first screen, naming a code page zelview has;
// the glyph rows are then read as that code page's glyphs.
TEST(CodePageRun, TheArtFilesLineAndItsGlyphRows) {
  const std::string screen =
      "screen StatusBar\ntop 25\n[glyphs]\n25|\xD0\x96\n[fore]\n25|F\n[back]\n25|1\n";
  struct Case {
    std::string text;
    int page;
    const char* error;
  } cases[] = {
      {"codepage 866\n" + screen, 866, ""},
      {"# in 866\ncodepage 866\n" + screen, 866, ""},
      {screen, 0, "line 4: column 1: a character code page 437 does not have"},
      {"codepage 850\n" + screen, 850, "line 5: column 1: a character code page 850 does not have"},
      {"codepage 866\ncodepage 866\n" + screen, 866,
       "line 2: the codepage line comes once, before the first screen"},
      {screen + "codepage 866\n", 0,
       "line 9: the codepage line comes once, before the first screen"},
      {"codepage866\n" + screen, 0, "line 1: \"codepage866\" names no code page zelview has"},
      {"codepage 1251\n" + screen, 0, "line 1: \"codepage 1251\" names no code page zelview has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ArtScreen> screens;
    std::string error;
    int page = -1;
    EXPECT_EQ(ReadArt(c.text, screens, error, &page), *c.error == 0);
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    if (*c.error == 0) {
      EXPECT_EQ(page, c.page);
      EXPECT_EQ(screens[0].Rows[0][0].Char, 0x86);  // Ж in 866
    }
  }
}

TEST(CodePageRun, AnUnknownCodePageIsSaidAfterTheRun) {
  {
    Pack866 pack(
        "codepage 999\nscreen StatusBar\ntop 25\n[glyphs]\n25|x\n[fore]\n25|F\n[back]\n25|1\n");
    pack.Search("x");
    EXPECT_EQ(RunPage->Number, 437);
    EXPECT_EQ(Headless.Stderr,
              "ZELVIEW.ART: line 1: \"codepage 999\" names no code page zelview has (437, 737, "
              "850, 852, 857, 865, 866)\n");
  }
  RunSettings settings = RunSettingsFrom(nullptr, nullptr, nullptr, "cp1251");
  EXPECT_EQ(settings.CodePage, 0);
  Pack866 pack;
  pack.Search("x", settings);
  EXPECT_EQ(RunPage->Number, 866) << "the pack's, since the setting is ignored";
  EXPECT_EQ(Headless.Stderr,
            "zelview: ZELVIEW_CODEPAGE 'cp1251' is ignored: the code pages are 437, 737, 850, "
            "852, 857, 865, 866\n");
  EXPECT_EQ(RunSettingsFrom(nullptr, nullptr, nullptr, "866").CodePage, 866);
}

}  // namespace
