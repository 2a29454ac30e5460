// The terminal's colours: the VGA palette in each colour depth, and the SGR bytes that
// select an attribute.
#include "frontends/term/colors.h"

#include <array>

#include "platform/palette.h"

namespace {

// Bits 4 to 6 only: bit 7 is the blink flag, so 0x9F gives background 1, not 9.
int Background(int attr) {
  return (attr >> 4) & 7;
}

// Appends bare parameters; the caller supplies the opening bytes, the semicolons between colours
// and the final m.
void AppendColor(std::string& out, bool background, int color, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::Direct: {
      Rgb c = VgaColor(color);
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(c.R) + ";" + std::to_string(c.G) + ";" + std::to_string(c.B);
      break;
    }
    case ColorDepth::Cube256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(CubeColor(color));
      break;
    case ColorDepth::Ansi16: {
      int a = AnsiColor(color);
      // Bright colours exist here only as foregrounds: VGA 12 becomes ANSI 9 and so 91.
      // Backgrounds arrive as 0-7, giving 40-47.
      out += std::to_string(background ? 40 + a : (a < 8 ? 30 + a : 90 + a - 8));
      break;
    }
  }
}

}  // namespace

Rgb VgaColor(int color) {
  const uint8_t* rgb = VgaPalette[color & 15];
  return {rgb[0], rgb[1], rgb[2]};
}

int AnsiColor(int color) {
  return (color & 8) | (color & 2) | ((color & 1) << 2) | ((color & 4) >> 2);
}

// Expects 16 to 255. Index 196 leaves 180, which splits into levels 5, 0, 0, so 255, 0, 0.
Rgb CubeRgb(int index) {
  if (index >= 232) {
    auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  int i = index - 16;
  auto level = [](int v) { return static_cast<uint8_t>(v == 0 ? 0 : 55 + 40 * v); };
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

int CubeColor(int color) {
  // The search runs once, on the first call; on equal distances the lowest index wins.
  static const std::array<int, 16> nearest = [] {
    std::array<int, 16> n{};
    for (int c = 0; c < 16; ++c) {
      Rgb want = VgaColor(c);
      int best = 16, best_distance = 1 << 30;
      for (int i = 16; i < 256; ++i) {
        Rgb got = CubeRgb(i);
        int dr = got.R - want.R, dg = got.G - want.G, db = got.B - want.B;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
          best = i;
          best_distance = distance;
        }
      }
      n[c] = best;
    }
    return n;
  }();
  return nearest[color & 15];
}

// Sends only the parts that differ: 0x07 to 0x87 needs just the blink parameter. Two different
// 8-bit attributes differ in at least one part, so the list is never empty, which a terminal would
// take as a full reset.
std::string SgrBytes(int from, int to, ColorDepth depth) {
  if (from == to) return {};
  std::string out = "\x1b[";
  bool any = false;
  auto separate = [&] {
    if (any) out += ';';
    any = true;
  };
  // With the old state unknown, reset first; blink is then off and needs sending only when wanted.
  if (from < 0) {
    out += '0';
    any = true;
  }
  if (from < 0 || (from & 15) != (to & 15)) {
    separate();
    AppendColor(out, false, to & 15, depth);
  }
  if (from < 0 || Background(from) != Background(to)) {
    separate();
    AppendColor(out, true, Background(to), depth);
  }
  if (from < 0 ? (to & 0x80) != 0 : (from & 0x80) != (to & 0x80)) {
    separate();
    out += (to & 0x80) ? "5" : "25";
  }
  out += 'm';
  return out;
}

std::string TeletypeSgr(uint8_t attr, ColorDepth depth) {
  // The leading 0 restores the terminal's default background, which black then leaves in place.
  // Blink is not passed on.
  std::string out = "\x1b[0;";
  AppendColor(out, false, attr & 15, depth);
  if (Background(attr) != 0) {
    out += ';';
    AppendColor(out, true, Background(attr), depth);
  }
  out += 'm';
  return out;
}
