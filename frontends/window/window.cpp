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
#include <deque>
#include <string>
#include <vector>

#include "frontends/window/keymap.h"
#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/pc.h"
#include "platform/png.h"
#include "platform/raster.h"

namespace {

SDL_Window* Window = nullptr;
SDL_Surface* Canvas = nullptr;  // the window's picture, ARGB, as big as the window
bool Open = false;
bool Square = false;  // ZELVIEW_ASPECT=1:1

Font Glyphs;
uint8_t ShownVideo[VideoBytes];  // video memory as the last presented frame had it
Frame ShownState;
bool HaveShown = false;
Picture Dots;
Picture DrawnDots;        // what the canvas shows, to draw only what changed
bool CanvasFresh = true;  // the canvas needs drawing in full (new, resized)
int64_t DrawnFrame = 0;   // the frame counter the picture on the window was drawn for
bool Blinks = false;      // the picture changes with the frame counter alone

std::deque<KeyEvent> Queue;
volatile sig_atomic_t InterruptPending = 0;

// The key being held down and its repeat. A printable key's character is only known
// from the text event that follows its press.
SDL_Scancode HeldCode = SDL_SCANCODE_UNKNOWN;
bool HeldKnown = false;
KeyEvent HeldKey;
Instant NextRepeat = 0;
bool AwaitText = false;  // the next text event belongs to the key just pressed
bool DropText = false;   // ... and must be dropped (the desktop's repeat, an Alt key)

constexpr Instant BeepMicros = 150000;

std::string ShotsDir;
int ShotCount = 0;
Picture ShotDots;  // the picture last written to ShotsDir
std::FILE* FrameLog = nullptr;

void OnInterrupt(int) {
  BreakFlag = 1;
  InterruptPending = 1;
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

// The size the picture takes on the window for its shape: 720 by 540 per multiple at
// 4:3, 720 by 400 with square dots.
void ShapeFor(int multiple, int& width, int& height) {
  width = PictureWidth * multiple;
  height = (Square ? PictureHeight : PictureWidth * 3 / 4) * multiple;
}

// One axis of the scaling: output position o shows source dot A[o], blended with B[o]
// by Weight[o]/256. "Sharp" scaling: the picture is enlarged by the whole multiple just
// above the output size with hard edges, then brought to the output size smoothly, so
// only the dots at a seam are blended and the glyphs stay crisp at any size.
struct Axis {
  std::vector<int> A, B, Weight;  // both never decrease along the axis
};

// The output positions that show any of source dots first-last: [from, to).
void Span(const Axis& axis, int first, int last, int& from, int& to) {
  from = static_cast<int>(std::lower_bound(axis.B.begin(), axis.B.end(), first) - axis.B.begin());
  to = static_cast<int>(std::upper_bound(axis.A.begin(), axis.A.end(), last) - axis.A.begin());
  to = std::max(to, from);
}

void PrepareAxis(Axis& axis, int out, int source) {
  int multiple = std::max(1, (out + source - 1) / source);
  double big = static_cast<double>(source) * multiple;
  axis.A.assign(out, 0);
  axis.B.assign(out, 0);
  axis.Weight.assign(out, 0);
  for (int o = 0; o < out; ++o) {
    double t = std::clamp((o + 0.5) * big / out - 0.5, 0.0, big - 1);
    int i = static_cast<int>(t);
    int j = std::min(i + 1, static_cast<int>(big) - 1);
    axis.A[o] = i / multiple;
    axis.B[o] = j / multiple;
    axis.Weight[o] = axis.A[o] == axis.B[o] ? 0 : static_cast<int>((t - i) * 256 + 0.5);
  }
}

SDL_Rect Place;  // where the picture goes on the canvas
Axis Columns, Rows;
uint32_t Colours[16];

// The largest part of the window with the picture's shape, centred; with square dots,
// whole multiples where they fit.
SDL_Rect Placement(int w, int h) {
  int shape_w, shape_h;
  ShapeFor(1, shape_w, shape_h);
  SDL_Rect r;
  if (static_cast<int64_t>(w) * shape_h <= static_cast<int64_t>(h) * shape_w) {
    r.w = w;
    r.h = static_cast<int>(static_cast<int64_t>(w) * shape_h / shape_w);
  } else {
    r.h = h;
    r.w = static_cast<int>(static_cast<int64_t>(h) * shape_w / shape_h);
  }
  if (Square && r.w >= PictureWidth && r.h >= PictureHeight) {
    int multiple = std::min(r.w / PictureWidth, r.h / PictureHeight);
    r.w = PictureWidth * multiple;
    r.h = PictureHeight * multiple;
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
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
    Place = Placement(surface->w, surface->h);
    PrepareAxis(Columns, Place.w, PictureWidth);
    PrepareAxis(Rows, Place.h, PictureHeight);
    CanvasFresh = true;
  }
  return true;
}

uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    int ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
    out |= static_cast<uint32_t>(ca + ((cb - ca) * weight >> 8)) << shift;
  }
  return out;
}

