// Start-up, the choice of mode, and shut-down.
#include "shell/program.h"

#include <cstdint>
#include <cstdio>

#include "lister/lister.h"
#include "platform/dirsearch.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "screen/fatal.h"
#include "shell/effects.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

int StartupMode = 3;
HeapMarkValue HeapMark = 0;

// As the run time does before the program starts: every global zeroed. Start-up then
// gives the settings their values.
void ResetProgram() {
  StartupMode = 0;
  HeapMark = 0;
  ViewerFore = 0;
  ViewerBack = 0;
  TabSize = 0;
  FileMask = Text255{};
  LinesHead = nullptr;
  DirHead = nullptr;
  LinesTail = nullptr;
}

bool FileExists(std::string_view name) {
  uint8_t attr = 0;
  if (GetAttributes(name, attr) != 0) return false;
  return (attr & (AttrVolume | AttrDirectory)) == 0;
}

namespace {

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

}  // namespace

[[noreturn]] void ProgramMain(const std::vector<std::string>& words) {
  ConsoleStart();
  // The pack's own screens serve the whole run, whichever directory it moves to; what
  // is wrong with them is said once the display is given back.
  if (std::string fault = TakePackScreens(); !fault.empty()) SayAfterRun(fault + "\n");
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
    CloseKeyboard();
  } else {
    TakeScreen();
    FillWaveOffsets();
    FileMask.Assign("*.ZEL");
    DirHead = BuildDirList(FileMask.View());
    RunLister(DirHead, 31, 10, 46, 16);
    CloseKeyboard();
    ScrollAwayWipe();
  }
  ShutDown();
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
