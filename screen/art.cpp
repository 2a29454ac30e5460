// Reading art sources into cells and encoding them for Uncrunch.
#include "screen/art.h"

#include <optional>

#include "platform/codepages.h"
#include "platform/utf8.h"

namespace {

constexpr int MaxCols = 80;
// Rows a screen may reach inside the 64 KiB video segment.
constexpr int MaxRow = 65536 / 160;

// One layer as read: its rows' texts and the source lines they came from.
struct Layer {
  bool Seen = false;
  std::vector<std::string_view> Rows;
  std::vector<int> Lines;
};

std::string At(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}

std::optional<int> Number(std::string_view s) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

// Whether a text is well-formed UTF-8; every line is tested so before it is read.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (NextUtf8(s, i) == NotUtf8) return false;
  }
  return true;
}

// A row's characters, decoded in place rather than into a string of their own: a pack's
// art file is read at every start, before the first picture. One more than a row
// holds, so that a row too wide is seen without decoding the rest of it.
struct RowChars {
  char32_t Codes[MaxCols + 1];
  size_t Size = 0;
};

// Decodes a row already known to be well-formed UTF-8.
void DecodeRow(std::string_view s, RowChars& row) {
  row.Size = 0;
  for (size_t i = 0; i < s.size() && row.Size <= MaxCols;) row.Codes[row.Size++] = NextUtf8(s, i);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The digits of one row of a colour layer.
struct RowColours {
  uint8_t Digits[MaxCols];
  size_t Size = 0;
};

// Reads one row of a colour layer into its digits; the written cells come first and
// the "." marks, if any, only after them.
bool ReadColours(std::string_view row, int line, RowColours& out, std::string& error) {
  RowChars chars;
  DecodeRow(row, chars);
  if (chars.Size > MaxCols) {
    error = At(line, "the row is wider than 80 columns");
    return false;
  }
  bool ended = false;
  out.Size = 0;
  for (size_t i = 0; i < chars.Size; ++i) {
    char32_t c = chars.Codes[i];
    // Made only for a fault: a pack's screens have thousands of cells.
    auto where = [i] { return "column " + std::to_string(i + 1) + ": "; };
    if (c == '.') {
      ended = true;
      continue;
    }
    int v = c < 128 ? HexValue(static_cast<char>(c)) : -1;
    if (v < 0) {
      std::string shown;
      if (IsControl(c)) {
        shown = "a control character";
      } else {
        AppendUtf8(shown, c);
        shown = "'" + shown + "'";
      }
      error = At(line, where() + shown + " is not a colour (0-9, A-F or .)");
      return false;
    }
    if (ended) {
      error = At(line, where() +
                           "a written cell after an unwritten one (only a row's end can be "
                           "left unwritten)");
      return false;
    }
    out.Digits[out.Size++] = static_cast<uint8_t>(v);
  }
  return true;
}

}  // namespace

