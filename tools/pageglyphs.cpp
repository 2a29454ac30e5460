// pageglyphs: the page's character generators, read at build time from the console fonts
// it carries, the way a run reads them, and written as the C++ source of their dots
// (PageGlyphs, one per code page in the order of Pages), so the page reads no font as it
// starts. Run by the page's build:
//   pageglyphs OUTPUT.cpp OWN.psf FOLDER
// OWN is the page's own font, code page 437's; FOLDER holds the fonts of the other code
// pages unpacked, NAME.psf for the NAME.psf.gz that PageFontOf names.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/codepages.h"
#include "platform/font.h"
#include "tools/wholefile.h"

namespace {

// A font's bytes; false with a reason when it cannot be read.
bool ReadFont(const std::string& path, std::string& bytes, std::string& why) {
  if (ReadWholeFile(path, bytes)) return true;
  why = path + ": cannot be read";
  return false;
}

std::string Unpacked(const std::string& folder, const char* name) {
  std::string file(name);
  return folder + "/" + file.substr(0, file.size() - 3);  // without its ".gz"
}

// Code page page's glyphs from its font, as the run would take them.
bool PageGlyphs(const PageInfo& page, const std::string& own, const std::string& folder, Font& font,
                std::string& why) {
  PageFont from = PageFontOf(page.Number);
  std::string path = page.Number == 437 ? own : Unpacked(folder, from.File);
  std::string bytes, fill;
  if (!ReadFont(path, bytes, why) ||
      (from.Fill && !ReadFont(Unpacked(folder, from.Fill), fill, why)))
    return false;
  int missing = 0;
  if (!ParsePageFont(bytes, from.InOrder, fill, *page.Page, font, missing, why)) {
    why = path + (from.Fill ? " with " + Unpacked(folder, from.Fill) : "") + ": " + why;
    return false;
  }
  if (missing > 0)
    std::printf("pageglyphs: the font of code page %d lacks %d of its glyphs (drawn blank)\n",
                page.Number, missing);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pageglyphs OUTPUT.cpp OWN.psf FOLDER\n");
    return 2;
  }
  std::string out =
      "// Made by tools/pageglyphs from the page's console fonts.\n"
      "#include <cstdint>\n\n"
      "#include \"platform/codepages.h\"\n"
      "#include \"platform/raster.h\"\n\n"
      "extern const uint8_t PageGlyphs[PageCount][256][CellHeight];\n\n"
      "const uint8_t PageGlyphs[PageCount][256][CellHeight] = {\n";
  char hex[8];
  for (const PageInfo& page : Pages) {
    Font font;
    std::string why;
    if (!PageGlyphs(page, argv[2], argv[3], font, why)) {
      std::fprintf(stderr, "pageglyphs: code page %d: %s\n", page.Number, why.c_str());
      return 1;
    }
    out += "  {  // " + std::to_string(page.Number) + "\n";
    for (const auto& glyph : font.Glyphs) {
      out += "    {";
      for (int row = 0; row < CellHeight; ++row) {
        std::snprintf(hex, sizeof hex, row ? ", 0x%02X" : "0x%02X", glyph[row]);
        out += hex;
      }
      out += "},\n";
    }
    out += "  },\n";
  }
  out += "};\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  file.close();
  if (!file) {
    std::fprintf(stderr, "pageglyphs: %s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
