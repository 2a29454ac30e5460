// Reading text files over POSIX, shaped like the DOS file services the program was
// written against: one file open at a time, read in order through a buffer, or, for a
// regular file, in parts at once on helper threads and at any offset.
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/archive.h"
#include "platform/archivereader.h"
#include "platform/dirsearch.h"
#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

// Gives up the reads at an offset of the open file (TextBytesAt, below).
void StopReader();

// The one text file the program has open at a time, as the system would see it.
int OpenFd = -1;
std::string OpenName;  // as the loader passed it, for the line that names a failure
uint8_t* OpenBuffer = nullptr;

// Waits up to a tenth of a second for data (or the end, or an error) on a pipe, socket
// or device, so that a key can end the wait.
bool ReadyToRead(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n = poll(&p, 1, 100);
  return n > 0 || (n < 0 && errno != EINTR);
}

// Whether fd is the terminal the program takes its keys from, by whatever name it was
// opened (/dev/tty, the terminal's own /dev/pts/N, /proc/self/fd/0). Reading it would
// take the user's keys as the file's text, Ctrl-C among them, before the key reader
// saw them, and nothing could end the load.
bool IsOwnTerminal(int fd) {
  if (!isatty(fd)) return false;
  if (tcgetpgrp(fd) != -1) return true;  // the controlling terminal, however named
  struct stat opened;
  if (fstat(fd, &opened) != 0) return false;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st;
    if (isatty(own) && fstat(own, &st) == 0 && st.st_rdev == opened.st_rdev) return true;
  }
  return false;
}

}  // namespace

size_t TextBlockBytes = size_t{64} << 10;

