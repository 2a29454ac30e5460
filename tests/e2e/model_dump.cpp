// model_dump: runs the program on the headless front end with the words and keys the
// end-to-end suite gives the real terminal, and prints the last picture it presented,
// or compares that picture cell by cell (glyph, colours, blink) with what tmux read
// back from the real terminal, so the terminal and the model cannot drift apart.
//
//   model_dump [--depth direct|cube|ansi] [--compare CAPTURE] [--keys "KEY ..."] -- WORDS...
//
// KEY is a key name (Up Down Left Right PgUp PgDn Home End Ins Del F1-F10 Esc Enter Tab
// BSpace Space C-c) or a word typed as it is. CAPTURE is the output of
// `tmux capture-pane -p -e`; the comparison covers the top left 80x25 cells and ends
// with status 1 when any cell differs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "frontends/term/writer.h"
#include "platform/codepages.h"
#include "platform/compose.h"
#include "platform/run.h"
#include "shell/program.h"

namespace {

// A colour as tmux keeps it: the terminal's default, a palette index (the 16 ANSI
// colours are indices 0-15) or 24-bit.
struct Color {
  int kind = 0;  // 0 default, 1 palette, 2 rgb
  int value = 0;
  bool operator==(const Color&) const = default;
};

struct Look {
  std::string glyph = " ";
  Color fg, bg;
  bool blink = false;
};

std::string Describe(const Color& c) {
  if (c.kind == 0) return "default";
  if (c.kind == 1) return "palette " + std::to_string(c.value);
  char text[32];
  std::snprintf(text, sizeof text, "#%06x", c.value);
  return text;
}

bool QueueKey(const std::string& name) {
  static const std::map<std::string, int> extended = {
      {"Up", 72},   {"Down", 80}, {"Left", 75}, {"Right", 77}, {"PgUp", 73},
      {"PgDn", 81}, {"Home", 71}, {"End", 79},  {"Ins", 82},   {"Del", 83},
      {"F1", 59},   {"F2", 60},   {"F3", 61},   {"F4", 62},    {"F5", 63},
      {"F6", 64},   {"F7", 65},   {"F8", 66},   {"F9", 67},    {"F10", 68}};
  static const std::map<std::string, std::string> plain = {
      {"Esc", "\x1b"}, {"Enter", "\r"}, {"Tab", "\t"}, {"BSpace", "\b"}, {"Space", " "}};
  if (auto e = extended.find(name); e != extended.end()) {
    ScriptExtended(static_cast<uint8_t>(e->second));
  } else if (auto p = plain.find(name); p != plain.end()) {
    ScriptKeys(p->second);
  } else if (name == "C-c") {
    ScriptBreak();
  } else {
    ScriptKeys(name);
  }
  return true;
}

Color Expected(int color, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::Direct: {
      Rgb c = VgaColor(color);
      return Color{2, (c.R << 16) | (c.G << 8) | c.B};
    }
    case ColorDepth::Cube256:
      return Color{1, CubeColor(color)};
    case ColorDepth::Ansi16:
      return Color{1, AnsiColor(color)};
  }
  return {};
}

// Applies one SGR parameter list (the text between "Esc [" and "m") to the look.
void ApplySgr(const std::string& params, Look& look) {
  std::vector<int> p;
  std::string number;
  for (char ch : params + ";") {
    if (ch == ';' || ch == ':') {
      p.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
      number.clear();
    } else {
      number += ch;
    }
  }
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    auto extended = [&](Color& target) {
      if (i + 2 < p.size() && p[i + 1] == 5) {
        target = Color{1, p[i + 2]};
        i += 2;
      } else if (i + 4 < p.size() && p[i + 1] == 2) {
        target = Color{2, (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4]};
        i += 4;
      }
    };
    if (v == 0) {
      look.fg = look.bg = Color{};
      look.blink = false;
    } else if (v == 5) {
      look.blink = true;
    } else if (v == 25) {
      look.blink = false;
    } else if (v >= 30 && v <= 37) {
      look.fg = Color{1, v - 30};
    } else if (v >= 90 && v <= 97) {
      look.fg = Color{1, v - 90 + 8};
    } else if (v == 39) {
      look.fg = Color{};
    } else if (v >= 40 && v <= 47) {
      look.bg = Color{1, v - 40};
    } else if (v >= 100 && v <= 107) {
      look.bg = Color{1, v - 100 + 8};
    } else if (v == 49) {
      look.bg = Color{};
    } else if (v == 38) {
      extended(look.fg);
    } else if (v == 48) {
      extended(look.bg);
    }
  }
}

