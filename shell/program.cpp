// Start-up, the choice of mode, and shut-down.
#include "shell/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "lister/lister.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "shell/effects.h"
#include "shell/fatal.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

int StartupMode = 3;
HeapMarkValue HeapMark = 0;
uint8_t ViewerFore = 11;
uint8_t ViewerBack = 0;
uint8_t TabSize = 8;
Text255 FileMask;
LineNode* LinesHead = nullptr;
DirNode* DirHead = nullptr;

namespace {

// What was wrong with the pack's own screens, said once the display is given back.
std::string ArtFault;

// As the run time does before the program starts: every global zeroed. Start-up then
// gives the settings their values.
void ResetSettings() {
  StartupMode = 0;
  HeapMark = 0;
  ViewerFore = 0;
  ViewerBack = 0;
  TabSize = 0;
  FileMask = Text255{};
  LinesHead = nullptr;
  DirHead = nullptr;
  LoadedFirst = LoadedLast = nullptr;
  ArtFault.clear();
}

// A process cannot change its shell's directory, so the directory the run ended in is
// written to the file ZELVIEW_LASTDIR names, for a shell function to change to. The
// file is emptied before the run, so that a run that cannot say where it ended (the
// directory removed, a full disk) never leaves an earlier run's directory behind, and
// it is written whole or left empty.
const char* LastDirectoryFile() {
  const char* path = std::getenv("ZELVIEW_LASTDIR");
  return path && *path ? path : nullptr;
}

// Opens the last-directory file emptied; -1, with what went wrong in problem, when it
// cannot be.
int OpenLastDirectory(const char* path, std::string& problem) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) problem = "cannot be emptied: " + std::string(std::strerror(errno));
  return fd;
}

// The line that says on standard error why the last-directory file holds no directory.
std::string LastDirectoryReport(const char* path, const std::string& problem) {
  return "zelview: the last-directory file '" + MessageText(path) + "' " + problem + "\n";
}

void EmptyLastDirectory() {
  const char* path = LastDirectoryFile();
  if (!path) return;
  std::string problem;
  int fd = OpenLastDirectory(path, problem);
  if (fd < 0) {
    FrontStderr(LastDirectoryReport(path, problem));
    return;
  }
  close(fd);
}

// Writes the directory the run ended in; returns the report of a failure, or nothing.
std::string WriteLastDirectory() {
  const char* path = LastDirectoryFile();
  if (!path) return {};
  std::error_code error;
  std::string dir = std::filesystem::current_path(error).string();
  if (error) {
    return LastDirectoryReport(
        path,
        "is left empty: the directory the run ended in cannot be named (" + error.message() + ")");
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

size_t HeapCapFromEnvironment() {
  const char* text = std::getenv("ZELVIEW_MEMORY");
  size_t cap = text ? ParseHeapCap(text) : 0;
  return cap ? cap : DefaultHeapCap;
}

void TakeScreen() {
  SetVideoMode(3);
  SetCursorShape(CursorHidden);
  SetKeyRepeatFast();
}

[[noreturn]] void ShutDown() {
  SetVideoMode(StartupMode);
  SetCursorShape(CursorHidden);
  Uncrunch(ExitScreen.Bytes, 160, ExitScreen.Length);
  ShineSweep(1, 1, 80, 25, 15);
  SetCursorShape(CursorVisible);
  MoveCursor(1, 21);
  HeapRelease(HeapMark);
  EndProgram(0);
}

[[noreturn]] void ProgramMain(const std::vector<std::string>& words) {
  ConsoleStart();
  // The pack's own screens serve the whole run, whichever directory it moves to.
  ArtFault = TakePackScreens();
  StartupMode = CurrentMode();
  HeapMark = HeapTakeMark();
  ViewerFore = 11;
  ViewerBack = 0;
  TabSize = 8;
  LinesHead = nullptr;
  DirHead = nullptr;
  if (words.size() == 1) {
    const std::string& name = words[0];
    if (!FileExists(name)) FatalStop("File not found : '", name);
    FillWaveOffsets();
    LoadTextFile(name, LinesHead);
    TakeScreen();
    RunViewer(LinesHead);
  } else {
    TakeScreen();
    FillWaveOffsets();
    FileMask.Assign("*.ZEL");
    DirHead = BuildDirList(FileMask.View());
    RunLister(DirHead, 31, 10, 46, 16);
    ScrollAwayWipe();
  }
  ShutDown();
}

}  // namespace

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

int CheckArt(const std::string& path) {
  std::string name = path.empty() ? PackArtName : path;
  std::vector<PackScreen> screens;
  std::string error;
  if (!ReadPackArt(name, screens, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  std::string held;
  for (const PackScreen& screen : screens)
    held += std::string(held.empty() ? "" : ", ") + screen.Place->Name;
  std::printf("%s: good; it gives %s\n", name.c_str(), held.c_str());
  return 0;
}

int RunProgram(const std::vector<std::string>& words) {
  ResetPc();
  ResetSettings();
  HeapStart(HeapCapFromEnvironment());
  EmptyLastDirectory();
  int status = 0;
  std::string report;
  try {
    // A block the C++ library cannot get outside the heap is the heap's failure too,
    // reported after the display is given back like any other, not an abort.
    try {
      ProgramMain(words);
    } catch (const std::bad_alloc&) {
      RunError(OutOfMemoryCode, SiteAllocateOutside);
    }
  } catch (ProgramEnd& end) {
    status = end.Status;
    report = std::move(end.Report);
  }
  ReleaseFiles();
  std::string lastdir_report = WriteLastDirectory();
  if (Bios.TakenOver) {
    Frame last;
    CrtSettle();
    ComposeFrame(last);
    FrontClose(&last);
  } else {
    FrontClose(nullptr);
  }
  if (!report.empty()) FrontStdout(report);
  if (!ArtFault.empty()) FrontStderr(ArtFault + "\n");
  if (!lastdir_report.empty()) FrontStderr(lastdir_report);
  return status;
}
