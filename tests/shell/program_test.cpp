// Start-up, the fatal messages, the coloured-text writer and the ways a run ends.
#include "shell/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "infopage/infopage.h"
#include "lister/lister.h"
#include "platform/dirsearch.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "screen/fatal.h"
#include "screen/panel.h"
#include "shell/effects.h"
#include "tests/support/cases.h"
#include "tests/support/screen_text.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

namespace {

const std::string Banner = "ZEL-View v2.0 by Vandrel [qk]";

TEST(Program, MissingFileOrDirectoryIsNotFound) {
  TempDir dir;
  for (const std::string& name : {std::string("missing.txt"), dir.Path}) {
    int status = RunWith({name}, {});
    EXPECT_EQ(status, 255);
    EXPECT_FALSE(Headless.Opened) << "the screen must stay untouched";
    EXPECT_EQ(Headless.Teletype, Banner + "\r\nFile not found : '" + name + "'\r\n");
  }
}

TEST(Program, MissingNameShownInItsGlyphs) {
  // UTF-8 as typed becomes code page 437; a control byte, which the console would obey
  // (a carriage return lets the rest of the name overwrite the message), shows as "?".
  using Case = TableCase<std::string, std::string>;  // the name as typed, as shown
  const Case cases[] = {{"caf\xC3\xA9\x1B]0;x.zel", "caf\x82?]0;x.zel"},
                        {"a\rEVIL", "a?EVIL"},
                        {"b\b\a\nc\x01", "b???c?"}};
  EachCase(cases, [](const Case& c) {
    RunWith({c.In}, {});
    EXPECT_EQ(Headless.Teletype, Banner + "\r\nFile not found : '" + c.Want + "'\r\n");
  });
}

TEST(Program, BannerColours) {
  RunWith({"missing.txt"}, {});
  // Z E L in 11, 15, 3; the rest in 7; the brackets in 4 around q in 12 and k in 14.
  std::string want = "\x0B\x0F\x03" + std::string(22, '\x07') + "\x04\x0C\x0E\x04";
  EXPECT_EQ(Headless.TeletypeAttrs.substr(0, Banner.size()), want);
  EXPECT_EQ(Headless.TeletypeAttrs[Banner.size() + 2], '\x07');  // the message line
}

TEST(Program, HiddenAndReadOnlyFilesAreViewed) {
  TempDir dir;
  std::string hidden = dir.Write(".hidden.zel", "secret\r\n");
  std::string locked = dir.Write("locked.zel", "fixed\r\n");
  chmod(locked.c_str(), 0444);
  for (const std::string& name : {hidden, locked}) {
    EXPECT_EQ(RunWith({name}, {Plain(27)}), 0);
    EXPECT_TRUE(Headless.Opened);
  }
}

TEST(Program, NoTerminalEndsAtOnceWithAStatus) {
  TempDir dir;
  HeadlessReset();
  Headless.RefuseOpen = true;
  ScriptKeys("\x1b");
  EXPECT_EQ(RunProgram(ProgramMain, {dir.Write("f.zel", "x")}), 1);
  EXPECT_FALSE(Headless.HaveLast);
}

TEST(Program, NormalEndLeavesTheExitScreen) {
  TempDir dir;
  EXPECT_EQ(RunWith({dir.Write("f.zel", "hello\r\n")}, {Plain(27)}), 0);
  // The keyboard was told the program's fast repeat, and that the last key was read.
  EXPECT_EQ(Headless.TypematicDelayMs, 250);
  EXPECT_EQ(Headless.TypematicRate, 30);
  EXPECT_TRUE(Headless.KeysClosed);
  // The exit screen is drawn on a cleared screen in the start-up mode.
  ResetPc();
  for (int i = 0; i < VideoBytes; i += 2) VideoMemory[i + 1] = 7;
  Uncrunch(Screens.ExitScreen.Bytes, 160, Screens.ExitScreen.Length);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(FrameRowText(Headless.Last, row), VideoRowText(row)) << row;
  }
  EXPECT_EQ(Headless.Last.CursorRow, 21);
  EXPECT_TRUE(Headless.Last.CursorVisible);
}

