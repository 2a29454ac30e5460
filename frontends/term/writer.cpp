// The cell writer: the bytes that turn what the terminal shows into a new frame.
//
// The writer keeps a copy of what it last sent (TermScreen) and compares the new frame
// with it cell by cell; cells that look the same are skipped (a blank is the same
// blank in any foreground). Every choice is made by counting bytes, the way a
// careful terminal program does: of the cursor moves it knows it takes the shortest;
// it prints across a short gap of unchanged cells when that is cheaper than jumping
// it; it ends a row with an erase when the row ends in blanks of one background and
// erasing is cheaper than printing them; and where whole rows moved up or down it
// tries a scroll of the region they moved in, keeping the scroll only when the frame
// then costs fewer bytes. The SGR is sent only when the attribute changes.
//
// Rules the terminal imposes: a character in column 80 leaves the cursor pending at
// the edge, so the column counts as unknown until an absolute move; a line feed moves
// down without a carriage return (output processing is off) and is used for a move
// only where it cannot scroll: above row 25 and off the bottom of the scroll region.
// The region is left set after a scroll, so that the viewer's next line down costs a
// carriage return and a line feed instead of setting and resetting it; every give-back
// of the terminal resets it. Every byte of a cell goes out as its glyph in the run's code page
// (Unicode), so nothing from the frame can be a control sequence.
#include "frontends/term/writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/codepages.h"

