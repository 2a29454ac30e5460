// The model terminal: see vt.h.
#include "tests/support/vt.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepages.h"

namespace {

// Plays a writer's bytes onto a grid of cells and compares the result with the frame they should
// have drawn. VtPlay handles printing, carriage returns, line feeds, backspaces and ESC M itself
// and passes each CSI sequence to VtCsi, which splits the parameters and leaves colours to VtSgr.
// Cursor, margins, current colours and the pending wrap live in Vt, so a stream can be played in
// several calls if none ends inside a sequence or a character. Faults gather in Vt as text, and
// Differences puts them ahead of the mismatches it finds.
int VgaFromRgb(int r, int g, int b) {
  for (int c = 0; c < 16; ++c) {
    Rgb v = VgaColor(c);
    if (v.R == r && v.G == g && v.B == b) return c;
  }
  // -2 means no match; -1 is taken by the terminal's default colour.
  return -2;
}

int VgaFromCube(int index) {
  for (int c = 0; c < 16; ++c) {
    if (CubeColor(c) == index) return c;
  }
  return -2;
}

void VtScrollUp(Vt& vt) {
  // Rows are copied from the top down, so each is read before it is overwritten; rows outside the
  // margins stay as they are.
  for (int r = vt.Top; r < vt.Bottom; ++r) {
    for (int c = 0; c < vt.Cols; ++c) vt.At(r, c) = vt.At(r + 1, c);
  }
  for (int c = 0; c < vt.Cols; ++c) vt.At(vt.Bottom, c) = vt.BlankCell();
}

void VtScrollDown(Vt& vt) {
  // The copy runs from the bottom up here, or the top row would be repeated through the whole
  // region.
  for (int r = vt.Bottom; r > vt.Top; --r) {
    for (int c = 0; c < vt.Cols; ++c) vt.At(r, c) = vt.At(r - 1, c);
  }
  for (int c = 0; c < vt.Cols; ++c) vt.At(vt.Top, c) = vt.BlankCell();
}

void VtSgr(Vt& vt, const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) {
      vt.Fg = vt.Bg = -1;
      vt.Blink = false;
    } else if (v == 5) {
      vt.Blink = true;
    } else if (v == 25) {
      vt.Blink = false;
    } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
      int color = -2;
      if (p[i + 1] == 2 && i + 4 < p.size() && vt.Depth == ColorDepth::Direct) {
        color = VgaFromRgb(p[i + 2], p[i + 3], p[i + 4]);
        i += 4;
      } else if (p[i + 1] == 5 && i + 2 < p.size() && vt.Depth == ColorDepth::Cube256) {
        color = VgaFromCube(p[i + 2]);
        i += 2;
      } else {
        vt.Fault("colour form");
        // The length of an unknown form cannot be told, so the remaining parameters are dropped
        // rather than read as codes of their own.
        return;
      }
      if (color < 0) vt.Fault("colour off the palette");
      (v == 38 ? vt.Fg : vt.Bg) = color;
    } else if (vt.Depth == ColorDepth::Ansi16 && v >= 30 && v <= 37) {
      vt.Fg = AnsiColor(v - 30);
    } else if (vt.Depth == ColorDepth::Ansi16 && v >= 90 && v <= 97) {
      // The bright half: 91 becomes AnsiColor(9).
      vt.Fg = AnsiColor(v - 90 + 8);
    } else if (vt.Depth == ColorDepth::Ansi16 && v >= 40 && v <= 47) {
      vt.Bg = AnsiColor(v - 40);
    } else {
      vt.Fault("SGR " + std::to_string(v));
    }
  }
}

void VtCsi(Vt& vt, std::string_view params, char final) {
  bool mark = !params.empty() && params[0] == '?';
  if (mark) params.remove_prefix(1);
  std::vector<int> p;
  // Tells an omitted parameter from a written 0: ";5" gives p = {0, 5} and given = {false, true},
  // so for H the row falls back to 1 and the column is 5.
  std::vector<bool> given;
  int v = 0;
  bool any = false;
  for (char ch : params) {
    if (ch == ';') {
      p.push_back(v);
      given.push_back(any);
      v = 0;
      any = false;
    } else {
      v = v * 10 + (ch - '0');
      any = true;
    }
  }
  p.push_back(v);
  given.push_back(any);
  auto arg = [&](size_t i, int fallback) { return i < p.size() && given[i] ? p[i] : fallback; };
  if (mark) {
    if (arg(0, 0) == 25 && (final == 'h' || final == 'l')) {
      vt.Visible = final == 'h';
    } else {
      vt.Fault("private mode");
    }
    return;
  }
  // Colour changes and the two erases leave the deferred wrap pending; the cursor moves and the
  // margin setting cancel it.
  if (final != 'm' && final != 'K' && final != 'X') vt.Pending = false;
  // As xterm does: a move up from at or below the top margin stops there, a move down
  // from at or above the bottom margin.
  switch (final) {
    case 'H':
      vt.Row = std::clamp(arg(0, 1), 1, vt.Rows) - 1;
      vt.Col = std::clamp(arg(1, 1), 1, vt.Cols) - 1;
      break;
    case 'A':
      vt.Row = std::max(vt.Row - std::max(arg(0, 1), 1), vt.Row >= vt.Top ? vt.Top : 0);
      break;
    case 'B':
      vt.Row =
          std::min(vt.Row + std::max(arg(0, 1), 1), vt.Row <= vt.Bottom ? vt.Bottom : vt.Rows - 1);
      break;
    case 'C':
      vt.Col = std::min(vt.Col + std::max(arg(0, 1), 1), vt.Cols - 1);
      break;
    case 'D':
      vt.Col = std::max(vt.Col - std::max(arg(0, 1), 1), 0);
      break;
    case 'G':
      vt.Col = std::clamp(arg(0, 1), 1, vt.Cols) - 1;
      break;
    case 'd':
      vt.Row = std::clamp(arg(0, 1), 1, vt.Rows) - 1;
      break;
    case 'K':
      if (arg(0, 0) != 0) vt.Fault("EL form");
      for (int c = vt.Col; c < vt.Cols; ++c) vt.At(vt.Row, c) = vt.BlankCell();
      break;
    case 'X':
      // Erases at most to the end of the row, and the cursor stays where it is.
      for (int c = vt.Col; c < std::min(vt.Cols, vt.Col + std::max(arg(0, 1), 1)); ++c) {
        vt.At(vt.Row, c) = vt.BlankCell();
      }
      break;
    case 'm':
      VtSgr(vt, p);
      break;
    case 'r':
      // Margins arrive 1-based and inclusive and are kept 0-based: "2;10" gives Top 1 and Bottom
      // 9. Setting them also moves the cursor to the top left.
      vt.Top = arg(0, 1) - 1;
      vt.Bottom = arg(1, vt.Rows) - 1;
      if (vt.Top >= vt.Bottom || vt.Bottom >= vt.Rows) vt.Fault("region");
      vt.Row = vt.Col = 0;
      break;
    default:
      vt.Fault(std::string("CSI ") + final);
  }
}

}  // namespace