TEST(Program, CtrlBreakEndsAtTheNextKeyRead) {
  TempDir dir;
  HeadlessReset();
  ScriptExtended(80);
  ScriptBreak();
  ScriptKeys("\x1b");
  EXPECT_EQ(RunProgram(ProgramMain, {dir.Write("f.zel", "a\r\nb\r\n")}), 255);
  EXPECT_FALSE(Headless.KeysClosed);  // what was typed for the program is not the shell's
  // "^C" goes where the cursor was: after the progress bar in the status row, which the
  // line end then scrolls up by one row.
  EXPECT_NE(FrameRowText(Headless.Last, 24).find("^C"), std::string::npos);
}

TEST(Program, ListerModeForNoneOrSeveralWords) {
  TempDir dir;
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {dir.Path + "/missing", "second"}}) {
    EXPECT_EQ(RunWith(words, {Plain(27)}), 0);
    EXPECT_TRUE(Headless.Opened);  // no file test: straight to the screen
  }
}

// What one run shows, every frame and every byte it wrote besides.
struct RunRecord {
  int Status;
  std::vector<Frame> Frames;
  std::vector<Instant> FrameTimes;
  std::string Teletype, Stdout, Stderr;
  bool operator==(const RunRecord&) const = default;
};

RunRecord Record(const std::string& dir, const std::vector<Key>& keys) {
  InDirectory in(dir);
  int status = RunWith({}, keys);
  return {status,          Headless.Frames, Headless.FrameTimes, Headless.Teletype,
          Headless.Stdout, Headless.Stderr};
}

std::vector<Key> Typed(std::vector<Key> keys, std::string_view text) {
  for (char c : text) keys.push_back(Plain(c));
  return keys;
}

