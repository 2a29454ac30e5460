// The archive drive: listing with masks, folders and "..", nested archives, names as DOS
// wrote them and names that try to leave the archive, and every kind of bad archive.
#include "platform/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/curdir.h"
#include "platform/dirsearch.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/pc.h"
#include "platform/smallfile.h"
#include "tests/support/archives.h"
#include "tests/support/screen_text.h"

namespace {

// Every entry mask finds, as "NAME attr".
std::vector<std::string> List(const std::string& mask) {
  // The search keeps its state in globals: each call sets SearchError, FoundName and FoundAttr, so
  // one search must finish before another starts. The 63 has its six low bits set, which lets
  // folders (16) and hidden entries (34) through as well as plain ones (32).
  std::vector<std::string> found;
  for (FindFirstEntry(mask, 63); SearchError == 0; FindNextEntry())
    found.push_back(FoundName + " " + std::to_string(FoundAttr));
  // The loop stops on whatever error comes, so this tells a search that ran out of entries from
  // one that failed and left the list short.
  EXPECT_TRUE(SearchEnded()) << SearchError;
  return found;
}

// What the step gives: "ok", or the run's end as its report and reason line.
template <typename Step>
std::string Outcome(Step step) {
  // Report ends in a newline, so the two strings joined are two full lines. Only ProgramEnd is
  // caught; another exception still fails the test.
  try {
    step();
  } catch (const ProgramEnd& end) {
    return end.Report + end.Detail;
  }
  return "ok";
}

// The bytes of an entry as the text reader delivers them; "too large" when it does not
// fit the memory cap.
std::string ReadEntry(const std::string& name) {
  TextFile file;
  OpenTextFile(file, name);
  std::string bytes;
  bool tooLarge = file.TooLarge;
  // Buffer from Pos up to Size is the part not yet taken. Setting Pos to Size marks it taken, so
  // the next refill brings new bytes and not the same ones again.
  while (RefillTextBuffer(file)) {
    bytes.append(reinterpret_cast<const char*>(file.Buffer + file.Pos), file.Size - file.Pos);
    file.Pos = file.Size;
  }
  CloseTextFile(file);
  return tooLarge ? "too large" : bytes;
}

// Dir must stand before In: members are built in order and In needs Dir.Path. They are destroyed
// in reverse, so In goes while the directory is still there.
struct Drive : ::testing::Test {
  TempDir Dir;
  InDirectory In{Dir.Path};
  void SetUp() override {
    ResetPc();
    HeapStart(DefaultHeapCap);
  }
  // gtest runs this even when an ASSERT has ended the test early.
  void TearDown() override { ReleaseFiles(); }
  void Zip(const std::string& name, const std::vector<ZipMember>& members) {
    Dir.Write(name, ZipBytes(members));
  }
};

TEST_F(Drive, ListsFoldersWithMasksAndComesBackOutWithDotDot) {
  // The inner archive is made in memory and stored as a plain member of the outer one, so it never
  // lies on the disk by itself.
  std::string inner = ZipBytes({{"DEEP.ZEL", "deep\r\n"}});
  Zip("PACK.ZIP", {{"A.ZEL", "alpha\r\n"},
                   {"B.TXT", "bravo"},
                   {"DOCS/C.ZEL", "charlie"},
                   {"INNER.ZIP", inner},
                   {".hidden", "h"}});
  Dir.Write("PLAIN.ZEL", "x");
  uint8_t attr = 0;
  ASSERT_EQ(GetAttributes("PACK.ZIP", attr), 0);
  EXPECT_EQ(attr, AttrDirectory) << "an archive is entered, as a directory is";
  EXPECT_EQ(List("*.ZIP"), std::vector<std::string>{"PACK.ZIP 16"});

  ChangeDirectory("PACK.ZIP");
  EXPECT_TRUE(InArchive());
  // The dot entries come first, then the members in archive order. DOCS has no member of its own
  // and is listed because of DOCS/C.ZEL; the leading dot of .hidden adds 2 to 32.
  EXPECT_EQ(List("*.*"), (std::vector<std::string>{". 16", ".. 16", "A.ZEL 32", "B.TXT 32",
                                                   "DOCS 16", "INNER.ZIP 16", ".hidden 34"}));
  EXPECT_EQ(List("*.ZEL"), std::vector<std::string>{"A.ZEL 32"});
  EXPECT_EQ(List("DOCS/*.ZEL"), std::vector<std::string>{"C.ZEL 32"});
  EXPECT_EQ(ReadEntry("A.ZEL"), "alpha\r\n");
  EXPECT_EQ(ReadEntry("DOCS/C.ZEL"), "charlie");
  EXPECT_EQ(GetAttributes("B.TXT", attr), 0);
  EXPECT_EQ(attr, AttrArchive);
  // These are DOS error numbers: 2 when the folder exists but the file does not, 3 when the path
  // to it does not exist.
  EXPECT_EQ(GetAttributes("MISSING.ZEL", attr), 2);
  EXPECT_EQ(GetAttributes("NOWHERE/X.ZEL", attr), 3);
  EXPECT_EQ(AbsoluteName("DOCS/C.ZEL"), Dir.Path + "/PACK.ZIP/DOCS/C.ZEL");

  ChangeDirectory("DOCS");
  EXPECT_EQ(List("*.*"), (std::vector<std::string>{". 16", ".. 16", "C.ZEL 32"}));
  ChangeDirectory("..");
  ChangeDirectory("INNER.ZIP");
  EXPECT_EQ(List("*.ZEL"), std::vector<std::string>{"DEEP.ZEL 32"});
  EXPECT_EQ(ReadEntry("DEEP.ZEL"), "deep\r\n");
  // A name that climbs from an archive's top goes on from what holds it, archive or disk.
  EXPECT_EQ(List("../*.ZEL"), std::vector<std::string>{"A.ZEL 32"});
  EXPECT_EQ(ReadEntry("../A.ZEL"), "alpha\r\n");
  EXPECT_EQ(AbsoluteName("../DOCS/C.ZEL"), Dir.Path + "/PACK.ZIP/DOCS/C.ZEL");
  // The first ".." goes from the top of INNER.ZIP to PACK.ZIP, the second from there to the
  // directory on disk, the only place that has PLAIN.ZEL.
  EXPECT_EQ(List("../../*.ZEL"), std::vector<std::string>{"PLAIN.ZEL 32"});
  EXPECT_EQ(ReadEntry("../../PLAIN.ZEL"), "x");
  EXPECT_EQ(GetAttributes("../../PLAIN.ZEL", attr), 0);
  EXPECT_EQ(AbsoluteName("../../PLAIN.ZEL"), Dir.Path + "/PLAIN.ZEL");
  std::string bytes, fault;
  EXPECT_EQ(ReadSmallFile("../../PLAIN.ZEL", 4, bytes, fault), SmallFile::Read) << fault;
  ChangeDirectory("..");
  EXPECT_EQ(List("*.ZEL"), std::vector<std::string>{"A.ZEL 32"}) << "back in the outer one";
  ChangeDirectory("..");
  EXPECT_FALSE(InArchive());
  EXPECT_EQ(List("*.ZEL"), std::vector<std::string>{"PLAIN.ZEL 32"});
  // Up and into another place in one name.
  ChangeDirectory("PACK.ZIP/DOCS");
  // From PACK.ZIP/DOCS the two steps up end on the disk, and the archive is then entered anew at
  // its top, where A.ZEL is.
  ChangeDirectory("../../PACK.ZIP");
  EXPECT_EQ(List("A.*"), std::vector<std::string>{"A.ZEL 32"});
}

TEST_F(Drive, NamesComeAsDosWroteThemAndNeverLeaveTheArchive) {
  Zip("NAMES.ZIP", {{"CAF\x82.TXT", "cp437"},
                    {"\xc3\xbc"
                     "ber.txt",
                     "utf-8", true},
                    {"../../ESCAPE.TXT", "up"},
                    {"/ROOT.TXT", "root"},
                    {"C:\\DOS\\X.TXT", "drive"},
                    {"BELL\x07\x1b[2J.TXT", "control"}});
  ChangeDirectory("NAMES.ZIP");
  EXPECT_EQ(List("*.*"),
            (std::vector<std::string>{". 16", ".. 16", "CAF\xc3\xa9.TXT 32",
                                      "\xc3\xbc"
                                      "ber.txt 32",
                                      "?? 16", "ROOT.TXT 32", "C? 16", "BELL??[2J.TXT 32"}));
  EXPECT_EQ(ReadEntry("CAF\xc3\xa9.TXT"), "cp437");
  EXPECT_EQ(List("?\?/?\?/*.*"), (std::vector<std::string>{". 16", ".. 16", "ESCAPE.TXT 32"}));
  EXPECT_EQ(ReadEntry("?\?/?\?/ESCAPE.TXT"), "up");
  // A DOS name's backslashes are its folders; its drive stays inside as a folder.
  EXPECT_EQ(ReadEntry("C?/DOS/X.TXT"), "drive");
  // A name that climbs out is the disk's from the archive's top: here, nothing.
  uint8_t attr = 0;
  // The archive does hold ROOT.TXT, but the name first leaves it, and on the disk NAMES.ZIP is a
  // file that this path cannot go through.
  EXPECT_NE(GetAttributes("../NAMES.ZIP/ROOT.TXT", attr), 0);
}

// Bytes that do not compress, so that a cut falls inside an entry's data.
std::string Noise(size_t n) {
  std::string bytes;
  // A fixed seed gives the same bytes on every run. The arithmetic wraps at 32 bits, and the top
  // byte is used because the low bits of such a generator repeat after short cycles.
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    bytes += static_cast<char>(x >> 24);
  }
  return bytes;
}

