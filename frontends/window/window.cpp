// The window front end (zelview-window): the adapter's own picture in an SDL window.
//
// Every presented frame is drawn dot for dot by ComposePicture from a copy of video
// memory and the controller state, so the information page glides by scan lines under
// its title bar and the exit sweep moves a column a frame, each step in its own frame
// of the program's 70 Hz clock. The 720x400 picture is scaled by whole multiples and,
// by default, stretched to the 4:3 shape of a VGA monitor: the picture is first
// enlarged by whole multiples with hard edges and only the last step to the window's
// size is smoothed, so the dots stay sharp.
//
// Keys: text comes from SDL's text events (they know the keyboard layout), every other
// key from its key press; the repeat of a held key is our own, at the rate the program
// set through the BIOS (250 ms, 30 a second after SetKeyRepeatFast), not the desktop's.
// Closing the window, Ctrl-C and Ctrl-Break act as Ctrl-Break; SIGINT from the
// launching terminal too. The cursor and blinking characters blink off the frame
// counter; when the screen holds neither, a still window wakes for nothing.
//
// Settings: ZELVIEW_FONT (the console font), ZELVIEW_SCALE (1-8), ZELVIEW_ASPECT (4:3
// or 1:1), ZELVIEW_SHOTS (a directory that receives every new picture as a PNG file)
// and ZELVIEW_FRAME_LOG (a file that receives the time of each presented frame, for
// measuring the pacing).
#include <SDL.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/shared/keymap.h"
#include "frontends/shared/output.h"
#include "frontends/shared/wait.h"
#include "frontends/window/scaling.h"
#include "frontends/window/sdlkeys.h"
#include "frontends/window/xerrors.h"
#include "platform/codepages.h"
#include "platform/font.h"
#include "platform/frontend.h"
#include "platform/png.h"
#include "platform/raster.h"
#include "platform/utf8.h"

namespace {

SDL_Window* Window = nullptr;
SDL_Surface* Canvas = nullptr;  // the window's picture, ARGB, as big as the window
bool Open = false;
bool Square = false;  // ZELVIEW_ASPECT=1:1

Font Glyphs;
ShownPicture Shown;  // the last presented frame and its dots
bool HaveShown = false;
Picture DrawnDots;        // what the canvas shows, to draw only what changed
bool CanvasFresh = true;  // the canvas needs drawing in full (new, resized)

KeyWait Wait;
volatile sig_atomic_t InterruptPending = 0;
// The window was closed, or the launching terminal sent SIGINT: the run's end is the
// user's own and its last picture need not wait for them.
volatile sig_atomic_t Leaving = 0;

KeyHold Held;  // the key being held down and its repeat

constexpr Instant BeepMicros = 150000;
BellPace Bell;

std::string ShotsDir;
int ShotCount = 0;
Picture ShotDots;  // the picture last written to ShotsDir
std::FILE* FrameLog = nullptr;

void OnInterrupt(int) {
  RaiseBreak();
  InterruptPending = 1;
  Leaving = 1;
}

// Ctrl-C in the launching terminal ends the run as Ctrl-Break from program start, as
// in the terminal front end.
struct EarlyInterrupt {
  EarlyInterrupt() {
    struct sigaction before {};
    if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      struct sigaction action {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      sigaction(SIGINT, &action, nullptr);
    }
  }
} Early;

// A whole number from the environment within [low, high], or fallback.
int NumberSetting(const char* name, int low, int high, int fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < low || value > high) return fallback;
  return static_cast<int>(value);
}

Scaling Scaled;  // the picture on the canvas
uint32_t Colours[16];

SDL_Rect ToSdl(const Area& area) {
  return SDL_Rect{area.X, area.Y, area.W, area.H};
}

