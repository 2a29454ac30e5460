// Text files written in UTF-8. Many packs were converted from code page 437 to UTF-8;
// such a file is shown as the characters it holds, each as its code page 437 glyph in
// one cell, so the 80 kept characters of a line, the search and the tabs work on them.
// Every other file is read byte for byte as the console shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/counted.h"
#include "platform/files.h"
#include "platform/utf8.h"

// How files are read: ZELVIEW_CHARSET=cp437 always byte for byte, =utf-8 always
// decoded; otherwise each file is looked at.
enum class CharsetChoice { Look, Cp437, Utf8 };
CharsetChoice CharsetFromSetting(std::string_view value);  // case does not matter

// Do these bytes read as UTF-8 holding at least one character beyond ASCII? cut says
// the file goes on after them, so a character cut at their end still counts.
bool LooksLikeUtf8(const uint8_t* bytes, size_t length, bool cut);

// Decides how the file just opened is read: from its first 256 KiB (the whole file when
// it is shorter), or a pipe's first read.
bool ReadsAsUtf8(TextFile& file, CharsetChoice choice);

// The same look at a regular file's first 256 KiB, made by whoever reads them anyway (the
// loader's first part): Look takes the file's bytes in order from its start, as they
// come, and ignores what it no longer needs; once Decided, Says gives the decision
// ReadsAsUtf8 would have given.
struct Utf8Look {
  Utf8Decoder Decoder;
  bool Wide = false;  // a character beyond ASCII
  bool Bad = false;   // bytes that are not UTF-8
  size_t Seen = 0;
};
void Look(Utf8Look& look, const uint8_t* bytes, size_t length);
bool Decided(const Utf8Look& look, uint64_t file_length);
bool Says(const Utf8Look& look, uint64_t file_length);

// Reads one line by the loader's rules (a CR, a lone LF or CR LF ends it, byte 26 ends
// the file, characters past the 80th are skipped), decoding UTF-8 into glyphs. A byte
// that is not part of a well-formed character, and a character that has no glyph, or
// whose glyph byte the console would act on (bell, backspace, tab, line ends), gives "?".
// first: the file's first line, whose byte-order mark is skipped.
void ReadDecodedLine(TextFile& file, Counted<80>& text, bool first);

// Puts the decoding's state back as a fresh run has it.
void ResetDecoding();
