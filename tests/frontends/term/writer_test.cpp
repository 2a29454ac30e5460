// The terminal's cell writer. Its bytes are played on a small model of an ANSI terminal
// (cursor moves, SGR, erases, scroll regions, deferred wrap) and the model's picture is
// compared with the frame, so a wrong move or a stale colour shows up as a wrong cell.
#include "frontends/term/writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/cases.h"
#include "tests/support/vt.h"

namespace {

// ---------------------------------------------------------------------------------
// Frames

void Fill(Frame& f, uint8_t ch, uint8_t attr) {
  for (auto& row : f.Cells) {
    for (Cell& cell : row) cell = Cell{ch, attr};
  }
}

void Text(Frame& f, int row, std::string_view text, uint8_t attr, int col = 1) {
  for (size_t i = 0; i < text.size() && col - 1 + static_cast<int>(i) < ScreenCols; ++i) {
    f.Cells[row - 1][col - 1 + i] = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

// A viewer page: lines 20-80 characters long from top, over a status row.
Frame Page(int top) {
  Frame f;
  Fill(f, ' ', 0x0B);
  for (int r = 1; r <= 24; ++r) {
    int n = top + r;
    std::string line = "Line " + std::to_string(n) + ":";
    int length = 20 + (n * 37) % 61;
    while (static_cast<int>(line.size()) < length)
      line += static_cast<char>('a' + (n + line.size()) % 26);
    Text(f, r, line, 0x0B);
  }
  for (int c = 1; c <= 80; ++c) f.Cells[24][c - 1] = Cell{' ', 0x1F};
  Text(f, 25, "Viewing: STORY.ZEL  line " + std::to_string(top + 1), 0x1F);
  return f;
}

std::vector<WriterOptions> Terminals() {
  std::vector<WriterOptions> all;
  WriterOptions o;
  all.push_back(o);  // 24-bit colour, bce, ech, scroll region, 80 wide
  o.Depth = ColorDepth::Cube256;
  o.Erase = false;  // no bce: erasing gives the terminal's own background
  all.push_back(o);
  o = WriterOptions{};
  o.Depth = ColorDepth::Ansi16;
  o.Scroll = false;
  all.push_back(o);
  o = WriterOptions{};
  o.Width = 100;  // wider than the picture
  all.push_back(o);
  o.EraseChars = false;
  o.Depth = ColorDepth::Cube256;
  all.push_back(o);
  return all;
}

struct Session {
  TermScreen Shown;
  Vt Model;
  WriterOptions Options;
  int64_t LastBytes = 0;

  explicit Session(const WriterOptions& o, int rows = 25)
      : Model(rows, o.Width, o.Erase, o.Depth), Options(o) {}
  std::string Show(const Frame& f) {
    std::string bytes = UpdateScreen(Shown, f, Options);
    LastBytes = static_cast<int64_t>(bytes.size());
    VtPlay(Model, bytes);
    return Differences(Model, f);
  }
};

std::string Describe(const WriterOptions& o) {
  return "depth " + std::to_string(static_cast<int>(o.Depth)) + " erase " +
         std::to_string(o.Erase) + " ech " + std::to_string(o.EraseChars) + " scroll " +
         std::to_string(o.Scroll) + " width " + std::to_string(o.Width);
}

// ---------------------------------------------------------------------------------

TEST(Writer, NoControlByteFromTheCells) {
  Frame f;
  for (int i = 0; i < ScreenRows * ScreenCols; ++i) {
    f.Cells[i / ScreenCols][i % ScreenCols] =
        Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i / 256 * 0x11 + 0x07)};
  }
  for (const WriterOptions& o : Terminals()) {
    TermScreen shown;
    std::string bytes = UpdateScreen(shown, f, o);
    for (unsigned char b : bytes) {
      bool allowed = b >= 0x20 || b == 0x1b || b == '\r' || b == '\n' || b == '\b';
      ASSERT_TRUE(allowed && b != 0x7f) << "byte " << int(b) << " with " << Describe(o);
    }
    Vt vt(25, o.Width, o.Erase, o.Depth);
    VtPlay(vt, bytes);
    EXPECT_EQ(Differences(vt, f), "") << Describe(o);
  }
}

TEST(Writer, UnchangedFrameSendsNothing) {
  for (const WriterOptions& o : Terminals()) {
    Session run(o);
    Frame f = Page(0);
    f.CursorVisible = true;
    f.CursorCol = 10;
    f.CursorRow = 5;
    EXPECT_EQ(run.Show(f), "");
    EXPECT_EQ(UpdateScreen(run.Shown, f, o), "") << Describe(o);
  }
}

TEST(Writer, RandomFramesArrivePrecisely) {
  for (const WriterOptions& o : Terminals()) {
    std::mt19937 random(12345);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Session run(o, o.Width == 80 ? 25 : 30);
    Frame f = Page(0);
    for (int step = 0; step < 250; ++step) {
      switch (pick(6)) {
        case 0: {  // some cells change
          for (int n = pick(12); n >= 0; --n) {
            f.Cells[pick(25)][pick(80)] =
                Cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256))};
          }
          break;
        }
        case 1:  // the viewer moves by some lines either way
          f = Page(pick(40));
          break;
        case 2: {  // a block of rows moves
          int top = pick(20), bottom = top + 1 + pick(24 - top), shift = 1 + pick(3);
          Frame g = f;
          for (int r = top; r <= bottom; ++r) {
            int from = pick(2) ? r + shift : r - shift;
            if (from >= top && from <= bottom) {
              std::copy(std::begin(f.Cells[from]), std::end(f.Cells[from]), g.Cells[r]);
            }
          }
          f = g;
          break;
        }
        case 3: {  // a row of blanks in some background, or text ending early
          int r = pick(25);
          auto attr = static_cast<uint8_t>(pick(128));
          for (int c = pick(80); c < 80; ++c)
            f.Cells[r][c] = Cell{pick(2) ? uint8_t{0} : uint8_t{32}, attr};
          break;
        }
        case 4:
          f.CursorVisible = pick(2);
          f.CursorCol = 1 + pick(80);
          f.CursorRow = 1 + pick(25);
          break;
        default: {
          Frame g;
          Fill(g, ' ', static_cast<uint8_t>(pick(128)));
          Text(g, 1 + pick(25), "A pop-up \x01\x02\x1b[31m\x7f", static_cast<uint8_t>(pick(256)),
               1 + pick(60));
          f = g;
        }
      }
      std::string wrong = run.Show(f);
      ASSERT_EQ(wrong, "") << "step " << step << " with " << Describe(o);
    }
  }
}

