// The art reader and the encoder of the built-in screens: sources read into the cells
// they describe, encodings at the edges of the format, and round trips through Uncrunch.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pc.h"
#include "screen/art.h"
#include "screen/crunched.h"
#include "tests/support/screen_text.h"

namespace {

// Video memory before a decode: no screen writes character 0, so a cell still holding
// it was left alone.
void ClearVideo() {
  // ResetPc goes first, so that the zeros replace whatever it leaves in video memory.
  ResetPc();
  std::fill(VideoMemory, VideoMemory + VideoBytes, uint8_t{0});
}

ArtScreen Read(std::string_view source) {
  std::vector<ArtScreen> screens;
  std::string error;
  // The ASSERT macros return without a value and cannot be used in a function that returns one, so
  // a failed read is recorded here and the caller gets an empty screen.
  EXPECT_TRUE(ReadArt(source, screens, error)) << error;
  EXPECT_EQ(screens.size(), 1u);
  return screens.empty() ? ArtScreen{} : screens[0];
}

std::vector<Cell> Cells(std::string_view bytes, uint8_t attr) {
  std::vector<Cell> row;
  for (char c : bytes) row.push_back(Cell{static_cast<uint8_t>(c), attr});
  return row;
}

using Bytes = std::vector<uint8_t>;

// A source with a bit of everything: colours and blink, runs of blanks and of one
// character, glyphs below 32, glyph rows cut short by an editor, unwritten row ends
// and a row left alone.
constexpr std::string_view Sample =
    "# a comment\n"
    "screen Sample\n"
    "top 3\n"
    "\n"
    "[glyphs]\n"
    "03|▲/▼ →←↑↓ ☺  ████ x\n"
    "04|┌────┐    ░▒▓\n"
    "05|\n"
    "06|ab\n"
    "[fore]\n"
    "03|FFF7EEEE7E00BBBB77\n"
    "04|9999997777ccc\n"
    "05|\n"
    "06|F7....\n"
    "[back]\n"
    "03|111000000000999900\n"
    "04|0000000000EEE\n"
    "05|........\n"
    "06|19\n";

TEST(ReadArt, SampleCells) {
  ArtScreen art = Read(Sample);
  EXPECT_EQ(art.Name, "Sample");
  EXPECT_EQ(art.Top, 3);
  ASSERT_EQ(art.Rows.size(), 4u);
  ASSERT_EQ(art.Rows[0].size(), 18u);
  // The fore digit is the low half of the attribute and the back digit the high half: F over 1
  // gives 0x1F.
  EXPECT_EQ(art.Rows[0][0], (Cell{30, 0x1F}));  // ▲
  EXPECT_EQ(art.Rows[0][2], (Cell{31, 0x1F}));  // ▼
  EXPECT_EQ(art.Rows[0][4].Char, 26);           // →
  EXPECT_EQ(art.Rows[0][9], (Cell{1, 0x0E}));   // ☺
  EXPECT_EQ(art.Rows[0][11], (Cell{32, 0x00}));
  // Background 9 is blue with the blink bit.
  EXPECT_EQ(art.Rows[0][12], (Cell{219, 0x9B}));
  EXPECT_EQ(art.Rows[0][17], (Cell{'x', 0x07}));
  ASSERT_EQ(art.Rows[1].size(), 13u);
  EXPECT_EQ(art.Rows[1][0], (Cell{218, 0x09}));
  EXPECT_EQ(art.Rows[1][6], (Cell{32, 0x07}));
  // Colour digits may be lower case: fore c and back E make 0xEC.
  EXPECT_EQ(art.Rows[1][12], (Cell{178, 0xEC}));
  // All eight cells of this row are marked "." in the back layer and the other layers are blank,
  // so the row keeps its place but holds no cells.
  EXPECT_TRUE(art.Rows[2].empty());
  // The "." marks leave the row's end unwritten.
  EXPECT_EQ(art.Rows[3], (std::vector<Cell>{{'a', 0x1F}, {'b', 0x97}}));
}

TEST(ReadArt, TakesCarriageReturnLineEnds) {
  std::string crlf;
  for (char c : Sample) {
    // Puts a CR before each LF; the reader must neither store it as a cell nor refuse it as a
    // control character.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ArtScreen a = Read(Sample);
  ArtScreen b = Read(crlf);
  EXPECT_EQ(a.Rows, b.Rows);
}

TEST(ReadArt, SeveralScreensInOneSource) {
  std::string two = std::string(Sample) + "screen Other\ntop 9\n[glyphs]\n09|z\n[fore]\n09|7\n" +
                    "[back]\n09|0\n";
  std::vector<ArtScreen> screens;
  std::string error;
  // The source also starts with a UTF-8 byte-order mark, which must not become part of the first
  // line or shift the line numbers checked below.
  ASSERT_TRUE(ReadArt("\xEF\xBB\xBF" + two, screens, error)) << error;
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].Rows, Read(Sample).Rows);
  EXPECT_EQ(screens[1].Name, "Other");
  EXPECT_EQ(screens[1].Line, 20);
  EXPECT_EQ(screens[1].Top, 9);
  EXPECT_EQ(screens[1].Rows, (std::vector<std::vector<Cell>>{Cells("z", 0x07)}));
  EXPECT_EQ(screens[1].RowLines, std::vector<int>{23});
}

