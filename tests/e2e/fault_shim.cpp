// Faults for the end-to-end tests, injected into zelview with LD_PRELOAD:
// - ZELSHIM_EAGAIN=1: the first try of every write to standard output fails with EAGAIN,
//   as writes to a full non-blocking terminal do; the next try goes through;
// - ZELSHIM_NEW_LIMIT=BYTES: operator new refuses every block larger than BYTES, as it
//   would once the address space runs out;
// - ZELSHIM_READDIR_EIO_AFTER=N: readdir fails with EIO after N entries;
// - ZELSHIM_OPENDIR_ERRNO=E: opendir fails with errno E;
// - ZELSHIM_SLOW_READ=SECONDS: every positioned read (how the loader reads a regular file)
//   first sleeps that long, as on a stuck network file system.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

namespace {

volatile std::sig_atomic_t RefuseNext = 1;

bool Eagain() {
  static const bool on = std::getenv("ZELSHIM_EAGAIN") != nullptr;
  return on;
}

// The number in an environment variable, or fallback when it is not set.
long long Setting(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoll(text, nullptr, 10) : fallback;
}

size_t NewLimit() {
  static const size_t limit = static_cast<size_t>(Setting("ZELSHIM_NEW_LIMIT", 0));
  return limit;
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t length) {
  if (fd == 1 && Eagain()) {
    bool refuse = RefuseNext;
    RefuseNext = !refuse;
    if (refuse) {
      errno = EAGAIN;
      return -1;
    }
  }
  return syscall(SYS_write, fd, bytes, length);
}

void* operator new(size_t size) {
  size_t limit = NewLimit();
  if (limit != 0 && size > limit) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

extern "C" dirent* readdir(DIR* dir) {
  static const long long fail_after = Setting("ZELSHIM_READDIR_EIO_AFTER", -1);
  static long long delivered = 0;
  static auto* real = Real<dirent*(DIR*)>("readdir");
  if (fail_after >= 0 && delivered >= fail_after) {
    errno = EIO;
    return nullptr;
  }
  ++delivered;
  return real(dir);
}

extern "C" DIR* opendir(const char* name) {
  static const int error = static_cast<int>(Setting("ZELSHIM_OPENDIR_ERRNO", 0));
  static auto* real = Real<DIR*(const char*)>("opendir");
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  return real(name);
}

namespace {

using PreadFn = ssize_t(int, void*, size_t, off_t);

ssize_t SlowPread(PreadFn* real, int fd, void* buf, size_t count, off_t offset) {
  static const unsigned seconds = static_cast<unsigned>(Setting("ZELSHIM_SLOW_READ", 0));
  if (seconds != 0) sleep(seconds);
  return real(fd, buf, count, offset);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  static auto* real = Real<PreadFn>("pread");
  return SlowPread(real, fd, buf, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buf, size_t count, off_t offset) {
  static auto* real = Real<PreadFn>("pread64");
  return SlowPread(real, fd, buf, count, offset);
}
