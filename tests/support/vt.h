// A small model of an ANSI terminal for the tests of the terminal's cell writer: cursor
// moves, SGR, erases, scroll regions and the deferred wrap. Colours are VGA numbers read
// back from the SGR, -1 the terminal's default; anything it does not know, and any
// printing that would rely on the wrap at the right edge, is recorded as a fault.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontends/term/writer.h"
#include "platform/compose.h"

struct VtCell {
  char32_t Glyph = ' ';
  int Fg = -1, Bg = -1;
  bool Blink = false;
};

struct Vt {
  int Rows, Cols;
  bool Bce;
  ColorDepth Depth;
  std::vector<VtCell> Cells;
  int Row = 0, Col = 0;
  bool Pending = false;  // at the right edge after printing there
  int Top = 0, Bottom;
  int Fg = -1, Bg = -1;
  bool Blink = false;
  bool Visible = true;
  std::string Faults;

  Vt(int rows, int cols, bool bce, ColorDepth depth)
      : Rows(rows), Cols(cols), Bce(bce), Depth(depth), Cells(rows * cols), Bottom(rows - 1) {}
  VtCell& At(int r, int c) { return Cells[r * Cols + c]; }
  VtCell BlankCell() const { return VtCell{' ', -1, Bce ? Bg : -1, false}; }
  void Fault(const std::string& what) {
    if (Faults.size() < 400) Faults += what + "; ";
  }
};

// Plays the bytes a writer sent on the model.
void VtPlay(Vt& vt, std::string_view bytes);
// The model's picture against the frame; empty when they agree.
std::string Differences(Vt& vt, const Frame& frame);
