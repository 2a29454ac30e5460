// The entry list. Linux names can be long and are UTF-8; the list shows each within the
// 12 columns an 8.3 name takes, as code page 437, and keeps the real name beside it so
// that Enter opens or enters the right entry.
#include <cstring>
#include <string>
#include <unordered_set>

#include "lister/lister.h"
#include "platform/cp437.h"
#include "platform/files.h"

HeapMarkValue DirListMark = 0;

namespace {

constexpr size_t ShownWidth = 12;

// Decodes UTF-8 into code page 437; false when a character has no glyph there or the
// bytes are not UTF-8 (then out holds "?" in their place).
bool ToCp437(std::string_view real, std::string& out) {
  bool exact = true;
  for (size_t i = 0; i < real.size();) {
    auto b = static_cast<uint8_t>(real[i]);
    char32_t u = 0;
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool valid = n > 0 && i + n <= real.size();
    if (valid) {
      u = n == 1 ? b : b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        auto c = static_cast<uint8_t>(real[i + k]);
        if ((c & 0xC0) != 0x80) valid = false;
        u = u << 6 | (c & 0x3F);
      }
    }
    int cp = valid ? UnicodeToCp437(u) : -1;
    if (cp < 0) {
      out += '?';
      exact = false;
      i += valid ? n : 1;
    } else {
      out += static_cast<char>(cp);
      i += n;
    }
  }
  return exact;
}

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

std::string ShownName(std::string_view real, const std::unordered_set<std::string>& taken) {
  std::string glyphs;
  bool exact = ToCp437(real, glyphs);
  if (exact && glyphs.size() <= ShownWidth && !taken.contains(glyphs)) return glyphs;
  // Keep an extension of up to three characters and as much of the start as fits.
  std::string ext;
  size_t dot = glyphs.rfind('.');
  if (dot != std::string::npos && dot > 0 && glyphs.size() - dot - 1 <= 3) {
    ext = glyphs.substr(dot);
    glyphs.resize(dot);
  }
  for (int n = 1;; ++n) {
    std::string tag = "~" + std::to_string(n);
    size_t head = ShownWidth - tag.size() - ext.size();
    std::string shown = glyphs.substr(0, head) + tag + ext;
    if (!taken.contains(shown)) return shown;
  }
}

DirNode* BuildDirList(std::string_view mask) {
  DirListMark = HeapTakeMark();
  uint32_t count = 1;
  DirNode* head = NewNode(InfoEntryName, AttrArchive, 1, "");
  DirNode* tail = head;
  std::string prefix;
  size_t slash = mask.rfind('/');
  if (slash != std::string_view::npos) prefix = std::string(mask.substr(0, slash + 1));
  std::unordered_set<std::string> taken;
  for (FindFirstEntry(mask, 63); SearchError == 0; FindNextEntry()) {
    std::string shown = ShownName(FoundName, taken);
    taken.insert(shown);
    DirNode* node = NewNode(shown, FoundAttr, ++count, CopyToHeap(prefix + FoundName));
    node->Prev = tail;
    tail->Next = node;
    tail = node;
  }
  return head;
}