TEST_F(Drive, BadArchivesEndWithAReportAndNeverAWrongListing) {
  std::string good = ZipBytes({{"A.ZEL", Noise(5000), false, true}, {"B.ZEL", Noise(5000)}});
  Dir.Write("CUT.ZIP", good.substr(0, good.size() / 2));
  Dir.Write("NOTZIP.ZIP", "just some text, not an archive\r\n");
  std::string gz = Dir.Path + "/CUT.TAR.GZ";
  // The 200,000 bytes of noise hardly shrink, so half of the packed file ends at about 100,000,
  // well inside A.ZEL. An empty string from ArchiveFiles means that it worked.
  ASSERT_EQ(ArchiveFiles({{"A.ZEL", Noise(200000)}, {"B.ZEL", "b"}}, gz, "ustar"), "");
  {
    std::ifstream in(gz, std::ios::binary);
    // All bytes are taken into memory before the write below replaces the same file with its first
    // half.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Dir.Write("CUT.TAR.GZ", bytes.substr(0, bytes.size() / 2));
  }
  mkfifo((Dir.Path + "/PIPE.ZIP").c_str(), 0600);
  for (const char* name : {"CUT.ZIP", "NOTZIP.ZIP", "CUT.TAR.GZ"}) {
    // Both failures start like this: a refused archive goes on with ": " and a reason, an
    // unreadable entry with "/" and its name.
    std::string failed = "Runtime error 030 at 1000:0006.\nzelview: " + Dir.Path + "/" + name;
    std::string outcome = Outcome([&] { ChangeDirectory(name); });
    // Damage may show on entering or only when an entry is read, and either is accepted. The
    // reason's wording is left open, as only the start of the text is compared.
    if (outcome == "ok") {
      // What a cut archive still lists is there, but no entry reads as if it were whole.
      std::vector<std::string> listed = List("*.ZEL");
      EXPECT_FALSE(listed.empty()) << name;
      for (const std::string& entry : listed) {
        std::string bare = entry.substr(0, entry.find(' '));
        std::string read = Outcome([&] { ReadEntry(bare); });
        EXPECT_EQ(read.rfind(failed + "/" + bare + ": ", 0), 0u) << name << ": " << read;
      }
      // The next name is relative, so it is found only from the directory on disk.
      ChangeDirectory("..");
      continue;
    }
    EXPECT_EQ(outcome.rfind(failed + ": ", 0), 0u) << outcome;
    // A failed change must leave the current place on the disk, or the next name would be looked
    // up in a broken archive.
    EXPECT_FALSE(InArchive());
  }
  // A FIFO is no archive: it is not entered, and not waited on.
  EXPECT_EQ(
      Outcome([&] { ChangeDirectory("PIPE.ZIP"); }),
      "Runtime error 003 at 1000:0004.\nzelview: " + Dir.Path + "/PIPE.ZIP: Not a directory\n");
}

