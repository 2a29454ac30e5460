// Xlib ends the process on any X error it is not told to expect. A request that names a
// window gone by the time the server reads it (a race with whoever closed or replaced
// it: the desktop, a tool that sends keys) is no reason to end a run. Xlib is reached
// through the copy SDL loads, so that the window links to nothing SDL does not need.
#include "frontends/window/xerrors.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler XlibHandler = nullptr;

int PassGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return XlibHandler ? XlibHandler(display, error) : 0;
}

}  // namespace

void PassXErrorsOfGoneWindows() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  if (!x11) return;
  auto set = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
  if (set) XlibHandler = set(PassGoneWindows);
}
