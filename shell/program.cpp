// Start-up, the choice of mode, and shut-down.
#include "shell/program.h"

#include <cstdint>

#include "infopage/infopage.h"
#include "lister/lister.h"
#include "platform/archive.h"
#include "platform/dirsearch.h"
#include "platform/output.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "platform/utf8.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "screen/fatal.h"
#include "screen/panel.h"
#include "shell/effects.h"
#include "viewer/lines.h"
#include "viewer/utf8.h"
#include "viewer/viewer.h"

int StartupMode = 3;
HeapMarkValue HeapMark = 0;

bool FileExists(std::string_view name) {
  uint8_t attr = 0;
  if (GetAttributes(name, attr) != 0) return false;
  return (attr & (AttrVolume | AttrDirectory)) == 0;
}

namespace {

// Every global of the program as a fresh process has it, so that a run in a process
// that ran before (the tests run many) starts as the first did. Each subsystem keeps its
// state in one record and puts it back in one step; start-up then gives the settings
// their values.
void ResetProgram() {
  StartupMode = 3;
  HeapMark = 0;
  ResetEffects();
  ResetConsole();
  ResetPanel();
  UseBuiltInScreens();
  ResetLister();
  ResetViewer();
  ResetLineStore();
  ResetDecoding();
  ResetInfoPage();
}

void TakeScreen() {
  SetVideoMode(3);
  SetCursorShape(CursorHidden);
  SetKeyRepeatFast();
}

[[noreturn]] void ShutDown() {
  SetVideoMode(StartupMode);
  SetCursorShape(CursorHidden);
  Uncrunch(Screens.ExitScreen.Bytes, 160, Screens.ExitScreen.Length);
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
  // one naming a file inside an archive ("PACK.ZIP/TIDES.ZEL") views it from there. The
  // way there may pass through folders and archives inside the archive, and its end may
  // be an archive inside it ("PACKS.ZIP/1996/LOWTIDE.ZIP").
  bool inArchive = words.size() == 1 && IsArchiveFile(words[0]);
  std::string inside = words.size() == 1 ? words[0] : std::string();
  if (inArchive) {
    ChangeDirectory(words[0]);
  } else if (ArchivePrefix(inside) > 0) {
    // Into the innermost archive on the way, whose screens go with it; the folders after
    // it stay part of the name, as a disk path's do.
    size_t cut = 0;
    for (size_t end = inside.find('/'); end != std::string::npos; end = inside.find('/', end + 1)) {
      if (IsArchiveName(std::string_view(inside).substr(0, end))) cut = end;
    }
    ChangeDirectory(inside.substr(0, cut));
    inside.erase(0, cut + 1);
    uint8_t attr = 0;
    if (IsArchiveName(inside) && GetAttributes(inside, attr) == 0 && (attr & AttrDirectory)) {
      ChangeDirectory(inside);
      inArchive = true;
    }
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
  // The name as typed may hold bytes a terminal acts on.
  std::string shown = MessageText(name);
  int codepage = 0;
  if (!ReadPackArt(name, screens, error, &codepage)) {
    WriteStderr(shown + ": " + error + "\n");
    return 1;
  }
  std::string held;
  for (const PackScreen& screen : screens)
    held += std::string(held.empty() ? "" : ", ") + screen.Place->Name;
  if (codepage != 0) held += " in code page " + std::to_string(codepage);
  WriteStdout(shown + ": good; it gives " + held + "\n");
  return 0;
}