// Scales the dots of source rows y0-y1 and columns x0-x1 onto the canvas; returns the
// canvas rectangle drawn.
SDL_Rect Scale(int x0, int y0, int x1, int y1) {
  SDL_Rect r;
  int right, lowest;
  Span(Columns, x0, x1, r.x, right);
  Span(Rows, y0, y1, r.y, lowest);
  r.w = right - r.x;
  r.h = lowest - r.y;
  auto* pixels = static_cast<uint8_t*>(Canvas->pixels);
  for (int oy = r.y; oy < r.y + r.h; ++oy) {
    const uint8_t* top = Dots.Dots[Rows.A[oy]];
    const uint8_t* bottom = Dots.Dots[Rows.B[oy]];
    int wy = Rows.Weight[oy];
    auto* line = reinterpret_cast<uint32_t*>(pixels + (Place.y + oy) * Canvas->pitch) + Place.x;
    for (int ox = r.x; ox < r.x + r.w; ++ox) {
      int a = Columns.A[ox], b = Columns.B[ox], wx = Columns.Weight[ox];
      uint32_t up = Mix(Colours[top[a]], Colours[top[b]], wx);
      uint32_t c = wy ? Mix(up, Mix(Colours[bottom[a]], Colours[bottom[b]], wx), wy) : up;
      line[ox] = c;
    }
  }
  r.x += Place.x;
  r.y += Place.y;
  return r;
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
  int x0 = PictureWidth, x1 = -1, y0 = PictureHeight, y1 = -1;
  if (CanvasFresh) {
    SDL_FillRect(Canvas, nullptr, 0xFF000000u);
    x0 = y0 = 0;
    x1 = PictureWidth - 1;
    y1 = PictureHeight - 1;
  } else {
    for (int y = 0; y < PictureHeight; ++y) {
      const uint8_t* now = Dots.Dots[y];
      const uint8_t* was = DrawnDots.Dots[y];
      if (std::memcmp(now, was, PictureWidth) == 0) continue;
      y0 = std::min(y0, y);
      y1 = y;
      int left = 0, right = PictureWidth - 1;
      while (now[left] == was[left]) ++left;
      while (now[right] == was[right]) --right;
      x0 = std::min(x0, left);
      x1 = std::max(x1, right);
    }
    if (y1 < 0) return;
  }
  SDL_Rect drawn = Scale(x0, y0, x1, y1);
  std::memcpy(&DrawnDots, &Dots, sizeof Dots);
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
  ComposePicture(ShownVideo, ShownState, frame, Glyphs, Dots);
  DrawnFrame = frame;
  Show();
  if (!ShotsDir.empty() && (ShotCount == 0 || std::memcmp(&Dots, &ShotDots, sizeof Dots) != 0)) {
    std::memcpy(&ShotDots, &Dots, sizeof Dots);
    char name[32];
    std::snprintf(name, sizeof name, "/%05d.png", ShotCount++);
    std::string error;
    WritePng(ShotsDir + name, Dots, error);  // a shot that cannot be written is skipped
  }
}

// When the blink or cursor phase next changes after the drawn frame.
Instant NextPhaseChange() {
  return FrameStart((DrawnFrame / BlinkStepFrames + 1) * BlinkStepFrames);
}

void StopHolding() {
  HeldCode = SDL_SCANCODE_UNKNOWN;
  HeldKnown = false;
  AwaitText = false;
}

void Hold(SDL_Scancode code, const KeyEvent& key) {
  HeldCode = code;
  HeldKey = key;
  HeldKnown = true;
  NextRepeat = FrontNow() + static_cast<Instant>(Bios.TypematicDelayMs) * 1000;
}

void Press(const SDL_KeyboardEvent& press) {
  if (press.repeat) {
    // The desktop's own repeat; ours runs at the BIOS rate.
    DropText = true;
    return;
  }
  DropText = false;
  StopHolding();
  KeyEvent key;
  if (WindowKey(press.keysym.sym, press.keysym.mod, key)) {
    Queue.push_back(key);
    if (!key.Break) Hold(press.keysym.scancode, key);
    // Alt and Ctrl with a letter may still send its text.
    DropText = (press.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    return;
  }
  HeldCode = press.keysym.scancode;
  AwaitText = true;
}

void Text(const char* utf8) {
  if (DropText) {
    DropText = false;
    return;
  }
  std::string_view text(utf8);
  int count = 0;
  KeyEvent last;
  for (size_t i = 0; i < text.size();) {
    int byte = UnicodeToCp437(NextUtf8(text, i));
    if (byte <= 0) continue;
    last = KeyEvent{static_cast<uint8_t>(byte), 0, false};
    Queue.push_back(last);
    ++count;
  }
  if (AwaitText && count == 1) Hold(HeldCode, last);
  AwaitText = false;
}

void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      Queue.push_back(KeyEvent{0, 0, true});
      break;
    case SDL_KEYDOWN:
      Press(event.key);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == HeldCode) StopHolding();
      break;
    case SDL_TEXTINPUT:
      Text(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) StopHolding();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (HaveShown) Refresh();
      }
      break;
  }
}

