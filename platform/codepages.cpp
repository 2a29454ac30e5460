// The list of supported code pages and the run's choice among them.
#include "platform/codepages.h"

#include "platform/pagetable.h"
#include "platform/utf8.h"

namespace {

// 437 folds a-z alone, as the program always has: its other letters are left to match
// only themselves.
constexpr CaseFold Cp437Fold = [] {
  CaseFold fold;
  for (int b = 0; b < 256; ++b) fold.Upper[b] = static_cast<uint8_t>(b);
  // Overwrites 26 slots of the identity map filled above, so 'a' (97) folds to 'A' (65) and bytes
  // from 128 up keep themselves.
  for (int b = 'a'; b <= 'z'; ++b) fold.Upper[b] = static_cast<uint8_t>(b - 32);
  return fold;
}();

}  // namespace

const PageInfo Pages[PageCount] = {
    {437, &Cp437, &Cp437Fold, "US"},
    {737, &Cp737, &Cp737Fold, "Greek"},
    {850, &Cp850, &Cp850Fold, "Western European"},
    {852, &Cp852, &Cp852Fold, "Central European"},
    {857, &Cp857, &Cp857Fold, "Turkish"},
    {865, &Cp865, &Cp865Fold, "Nordic"},
    {866, &Cp866, &Cp866Fold, "Cyrillic"},
};

// Points into Pages and is dereferenced without a null check, so it must always hold one of its
// rows.
const PageInfo* RunPage = &Pages[0];

const PageInfo* FindCodePage(int number) {
  for (const PageInfo& page : Pages) {
    if (page.Number == number) return &page;
  }
  return nullptr;
}

std::string CodePageList() {
  std::string list;
  for (const PageInfo& page : Pages) {
    if (!list.empty()) list += ", ";
    list += std::to_string(page.Number);
  }
  return list;
}

int CodePageFrom(std::string_view text) {
  // Needs more than two characters: "cp866" becomes "866", while a bare "cp" stays whole and fails
  // the digit test below.
  if (text.size() > 2 && (text[0] == 'c' || text[0] == 'C') && (text[1] == 'p' || text[1] == 'P'))
    text.remove_prefix(2);
  // Three digits at most keep n within 999, so the sum cannot overflow; "0437" is refused for its
  // length.
  if (text.empty() || text.size() > 3) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return FindCodePage(n) ? n : 0;
}

bool UseCodePage(int number) {
  const PageInfo* page = FindCodePage(number);
  if (!page) return false;
  RunPage = page;
  return true;
}

void AppendGlyphUtf8(std::string& out, uint8_t b) {
  if (b >= 32 && b < 127) {
    out += static_cast<char>(b);
    return;
  }
  AppendUtf8(out, ByteToUnicode(b));
}

bool Utf8ToPage(const CodePage& page, std::string_view real, std::string& out) {
  bool exact = true;
  // NextUtf8 moves i forward, so the loop has no step of its own.
  for (size_t i = 0; i < real.size();) {
    int cp = UnicodeToByte(page, NextUtf8(real, i));
    // Catches both -1, for no such glyph, and bytes 0-31: a line feed in the text also becomes '?'
    // and makes the result inexact.
    if (cp < 32) {
      out += '?';
      exact = false;
    } else {
      out += static_cast<char>(cp);
    }
  }
  return exact;
}

bool Utf8ToGlyphs(std::string_view text, std::string& out) {
  return Utf8ToPage(*RunPage->Page, text, out);
}
