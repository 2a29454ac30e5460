// The decoder of the compact screen format, and the screens a run draws with it.
#include "screen/crunched.h"

#include "platform/codepages.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "platform/smallfile.h"
#include "screen/art.h"

// Offsets are 16-bit on purpose: the screen segment is 64 KiB and a position that runs
// past its end wraps inside it, as it would in the real segment, instead of leaving it.
void Uncrunch(const uint8_t* source, uint32_t destination, uint16_t length) {
  uint8_t attr = 0;
  auto lineStart = static_cast<uint16_t>(destination);
  uint16_t out = lineStart;
  uint32_t i = 0;
  auto put = [&](uint8_t ch) {
    VideoMemory[out] = ch;
    VideoMemory[static_cast<uint16_t>(out + 1)] = attr;
    out = static_cast<uint16_t>(out + 2);
  };
  while (i < length) {
    uint8_t code = source[i];
    if (code <= 15) {
      attr = static_cast<uint8_t>((attr & 0xF0) | code);
      i += 1;
    } else if (code <= 23) {
      attr = static_cast<uint8_t>((attr & 0x8F) | ((code - 16) << 4));
      i += 1;
    } else if (code == 24) {
      lineStart = static_cast<uint16_t>(lineStart + 160);
      out = lineStart;
      i += 1;
    } else if (code == 25 || code == 26) {
      // A run whose operands the length cuts off is dropped whole: nothing beyond the
      // stated length is ever read.
      uint32_t need = code == 25 ? 2 : 3;
      if (i + need > length) break;
      int count = source[i + 1] + 1;
      uint8_t ch = code == 25 ? 32 : source[i + 2];
      for (int k = 0; k < count; ++k) put(ch);
      i += need;
    } else if (code == 27) {
      attr ^= 0x80;
      i += 1;
    } else if (code <= 31) {
      i += 1;
    } else {
      put(code);
      i += 1;
    }
  }
}

RunScreens Screens;

const ScreenPlace ScreenPlaces[ScreenCount] = {
    {"ListerScreen", &Screens.ListerScreen, 1, 24},
    {"InfoScreen", &Screens.InfoScreen, 2, 36},
    {"StatusBar", &Screens.StatusBar, 25, 25},
    {"ExitScreen", &Screens.ExitScreen, 2, 21},
};

namespace {

// A pack's art file is a few screens of text; anything much larger is not one.
constexpr size_t PackArtMaxKiB = 64;

const ScreenPlace* PlaceOf(const std::string& name) {
  for (const ScreenPlace& place : ScreenPlaces) {
    if (name == place.Name) return &place;
  }
  return nullptr;
}

std::string Line(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// The faults of a pack's screens, each set in error and given as false. The file is read
// at every start, before the first picture: its reasons are built out here, away from
// the code that reads, which then stays small (the page compiles each function whole
// when it first runs, faults or not).
[[gnu::noinline, gnu::cold]] bool NoSuchScreen(const ArtScreen& art, std::string& error) {
  error = Line(art.Line, "no screen is called " + art.Name +
                             " (ListerScreen, InfoScreen, StatusBar or ExitScreen)");
  return false;
}

[[gnu::noinline, gnu::cold]] bool SecondScreen(const ArtScreen& art, std::string& error) {
  error = Line(art.Line, "a second " + art.Name);
  return false;
}

[[gnu::noinline, gnu::cold]] bool OutsidePlace(const ArtScreen& art, const ScreenPlace& place,
                                               std::string& error) {
  // The first row past the place is the one to name; a top already past it names the
  // first row of all.
  size_t outside = art.Top < place.First || art.Top > place.Last
                       ? 0
                       : static_cast<size_t>(place.Last - art.Top + 1);
  int line = outside < art.RowLines.size() ? art.RowLines[outside] : art.Line;
  std::string rows = place.First == place.Last
                         ? "row " + std::to_string(place.First)
                         : "rows " + std::to_string(place.First) + "-" + std::to_string(place.Last);
  error = Line(line, "row " + std::to_string(art.Top + outside) + " is outside the " + rows +
                         " that " + art.Name + " may draw");
  return false;
}

// A pack's screens that cannot be used: the built-in ones stay, and the reason names the
// file.
[[gnu::noinline, gnu::cold]] std::string PackArtFault(const std::string& error) {
  Screens.PackScreens.clear();
  return std::string(PackArtName) + ": " + error;
}

// The screens an art file's text gives, as ReadPackArt says.
bool PackScreensOf(const std::string& text, std::vector<PackScreen>& screens, std::string& error,
                   int* codepage) {
  screens.clear();
  std::vector<ArtScreen> arts;
  int page = 0;
  if (!ReadArt(text, arts, error, &page)) return false;
  if (codepage) *codepage = page;
  std::vector<PackScreen> read;
  read.reserve(arts.size());
  for (ArtScreen& art : arts) {
    const ScreenPlace* place = PlaceOf(art.Name);
    if (!place) return NoSuchScreen(art, error);
    for (const PackScreen& earlier : read) {
      if (earlier.Place == place) return SecondScreen(art, error);
    }
    int last = art.Top + static_cast<int>(art.Rows.size()) - 1;
    if (art.Top < place->First || last > place->Last) return OutsidePlace(art, *place, error);
    // The program draws the screen from its place's first row: rows above the art's
    // top are left as they are.
    art.Rows.insert(art.Rows.begin(), static_cast<size_t>(art.Top - place->First), {});
    art.Top = place->First;
    PackScreen screen;
    screen.Place = place;
    screen.Bytes = CrunchArt(art);
    read.push_back(std::move(screen));
  }
  screens = std::move(read);
  return true;
}

}  // namespace

bool ReadPackArt(const std::string& path, std::vector<PackScreen>& screens, std::string& error,
                 int* codepage) {
  screens.clear();
  std::string text;
  if (ReadSmallFile(path, PackArtMaxKiB, text, error) != SmallFile::Read) return false;
  return PackScreensOf(text, screens, error, codepage);
}

void UseBuiltInScreens() {
  Screens = {};
}

std::string TakePackScreens() {
  UseBuiltInScreens();
  std::string text, error;
  // No file is no fault: the pack keeps the built-in screens.
  SmallFile read = ReadSmallFile(PackArtName, PackArtMaxKiB, text, error);
  if (read == SmallFile::Absent) return "";
  int codepage = 0;
  if (read != SmallFile::Read || !PackScreensOf(text, Screens.PackScreens, error, &codepage))
    return PackArtFault(error);
  if (codepage != 0 && CurrentRun.CodePage == 0) UseCodePage(codepage);
  for (const PackScreen& screen : Screens.PackScreens) {
    *screen.Place->Screen = {screen.Bytes.data(), static_cast<uint16_t>(screen.Bytes.size())};
  }
  return "";
}
