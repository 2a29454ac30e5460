// The lister window: seven rows of the entry list under a bar, the mask in row 24.
// Enter views a file (its lines are freed when the viewer returns), enters a directory,
// or opens the information page; M edits the mask; F1 shows the help.
#include "lister/lister.h"

#include <cstdint>

#include "dialogs/dialogs.h"
#include "infopage/infopage.h"
#include "platform/dirsearch.h"
#include "platform/scancodes.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

Text255 FileMask;
DirNode* DirHead = nullptr;

namespace {

DirNode* ListHead = nullptr;
DirNode* TopEntry = nullptr;
DirNode* SelectedEntry = nullptr;
uint32_t EntryCount = 0;
int WindowSpan = 0;
bool Redraw = false;
HeapMarkValue ViewMark = 0;  // taken before a file is loaded, released after viewing
int Left = 31, Top = 10, Right = 46, Bottom = 16;

void DrawLister();

void TakeList(DirNode* head) {
  ListHead = head;
  TopEntry = SelectedEntry = head;
  EntryCount = 0;
  for (DirNode* p = head; p; p = p->Next) ++EntryCount;
}

void Rebuild() {
  HeapRelease(DirListMark);
  TakeList(BuildDirList(FileMask.View()));
  DirHead = ListHead;
  SetBackground(0);
  SetWindow(Left, Top, Right, Bottom);
  ClearWindow();
  SetWindow(1, 1, 80, 25);
  Redraw = true;
}

void DrawEntry(const DirNode* p) {
  int width = Right - Left + 1;
  int length = p->Name.Length;
  PutText(p->Name.View());
  if (p->Attr == 16) {
    PutText("", 13 - length > 1 ? 13 - length : 1);
    PutText("DIR");
  } else {
    PutText("", width - length > 1 ? width - length : 1);
  }
}

// Signed, since the list may be shorter than the window.
void ScrollIntoView() {
  if (static_cast<int64_t>(TopEntry->Index) + WindowSpan <
      static_cast<int64_t>(SelectedEntry->Index)) {
    TopEntry = TopEntry->Next;
    int64_t highest = static_cast<int64_t>(EntryCount) - WindowSpan;
    while (static_cast<int64_t>(TopEntry->Index) > highest) TopEntry = TopEntry->Prev;
    DrawLister();
  }
  if (SelectedEntry->Index < TopEntry->Index) {
    TopEntry = TopEntry->Prev;
    DrawLister();
  }
}

void BackToTheList() {
  SetBackground(0);
  ClearWindow();
  Uncrunch(ListerScreen.Bytes, 0, ListerScreen.Length);
  Redraw = true;
}

void Open(DirNode* entry) {
  if (entry->Attr == 16) {
    ChangeDirectory(entry->Path);
    Rebuild();
  } else if (entry->Name == InfoEntryName) {
    SetBackground(0);
    ClearWindow();
    ShowInfoScreen();
    BackToTheList();
  } else {
    LinesHead = nullptr;
    ViewMark = HeapTakeMark();
    LoadTextFile(entry->Path, LinesHead);
    RunViewer(LinesHead);
    HeapRelease(ViewMark);
    ReleaseLines();
    BackToTheList();
  }
}

void DrawLister() {
  MoveCursor(35, 24);
  SetForeground(8);
  SetBackground(0);
  PutText(FileMask.View());
  if (FileMask.Length < 12) PutText("", 12 - FileMask.Length);
  int row = Top;
  for (DirNode* p = TopEntry; row <= Bottom && p; p = p->Next, ++row) {
    if (p == SelectedEntry) {
      SetForeground(11);
      SetBackground(3);
    } else {
      SetForeground(7);
      SetBackground(0);
      if (p->Name == InfoEntryName) SetForeground(11);
    }
    MoveCursor(Left, row);
    DrawEntry(p);
  }
  if (row < Bottom) {
    MoveCursor(Left, row);
    SetForeground(7);
    SetBackground(0);
    PutText("   -- End --");
  }
}

}  // namespace

void RunLister(DirNode* head, int left, int top, int right, int bottom) {
  Left = left;
  Top = top;
  Right = right;
  Bottom = bottom;
  Uncrunch(ListerScreen.Bytes, 0, ListerScreen.Length);
  TakeList(head);
  WindowSpan = bottom - top;
  Redraw = true;
  uint8_t key;
  do {
    if (Redraw) DrawLister();
    do {
      key = UpCase(GetKey());
    } while (key != KeyExtended && key != KeyEnter && key != KeyEscape && key != 'M');
    if (key == KeyExtended) {
      switch (GetKey()) {
        case ScanF1:
          ShowHelp();
          break;
        case ScanUp:
          Redraw = SelectedEntry->Prev != nullptr;
          if (Redraw) SelectedEntry = SelectedEntry->Prev;
          break;
        case ScanDown:
          Redraw = SelectedEntry->Next != nullptr;
          if (Redraw) SelectedEntry = SelectedEntry->Next;
          break;
        default:
          break;
      }
    }
    ScrollIntoView();
    if (key == KeyEnter) Open(SelectedEntry);
    if (key == 'M') {
      AskFileMask(FileMask);
      Rebuild();
    }
  } while (key != KeyEscape);
}
