// Start-up, the choice of mode, and shut-down.
#include "shell/program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "lister/lister.h"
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
// written to the file ZELVIEW_LASTDIR names, for a shell function to change to.
void WriteLastDirectory() {
  const char* path = std::getenv("ZELVIEW_LASTDIR");
  if (!path || !*path) return;
  std::error_code error;
  std::string dir = std::filesystem::current_path(error).string();
  if (error) return;
  std::ofstream out(path, std::ios::trunc);
  out << dir << '\n';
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
  WriteLastDirectory();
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
  return status;
}
