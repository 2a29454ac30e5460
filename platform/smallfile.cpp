// Reading a small file whole over POSIX: see smallfile.h.
#include "platform/smallfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/archive.h"

namespace {

// Takes a path from the archive when ArchiveServes claims it; otherwise opens the disk file,
// checks what was opened and appends it in blocks of 8 KiB until its end, an error or the size
// limit. The fault text doubles as the loop's result: empty means the whole file was read,
// anything else drops the partial bytes.
std::string Unreadable(int error) {
  return std::string("cannot be read: ") + std::strerror(error);
}

}  // namespace

SmallFile ReadSmallFile(std::string_view path, size_t max_kib, std::string& bytes,
                        std::string& fault) {
  if (ArchiveServes(path)) return ReadArchiveSmallFile(path, max_kib, bytes, fault);
  bytes.clear();
  fault.clear();
  std::string name = DiskNameOf(path);
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) {
    fault = Unreadable(errno);
    return SmallFile::Absent;
  }
  // Not blocking: a FIFO of that name must not hold up the caller.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    fault = Unreadable(errno);
    return SmallFile::Fault;
  }
  // Asked again of the descriptor, since the name may by now lead to another file than stat saw.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    fault = "cannot be read: not a regular file";
    close(fd);
    return SmallFile::Fault;
  }
  const size_t max_bytes = max_kib << 10;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fault = Unreadable(errno);
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > max_bytes) {
      fault = "larger than " + std::to_string(max_kib) + " KiB";
      break;
    }
  }
  close(fd);
  if (fault.empty()) return SmallFile::Read;
  bytes.clear();
  return SmallFile::Fault;
}
