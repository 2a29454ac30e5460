// Text search: forward from the top line, the top line first, folding only a-z.
#include <string_view>

#include "dialogs/dialogs.h"
#include "screen/console.h"
#include "shell/program.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

Text255 UpperCased(std::string_view s) {
  Text255 out;
  out.Assign(s);
  for (int i = 0; i < out.Length; ++i) {
    if (out.Chars[i] >= 'a' && out.Chars[i] <= 'z') out.Chars[i] -= 32;
  }
  return out;
}

void SearchForward(std::string_view text) {
  Text255 wanted = UpperCased(text);
  auto matches = [&](LineNode* line) {
    return UpperCased(line->Text.View()).View().find(wanted.View()) != std::string_view::npos;
  };
  LineNode* p = TopLine;
  bool found = matches(p);
  while (!found && p->Next) {
    p = p->Next;
    found = matches(p);
  }
  if (found) {
    SetForeground(ViewerFore);
    SetBackground(ViewerBack);
    TopLine = p;
    DrawPage();
    RedrawBar = true;
  } else {
    ShowNotFound();
  }
}
