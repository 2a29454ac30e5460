// The entry list. Linux names can be long and are UTF-8; the list shows each within the
// 12 columns an 8.3 name takes, in the run's code page, and keeps the real name beside it so
// that Enter opens or enters the right entry.
#include <cstring>
#include <string>

#include "lister/lister.h"
#include "platform/codepages.h"
#include "platform/dirsearch.h"
#include "platform/pc.h"
#include "screen/console.h"

namespace {

constexpr size_t ShownWidth = 12;

char* CopyToHeap(std::string_view text) {
  auto* p = static_cast<char*>(HeapAllocate(text.size() + 1));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = 0;
  return p;
}

DirNode* NewNode(std::string_view shown, uint8_t attr, uint32_t index, const char* path) {
  auto* node = static_cast<DirNode*>(HeapAllocate(sizeof(DirNode)));
  node->Name.Assign(shown);
  node->Attr = attr;
  node->Index = index;
  node->Next = nullptr;
  node->Prev = nullptr;
  node->Path = path;
  return node;
}

}  // namespace

std::string ShownName(std::string_view real, ShownNames& names) {
  std::string glyphs;
  bool exact = Utf8ToGlyphs(real, glyphs);
  if (exact && glyphs.size() <= ShownWidth && names.Taken.insert(glyphs).second) return glyphs;
  // Keep an extension of up to three characters and as much of the start as fits.
  std::string ext;
  size_t dot = glyphs.rfind('.');
  if (dot != std::string::npos && dot > 0 && glyphs.size() - dot - 1 <= 3) {
    ext = glyphs.substr(dot);
    glyphs.resize(dot);
  }
  // Every N tried for this stem before is shown already, so the search goes on after
  // the last one.
  uint32_t& n = names.LastTag[glyphs.substr(0, ShownWidth - 2 - ext.size()) + ext];
  for (;;) {
    ++names.Tries;
    std::string tag = "~" + std::to_string(++n);
    size_t head = ShownWidth - tag.size() - ext.size();
    std::string shown = glyphs.substr(0, head) + tag + ext;
    if (names.Taken.insert(shown).second) return shown;
  }
}

DirNode* BuildDirList(std::string_view mask) {
  Lister.DirListMark = HeapTakeMark();
  uint32_t count = 1;
  DirNode* head = NewNode(InfoEntryName, AttrArchive, 1, "");
  DirNode* tail = head;
  std::string prefix;
  size_t slash = mask.rfind('/');
  if (slash != std::string_view::npos) prefix = std::string(mask.substr(0, slash + 1));
  ShownNames names;
  for (FindFirstEntry(mask, 63); SearchError == 0; FindNextEntry()) {
    // A scan of a huge or slow directory can be left with Ctrl-C like any other work.
    if (count % 256 == 0) {
      PollKeys();
      CheckBreak();
    }
    std::string shown = ShownName(FoundName, names);
    DirNode* node = NewNode(shown, FoundAttr, ++count, CopyToHeap(prefix + FoundName));
    node->Prev = tail;
    tail->Next = node;
    tail = node;
  }
  // The end of the entries and a directory that is not there end the list quietly; a
  // directory that could not be read to its end would show as complete when it is not.
  if (!SearchEnded()) RunError(SearchError, SiteSearchDirectory, SearchDirectory, SearchErrno);
  return head;
}
