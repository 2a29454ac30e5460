// Reading the art sources of the built-in screens and encoding them for Uncrunch.
#include "tools/crunchlib.h"

#include <array>
#include <optional>

#include "platform/cp437.h"

namespace {

// Turns the text of a screen's art source into cells, and cells into a byte stream of characters
// and codes. ReadArt first collects the rows of three layers without looking inside them, then,
// once the layers are known to match in height, combines them row by row: ReadColours gives the
// foreground and background digits, DecodeUtf8 and the code page lookup give the characters. The
// first fault ends the reading, with its source line in the error. CrunchArt takes the finished
// screen, does no checks of its own and shares nothing with the reader but ArtScreen.
constexpr int MaxCols = 80;
// Rows a screen may reach inside the 64 KiB video segment.
constexpr int MaxRow = 65536 / 160;

// One layer as read: its rows' texts and the source lines they came from.
struct Layer {
  // Kept apart from Rows so that a layer whose heading came but which has no rows still counts as
  // given.
  bool Seen = false;
  // Views into the text handed to ReadArt, not copies, so a Layer must not outlive that text.
  std::vector<std::string_view> Rows;
  // Runs parallel to Rows, so a fault found after the whole text is read can still name its line.
  std::vector<int> Lines;
};

std::string At(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}

// Takes decimal digits alone: a sign or a space gives nothing, so "12 |" is not a row start. Five
// digits at most keep n at 99999 or below, which cannot overflow.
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

// The code points of a UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<uint8_t>(s[i]);
    // The lead byte's high bits tell how many bytes follow. A continuation byte (80-BF) or F8 and
    // above cannot lead, and gives -1.
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    // The character needs extra + 1 bytes, so a text cut off inside one is refused here, before
    // the loop below reads past its end.
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 96
    // 88 gives 2, then 0x96, then 0x2588.
    char32_t u = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<uint8_t>(s[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      u = (u << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters a text editor writes.
    static constexpr std::array<char32_t, 4> Least = {0, 0x80, 0x800, 0x10000};
    if (u < Least[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    out += u;
    i += extra + 1;
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one row of a colour layer into its digits; the written cells come first and
// the "." marks, if any, only after them.
bool ReadColours(std::string_view row, int line, std::vector<int>& out, std::string& error) {
  // Bytes can be counted as columns here because every accepted mark is one ASCII byte. The "."
  // marks count towards the width too.
  if (row.size() > MaxCols) {
    error = At(line, "the row is wider than 80 columns");
    return false;
  }
  bool ended = false;
  for (size_t i = 0; i < row.size(); ++i) {
    char c = row[i];
    int col = static_cast<int>(i) + 1;
    if (c == '.') {
      ended = true;
      continue;
    }
    int v = HexValue(c);
    if (v < 0) {
      error = At(line, "column " + std::to_string(col) + ": '" + std::string(1, c) +
                           "' is not a colour (0-9, A-F or .)");
      return false;
    }
    if (ended) {
      error = At(line, "column " + std::to_string(col) +
                           ": a written cell after an unwritten one (only a row's end can be "
                           "left unwritten)");
      return false;
    }
    out.push_back(v);
  }
  return true;
}

}  // namespace

bool ReadArt(std::string_view text, ArtScreen& art, std::string& error) {
  // Starts afresh whatever the caller passed; after a failure art may hold the part read so far.
  art = ArtScreen{};
  bool haveName = false;
  bool haveTop = false;
  Layer glyphs, fore, back;
  Layer* layer = nullptr;
  int line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view s = text.substr(pos, end - pos);
    // For a last line without a line feed this is one past the text's size, which ends the loop.
    pos = end + 1;
    ++line;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (s.empty() || s[0] == '#' || IsBlank(s)) continue;
    if (s[0] == '[') {
      Layer* next = s == "[glyphs]" ? &glyphs
                    : s == "[fore]" ? &fore
                    : s == "[back]" ? &back
                                    : nullptr;
      if (next == nullptr) {
        error = At(line, "unknown layer " + std::string(s) + " (use [glyphs], [fore] or [back])");
        return false;
      }
      if (next->Seen) {
        error = At(line, "layer " + std::string(s) + " given twice");
        return false;
      }
      // The rows are checked against art.Top as they are read, so it must be settled before the
      // first layer opens.
      if (!haveName || !haveTop) {
        error = At(line, "the screen and top lines must come before the layers");
        return false;
      }
      next->Seen = true;
      layer = next;
      continue;
    }
    // Once a layer has opened this stays behind: a later "screen" or "top" line is taken as a row
    // and refused.
    if (layer == nullptr) {
      if (s.starts_with("screen ")) {
        std::string_view name = s.substr(7);
        if (!IsName(name)) {
          error = At(line, "the screen's name must be a C++ name");
          return false;
        }
        art.Name = name;
        haveName = true;
      } else if (s.starts_with("top ")) {
        auto top = Number(s.substr(4));
        if (!top || *top < 1 || *top > MaxRow) {
          error = At(line, "top must be a row number from 1 to " + std::to_string(MaxRow));
          return false;
        }
        art.Top = *top;
        haveTop = true;
      } else {
        error = At(line, "expected \"screen NAME\", \"top ROW\" or a layer");
        return false;
      }
      continue;
    }
    // Only the first bar separates the row number, so a glyph row may itself contain "|".
    size_t bar = s.find('|');
    auto row = bar == std::string_view::npos ? std::nullopt : Number(s.substr(0, bar));
    if (!row) {
      error = At(line, "a layer's rows start with their row number and \"|\"");
      return false;
    }
    // Rows must follow on without gaps or repeats: with top 5 and two rows already read, the next
    // must be row 7.
    int expected = art.Top + static_cast<int>(layer->Rows.size());
    if (*row != expected) {
      error = At(line, "row " + std::to_string(*row) + " where row " + std::to_string(expected) +
                           " comes next");
      return false;
    }
    if (*row > MaxRow) {
      error = At(line, "the screen runs past the end of video memory");
      return false;
    }
    layer->Rows.push_back(s.substr(bar + 1));
    layer->Lines.push_back(line);
  }
  if (!haveName || !haveTop || !glyphs.Seen || !fore.Seen || !back.Seen) {
    error = At(line, "a screen needs \"screen\", \"top\" and the layers [glyphs], [fore], [back]");
    return false;
  }
  // Each layer begins at Top and counts up by one, so equal numbers of rows mean that index r is
  // the same screen row in all three.
  if (glyphs.Rows.size() != fore.Rows.size() || glyphs.Rows.size() != back.Rows.size()) {
    error =
        At(line, "the layers have different numbers of rows (" +
                     std::to_string(glyphs.Rows.size()) + ", " + std::to_string(fore.Rows.size()) +
                     ", " + std::to_string(back.Rows.size()) + ")");
    return false;
  }
  if (glyphs.Rows.empty()) {
    error = At(line, "the screen has no rows");
    return false;
  }
  for (size_t r = 0; r < glyphs.Rows.size(); ++r) {
    std::vector<int> fg, bg;
    if (!ReadColours(fore.Rows[r], fore.Lines[r], fg, error)) return false;
    if (!ReadColours(back.Rows[r], back.Lines[r], bg, error)) return false;
    if (fg.size() != bg.size()) {
      error =
          At(back.Lines[r], "the back layer writes " + std::to_string(bg.size()) +
                                " cells of this row, the fore layer " + std::to_string(fg.size()));
      return false;
    }
    auto chars = DecodeUtf8(glyphs.Rows[r]);
    int gline = glyphs.Lines[r];
    if (!chars) {
      error = At(gline, "not valid UTF-8");
      return false;
    }
    // Counted in characters after decoding, as a glyph can take several bytes of the source.
    if (chars->size() > MaxCols) {
      error = At(gline, "the row is wider than 80 columns");
      return false;
    }
    // Cells start as blanks: a glyph row may stop short of its written cells, since
    // editors drop trailing blanks.
    std::vector<Cell> cells(fg.size());
    for (size_t c = 0; c < chars->size(); ++c) {
      char32_t u = (*chars)[c];
      std::string where = "column " + std::to_string(c + 1) + ": ";
      if (u < 32 || u == 127) {
        error = At(gline, where + "a control character; write the glyph it stands for");
        return false;
      }
      int b = UnicodeToCp437(u);
      if (b < 0) {
        error = At(gline, where + "a character code page 437 does not have");
        return false;
      }
      // Blanks beyond the written cells are harmless and dropped; any other glyph there would be
      // lost, so it is refused.
      if (c >= cells.size()) {
        if (b != 32) {
          error = At(gline, where + "a glyph in a cell the colour layers leave unwritten");
          return false;
        }
        continue;
      }
      cells[c].Char = static_cast<uint8_t>(b);
    }
    // Backgrounds 8-F stand for 0-7 with the blink bit set.
    for (size_t c = 0; c < cells.size(); ++c)
      cells[c].Attr = static_cast<uint8_t>(fg[c] | ((bg[c] & 7) << 4) | ((bg[c] & 8) << 4));
    art.Rows.push_back(std::move(cells));
  }
  return true;
}

// Works greedily along each row, sending what changed in the attribute and then the longest run of
// equal cells. A first row of five "A" cells in attribute 0x1E becomes 14, 17, 26, 4, 65, 24.
std::vector<uint8_t> CrunchArt(const ArtScreen& art) {
  std::vector<uint8_t> out;
  uint8_t attr = 0;
  for (const auto& row : art.Rows) {
    size_t i = 0;
    while (i < row.size()) {
      const Cell& cell = row[i];
      if ((cell.Attr & 0x0F) != (attr & 0x0F)) out.push_back(cell.Attr & 0x0F);
      // Codes 0-15 set the foreground and 16-23 the background, so the blink bit is masked off
      // here and handled by itself.
      if ((cell.Attr & 0x70) != (attr & 0x70)) out.push_back(16 + ((cell.Attr >> 4) & 7));
      // One code serves both ways: it is sent whenever the blink bit differs from the last cell's,
      // whether it goes on or off.
      if ((cell.Attr & 0x80) != (attr & 0x80)) out.push_back(27);
      // Carried over the ends of rows as well, so a new row in the same colours needs no code.
      attr = cell.Attr;
      // A run holds at most 256 cells.
      size_t n = 1;
      while (i + n < row.size() && n < 256 && row[i + n] == cell) ++n;
      // Stored less one, so that 1 to 256 cells fit the byte as 0 to 255.
      auto count = static_cast<uint8_t>(n - 1);
      if (cell.Char < 32) {
        // Bytes below 32 are codes of their own; only a run can show them.
        out.insert(out.end(), {26, count, cell.Char});
      } else if (cell.Char == 32 && n >= 3) {
        // A run of blanks takes two bytes, so it pays from three blanks on.
        out.insert(out.end(), {25, count});
      } else if (cell.Char != 32 && n >= 4) {
        // This run takes three bytes, so three equal characters are no longer written plainly and
        // only four or more gain.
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