namespace {

constexpr int Rows = ScreenRows;
constexpr int Cols = ScreenCols;

bool Blank(uint8_t ch) {
  return ch == 0 || ch == 32;
}
int Background(int attr) {
  return (attr >> 4) & 7;
}

// The UTF-8 of each byte's glyph in the run's code page, made again when a run changes
// the code page (a pack's art file may, after the terminal is taken).
const std::string& Glyph(uint8_t ch) {
  static const PageInfo* madeFor = nullptr;
  static std::array<std::string, 256> glyphs;
  if (madeFor != RunPage) {
    for (int b = 0; b < 256; ++b) {
      glyphs[b].clear();
      AppendGlyphUtf8(glyphs[b], static_cast<uint8_t>(b));
    }
    madeFor = RunPage;
  }
  return glyphs[ch];
}

std::string Csi(int n, char final) {
  return "\x1b[" + std::to_string(n) + final;
}

// CSI with a count that defaults to 1 when left out.
std::string CsiCount(int n, char final) {
  return n == 1 ? std::string("\x1b[") + final : Csi(n, final);
}

std::string Cup(int row, int col) {
  if (col == 1) return row == 1 ? std::string("\x1b[H") : Csi(row, 'H');
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The shortest byte string that moves the cursor from (from_row, from_col) to
// (row, col); a 0 in from_row or from_col is unknown. top and bottom are the scroll
// region's (0 the whole screen, -1 unknown): a relative move up or down stops at its
// margins, and a line feed on its last row scrolls it.
std::string MoveBytes(int from_row, int from_col, int row, int col, int top, int bottom) {
  if (from_row == row && from_col == col) return {};
  std::string best = Cup(row, col);
  if (from_row == 0) return best;
  std::string vertical[4];
  int vn = 0;
  if (from_row == row) {
    vertical[vn++] = {};
  } else {
    int dr = row - from_row;
    // As xterm does: a move down from at or above the bottom margin stops there, and
    // a move up from at or below the top margin.
    bool down = bottom == 0 || (bottom > 0 && !(from_row <= bottom && row > bottom));
    bool up = top == 0 || (top > 0 && !(from_row >= top && row < top));
    if (dr > 0 && down) vertical[vn++] = CsiCount(dr, 'B');
    if (dr < 0 && up) vertical[vn++] = CsiCount(-dr, 'A');
    if (dr == 1 && from_row < Rows && down && from_row != bottom) vertical[vn++] = "\n";
    vertical[vn++] = Csi(row, 'd');
  }
  std::string horizontal[5];
  int hn = 0;
  if (from_col == col) {
    horizontal[hn++] = {};
  } else {
    if (col == 1) horizontal[hn++] = "\r";
    horizontal[hn++] = CsiCount(col, 'G');
    if (from_col != 0) {
      int dc = col - from_col;
      if (dc > 0) horizontal[hn++] = CsiCount(dc, 'C');
      if (dc < 0) horizontal[hn++] = CsiCount(-dc, 'D');
      if (dc == -1) horizontal[hn++] = "\b";
      if (dc == -2) horizontal[hn++] = "\b\b";
    }
  }
  for (int v = 0; v < vn; ++v) {
    for (int h = 0; h < hn; ++h) {
      // The column first: a carriage return also ends the wait at the right edge.
      if (vertical[v].size() + horizontal[h].size() < best.size()) {
        best = horizontal[h] + vertical[v];
      }
    }
  }
  return best;
}

void MoveTo(TermScreen& s, int row, int col, std::string& out) {
  out += MoveBytes(s.Row, s.Col, row, col, s.Top, s.Bottom);
  s.Row = row;
  s.Col = col;
}

// The attribute to print ch in when the terminal has current in force: a blank shows
// only its background, so it keeps the current attribute when that background fits.
int PrintAttr(uint8_t ch, int want, int current) {
  if (Blank(ch) && current >= 0 && Background(current) == Background(want)) return current;
  return want;
}

// The bytes of printing cells [from, to) of row at the cursor, starting from attr;
// attr ends as the last cell's attribute.
size_t PrintCost(const Cell* row, int from, int to, int& attr, ColorDepth depth) {
  size_t cost = 0;
  for (int c = from; c < to; ++c) {
    int a = PrintAttr(row[c].Char, row[c].Attr, attr);
    if (a != attr) cost += SgrBytes(attr, a, depth).size();
    attr = a;
    cost += Glyph(row[c].Char).size();
  }
  return cost;
}

void PrintCell(TermScreen& s, int r, int c, Cell cell, const WriterOptions& o, std::string& out) {
  int a = PrintAttr(cell.Char, cell.Attr, s.Attr);
  out += SgrBytes(s.Attr, a, o.Depth);
  s.Attr = a;
  out += Glyph(cell.Char);
  s.Cells[r][c] = Cell{cell.Char, static_cast<uint8_t>(a)};
  s.Known[r][c] = true;
  s.Col = c + 1 < Cols ? c + 2 : 0;  // column 80 leaves the cursor pending at the edge
  ++s.Stats.CellsSent;
}

// Brings row r (0-based) of the terminal to the frame's row.
void PaintRow(TermScreen& s, const Frame& f, int r, const WriterOptions& o, std::string& out) {
  const Cell* want = f.Cells[r];
  bool changed[Cols];
  int first = -1, last = -1;
  for (int c = 0; c < Cols; ++c) {
    changed[c] = !s.Known[r][c] || !SameLook(s.Cells[r][c], want[c]);
    if (changed[c]) {
      if (first < 0) first = c;
      last = c;
    }
  }
  if (first < 0) {
    s.Stats.CellsSkipped += Cols;
    return;
  }
  int64_t sent_before = s.Stats.CellsSent;

  // The blanks of one background the row ends in, which an erase can make.
  int erase_from = -1;
  bool can_erase = o.Erase && (o.Width == Cols || o.EraseChars);
  if (can_erase && Blank(want[Cols - 1].Char)) {
    int bg = Background(want[Cols - 1].Attr);
    int tail = Cols - 1;
    while (tail > 0 && Blank(want[tail - 1].Char) && Background(want[tail - 1].Attr) == bg) --tail;
    int p = tail;
    while (p < Cols && !changed[p]) ++p;
    if (p < Cols) {
      size_t erase = o.Width == Cols ? 3 : Csi(Cols - p, 'X').size();
      if (erase < static_cast<size_t>(last - p + 1)) erase_from = p;
    }
  }
  int end = last;
  if (erase_from >= 0) {
    end = erase_from - 1;
    while (end >= 0 && !changed[end]) --end;
  }

  int c = first;
  while (c <= end) {
    if (!changed[c]) {
      ++c;
      continue;
    }
    MoveTo(s, r + 1, c + 1, out);
    while (c <= end) {
      PrintCell(s, r, c, want[c], o, out);
      ++c;
      if (c > end || changed[c]) continue;
      // A gap of unchanged cells: print across it or jump it, whichever is shorter.
      int g = c;
      while (g <= end && !changed[g]) ++g;
      if (g > end) break;
      int attr = s.Attr;
      size_t bridge = PrintCost(want, c, g, attr, o.Depth);
      size_t jump = MoveBytes(s.Row, s.Col, r + 1, g + 1, s.Top, s.Bottom).size();
      if (bridge > jump) {
        c = g;
        break;
      }
      for (; c < g; ++c) PrintCell(s, r, c, want[c], o, out);
    }
  }

  if (erase_from >= 0) {
    MoveTo(s, r + 1, erase_from + 1, out);
    int a = PrintAttr(32, want[erase_from].Attr, s.Attr);
    out += SgrBytes(s.Attr, a, o.Depth);
    s.Attr = a;
    out += o.Width == Cols ? std::string("\x1b[K") : Csi(Cols - erase_from, 'X');
    for (int e = erase_from; e < Cols; ++e) {
      s.Cells[r][e] = Cell{32, static_cast<uint8_t>(a)};
      s.Known[r][e] = true;
    }
    s.Stats.CellsErased += Cols - erase_from;
  }
  int erased = erase_from >= 0 ? Cols - erase_from : 0;
  s.Stats.CellsSkipped += Cols - (s.Stats.CellsSent - sent_before) - erased;
}

bool RowMatches(const TermScreen& s, int old_row, const Frame& f, int new_row) {
  for (int c = 0; c < Cols; ++c) {
    if (!s.Known[old_row][c] || !SameLook(s.Cells[old_row][c], f.Cells[new_row][c])) {
      return false;
    }
  }
  return true;
}

// Scrolls rows top..bottom (0-based) of the terminal by shift rows: up when shift is
// positive, down when negative. The region is set only when it is not the one in
// force already (setting it homes the cursor), and stays set afterwards.
void ScrollRows(TermScreen& s, int top, int bottom, int shift, const WriterOptions& o,
                std::string& out) {
  // Wider than 80 columns the scroll also fills the cells past column 80, which must
  // keep the terminal's own background: the colours are reset first.
  if (o.Width != Cols && s.Attr != -1) {
    out += "\x1b[0m";
    s.Attr = -1;
  }
  if (s.Top != top + 1 || s.Bottom != bottom + 1) {
    out += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    s.Top = top + 1;
    s.Bottom = bottom + 1;
    s.Row = 1;
    s.Col = 1;
  }
  if (shift > 0) {
    MoveTo(s, bottom + 1, 1, out);
    out.append(static_cast<size_t>(shift), '\n');
  } else {
    MoveTo(s, top + 1, 1, out);
    for (int i = 0; i < -shift; ++i) out += "\x1bM";
  }

  int count = bottom - top + 1;
  int moved = count - std::abs(shift);
  Cell cells[Rows][Cols];
  bool known[Rows][Cols];
  std::memcpy(cells, s.Cells, sizeof cells);
  std::memcpy(known, s.Known, sizeof known);
  bool filled = o.Erase && s.Attr >= 0;
  for (int i = 0; i < count; ++i) {
    int to = top + i;
    int from = to + shift;  // the row that lands on to
    bool inside = shift > 0 ? i < moved : i >= -shift;
    for (int c = 0; c < Cols; ++c) {
      if (inside) {
        s.Cells[to][c] = cells[from][c];
        s.Known[to][c] = known[from][c];
      } else {
        s.Cells[to][c] = Cell{32, static_cast<uint8_t>(filled ? s.Attr : 7)};
        s.Known[to][c] = filled;
      }
    }
  }
  ++s.Stats.Scrolls;
}

// The attribute row r's first changed cell would be printed in, or -2 when nothing in
// the row changes.
int FirstAttr(const TermScreen& s, const Frame& f, int r) {
  for (int c = 0; c < Cols; ++c) {
    if (!s.Known[r][c] || !SameLook(s.Cells[r][c], f.Cells[r][c])) {
      return PrintAttr(f.Cells[r][c].Char, f.Cells[r][c].Attr, s.Attr);
    }
  }
  return -2;
}

// Paints every row, top to bottom; or, with by_attr, each time first a row that can
// start in the attribute in force, which saves an SGR where two colours alternate
// (the viewer's text and its status row).
void PaintRows(TermScreen& s, const Frame& f, const WriterOptions& o, bool by_attr,
               std::string& out) {
  if (!by_attr) {
    for (int r = 0; r < Rows; ++r) PaintRow(s, f, r, o, out);
    return;
  }
  bool done[Rows] = {};
  for (int n = 0; n < Rows; ++n) {
    int pick = -1;
    for (int r = 0; r < Rows; ++r) {
      if (done[r]) continue;
      if (pick < 0) pick = r;
      if (s.Attr >= 0 && FirstAttr(s, f, r) == s.Attr) {
        pick = r;
        break;
      }
    }
    done[pick] = true;
    PaintRow(s, f, pick, o, out);
  }
}

struct ScrollCandidate {
  int Top, Bottom, Shift, Gain;
};

// Runs of rows that moved by the same number of rows and now differ from what is in
// their place; each can be brought back by scrolling the region they moved in.
int FindScrolls(const TermScreen& s, const Frame& f, ScrollCandidate* found, int room) {
  bool same[Rows][Rows];  // same[new][old]
  for (int n = 0; n < Rows; ++n) {
    for (int old = 0; old < Rows; ++old) same[n][old] = RowMatches(s, old, f, n);
  }
  int count = 0;
  for (int k = 1; k < Rows; ++k) {
    for (int dir = -1; dir <= 1; dir += 2) {
      int shift = k * dir;
      int r = 0;
      while (r < Rows) {
        int from = r + shift;
        if (from < 0 || from >= Rows || !same[r][from]) {
          ++r;
          continue;
        }
        int a = r, gain = 0;
        while (r < Rows && r + shift >= 0 && r + shift < Rows && same[r][r + shift]) {
          if (!same[r][r]) ++gain;
          ++r;
        }
        int b = r - 1;
        if (gain == 0) continue;
        ScrollCandidate c = shift > 0 ? ScrollCandidate{a, b + shift, shift, gain}
                                      : ScrollCandidate{a + shift, b, shift, gain};
        if (count < room) {
          found[count++] = c;
        } else {
          auto worst = std::min_element(found, found + count,
                                        [](auto& x, auto& y) { return x.Gain < y.Gain; });
          if (worst->Gain < c.Gain) *worst = c;
        }
      }
    }
  }
  return count;
}

}  // namespace

bool SameLook(Cell a, Cell b) {
  if (Blank(a.Char) && Blank(b.Char)) return Background(a.Attr) == Background(b.Attr);
  return a.Char == b.Char && a.Attr == b.Attr;
}

void ForgetScreen(TermScreen& shown) {
  WriterStats stats = shown.Stats;
  shown = TermScreen{};
  shown.Stats = stats;
  shown.Top = -1;
  shown.Bottom = -1;
}

std::string UpdateScreen(TermScreen& shown, const Frame& frame, const WriterOptions& options) {
  // Every way worth a try is made in full on a copy, and the shortest is kept.
  std::string reset;
  if (shown.Bottom < 0) {
    // After a forget the terminal may hold any region: back to the whole screen.
    if (options.Scroll) {
      reset = "\x1b[r";
      shown.Row = 1;
      shown.Col = 1;
    }
    shown.Top = 0;
    shown.Bottom = 0;
  }
  ScrollCandidate found[8];
  int count = options.Scroll ? FindScrolls(shown, frame, found, 8) : 0;
  std::string best;
  TermScreen best_screen;
  bool have = false;
  for (int i = -1; i < count; ++i) {
    for (bool by_attr : {false, true}) {
      TermScreen trial = shown;
      std::string out;
      if (i >= 0) ScrollRows(trial, found[i].Top, found[i].Bottom, found[i].Shift, options, out);
      PaintRows(trial, frame, options, by_attr, out);
      if (!have || out.size() < best.size()) {
        best = std::move(out);
        best_screen = trial;
        have = true;
      }
    }
  }
  shown = best_screen;  // its counts are those of the way chosen
  best.insert(0, reset);

  int row = std::clamp(frame.CursorRow, 1, Rows);
  int col = std::clamp(frame.CursorCol, 1, Cols);
  if (frame.CursorVisible) {
    MoveTo(shown, row, col, best);
    if (shown.Visible != 1) best += options.Show;
    shown.Visible = 1;
  } else {
    if (shown.Visible != 0) best += options.Hide;
    shown.Visible = 0;
  }
  shown.Stats.Bytes += static_cast<int64_t>(best.size());
  return best;
}

std::string ExitPicture(const Frame& frame, ColorDepth depth, int width) {
  if (width <= 0) width = Cols;
  int last = std::clamp(frame.CursorRow, 1, Rows);
  for (int r = Rows; r > last; --r) {
    bool visible = false;
    for (const Cell& cell : frame.Cells[r - 1]) visible = visible || !Blank(cell.Char);
    if (visible) {
      last = r;
      break;
    }
  }
  std::string out;
  for (int r = 1; r <= last; ++r) {
    const Cell* row = frame.Cells[r - 1];
    int end = Cols;
    while (end > 0 && Blank(row[end - 1].Char)) --end;
    end = std::min(end, width);
    if (r == last && end == 0) break;  // the prompt's row
    int attr = -1;
    for (int c = 0; c < end; ++c) {
      int a = PrintAttr(row[c].Char, row[c].Attr, attr);
      out += SgrBytes(attr, a, depth);
      attr = a;
      out += Glyph(row[c].Char);
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}