namespace {

// One screen while its lines are read.
struct Reading {
  const PageInfo* Page = &Pages[0];  // the code page the glyph rows are written in
  ArtScreen Art;
  bool HaveTop = false;
  Layer Glyphs, Fore, Back;
  Layer* Current = nullptr;
};

// Checks the layers of a screen whose lines are all read and turns them into cells.
bool Finish(Reading& r, std::string& error) {
  ArtScreen& art = r.Art;
  if (!r.HaveTop || !r.Glyphs.Seen || !r.Fore.Seen || !r.Back.Seen) {
    error = At(art.Line, "screen " + art.Name +
                             " needs a \"top\" line and the layers [glyphs], [fore], [back]");
    return false;
  }
  const Layer& glyphs = r.Glyphs;
  const Layer& fore = r.Fore;
  const Layer& back = r.Back;
  if (glyphs.Rows.size() != fore.Rows.size() || glyphs.Rows.size() != back.Rows.size()) {
    error = At(art.Line, "screen " + art.Name + ": the layers have different numbers of rows (" +
                             std::to_string(glyphs.Rows.size()) + ", " +
                             std::to_string(fore.Rows.size()) + ", " +
                             std::to_string(back.Rows.size()) + ")");
    return false;
  }
  if (glyphs.Rows.empty()) {
    error = At(art.Line, "screen " + art.Name + " has no rows");
    return false;
  }
  for (size_t i = 0; i < glyphs.Rows.size(); ++i) {
    RowColours fg, bg;
    if (!ReadColours(fore.Rows[i], fore.Lines[i], fg, error)) return false;
    if (!ReadColours(back.Rows[i], back.Lines[i], bg, error)) return false;
    if (fg.Size != bg.Size) {
      error =
          At(back.Lines[i], "the back layer writes " + std::to_string(bg.Size) +
                                " cells of this row, the fore layer " + std::to_string(fg.Size));
      return false;
    }
    int gline = glyphs.Lines[i];
    RowChars chars;
    DecodeRow(glyphs.Rows[i], chars);
    if (chars.Size > MaxCols) {
      error = At(gline, "the row is wider than 80 columns");
      return false;
    }
    // Cells start as blanks: a glyph row may stop short of its written cells, since
    // editors drop trailing blanks.
    std::vector<Cell> cells(fg.Size);
    for (size_t c = 0; c < chars.Size; ++c) {
      char32_t u = chars.Codes[c];
      auto where = [c] { return "column " + std::to_string(c + 1) + ": "; };
      if (u < 32 || u == 127) {
        error = At(gline, where() + "a control character; write the glyph it stands for");
        return false;
      }
      int b = UnicodeToByte(*r.Page->Page, u);
      if (b < 0) {
        error = At(gline, where() + "a character code page " + std::to_string(r.Page->Number) +
                              " does not have");
        return false;
      }
      if (c >= cells.size()) {
        if (b != 32) {
          error = At(gline, where() + "a glyph in a cell the colour layers leave unwritten");
          return false;
        }
        continue;
      }
      cells[c].Char = static_cast<uint8_t>(b);
    }
    // Backgrounds 8-F stand for 0-7 with the blink bit set.
    for (size_t c = 0; c < cells.size(); ++c)
      cells[c].Attr = static_cast<uint8_t>(fg.Digits[c] | ((bg.Digits[c] & 7) << 4) |
                                           ((bg.Digits[c] & 8) << 4));
    art.Rows.push_back(std::move(cells));
    art.RowLines.push_back(gline);
  }
  return true;
}

// Reads one line that belongs to the screen being read: a layer's heading, its "top"
// line, or a row of the current layer.
bool ReadLine(Reading& r, std::string_view s, int line, std::string& error) {
  ArtScreen& art = r.Art;
  if (s[0] == '[') {
    Layer* next = s == "[glyphs]" ? &r.Glyphs
                  : s == "[fore]" ? &r.Fore
                  : s == "[back]" ? &r.Back
                                  : nullptr;
    if (next == nullptr) {
      // The line is the file's own: it reaches the terminal only in its safe form.
      error = At(line, "unknown layer " + MessageText(s) + " (use [glyphs], [fore] or [back])");
      return false;
    }
    if (next->Seen) {
      error = At(line, "layer " + std::string(s) + " given twice");
      return false;
    }
    if (!r.HaveTop) {
      error = At(line, "the top line must come before the layers");
      return false;
    }
    next->Seen = true;
    r.Current = next;
    return true;
  }
  if (r.Current == nullptr) {
    if (!s.starts_with("top ")) {
      error = At(line, "expected \"top ROW\" or a layer");
      return false;
    }
    auto top = Number(s.substr(4));
    if (!top || *top < 1 || *top > MaxRow) {
      error = At(line, "top must be a row number from 1 to " + std::to_string(MaxRow));
      return false;
    }
    art.Top = *top;
    r.HaveTop = true;
    return true;
  }
  size_t bar = s.find('|');
  auto row = bar == std::string_view::npos ? std::nullopt : Number(s.substr(0, bar));
  if (!row) {
    error = At(line, "a layer's rows start with their row number and \"|\"");
    return false;
  }
  int expected = art.Top + static_cast<int>(r.Current->Rows.size());
  if (*row != expected) {
    error = At(line, "row " + std::to_string(*row) + " where row " + std::to_string(expected) +
                         " comes next");
    return false;
  }
  if (*row > MaxRow) {
    error = At(line, "the screen runs past the end of video memory");
    return false;
  }
  r.Current->Rows.push_back(s.substr(bar + 1));
  r.Current->Lines.push_back(line);
  return true;
}

}  // namespace

