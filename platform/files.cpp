// Reading text files over POSIX, shaped like the DOS file services the program was
// written against: one file open at a time, read in order through a buffer, or, for a
// regular file, in parts at once on helper threads.
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/archive.h"
#include "platform/dirsearch.h"
#include "platform/pc.h"

namespace {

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

size_t TextBlockBytes = size_t{32} << 10;

void OpenTextFile(TextFile& file, std::string_view name) {
  std::string path(name);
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
  OpenName = path;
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
  if (OpenFd >= 0) close(OpenFd);
  std::free(OpenBuffer);
  OpenFd = -1;
  OpenBuffer = nullptr;
  OpenName.clear();
}

void CloseTextFile(TextFile& file) {
  int fd = file.Fd;
  std::free(file.Buffer);
  file = TextFile{};
  OpenFd = -1;
  OpenBuffer = nullptr;
  if (fd >= 0 && close(fd) != 0 && errno != EINTR) {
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
    ssize_t n = read(file.Fd, file.Buffer, TextBlockBytes);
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
    if (errno == EINTR) continue;
    RunError(DosErrorFromErrno(errno), SiteReadText, OpenName, errno);
  }
}

namespace {

// One reading of parts of a file on helper threads. A helper that is stopped while its
// read has not returned (a stuck network file system) is left behind: it owns a share of
// this record, its own descriptor and its own buffer, and once the read returns it sees
// Stop and ends without touching anything else. So the caller never waits on a read.
struct PartsJob {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Stop = false;
  int Running = 0;
  int Working = 0;  // helpers between a read's return and their next read
  int Error = 0;    // the errno of the first failed read
  int Fd = -1;
  BlockTaker Take = nullptr;
  void* Context = nullptr;
  ~PartsJob() {
    if (Fd >= 0) close(Fd);
  }
};

void ReadPart(const std::shared_ptr<PartsJob>& job, int part, uint64_t from, size_t block) {
  auto* buffer = static_cast<uint8_t*>(std::calloc(block + TextBufferSlack, 1));
  std::unique_lock<std::mutex> hold(job->Lock);
  if (!buffer && !job->Error) job->Error = ENOMEM;
  uint64_t pos = from;
  while (buffer && !job->Stop) {
    --job->Working;
    hold.unlock();
    ssize_t n;
    do {
      n = pread(job->Fd, buffer, block, static_cast<off_t>(pos));
    } while (n < 0 && errno == EINTR);
    int error = errno;
    hold.lock();
    ++job->Working;
    if (job->Stop) break;
    if (n < 0) {
      if (!job->Error) job->Error = error;
      job->Stop = true;  // the others need not go on
      break;
    }
    if (n == 0) break;
    hold.unlock();
    bool more = job->Take(job->Context, part, buffer, static_cast<size_t>(n), pos);
    pos += static_cast<uint64_t>(n);
    hold.lock();
    if (!more) break;
  }
  --job->Working;
  --job->Running;
  job->Changed.notify_all();
  hold.unlock();
  std::free(buffer);
}

}  // namespace

// A web page runs the program on its one thread: there the parts are read in turn by
// the caller, the keys polled between blocks so that Ctrl-Break still ends a long read.
namespace {

#ifdef __EMSCRIPTEN__
constexpr bool ReadOnHelpers = false;
#else
constexpr bool ReadOnHelpers = true;
#endif

bool ReadPartsInTurn(const TextFile& file, const uint64_t* from, int parts, BlockTaker take,
                     void* context) {
  std::vector<uint8_t> buffer(TextBlockBytes + TextBufferSlack);
  for (int i = 0; i < parts; ++i) {
    uint64_t pos = from[i];
    for (bool more = true; more;) {
      ssize_t n;
      do {
        n = pread(file.Fd, buffer.data(), TextBlockBytes, static_cast<off_t>(pos));
      } while (n < 0 && errno == EINTR);
      if (n < 0) RunError(DosErrorFromErrno(errno), SiteReadText);
      if (n == 0) break;
      more = take(context, i, buffer.data(), static_cast<size_t>(n), pos);
      pos += static_cast<uint64_t>(n);
      PollKeys();
      if (BreakFlag) return false;
    }
  }
  return true;
}

}  // namespace

bool ReadFileParts(const TextFile& file, const uint64_t* from, int parts, BlockTaker take,
                   void* context) {
  if (!ReadOnHelpers) return ReadPartsInTurn(file, from, parts, take, context);
  auto job = std::make_shared<PartsJob>();
  job->Fd = fcntl(file.Fd, F_DUPFD_CLOEXEC, 0);
  if (job->Fd < 0) RunError(DosErrorFromErrno(errno), SiteReadText, OpenName, errno);
  job->Take = take;
  job->Context = context;
  std::unique_lock<std::mutex> hold(job->Lock);
  for (int i = 0; i < parts; ++i) {
    ++job->Running;
    ++job->Working;
    std::thread(ReadPart, job, i, from[i], TextBlockBytes).detach();
  }
  // Whatever way this returns (a Ctrl-Break, or a key poll that ends the run), no helper
  // calls take after it: they are all finished or inside a read.
  struct Quiet {
    PartsJob& Job;
    std::unique_lock<std::mutex>& Hold;
    ~Quiet() {
      if (!Hold.owns_lock()) Hold.lock();
      Job.Stop = true;
      Job.Changed.wait(Hold, [&] { return Job.Working == 0; });
    }
  } quiet{*job, hold};
  while (!job->Changed.wait_for(hold, std::chrono::milliseconds(40),
                                [&] { return job->Running == 0; })) {
    hold.unlock();
    PollKeys();
    hold.lock();
    if (BreakFlag) return false;
  }
  if (job->Error) {
    int error = job->Error;
    hold.unlock();
    RunError(DosErrorFromErrno(error), SiteReadText, OpenName, error);
  }
  return true;
}
