// Code page 437: every byte has a glyph, control bytes included, so no byte of a file
// or a file name ever reaches a terminal as a control sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of the glyph of byte b.
char32_t Cp437ToUnicode(uint8_t b);

// Appends the UTF-8 form of byte b's glyph to out.
void AppendCp437Utf8(std::string& out, uint8_t b);

// The byte whose glyph is code point u, or -1 when code page 437 has none. Plain ASCII
// maps to itself; control code points map to their byte as well.
int UnicodeToCp437(char32_t u);

// Appends the code page 437 form of a UTF-8 name to out; false when a character has no
// glyph there, is a control character (a DOS name holds none, and the console would act
// on some of them) or the bytes are not UTF-8: out then holds "?" in their place. Linux
// names are UTF-8; the console shows code page 437.
bool Utf8ToCp437(std::string_view text, std::string& out);

// A name or path for a message on a terminal that reads UTF-8: every control byte
// (below 32, and 127) as "?", so that none of them acts on the terminal.
std::string MessageText(std::string_view text);

// Decodes the UTF-8 character at text[i] and moves i past it. A byte that does not
// start a well-formed sequence gives U+FFFD and moves i by one.
char32_t NextUtf8(std::string_view text, size_t& i);

// Appends the UTF-8 encoding of u.
void AppendUtf8(std::string& out, char32_t u);
