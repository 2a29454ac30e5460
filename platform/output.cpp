// The standard output and error over POSIX: see output.h.
#include "platform/output.h"

#include <unistd.h>

#include <cerrno>

namespace {

bool WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    // Interrupted before a byte was written: the same text is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the text; the rest goes round again.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteStdout(std::string_view text) {
  return WriteWhole(STDOUT_FILENO, text);
}

bool WriteStderr(std::string_view text) {
  return WriteWhole(STDERR_FILENO, text);
}
