// Search in the viewer, through the real key loop and prompt: forward from the top
// line, a-z folding only, the notice, and its extended-key quirk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

namespace {

std::vector<Key> Search(const std::string& text) {
  std::vector<Key> keys = {Plain('s')};
  for (char c : text) keys.push_back(Plain(c));
  keys.push_back(Plain(13));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A 40-line file: "row N" with a few words of interest.
std::string Fixture() {
  std::string bytes;
  for (int i = 1; i <= 40; ++i) {
    std::string line = "row " + std::to_string(i);
    if (i == 5) line += " The Harbour";
    if (i == 12) line += " harbour LIGHTS";
    if (i == 20) line += " caf\x82";  // é in code page 437
    if (i == 30) line = std::string(80, '.') + "hidden beyond the cut";
    if (i == 40) line += " last words";
    bytes += line + "\r\n";
  }
  return bytes;
}

struct Viewing {
  TempDir Dir;
  explicit Viewing(const std::vector<Key>& keys) { RunWith({Dir.Write("f.zel", Fixture())}, keys); }
};

bool NoticeShown() {
  for (const Frame& f : Headless.Frames) {
    if (FrameRowText(f, 13).find("String Not Found!") != std::string::npos) return true;
  }
  return false;
}

TEST(Search, FindsForwardFromTheTopLineWithoutRegardToCase) {
  // In: the keys; Want: the top line's number and whether the notice showed.
  using Case = TableCase<std::vector<Key>, std::pair<uint32_t, bool>>;
  const std::vector<Case> cases = {
      {Search("harbour"), {5, false}},
      {Search("HARBOUR") + Search("harbour"), {5, false}},  // the top line is tested first
      {Search("lights"), {12, false}},
      {std::vector<Key>(5, Ext(80)) + Search("harbour"), {12, false}},
      {std::vector<Key>{Ext(79)} + Search("harbour"), {40, true}},  // only above the top line
      {Search("caf\x82"), {20, false}},
      {Search("CAF\x90"), {1, true}},  // É is not folded to é
      {Search("hidden"), {1, true}},   // beyond the first 80 bytes
      {Search("t"), {5, false}},       // one letter
      {Search("rxw"), {1, true}},      // its first and last letters fit "row", the middle not
      {Search("harbour ligh"), {12, false}},  // as long as the prompt admits
      {Search(""), {1, false}},               // empty prompt: no search, no notice
  };
  EachCase(cases, [](const Case& c) {
    Viewing run(c.In);
    EXPECT_EQ(LineNumber(Viewer.TopLine), c.Want.first);
    EXPECT_EQ(NoticeShown(), c.Want.second);
  });
}

// In every code page the letters a and z fold to A and Z and their neighbours @, [, `
// and { stay as they are, in a line of ASCII bytes and in one with a letter beyond it.
TEST(Search, FoldsTheLettersOfEveryCodePageAndNotTheirNeighbours) {
  const std::string lines[] = {"row 1",  "at a", "zone z", "brace {",
                               "tick `", "up @", "sq [",   "naive \x8B z"};
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // In: the text searched for; Want: the top line found (1 with the notice: none).
  using Case = TableCase<std::string, uint32_t>;
  const std::vector<Case> cases = {
      {"T A", 2}, {"e z", 3}, {"E {", 4},  {"K `", 5}, {"P @", 6},    {"Q [", 7},
      {"E [", 1}, {"K @", 1}, {"SQ {", 1}, {"p `", 1}, {"\x8B Z", 8},
  };
  for (int page : {437, 737, 850, 852, 857, 865, 866}) {
    RunSettings settings;
    settings.CodePage = page;
    EachCase(cases, [&](const Case& c) {
      TempDir dir;
      RunWith({dir.Write("f.zel", bytes)}, Search(c.In), settings);
      EXPECT_EQ(LineNumber(Viewer.TopLine), c.Want) << "code page " << page;
    });
  }
}

TEST(Search, HitInTheLastLineFillsTheBar) {
  Viewing run(Search("last words"));
  EXPECT_EQ(LineNumber(Viewer.TopLine), 40u);
  EXPECT_EQ(VideoRowText(1), "row 40 last words");
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(VideoRowText(row), "") << row;
  for (int col = 15; col <= 34; ++col) EXPECT_EQ(VideoAttr(col, 25), 0x19) << col;
}

TEST(Search, NoticeLeavesTheScreenAndPassesOnAnExtendedKeysSecondCode) {
  // Del after the notice: its 83 reaches the viewer as "S", and the prompt opens again.
  Viewing miss(Search("nowhere") + std::vector<Key>{Ext(83), Plain('l'), Plain('i'), Plain('g'),
                                                    Plain('h'), Plain(13)});
  EXPECT_EQ(LineNumber(Viewer.TopLine), 12u);
  // An arrow's second code is dropped by the viewer: the view stays.
  Viewing arrow(Search("nowhere") + std::vector<Key>{Ext(80)});
  EXPECT_EQ(LineNumber(Viewer.TopLine), 1u);
  EXPECT_EQ(VideoRowText(13), "row 13");
}

TEST(Dialogs, TabAndColoursRedrawThePage) {
  TempDir dir;
  RunWith({dir.Write("f.zel", "\tx\r\n")},
          {Plain(9), Ext(83), Plain('4'), Plain(13), Plain('c'), Ext(72), Ext(77), Plain(27)});
  EXPECT_EQ(VideoRowText(1), "   x");
  EXPECT_EQ(VideoAttr(4, 1), 0x1C);  // foreground 12 on background 1
  EXPECT_EQ(VideoAttr(60, 20), 0x1C);
}

}  // namespace
