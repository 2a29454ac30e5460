// Whole runs on archives: the sample pack shows the same lister and viewer screens
// unpacked and in every archive format the tests can make, one word naming an archive
// opens the lister inside it, and Enter and ".." go in and out of archives in the lister.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scancodes.h"
#include "screen/crunched.h"
#include "tests/support/archives.h"
#include "tests/support/screen_text.h"

namespace {

// The whole visible screen: every row's characters and attributes.
std::string WholeScreen() {
  std::string screen;
  for (int row = 1; row <= 25; ++row) {
    screen += VideoRowBytes(row) + "|";
    for (int col = 1; col <= 80; ++col) screen += static_cast<char>(VideoAttr(col, row));
    screen += "\n";
  }
  return screen;
}

// The screens of a run that moves down the list k entries and opens that one, for
// every k up to the list's end, and the first screen of the lister.
std::vector<std::string> ScreensOf(const std::vector<std::string>& words, int entries) {
  std::vector<std::string> screens;
  RunWith(words, {});
  screens.push_back(WholeScreen());
  for (int k = 0; k < entries; ++k) {
    std::vector<Key> keys(static_cast<size_t>(k), Ext(ScanDown));
    keys.push_back(Plain('\r'));
    keys.push_back(Ext(ScanDown));  // and a line on, so that the viewer's own keys work
    RunWith(words, keys);
    screens.push_back(WholeScreen());
  }
  UseBuiltInScreens();
  return screens;
}

TEST(ArchiveRun, TheSamplePackLooksTheSameUnpackedAndInEveryFormat) {
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(ZEL_SAMPLE_PACK))
    entries += e.path().extension() == ".ZEL";
  entries += 1;  // the information page
  std::vector<std::string> unpacked;
  {
    InDirectory in(ZEL_SAMPLE_PACK);
    unpacked = ScreensOf({}, entries);
  }
  ASSERT_NE(unpacked[2], unpacked[3]) << "each entry shows its own screen";
  TempDir dir;
  InDirectory in(dir.Path);
  std::vector<std::string> names = {"LOWTIDE.ZIP", "LOWTIDE.7Z", "LOWTIDE.TAR.GZ"};
  if (CanWriteLha()) {
    names.push_back("LOWTIDE.LZH");
  } else {
    std::printf("lha (jlha-utils) is not installed: LZH is left out\n");
  }
  for (const std::string& name : names) {
    std::string format = name[8] == 'Z'   ? "zip"
                         : name[8] == '7' ? "7zip"
                         : name[8] == 'L' ? "lha"
                                          : "ustar";
    ASSERT_EQ(ArchiveDirectory(ZEL_SAMPLE_PACK, dir.Path + "/" + name, format), "") << name;
    std::vector<std::string> packed = ScreensOf({name}, entries);
    ASSERT_EQ(packed.size(), unpacked.size());
    for (size_t k = 0; k < packed.size(); ++k) {
      EXPECT_EQ(packed[k], unpacked[k]) << name << ", screen " << k;
    }
    EXPECT_EQ(Headless.Stderr, "") << name;
  }
}