void VtPlay(Vt& vt, std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0x1b) {
      // ESC M moves the cursor up a row, but at the top margin the region scrolls down instead.
      if (i + 1 < bytes.size() && bytes[i + 1] == 'M') {
        vt.Pending = false;
        if (vt.Row == vt.Top) {
          VtScrollDown(vt);
        } else if (vt.Row > 0) {
          --vt.Row;
        }
        i += 2;
        continue;
      }
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        vt.Fault("escape");
        return;
      }
      size_t j = i + 2;
      while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
      if (j == bytes.size()) {
        vt.Fault("cut CSI");
        return;
      }
      VtCsi(vt, bytes.substr(i + 2, j - i - 2), bytes[j]);
      i = j + 1;
      continue;
    }
    if (b == '\r') {
      vt.Col = 0;
      vt.Pending = false;
      ++i;
      continue;
    }
    if (b == '\n') {
      vt.Pending = false;
      // Only the bottom margin scrolls. Below the region the cursor stops at the last row, and the
      // column does not change in either case.
      if (vt.Row == vt.Bottom) {
        VtScrollUp(vt);
      } else if (vt.Row < vt.Rows - 1) {
        ++vt.Row;
      }
      ++i;
      continue;
    }
    if (b == '\b') {
      if (vt.Pending) vt.Fault("backspace at the edge");
      if (vt.Col > 0) --vt.Col;
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7f) {
      vt.Fault("control byte " + std::to_string(b));
      ++i;
      continue;
    }
    // One UTF-8 character.
    char32_t u = b;
    // The lead byte gives the length and its low bits; each following byte adds six. E2 95 90
    // starts as 2, becomes 0x95 and then 0x2550. The input must hold whole characters.
    int length = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    if (length > 1) u = b & (0x7f >> length);
    for (int k = 1; k < length; ++k) u = u << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3f);
    i += length;
    if (vt.Pending) vt.Fault("printing relies on the wrap");
    vt.At(vt.Row, vt.Col) = VtCell{u, vt.Fg, vt.Bg, vt.Blink};
    if (vt.Col == vt.Cols - 1) {
      // The cursor stays on the last column, so printing again before a move is recorded as a
      // fault.
      vt.Pending = true;
    } else {
      ++vt.Col;
    }
  }
}

std::string Differences(Vt& vt, const Frame& frame) {
  std::string out = vt.Faults;
  int shown = 0;
  for (int r = 0; r < vt.Rows; ++r) {
    for (int c = 0; c < vt.Cols; ++c) {
      VtCell got = vt.At(r, c);
      bool ok;
      if (r >= ScreenRows || c >= ScreenCols) {
        ok = got.Glyph == ' ' && got.Bg == -1;  // outside the picture: untouched
      } else {
        Cell want = frame.Cells[r][c];
        char32_t glyph = ByteToUnicode(want.Char);
        // Bits 4 to 6 are the background and bit 7 is blink: 0x9B is colour 11 on 1, blinking.
        int bg = (want.Attr >> 4) & 7;
        if (glyph == ' ') {
          // A blank shows no foreground, so only its background counts; the default background,
          // -1, does not pass for black, 0.
          ok = got.Glyph == ' ' && got.Bg == bg;
        } else {
          ok = got.Glyph == glyph && got.Fg == (want.Attr & 15) && got.Bg == bg &&
               got.Blink == ((want.Attr & 0x80) != 0);
        }
      }
      // Counts every mismatch but names only the first five, to keep the message short.
      if (!ok && shown++ < 5) {
        out += "cell " + std::to_string(c + 1) + "," + std::to_string(r + 1) + "; ";
      }
    }
  }
  if (frame.CursorVisible) {
    // The frame counts the cursor from 1, the model from 0.
    if (!vt.Visible || vt.Row != frame.CursorRow - 1 || vt.Col != frame.CursorCol - 1) {
      out += "cursor; ";
    }
  } else if (vt.Visible) {
    out += "cursor shown; ";
  }
  return out;
}
