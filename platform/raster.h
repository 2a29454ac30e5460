// The picture a VGA adapter scans out in 80x25 text mode: 720x400 dots, 9x16 per cell,
// drawn from video memory and the controller's state in a Frame. Pure, so the window
// shows exactly what the tests and the screenshots compute.
#pragma once

#include <cstdint>

#include "platform/compose.h"
#include "platform/palette.h"

inline constexpr int CellWidth = 9;
inline constexpr int CellHeight = ScanLinesPerRow;
inline constexpr int PictureWidth = ScreenCols * CellWidth;    // 720
inline constexpr int PictureHeight = ScreenRows * CellHeight;  // 400

// The character generator: 16 rows of 8 dots for each code page 437 byte, the leftmost
// dot in bit 7.
struct Font {
  uint8_t Glyphs[256][CellHeight] = {};
};

// One colour number (0-15) per dot.
struct Picture {
  uint8_t Dots[PictureHeight][PictureWidth];
};

// Picture dots are colour numbers of the one palette (platform/palette.h).

// Blink and the cursor run off the frame counter: the cursor is on for 8 frames and off
// for 8, blinking characters are shown for 16 frames and hidden for 16. So the picture
// can only change with the counter every BlinkStepFrames frames.
inline constexpr int BlinkStepFrames = 8;
bool CursorPhaseOn(int64_t frame);
bool BlinkPhaseOn(int64_t frame);

// The scan lines (0-15) of a cell the cursor covers for the controller's cursor start
// register (bits 0-4 the first line, bit 5 off) and end register (bits 0-4 the last
// line). False when no line shows.
bool CursorLines(uint8_t start, uint8_t end, int& first, int& last);

// Draws the picture of state over video (VideoBytes bytes of cells) in display frame
// number frame.
void ComposePicture(const uint8_t* video, const Frame& state, int64_t frame, const Font& font,
                    Picture& out);

// Whether the picture can change with the frame counter alone: a visible cursor or a
// blinking cell on the screen. A window that shows a still picture needs no redraws.
bool PictureBlinks(const uint8_t* video, const Frame& state);

// What a picture front end last presented (the video memory and controller state of that
// frame) and the dots drawn from it for one display frame.
struct ShownPicture {
  uint8_t Video[VideoBytes];
  Frame State;
  bool Blinks = false;     // the picture changes with the frame counter alone
  int64_t DrawnFrame = 0;  // the frame counter Dots were drawn for
  Picture Dots;
};

// Keeps a presented frame over a copy of video (VideoBytes bytes of cells).
void TakeShown(ShownPicture& shown, const uint8_t* video, const Frame& frame);

// Draws what is shown for display frame number frame into shown.Dots.
void DrawShown(ShownPicture& shown, int64_t frame, const Font& font);

// The display frame at which the blink or cursor phase next changes after the drawn one.
int64_t NextPhaseFrame(const ShownPicture& shown);