// A run in a process that ran before starts as a first run: a run that changes every
// setting a user can change, and ends in the middle of things, leaves nothing behind.
TEST(Program, ARunLeavesNothingForTheNext) {
  std::string tabs;
  for (int n = 1; n <= 60; ++n)
    tabs += "\tline\t" + std::to_string(n) + (n == 40 ? " needle" : "") + "\r\n";
  TempDir clean;
  clean.Write("TABS.ZEL", tabs);
  // Every prompt and page shows what it starts from: the tab width, the colours, the
  // mask, the information page's first row.
  std::vector<Key> look = Typed({Ext(ScanDown), Plain(KeyEnter), Ext(ScanPgDn), Plain(KeyTab),
                                 Plain(KeyEnter), Plain('C'), Plain(KeyEscape), Plain('S')},
                                "needle");
  for (Key key : {Plain(KeyEnter), Plain(KeyEscape), Ext(ScanUp), Plain(KeyEnter), Ext(ScanDown),
                  Plain(KeyEscape), Plain('M'), Plain(KeyEscape), Ext(ScanF1), Plain(KeyEscape),
                  Plain(KeyEscape)})
    look.push_back(key);
  RunRecord first = Record(clean.Path, look);
  ASSERT_EQ(first.Status, 0);

  // A pack with its own screens; a mask, a directory entered, another tab width and
  // colours, a search, the help, and the run ends with the information page glided.
  TempDir dirty;
  dirty.Write("ZELVIEW.ART",
              "screen ListerScreen\ntop 1\n[glyphs]\n01|pack\n[fore]\n01|3333\n[back]\n01|1111\n");
  ASSERT_EQ(mkdir((dirty.Path + "/SUB.ZEL").c_str(), 0755), 0);
  dirty.Write("SUB.ZEL/SEA.ZEL", tabs);
  std::vector<Key> change = {Plain('M')};
  for (int i = 0; i < 5; ++i) change.push_back(Ext(ScanDel));
  change = Typed(change, "S*.*\r");
  for (Key key : {Ext(ScanDown), Plain(KeyEnter), Ext(ScanDown), Plain(KeyEnter), Plain(KeyTab),
                  Ext(ScanDel), Plain('3'), Plain(KeyEnter), Plain('C'), Ext(ScanUp), Ext(ScanUp),
                  Ext(ScanRight), Plain(KeyEscape), Plain('S')})
    change.push_back(key);
  change = Typed(change, "absent\rq");
  for (Key key : {Ext(ScanEnd), Ext(ScanF1), Ext(ScanDown), Plain(KeyEscape), Plain(KeyEscape),
                  Ext(ScanUp), Plain(KeyEnter), Ext(ScanDown), Ext(ScanDown)})
    change.push_back(key);
  RunRecord changed = Record(dirty.Path, change);
  EXPECT_EQ(changed.Status, KeysRanOut);
  EXPECT_EQ(TabSize, 3);
  EXPECT_EQ(std::string(FileMask.View()), "S*.*");
  EXPECT_EQ(InfoPage.InfoTopRow, 3);

  RunRecord again = Record(clean.Path, look);
  ASSERT_EQ(again.Frames.size(), first.Frames.size());
  for (size_t i = 0; i < first.Frames.size(); ++i) {
    if (again.Frames[i] == first.Frames[i]) continue;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(FrameRowText(again.Frames[i], row), FrameRowText(first.Frames[i], row))
          << "frame " << i << " row " << row;
    }
    ADD_FAILURE() << "frame " << i << " differs";
    break;
  }
  EXPECT_TRUE(again == first);

  // What no screen shows is put back too: a run that stops right after start-up (the
  // file is missing) finds the state as a fresh process has it.
  Record(dirty.Path, change);
  EXPECT_EQ(RunWith({"missing.zel"}, {}), 255);
  EXPECT_EQ(FileMask.Length, 0);
  EXPECT_EQ(DirHead, nullptr);
  EXPECT_EQ(LinesHead, nullptr);
  EXPECT_EQ(LinesTail, nullptr);
  EXPECT_EQ(Lister.ListHead, nullptr);
  EXPECT_EQ(Lister.SelectedEntry, nullptr);
  EXPECT_EQ(Lister.EntryCount, 0u);
  EXPECT_EQ(Viewer.TopLine, nullptr);
  EXPECT_EQ(Viewer.SearchText.Length, 0);
  EXPECT_EQ(Viewer.LineCount, 0u);
  EXPECT_EQ(InfoPage.InfoTopRow, 2);
  EXPECT_EQ(Effects.WaveOffsets[25], 0);
  EXPECT_TRUE(Screens.PackScreens.empty());
  EXPECT_EQ(std::count(Panel.SavedScreen, Panel.SavedScreen + SavedScreenBytes, 0),
            SavedScreenBytes);
  EXPECT_EQ(SearchError, 18);
  EXPECT_EQ(FoundName, "");
}

// In: the text written; Want: what it shows and the attribute in force after.
using PipeCase = TableCase<std::string, std::pair<std::string, int>>;

TEST(WritePipeText, ColourCodes) {
  const std::vector<PipeCase> cases = {
      {"|07A", {"A", 0x07}},    {"B|1", {"B", 0x01}},     {"|20X", {"X", 0x47}},
      {"|xyZ", {"|xyZ", 0x07}}, {"|5 Q", {"|5 Q", 0x07}}, {"end|", {"end|", 0x07}},
      {"|$AQ", {"Q", 0x0A}},    {"|-1Q", {"Q", 0x8F}},  // -1 is 255: foreground 15 with blink
      {"|31Q", {"Q", 0x77}},                            // background keeps the low three bits of 15
      {"|  Q", {"|  Q", 0x07}}, {"|+3Q", {"Q", 0x03}},
  };
  EachCase(cases, [](const PipeCase& c) {
    HeadlessReset();
    ResetPc();
    ConsoleStart();
    WritePipeText(c.In);
    EXPECT_EQ(Headless.Teletype, c.Want.first);
    EXPECT_EQ(Console.CurrentAttr, c.Want.second);
  });
}

}  // namespace