// A canvas as big as the window, with the scaling for it; false when SDL has none.
bool PrepareCanvas() {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return false;
  if (!Canvas || Canvas->w != surface->w || Canvas->h != surface->h) {
    if (Canvas) SDL_FreeSurface(Canvas);
    Canvas =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!Canvas) return false;
    SDL_SetSurfaceBlendMode(Canvas, SDL_BLENDMODE_NONE);
    PrepareScaling(Scaled, surface->w, surface->h, Square);
    CanvasFresh = true;
  }
  return true;
}

// Sends the whole canvas to the window; false when the window has no surface.
bool SendWhole() {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return false;
  SDL_BlitSurface(Canvas, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(Window);
  return true;
}

// Puts what changed since the last time on the window (all of it after a resize).
void Show() {
  if (!PrepareCanvas()) return;
  int x0 = 0, y0 = 0, x1 = PictureWidth - 1, y1 = PictureHeight - 1;
  if (CanvasFresh) {
    SDL_FillRect(Canvas, nullptr, 0xFF000000u);
  } else if (!ChangedDots(Shown.Dots, DrawnDots, x0, y0, x1, y1)) {
    return;
  }
  SDL_Rect drawn =
      ToSdl(ScaleDots(Scaled, Shown.Dots, Colours, static_cast<uint8_t*>(Canvas->pixels),
                      Canvas->pitch, x0, y0, x1, y1));
  std::memcpy(&DrawnDots, &Shown.Dots, sizeof Shown.Dots);
  if (CanvasFresh) {
    if (SendWhole()) CanvasFresh = false;
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface && drawn.w > 0 && drawn.h > 0) {
    SDL_BlitSurface(Canvas, &drawn, surface, &drawn);
    SDL_UpdateWindowSurfaceRects(Window, &drawn, 1);
  }
}

// Puts the whole canvas on the window again (it was covered, or resized).
void Refresh() {
  if (!PrepareCanvas()) return;
  if (CanvasFresh) {
    Show();
  } else {
    SendWhole();
  }
}

// Draws the shown state for display frame number frame and puts it on the window.
void Draw(int64_t frame) {
  DrawShown(Shown, frame, Glyphs);
  Show();
  if (!ShotsDir.empty() &&
      (ShotCount == 0 || std::memcmp(&Shown.Dots, &ShotDots, sizeof Shown.Dots) != 0)) {
    std::memcpy(&ShotDots, &Shown.Dots, sizeof Shown.Dots);
    char name[32];
    std::snprintf(name, sizeof name, "/%05d.png", ShotCount++);
    std::string error;
    WritePng(ShotsDir + name, Shown.Dots, error);  // a shot that cannot be written is skipped
  }
}

// When the blink or cursor phase next changes after the drawn frame.
Instant NextPhaseChange() {
  return FrameStart(NextPhaseFrame(Shown));
}

void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      Wait.Keys.push_back(KeyEvent{0, 0, true});
      Leaving = 1;
      break;
    case SDL_KEYDOWN:
      PressKey(Held, event.key.keysym.scancode, SdlPcKey(event.key.keysym.sym),
               SdlShift(event.key.keysym.mod), event.key.repeat != 0, FrontNow(), Wait.Keys);
      break;
    case SDL_KEYUP:
      ReleaseKey(Held, event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      TypeText(Held, event.text.text, FrontNow(), Wait.Keys);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) StopHolding(Held);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (HaveShown) Refresh();
      }
      break;
  }
}

void Say(const std::string& line) {
  std::fprintf(stderr, "zelview-window: %s\n", line.c_str());
}

// The code page Glyphs were loaded for.
const PageInfo* GlyphsPage = nullptr;

// Loads the run's character generator, as DOS loaded the code page's font.
bool LoadGlyphs() {
  std::string font_path, why;
  int missing = 0;
  GlyphsPage = RunPage;
  if (!LoadRunFont(std::getenv("ZELVIEW_FONT"), Glyphs, missing, why, font_path)) {
    Say("cannot use the console font '" + MessageText(font_path) + "': " + why +
        " (install the package console-data, or name a font in ZELVIEW_FONT)");
    return false;
  }
  if (missing > 0) {
    Say("the font '" + MessageText(font_path) + "' has no glyph for " + std::to_string(missing) +
        " of the 256 characters; they show blank");
  }
  return true;
}

