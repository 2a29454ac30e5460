// The web front end (build-web/): the program compiled to WebAssembly, drawing the
// adapter's picture into a canvas of the page.
//
// The program stays one thread of plain procedures: its key waits and pauses end in
// WebWait, which Asyncify turns into a return to the browser until a page event or the
// deadline wakes it. The page's script (page.js) only queues events and draws what it
// is given; the keys are mapped here (browserkeys.cpp), by the key map the window uses,
// and repeat at the rate the program set through the BIOS, as in the window.
//
// Every presented frame is drawn dot for dot by ComposePicture into a 720x400 canvas
// (the dots the tests read back); the page enlarges that by whole multiples with hard
// edges and lets the browser smooth only the last step to the shown size.
//
// Files: the page's pack (an archive beside it, or the one its address names) is fetched
// into /pack, and the first run starts inside it; files dropped on the page (or picked)
// are written under /dropped and the run starts again there. Nothing leaves the page.
// The characters are drawn with console fonts, whose glyphs the build puts into the module.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/shared/keymap.h"
#include "frontends/shared/output.h"
#include "frontends/shared/wait.h"
#include "frontends/web/browserkeys.h"
#include "frontends/window/scaling.h"
#include "platform/codepages.h"
#include "platform/curdir.h"
#include "platform/frontend.h"
#include "platform/raster.h"
#include "platform/run.h"
#include "platform/scancodes.h"
#include "platform/utf8.h"
#include "shell/program.h"

// The character generator of each code page, in the order of Pages, read at build time
// from the console fonts the page carries (tools/pageglyphs).
extern const uint8_t PageGlyphs[PageCount][256][CellHeight];

