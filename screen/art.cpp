// Reading art sources into cells and encoding them for Uncrunch.
#include "screen/art.h"

#include <cstring>
#include <initializer_list>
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

// A part of a fault's reason: a text or a number.
struct Piece {
  std::string_view Text;
  long long Number = 0;
  bool IsNumber = false;
  Piece(const char* text) : Text(text) {}
  Piece(std::string_view text) : Text(text) {}
  Piece(const std::string& text) : Text(text) {}
  Piece(long long number) : Number(number), IsNumber(true) {}
};

// Sets error to "line N: " and the pieces, and gives false for the caller to return.
// The file is read at every start, before the first picture: the reasons are built out
// here, away from the code that reads, which then stays small (the page compiles each
// function whole when it first runs, faults or not).
[[gnu::noinline, gnu::cold]] bool FaultOf(std::string& error, int line,
                                          std::initializer_list<Piece> pieces) {
  error = "line " + std::to_string(line) + ": ";
  for (const Piece& piece : pieces) {
    if (piece.IsNumber) {
      error += std::to_string(piece.Number);
    } else {
      error += piece.Text;
    }
  }
  return false;
}

// The same for a reason of one text.
[[gnu::noinline, gnu::cold]] bool Fault(std::string& error, int line, std::string_view what) {
  return FaultOf(error, line, {Piece(what)});
}

// The file's own text, named in a reason: it reaches the terminal only in its safe form.
[[gnu::noinline, gnu::cold]] bool UnknownLayer(std::string& error, int line, std::string_view s) {
  return FaultOf(error, line,
                 {"unknown layer ", MessageText(s), " (use [glyphs], [fore] or [back])"});
}

[[gnu::noinline, gnu::cold]] bool NoCodePage(std::string& error, int line, std::string_view s) {
  return FaultOf(
      error, line,
      {"\"", MessageText(s), "\" names no code page zelview has (", CodePageList(), ")"});
}

// A colour row's cell that holds no colour: column is its place, c the character in it.
[[gnu::noinline, gnu::cold]] bool NotAColour(std::string& error, int line, size_t column,
                                             char32_t c) {
  std::string shown;
  if (IsControl(c)) {
    shown = "a control character";
  } else {
    AppendUtf8(shown, c);
    shown = "'" + shown + "'";
  }
  return FaultOf(
      error, line,
      {"column ", static_cast<long long>(column), ": ", shown, " is not a colour (0-9, A-F or .)"});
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

// Whether a text is plain ASCII, eight bytes at a time: most lines of an art file are
// (the colour layers always), and they need neither checking nor decoding.
bool IsAscii(std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, s.data() + i, 8);
    if (bytes & 0x8080808080808080u) return false;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<uint8_t>(s[i]) >= 0x80) return false;
  }
  return true;
}

// Whether a text is well-formed UTF-8; every line is tested so before it is read.
bool IsUtf8(std::string_view s) {
  if (IsAscii(s)) return true;
  for (size_t i = 0; i < s.size();) {
    if (NextUtf8(s, i) == NotUtf8) return false;
  }
  return true;
}