bool ReadArt(std::string_view text, std::vector<ArtScreen>& screens, std::string& error,
             int* codepage) {
  screens.clear();
  if (codepage) *codepage = 0;
  const PageInfo* page = &Pages[0];
  bool chosen = false;
  // Some editors start a UTF-8 file with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<Reading> reading;
  int line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view s = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (!IsUtf8(s)) {
      error = At(line, "not valid UTF-8");
      return false;
    }
    if (s.empty() || s[0] == '#' || IsBlank(s)) continue;
    if (s.starts_with("codepage")) {
      if (reading || chosen) {
        error = At(line, "the codepage line comes once, before the first screen");
        return false;
      }
      auto number = s.size() > 9 && s[8] == ' ' ? Number(s.substr(9)) : std::nullopt;
      page = number ? FindCodePage(*number) : nullptr;
      if (!page) {
        error = At(line, "\"" + MessageText(s) + "\" names no code page zelview has (" +
                             CodePageList() + ")");
        return false;
      }
      chosen = true;
      if (codepage) *codepage = page->Number;
      continue;
    }
    if (s == "screen" || s.starts_with("screen ")) {
      if (reading) {
        if (!Finish(*reading, error)) return false;
        screens.push_back(std::move(reading->Art));
      }
      std::string_view name = s.substr(std::min<size_t>(s.size(), 7));
      if (!IsName(name)) {
        error = At(line, "the screen's name must be a C++ name");
        return false;
      }
      reading.emplace();
      reading->Page = page;
      reading->Art.Name = name;
      reading->Art.Line = line;
      continue;
    }
    if (!reading) {
      error = At(line, "a screen begins with its \"screen NAME\" line");
      return false;
    }
    if (!ReadLine(*reading, s, line, error)) return false;
  }
  if (!reading) {
    error = "holds no screen (a screen begins with \"screen NAME\")";
    return false;
  }
  if (!Finish(*reading, error)) return false;
  screens.push_back(std::move(reading->Art));
  return true;
}

std::vector<uint8_t> CrunchArt(const ArtScreen& art) {
  std::vector<uint8_t> out;
  uint8_t attr = 0;
  for (const auto& row : art.Rows) {
    size_t i = 0;
    while (i < row.size()) {
      const Cell& cell = row[i];
      if ((cell.Attr & 0x0F) != (attr & 0x0F)) out.push_back(cell.Attr & 0x0F);
      if ((cell.Attr & 0x70) != (attr & 0x70)) out.push_back(16 + ((cell.Attr >> 4) & 7));
      if ((cell.Attr & 0x80) != (attr & 0x80)) out.push_back(27);
      attr = cell.Attr;
      // A run holds at most 256 cells.
      size_t n = 1;
      while (i + n < row.size() && n < 256 && row[i + n] == cell) ++n;
      auto count = static_cast<uint8_t>(n - 1);
      if (cell.Char < 32) {
        // Bytes below 32 are codes of their own; only a run can show them.
        out.insert(out.end(), {26, count, cell.Char});
      } else if (cell.Char == 32 && n >= 3) {
        out.insert(out.end(), {25, count});
      } else if (cell.Char != 32 && n >= 4) {
        out.insert(out.end(), {26, count, cell.Char});
      } else {
        out.insert(out.end(), n, cell.Char);
      }
      i += n;
    }
    out.push_back(24);
  }
  return out;
}
