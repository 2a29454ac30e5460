// File services over POSIX, shaped like the DOS ones the program was written against.
//
// Linux names are matched against 8.3 masks part by part: a name splits at its last
// dot into a base and an extension of any length, "*" matches the rest of a part, "?"
// one character or the end of the part, and letters compare without regard to case, so
// "*.ZEL" finds story.zel. "." and ".." have no extension.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/counted.h"
#include "platform/pc.h"

uint16_t SearchError = 18;
std::string FoundName;
uint8_t FoundAttr = 0;

namespace {

constexpr size_t TextBufferBytes = size_t{256} << 10;

DIR* SearchDir = nullptr;

// The one text file the program has open at a time, as the system would see it.
int OpenFd = -1;
uint8_t* OpenBuffer = nullptr;

// Reading ahead: for a regular file larger than one buffer, a helper thread reads the
// next block into a spare buffer while the loader works through the current one, so the
// copy out of the system's cache overlaps the loader's own work. Reads of a regular file
// never wait indefinitely, so the helper can always be stopped and joined. Allocated
// once and never destroyed, so no thread object is ever destroyed while it could run.
struct ReadAhead {
  std::mutex Lock;
  std::condition_variable Changed;
  std::thread Worker;
  bool Active = false;
  int Fd = -1;
  uint8_t* Spare = nullptr;
  bool Filled = false;  // Spare holds the next block, or Result says why not
  bool Stop = false;
  ssize_t Result = 0;
  int Error = 0;
};
ReadAhead& Ahead() {
  static ReadAhead* ahead = new ReadAhead;
  return *ahead;
}

void ReadAheadLoop() {
  ReadAhead& ra = Ahead();
  std::unique_lock<std::mutex> hold(ra.Lock);
  for (;;) {
    ra.Changed.wait(hold, [&] { return ra.Stop || !ra.Filled; });
    if (ra.Stop) return;
    uint8_t* into = ra.Spare;
    hold.unlock();
    ssize_t n;
    do {
      n = read(ra.Fd, into, TextBufferBytes);
    } while (n < 0 && errno == EINTR);
    int error = errno;
    hold.lock();
    ra.Result = n;
    ra.Error = error;
    ra.Filled = true;
    ra.Changed.notify_all();
    if (n <= 0) return;  // the end, or an error the loader will report
  }
}

void StartReadAhead(int fd) {
  ReadAhead& ra = Ahead();
  ra.Spare = static_cast<uint8_t*>(std::calloc(TextBufferBytes + TextBufferSlack, 1));
  if (!ra.Spare) return;
  ra.Fd = fd;
  ra.Filled = false;
  ra.Stop = false;
  ra.Active = true;
  ra.Worker = std::thread(ReadAheadLoop);
}

void StopReadAhead() {
  ReadAhead& ra = Ahead();
  if (!ra.Active) return;
  {
    std::lock_guard<std::mutex> hold(ra.Lock);
    ra.Stop = true;
  }
  ra.Changed.notify_all();
  ra.Worker.join();
  std::free(ra.Spare);
  ra.Spare = nullptr;
  ra.Active = false;
}

// The next block from the helper: the buffer just used up becomes the spare it fills.
ssize_t TakeReadAhead(TextFile& file, int& error) {
  ReadAhead& ra = Ahead();
  std::unique_lock<std::mutex> hold(ra.Lock);
  ra.Changed.wait(hold, [&] { return ra.Filled; });
  std::swap(file.Buffer, ra.Spare);
  OpenBuffer = file.Buffer;
  ssize_t n = ra.Result;
  error = ra.Error;
  ra.Filled = false;
  ra.Changed.notify_all();
  return n;
}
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
        UpCase(static_cast<uint8_t>(m)) != UpCase(static_cast<uint8_t>(part[j])))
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

// A path step that is missing is "path not found" to a directory operation.
int DirectoryError(int error) {
  int code = DosErrorFromErrno(error);
  return code == 2 ? 3 : code;
}