// Repeats of the held key that fell due by now; a busy program finds at most a
// keyboard buffer's worth waiting, as the BIOS would have kept.
void Repeat(Instant now) {
  if (!HeldKnown || Bios.TypematicRate <= 0) return;
  Instant period = 1000000 / Bios.TypematicRate;
  int added = 0;
  while (now >= NextRepeat && added < static_cast<int>(KeyBufferKeys)) {
    Queue.push_back(HeldKey);
    NextRepeat += period;
    ++added;
  }
  if (now >= NextRepeat) NextRepeat = now + period;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "zelview-window: %s\n", line.c_str());
}

}  // namespace

Instant FrontNow() {
  return MonotonicMicros();
}

bool FrontOpen() {
  if (Open) return true;
  std::fflush(stdout);
  const char* font_setting = std::getenv("ZELVIEW_FONT");
  std::string font_path = font_setting && *font_setting ? font_setting : DefaultFontPath;
  int missing = 0;
  std::string why;
  if (!LoadFont(font_path, Glyphs, missing, why)) {
    Say("cannot use the console font '" + font_path + "': " + why +
        " (install the package console-data, or name a font in ZELVIEW_FONT)");
    return false;
  }
  if (missing > 0) {
    Say("the font '" + font_path + "' has no glyph for " + std::to_string(missing) +
        " of the 256 characters; they show blank");
  }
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
    multiple = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      for (int m = 3; m > 1; --m) {
        int w, h;
        ShapeFor(m, w, h);
        if (w <= usable.w && h <= usable.h) {
          multiple = m;
          break;
        }
      }
    }
  }
  int width, height;
  ShapeFor(multiple, width, height);
  Window = SDL_CreateWindow("zelview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                            height, SDL_WINDOW_RESIZABLE);
  if (!Window || !PrepareCanvas()) {
    Say(std::string("no window can be opened: ") + SDL_GetError());
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
    SDL_Quit();
    return false;
  }
  for (int c = 0; c < 16; ++c) {
    Colours[c] = 0xFF000000u | static_cast<uint32_t>(VgaPalette[c][0]) << 16 |
                 static_cast<uint32_t>(VgaPalette[c][1]) << 8 | VgaPalette[c][2];
  }
  SDL_StartTextInput();
  Open = true;
  return true;
}

void FrontPresent(const Frame& frame) {
  if (!Open) return;
  std::memcpy(ShownVideo, VideoMemory, VideoBytes);
  ShownState = frame;
  HaveShown = true;
  Blinks = PictureBlinks(ShownVideo, ShownState);
  Instant now = FrontNow();
  Draw(FrameAt(now));
  if (FrameLog) std::fprintf(FrameLog, "%lld\n", static_cast<long long>(FrontNow()));
}

bool FrontReadKey(KeyEvent& key, Instant deadline) {
  for (;;) {
    if (InterruptPending) {
      InterruptPending = 0;
      key = KeyEvent{0, 0, true};
      return true;
    }
    if (Open) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) Handle(event);
      Instant now = FrontNow();
      Repeat(now);
      if (Blinks && now >= NextPhaseChange()) Draw(FrameAt(now));
    }
    if (!Queue.empty()) {
      key = Queue.front();
      Queue.pop_front();
      return true;
    }
    Instant now = FrontNow();
    if (now >= deadline) return false;
    Instant wake = deadline;
    if (Open && HeldKnown) wake = std::min(wake, NextRepeat);
    if (Open && Blinks) wake = std::min(wake, NextPhaseChange());
    // Never wait unbounded, so a SIGINT is seen even if the wait does not return for it.
    wake = std::min(wake, now + 500000);
    Instant left = wake - now;
    if (Open && left >= 2000) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000) - 1)) Handle(event);
    } else if (left > 0) {
      // The last part of a wait is slept to the microsecond, so frames keep their pace.
      timespec pause{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
      nanosleep(&pause, nullptr);
    }
  }
}

void FrontTeletype(uint8_t ch, uint8_t) {
  // Before the window opens (the title banner, the fatal messages) the launching
  // terminal gets the text, without colours.
  std::string out;
  switch (ch) {
    case 13:
      out = "\r";
      break;
    case 10:
      out = "\n";
      break;
    case 8:
      out = "\b";
      break;
    case 7:
      return;
    default:
      AppendCp437Utf8(out, ch);
  }
  std::fwrite(out.data(), 1, out.size(), isatty(1) ? stdout : stderr);
}

// The bell: a short square wave like the PC speaker's, on the sound device if there
// is one (opened at the first bell; silence where none opens). Bells closer together
// than the tone itself make one tone, as the speaker did.
void FrontBeep() {
  static SDL_AudioDeviceID device = 0;
  static bool tried = false;
  static Instant last = -BeepMicros;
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
  Instant now = FrontNow();
  if (!device || now - last < BeepMicros) return;
  last = now;
  constexpr int Rate = 22050, Hertz = 880, Samples = Rate * BeepMicros / 1000000;
  static int16_t tone[Samples];
  for (int i = 0; i < Samples; ++i) tone[i] = (i * 2 * Hertz / Rate) % 2 ? 6000 : -6000;
  SDL_QueueAudio(device, tone, sizeof tone);
}

void FrontClose(const Frame*) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!Open) return;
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