namespace {

// What the page's script has queued, one event at a time (page.js numbers them so).
enum EventKind { NoEvent = 0, KeyDown = 1, KeyUp = 2, Blur = 3, Dropped = 4, RunAgain = 5 };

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

// Waits for the pack the page fetched (page.js starts it at once) and puts it into /pack;
// its name, or 0 when there is none (the page says why).
EM_ASYNC_JS(int, WebStartPack, (char* name, int size), {
  var pack = await Module.zel.startPack();
  FS.mkdirTree("/pack");
  if (!pack) return 0;
  FS.writeFile("/pack/" + pack.name, pack.bytes, { canOwn: true });
  stringToUTF8(pack.name, name, size);
  return 1;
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
Font Glyphs;
ShownPicture Shown;  // the last presented frame and its dots
Picture DrawnDots;   // what the canvas shows
bool CanvasFresh = true;
uint32_t Rgba[PictureHeight][PictureWidth];  // the canvas's bytes, red first
uint32_t Colours[16];
uint32_t Unicode[256];

KeyWait Wait;
std::string Restart;  // a folder of dropped files the next run starts in

// The key held down and its repeat, as in the window: the browser's own repeat is
// dropped.
KeyHold Held;

constexpr Instant BeepMicros = 150000;
BellPace Bell;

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
        BrowserPress(Held, text, code, mods, repeat != 0, FrontNow(), Wait.Keys);
        break;
      case KeyUp:
        ReleaseKey(Held, BrowserPhysicalKey(code));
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

// The code page Glyphs were loaded for; null until the display is first taken.
const PageInfo* GlyphsPage = nullptr;

// Loads the run's character generator: the page's own font in 437, and for another
// code page the font DOS loaded for it.
void LoadGlyphs() {
  GlyphsPage = RunPage;
  std::memcpy(Glyphs.Glyphs, PageGlyphs[RunPage - Pages], sizeof Glyphs.Glyphs);
  for (int b = 0; b < 256; ++b) Unicode[b] = ByteToUnicode(static_cast<uint8_t>(b));
  WebSetup(Unicode, reinterpret_cast<const uint8_t*>(&Shown.State.Cells));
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

// Takes in what the page queued and the held key's repeats, and redraws a blink that
// fell due. Files dropped during a run end it; the next one starts among them.
void TakeIn() {
  bool run_again = false;
  if (TakeEvents(run_again) && !Restart.empty()) {
    Wait.Ended = true;
    return;
  }
  Instant now = FrontNow();
  RepeatHeld(Held, now, Wait.Keys);
  if (Open && Shown.Blinks && now >= NextPhaseChange()) Draw(FrameAt(now));
  if (Held.Known) WakeBy(Wait, Held.NextRepeat);
  if (Open && Shown.Blinks) WakeBy(Wait, NextPhaseChange());
}

// Returns to the browser until until, or until the page queues an event. The time left
// is read once: a negative one would wait for an event alone.
void Sleep(Instant until) {
  Instant left = until - FrontNow();
  if (until == Forever) {
    WebWait(-1.0);
  } else if (left > 0) {
    WebWait(static_cast<double>(left) / 1000.0);
  }
}

}  // namespace

Instant FrontNow() {
  return MonotonicMicros();
}

bool FrontOpen() {
  if (Open) return true;
  if (!GlyphsPage) {
    LoadGlyphs();
    PackPalette(Colours, PixelOrder::Rgba);
  }
  CanvasFresh = true;
  Open = true;
  return true;
}

void FrontPresent(const Frame& frame, const uint8_t* video) {
  if (!Open) return;
  // A run among dropped files may choose another code page than the one before it.
  if (GlyphsPage != RunPage) LoadGlyphs();
  TakeShown(Shown, video, frame);
  Draw(FrameAt(FrontNow()));
}

KeyRead FrontReadKey(KeyEvent& key, Instant deadline) {
  return WaitForKey(Wait, deadline, key, TakeIn, Sleep);
}

// The keys repeat at the BIOS's rate, not the browser's.
void FrontTypematic(int delay_ms, int rate_per_second) {
  SetTypematic(Held, delay_ms, rate_per_second);
}

// The page keeps its keys between runs.
void FrontCloseKeys() {}

void FrontTeletype(uint8_t ch, uint8_t) {
  TextStream page;
  page.Lines = true;
  AppendTeletype(Teletype, ch, page);
  if (ch == CharLineFeed) {
    WebText(Teletype.c_str());
    Teletype.clear();
  }
}

void FrontBeep() {
  if (BellDue(Bell, FrontNow(), BeepMicros)) WebBeep(static_cast<int>(BeepMicros / 1000));
}

// The run's last picture stays on the page once it ends: the exit screen with its
// cursor, "^C", a fatal message. A run that never took the display blanks the picture,
// so an earlier run's screen is not taken for this one; its text is below the picture.
void FrontClose(const Closing& end) {
  if (!Teletype.empty()) WebText(Teletype.c_str());
  Teletype.clear();
  if (GlyphsPage && (Open || !end.Last)) {
    static const uint8_t blank[VideoBytes] = {};
    TakeShown(Shown, end.Last ? end.Video : blank, end.Last ? *end.Last : Frame{});
    Draw(FrameAt(FrontNow()));
  }
  Open = false;
  StopHolding(Held);
  Wait.Keys.clear();
}

// Both the failure report and a fault in the pack's own screens go below the picture.
void FrontStdout(std::string_view text) {
  WebText(std::string(text).c_str());
}

void FrontStderr(std::string_view text) {
  WebText(std::string(text).c_str());
}

namespace {

// After a run that ended with status: waits until the page asks for the next run, and
// sets its words and the directory it starts in. Apart from main, so that the page
// compiles it only once a run has ended.
[[gnu::noinline]] void AwaitNextStart(int status, std::vector<std::string>& words,
                                      std::string& start) {
  bool run_again = false;
  if (Restart.empty()) {
    WebEnded(status);
    AwaitNextRun(run_again);
  }
  // Keys pressed while no run was reading them are not the next run's.
  Wait.Keys.clear();
  StopHolding(Held);
  if (!Restart.empty()) {
    std::string dir = Restart;
    Restart.clear();
    words.clear();
    // The folder holds the dropped files; a lone file is named after the folder.
    size_t slash = dir.find('\n');
    if (slash != std::string::npos) {
      words.push_back(dir.substr(slash + 1));
      dir.resize(slash);
    }
    start = dir;
  }
}

}  // namespace

// Runs the program on the page's pack, and again each time the page asks: after the
// exit screen the same run again, or among files dropped on the page. A single dropped
// file that the lister's mask would not show is opened in the viewer, as "zelview FILE"
// would, and an archive is entered, as "zelview PACK.ZIP" would.
int main() {
  // A page's memory is the browser's, shared with every other tab: a cap of 64 MB, which
  // counts 104 bytes a line as the heap's records always did (about 645,000 lines).
  const RunSettings settings = RunSettingsFrom("64M", nullptr);
  std::vector<std::string> words;
  char pack[4096];
  if (WebStartPack(pack, sizeof pack)) words.push_back(pack);
  std::string start = "/pack";
  for (;;) {
    if (int error = SetCurrentDirectory(start))
      std::fprintf(stderr, "%s: %s\n", start.c_str(), std::strerror(error));
    // Earlier drops go once the run has left them.
    if (start.compare(0, 9, "/dropped/") == 0) ForgetOtherDrops(start);
    AwaitNextStart(RunProgram(ProgramMain, words, settings), words, start);
  }
}
