// The window's X errors: see xerrors.cpp.
#pragma once

// Lets the window live through an X error about a window that is already gone; any other
// X error still ends the process as Xlib ends it. Call before SDL opens the display.
void PassXErrorsOfGoneWindows();
