// The terminal's cell writer: given what the terminal shows and a new frame, it makes
// the bytes that bring the terminal to the frame, as few as it can find. Pure: it
// writes nothing itself, so the tests count its bytes and read its sequences.
#pragma once

#include <cstdint>
#include <string>

#include "frontends/term/colors.h"
#include "platform/compose.h"

// What the writer may use of the terminal.
struct WriterOptions {
  ColorDepth Depth = ColorDepth::Direct;
  bool Erase = true;       // erasing fills with the current background (bce)
  bool EraseChars = true;  // Esc [ n X erases n cells (ech)
  bool Scroll = true;      // a scroll region can be set (csr)
  int Width = 80;          // the terminal's columns: erase-to-end only when 80
  std::string Hide = "\x1b[?25l";
  std::string Show = "\x1b[?25h";
};

struct WriterStats {
  int64_t Bytes = 0;
  int64_t CellsSent = 0;
  int64_t CellsSkipped = 0;
  int64_t CellsErased = 0;
  int64_t Scrolls = 0;
};

// What the terminal shows, as far as the writer knows. Positions are 1-based; 0 is
// unknown.
struct TermScreen {
  Cell Cells[ScreenRows][ScreenCols];
  bool Known[ScreenRows][ScreenCols] = {};
  int Row = 0;
  int Col = 0;
  int Attr = -1;     // the SGR attribute in force, -1 unknown
  int Visible = -1;  // the cursor's visibility, -1 unknown
  // The scroll region in force (1-based rows); 0 for the whole screen, -1 unknown. It
  // is left set after a scroll so that the next scroll of the same rows costs only its
  // line feeds.
  int Top = 0;
  int Bottom = 0;
  WriterStats Stats;
};

// Forgets everything the terminal shows (after a clear, a resize or a resume), so the
// next update paints every cell and first resets the scroll region. The stats are kept.
void ForgetScreen(TermScreen& shown);

// The bytes that bring the terminal from shown to frame; shown becomes frame.
std::string UpdateScreen(TermScreen& shown, const Frame& frame, const WriterOptions& options);

// Whether two cells look the same: blanks by their background alone.
bool SameLook(Cell a, Cell b);

// The frame as lines for the normal screen once the display is given back: rows 1 to
// the later of the cursor's row and the last row with a visible character, trailing
// blanks trimmed, the SGR reset before each line end, at most width cells a row. A
// last row left empty gets no line end, so the shell's prompt comes up on it.
std::string ExitPicture(const Frame& frame, ColorDepth depth, int width);