// Takes in what arrived for the key wait: a Ctrl-C from the launching terminal, the
// window's events, the held key's repeats; redraws a blink that fell due.
void TakeIn() {
  if (InterruptPending) {
    InterruptPending = 0;
    Wait.Keys.push_front(KeyEvent{0, 0, true});
  }
  if (Open) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    Instant now = FrontNow();
    RepeatHeld(Held, now, Wait.Keys);
    if (Shown.Blinks && now >= NextPhaseChange()) Draw(FrameAt(now));
    if (Held.Known) WakeBy(Wait, Held.NextRepeat);
    if (Shown.Blinks) WakeBy(Wait, NextPhaseChange());
  }
  // Never wait unbounded, so a SIGINT is seen even if the wait does not return for it.
  WakeBy(Wait, FrontNow() + 500000);
}

// Sleeps until until, or until the window has an event.
void Sleep(Instant until) {
  Instant left = until - FrontNow();
  if (Open && left >= 2000) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000) - 1)) Handle(event);
  } else if (left > 0) {
    // The last part of a wait is slept to the microsecond, so frames keep their pace.
    timespec pause = SpanOf(left);
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

Instant FrontNow() {
  return MonotonicMicros();
}

bool FrontOpen() {
  if (Open) return true;
  std::fflush(stdout);
  if (!LoadGlyphs()) return false;
  Square = false;
  if (const char* aspect = std::getenv("ZELVIEW_ASPECT")) Square = std::strcmp(aspect, "1:1") == 0;
  if (const char* dir = std::getenv("ZELVIEW_SHOTS"); dir && *dir) ShotsDir = dir;
  if (const char* log = std::getenv("ZELVIEW_FRAME_LOG"); log && *log) {
    FrameLog = std::fopen(log, "w");
    if (FrameLog) std::setvbuf(FrameLog, nullptr, _IOLBF, 0);
  }

  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    Say("no window can be opened: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    return false;
  }
  // Our own SIGINT handler stays; SDL would turn it into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is scaled here, and only what changed is sent: the plain window
  // surface does that best, with no renderer (or software GL) behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (set("DISPLAY")) PassXErrorsOfGoneWindows();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Say(std::string("no window can be opened: ") + SDL_GetError());
    return false;
  }
  // Without a desktop SDL falls back to drivers that draw nowhere and read no keys: a
  // window nobody can see or type into is no window, unless asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    Say("no window can be opened: no display");
    SDL_Quit();
    return false;
  }
  int multiple = NumberSetting("ZELVIEW_SCALE", 1, 8, 0);
  if (multiple == 0) {
    SDL_Rect usable{0, 0, 0, 0};
    multiple = SDL_GetDisplayUsableBounds(0, &usable) == 0
                   ? FittingMultiple(usable.w, usable.h, Square)
                   : 1;
  }
  int width, height;
  ShapeFor(multiple, Square, width, height);
  Window = SDL_CreateWindow("zelview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                            height, SDL_WINDOW_RESIZABLE);
  if (!Window || !PrepareCanvas()) {
    Say(std::string("no window can be opened: ") + SDL_GetError());
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
    SDL_Quit();
    return false;
  }
  PackPalette(Colours, PixelOrder::Argb);
  SDL_StartTextInput();
  Open = true;
  return true;
}

void FrontPresent(const Frame& frame, const uint8_t* video) {
  if (!Open) return;
  // A run that follows another in the same window may choose another code page; a font
  // that cannot be had keeps the one shown.
  if (GlyphsPage != RunPage) LoadGlyphs();
  TakeShown(Shown, video, frame);
  HaveShown = true;
  Instant now = FrontNow();
  Draw(FrameAt(now));
  if (FrameLog) std::fprintf(FrameLog, "%lld\n", static_cast<long long>(FrontNow()));
}

