// The web front end (build-web/): the program compiled to WebAssembly, drawing the
// adapter's picture into a canvas of the page.
//
// The program stays one thread of plain procedures: its key waits and pauses end in
// WebWait, which Asyncify turns into a return to the browser until a page event or the
// deadline wakes it. The page's script (page.js) only queues events and draws what it
// is given; the keys are mapped here, by the window's key map, and repeat at the rate
// the program set through the BIOS, as in the window.
//
// Every presented frame is drawn dot for dot by ComposePicture into a 720x400 canvas
// (the dots the tests read back); the page enlarges that by whole multiples with hard
// edges and lets the browser smooth only the last step to the shown size.
//
// Files: the sample pack is embedded at /pack, where every run starts; files dropped on
// the page (or picked) are written under /dropped and the run starts again there.
// Nothing leaves the page. The font is the console font, embedded at build time.
#include <SDL_keycode.h>
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/window/keymap.h"
#include "frontends/window/scaling.h"
#include "platform/codepages.h"
#include "platform/cp437.h"
#include "platform/curdir.h"
#include "platform/font.h"
#include "platform/pc.h"
#include "platform/raster.h"
#include "platform/run.h"
#include "platform/utf8.h"
#include "shell/program.h"

namespace {

// What the page's script has queued, one event at a time (page.js numbers them so).
enum EventKind { NoEvent = 0, KeyDown = 1, KeyUp = 2, Blur = 3, Dropped = 4, RunAgain = 5 };
// Modifier bits as page.js sends them.
constexpr int ShiftBit = 1, CtrlBit = 2, AltBit = 4;

// The page's side of these is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(int, WebNextEvent, (char* text, int size, char* code, int code_size, int* mods, int* repeat), {
  var e = Module.zel.events.shift();
  if (!e) return 0;
  stringToUTF8(e.text || "", text, size);
  stringToUTF8(e.code || "", code, code_size);
  HEAP32[mods >> 2] = e.mods || 0;
  HEAP32[repeat >> 2] = e.repeat ? 1 : 0;
  return e.kind;
});

// Returns to the browser until an event is queued or about ms milliseconds pass
// (forever when ms is negative). A browser's timer may fire some milliseconds late, so
// it is set short of the deadline and the last few milliseconds are passed in turns of
// the page's task queue, which wait for nothing; the caller waits again until the
// deadline, so frames keep their pace.
EM_ASYNC_JS(void, WebWait, (double ms), {
  var z = Module.zel;
  if (z.events.length) return;
  await new Promise(function(resolve) {
    var timer = null, done = false;
    if (ms > 3) {
      timer = setTimeout(go, ms - 2);
    } else if (ms >= 0) {
      z.turn = z.turn || new MessageChannel();
      z.turn.port1.onmessage = go;
      z.turn.port2.postMessage(0);
    }
    // A message or a wake-up meant for an earlier wait must not end this one.
    function go() {
      if (done) return;
      done = true;
      if (timer !== null) clearTimeout(timer);
      if (z.wake === go) z.wake = null;
      resolve();
    }
    z.wake = go;
  });
});

EM_JS(void, WebSetup, (const uint32_t* unicode, const uint8_t* cells), {
  Module.zel.setup(HEAPU32.subarray(unicode >> 2, (unicode >> 2) + 256),
                   function() { return HEAPU8; }, cells, FS);
});
EM_JS(void, WebShow, (const uint8_t* rgba, int x, int y, int w, int h), {
  Module.zel.show(HEAPU8, rgba, x, y, w, h);
});
EM_JS(void, WebBeep, (int ms), { Module.zel.beep(ms); });
EM_JS(void, WebText, (const char* utf8), { Module.zel.text(UTF8ToString(utf8)); });
EM_JS(void, WebEnded, (int status), { Module.zel.ended(status); });
// clang-format on

bool Open = false;
bool FontLoaded = false;
Font Glyphs;
ShownPicture Shown;  // the last presented frame and its dots
Picture DrawnDots;   // what the canvas shows
bool CanvasFresh = true;
uint32_t Rgba[PictureHeight][PictureWidth];  // the canvas's bytes, red first
uint32_t Colours[16];
uint32_t Unicode[256];

