// Reading text files over POSIX, shaped like the DOS file services the program was
// written against: one file open at a time, read in order through a buffer, or, for a
// regular file, in parts at once on helper threads and at any offset.
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

#include "platform/dirsearch.h"
#include "platform/helpers.h"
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

}  // namespace

size_t TextBlockBytes = size_t{128} << 10;

void OpenTextFile(TextFile& file, std::string_view name) {
  std::string path(name);
  // Opened without waiting, so that a named pipe with no writer cannot hang the open;
  // reading then waits as it would for any file.
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RunError(DosErrorFromErrno(errno), SiteOpenText, name, errno);
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file = TextFile{};
  file.Fd = OpenFd = fd;
  OpenName = path;
  file.Buffer = OpenBuffer =
      static_cast<uint8_t*>(std::calloc(TextBlockBytes + TextBufferSlack, 1));
  if (!file.Buffer) RunError(OutOfMemoryCode, SiteAllocate);
  file.Room = TextBlockBytes;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  file.Waits = !regular;
  file.Length = regular ? static_cast<uint64_t>(st.st_size) : 0;
}

void ReleaseFiles() {
  EndSearch();
  if (OpenFd >= 0) close(OpenFd);
  std::free(OpenBuffer);
  OpenFd = -1;
  OpenBuffer = nullptr;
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

// Reads one part from from to to, block by block. here: the calling thread reads it
// itself, taking the keys between blocks; false then when Ctrl-Break came.
bool ReadPart(PartsJob& job, int part, uint64_t from, uint64_t to, bool here) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[job.Block + TextBufferSlack]());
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
  int Part;
  uint64_t From, To;
};

// A helper's whole life: its part, and whatever that throws kept for the caller, since
// nothing may leave a thread.
void HelpWithPart(void* context) {
  std::unique_ptr<HelperPart> args(static_cast<HelperPart*>(context));
  PartsJob& job = *args->Job;
  try {
    ReadPart(job, args->Part, args->From, args->To, false);
  } catch (...) {
    std::lock_guard<std::mutex> hold(job.Lock);
    if (!job.Thrown) job.Thrown = std::current_exception();
    job.Stop = true;
  }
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
  for (int i = 0; i < read.Parts; ++i) {
    bool started = false;
    if (ReadOnHelpers) {
      auto* args = new HelperPart{job, i, read.From[i], to(i)};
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
    if (!ReadPart(*job, i, read.From[i], to(i), true)) return false;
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

size_t ReadTextAt(const TextFile& file, uint64_t offset, uint8_t* bytes, size_t count) {
  struct Into {
    uint8_t* Bytes;
    size_t Got;
  } into{bytes, 0};
  uint64_t to = offset + count;
  PartsRead read;
  read.From = &offset;
  read.To = &to;
  read.Block = count;
  read.Take = [](void* context, int, const uint8_t* got, size_t n, uint64_t) {
    auto& in = *static_cast<Into*>(context);
    std::memcpy(in.Bytes + in.Got, got, n);
    in.Got += n;
    return true;
  };
  read.Context = &into;
  if (count == 0 || !ReadFileParts(file, read)) return 0;
  return into.Got;
}

// A block stands for the file as long as no key is read: a page, a page key's steps or a
// search is made from it, and what is drawn after the next key is read again.
const uint8_t* TextBytesAt(TextFile& file, uint64_t offset, size_t n, size_t& have) {
  if (offset < file.At || offset + n > file.At + file.Size || file.ReadAt != Bios.KeysRead) {
    const size_t smallest = std::max(TextBlockBytes / 2, n);
    const size_t largest = std::max(TextBlockBytes * 8, smallest);
    // A search reads on past the block's end: larger blocks as it goes.
    bool onward = file.ReadAt == Bios.KeysRead && file.Size > 0 &&
                  offset + n > file.At + file.Size && offset <= file.At + file.Size + 4096;
    file.Reading = onward ? std::min(std::max(file.Reading * 2, smallest), largest) : smallest;
    if (file.Room < file.Reading) {
      auto* bigger = static_cast<uint8_t*>(std::calloc(file.Reading + TextBufferSlack, 1));
      if (!bigger) RunError(OutOfMemoryCode, SiteAllocateOutside);
      if (file.Buffer == OpenBuffer) OpenBuffer = bigger;
      std::free(file.Buffer);
      file.Buffer = bigger;
      file.Room = file.Reading;
    }
    uint64_t at;
    if (offset >= file.At) {
      at = offset & ~uint64_t{4095};
      if (offset + n > at + file.Reading) at = offset;
    } else {
      // Going back (Up, PgUp): the block ends with the bytes, so the lines before them
      // are there too.
      at = offset + n > file.Reading ? offset + n - file.Reading : 0;
    }
    size_t want = at < file.Length
                      ? static_cast<size_t>(std::min<uint64_t>(file.Reading, file.Length - at))
                      : 0;
    file.At = at;
    file.Size = want ? ReadTextAt(file, at, file.Buffer, want) : 0;
    file.ReadAt = Bios.KeysRead;
  }
  uint64_t skip = offset - file.At;
  have = file.Size > skip ? static_cast<size_t>(std::min<uint64_t>(n, file.Size - skip)) : 0;
  return file.Buffer + (have ? skip : 0);
}
