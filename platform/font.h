// Reading the character generator from a Linux console font (PSF version 1 or 2,
// gzip-compressed or not). The font's own Unicode table says which glyph draws which
// character, and code page 437 says which character each byte is, so any 8x16 console
// font with such a table gives the adapter's glyphs in the adapter's order.
#pragma once

#include <string>

#include "platform/codepages.h"
#include "platform/raster.h"

// Where Debian's console-data package puts an 8x16 font that covers code page 437.
inline constexpr const char* DefaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// The font to draw with for the value of ZELVIEW_FONT (null when unset): the default
// unless it names one.
std::string FontPathFrom(const char* setting);
std::string FontPathFromEnvironment();

// Fills font from the file at path. On failure returns false with a reason in error;
// font is then left as it was. Bytes the font has no glyph for are drawn blank and
// counted in missing.
bool LoadFont(const std::string& path, Font& font, int& missing, std::string& error);

// The same over bytes already in memory (decompressed).
bool ParseFont(const std::string& bytes, Font& font, int& missing, std::string& error);

// Where console-data puts its fonts.
inline constexpr const char* ConsoleFontDir = "/usr/share/consolefonts/";

// The 8x16 font DOS loaded for a code page, as console-data has it: File, in the code
// page's own order (glyph b draws byte b) when InOrder, else found through its Unicode
// table; Fill, when there is one, gives through its own table the glyphs File lacks.
// Code page 852 has no font of its own there: its glyphs come from a Latin-2 font
// with a table, the three it lacks from the default font.
struct PageFont {
  const char* File;
  bool InOrder;
  const char* Fill;
};
PageFont PageFontOf(int codepage);

// The character generator of code page page from a font's bytes (decompressed), in
// order or through its table as inOrder says, and from fill's table (empty for none)
// for what it lacks. A font without a table is always taken in order. As ParseFont
// otherwise.
bool ParsePageFont(const std::string& bytes, bool inOrder, const std::string& fill,
                   const CodePage& page, Font& font, int& missing, std::string& error);

// Reads a font file whole, compressed or not; false with a reason in error.
bool ReadFontFile(const std::string& path, std::string& bytes, std::string& error);

// The run's character generator: the font ZELVIEW_FONT names (setting, null when
// unset), read through its table in the run's code page, or else the code page's own
// font. path receives what was read, for a message.
bool LoadRunFont(const char* setting, Font& font, int& missing, std::string& error,
                 std::string& path);
