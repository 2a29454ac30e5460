// Reading text files over POSIX, shaped like the DOS file services the program was
// written against: one file open at a time, read sequentially through a buffer.
#include "platform/files.h"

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

#include "platform/dirsearch.h"
#include "platform/pc.h"

namespace {

constexpr size_t TextBufferBytes = size_t{256} << 10;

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

// Waits up to a tenth of a second for data (or the end, or an error) on a pipe, socket
// or device, so that a key can end the wait.
bool ReadyToRead(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n = poll(&p, 1, 100);
  return n > 0 || (n < 0 && errno != EINTR);
}

}  // namespace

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