// The cells of a capture: one row a line, a cell a UTF-8 character in the look the SGR
// before it set. tmux leaves out the blanks at a line's end.
std::vector<std::vector<Look>> ParseCapture(const std::string& text) {
  std::vector<std::vector<Look>> rows;
  std::istringstream in(text);
  std::string line;
  Look look;
  while (std::getline(in, line)) {
    std::vector<Look> row;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), look);
        i = end + 1;
        continue;
      }
      size_t length = 1;
      auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xf0) {
        length = 4;
      } else if (lead >= 0xe0) {
        length = 3;
      } else if (lead >= 0xc0) {
        length = 2;
      }
      Look cell = look;
      cell.glyph = line.substr(i, length);
      row.push_back(cell);
      i += length;
    }
    rows.push_back(row);
  }
  return rows;
}

int Compare(const Frame& frame, const std::string& capture_path, ColorDepth depth) {
  std::ifstream file(capture_path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "model_dump: cannot read %s\n", capture_path.c_str());
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  auto rows = ParseCapture(text.str());
  int differences = 0;
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      Cell want = frame.Cells[r][c];
      bool blank = want.Char == 0 || want.Char == 32;
      Look got;
      bool past_end = r >= static_cast<int>(rows.size()) || c >= static_cast<int>(rows[r].size());
      if (!past_end) got = rows[r][c];
      std::string glyph;
      AppendGlyphUtf8(glyph, want.Char);
      Color fg = Expected(want.Attr & 15, depth), bg = Expected((want.Attr >> 4) & 7, depth);
      bool blink = (want.Attr & 0x80) != 0;
      std::string problem;
      if (past_end) {
        // A trimmed blank keeps no colour to compare; only the glyph can be checked.
        if (!blank) problem = "nothing shown, wanted '" + glyph + "'";
      } else if (blank ? got.glyph != " " : got.glyph != glyph) {
        problem = "shows '" + got.glyph + "', wanted '" + (blank ? " " : glyph) + "'";
      } else if (!(got.bg == bg)) {
        problem = "background " + Describe(got.bg) + ", wanted " + Describe(bg);
      } else if (!blank && !(got.fg == fg)) {
        problem = "foreground " + Describe(got.fg) + ", wanted " + Describe(fg);
      } else if (!blank && got.blink != blink) {
        problem = blink ? "not blinking" : "blinking";
      }
      if (!problem.empty()) {
        if (++differences <= 10) std::printf("row %d col %d: %s\n", r + 1, c + 1, problem.c_str());
      }
    }
  }
  if (differences > 10) std::printf("... %d cells differ in all\n", differences);
  return differences == 0 ? 0 : 1;
}

void Dump(const Frame& frame) {
  for (int r = 0; r < ScreenRows; ++r) {
    std::string text;
    for (int c = 0; c < ScreenCols; ++c) AppendGlyphUtf8(text, frame.Cells[r][c].Char);
    std::printf("%s\n", text.c_str());
  }
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) std::printf("%02x", frame.Cells[r][c].Attr);
    std::printf("\n");
  }
  std::printf("cursor %d %d %s\n", frame.CursorCol, frame.CursorRow,
              frame.CursorVisible ? "shown" : "hidden");
}

}  // namespace

int main(int argc, char** argv) {
  ColorDepth depth = ColorDepth::Direct;
  std::string compare, keys;
  std::vector<std::string> words;
  int a = 1;
  for (; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "--") {
      ++a;
      break;
    }
    if (a + 1 >= argc) {
      std::fprintf(stderr, "model_dump: %s needs a value\n", arg.c_str());
      return 2;
    }
    std::string value = argv[++a];
    if (arg == "--depth") {
      if (value == "direct") {
        depth = ColorDepth::Direct;
      } else if (value == "cube") {
        depth = ColorDepth::Cube256;
      } else if (value == "ansi") {
        depth = ColorDepth::Ansi16;
      } else {
        std::fprintf(stderr, "model_dump: unknown depth %s\n", value.c_str());
        return 2;
      }
    } else if (arg == "--compare") {
      compare = value;
    } else if (arg == "--keys") {
      keys = value;
    } else {
      std::fprintf(stderr, "model_dump: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  for (; a < argc; ++a) words.emplace_back(argv[a]);

  HeadlessReset();
  std::istringstream names(keys);
  for (std::string name; names >> name;) QueueKey(name);
  RunProgram(ProgramMain, words, RunSettingsFromEnvironment());
  if (Headless.Frames.empty()) {
    std::fprintf(stderr, "model_dump: the program presented no picture\n");
    return 2;
  }
  const Frame& last = Headless.Frames.back();
  if (compare.empty()) {
    Dump(last);
    return 0;
  }
  return Compare(last, compare, depth);
}
