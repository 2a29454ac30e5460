// One run of the program: see run.h.
#include "platform/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/codepages.h"
#include "platform/compose.h"
#include "platform/cp437.h"
#include "platform/curdir.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "platform/utf8.h"

namespace {

std::string AfterRun;

#if !defined(__cpp_exceptions)
// Without exceptions a run ends by a jump back to its start, with how it ended here.
std::jmp_buf RunStart;
bool InRun = false;
ProgramEnd Ended;

// A block the C++ library cannot get outside the heap: the heap's failure, as the
// exception the library would throw is elsewhere. A second failure while it is said
// ends the process, as a failure to allocate the exception would.
void AllocationFailed() {
  std::set_new_handler(nullptr);
  RunError(OutOfMemoryCode, SiteAllocateOutside);
}
#endif

// A process cannot change its shell's directory, so the directory the run ended in is
// written to the file the setting names, for a shell function to change to. The file
// is emptied before the run, so that a run that cannot say where it ended (the
// directory removed, a full disk) never leaves an earlier run's directory behind, and
// it is written whole or left empty.

// Opens the last-directory file emptied; -1, with what went wrong in problem, when it
// cannot be. The open does not wait: a FIFO without a reader would hold the run before
// anything is drawn and again at its end. A FIFO, with a reader or not, is no file that
// can be emptied or left whole, and is refused like the other odd targets.
int OpenLastDirectory(const char* path, std::string& problem) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  int error = errno;
  struct stat st;
  bool fifo = fd >= 0 ? fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)
                      : error == ENXIO && stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
  if (fifo) {
    if (fd >= 0) close(fd);
    problem = "cannot be emptied: it is a FIFO, not a file";
    return -1;
  }
  if (fd < 0) {
    problem = "cannot be emptied: " + std::string(std::strerror(error));
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The line that says on standard error why the last-directory file holds no directory.
std::string LastDirectoryReport(const char* path, const std::string& problem) {
  return "zelview: the last-directory file '" + MessageText(path) + "' " + problem + "\n";
}

void EmptyLastDirectory(const std::string& file) {
  if (file.empty()) return;
  const char* path = file.c_str();
  std::string problem;
  int fd = OpenLastDirectory(path, problem);
  if (fd < 0) {
    FrontStderr(LastDirectoryReport(path, problem));
    return;
  }
  close(fd);
}

// Writes the directory the run ended in; returns the report of a failure, or nothing.
std::string WriteLastDirectory(const std::string& file) {
  if (file.empty()) return {};
  const char* path = file.c_str();
  int error = 0;
  std::string dir = CurrentDirectory(error);
  if (dir.empty()) {
    return LastDirectoryReport(path,
                               "is left empty: the directory the run ended in cannot be named (" +
                                   std::string(std::strerror(error)) + ")");
  }
  std::string problem;
  int fd = OpenLastDirectory(path, problem);
  if (fd < 0) return LastDirectoryReport(path, problem);
  std::string text = dir + "\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      problem = "is left empty: " + std::string(n < 0 ? std::strerror(errno) : "nothing written");
      break;
    }
  }
  if (problem.empty() && close(fd) != 0) {
    problem = "is left empty: " + std::string(std::strerror(errno));
    fd = OpenLastDirectory(path, problem);
  }
  if (problem.empty()) return {};
  if (fd >= 0) {
    int ignored = ftruncate(fd, 0);  // a device (/dev/full) cannot be cut; nothing to undo
    (void)ignored;
    close(fd);
  }
  return LastDirectoryReport(path, problem);
}

}  // namespace

RunSettings CurrentRun;