std::deque<KeyEvent> Queue;
std::string Restart;  // a folder of dropped files the next run starts in

// The key held down and its repeat, as in the window: the browser's own repeat is
// dropped.
KeyHold Held;

constexpr Instant BeepMicros = 150000;

// The page's key names for the keys the window's key map takes by SDL key code.
int32_t SdlKey(std::string_view name) {
  static const struct {
    const char* Name;
    int32_t Sym;
  } named[] = {
      {"Escape", SDLK_ESCAPE},
      {"Enter", SDLK_RETURN},
      {"Backspace", SDLK_BACKSPACE},
      {"Tab", SDLK_TAB},
      {"ArrowUp", SDLK_UP},
      {"ArrowDown", SDLK_DOWN},
      {"ArrowLeft", SDLK_LEFT},
      {"ArrowRight", SDLK_RIGHT},
      {"Home", SDLK_HOME},
      {"End", SDLK_END},
      {"PageUp", SDLK_PAGEUP},
      {"PageDown", SDLK_PAGEDOWN},
      {"Insert", SDLK_INSERT},
      {"Delete", SDLK_DELETE},
      {"Pause", SDLK_PAUSE},
      {"Cancel", SDLK_PAUSE},  // Ctrl with Pause is Break to the browser
      {"F1", SDLK_F1},
      {"F2", SDLK_F2},
      {"F3", SDLK_F3},
      {"F4", SDLK_F4},
      {"F5", SDLK_F5},
      {"F6", SDLK_F6},
      {"F7", SDLK_F7},
      {"F8", SDLK_F8},
      {"F9", SDLK_F9},
      {"F10", SDLK_F10},
      {"F11", SDLK_F11},
      {"F12", SDLK_F12},
  };
  for (const auto& n : named) {
    if (name == n.Name) return n.Sym;
  }
  // A key that types one ASCII character has that character (lower case) as its code.
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) < 128) {
    char c = name[0];
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  return -1;
}

// A number for the physical key the page names (KeyboardEvent.code), in place of the
// SDL scancode the hold compares: never 0, which means no key.
int32_t PhysicalKey(std::string_view code) {
  uint32_t h = 2166136261u;
  for (char c : code) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int32_t>((h & 0x7FFFFFFF) | 1);
}

// A key press the way the window takes one: the key map first, else the character the
// page's layout types (the window's text event).
void Press(std::string_view name, std::string_view code, int mods, bool repeat) {
  uint16_t mod =
      static_cast<uint16_t>(((mods & ShiftBit) ? KMOD_SHIFT : 0) |
                            ((mods & CtrlBit) ? KMOD_CTRL : 0) | ((mods & AltBit) ? KMOD_ALT : 0));
  int32_t sym = SdlKey(name);
  Instant now = FrontNow();
  PressKey(Held, PhysicalKey(code), sym >= 0 ? sym : SDLK_UNKNOWN, mod, repeat, now, Queue);
  if (repeat || !Held.AwaitText || (mods & (CtrlBit | AltBit))) return;
  size_t at = 0;
  NextUtf8(name, at);
  if (at == name.size()) TypeText(Held, name, now, Queue);  // one character, not "Shift"
}

// Takes every event the page queued; true when the run must give way to dropped files
// or a new run.
bool TakeEvents(bool& run_again) {
  char text[4096], code[64];
  int mods = 0, repeat = 0;
  for (;;) {
    int kind = WebNextEvent(text, sizeof text, code, sizeof code, &mods, &repeat);
    switch (kind) {
      case NoEvent:
        return !Restart.empty() || run_again;
      case KeyDown:
        Press(text, code, mods, repeat != 0);
        break;
      case KeyUp:
        ReleaseKey(Held, PhysicalKey(code));
        break;
      case Blur:
        StopHolding(Held);
        break;
      case Dropped:
        Restart = text;
        break;
      case RunAgain:
        run_again = true;
        break;
    }
  }
}

