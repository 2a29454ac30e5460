// The lister: the entry list of the current directory (or of the mask's directory) and
// the window it is shown in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/counted.h"
#include "platform/heap.h"

inline constexpr std::string_view InfoEntryName = "ZELINFO.ZEL";

struct DirNode {
  Counted<20> Name;  // as shown: at most 12 characters of code page 437
  uint8_t Attr;
  uint32_t Index;  // 32 bits, so a directory of any size numbers right
  DirNode* Next;
  DirNode* Prev;
  const char* Path;  // the real entry to open or enter, with the mask's directory part
};

// The lister's settings: the mask the list is built for, and the list's first entry.
extern Text255 FileMask;
extern DirNode* DirHead;

// The lister's state, as a fresh run has it: the heap's level before the last list was
// built (releasing to it frees that list), and the window's.
struct ListerState {
  HeapMarkValue DirListMark = 0;
  DirNode* ListHead = nullptr;
  DirNode* TopEntry = nullptr;
  DirNode* SelectedEntry = nullptr;
  uint32_t EntryCount = 0;
  int WindowSpan = 0;
  bool Redraw = false;
  HeapMarkValue ViewMark = 0;  // taken before a file is loaded, released after viewing
  int Left = 31, Top = 10, Right = 46, Bottom = 16;
  std::string ArtFaultsSaid;  // the faults of pack screens said so far, a line each
};
extern ListerState Lister;

// Puts the lister's state and settings back as a fresh run has them.
void ResetLister();

// A fresh list for mask: the info entry, then the matching entries in the directory's
// own order.
DirNode* BuildDirList(std::string_view mask);

// The names one list shows so far, so that no two look the same, and for each shortened
// stem the last N it was given, so that a directory of names sharing a long start is
// named in one pass instead of trying ~1, ~2, ... afresh for every name.
struct ShownNames {
  std::unordered_set<std::string> Taken;
  std::unordered_map<std::string, uint32_t> LastTag;
  size_t Tries = 0;  // shortened names tried, for the tests
};

// How a file system name is shown in the list's 12 columns, recorded in names: as it is
// when it fits and every character has a code page 437 glyph; otherwise shortened
// around "~N".
std::string ShownName(std::string_view real, ShownNames& names);

// Shows the list from head in the window left-right, top-bottom until Esc.
void RunLister(DirNode* head, int left, int top, int right, int bottom);

// Takes the current directory's ZELVIEW.ART as the screens, or zelview's own where it
// has none; a fault in one is said after the run, each once, however often its
// directory is entered (Lister.ArtFaultsSaid holds those said).
void TakeScreensHere();
