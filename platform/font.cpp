// PSF console fonts.
//
// PSF1: 2 magic bytes 36h 04h, a mode byte (bit 0: 512 glyphs instead of 256, bit 1: a
// Unicode table follows), the glyph height; glyphs are 8 dots wide. Its Unicode table
// holds, for each glyph in turn, 16-bit code points ended by FFFFh (FFFEh starts
// sequences of combining characters, which are skipped).
// PSF2: magic 72h B5h 4Ah 86h, then little-endian 32-bit version, header size, flags
// (bit 0: Unicode table), glyph count, bytes per glyph, height and width; its table
// holds UTF-8 text for each glyph ended by FFh, FEh starting the sequences.
#include "platform/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/codepages.h"
#include "platform/utf8.h"

namespace {

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Reads the glyphs of b into font for page, marking in found the bytes it has a glyph
// for.
bool ParseInto(const std::string& b, bool inOrder, const CodePage& page, Font& font,
               bool (&found)[256], std::string& error) {
  size_t glyphs, bytes_per_glyph, height, width, data;
  bool unicode;
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0x36 && static_cast<uint8_t>(b[1]) == 0x04) {
    uint8_t mode = static_cast<uint8_t>(b[2]);
    glyphs = (mode & 1) ? 512 : 256;
    unicode = (mode & 2) != 0;
    height = static_cast<uint8_t>(b[3]);
    bytes_per_glyph = height;
    width = 8;
    data = 4;
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
    data = Le32(b, 8);
    unicode = (Le32(b, 12) & 1) != 0;
    glyphs = Le32(b, 16);
    bytes_per_glyph = Le32(b, 20);
    height = Le32(b, 24);
    width = Le32(b, 28);
    if (data < 32 || data > b.size()) {
      error = "its header is damaged";
      return false;
    }
  } else {
    error = "it is not a PSF console font";
    return false;
  }
  if (width != 8 || height != CellHeight || bytes_per_glyph != CellHeight) {
    error = "its glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
            " dots, not 8x16";
    return false;
  }
  if (glyphs == 0 || glyphs > 65536 || (b.size() - data) / bytes_per_glyph < glyphs) {
    error = "it is shorter than its glyphs";
    return false;
  }
  size_t table = data + glyphs * bytes_per_glyph;

  // Which glyph draws each character, in the table's order, so that the glyphs of a
  // character are listed by their number: sorted by character and then glyph, the first
  // glyph listed for a character is found first, and wins. One block for all of them:
  // the page reads the font at every start.
  std::vector<std::pair<char32_t, size_t>> drawn_by;
  if (unicode) {
    drawn_by.reserve((b.size() - table) / 2);
    size_t glyph = 0, i = table;
    bool psf1 = static_cast<uint8_t>(b[0]) == 0x36;
    bool sequences = false;
    while (glyph < glyphs && i < b.size()) {
      if (psf1) {
        if (i + 1 >= b.size()) break;
        char32_t u = static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8;
        i += 2;
        if (u == 0xFFFF) {
          ++glyph;
          sequences = false;
        } else if (u == 0xFFFE) {
          sequences = true;
        } else if (!sequences) {
          drawn_by.emplace_back(u, glyph);
        }
      } else {
        uint8_t c = static_cast<uint8_t>(b[i]);
        if (c == 0xFF) {
          ++i;
          ++glyph;
          sequences = false;
        } else if (c == 0xFE) {
          ++i;
          sequences = true;
        } else {
          char32_t u = NextUtf8(b, i);
          if (!sequences) drawn_by.emplace_back(u, glyph);
        }
      }
    }
  }

  std::sort(drawn_by.begin(), drawn_by.end());
  for (int ch = 0; ch < 256; ++ch) {
    size_t glyph = static_cast<size_t>(ch);
    found[ch] = false;
    if (unicode && !inOrder) {
      auto by = std::lower_bound(drawn_by.begin(), drawn_by.end(),
                                 std::pair<char32_t, size_t>(page.Glyph[ch], 0));
      if (by == drawn_by.end() || by->first != page.Glyph[ch]) continue;
      glyph = by->second;
    } else if (glyph >= glyphs) {
      continue;
    }
    found[ch] = true;
    std::memcpy(font.Glyphs[ch], b.data() + data + glyph * bytes_per_glyph, CellHeight);
  }
  return true;
}

}  // namespace

bool ParsePageFont(const std::string& bytes, bool inOrder, const std::string& fill,
                   const CodePage& page, Font& font, int& missing, std::string& error) {
  Font loaded, filler;
  bool found[256], filled[256];
  if (!ParseInto(bytes, inOrder, page, loaded, found, error)) return false;
  if (!fill.empty()) {
    if (!ParseInto(fill, false, page, filler, filled, error)) return false;
    for (int ch = 0; ch < 256; ++ch) {
      if (found[ch] || !filled[ch]) continue;
      std::memcpy(loaded.Glyphs[ch], filler.Glyphs[ch], CellHeight);
      found[ch] = true;
    }
  }
  // Byte 0 and byte 255 are blanks on the adapter whatever the font has for them, so a
  // font without them lacks nothing, with a Unicode table or without.
  missing = 0;
  for (int ch = 1; ch < 255; ++ch) missing += !found[ch];
  font = loaded;
  return true;
}

bool ParseFont(const std::string& bytes, Font& font, int& missing, std::string& error) {
  return ParsePageFont(bytes, false, "", *RunPage->Page, font, missing, error);
}

PageFont PageFontOf(int codepage) {
  switch (codepage) {
    case 737:
      return {"gr737-9x16.psf.gz", true, nullptr};
    case 850:
      return {"cp850-8x16.psf.gz", true, nullptr};
    case 852:
      return {"lat2-sun16.psf.gz", false, "default8x16.psf.gz"};
    case 857:
      return {"cp857-8x16.psf.gz", true, nullptr};
    case 865:
      return {"cp865-8x16.psf.gz", true, nullptr};
    case 866:
      return {"cp866-8x16.psf.gz", true, nullptr};
    default:
      return {"default8x16.psf.gz", false, nullptr};
  }
}

std::string FontPathFrom(const char* setting) {
  return setting && *setting ? setting : DefaultFontPath;
}

std::string FontPathFromEnvironment() {
  return FontPathFrom(std::getenv("ZELVIEW_FONT"));
}