// The colour layers set the width of a row: three colours and one glyph give three cells, the last
// two blank but with their attribute.
TEST(ReadArt, GlyphRowShorterThanItsColoursIsBlank) {
  ArtScreen art = Read("screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|777\n[back]\n01|000\n");
  ASSERT_EQ(art.Rows.size(), 1u);
  EXPECT_EQ(art.Rows[0], Cells("a  ", 0x07));
}

// A source that must be refused and a piece of the error it must give. The message is a view, so
// it has to point at text that outlives the table, as the literals do.
struct BadSource {
  std::string source;
  std::string_view message;
};

TEST(ReadArt, RefusesFaultySources) {
  const BadSource cases[] = {
      {"screen S\ntop 1\n[glyphs]\n01|ab\n[fore]\n01|7.7\n[back]\n01|000\n",
       "line 6: column 3: a written cell after an unwritten one"},
      {"screen S\ntop 1\n[glyphs]\n01|abc\n[fore]\n01|77\n[back]\n01|00\n",
       "line 4: column 3: a glyph in a cell the colour layers leave unwritten"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|7\n[back]\n01|00\n",
       "line 8: the back layer writes 2 cells of this row, the fore layer 1"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|g\n[back]\n01|0\n",
       "line 6: column 1: 'g' is not a colour"},
      {"screen S\ntop 2\n[glyphs]\n02|a\n04|b\n[fore]\n02|7\n[back]\n02|0\n",
       "line 5: row 4 where row 3 comes next"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n02|b\n[fore]\n01|7\n[back]\n01|0\n",
       "the layers have different numbers of rows (2, 1, 1)"},
      {"screen S\ntop 1\n[glyphs]\n01|a\tb\n[fore]\n01|777\n[back]\n01|000\n",
       "line 4: column 2: a control character"},
      {"screen S\ntop 1\n[glyphs]\n01|€\n[fore]\n01|7\n[back]\n01|0\n",
       "line 4: column 1: a character code page 437 does not have"},
      {"screen S\ntop 1\n[glyphs]\n01|\xC3\n[fore]\n01|7\n[back]\n01|0\n",
       "line 4: not valid UTF-8"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|7\n", "the layers [glyphs], [fore], [back]"},
      {"top 1\n[glyphs]\n01|a\n", "line 1: a screen begins with its \"screen NAME\" line"},
      {"screen S\n[glyphs]\n", "line 2: the top line must come before the layers"},
      {"# nothing\n\n", "holds no screen"},
      {"# caf\xE9\nscreen S\n", "line 1: not valid UTF-8"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|\xC3\xA9"
       "7\n[back]\n01|0\n",
       "line 6: column 1: '\xC3\xA9' is not a colour"},
      // Columns count characters, not bytes; a fault past the first eight bytes of a line.
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|7777777\xC3\xA9\n[back]\n01|0\n",
       "line 6: column 8: '\xC3\xA9' is not a colour"},
      {"screen S\ntop 1\n[glyphs]\n01|\u2550\u2550\u20AC\n[fore]\n01|777\n[back]\n01|000\n",
       "line 4: column 3: a character code page 437 does not have"},
      {"# a comment of more than eight bytes, caf\xE9\nscreen S\n", "line 1: not valid UTF-8"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|7\n[back]\n01|0\nscreen T\ntop 1\n",
       "line 9: screen T needs a \"top\" line and the layers"},
      {"screen 1S\n", "line 1: the screen's name must be a C++ name"},
      {"screen S\ntop 0\n", "line 2: top must be a row number from 1 to 409"},
      {"screen S\ntop 1\n[glyph]\n", "line 3: unknown layer [glyph]"},
      {"screen S\ntop 1\n[glyphs]\nab\n", "line 4: a layer's rows start with their row number"},
      {"screen S\nrow 1\n", "line 2: expected \"top ROW\" or a layer"},
      {"screen S\ntop 1\n[glyphs]\n01|a\n[fore]\n01|" + std::string(81, '7') + "\n[back]\n01|0\n",
       "line 6: the row is wider than 80 columns"},
  };
  for (const BadSource& c : cases) {
    std::vector<ArtScreen> screens;
    std::string error;
    EXPECT_FALSE(ReadArt(c.source, screens, error)) << c.source;
    // The expected text may stand anywhere in the error, so wording around it can change; a
    // failure prints the source and the message that came instead.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.source << "\ngave: " << error;
  }
}

