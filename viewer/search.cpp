// Text search: forward from the top line, the top line first, blind to the case of the
// letters the run's code page pairs (only a-z in code page 437).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dialogs/dialogs.h"
#include "platform/codepages.h"
#include "screen/console.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

namespace {

Text255 UpperCased(std::string_view s) {
  Text255 out;
  out.Assign(s);
  for (int i = 0; i < out.Length; ++i) out.Chars[i] = FoldCase(out.Chars[i]);
  return out;
}

// Whether the upper-cased text of line holds wanted (already upper-cased, not empty). The
// line's bytes are folded into a local copy as UpperCased would fold them, and the places
// where both the first and the last byte of wanted fit are marked in one pass; only those
// are compared whole. Each pass is over all 80 bytes at once, which the compiler turns
// into a few vector steps, without building a 255-byte record per line: a search may walk
// millions of lines, and in upper case the first letter alone fits nearly everywhere.
//
// plain: the run's code page folds the ASCII bytes as a-z to A-Z alone; then a line of
// ASCII bytes is folded by that rule in a few vector steps, where a look-up in the page's
// table for each byte took a third of a search's time.
bool Holds(const LineNode* line, std::string_view wanted, bool plain) {
  std::string_view text = LineText(line);
  const size_t n = text.size(), m = wanted.size();
  if (n < m) return false;
  constexpr size_t Longest = 16;  // the prompt admits 12
  uint8_t bytes[80 + Longest] = {}, folded[80 + Longest], fits[80];
  std::memcpy(bytes, text.data(), n);
  uint8_t high = 0;
  for (size_t i = 0; i < 80 + Longest; ++i) {
    uint8_t b = bytes[i];
    high |= b;
    folded[i] = static_cast<uint8_t>(b - (static_cast<uint8_t>(b - 'a') < 26 ? 32 : 0));
  }
  if (!plain || (high & 0x80)) {
    for (size_t i = 0; i < 80 + Longest; ++i) folded[i] = FoldCase(bytes[i]);
  }
  if (m > Longest) {
    std::string_view all(reinterpret_cast<const char*>(folded), n);
    return all.find(wanted) != std::string_view::npos;
  }
  const auto first = static_cast<uint8_t>(wanted.front()),
             last = static_cast<uint8_t>(wanted.back());
  for (size_t i = 0; i < 80; ++i) {
    fits[i] = static_cast<uint8_t>((folded[i] == first) & (folded[i + m - 1] == last));
  }
  const uint8_t* end = fits + (n - m + 1);
  for (const uint8_t* at = fits;
       (at = static_cast<const uint8_t*>(std::memchr(at, 1, end - at)));) {
    if (std::memcmp(folded + (at - fits), wanted.data(), m) == 0) return true;
    ++at;
  }
  return false;
}

}  // namespace

void SearchForward(std::string_view text) {
  Text255 upper = UpperCased(text);
  std::string_view wanted = upper.View();
  bool plain = true;
  for (int b = 0; b < 128; ++b) {
    plain = plain && FoldCase(static_cast<uint8_t>(b)) == (b >= 'a' && b <= 'z' ? b - 32 : b);
  }
  auto matches = [&](const LineNode* line) { return Holds(line, wanted, plain); };
  LineNode* p = Viewer.TopLine;
  bool found = matches(p);
  for (LineNode* next; !found && (next = NextLine(p));) {
    p = next;
    found = matches(p);
  }
  if (found) {
    SetForeground(ViewerFore);
    SetBackground(ViewerBack);
    Viewer.TopLine = p;
    DrawPage();
    Viewer.RedrawBar = true;
  } else {
    ShowNotFound();
  }
}
