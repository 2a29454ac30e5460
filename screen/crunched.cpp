// The decoder of the compact screen format, and the screens a run draws with it.
#include "screen/crunched.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/codepages.h"
#include "platform/pc.h"
#include "platform/run.h"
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

CrunchedScreen ExitScreen{BuiltInExitScreen, BuiltInExitScreenLength};
CrunchedScreen ListerScreen{BuiltInListerScreen, BuiltInListerScreenLength};
CrunchedScreen StatusBar{BuiltInStatusBar, BuiltInStatusBarLength};
CrunchedScreen InfoScreen{BuiltInInfoScreen, BuiltInInfoScreenLength};

const ScreenPlace ScreenPlaces[ScreenCount] = {
    {"ListerScreen", &ListerScreen, 1, 24},
    {"InfoScreen", &InfoScreen, 2, 36},
    {"StatusBar", &StatusBar, 25, 25},
    {"ExitScreen", &ExitScreen, 2, 21},
};

namespace {

// A pack's art file is a few screens of text; anything much larger is not one.
constexpr size_t PackArtMaxBytes = 64 << 10;

// The bytes of the pack's screens in use, for the rest of the run.
std::vector<PackScreen> PackScreens;

bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
  // Not blocking: a FIFO of that name must not hold up the start.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "cannot be read: not a regular file";
    close(fd);
    return false;
  }
  text.clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot be read: ") + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > PackArtMaxBytes) {
      error = "larger than 64 KiB";
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

const ScreenPlace* PlaceOf(const std::string& name) {
  for (const ScreenPlace& place : ScreenPlaces) {
    if (name == place.Name) return &place;
  }
  return nullptr;
}

std::string Line(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool ReadPackArt(const std::string& path, std::vector<PackScreen>& screens, std::string& error,
                 int* codepage) {
  screens.clear();
  std::string text;
  if (!ReadWhole(path, text, error)) return false;
  std::vector<ArtScreen> arts;
  int page = 0;
  if (!ReadArt(text, arts, error, &page)) return false;
  if (codepage) *codepage = page;
  std::vector<PackScreen> read;
  for (ArtScreen& art : arts) {
    const ScreenPlace* place = PlaceOf(art.Name);
    if (!place) {
      error = Line(art.Line, "no screen is called " + art.Name +
                                 " (ListerScreen, InfoScreen, StatusBar or ExitScreen)");
      return false;
    }
    for (const PackScreen& earlier : read) {
      if (earlier.Place == place) {
        error = Line(art.Line, "a second " + art.Name);
        return false;
      }
    }
    int last = art.Top + static_cast<int>(art.Rows.size()) - 1;
    if (art.Top < place->First || last > place->Last) {
      // The first row past the place is the one to name; a top already past it names the
      // first row of all.
      size_t outside = art.Top < place->First || art.Top > place->Last
                           ? 0
                           : static_cast<size_t>(place->Last - art.Top + 1);
      int line = outside < art.RowLines.size() ? art.RowLines[outside] : art.Line;
      std::string rows = place->First == place->Last ? "row " + std::to_string(place->First)
                                                     : "rows " + std::to_string(place->First) +
                                                           "-" + std::to_string(place->Last);
      error = Line(line, "row " + std::to_string(art.Top + outside) + " is outside the " + rows +
                             " that " + art.Name + " may draw");
      return false;
    }
    // The program draws the screen from its place's first row: rows above the art's
    // top are left as they are.
    art.Rows.insert(art.Rows.begin(), static_cast<size_t>(art.Top - place->First), {});
    art.Top = place->First;
    PackScreen screen;
    screen.Place = place;
    std::vector<uint8_t> bytes = CrunchArt(art);
    screen.Bytes.assign(bytes.begin(), bytes.end());
    read.push_back(std::move(screen));
  }
  screens = std::move(read);
  return true;
}

void UseBuiltInScreens() {
  PackScreens.clear();
  ExitScreen = {BuiltInExitScreen, BuiltInExitScreenLength};
  ListerScreen = {BuiltInListerScreen, BuiltInListerScreenLength};
  StatusBar = {BuiltInStatusBar, BuiltInStatusBarLength};
  InfoScreen = {BuiltInInfoScreen, BuiltInInfoScreenLength};
}

std::string TakePackScreens() {
  UseBuiltInScreens();
  std::error_code missing;
  if (!std::filesystem::exists(PackArtName, missing)) return "";
  std::string error;
  int codepage = 0;
  if (!ReadPackArt(PackArtName, PackScreens, error, &codepage)) {
    PackScreens.clear();
    return std::string(PackArtName) + ": " + error;
  }
  if (codepage != 0 && CurrentRun.CodePage == 0) UseCodePage(codepage);
  for (const PackScreen& screen : PackScreens) {
    *screen.Place->Screen = {screen.Bytes.data(), static_cast<uint16_t>(screen.Bytes.size())};
  }
  return "";
}