// One picture and the complete bytes CrunchArt must give for it. An empty row stands for a row
// left alone, which still costs its row end.
struct Encoding {
  const char* what;
  std::vector<std::vector<Cell>> rows;
  Bytes bytes;
};

// The default attribute is 0, black on black, which is where the encoder starts, so these rows
// need no colour bytes in the expected encoding.
std::vector<Cell> Repeat(size_t n, uint8_t ch, uint8_t attr = 0) {
  return std::vector<Cell>(n, Cell{ch, attr});
}

// In the expected bytes, 24 ends a row, 25 n stands for n + 1 blanks, 26 n c for n + 1 copies of
// c, and 27 switches blink over. A foreground is written as its own number and a background as 16
// plus its number, so 0x1E becomes 14, 17. Colours carry over from row to row, and only a change
// is written. A count byte reaches 255, hence the limit of 256 cells: 300 copies of glyph 31 split
// into 256 and 44, giving 26, 255, 31, 26, 43, 31.
TEST(CrunchArt, EncodingsAtTheEdges) {
  const Encoding cases[] = {
      {"two blanks cost no more as they are", {Repeat(2, ' ')}, {32, 32, 24}},
      {"three blanks make a run", {Repeat(3, ' ')}, {25, 2, 24}},
      {"256 blanks fit one run", {Repeat(256, ' ')}, {25, 255, 24}},
      {"the 257th blank stands alone", {Repeat(257, ' ')}, {25, 255, 32, 24}},
      {"259 blanks take two runs", {Repeat(259, ' ')}, {25, 255, 25, 2, 24}},
      {"three characters stay as they are", {Repeat(3, 'x')}, {'x', 'x', 'x', 24}},
      {"four characters make a run", {Repeat(4, 'x')}, {26, 3, 'x', 24}},
      {"256 characters fit one run", {Repeat(256, 219)}, {26, 255, 219, 24}},
      {"a glyph below 32 is a run of one", {Repeat(1, 30)}, {26, 0, 30, 24}},
      {"byte 24 is not taken for a row end", {Repeat(1, 24)}, {26, 0, 24, 24}},
      {"byte 25 is not taken for a blank run", {Repeat(2, 25)}, {26, 1, 25, 24}},
      {"300 glyphs below 32", {Repeat(300, 31)}, {26, 255, 31, 26, 43, 31, 24}},
      {"black on black needs no colour", {Cells("a", 0x00)}, {'a', 24}},
      {"foreground and background", {Cells("ab", 0x1E)}, {14, 17, 'a', 'b', 24}},
      {"blink on and off",
       {Cells("a", 0x07), Cells("b", 0x87), Cells("c", 0x07)},
       {7, 'a', 24, 27, 'b', 24, 27, 'c', 24}},
      {"all three at once", {Cells("a", 0x9F)}, {15, 17, 27, 'a', 24}},
      {"a new background keeps the foreground",
       {Cells("a", 0x1E), Cells("b", 0x2E)},
       {14, 17, 'a', 24, 18, 'b', 24}},
      {"runs split where the attribute changes",
       {{{32, 7}, {32, 7}, {32, 7}, {32, 0x17}}},
       {7, 25, 2, 17, 32, 24}},
      {"rows left alone", {{}, {}, Cells("a", 0)}, {24, 24, 'a', 24}},
  };
  for (const Encoding& c : cases) {
    ArtScreen art;
    art.Name = "S";
    art.Rows = c.rows;
    EXPECT_EQ(CrunchArt(art), c.bytes) << c.what;
  }
}