void OpenTextFile(TextFile& file, std::string_view name) {
  std::string path = DiskNameOf(name);
  // Opened without waiting, so that a named pipe with no writer cannot hang the open;
  // reading then waits as it would for any file.
  // An archive entry comes unpacked into memory, and is read from there as a regular file.
  bool too_large = false;
  int fd = ArchiveServes(name) ? OpenArchiveEntry(name, too_large)
                               : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RunError(DosErrorFromErrno(errno), SiteOpenText, name, errno);
  // The user's own terminal is in use as the keyboard: refused as a busy device.
  if (IsOwnTerminal(fd)) {
    close(fd);
    RunError(DosErrorFromErrno(EBUSY), SiteOpenText, name, EBUSY);
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file = TextFile{};
  file.Fd = OpenFd = fd;
  file.TooLarge = too_large;
  OpenName = std::string(name);
  file.Buffer = OpenBuffer =
      static_cast<uint8_t*>(std::calloc(TextBlockBytes + TextBufferSlack, 1));
  if (!file.Buffer) RunError(OutOfMemoryCode, SiteAllocate);
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  file.Waits = !regular;
  file.Length = regular ? static_cast<uint64_t>(st.st_size) : 0;
}

void ReleaseFiles() {
  ResetSearch();
  LeaveArchives();
  StopReader();
  if (OpenFd >= 0) close(OpenFd);
  std::free(OpenBuffer);
  OpenFd = -1;
  OpenBuffer = nullptr;
  OpenName.clear();
  CloseLeftMemoryFiles();
}

void CloseTextFile(TextFile& file) {
  int fd = file.Fd;
  // A file the end of an earlier run released is closed, its number perhaps reused.
  bool open = fd >= 0 && fd == OpenFd;
  if (open) {
    std::free(file.Buffer);
    OpenFd = -1;
    OpenBuffer = nullptr;
  }
  file = TextFile{};
  if (open) StopReader();
  if (open && close(fd) != 0 && errno != EINTR) {
    RunError(DosErrorFromErrno(errno), SiteCloseText, OpenName, errno);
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
    size_t want = TextBlockBytes;
    if (!file.Waits && file.Length - file.Read < want)
      want = static_cast<size_t>(file.Length - file.Read);
    ssize_t n = want > 0 ? read(file.Fd, file.Buffer, want) : 0;
    if (n > 0) {
      file.Read += static_cast<uint64_t>(n);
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
    if (errno == EINTR) continue;
    RunError(DosErrorFromErrno(errno), SiteReadText, OpenName, errno);
  }
}

namespace {

// One reading of parts of a file. A helper that is stopped while its read has not
// returned (a stuck network file system) is left behind: it owns a share of this record,
// its own descriptor and its own buffer, and once the read returns it sees Stop and ends
// without touching anything else. So the caller never waits on a read.
struct PartsJob {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Stop = false;
  int Running = 0;            // helpers not yet ended
  int Working = 0;            // helpers between a read's return and their next read
  int Error = 0;              // the errno of the first failed read
  std::exception_ptr Thrown;  // what a take or a settle threw first on a helper
  int Fd = -1;
  size_t Block = 0;
  PartsRead Read;
  ~PartsJob() {
    if (Fd >= 0) close(Fd);
  }
};

// A part's buffer. A helper's is made by the calling thread, so that no helper takes
// memory of its own from the library, which would make it a heap of its own (64 MB of
// address space, under a limit on it).
std::unique_ptr<uint8_t[]> PartBuffer(const PartsJob& job) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[job.Block + TextBufferSlack]);
}

// Reads one part from from to to, block by block, into buffer. here: the calling thread
// reads it itself, taking the keys between blocks; false then when Ctrl-Break came.
bool ReadPart(PartsJob& job, int part, uint64_t from, uint64_t to, bool here,
              std::unique_ptr<uint8_t[]> buffer) {
  std::unique_lock<std::mutex> hold(job.Lock);
  uint64_t pos = from;
  bool ended = false;
  while (!job.Stop && !ended) {
    ssize_t n = 0;
    size_t want = pos < to ? static_cast<size_t>(std::min<uint64_t>(job.Block, to - pos)) : 0;
    if (want > 0) {
      if (!here) --job.Working;
      hold.unlock();
      do {
        n = pread(job.Fd, buffer.get(), want, static_cast<off_t>(pos));
      } while (n < 0 && errno == EINTR);
      int error = errno;
      hold.lock();
      if (!here) ++job.Working;
      if (job.Stop) break;
      if (n < 0) {
        if (!job.Error) job.Error = error;
        job.Stop = true;  // the others need not go on
        break;
      }
    }
    ended = n == 0;
    if (!ended) {
      // A scan may look at a whole 64-byte block past the data: never at stale bytes.
      std::memset(buffer.get() + n, 0, TextBufferSlack);
      hold.unlock();
      bool more = job.Read.Take(job.Read.Context, part, buffer.get(), static_cast<size_t>(n), pos);
      pos += static_cast<uint64_t>(n);
      if (here) PollKeys();
      hold.lock();
      if (here && BreakFlag) return false;
      if (job.Stop) break;
      ended = !more || pos >= to;
    }
    if (job.Read.Settle) {
      PartsVerdict verdict = job.Read.Settle(job.Read.Context, part, ended);
      if (verdict == PartsVerdict::StopAll) job.Stop = true;
      if (verdict == PartsVerdict::StopPart) ended = true;
    }
  }
  job.Changed.notify_all();
  return true;
}

struct HelperPart {
  std::shared_ptr<PartsJob> Job;
  int Index;  // which piece of the file this helper reads
  uint64_t From, To;
  std::unique_ptr<uint8_t[]> Buffer;
};

// A helper's whole life: its part, and whatever that throws kept for the caller, since
// nothing may leave a thread.
void HelpWithPart(void* context) {
  std::unique_ptr<HelperPart> args(static_cast<HelperPart*>(context));
  PartsJob& job = *args->Job;
#if defined(__cpp_exceptions)
  try {
    ReadPart(job, args->Index, args->From, args->To, false, std::move(args->Buffer));
  } catch (...) {
    std::lock_guard<std::mutex> hold(job.Lock);
    if (!job.Thrown) job.Thrown = std::current_exception();
    job.Stop = true;
  }
#else
  // Only the page builds without exceptions, and it reads on no helper.
  ReadPart(job, args->Index, args->From, args->To, false, std::move(args->Buffer));
#endif
  std::lock_guard<std::mutex> hold(job.Lock);
  --job.Working;
  --job.Running;
  job.Changed.notify_all();
}

// A web page runs the program on its one thread: there the caller reads every part.
#ifdef __EMSCRIPTEN__
constexpr bool ReadOnHelpers = false;
#else
constexpr bool ReadOnHelpers = true;
#endif

}  // namespace

