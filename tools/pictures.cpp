// pictures: the README's screenshots, drawn by the same dot composition the window
// uses, from runs of the real program on the headless front end with scripted keys.
//
//   pictures PACK_DIR OUT_DIR
//
// writes lister.png, viewer.png, dialog.png, infopage.png (mid-glide) and exit.png
// (mid-sweep) into OUT_DIR. The font is ZELVIEW_FONT or the default console font.
// Every picture is one whose dots do not depend on the blink phase at which it is
// taken, or is taken with the cursor shown, so the files only change when the program
// does; the window's smoke test finds the same bytes among the window's own pictures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "platform/curdir.h"
#include "platform/font.h"
#include "platform/pc.h"
#include "platform/png.h"
#include "platform/run.h"
#include "shell/program.h"

namespace {

Font Glyphs;
std::string OutDir;
bool Failed = false;

struct Step {
  const char* Keys;  // plain bytes
  uint8_t Scan;      // or one extended key
};

void Script(const std::vector<Step>& steps) {
  HeadlessReset();
  for (const Step& s : steps) {
    if (s.Keys) {
      ScriptKeys(s.Keys);
    } else {
      ScriptExtended(s.Scan);
    }
  }
}

void Save(const char* name, const Frame& state, int64_t frame) {
  auto picture = std::make_unique<Picture>();
  ComposePicture(VideoMemory, state, frame, Glyphs, *picture);
  std::string error;
  std::string path = OutDir + "/" + name;
  if (!WritePng(path, *picture, error)) {
    std::fprintf(stderr, "pictures: %s: %s\n", path.c_str(), error.c_str());
    Failed = true;
    return;
  }
  std::printf("%s\n", path.c_str());
}

// The last picture of a run that stopped waiting for a key, with the cursor shown.
void SaveLast(const char* name) {
  Save(name, Headless.Last, 0);
}

// The n-th last presented picture that matches, composed over video memory as the run
// left it (for pictures whose video memory no longer changes: a glide, a sweep).
void SaveFrame(const char* name, const std::function<bool(const Frame&)>& match, int nth) {
  int seen = 0;
  for (size_t i = Headless.Frames.size(); i-- > 0;) {
    if (!match(Headless.Frames[i])) continue;
    if (++seen < nth) continue;
    Save(name, Headless.Frames[i], FrameAt(Headless.FrameTimes[i]));
    return;
  }
  std::fprintf(stderr, "pictures: no picture for %s\n", name);
  Failed = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pictures PACK_DIR OUT_DIR\n");
    return 2;
  }
  // The program runs inside the pack, so the output folder is fixed before going there.
  OutDir = std::filesystem::absolute(argv[2]).string();
  std::string font_path = FontPathFromEnvironment();
  int missing = 0;
  std::string error;
  if (!LoadFont(font_path, Glyphs, missing, error)) {
    std::fprintf(stderr, "pictures: cannot use the console font '%s': %s\n", font_path.c_str(),
                 error.c_str());
    return 1;
  }
  if (int failed = SetCurrentDirectory(argv[1])) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(failed));
    return 1;
  }
  const uint8_t down = 80, pgdn = 81;

  Script({});
  RunProgram(ProgramMain, {});
  SaveLast("lister.png");

  Script({{nullptr, pgdn}, {nullptr, pgdn}, {nullptr, down}});
  RunProgram(ProgramMain, {"TIDES.ZEL"});
  SaveLast("viewer.png");

  Script({{nullptr, pgdn}, {"s", 0}, {"lantern", 0}});
  RunProgram(ProgramMain, {"TIDES.ZEL"});
  SaveLast("dialog.png");

  // The information page half way through its third glide, the title bar below.
  Script({{"\r", 0}, {nullptr, down}, {nullptr, down}, {nullptr, down}});
  RunProgram(ProgramMain, {});
  SaveFrame(
      "infopage.png", [](const Frame& f) { return f.LineCompare == 384 && f.Fine == 8; }, 1);

  // The exit screen with the sweep's line two fifths of the way across.
  Script({{"\x1b", 0}});
  RunProgram(ProgramMain, {"TIDES.ZEL"});
  SaveFrame(
      "exit.png", [](const Frame& f) { return f.Start == 0 && f.LineCompare == 0x3FF; }, 62);
  return Failed ? 1 : 0;
}
