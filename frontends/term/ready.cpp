// The readiness hook (see ready.h), kept apart from the rest of the front end: one call
// where the terminal's key wait blocks.
#include "frontends/term/ready.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int NotOpened = -2;
int ReadyFd = NotOpened;  // -1: the hook is off
unsigned long Signals = 0;

bool FifoOrFile(const struct stat& info) {
  return S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode);
}

// Opens the hook's file, or returns -1. Only a FIFO or a regular file that is already
// there is taken: a device could act on being opened. Read and write, so that opening a
// FIFO never waits for a reader and a reader that goes away raises no SIGPIPE.
int OpenHook() {
  const char* path = std::getenv("ZELVIEW_READY");
  if (path == nullptr || *path == 0) return -1;
  struct stat info {};
  if (stat(path, &info) != 0 || !FifoOrFile(info)) return -1;
  int fd = open(path, O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !FifoOrFile(info)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void SignalReady() {
  if (ReadyFd == NotOpened) ReadyFd = OpenHook();
  if (ReadyFd < 0) return;
  char line[32];
  int length = std::snprintf(line, sizeof line, "ready %lu\n", ++Signals);
  // A full FIFO takes nothing (O_NONBLOCK): the line is dropped rather than waited for.
  if (write(ReadyFd, line, static_cast<size_t>(length)) < 0) return;
}