bool ReadFileParts(const TextFile& file, const PartsRead& read) {
  if (BreakFlag) return false;
  auto job = std::make_shared<PartsJob>();
  job->Read = read;
  job->Block = read.Block ? read.Block : TextBlockBytes;
  job->Fd = fcntl(file.Fd, F_DUPFD_CLOEXEC, 0);
  if (job->Fd < 0) RunError(DosErrorFromErrno(errno), SiteReadText, OpenName, errno);
  // Whatever way this returns (a Ctrl-Break, a key poll that ends the run, a part that
  // threw), no helper calls take after it: they are all finished or inside a read.
  struct Quiet {
    PartsJob& Job;
    ~Quiet() {
      std::unique_lock<std::mutex> hold(Job.Lock);
      Job.Stop = true;
      Job.Changed.wait(hold, [&] { return Job.Working == 0; });
    }
  } quiet{*job};
  auto to = [&](int i) { return read.To ? read.To[i] : UINT64_MAX; };
  std::vector<int> here;
  for (int i = 0; i < read.Count; ++i) {
    bool started = false;
    if (ReadOnHelpers) {
      auto* args = new HelperPart{job, i, read.From[i], to(i), PartBuffer(*job)};
      {
        std::lock_guard<std::mutex> hold(job->Lock);
        ++job->Running;
        ++job->Working;
      }
      started = StartHelper(HelpWithPart, args);
      if (!started) {
        delete args;
        std::lock_guard<std::mutex> hold(job->Lock);
        --job->Running;
        --job->Working;
      }
    }
    if (!started) here.push_back(i);
  }
  for (int i : here) {
    if (!ReadPart(*job, i, read.From[i], to(i), true, PartBuffer(*job))) return false;
  }
  std::unique_lock<std::mutex> hold(job->Lock);
  // A stopped reading need not wait for a helper whose read has not returned.
  auto done = [&] { return job->Running == 0 || (job->Stop && job->Working == 0); };
  while (!job->Changed.wait_for(hold, std::chrono::milliseconds(40), done)) {
    hold.unlock();
    PollKeys();
    hold.lock();
    if (BreakFlag) return false;
  }
  if (job->Thrown) std::rethrow_exception(job->Thrown);
  if (job->Error) {
    int error = job->Error;
    hold.unlock();
    RunError(DosErrorFromErrno(error), SiteReadText, OpenName, error);
  }
  return true;
}

namespace {

// Reading the open file at any offset (TextBytesAt): one helper for the file's life reads
// each block it is asked for into the back one of two buffers, which then change places;
// while the blocks asked for follow each other (a search reading on), it reads the next
// one meanwhile, so that a search seldom waits for a read. Blocks stay small
// (TextBlockBytes): the page cache copies into a small pair of buffers several times
// faster than into large ones, whose bytes no longer stay in the processor's cache. (Either
// side looking for the other's answer a moment before it sleeps was tried: on two busy
// processors it took the time the other needed, a search of 100 MB taking 370 ms.) The
// helper owns a share of this record and its own descriptor: stopped while a read has
// not returned, it is left behind, as a part's helper is.
struct OffsetReader {
  std::mutex Lock;
  std::condition_variable Changed;
  int Fd = -1;
  bool Helped = false;  // a helper reads; else the caller does
  bool Stop = false;
  bool Asked = false;  // a block is asked for, read or being read, into Back
  bool Ready = false;  // ... and it is there
  uint64_t At = 0;     // the block asked for
  size_t Count = 0;
  uint64_t AskedAt = 0;  // how many key bytes the program had read when it was asked for
  ssize_t Got = 0;
  int Error = 0;
  std::unique_ptr<uint8_t[]> Front, Back;
  size_t FrontRoom = 0, BackRoom = 0;
  ~OffsetReader() {
    if (Fd >= 0) close(Fd);
  }
};

std::shared_ptr<OffsetReader> Reader;  // the open file's, once it is read at an offset

// One block into buffer, and what a scan may look at past it zeroed; errno kept.
ssize_t ReadInto(int fd, uint8_t* buffer, size_t count, uint64_t at, int& error) {
  ssize_t n;
  do {
    n = pread(fd, buffer, count, static_cast<off_t>(at));
  } while (n < 0 && errno == EINTR);
  error = n < 0 ? errno : 0;
  std::memset(buffer + (n > 0 ? n : 0), 0, TextBufferSlack);
  return n;
}

void ServeReads(void* context) {
  std::unique_ptr<std::shared_ptr<OffsetReader>> own(
      static_cast<std::shared_ptr<OffsetReader>*>(context));
  OffsetReader& r = **own;
  auto asked = [&] { return r.Stop || (r.Asked && !r.Ready); };
  std::unique_lock<std::mutex> hold(r.Lock);
  for (;;) {
    r.Changed.wait(hold, asked);
    if (r.Stop) return;
    uint64_t at = r.At;
    size_t count = r.Count;
    uint8_t* into = r.Back.get();
    hold.unlock();
    int error;
    ssize_t n = ReadInto(r.Fd, into, count, at, error);
    hold.lock();
    r.Got = n;
    r.Error = error;
    r.Ready = true;
    r.Changed.notify_all();
  }
}

void StopReader() {
  if (!Reader) return;
  {
    std::lock_guard<std::mutex> hold(Reader->Lock);
    Reader->Stop = true;
  }
  Reader->Changed.notify_all();
  Reader.reset();
}

// A block read ahead begins this far before the end of the one before it, so that a line
// cut by that end (its text is never more than this) is whole in it.
constexpr size_t AheadOverlap = 512;

// Reads a block of the open file into the reader's front buffer: the one read ahead when
// it holds the n bytes at offset, else count bytes at at; then, when ahead is not 0, asks
// for the ahead bytes that follow it. Sets at to where the block lies; the bytes read, or -1
// when Ctrl-Break ended the wait. A read error is a run-time failure.
ssize_t ReadBlock(const TextFile& file, uint64_t offset, size_t n, uint64_t& at, size_t count,
                  size_t ahead) {
  if (!Reader) {
    auto reader = std::make_shared<OffsetReader>();
    reader->Fd = fcntl(file.Fd, F_DUPFD_CLOEXEC, 0);
    if (reader->Fd < 0) RunError(DosErrorFromErrno(errno), SiteReadText, OpenName, errno);
    auto* share = new std::shared_ptr<OffsetReader>(reader);
    reader->Helped = ReadOnHelpers && StartHelper(ServeReads, share);
    if (!reader->Helped) delete share;
    Reader = reader;
  }
  OffsetReader& r = *Reader;
  std::unique_lock<std::mutex> hold(r.Lock);
  // Asks for a block into Back, which no read is using.
  auto ask = [&](uint64_t from, size_t bytes) {
    if (r.BackRoom < bytes) {
      r.Back.reset(new uint8_t[bytes + TextBufferSlack]);
      r.BackRoom = bytes;
    }
    r.At = from;
    r.Count = bytes;
    r.AskedAt = Bios.KeysRead;
    r.Asked = true;
    r.Ready = false;
  };
  // Waits for the block asked for, taking the keys meanwhile; false on Ctrl-Break.
  auto settled = [&] {
    auto there = [&] { return !r.Asked || r.Ready; };
    while (!r.Changed.wait_for(hold, std::chrono::milliseconds(40), there)) {
      hold.unlock();
      PollKeys();
      hold.lock();
      if (BreakFlag) return false;
    }
    return true;
  };
  bool readAhead =
      r.Asked && r.At <= offset && offset + n <= r.At + r.Count && r.AskedAt == Bios.KeysRead;
  if (readAhead) {
    at = r.At;
  } else {
    if (!settled()) return -1;  // a block read ahead that is not wanted after all
    ask(at, count);
    if (!r.Helped) {
      r.Got = ReadInto(r.Fd, r.Back.get(), count, at, r.Error);
      r.Ready = true;
    }
    r.Changed.notify_all();
  }
  if (!settled()) return -1;
  std::swap(r.Front, r.Back);
  std::swap(r.FrontRoom, r.BackRoom);
  ssize_t got = r.Got;
  int error = r.Error;
  r.Asked = r.Ready = false;
  if (got > static_cast<ssize_t>(AheadOverlap) && ahead > 0 && r.Helped) {
    ask(at + static_cast<uint64_t>(got) - AheadOverlap, ahead);
    r.Changed.notify_all();
  }
  hold.unlock();
  if (got < 0) RunError(DosErrorFromErrno(error), SiteReadText, OpenName, error);
  return got;
}

}  // namespace

