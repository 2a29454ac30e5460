// Reading the character generator from a Linux console font (PSF version 1 or 2,
// gzip-compressed or not). The font's own Unicode table says which glyph draws which
// character, and code page 437 says which character each byte is, so any 8x16 console
// font with such a table gives the adapter's glyphs in the adapter's order.
#pragma once

#include <string>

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
