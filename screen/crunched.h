// The compact cell format of the decorative screens, its decoder, and the four screens
// a run draws: the built-in ones, generated at build time from the artwork in art/ by
// tools/crunch, or those the pack's own ZELVIEW.ART gives in their place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Draws a crunched screen into VideoMemory from byte offset destination (always the
// first cell of a row). length counts source bytes; 0 draws nothing.
void Uncrunch(const uint8_t* source, uint32_t destination, uint16_t length);

// The four built-in screens, generated from art/.
extern const uint8_t BuiltInExitScreen[];
extern const uint16_t BuiltInExitScreenLength;
extern const uint8_t BuiltInListerScreen[];
extern const uint16_t BuiltInListerScreenLength;
extern const uint8_t BuiltInStatusBar[];
extern const uint16_t BuiltInStatusBarLength;
extern const uint8_t BuiltInInfoScreen[];
extern const uint16_t BuiltInInfoScreenLength;

// A screen's crunched bytes and their count.
struct CrunchedScreen {
  const uint8_t* Bytes = nullptr;
  uint16_t Length = 0;
};

struct PackScreen;

// The screens of this run, as a fresh run has them: the built-in ones. Each is drawn
// from the first cell of the first row of its place below; a pack's screen may write
// only the rows of that place. PackScreens holds the bytes of the pack's screens in
// use.
struct RunScreens {
  CrunchedScreen ExitScreen{BuiltInExitScreen, BuiltInExitScreenLength};
  CrunchedScreen ListerScreen{BuiltInListerScreen, BuiltInListerScreenLength};
  CrunchedScreen StatusBar{BuiltInStatusBar, BuiltInStatusBarLength};
  CrunchedScreen InfoScreen{BuiltInInfoScreen, BuiltInInfoScreenLength};
  std::vector<PackScreen> PackScreens;
};
extern RunScreens Screens;

// Where the program draws a screen: the rows it may write, from First (its
// destination row) to Last.
struct ScreenPlace {
  const char* Name;
  CrunchedScreen* Screen;
  int First;
  int Last;
};
inline constexpr int ScreenCount = 4;
extern const ScreenPlace ScreenPlaces[ScreenCount];

// The name of the file a pack's own screens are read from, in the current directory.
inline constexpr const char* PackArtName = "ZELVIEW.ART";

// Puts the built-in screens back in place of any a pack gave: the screens' state as a
// fresh run has it.
void UseBuiltInScreens();

// A screen read from a pack's art file, encoded, and the place it is drawn in.
struct PackScreen {
  const ScreenPlace* Place = nullptr;
  std::vector<uint8_t> Bytes;
};

// Reads an art file meant to replace some of the screens: every screen in it must be
// one of the four, at most once, within the rows of its place, and the file at most
// 64 KiB. On a fault returns false with error saying what is wrong ("line 12: column
// 3: ...", or why the file cannot be read); a missing file is a fault too. codepage,
// when given, receives the code page the file's "codepage" line names (0 for none).
bool ReadPackArt(const std::string& path, std::vector<PackScreen>& screens, std::string& error,
                 int* codepage = nullptr);

// At start: the built-in screens, and in place of each screen that the current
// directory's ZELVIEW.ART holds, the pack's own, for the rest of the run. A faulty file
// changes nothing and comes back as the fault to report once the display is given back
// ("ZELVIEW.ART: line 12: ..."); with no fault, or no file, the result is empty. The
// file's code page becomes the run's, unless ZELVIEW_CODEPAGE chose one.
std::string TakePackScreens();
