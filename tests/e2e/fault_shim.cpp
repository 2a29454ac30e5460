// Faults for the end-to-end tests, injected into zelview with LD_PRELOAD:
// - ZELSHIM_EAGAIN=1: the first try of every write to standard output fails with EAGAIN,
//   as writes to a full non-blocking terminal do; the next try goes through;
// - ZELSHIM_NEW_LIMIT=BYTES: operator new refuses every block larger than BYTES, as it
//   would once the address space runs out (zelview links the C++ library in, so there
//   it is the program's own calls of malloc that are refused);
// - ZELSHIM_READDIR_EIO_AFTER=N: readdir fails with EIO after N entries;
// - ZELSHIM_OPENDIR_ERRNO=E: opendir fails with errno E;
// - ZELSHIM_SLOW_READ=SECONDS: every positioned read (how the loader reads a regular file)
//   first sleeps that long, as on a stuck network file system;
// - ZELSHIM_READ_FAILS_WHEN=PATH: once PATH exists, every positioned read fails with EIO,
//   as when the file's disk is gone;
// - ZELSHIM_NO_THREADS=1: no thread can be started (EAGAIN), as under a limit on
//   processes;
// - ZELSHIM_GROW_ON_READ=PATH: every read of the file PATH first appends 64 KiB of lines to
//   it (16 MiB in all), as another program writing faster than the file is read.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/stat.h>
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

namespace {

// Appends to the file ZELSHIM_GROW_ON_READ names when fd reads it.
void GrowOnRead(int fd) {
  static const char* path = std::getenv("ZELSHIM_GROW_ON_READ");
  static long long grown = 0;
  struct stat named, read_from;
  if (!path || grown >= (16 << 20) || stat(path, &named) != 0 || fstat(fd, &read_from) != 0 ||
      named.st_ino != read_from.st_ino || named.st_dev != read_from.st_dev) {
    return;
  }
  static char lines[65536];
  for (size_t i = 0; i < sizeof lines; ++i) lines[i] = i % 16 == 15 ? '\n' : 'm';
  int out = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (out < 0) return;
  if (syscall(SYS_write, out, lines, sizeof lines) > 0) grown += sizeof lines;
  close(out);
}

}  // namespace

extern "C" ssize_t read(int fd, void* bytes, size_t length) {
  GrowOnRead(fd);
  return syscall(SYS_read, fd, bytes, length);
}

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

namespace {

// Whether address lies in the program itself, not in a library it loaded: the first
// object the dynamic loader lists is the program.
bool InProgram(const void* address) {
  static uintptr_t low = 0, high = 0;
  if (high == 0) {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& h = info->dlpi_phdr[i];
            if (h.p_type != PT_LOAD) continue;
            uintptr_t from = info->dlpi_addr + h.p_vaddr, to = from + h.p_memsz;
            if (low == 0 || from < low) low = from;
            if (to > high) high = to;
          }
          return 1;  // the program only
        },
        nullptr);
  }
  auto at = reinterpret_cast<uintptr_t>(address);
  return at >= low && at < high;
}

}  // namespace

// A program with the C++ library linked in has an operator new of its own, which calls
// malloc: that call is refused in its place.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  size_t limit = NewLimit();
  if (limit != 0 && size > limit && InProgram(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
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
  static const char* fails_when = std::getenv("ZELSHIM_READ_FAILS_WHEN");
  if (seconds != 0) sleep(seconds);
  if (fails_when && access(fails_when, F_OK) == 0) {
    errno = EIO;
    return -1;
  }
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

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  static const bool refused = std::getenv("ZELSHIM_NO_THREADS") != nullptr;
  using CreateFn = int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static auto* real = Real<CreateFn>("pthread_create");
  if (refused) return EAGAIN;
  return real(thread, attr, start, arg);
}