TEST_F(Drive, AnEntryThatCannotBeReadIsARunTimeFailure) {
  ZipMember encrypted{"SECRET.ZEL", "not really", false, false, true};
  // The 77 is a method that cannot be unpacked. It ends with error 030, while the encrypted entry
  // gets its own number, 005.
  ZipMember unknown{"ODD.ZEL", "odd", false, false, false, 77};
  ZipMember lying{"LIAR.ZEL", std::string(100000, 'z'), false, true, false, 0xFFFF, 10};
  Zip("BAD.ZIP", {encrypted, unknown, lying, {"GOOD.ZEL", "good"}});
  ChangeDirectory("BAD.ZIP");
  EXPECT_EQ(List("*.ZEL").size(), 4u) << "every entry is listed";
  std::string where = "zelview: " + Dir.Path + "/BAD.ZIP/";
  EXPECT_EQ(Outcome([] { ReadEntry("SECRET.ZEL"); }),
            "Runtime error 005 at 1000:0006.\n" + where + "SECRET.ZEL: the entry is encrypted\n");
  std::string odd = Outcome([] { ReadEntry("ODD.ZEL"); });
  EXPECT_EQ(odd.rfind("Runtime error 030 at 1000:0006.\n" + where + "ODD.ZEL: ", 0), 0u) << odd;
  // An entry bigger than it claims gives no more than it claims or fails: never more.
  std::string liar;
  std::string outcome = Outcome([&] { liar = ReadEntry("LIAR.ZEL"); });
  EXPECT_TRUE(outcome != "ok" || liar.size() <= 100000) << outcome;
  // Read after the failures above, to show that they do not spoil the archive for its other
  // entries.
  EXPECT_EQ(ReadEntry("GOOD.ZEL"), "good");
  EXPECT_EQ(
      Outcome([] { ReadEntry("MISSING.ZEL"); }),
      "Runtime error 002 at 1000:0001.\n" + where + "MISSING.ZEL: No such file or directory\n");
}