TEST(Writer, OneLineScrollUsesTheScrollRegion) {
  for (const WriterOptions& o : Terminals()) {
    if (!o.Scroll) continue;
    Session run(o);
    ASSERT_EQ(run.Show(Page(0)), "");
    int64_t repaint = run.LastBytes;
    TermScreen before = run.Shown;
    std::string down = UpdateScreen(run.Shown, Page(1), o);
    VtPlay(run.Model, down);
    EXPECT_EQ(Differences(run.Model, Page(1)), "");
    EXPECT_NE(down.find("\x1b[1;24r"), std::string::npos) << Describe(o);
    EXPECT_LT(down.size() * 10, static_cast<size_t>(repaint)) << Describe(o);
    // A line and the status row's change; wider terminals pay for a colour reset.
    size_t most = o.Width == 80 ? 140 : 200;
    EXPECT_LE(down.size(), most) << Describe(o);
    EXPECT_EQ(run.Shown.Stats.Scrolls, before.Stats.Scrolls + 1);

    std::string up = UpdateScreen(run.Shown, Page(0), o);
    VtPlay(run.Model, up);
    EXPECT_EQ(Differences(run.Model, Page(0)), "");
    EXPECT_NE(up.find("\x1bM"), std::string::npos) << Describe(o);
    EXPECT_LE(up.size(), most) << Describe(o);
  }
}