// Sends the dots that changed since the last picture (all of them the first time).
void Show() {
  int x0 = 0, y0 = 0, x1 = PictureWidth - 1, y1 = PictureHeight - 1;
  if (!CanvasFresh && !ChangedDots(Shown.Dots, DrawnDots, x0, y0, x1, y1)) return;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) Rgba[y][x] = Colours[Shown.Dots.Dots[y][x]];
  }
  std::memcpy(&DrawnDots, &Shown.Dots, sizeof Shown.Dots);
  CanvasFresh = false;
  WebShow(reinterpret_cast<const uint8_t*>(Rgba), x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void Draw(int64_t frame) {
  DrawShown(Shown, frame, Glyphs);
  Show();
}

Instant NextPhaseChange() {
  return FrameStart(NextPhaseFrame(Shown));
}

std::string Teletype;  // the line being written before the display is taken

// The bytes of a file the page carries, empty when it has none of that name.
std::string Carried(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

// The code page Glyphs were loaded for.
const PageInfo* GlyphsPage = nullptr;

// Loads the run's character generator: the page's own font in 437, and for another
// code page the font DOS loaded for it, which the page carries in /fonts unpacked.
bool LoadGlyphs() {
  GlyphsPage = RunPage;
  int missing = 0;
  std::string why;
  bool done;
  if (RunPage->Number == 437) {
    done = ParseFont(Carried("/font.psf"), Glyphs, missing, why);
  } else {
    auto unpacked = [](const char* name) {
      std::string file(name);
      return "/fonts/" + file.substr(0, file.size() - 3);  // without its ".gz"
    };
    PageFont own = PageFontOf(RunPage->Number);
    std::string fill = own.Fill ? Carried(unpacked(own.Fill)) : std::string();
    done = ParsePageFont(Carried(unpacked(own.File)), own.InOrder, fill, *RunPage->Page, Glyphs,
                         missing, why);
  }
  if (!done) {
    WebText(("zelview: the page's font cannot be used: " + why + "\n").c_str());
    return false;
  }
  for (int b = 0; b < 256; ++b) Unicode[b] = ByteToUnicode(static_cast<uint8_t>(b));
  WebSetup(Unicode, reinterpret_cast<const uint8_t*>(&Shown.State.Cells));
  return true;
}

// Between runs: waits for the page to ask for the next one, the last picture's cursor
// and blinking characters going on as they did.
void AwaitNextRun(bool& run_again) {
  while (!TakeEvents(run_again)) {
    if (!Shown.Blinks) {
      WebWait(-1);
      continue;
    }
    Instant now = FrontNow();
    if (now >= NextPhaseChange()) Draw(FrameAt(now));
    WebWait(static_cast<double>(std::max<Instant>(0, NextPhaseChange() - now)) / 1000.0);
  }
}

// Files dropped earlier stay in the page's memory until a run starts on new ones; then
// every earlier drop's folder goes, all but the one dir lies in.
void ForgetOtherDrops(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> earlier;
  for (const auto& entry : fs::directory_iterator("/dropped", error)) {
    std::string path = entry.path().string();
    bool holds = dir.compare(0, path.size(), path) == 0 &&
                 (dir.size() == path.size() || dir[path.size()] == '/');
    if (!holds) earlier.push_back(entry.path());
  }
  for (const auto& path : earlier) fs::remove_all(path, error);
}

}  // namespace

Instant FrontNow() {
  return MonotonicMicros();
}

bool FrontOpen() {
  if (Open) return true;
  if (!FontLoaded) {
    if (!LoadGlyphs()) return false;
    for (int c = 0; c < 16; ++c) {
      Colours[c] = 0xFF000000u | static_cast<uint32_t>(VgaPalette[c][2]) << 16 |
                   static_cast<uint32_t>(VgaPalette[c][1]) << 8 | VgaPalette[c][0];
    }
    FontLoaded = true;
  }
  CanvasFresh = true;
  Open = true;
  return true;
}

void FrontPresent(const Frame& frame) {
  if (!Open) return;
  // A run among dropped files may choose another code page than the one before it; a
  // font the page cannot use keeps the one shown.
  if (GlyphsPage != RunPage) LoadGlyphs();
  TakeShown(Shown, VideoMemory, frame);
  Draw(FrameAt(FrontNow()));
}

bool FrontReadKey(KeyEvent& key, Instant deadline) {
  for (;;) {
    bool run_again = false;
    // Files dropped during a run end it; the next one starts among them.
    if (TakeEvents(run_again) && !Restart.empty()) EndProgram(KeysRanOut);
    Instant now = FrontNow();
    RepeatHeld(Held, now, Queue);
    if (Open && Shown.Blinks && now >= NextPhaseChange()) Draw(FrameAt(now));
    if (!Queue.empty()) {
      key = Queue.front();
      Queue.pop_front();
      return true;
    }
    if (now >= deadline) return false;
    Instant wake = deadline;
    if (Held.Known) wake = std::min(wake, Held.NextRepeat);
    if (Open && Shown.Blinks) wake = std::min(wake, NextPhaseChange());
    WebWait(wake == Forever ? -1.0 : static_cast<double>(wake - now) / 1000.0);
  }
}

void FrontTeletype(uint8_t ch, uint8_t) {
  if (ch == 7 || ch == 13) return;
  if (ch == 8) {
    if (!Teletype.empty()) Teletype.pop_back();
    return;
  }
  if (ch == 10) {
    WebText((Teletype + "\n").c_str());
    Teletype.clear();
    return;
  }
  AppendGlyphUtf8(Teletype, ch);
}

void FrontBeep() {
  static Instant last = -BeepMicros;
  Instant now = FrontNow();
  if (now - last < BeepMicros) return;
  last = now;
  WebBeep(static_cast<int>(BeepMicros / 1000));
}

// The run's last picture stays on the page once it ends: the exit screen with its
// cursor, "^C", a fatal message. A run that never took the display blanks the picture,
// so an earlier run's screen is not taken for this one; its text is below the picture.
void FrontClose(const Frame* last) {
  if (!Teletype.empty()) WebText(Teletype.c_str());
  Teletype.clear();
  if (FontLoaded && (Open || !last)) {
    TakeShown(Shown, VideoMemory, last ? *last : Frame{});
    Draw(FrameAt(FrontNow()));
  }
  Open = false;
  StopHolding(Held);
  Queue.clear();
}

// Both the failure report and a fault in the pack's own screens go below the picture.
void FrontStdout(std::string_view text) {
  WebText(std::string(text).c_str());
}

void FrontStderr(std::string_view text) {
  WebText(std::string(text).c_str());
}

// Runs the program on the sample pack, and again each time the page asks: after the
// exit screen, or among files dropped on the page. A single dropped file that the
// lister's mask would not show is opened in the viewer, as "zelview FILE" would.
int main() {
  // The terminal's cap: a page keeps 4 bytes a line of a dropped file (where it starts),
  // so the ten million lines that cap holds take 40 MB of the page's memory.
  const RunSettings settings = RunSettingsFrom(nullptr, nullptr);
  if (int error = SetCurrentDirectory("/pack"))
    std::fprintf(stderr, "/pack: %s\n", std::strerror(error));
  std::vector<std::string> words;
  for (;;) {
    int status = RunProgram(ProgramMain, words, settings);
    words.clear();
    bool run_again = false;
    if (Restart.empty()) {
      WebEnded(status);
      AwaitNextRun(run_again);
    }
    // Keys pressed while no run was reading them are not the next run's.
    Queue.clear();
    StopHolding(Held);
    if (!Restart.empty()) {
      std::string dir = Restart;
      Restart.clear();
      // The folder holds the dropped files; a lone file is named after the folder.
      size_t slash = dir.find('\n');
      if (slash != std::string::npos) {
        words.push_back(dir.substr(slash + 1));
        dir.resize(slash);
      }
      if (int error = SetCurrentDirectory(dir))
        std::fprintf(stderr, "%s: %s\n", dir.c_str(), std::strerror(error));
      ForgetOtherDrops(dir);
    }
  }
}