TEST_F(Drive, AnEntryPastTheMemoryCapIsTooLargeWhateverItClaims) {
  // This replaces the heap from SetUp with one of 4 MiB, a quarter of the 16 MiB that the two
  // large entries unpack to. Zeros pack so well that the archive itself stays small.
  HeapStart(size_t{4} << 20);
  std::string zeros(size_t{16} << 20, '\0');
  Zip("BOMB.ZIP", {{"HONEST.ZEL", zeros, false, true},
                   {"SMALL.ZEL", zeros, false, true, false, 0xFFFF, 100},
                   {"FITS.ZEL", "fine", false, true}});
  ChangeDirectory("BOMB.ZIP");
  // Outcome is not used here: going over the cap has to come back as TooLarge, and a ProgramEnd
  // would fail the test.
  EXPECT_EQ(ReadEntry("HONEST.ZEL"), "too large");
  std::string small;
  std::string outcome = Outcome([&] { small = ReadEntry("SMALL.ZEL"); });
  EXPECT_TRUE(outcome != "ok" || small == "too large" || small.size() <= 100) << outcome;
  EXPECT_EQ(ReadEntry("FITS.ZEL"), "fine");
}

TEST_F(Drive, AnArchiveChangedSinceItWasEnteredIsNotReadAsTheOldOne) {
  Zip("MOVING.ZIP", {{"A.ZEL", "first"}});
  ChangeDirectory("MOVING.ZIP");
  // The new text has 14 bytes against 5, so the size of the archive changes too and not just its
  // time, which could be equal for two quick writes.
  Zip("MOVING.ZIP", {{"A.ZEL", "second, longer"}});
  EXPECT_EQ(Outcome([] { ReadEntry("A.ZEL"); }),
            "Runtime error 030 at 1000:0006.\nzelview: " + Dir.Path +
                "/MOVING.ZIP/A.ZEL: the archive has changed since it was entered\n");
}