// Decodes the art at its row onto untouched memory and checks every cell of the rows
// around it: the art's cells where it writes, untouched cells everywhere else.
void ExpectRoundTrip(const ArtScreen& art) {
  Bytes bytes = CrunchArt(art);
  // Uncrunch gets the length as a uint16_t, so the cast below would cut a longer encoding short.
  ASSERT_LE(bytes.size(), 65535u);
  ClearVideo();
  // The second argument is the byte offset of the art's first row: top 3 gives 2 * 160 = 320.
  Uncrunch(bytes.data(), static_cast<uint32_t>((art.Top - 1) * 160),
           static_cast<uint16_t>(bytes.size()));
  int last = art.Top + static_cast<int>(art.Rows.size()) - 1;
  // Takes in one row on either side of the art, except above row 1. Sample has four rows from row
  // 3, so last is 6 and rows 2 to 7 are checked.
  for (int row = std::max(1, art.Top - 1); row <= last + 1; ++row) {
    for (int col = 1; col <= 80; ++col) {
      Cell expected{0, 0};
      // Beyond the end of a short row the expected cell stays {0, 0}, so a decoder that pads rows
      // with blanks fails here.
      if (row >= art.Top && row <= last && col <= static_cast<int>(art.Rows[row - art.Top].size()))
        expected = art.Rows[row - art.Top][col - 1];
      ASSERT_EQ(VideoChar(col, row), expected.Char) << art.Name << " " << col << "," << row;
      ASSERT_EQ(VideoAttr(col, row), expected.Attr) << art.Name << " " << col << "," << row;
    }
  }
}

TEST(CrunchArt, RoundTripsTheSample) {
  ExpectRoundTrip(Read(Sample));
}

TEST(CrunchArt, RoundTripsEveryByteAndAttribute) {
  // Every character byte except 0 (which no source can name) in ever-changing
  // attributes, 80 cells a row.
  ArtScreen art;
  art.Name = "Everything";
  // Starting at row 2 leaves a row above the art, so a write before its first cell would be
  // noticed.
  art.Top = 2;
  for (int b = 1; b < 256; ++b) {
    // A new row starts at bytes 1, 81, 161 and 241, so the 255 cells make three full rows and one
    // of 15.
    if ((b - 1) % 80 == 0) art.Rows.emplace_back();
    // The attribute wraps modulo 256: byte 7 gets 259 - 256 = 3. As 37 is odd, no two of the 255
    // bytes share an attribute, so neighbouring cells differ in both character and attribute and
    // never form a run.
    art.Rows.back().push_back(Cell{static_cast<uint8_t>(b), static_cast<uint8_t>(b * 37)});
  }
  ExpectRoundTrip(art);
}

}  // namespace
