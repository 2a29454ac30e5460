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

// Whether the upper-cased text of line holds wanted (already upper-cased). The line's
// bytes are folded into a local copy as UpperCased would fold them (all 80 at once,
// which the compiler turns into a few vector steps), without building a 255-byte record
// per line: a search may walk millions of lines.
bool Holds(const LineNode* line, std::string_view wanted) {
  std::string_view text = LineText(line);
  size_t n = text.size();
  if (n < wanted.size()) return false;
  char bytes[80] = {}, folded[80];
  std::memcpy(bytes, text.data(), n);
  for (size_t i = 0; i < 80; ++i) {
    folded[i] = static_cast<char>(FoldCase(static_cast<uint8_t>(bytes[i])));
  }
  return std::string_view(folded, n).find(wanted) != std::string_view::npos;
}

}  // namespace

void SearchForward(std::string_view text) {
  Text255 upper = UpperCased(text);
  std::string_view wanted = upper.View();
  auto matches = [&](const LineNode* line) { return Holds(line, wanted); };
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
