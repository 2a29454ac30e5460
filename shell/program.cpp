// Start-up, the choice of mode, and shut-down.
#include "shell/program.h"

#include "lister/lister.h"
#include "platform/archive.h"
#include "platform/dirsearch.h"
#include "platform/output.h"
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

namespace {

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
  ArtFaultsSaid.clear();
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

}  // namespace

[[noreturn]] void ProgramMain(const std::vector<std::string>& words) {
  ResetProgram();
  ConsoleStart();
  // One word naming an archive opens the lister inside it, as if it were a directory;
  // one naming a file inside an archive ("PACK.ZIP/TIDES.ZEL") views it from there.
  const bool inArchive = words.size() == 1 && IsArchiveFile(words[0]);
  std::string inside = words.size() == 1 ? words[0] : std::string();
  if (inArchive) {
    ChangeDirectory(words[0]);
  } else if (size_t archive = ArchivePrefix(inside); archive > 0) {
    ChangeDirectory(inside.substr(0, archive));
    inside.erase(0, archive + 1);
  }
  // The pack's own screens, from where the lister starts; what is wrong with them is
  // said once the display is given back.
  TakeScreensHere();
  StartupMode = CurrentMode();
  HeapMark = HeapTakeMark();
  ViewerFore = 11;
  ViewerBack = 0;
  TabSize = 8;
  LinesHead = nullptr;
  DirHead = nullptr;
  if (words.size() == 1 && !inArchive) {
    if (!FileExists(inside)) FatalStop("File not found : '", words[0]);
    FillWaveOffsets();
    LoadTextFile(inside, LinesHead);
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
    WriteStderr(name + ": " + error + "\n");
    return 1;
  }
  std::string held;
  for (const PackScreen& screen : screens)
    held += std::string(held.empty() ? "" : ", ") + screen.Place->Name;
  WriteStdout(name + ": good; it gives " + held + "\n");
  return 0;
}