TEST(Writer, TheScrollRegionStaysForTheNextLine) {
  // Line after line down, only the first scroll sets the region; each later one is a
  // line feed at its bottom, then the new line and the status row's change.
  for (const WriterOptions& o : Terminals()) {
    if (!o.Scroll) continue;
    Session run(o);
    ASSERT_EQ(run.Show(Page(0)), "");
    ASSERT_EQ(run.Show(Page(1)), "") << Describe(o);
    for (int top = 2; top < 6; ++top) {
      std::string down = UpdateScreen(run.Shown, Page(top), o);
      VtPlay(run.Model, down);
      ASSERT_EQ(Differences(run.Model, Page(top)), "") << Describe(o);
      EXPECT_EQ(down.find("\x1b[1;24r"), std::string::npos) << Describe(o);
      size_t text = 80;
      while (text > 0 && Page(top).Cells[23][text - 1].Char == ' ') --text;
      // The status row's new digit costs a move and two colour changes; wider terminals
      // also pay for a colour reset before the scroll and a full SGR after it.
      EXPECT_LE(down.size(), text + (o.Width == 80 ? 80 : 100)) << Describe(o);
    }
    // A scroll of other rows sets its own region; moving the page back up works from it.
    Frame popup = Page(5);
    Text(popup, 3, "a pop-up row", 0x70);
    ASSERT_EQ(run.Show(popup), "") << Describe(o);
    ASSERT_EQ(run.Show(Page(3)), "") << Describe(o);
    ASSERT_EQ(run.Show(Page(4)), "") << Describe(o);
  }
}

TEST(Writer, AForgottenScreenStartsFromTheWholeScreen) {
  // After a resize or a resume the terminal's region is not known: the first update
  // resets it before it relies on a line feed.
  WriterOptions o;
  Session run(o);
  ASSERT_EQ(run.Show(Page(0)), "");
  ASSERT_EQ(run.Show(Page(1)), "");
  ForgetScreen(run.Shown);
  std::string bytes = UpdateScreen(run.Shown, Page(2), o);
  EXPECT_EQ(bytes.rfind("\x1b[r", 0), 0u);
  o.Scroll = false;
  TermScreen plain;
  ForgetScreen(plain);
  EXPECT_EQ(UpdateScreen(plain, Page(2), o).find("\x1b[r"), std::string::npos);
}

TEST(Writer, PageDownCostsAboutThePage) {
  // A page of new lines costs about their characters, not cells: trailing blanks are
  // erased and every row starts with a two-byte move.
  WriterOptions o;
  Session run(o);
  ASSERT_EQ(run.Show(Page(0)), "");
  Frame next = Page(24);
  size_t text = 0;
  for (int r = 0; r < 24; ++r) {
    int end = 80;
    while (end > 0 && next.Cells[r][end - 1].Char == ' ') --end;
    text += static_cast<size_t>(end);
  }
  ASSERT_EQ(run.Show(next), "");
  EXPECT_LE(static_cast<size_t>(run.LastBytes), text + 24 * 6 + 40);
}

TEST(Writer, NoScrollRegionWithoutIt) {
  WriterOptions o;
  o.Scroll = false;
  Session run(o);
  ASSERT_EQ(run.Show(Page(0)), "");
  std::string bytes = UpdateScreen(run.Shown, Page(1), o);
  EXPECT_EQ(bytes.find("\x1b[1;24r"), std::string::npos);
  EXPECT_EQ(run.Shown.Stats.Scrolls, 0);
}

TEST(Writer, ShortestMovesAndSgrOnlyOnChange) {
  WriterOptions o;
  o.Depth = ColorDepth::Ansi16;
  Frame base;
  Fill(base, ' ', 0x07);
  // In: what changes, in words and done to a frame; Want: the bytes sent for it.
  using Case = TableCase<std::pair<std::string_view, void (*)(Frame&)>, std::string_view>;
  const Case cases[] = {
      {{"one cell",
        [](Frame& f) {
          f.Cells[4][9] = Cell{'x', 0x07};
        }},
       "\x1b[5;10Hx"},
      {{"two near cells print across the gap",
        [](Frame& f) {
          f.Cells[4][9] = Cell{'x', 0x07};
          f.Cells[4][11] = Cell{'y', 0x07};
        }},
       "\x1b[5;10Hx y"},
      {{"two far cells jump",
        [](Frame& f) {
          f.Cells[4][9] = Cell{'x', 0x07};
          f.Cells[4][19] = Cell{'y', 0x07};
        }},
       "\x1b[5;10Hx\x1b[9Cy"},
      {{"next row start",
        [](Frame& f) {
          f.Cells[4][79] = Cell{'x', 0x07};
          f.Cells[5][0] = Cell{'y', 0x07};
        }},
       "\x1b[5;80Hx\r\ny"},
      {{"colour change",
        [](Frame& f) {
          f.Cells[0][0] = Cell{'x', 0x1E};
        }},
       "\x1b[H\x1b[93;44mx"},
      {{"blank in another foreground is no change",
        [](Frame& f) {
          f.Cells[0][0] = Cell{0, 0x0C};
        }},
       ""},
      {{"glyph of a control byte",
        [](Frame& f) {
          f.Cells[0][0] = Cell{1, 0x07};
        }},
       "\x1b[H\xe2\x98\xba"},
  };
  EachCase(cases, [&](const Case& c) {
    TermScreen shown;
    UpdateScreen(shown, base, o);
    Frame f = base;
    c.In.second(f);
    EXPECT_EQ(UpdateScreen(shown, f, o), c.Want);
  });
}

