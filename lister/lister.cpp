// The lister window: seven rows of the entry list under a bar, the mask in row 24.
// Enter views a file (its lines are freed when the viewer returns), enters a directory,
// or opens the information page; M edits the mask; F1 shows the help.
#include "lister/lister.h"

#include <cstdint>

#include "dialogs/dialogs.h"
#include "infopage/infopage.h"
#include "platform/dirsearch.h"
#include "platform/run.h"
#include "platform/scancodes.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

// Runs a keyboard loop over a doubly linked list of directory entries, showing a window of it and
// opening the selected one. RunLister draws when Redraw is set, reads a key, moves the selection,
// scrolls, then passes Enter to Open or has the mask edited. A new directory or mask goes through
// Rebuild, which frees the old list before building the next, so entry pointers must not be kept
// across it. The shared state sits in Lister.
Text255 FileMask;
DirNode* DirHead = nullptr;
ListerState Lister;

// Forgets the list without releasing its nodes from the heap.
void ResetLister() {
  Lister = {};
  FileMask = Text255{};
  DirHead = nullptr;
}

namespace {

void DrawLister();

void TakeList(DirNode* head) {
  Lister.ListHead = head;
  Lister.TopEntry = Lister.SelectedEntry = head;
  Lister.EntryCount = 0;
  for (DirNode* p = head; p; p = p->Next) ++Lister.EntryCount;
}

void Rebuild() {
  // The selected and top entries dangle from here until TakeList points both at the new head.
  HeapRelease(Lister.DirListMark);
  TakeList(BuildDirList(FileMask.View()));
  DirHead = Lister.ListHead;
  SetBackground(0);
  SetWindow(Lister.Left, Lister.Top, Lister.Right, Lister.Bottom);
  ClearWindow();
  // Back to the full screen, because DrawLister positions its rows by screen coordinates.
  SetWindow(1, 1, 80, 25);
  Lister.Redraw = true;
}

// Pads to the window's edge so the selection colour fills the row. In columns 31 to 46 the width
// is 16: an 8-letter directory takes 5 blanks and "DIR", a file of that length 8 blanks.
void DrawEntry(const DirNode* p) {
  int width = Lister.Right - Lister.Left + 1;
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
  // WindowSpan is one less than the rows shown. With span 6 and top 3, entry 9 is the last
  // visible, so selecting 10 moves the top to 4. One step is enough because a key moves the
  // selection by one.
  if (static_cast<int64_t>(Lister.TopEntry->Index) + Lister.WindowSpan <
      static_cast<int64_t>(Lister.SelectedEntry->Index)) {
    Lister.TopEntry = Lister.TopEntry->Next;
    int64_t highest = static_cast<int64_t>(Lister.EntryCount) - Lister.WindowSpan;
    while (static_cast<int64_t>(Lister.TopEntry->Index) > highest)
      Lister.TopEntry = Lister.TopEntry->Prev;
    DrawLister();
  }
  if (Lister.SelectedEntry->Index < Lister.TopEntry->Index) {
    Lister.TopEntry = Lister.TopEntry->Prev;
    DrawLister();
  }
}

void BackToTheList() {
  SetBackground(0);
  ClearWindow();
  Uncrunch(Screens.ListerScreen.Bytes, 0, Screens.ListerScreen.Length);
  Lister.Redraw = true;
}

void Open(DirNode* entry) {
  if (entry->Attr == 16) {
    ChangeDirectory(entry->Path);
    // A pack's own screens go with the directory (or archive) that holds them.
    TakeScreensHere();
    // Drawn after TakeScreensHere, which may have replaced this screen.
    Uncrunch(Screens.ListerScreen.Bytes, 0, Screens.ListerScreen.Length);
    Rebuild();
  } else if (entry->Name == InfoEntryName) {
    SetBackground(0);
    ClearWindow();
    ShowInfoScreen();
    BackToTheList();
  } else {
    LinesHead = nullptr;
    // Taken above the list's own nodes, so releasing to it drops the file's lines and leaves the
    // list intact.
    Lister.ViewMark = HeapTakeMark();
    LoadTextFile(entry->Path, LinesHead);
    RunViewer(LinesHead);
    HeapRelease(Lister.ViewMark);
    ReleaseLines();
    BackToTheList();
  }
}

void DrawLister() {
  MoveCursor(35, 24);
  SetForeground(8);
  SetBackground(0);
  PutText(FileMask.View());
  // Blanks what a longer previous mask left behind.
  if (FileMask.Length < 12) PutText("", 12 - FileMask.Length);
  int row = Lister.Top;
  for (DirNode* p = Lister.TopEntry; row <= Lister.Bottom && p; p = p->Next, ++row) {
    if (p == Lister.SelectedEntry) {
      SetForeground(11);
      SetBackground(3);
    } else {
      SetForeground(7);
      SetBackground(0);
      if (p->Name == InfoEntryName) SetForeground(11);
    }
    MoveCursor(Lister.Left, row);
    DrawEntry(p);
  }
  if (row < Lister.Bottom) {
    MoveCursor(Lister.Left, row);
    SetForeground(7);
    SetBackground(0);
    PutText("   -- End --");
  }
}

}  // namespace

void TakeScreensHere() {
  std::string fault = TakePackScreens();
  if (fault.empty() || Lister.ArtFaultsSaid.find(fault + "\n") != std::string::npos) return;
  Lister.ArtFaultsSaid += fault + "\n";
  SayAfterRun(fault + "\n");
}

// The list must not be empty, and DirListMark must already hold the heap level from before it was
// built, since Rebuild releases down to it.
void RunLister(DirNode* head, int left, int top, int right, int bottom) {
  Lister.Left = left;
  Lister.Top = top;
  Lister.Right = right;
  Lister.Bottom = bottom;
  Uncrunch(Screens.ListerScreen.Bytes, 0, Screens.ListerScreen.Length);
  TakeList(head);
  Lister.WindowSpan = bottom - top;
  Lister.Redraw = true;
  uint8_t key;
  do {
    if (Lister.Redraw) DrawLister();
    do {
      key = UpCase(GetKey());
    } while (key != KeyExtended && key != KeyEnter && key != KeyEscape && key != 'M');
    if (key == KeyExtended) {
      // An extended key arrives as two reads, the second giving its scan code.
      switch (GetKey()) {
        case ScanF1:
          ShowHelp();
          break;
        case ScanUp:
          // At the first entry nothing moves, so the redraw is skipped.
          Lister.Redraw = Lister.SelectedEntry->Prev != nullptr;
          if (Lister.Redraw) Lister.SelectedEntry = Lister.SelectedEntry->Prev;
          break;
        case ScanDown:
          Lister.Redraw = Lister.SelectedEntry->Next != nullptr;
          if (Lister.Redraw) Lister.SelectedEntry = Lister.SelectedEntry->Next;
          break;
        default:
          break;
      }
    }
    ScrollIntoView();
    if (key == KeyEnter) Open(Lister.SelectedEntry);
    if (key == 'M') {
      AskFileMask(FileMask);
      Rebuild();
    }
  } while (key != KeyEscape);
}
