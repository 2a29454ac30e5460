// The archive drive: see archive.h. The archive's bytes are read by the reader the build
// links (archivereader.h).
//
// Names: the reader gives every entry name as UTF-8, the program's own form of a name.
// A name is split at '/' into steps; empty and "." steps go, and a step that
// could lead out of its place (".."), name a drive ("C:") or act on a terminal (control
// bytes) has those bytes turned into '?', so that every entry stays inside the archive's
// own tree. Nothing is ever unpacked onto the disk.
//
// Memory: an entry (or a nested archive) is unpacked into an anonymous memory file, and
// may take at most what the run's memory cap has left at that moment, since its lines
// need room in the same memory next; the entry list of an archive counts against the
// cap as well (about 100 bytes and its name per entry).
#include "platform/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/archivereader.h"
#include "platform/curdir.h"
#include "platform/dirsearch.h"
#include "platform/heap.h"
#include "platform/pc.h"

namespace {

struct Entry {
  std::string Path;  // steps joined by '/'; "" is the top folder
  bool Folder = false;
  bool Encrypted = false;
  int64_t Size = -1;   // as the archive claims, -1 when it does not say
  long Index = -1;     // the header's place in the archive; -1 for a folder it only implies
  std::string Stored;  // the name as the library gave it, to recognise the header again
};

struct Level {
  std::string Name;  // for messages: the disk path of the outermost, else the entry's path
  int Fd = -1;
  struct stat Taken {};  // the archive file as it was when its list was read
  std::vector<Entry> Entries;
  std::unordered_map<std::string, size_t> ByPath;
  std::unordered_map<std::string, std::vector<size_t>> Children;
  std::string Folder;  // the current folder inside it
};

std::vector<Level> Levels;

// The search in progress over an archive folder.
std::vector<std::pair<std::string, uint8_t>> Found;
size_t FoundNext = 0;

// Bytes an entry of the list is taken to cost, beyond its name.
constexpr size_t EntryCost = 100;

bool EndsWith(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  std::string_view tail = name.substr(name.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

[[noreturn]] void ArchiveFault(int code, std::string_view name, const std::string& why) {
  RunErrorBecause(code, SiteReadArchive, name, why);
}

// A reading of an archive, closed however its scope ends, a run-time failure included.
struct Reading {
  ArchiveReading* R = nullptr;
  Reading() = default;
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  ~Reading() {
    if (R) CloseArchiveReading(R);
  }
  bool Open(int fd, std::string& why) {
    R = OpenArchiveReading(fd, why);
    return R != nullptr;
  }
};

std::string CleanStep(std::string_view step) {
  std::string clean(step);
  if (clean == "..") return "??";
  for (char& c : clean) {
    auto b = static_cast<uint8_t>(c);
    if (b < 32 || b == 127 || c == ':' || c == '\\') c = '?';
  }
  return clean;
}

// The next step of path from i on into step, i moved past it; empty steps and "." are
// left out. False once the path is walked.
bool NextStep(std::string_view path, size_t& i, std::string_view& step) {
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    step = path.substr(i, slash - i);
    i = slash + 1;
    if (!step.empty() && step != ".") return true;
  }
  return false;
}

std::string CleanPath(std::string_view stored) {
  std::string path;
  std::string_view step;
  for (size_t i = 0; NextStep(stored, i, step);) {
    if (!path.empty()) path += '/';
    path += CleanStep(step);
  }
  return path;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Adds the entry, and the folders its path implies, once each.
void AddEntry(Level& level, Entry entry) {
  if (level.ByPath.count(entry.Path)) return;
  if (!entry.Path.empty()) {
    std::string parent = ParentOf(entry.Path);
    if (!level.ByPath.count(parent)) {
      Entry folder;
      folder.Path = parent;
      folder.Folder = true;
      AddEntry(level, std::move(folder));
    }
    level.Children[parent].push_back(level.Entries.size());
  }
  level.ByPath.emplace(entry.Path, level.Entries.size());
  level.Entries.push_back(std::move(entry));
}

// Reads the entry list of the archive in fd into level; a fault is a run-time failure
// naming name. False when Ctrl-Break stopped it.
bool ReadList(Level& level, std::string_view name) {
  if (fstat(level.Fd, &level.Taken) != 0)
    ArchiveFault(DosErrorFromErrno(errno), name, std::strerror(errno));
  if (!S_ISREG(level.Taken.st_mode)) ArchiveFault(5, name, "not a regular file");
  Reading reading;
  std::string why;
  if (!reading.Open(level.Fd, why)) ArchiveFault(30, name, why);
  Entry top;
  top.Folder = true;
  AddEntry(level, std::move(top));
  size_t cost = 0;
  ArchiveHeader header;
  for (long index = 0;; ++index) {
    ReadStep got = NextArchiveHeader(reading.R, header, why);
    if (got == ReadStep::End) break;
    if (got == ReadStep::Broken) ArchiveFault(30, name, why);
    if (index % 256 == 0) {
      PollKeys();
      if (BreakFlag) return false;
    }
    Entry entry;
    entry.Path = CleanPath(header.Stored);
    entry.Stored = std::move(header.Stored);
    entry.Index = index;
    entry.Folder = header.Folder;
    entry.Encrypted = header.Encrypted;
    entry.Size = header.Size;
    if (entry.Path.empty()) continue;  // a name of nothing but slashes and dots
    cost += EntryCost + 2 * entry.Path.size();
    if (cost > HeapLargestFree()) RunError(OutOfMemoryCode, SiteAllocate);
    AddEntry(level, std::move(entry));
  }
  return true;
}

// Where a name leads from the current folder: a path inside one of the archives stood
// in, or, when ".." climbs out of the outermost, the disk.
struct Place {
  size_t Level = 0;
  std::string Path;
  bool Disk = false;
  std::string DiskName;  // the rest of the name, from the disk directory that holds them
};

// Walks name's steps from the current folder of the innermost archive; ".." at an
// archive's top goes on from the folder that holds it, as changing the directory does.
Place Resolve(std::string_view name) {
  Place at;
  at.Level = Levels.size() - 1;
  at.Path = Levels.back().Folder;
  std::string_view step;
  for (size_t i = 0; NextStep(name, i, step);) {
    if (step == "..") {
      if (!at.Path.empty()) {
        at.Path = ParentOf(at.Path);
      } else if (at.Level > 0) {
        --at.Level;
        at.Path = Levels[at.Level].Folder;
      } else {
        at.Disk = true;
        at.DiskName = i < name.size() ? std::string(name.substr(i)) : std::string(".");
        return at;
      }
      continue;
    }
    if (!at.Path.empty()) at.Path += '/';
    at.Path += step;
  }
  return at;
}

// The entry name leads to, and the archive it is in.
const Entry* Find(std::string_view name, Level*& in) {
  Place at = Resolve(name);
  if (at.Disk) return nullptr;
  in = &Levels[at.Level];
  auto it = in->ByPath.find(at.Path);
  return it == in->ByPath.end() ? nullptr : &in->Entries[it->second];
}

uint8_t AttributesOf(const Entry& entry) {
  if (entry.Folder || IsArchiveName(entry.Path)) return AttrDirectory;
  std::string_view bare = std::string_view(entry.Path).substr(entry.Path.rfind('/') + 1);
  uint8_t attr = AttrArchive;
  if (bare.size() > 1 && bare[0] == '.') attr |= AttrHidden;
  return attr;
}

// Why an entry could not be read: the DOS code and the reason.
struct Failure {
  int Code = 0;
  std::string Why;
  bool Set(int code, std::string why) {
    Code = code;
    Why = std::move(why);
    return false;
  }
};

enum class Unpacked { Whole, TooLarge, Failed };

Unpacked Broken(Failure& failed, int code, std::string why) {
  failed.Set(code, std::move(why));
  return Unpacked::Failed;
}

// The header of entry in a fresh reading of its archive, ready for its data. The archive
// must still be the one whose list was read: a file changed since then could give
// another entry's bytes under this name.
bool SeekEntry(Reading& reading, const Level& level, const Entry& entry, Failure& failed) {
  struct stat now {};
  if (fstat(level.Fd, &now) != 0) return failed.Set(DosErrorFromErrno(errno), std::strerror(errno));
  if (now.st_size != level.Taken.st_size || now.st_mtim.tv_sec != level.Taken.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != level.Taken.st_mtim.tv_nsec)
    return failed.Set(30, "the archive has changed since it was entered");
  std::string why;
  if (!reading.Open(level.Fd, why)) return failed.Set(30, why);
  ArchiveHeader header;
  for (long index = 0; index <= entry.Index; ++index) {
    ReadStep got = NextArchiveHeader(reading.R, header, why);
    if (got == ReadStep::End) return failed.Set(30, "damaged archive");
    if (got == ReadStep::Broken) return failed.Set(30, why);
  }
  if (entry.Stored != header.Stored)
    return failed.Set(30, "the archive has changed since it was entered");
  return true;
}

// Writes count bytes at offset of fd: 0, or the errno of the failure.
int WriteAt(int fd, const char* p, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(fd, p + done, count - done, static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Unpacks entry, at most limit bytes, handing each block to put(bytes, count, offset),
// which gives 0 or the errno of its failure.
template <typename Put>
Unpacked Unpack(Reading& reading, const Entry& entry, size_t limit, Failure& failed, Put put) {
  if (entry.Encrypted) return Broken(failed, 5, "the entry is encrypted");
  if (entry.Size > 0 && static_cast<uint64_t>(entry.Size) > limit) return Unpacked::TooLarge;
  for (;;) {
    const void* bytes = nullptr;
    size_t count = 0;
    int64_t offset = 0;
    std::string why;
    ReadStep got = NextArchiveBlock(reading.R, bytes, count, offset, why);
    if (got == ReadStep::End) return Unpacked::Whole;
    if (got == ReadStep::Broken) return Broken(failed, 30, why);
    // A sparse entry leaves holes: the block goes where it says.
    if (offset < 0 || static_cast<uint64_t>(offset) > limit || count > limit - offset)
      return Unpacked::TooLarge;
    if (int error = put(static_cast<const char*>(bytes), count, offset); error != 0) {
      if (error == ENOSPC || error == ENOMEM) return Unpacked::TooLarge;
      return Broken(failed, DosErrorFromErrno(error), std::strerror(error));
    }
    PollKeys();
    if (BreakFlag) return Unpacked::Whole;
  }
}

// A descriptor that is closed however its scope ends, a run-time failure included,
// unless it is taken.
struct HeldFd {
  int Fd;
  ~HeldFd() {
    if (Fd >= 0) close(Fd);
  }
  int Take() {
    int fd = Fd;
    Fd = -1;
    return fd;
  }
};

int NewMemoryFile() {
  int fd = NewArchiveMemoryFile();
  if (fd < 0) RunError(DosErrorFromErrno(errno), SiteAllocate);
  return fd;
}

// Unpacks entry of level into a new memory file; -1 with too_large set when it does not
// fit.
int UnpackEntry(const Level& level, const Entry& entry, std::string_view name, bool& too_large) {
  Reading reading;
  Failure failed;
  if (!SeekEntry(reading, level, entry, failed)) ArchiveFault(failed.Code, name, failed.Why);
  HeldFd held{NewMemoryFile()};
  Unpacked got = Unpack(reading, entry, HeapLargestFree(), failed,
                        [&](const char* p, size_t count, int64_t offset) {
                          return WriteAt(held.Fd, p, count, offset);
                        });
  if (got == Unpacked::Failed) ArchiveFault(failed.Code, name, failed.Why);
  too_large = got == Unpacked::TooLarge;
  lseek(held.Fd, 0, SEEK_SET);
  return held.Take();
}

// False when Ctrl-Break stopped the reading of its list.
bool EnterLevel(int fd, std::string name) {
  HeldFd held{fd};
  Level level;
  level.Fd = fd;
  level.Name = std::move(name);
  if (!ReadList(level, level.Name)) return false;
  Levels.push_back(std::move(level));
  held.Take();
  return true;
}

void PopLevel() {
  close(Levels.back().Fd);
  Levels.pop_back();
}

[[noreturn]] void DiskStepFault(std::string_view step, int error) {
  int code = DosErrorFromErrno(error);
  RunError(code == 2 ? 3 : code, SiteChangeDirectory, step, error);
}

// Enters the archive file at path on the disk; false when Ctrl-Break stopped it.
bool EnterDiskArchive(std::string_view path) {
  std::string file(path);
  // Without waiting: a FIFO of that name must not hold the open.
  int fd = open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RunError(DosErrorFromErrno(errno), SiteChangeDirectory, path, errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    RunErrorBecause(5, SiteReadArchive, path, "not a regular file");
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return EnterLevel(fd, AbsoluteName(path));
}

}  // namespace

bool IsArchiveName(std::string_view name) {
  for (std::string_view ending : {".zip", ".lzh", ".lha", ".rar", ".7z", ".tar", ".tgz", ".tar.gz",
                                  ".tbz", ".tbz2", ".tar.bz2", ".txz", ".tar.xz"}) {
    if (EndsWith(name, ending)) return true;
  }
  return false;
}

bool IsArchiveFile(std::string_view name) {
  if (!IsArchiveName(name)) return false;
  std::string path(name);
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EntersArchive(std::string_view name) {
  for (size_t end = name.find('/');; end = name.find('/', end + 1)) {
    if (IsArchiveFile(name.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
  }
}

size_t ArchivePrefix(std::string_view name) {
  for (size_t end = name.find('/'); end != std::string_view::npos; end = name.find('/', end + 1)) {
    if (end > 0 && IsArchiveFile(name.substr(0, end))) return end;
  }
  return 0;
}

bool InArchive() {
  return !Levels.empty();
}

bool ArchiveServes(std::string_view name) {
  return !Levels.empty() && !(!name.empty() && name[0] == '/') && !Resolve(name).Disk;
}

std::string DiskNameOf(std::string_view name) {
  if (Levels.empty() || (!name.empty() && name[0] == '/')) return std::string(name);
  Place at = Resolve(name);
  return at.Disk ? at.DiskName : std::string(name);
}

int ArchiveAttributes(std::string_view name, uint8_t& attr) {
  if (name.empty()) return 2;
  Place at = Resolve(name);
  if (at.Disk) return 3;
  const Level& level = Levels[at.Level];
  auto it = level.ByPath.find(at.Path);
  if (it == level.ByPath.end()) {
    return level.ByPath.count(ParentOf(at.Path)) ? 2 : 3;
  }
  attr = AttributesOf(level.Entries[it->second]);
  return 0;
}

void ArchiveChangeDirectory(std::string_view name) {
  if (!name.empty() && name[0] == '/') {
    LeaveArchives();
    if (int error = SetCurrentDirectory("/"); error != 0) DiskStepFault("/", error);
  }
  // Step by step, so that ".." can leave an archive and go on from what holds it, and a
  // disk step can lead into an archive.
  std::string_view step;
  for (size_t i = 0; NextStep(name, i, step);) {
    if (Levels.empty()) {
      if (IsArchiveFile(step)) {
        if (!EnterDiskArchive(step)) return;
      } else if (int error = SetCurrentDirectory(step); error != 0) {
        DiskStepFault(step, error);
      }
      continue;
    }
    Level& level = Levels.back();
    if (step == "..") {
      if (level.Folder.empty()) {
        PopLevel();
      } else {
        level.Folder = ParentOf(level.Folder);
      }
      continue;
    }
    Level* in = nullptr;
    const Entry* entry = Find(step, in);
    if (!entry) RunError(3, SiteChangeDirectory, step, ENOENT);
    if (entry->Folder) {
      level.Folder = entry->Path;
      continue;
    }
    if (!IsArchiveName(entry->Path)) RunError(3, SiteChangeDirectory, step, ENOTDIR);
    bool too_large = false;
    std::string inner = level.Name + "/" + entry->Path;
    int fd = UnpackEntry(*in, *entry, step, too_large);
    if (too_large) {
      close(fd);
      RunError(OutOfMemoryCode, SiteAllocate);
    }
    if (BreakFlag) {
      close(fd);
      return;
    }
    if (!EnterLevel(fd, inner)) return;
  }
}

void LeaveArchives() {
  while (!Levels.empty()) PopLevel();
  Found.clear();
}

bool ArchiveSearch(std::string_view mask, uint8_t attr_set) {
  Found.clear();
  FoundNext = 0;
  size_t slash = mask.rfind('/');
  std::string_view dir =
      slash == std::string_view::npos ? std::string_view() : mask.substr(0, slash);
  if (slash != std::string_view::npos) mask = mask.substr(slash + 1);
  Place at = Resolve(dir);
  if (at.Disk) return false;
  const std::string& path = at.Path;
  const Level& level = Levels[at.Level];
  auto it = level.ByPath.find(path);
  if (it == level.ByPath.end() || !level.Entries[it->second].Folder) return false;
  const uint8_t special = AttrHidden | AttrSystem | AttrDirectory;
  auto offer = [&](std::string name, uint8_t attr) {
    if (!WildcardMatch(mask, name) || (attr & special & ~attr_set) != 0) return;
    Found.emplace_back(std::move(name), attr);
  };
  offer(".", AttrDirectory);
  offer("..", AttrDirectory);
  auto children = level.Children.find(path);
  if (children != level.Children.end()) {
    for (size_t k : children->second) {
      const Entry& entry = level.Entries[k];
      offer(entry.Path.substr(entry.Path.rfind('/') + 1), AttributesOf(entry));
    }
  }
  return true;
}

bool ArchiveSearchNext() {
  if (FoundNext >= Found.size()) {
    Found.clear();
    FoundNext = 0;
    return false;
  }
  FoundName = std::move(Found[FoundNext].first);
  FoundAttr = Found[FoundNext].second;
  ++FoundNext;
  return true;
}

int OpenArchiveEntry(std::string_view name, bool& too_large) {
  uint8_t attr = 0;
  int missing = ArchiveAttributes(name, attr);
  if (missing != 0) RunError(missing, SiteOpenText, name, missing == 2 ? ENOENT : ENOTDIR);
  Level* in = nullptr;
  const Entry* entry = Find(name, in);
  if (entry->Folder) RunError(5, SiteOpenText, name, EISDIR);
  return UnpackEntry(*in, *entry, name, too_large);
}

SmallFile ReadArchiveSmallFile(std::string_view name, size_t max_kib, std::string& bytes,
                               std::string& fault) {
  bytes.clear();
  fault.clear();
  Level* in = nullptr;
  const Entry* entry = Find(name, in);
  if (!entry) {
    fault = "cannot be read: No such file or directory";
    return SmallFile::Absent;
  }
  if (entry->Folder || entry->Encrypted) {
    fault = entry->Folder ? "cannot be read: not a regular file"
                          : "cannot be read: the entry is encrypted";
    return SmallFile::Fault;
  }
  const size_t max_bytes = max_kib << 10;
  Reading reading;
  // A fault here is the file's, said as today's are, not the run's end.
  Failure failed;
  if (!SeekEntry(reading, *in, *entry, failed)) {
    fault = "cannot be read: " + failed.Why;
    return SmallFile::Fault;
  }
  // Straight into bytes: the file is wanted whole in memory, and a memory file would
  // only be written to be read back.
  Unpacked got =
      Unpack(reading, *entry, max_bytes, failed, [&](const char* p, size_t count, int64_t offset) {
        auto at = static_cast<size_t>(offset);
        if (at == bytes.size()) {
          bytes.append(p, count);
        } else {
          if (at + count > bytes.size()) bytes.resize(at + count);
          std::memcpy(bytes.data() + at, p, count);
        }
        return 0;
      });
  if (got == Unpacked::Failed) {
    fault = "cannot be read: " + failed.Why;
  } else if (got == Unpacked::TooLarge) {
    fault = "larger than " + std::to_string(max_kib) + " KiB";
  }
  if (fault.empty()) return SmallFile::Read;
  bytes.clear();
  return SmallFile::Fault;
}

std::string ArchiveAbsoluteName(std::string_view name) {
  if (Levels.empty() || (!name.empty() && name[0] == '/')) return std::string(name);
  Place at = Resolve(name);
  if (at.Disk) return AbsoluteName(at.DiskName);
  const std::string& place = Levels[at.Level].Name;
  return at.Path.empty() ? place : place + "/" + at.Path;
}