// A block stands for the file as long as no key is read: a page, a page key's steps or a
// search is made from it, and what is drawn after the next key is read again.
const uint8_t* TextBytesAt(TextFile& file, uint64_t offset, size_t n, size_t& have) {
  if (!file.Block || offset < file.At || offset + n > file.At + file.Held ||
      file.ReadAt != Bios.KeysRead) {
    file.Reading = std::max(TextBlockBytes, n);
    // A search reads on past the block's end: each block read while the one before is
    // searched.
    bool onward = file.Block && file.ReadAt == Bios.KeysRead && offset + n > file.At + file.Held &&
                  offset <= file.At + file.Held + 4096;
    uint64_t at;
    if (!file.Block || offset >= file.At) {
      at = offset & ~uint64_t{4095};
      if (offset + n > at + file.Reading) at = offset;
    } else {
      // Going back (Up, PgUp): the block ends with the bytes, so the lines before them
      // are there too.
      at = offset + n > file.Reading ? offset + n - file.Reading : 0;
    }
    auto within = [&](uint64_t from, size_t bytes) {
      return from < file.Length ? static_cast<size_t>(std::min<uint64_t>(bytes, file.Length - from))
                                : 0;
    };
    size_t want = within(at, file.Reading);
    size_t ahead = onward ? file.Reading : 0;
    ssize_t got = want ? ReadBlock(file, offset, n, at, want, ahead) : 0;
    file.Block = Reader ? Reader->Front.get() : nullptr;
    file.At = at;
    file.Held = got > 0 ? static_cast<size_t>(got) : 0;
    file.ReadAt = Bios.KeysRead;
  }
  uint64_t skip = offset - file.At;
  have = file.Held > skip ? static_cast<size_t>(std::min<uint64_t>(n, file.Held - skip)) : 0;
  return have ? file.Block + skip : file.Block;
}
