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
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "frontends/window/keymap.h"
#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/pc.h"
#include "platform/png.h"
#include "platform/raster.h"

namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Source = nullptr;  // the 720x400 picture
SDL_Texture* Sharp = nullptr;   // the picture enlarged by whole multiples
int SharpWidth = 0, SharpHeight = 0;
bool Open = false;
bool Square = false;  // ZELVIEW_ASPECT=1:1

Font Glyphs;
uint8_t ShownVideo[VideoBytes];  // video memory as the last presented frame had it
Frame ShownState;
bool HaveShown = false;
Picture Dots;
uint32_t Argb[PictureHeight * PictureWidth];
int64_t DrawnFrame = 0;  // the frame counter the picture on the window was drawn for
bool Blinks = false;     // the picture changes with the frame counter alone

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

std::string ShotsDir;
int ShotCount = 0;
std::string LastShot;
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

// The largest part of the window with the picture's shape, centred.
SDL_Rect Placement() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(Renderer, &w, &h);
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
  // Whole multiples of the picture where they fit: square dots at every scale.
  if (Square && r.w >= PictureWidth) {
    int multiple = std::min(r.w / PictureWidth, r.h / PictureHeight);
    r.w = PictureWidth * multiple;
    r.h = PictureHeight * multiple;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

// The intermediate picture for a placement: the whole multiples just above it.
bool PrepareSharp(const SDL_Rect& place) {
  int w = PictureWidth * std::max(1, (place.w + PictureWidth - 1) / PictureWidth);
  int h = PictureHeight * std::max(1, (place.h + PictureHeight - 1) / PictureHeight);
  if (Sharp && w == SharpWidth && h == SharpHeight) return true;
  if (Sharp) SDL_DestroyTexture(Sharp);
  Sharp = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!Sharp) return false;
  SDL_SetTextureScaleMode(Sharp, SDL_ScaleModeLinear);
  SharpWidth = w;
  SharpHeight = h;
  return true;
}

// Shows the last drawn picture on the window.
void Show() {
  SDL_Rect place = Placement();
  SDL_SetRenderTarget(Renderer, nullptr);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  bool exact = place.w % PictureWidth == 0 && place.h % PictureHeight == 0;
  if (!exact && PrepareSharp(place) && SDL_SetRenderTarget(Renderer, Sharp) == 0) {
    SDL_RenderCopy(Renderer, Source, nullptr, nullptr);
    SDL_SetRenderTarget(Renderer, nullptr);
    SDL_RenderCopy(Renderer, Sharp, nullptr, &place);
  } else {
    SDL_SetRenderTarget(Renderer, nullptr);
    SDL_RenderCopy(Renderer, Source, nullptr, &place);
  }
  SDL_RenderPresent(Renderer);
}

// Draws the shown state for display frame number frame and puts it on the window.
void Draw(int64_t frame) {
  ComposePicture(ShownVideo, ShownState, frame, Glyphs, Dots);
  DrawnFrame = frame;
  uint32_t palette[16];
  for (int c = 0; c < 16; ++c) {
    palette[c] = 0xFF000000u | static_cast<uint32_t>(VgaPalette[c][0]) << 16 |
                 static_cast<uint32_t>(VgaPalette[c][1]) << 8 | VgaPalette[c][2];
  }
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) Argb[y * PictureWidth + x] = palette[Dots.Dots[y][x]];
  }
  SDL_UpdateTexture(Source, nullptr, Argb, PictureWidth * 4);
  Show();
  if (!ShotsDir.empty()) {
    std::string png = EncodePng(Dots);
    if (png != LastShot) {
      LastShot = png;
      char name[32];
      std::snprintf(name, sizeof name, "/%05d.png", ShotCount++);
      if (std::FILE* f = std::fopen((ShotsDir + name).c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
      }
    }
  }
}

// When the blink or cursor phase next changes after the drawn frame.
Instant NextPhaseChange() {
  return FrameStart((DrawnFrame / 8 + 1) * 8);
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
  std::string text(utf8);
  size_t i = 0;
  int count = 0;
  KeyEvent last;
  while (i < text.size()) {
    // Decode one character.
    uint8_t c = static_cast<uint8_t>(text[i++]);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t u = more == 0 ? c : c & (0x3F >> more);
    for (; more > 0 && i < text.size(); --more) u = u << 6 | (text[i++] & 0x3F);
    int byte = UnicodeToCp437(u);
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
        if (HaveShown) Show();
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
  while (now >= NextRepeat && added < 15) {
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
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Instant>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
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
  if (Window) {
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, 0);
  }
  if (Renderer) {
    Source = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               PictureWidth, PictureHeight);
  }
  if (!Source) {
    Say(std::string("no window can be opened: ") + SDL_GetError());
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Renderer = nullptr;
    Window = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_SetTextureScaleMode(Source, SDL_ScaleModeNearest);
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

void FrontBeep() {}

void FrontClose(const Frame*) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!Open) return;
  Open = false;
  if (FrameLog) std::fclose(FrameLog);
  FrameLog = nullptr;
  if (Sharp) SDL_DestroyTexture(Sharp);
  SDL_DestroyTexture(Source);
  SDL_DestroyRenderer(Renderer);
  SDL_DestroyWindow(Window);
  Sharp = Source = nullptr;
  Renderer = nullptr;
  Window = nullptr;
  SDL_Quit();
}

void FrontStdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