TEST(Writer, RowEndsAreErasedWhereThatIsCheaper) {
  // In: the terminal, in words and as options; Want: what must end the row.
  using Case = TableCase<std::pair<std::string_view, WriterOptions>, std::string_view>;
  WriterOptions wide;
  wide.Width = 132;
  WriterOptions no_bce;
  no_bce.Erase = false;
  const Case cases[] = {{{"80 columns", WriterOptions{}}, "\x1b[K"},
                        {{"132 columns", wide}, "\x1b[75X"},
                        {{"no erase in the background colour", no_bce}, ""}};
  EachCase(cases, [](const Case& c) {
    const WriterOptions& options = c.In.second;
    TermScreen shown;
    Frame f;
    Fill(f, 'x', 0x07);
    UpdateScreen(shown, f, options);
    Frame g = f;
    for (int col = 5; col < 80; ++col) g.Cells[0][col] = Cell{' ', 0x07};
    std::string bytes = UpdateScreen(shown, g, options);
    if (c.Want.empty()) {
      EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
      EXPECT_NE(bytes.find(std::string(75, ' ')), std::string::npos);
    } else {
      EXPECT_NE(bytes.find(c.Want), std::string::npos) << testing::PrintToString(bytes);
      EXPECT_LT(bytes.size(), 20u);
    }
  });
}

TEST(Writer, CountsCells) {
  TermScreen shown;
  WriterOptions o;
  Frame f = Page(0);
  UpdateScreen(shown, f, o);
  EXPECT_EQ(shown.Stats.CellsSent + shown.Stats.CellsErased + shown.Stats.CellsSkipped, 2000);
  f.Cells[3][3].Char = '#';
  WriterStats before = shown.Stats;
  std::string bytes = UpdateScreen(shown, f, o);
  EXPECT_EQ(shown.Stats.CellsSent - before.CellsSent, 1);
  EXPECT_EQ(shown.Stats.CellsSkipped - before.CellsSkipped, 1999);
  EXPECT_EQ(shown.Stats.Bytes - before.Bytes, static_cast<int64_t>(bytes.size()));
}

TEST(ExitPicture, RowsUpToTheCursorOrTheLastText) {
  Frame f;
  Fill(f, ' ', 0x07);
  Text(f, 1, "Top", 0x0E);
  Text(f, 3, "Bye", 0x1F);
  f.Cells[2][10] = Cell{' ', 0x40};  // a coloured blank at the end is trimmed
  f.CursorRow = 5;
  EXPECT_EQ(ExitPicture(f, ColorDepth::Ansi16, 80),
            "\x1b[0;93;40mTop\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0;97;44mBye\x1b[0m\r\n"
            "\x1b[0m\r\n");  // row 5, the cursor's, is left for the prompt

  f.CursorRow = 2;  // text below the cursor counts
  std::string picture = ExitPicture(f, ColorDepth::Ansi16, 80);
  EXPECT_EQ(picture.substr(picture.size() - 9), "Bye\x1b[0m\r\n");

  Text(f, 1, std::string(80, 'x'), 0x07);
  EXPECT_EQ(ExitPicture(f, ColorDepth::Ansi16, 40).find(std::string(41, 'x')), std::string::npos);
}

TEST(ExitPicture, ShowsGlyphsNotControls) {
  Frame f;
  Fill(f, ' ', 0x07);
  Text(f, 1, "\x1b\x07\x7f", 0x07);
  f.CursorRow = 1;
  EXPECT_EQ(ExitPicture(f, ColorDepth::Direct, 80),
            "\x1b[0;38;2;170;170;170;48;2;0;0;0m\xe2\x86\x90\xe2\x80\xa2\xe2\x8c\x82\x1b[0m\r\n");
}

}  // namespace
