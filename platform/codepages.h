// The code pages DOS used around the world, and the one a run shows its bytes in. A
// run has one code page, as a PC had one font in its character generator: it decides
// the glyph of every byte on every front end, what a UTF-8 file or name decodes into,
// what a typed character becomes, and which letters are one letter in two cases.
// Code page 437 is the default: with it nothing differs from a US PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

// For each byte, the byte of its upper case in the same code page (itself when it has
// none): what a case-blind comparison compares.
struct CaseFold {
  uint8_t Upper[256] = {};
};

// One supported code page: its DOS number, its tables and its case pairs.
struct PageInfo {
  int Number;
  const CodePage* Page;
  const CaseFold* Fold;
  const char* Name;  // what its script is, for the help
};

extern const CodePage Cp737, Cp850, Cp852, Cp857, Cp865, Cp866;
extern const CaseFold Cp737Fold, Cp850Fold, Cp852Fold, Cp857Fold, Cp865Fold, Cp866Fold;

// The supported code pages, 437 first.
inline constexpr int PageCount = 7;
extern const PageInfo Pages[PageCount];

// The code page of that number, or null when it is not one of them.
const PageInfo* FindCodePage(int number);
// The numbers of the supported code pages, for a message: "437, 737, 850, ...".
std::string CodePageList();
// The code page number a setting's text names ("866", or "cp866"), or 0 when it names
// none of them.
int CodePageFrom(std::string_view text);

// The run's code page; 437 until a run chooses another.
extern const PageInfo* RunPage;
// Makes the code page of that number the run's; false, changing nothing, when there is
// no such code page.
bool UseCodePage(int number);

// The run's glyph of byte b, as a code point.
inline char32_t ByteToUnicode(uint8_t b) {
  return RunPage->Page->Glyph[b];
}
// The run's byte for code point u, or -1 when its code page has none.
inline int UnicodeToRunByte(char32_t u) {
  return UnicodeToByte(*RunPage->Page, u);
}
// Appends the UTF-8 form of byte b's glyph in the run's code page to out.
void AppendGlyphUtf8(std::string& out, uint8_t b);
// Utf8ToCp437 in the run's code page.
bool Utf8ToGlyphs(std::string_view text, std::string& out);
// The same in a given code page.
bool Utf8ToPage(const CodePage& page, std::string_view text, std::string& out);

// Byte b with its letter, if it is one, in upper case, by the run's code page's own
// pairs (in 437 only a-z, as the program always folded).
inline uint8_t FoldCase(uint8_t b) {
  return RunPage->Fold->Upper[b];
}
