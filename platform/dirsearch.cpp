// The directory services over POSIX, shaped like the DOS ones the program was written
// against: attributes, the directory search with 8.3 wildcards, the current directory
// and the DOS error codes.
//
// Linux names are matched against 8.3 masks part by part: a name splits at its last
// dot into a base and an extension of any length, "*" matches the rest of a part, "?"
// one character or the end of the part, and letters compare without regard to case, so
// "*.ZEL" finds story.zel. "." and ".." have no extension.
#include "platform/dirsearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/archive.h"
#include "platform/codepages.h"
#include "platform/counted.h"
#include "platform/curdir.h"
#include "platform/pc.h"

uint16_t SearchError = 18;
std::string FoundName;
uint8_t FoundAttr = 0;
std::string SearchDirectory;
int SearchErrno = 0;

namespace {

DIR* SearchDir = nullptr;
bool SearchInArchive = false;
std::string SearchMask;
uint8_t SearchAttrs = 0;

bool PartMatch(std::string_view mask, std::string_view part) {
  size_t j = 0;
  for (char m : mask) {
    if (m == '*') return true;
    if (m == '?') {
      if (j < part.size()) ++j;
      continue;
    }
    if (j >= part.size() ||
        FoldCase(static_cast<uint8_t>(m)) != FoldCase(static_cast<uint8_t>(part[j])))
      return false;
    ++j;
  }
  return j == part.size();
}

void SplitName(std::string_view name, std::string_view& base, std::string_view& ext) {
  size_t dot = name.rfind('.');
  if (name == "." || name == ".." || dot == std::string_view::npos) {
    base = name;
    ext = {};
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

// Read-only comes from the owner's write permission, so it reads the same for every
// user, root included; hidden from a leading dot in bare, the name's last step.
uint8_t AttributesOf(std::string_view bare, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return AttrDirectory;
  uint8_t attr = AttrArchive;
  if (!S_ISREG(st.st_mode)) attr |= AttrSystem;
  if ((st.st_mode & S_IWUSR) == 0) attr |= AttrReadOnly;
  if (bare.size() > 1 && bare[0] == '.' && bare != "..") attr |= AttrHidden;
  return attr;
}

// The attributes of a directory entry. Its type comes with the entry, so only a link
// (which counts as what it leads to) or an entry of unknown type is looked up; the
// search therefore never reports read-only, which only the file's own record knows
// (GetAttributes does), and which nothing that lists entries uses.
bool EntryAttributes(int dirfd, const dirent& entry, uint8_t& attr) {
  std::string_view bare = entry.d_name;
  if (entry.d_type == DT_DIR) {
    attr = AttrDirectory;
    return true;
  }
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    attr = AttrArchive;
    if (entry.d_type != DT_REG) attr |= AttrSystem;
    if (bare.size() > 1 && bare[0] == '.' && bare != "..") attr |= AttrHidden;
    return true;
  }
  struct stat st;
  if (fstatat(dirfd, entry.d_name, &st, 0) != 0 &&
      fstatat(dirfd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  attr = AttributesOf(bare, st);
  return true;
}

// A path step that is missing is "path not found" to a directory operation.
int DirectoryError(int error) {
  int code = DosErrorFromErrno(error);
  return code == 2 ? 3 : code;
}

}  // namespace

int DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case ENXIO:
    case ENODEV:
      return 21;
    case EIO:
      return 30;
    default:
      return 31;
  }
}

int GetAttributes(std::string_view name, uint8_t& attr) {
  if (ArchiveServes(name)) return ArchiveAttributes(name, attr);
  std::string path = DiskNameOf(name);
  struct stat st;
  if (path.empty()) return 2;
  if (stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  size_t slash = path.rfind('/');
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  attr = AttributesOf(bare, st);
  if (S_ISREG(st.st_mode) && IsArchiveName(bare)) attr = AttrDirectory;  // entered as one
  return 0;
}

bool WildcardMatch(std::string_view mask, std::string_view name) {
  // The mask is typed in the run's code page and the name is UTF-8: the name is matched
  // as the lister shows it, one glyph a character, so that "?" takes one character and
  // a typed letter meets its own.
  std::string glyphs;
  if (std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) {
    Utf8ToGlyphs(name, glyphs);
    name = glyphs;
  }
  std::string_view maskBase, maskExt, base, ext;
  size_t dot = mask.rfind('.');
  if (dot == std::string_view::npos) {
    maskBase = mask;
  } else {
    maskBase = mask.substr(0, dot);
    maskExt = mask.substr(dot + 1);
  }
  SplitName(name, base, ext);
  return PartMatch(maskBase, base) && PartMatch(maskExt, ext);
}

void EndSearch() {
  if (SearchDir) closedir(SearchDir);
  SearchDir = nullptr;
  SearchInArchive = false;
}

void ResetSearch() {
  EndSearch();
  SearchMask.clear();
  SearchAttrs = 0;
  SearchError = 18;
  FoundName.clear();
  FoundAttr = 0;
  SearchDirectory.clear();
  SearchErrno = 0;
}

void FindFirstEntry(std::string_view mask, uint8_t attr_set) {
  EndSearch();
  if (ArchiveServes(mask)) {
    SearchInArchive = ArchiveSearch(mask, attr_set);
    if (!SearchInArchive) {
      SearchError = 3;
      return;
    }
    FindNextEntry();
    return;
  }
  const std::string disk = DiskNameOf(mask);
  mask = disk;
  size_t slash = mask.rfind('/');
  std::string dir = slash == std::string_view::npos ? std::string(".")
                    : slash == 0                    ? std::string("/")
                                                    : std::string(mask.substr(0, slash));
  if (slash != std::string_view::npos) mask = mask.substr(slash + 1);
  SearchMask = std::string(mask);
  SearchAttrs = attr_set;
  SearchDirectory = dir;
  SearchErrno = 0;
  SearchDir = opendir(dir.c_str());
  if (!SearchDir) {
    SearchErrno = errno;
    SearchError = static_cast<uint16_t>(DirectoryError(errno));
    return;
  }
  FindNextEntry();
}

void FindNextEntry() {
  if (SearchInArchive) {
    SearchError = ArchiveSearchNext() ? 0 : 18;
    if (SearchError != 0) EndSearch();
    return;
  }
  if (!SearchDir) {
    SearchError = 18;
    return;
  }
  int dirfd = ::dirfd(SearchDir);
  // Hidden, system and directory entries come only when the search asks for them.
  const uint8_t special = AttrHidden | AttrSystem | AttrDirectory;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(SearchDir);
    if (!entry) break;
    if (!WildcardMatch(SearchMask, entry->d_name)) continue;
    uint8_t attr = 0;
    if (!EntryAttributes(dirfd, *entry, attr)) continue;  // gone since the directory was read
    // An archive file is a directory to the program: it is entered, not viewed.
    if ((attr & ~AttrHidden) == AttrArchive && IsArchiveName(entry->d_name)) attr = AttrDirectory;
    if ((attr & special & ~SearchAttrs) != 0) continue;
    FoundName = entry->d_name;
    FoundAttr = attr;
    SearchError = 0;
    return;
  }
  // The end of the entries leaves errno as it was; a read that failed sets it.
  SearchErrno = errno;
  SearchError = errno == 0 ? 18 : static_cast<uint16_t>(DirectoryError(errno));
  EndSearch();
}

bool SearchEnded() {
  return SearchError == 18 || SearchError == 2 || SearchError == 3;
}

void ChangeDirectory(std::string_view name) {
  if (InArchive() || EntersArchive(name)) {
    ArchiveChangeDirectory(name);
    return;
  }
  if (int error = SetCurrentDirectory(name); error != 0)
    RunError(DirectoryError(error), SiteChangeDirectory, name, error);
}