KeyRead FrontReadKey(KeyEvent& key, Instant deadline) {
  return WaitForKey(Wait, deadline, key, TakeIn, Sleep);
}

void FrontTeletype(uint8_t ch, uint8_t) {
  // Before the window opens (the title banner, the fatal messages) the launching
  // terminal gets the text, without colours, and its bell stays silent.
  std::FILE* to = isatty(1) ? stdout : stderr;
  TextStream stream;
  stream.Terminal = isatty(fileno(to)) != 0;
  std::string out;
  AppendTeletype(out, ch, stream);
  std::fwrite(out.data(), 1, out.size(), to);
}

// The bell: a short square wave like the PC speaker's, on the sound device if there
// is one (opened at the first bell; silence where none opens). Bells closer together
// than the tone itself make one tone, as the speaker did.
void FrontBeep() {
  static SDL_AudioDeviceID device = 0;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Without a sound card or server the sound libraries only print complaints.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime ? runtime : "";
    bool sound = access("/dev/snd", F_OK) == 0 || std::getenv("PULSE_SERVER") ||
                 (!dir.empty() && (access((dir + "/pulse/native").c_str(), F_OK) == 0 ||
                                   access((dir + "/pipewire-0").c_str(), F_OK) == 0));
    if (sound && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = 22050;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (device) SDL_PauseAudioDevice(device, 0);
    }
  }
  if (!device || !BellDue(Bell, FrontNow(), BeepMicros)) return;
  constexpr int Rate = 22050, Hertz = 880, Samples = Rate * BeepMicros / 1000000;
  static int16_t tone[Samples];
  for (int i = 0; i < Samples; ++i) tone[i] = (i * 2 * Hertz / Rate) % 2 ? 6000 : -6000;
  SDL_QueueAudio(device, tone, sizeof tone);
}

namespace {

// The run's last picture (the exit screen with its cursor blinking, "^C", a fatal
// message) stays, as it would on the console, until the window is closed or a key is
// pressed; the title says so.
void ShowUntilClosed(const Frame& last, const uint8_t* video) {
  TakeShown(Shown, video, last);
  Draw(FrameAt(FrontNow()));
  SDL_SetWindowTitle(Window, "zelview (ended: close the window or press a key)");
  bool pressed = false;
  while (!Leaving) {
    int wait_ms = 500;
    if (Shown.Blinks) {
      Instant now = FrontNow();
      if (now >= NextPhaseChange()) Draw(FrameAt(now));
      wait_ms = static_cast<int>(std::clamp<Instant>((NextPhaseChange() - now) / 1000, 1, 500));
    }
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, wait_ms)) continue;
    if (event.type == SDL_QUIT) return;
    // A key closes the window once it is let go, so that nothing typed before the end
    // closes it and the release does not go to a window that is gone.
    if (event.type == SDL_KEYDOWN) pressed = true;
    if (event.type == SDL_KEYUP && pressed) return;
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      Refresh();
    }
  }
}

}  // namespace

// The keys repeat at the BIOS's rate, not the desktop's.
void FrontTypematic(int delay_ms, int rate_per_second) {
  SetTypematic(Held, delay_ms, rate_per_second);
}

// What is typed after the program's last key goes nowhere: the window is closing.
void FrontCloseKeys() {}

void FrontClose(const Closing& end) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!Open) return;
  if (end.Last && !Leaving) ShowUntilClosed(*end.Last, end.Video);
  Open = false;
  if (FrameLog) std::fclose(FrameLog);
  FrameLog = nullptr;
  if (Canvas) SDL_FreeSurface(Canvas);
  Canvas = nullptr;
  SDL_DestroyWindow(Window);
  Window = nullptr;
  SDL_Quit();
}

void FrontStdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void FrontStderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