// Whether a well-formed row holds more characters than a screen row has columns; only
// a row of more bytes than that can, and only then are its characters counted.
bool TooWide(std::string_view s) {
  if (s.size() <= MaxCols) return false;
  size_t chars = 0;
  for (char c : s) chars += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return chars > MaxCols;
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
// the "." marks, if any, only after them. A row is read byte by byte: every byte up to
// the first one that is no colour is ASCII, so a byte's place is its column.
bool ReadColours(std::string_view row, int line, RowColours& out, std::string& error) {
  if (TooWide(row)) return Fault(error, line, "the row is wider than 80 columns");
  bool ended = false;
  out.Size = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    char c = row[i];
    if (c == '.') {
      ended = true;
      continue;
    }
    int v = HexValue(c);
    if (v < 0) {
      size_t at = i;
      return NotAColour(error, line, i + 1, NextUtf8(row, at));
    }
    if (ended) {
      return FaultOf(error, line,
                     {"column ", static_cast<long long>(i + 1),
                      ": a written cell after an unwritten one (only a row's end can be left "
                      "unwritten)"});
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
    return FaultOf(
        error, art.Line,
        {"screen ", art.Name, " needs a \"top\" line and the layers [glyphs], [fore], [back]"});
  }
  const Layer& glyphs = r.Glyphs;
  const Layer& fore = r.Fore;
  const Layer& back = r.Back;
  size_t rows = glyphs.Rows.size();
  if (rows != fore.Rows.size() || rows != back.Rows.size()) {
    return FaultOf(error, art.Line,
                   {"screen ", art.Name, ": the layers have different numbers of rows (",
                    static_cast<long long>(rows), ", ", static_cast<long long>(fore.Rows.size()),
                    ", ", static_cast<long long>(back.Rows.size()), ")"});
  }
  if (rows == 0) return FaultOf(error, art.Line, {"screen ", art.Name, " has no rows"});
  art.Rows.reserve(rows);
  art.RowLines = glyphs.Lines;
  for (size_t i = 0; i < rows; ++i) {
    RowColours fg, bg;
    if (!ReadColours(fore.Rows[i], fore.Lines[i], fg, error)) return false;
    if (!ReadColours(back.Rows[i], back.Lines[i], bg, error)) return false;
    if (fg.Size != bg.Size) {
      return FaultOf(error, back.Lines[i],
                     {"the back layer writes ", static_cast<long long>(bg.Size),
                      " cells of this row, the fore layer ", static_cast<long long>(fg.Size)});
    }
    int gline = glyphs.Lines[i];
    std::string_view text = glyphs.Rows[i];
    if (TooWide(text)) return Fault(error, gline, "the row is wider than 80 columns");
    // Cells start as blanks: a glyph row may stop short of its written cells, since
    // editors drop trailing blanks. The row is made in its place; a fault below drops
    // the whole screen.
    std::vector<Cell>& cells = art.Rows.emplace_back(fg.Size);
    size_t c = 0;
    for (size_t at = 0; at < text.size(); ++c) {
      char32_t u = NextUtf8(text, at);
      auto column = static_cast<long long>(c + 1);
      if (u < 32 || u == 127) {
        return FaultOf(error, gline,
                       {"column ", column, ": a control character; write the glyph it stands for"});
      }
      int b = UnicodeToByte(*r.Page->Page, u);
      if (b < 0) {
        return FaultOf(error, gline,
                       {"column ", column, ": a character code page ",
                        static_cast<long long>(r.Page->Number), " does not have"});
      }
      if (c >= cells.size()) {
        if (b != 32) {
          return FaultOf(
              error, gline,
              {"column ", column, ": a glyph in a cell the colour layers leave unwritten"});
        }
        continue;
      }
      cells[c].Char = static_cast<uint8_t>(b);
    }
    // Backgrounds 8-F stand for 0-7 with the blink bit set.
    for (size_t k = 0; k < cells.size(); ++k)
      cells[k].Attr = static_cast<uint8_t>(fg.Digits[k] | ((bg.Digits[k] & 7) << 4) |
                                           ((bg.Digits[k] & 8) << 4));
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
    if (next == nullptr) return UnknownLayer(error, line, s);
    if (next->Seen) return FaultOf(error, line, {"layer ", s, " given twice"});
    if (!r.HaveTop) return Fault(error, line, "the top line must come before the layers");
    next->Seen = true;
    r.Current = next;
    return true;
  }
  if (r.Current == nullptr) {
    if (!s.starts_with("top ")) return Fault(error, line, "expected \"top ROW\" or a layer");
    auto top = Number(s.substr(4));
    if (!top || *top < 1 || *top > MaxRow) {
      return FaultOf(error, line, {"top must be a row number from 1 to ", MaxRow});
    }
    art.Top = *top;
    r.HaveTop = true;
    return true;
  }
  size_t bar = s.find('|');
  auto row = bar == std::string_view::npos ? std::nullopt : Number(s.substr(0, bar));
  if (!row) {
    return Fault(error, line, "a layer's rows start with their row number and \"|\"");
  }
  int expected = art.Top + static_cast<int>(r.Current->Rows.size());
  if (*row != expected) {
    return FaultOf(error, line, {"row ", *row, " where row ", expected, " comes next"});
  }
  if (*row > MaxRow) {
    return Fault(error, line, "the screen runs past the end of video memory");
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
    if (!IsUtf8(s)) return Fault(error, line, "not valid UTF-8");
    if (s.empty() || s[0] == '#' || IsBlank(s)) continue;
    if (s.starts_with("codepage")) {
      if (reading || chosen) {
        return Fault(error, line, "the codepage line comes once, before the first screen");
      }
      auto number = s.size() > 9 && s[8] == ' ' ? Number(s.substr(9)) : std::nullopt;
      page = number ? FindCodePage(*number) : nullptr;
      if (!page) return NoCodePage(error, line, s);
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
      if (!IsName(name)) return Fault(error, line, "the screen's name must be a C++ name");
      reading.emplace();
      reading->Page = page;
      reading->Art.Name = name;
      reading->Art.Line = line;
      continue;
    }
    if (!reading) return Fault(error, line, "a screen begins with its \"screen NAME\" line");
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
  // Runs make a screen's code shorter than its cells, so that one allocation is the
  // usual; the colour codes of a screen of many colours may ask for one more.
  size_t cells = 0;
  for (const auto& row : art.Rows) cells += row.size() + 1;
  out.reserve(cells);
  uint8_t attr = 0;
  for (const auto& row : art.Rows) {
    // A row's code is made in place and added to the screen's at its end: a cell takes
    // at most three colour codes and three bytes. The rows read from art are at most
    // 80 cells; a longer one is added in parts.
    uint8_t code[MaxCols * 6 + 1];
    size_t size = 0;
    size_t i = 0;
    while (i < row.size()) {
      if (size > sizeof code - 7) {
        out.insert(out.end(), code, code + size);
        size = 0;
      }
      const Cell& cell = row[i];
      if ((cell.Attr & 0x0F) != (attr & 0x0F)) code[size++] = cell.Attr & 0x0F;
      if ((cell.Attr & 0x70) != (attr & 0x70)) code[size++] = 16 + ((cell.Attr >> 4) & 7);
      if ((cell.Attr & 0x80) != (attr & 0x80)) code[size++] = 27;
      attr = cell.Attr;
      // A run holds at most 256 cells.
      size_t n = 1;
      while (i + n < row.size() && n < 256 && row[i + n] == cell) ++n;
      // Bytes below 32 are codes of their own; only a run can show them.
      bool run = cell.Char == 32 ? n >= 3 : cell.Char < 32 || n >= 4;
      if (run) {
        code[size++] = cell.Char == 32 ? 25 : 26;
        code[size++] = static_cast<uint8_t>(n - 1);
        if (cell.Char != 32) code[size++] = cell.Char;
      } else {
        for (size_t k = 0; k < n; ++k) code[size++] = cell.Char;
      }
      i += n;
    }
    code[size++] = 24;
    out.insert(out.end(), code, code + size);
  }
  return out;
}