RunSettings RunSettingsFrom(const char* memory, const char* lastdir, const char* charset,
                            const char* codepage) {
  RunSettings settings;
  size_t cap = memory ? ParseHeapCap(memory) : 0;
  if (cap) settings.HeapCap = cap;
  if (lastdir) settings.LastDirFile = lastdir;
  if (charset) settings.Charset = charset;
  if (codepage && *codepage) {
    settings.CodePage = CodePageFrom(codepage);
    if (settings.CodePage == 0) {
      settings.Ignored = "zelview: ZELVIEW_CODEPAGE '" + MessageText(codepage) +
                         "' is ignored: the code pages are " + CodePageList() + "\n";
    }
  }
  return settings;
}

RunSettings RunSettingsFromEnvironment() {
  return RunSettingsFrom(std::getenv("ZELVIEW_MEMORY"), std::getenv("ZELVIEW_LASTDIR"),
                         std::getenv("ZELVIEW_CHARSET"), std::getenv("ZELVIEW_CODEPAGE"));
}

std::vector<std::string> CommandWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    for (char c : arg) {
      if (static_cast<unsigned char>(c) > 32) {
        words.emplace_back(arg);
        break;
      }
    }
  }
  return words;
}

void SayAfterRun(const std::string& text) {
  AfterRun += text;
}

#if !defined(__cpp_exceptions)
void JumpToRunEnd(ProgramEnd end) {
  if (!InRun) std::abort();
  Ended = std::move(end);
  std::longjmp(RunStart, 1);
}
#endif

namespace {

// Runs entry on words; how the run ended (a status 0 and no texts when entry returns).
// Kept apart from what a run's end does, which the page compiles only when a run ends.
[[gnu::noinline]] ProgramEnd RunEntry(ProgramEntry entry, const std::vector<std::string>& words) {
#if defined(__cpp_exceptions)
  try {
    // A block the C++ library cannot get outside the heap is the heap's failure too,
    // reported after the display is given back like any other, not an abort.
    try {
      entry(words);
    } catch (const std::bad_alloc&) {
      RunError(OutOfMemoryCode, SiteAllocateOutside);
    }
  } catch (ProgramEnd& end) {
    return std::move(end);
  }
  return ProgramEnd{};
#else
  // The frames the jump leaves are not unwound: the run's own state is all in globals,
  // which the next run's resets and ReleaseFiles put back, and what those frames held on
  // the C++ heap (the strings of a message being built, a block being read) is left
  // there, a few kilobytes at the end of a run.
  Ended = ProgramEnd{};
  std::set_new_handler(AllocationFailed);
  if (setjmp(RunStart) == 0) {
    InRun = true;
    entry(words);
  }
  InRun = false;
  std::set_new_handler(nullptr);
  return std::move(Ended);
#endif
}

// Gives the display back and says how the run ended; its status.
[[gnu::noinline]] int EndRun(const RunSettings& settings, const ProgramEnd& ended) {
  ReleaseFiles();
  std::string lastdir_report = WriteLastDirectory(settings.LastDirFile);
  Frame last;
  Closing end;
  if (Bios.TakenOver) {
    CrtSettle();
    ComposeFrame(last);
    end.Last = &last;
    end.Video = VideoMemory;
  }
  FrontClose(end);
  if (!ended.Report.empty()) FrontStdout(ended.Report);
  if (!ended.Detail.empty()) FrontStderr(ended.Detail);
  if (!AfterRun.empty()) FrontStderr(AfterRun);
  if (!lastdir_report.empty()) FrontStderr(lastdir_report);
  return ended.Status;
}

}  // namespace

int RunProgram(ProgramEntry entry, const std::vector<std::string>& words,
               const RunSettings& settings) {
  ResetPc();
  ReleaseFiles();
  CurrentRun = settings;
  AfterRun.clear();
  // A pack may choose its code page once it is read; the setting wins over it.
  UseCodePage(settings.CodePage != 0 ? settings.CodePage : 437);
  SayAfterRun(settings.Ignored);
  HeapStart(settings.HeapCap);
  EmptyLastDirectory(settings.LastDirFile);
  return EndRun(settings, RunEntry(entry, words));
}
