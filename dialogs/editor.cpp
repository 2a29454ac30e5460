// The line editor. Characters are always inserted. Which character the field's first
// cell shows follows a few margin rules; they are worked in signed whole numbers, since
// terms such as max_length - 4 may be negative.
#include "dialogs/editor.h"

#include <cstring>

#include "platform/scancodes.h"
#include "screen/console.h"

namespace {

struct Editing {
  Text255* Text;
  int Width;
  int Max;
  bool Full;   // width equals max_length: the window stays at the start
  int Cursor;  // characters in front of the cursor
  int First;   // index of the character in the field's first cell

  int Length() const { return Text->Length; }

  void LeftRule() {
    if (Cursor < First + 2) First = Cursor < 2 ? 0 : Cursor - 2;
  }
  void RightRule() {
    if (Cursor > First + Width - 3) ++First;
    if (Cursor > Max - 4) First = Max - Width - 1;
    if (Full) First = 0;
  }
  void TypingRule() {
    if (Cursor > First + Width - 2) ++First;
    if (Cursor > Max - 3) First = Max - Width - 1;
    if (Full) First = 0;
  }
  // A scrolling field whose text fits shows it from its start.
  void EndRule() {
    if (Length() > Width) {
      First = Length() - Width;
      if (Length() + 3 < Max) First += 3;
    } else if (!Full) {
      First = 0;
    }
  }

  void Remove(int at) {
    std::memmove(Text->Chars + at, Text->Chars + at + 1, static_cast<size_t>(Length() - at - 1));
    --Text->Length;
  }
  void Insert(uint8_t ch) {
    bool room = Full ? Length() < Max : Length() < Max - 1;
    if (!room) return;
    std::memmove(Text->Chars + Cursor + 1, Text->Chars + Cursor,
                 static_cast<size_t>(Length() - Cursor));
    Text->Chars[Cursor] = ch;
    ++Text->Length;
    ++Cursor;
  }
};

}  // namespace

void EditLine(int width, int max_length, Text255& text, uint8_t fill) {
  int col = CursorCol(), row = CursorRow();
  Editing e{&text, width, max_length, width == max_length, 0, 0};
  for (;;) {
    MoveCursor(col, row);
    for (int i = e.First; i < e.First + width; ++i) {
      PutChar(i >= 0 && i < e.Length() ? text.Chars[i] : fill);
    }
    MoveCursor(col + e.Cursor - e.First, row);
    uint8_t code = GetKey();
    if (code == KeyExtended) {
      code = GetKey();
      switch (code) {
        case ScanHome:
          e.Cursor = 0;
          e.First = 0;
          break;
        case ScanLeft:
          if (e.Cursor > 0) --e.Cursor;
          e.LeftRule();
          break;
        case ScanRight:
          if (e.Cursor < e.Length()) ++e.Cursor;
          e.RightRule();
          break;
        case ScanEnd:
          e.Cursor = e.Length();
          e.EndRule();
          break;
        case ScanDel:
          if (e.Cursor < e.Length()) e.Remove(e.Cursor);
          break;
        default:
          break;
      }
    } else if (code == KeyBackspace) {
      if (e.Cursor > 0) {
        e.Remove(e.Cursor - 1);
        --e.Cursor;
      }
      e.LeftRule();
    } else if (code >= 32) {
      e.Insert(code);
      e.TypingRule();
    }
    if (code == KeyEnter || code == KeyEscape) return;
  }
}