TEST(ArchiveRun, EnterGoesIntoAnArchiveAndDotDotComesBackWithTheOwnScreens) {
  TempDir dir;
  std::string inner = ZipBytes({{"DEEP.ZEL", "Deep inside.\r\n"}});
  dir.Write("PACK.ZIP", ZipBytes({{"INNER.ZIP", inner}, {"TOP.ZEL", "At the top.\r\n"}}));
  dir.Write("HERE.ZEL", "On the disk.\r\n");
  InDirectory in(dir.Path);
  // The mask to *.*, then the third entry (after the information page, "." and ".."
  // come in the disk's order, so the archive is found by name below).
  std::vector<Key> mask = {Plain('m'),   Ext(ScanDel), Ext(ScanDel), Ext(ScanDel), Ext(ScanDel),
                           Ext(ScanDel), Plain('*'),   Plain('.'),   Plain('*'),   Plain('\r')};
  RunWith({}, mask);
  int pack = 0;
  for (int row = 10; row <= 16; ++row) {
    if (VideoRowText(row).find("PACK.ZIP") != std::string::npos) pack = row - 10;
  }
  ASSERT_GT(pack, 0) << VideoRowText(11);
  EXPECT_NE(VideoRowText(10 + pack).find("DIR"), std::string::npos) << "an archive is a directory";
  std::vector<Key> keys = mask;
  for (int k = 0; k < pack; ++k) keys.push_back(Ext(ScanDown));
  keys.push_back(Plain('\r'));
  RunWith({}, keys);
  // Inside: the information page, ".", "..", INNER.ZIP, TOP.ZEL.
  EXPECT_NE(VideoRowText(13).find("INNER.ZIP"), std::string::npos) << VideoRowText(13);
  EXPECT_NE(VideoRowText(14).find("TOP.ZEL"), std::string::npos) << VideoRowText(14);
  std::vector<Key> deeper = keys;
  for (Key k : {Ext(ScanDown), Ext(ScanDown), Ext(ScanDown), Plain('\r')}) deeper.push_back(k);
  RunWith({}, deeper);
  EXPECT_NE(VideoRowText(13).find("DEEP.ZEL"), std::string::npos) << VideoRowText(13);
  // ".." twice: out of the inner archive, then out of the outer one to the disk.
  for (Key k :
       {Ext(ScanDown), Ext(ScanDown), Plain('\r'), Ext(ScanDown), Ext(ScanDown), Plain('\r')}) {
    deeper.push_back(k);
  }
  RunWith({}, deeper);
  bool here = false;
  for (int row = 10; row <= 16; ++row)
    here |= VideoRowText(row).find("HERE.ZEL") != std::string::npos;
  EXPECT_TRUE(here) << "back on the disk";
}

TEST(ArchiveRun, OneWordNamingAnArchiveOpensTheListerInsideIt) {
  TempDir dir;
  dir.Write("P.ZIP", ZipBytes({{"A.ZEL", "Alpha.\r\n"}}));
  InDirectory in(dir.Path);
  EXPECT_EQ(RunWith({"P.ZIP"}, {Ext(ScanDown), Plain('\r')}), KeysRanOut);
  EXPECT_NE(VideoRowText(1).find("Alpha."), std::string::npos) << VideoRowText(1);
  // A file inside it is viewed from there; one that is not there is not found, by the
  // name as typed.
  EXPECT_EQ(RunWith({"P.ZIP/A.ZEL"}, {}), KeysRanOut);
  EXPECT_NE(VideoRowText(1).find("Alpha."), std::string::npos) << VideoRowText(1);
  EXPECT_EQ(RunWith({"P.ZIP/NONE.ZEL"}, {}), 255);
  EXPECT_NE(Headless.Teletype.find("File not found : 'P.ZIP/NONE.ZEL'"), std::string::npos);
  // The way may go through folders and archives inside it, and end in one.
  dir.Write("N.ZIP", ZipBytes({{"DOCS/IN.ZIP", ZipBytes({{"B.ZEL", "Bravo.\r\n"}})}}));
  EXPECT_EQ(RunWith({"N.ZIP/DOCS/IN.ZIP/B.ZEL"}, {}), KeysRanOut);
  EXPECT_NE(VideoRowText(1).find("Bravo."), std::string::npos) << VideoRowText(1);
  EXPECT_EQ(RunWith({"N.ZIP/DOCS/IN.ZIP"}, {Ext(ScanDown), Plain('\r')}), KeysRanOut);
  EXPECT_NE(VideoRowText(1).find("Bravo."), std::string::npos) << VideoRowText(1);
  // A text file that only looks like an archive by its name cannot be entered.
  dir.Write("FAKE.ZIP", "plain text\r\n");
  EXPECT_EQ(RunWith({"FAKE.ZIP"}, {}), 30);
  EXPECT_EQ(Headless.Stdout, "Runtime error 030 at 1000:0006.\n");
}

}  // namespace