// Waits up to a tenth of a second for data (or the end, or an error) on a pipe, socket
// or device, so that a key can end the wait.
bool ReadyToRead(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n = poll(&p, 1, 100);
  return n > 0 || (n < 0 && errno != EINTR);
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
  std::string path(name);
  struct stat st;
  if (path.empty()) return 2;
  if (stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  size_t slash = path.rfind('/');
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  attr = AttributesOf(bare, st);
  return 0;
}

bool WildcardMatch(std::string_view mask, std::string_view name) {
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
}

void FindFirstEntry(std::string_view mask, uint8_t attr_set) {
  EndSearch();
  size_t slash = mask.rfind('/');
  std::string dir = slash == std::string_view::npos ? std::string(".")
                    : slash == 0                    ? std::string("/")
                                                    : std::string(mask.substr(0, slash));
  if (slash != std::string_view::npos) mask = mask.substr(slash + 1);
  SearchMask = std::string(mask);
  SearchAttrs = attr_set;
  SearchDir = opendir(dir.c_str());
  if (!SearchDir) {
    SearchError = static_cast<uint16_t>(DirectoryError(errno));
    return;
  }
  FindNextEntry();
}

void FindNextEntry() {
  if (!SearchDir) {
    SearchError = 18;
    return;
  }
  int dirfd = ::dirfd(SearchDir);
  // Hidden, system and directory entries come only when the search asks for them.
  const uint8_t special = AttrHidden | AttrSystem | AttrDirectory;
  while (dirent* entry = readdir(SearchDir)) {
    if (!WildcardMatch(SearchMask, entry->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd, entry->d_name, &st, 0) != 0 &&
        fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // gone since the directory was read
    }
    uint8_t attr = AttributesOf(entry->d_name, st);
    if ((attr & special & ~SearchAttrs) != 0) continue;
    FoundName = entry->d_name;
    FoundAttr = attr;
    SearchError = 0;
    return;
  }
  SearchError = 18;
  EndSearch();
}

void ChangeDirectory(std::string_view name) {
  std::string path(name);
  if (chdir(path.c_str()) != 0) RunError(DirectoryError(errno), SiteChangeDirectory);
}

void OpenTextFile(TextFile& file, std::string_view name) {
  std::string path(name);
  // Opened without waiting, so that a named pipe with no writer cannot hang the open;
  // reading then waits as it would for any file.
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RunError(DosErrorFromErrno(errno), SiteOpenText);
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file = TextFile{};
  file.Fd = OpenFd = fd;
  file.Buffer = OpenBuffer =
      static_cast<uint8_t*>(std::calloc(TextBufferBytes + TextBufferSlack, 1));
  if (!file.Buffer) RunError(OutOfMemoryCode, SiteAllocate);
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  file.Waits = !regular;
  if (regular && static_cast<size_t>(st.st_size) > TextBufferBytes) StartReadAhead(fd);
}

void ReleaseFiles() {
  EndSearch();
  StopReadAhead();
  if (OpenFd >= 0) close(OpenFd);
  std::free(OpenBuffer);
  OpenFd = -1;
  OpenBuffer = nullptr;
}

void CloseTextFile(TextFile& file) {
  StopReadAhead();
  int fd = file.Fd;
  std::free(file.Buffer);
  file = TextFile{};
  OpenFd = -1;
  OpenBuffer = nullptr;
  if (fd >= 0 && close(fd) != 0 && errno != EINTR) {
    RunError(DosErrorFromErrno(errno), SiteCloseText);
  }
}

bool RefillTextBuffer(TextFile& file) {
  if (file.Pos < file.Size) return true;
  if (file.Exhausted) return false;
  for (;;) {
    PollKeys();
    if (BreakFlag) {
      file.Exhausted = true;
      file.Size = file.Pos = 0;
      return false;
    }
    if (file.Waits && !ReadyToRead(file.Fd)) continue;
    int error = 0;
    ssize_t n =
        Ahead().Active ? TakeReadAhead(file, error) : read(file.Fd, file.Buffer, TextBufferBytes);
    if (!Ahead().Active) error = errno;
    if (n > 0) {
      file.Size = static_cast<size_t>(n);
      file.Pos = 0;
      file.ScanBase = SIZE_MAX;
      return true;
    }
    if (n == 0) {
      file.Exhausted = true;
      file.Size = file.Pos = 0;
      return false;
    }
    if (error == EINTR) continue;
    RunError(DosErrorFromErrno(error), SiteReadText);
  }
}