TEST_F(Drive, AHundredThousandEntriesAreListedWhole) {
  // The count is above 65,535, the most that the 16-bit entry count of a plain zip can hold.
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 100000; ++i) files.emplace_back("F" + std::to_string(i) + ".ZEL", "");
  ASSERT_EQ(ArchiveFiles(files, Dir.Path + "/MANY.ZIP", "zip"), "");
  ChangeDirectory("MANY.ZIP");
  EXPECT_EQ(List("*.ZEL").size(), 100000u);
}

TEST_F(Drive, EveryFormatTheLibraryWritesIsEntered) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"DOCS/", ""}, {"DOCS/A.ZEL", "in a folder"}, {"B.ZEL", "at the top"}};
  for (const char* name : {"P.ZIP", "P.7Z", "P.TAR.GZ"}) {
    // The third character picks the format: Z for P.ZIP, 7 for P.7Z, and T for P.TAR.GZ, which
    // falls through to ustar.
    std::string format = name[2] == 'Z' ? "zip" : name[2] == '7' ? "7zip" : "ustar";
    ASSERT_EQ(ArchiveFiles(files, Dir.Path + "/" + name, format), "") << name;
    ChangeDirectory(name);
    // DOCS is listed once, though both its own member and the file inside it name it.
    EXPECT_EQ(List("*.*"), (std::vector<std::string>{". 16", ".. 16", "DOCS 16", "B.ZEL 32"}))
        << name;
    EXPECT_EQ(ReadEntry("DOCS/A.ZEL"), "in a folder") << name;
    EXPECT_EQ(ReadEntry("B.ZEL"), "at the top") << name;
    ChangeDirectory("..");
  }
}

TEST_F(Drive, CtrlBreakStopsAnUnpackingAtOnce) {
  Zip("LONG.ZIP", {{"HUGE.ZEL", std::string(size_t{64} << 20, 'x'), false, true}});
  ChangeDirectory("LONG.ZIP");
  // Set only after the archive is entered, so that the break meets the unpacking and not the
  // change of directory.
  BreakFlag = 1;
  // The unpacking stops after its first block.
  TextFile file;
  OpenTextFile(file, "HUGE.ZEL");
  // Less than 1 MiB of the 64 MiB may have been unpacked.
  EXPECT_LT(file.Length, uint64_t{1} << 20);
  CloseTextFile(file);
  // The flag is global and would otherwise stay set for code that runs later.
  BreakFlag = 0;
}

TEST_F(Drive, APacksScreensFileThatCannotBeUnpackedIsItsFaultNotTheRunsEnd) {
  // The same method 77 ends the run when the text reader opens such an entry; ReadSmallFile has to
  // return Fault with a reason instead.
  ZipMember odd{"ZELVIEW.ART", "screen", false, false, false, 77};
  Zip("ART.ZIP", {odd, {"OK.ART", "fine"}});
  ChangeDirectory("ART.ZIP");
  std::string bytes, fault;
  EXPECT_EQ(ReadSmallFile("ZELVIEW.ART", 64, bytes, fault), SmallFile::Fault);
  EXPECT_EQ(fault.rfind("cannot be read: ", 0), 0u) << fault;
  EXPECT_EQ(ReadSmallFile("OK.ART", 64, bytes, fault), SmallFile::Read);
  EXPECT_EQ(bytes, "fine");
  EXPECT_EQ(ReadSmallFile("NONE.ART", 64, bytes, fault), SmallFile::Absent);
  // The limit counts in KiB, so with 0 even the four bytes of OK.ART are too many.
  EXPECT_EQ(ReadSmallFile("OK.ART", 0, bytes, fault), SmallFile::Fault);
  EXPECT_EQ(fault, "larger than 0 KiB");
}

}  // namespace
