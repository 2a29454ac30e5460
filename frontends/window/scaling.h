// The window's scaling of the 720x400 picture: its shape on the window (4:3 or square
// dots), where it sits, which source dots each window pixel shows, and which dots
// changed between two pictures. Pure, so the tests check it without a window.
//
// "Sharp" scaling: the picture is enlarged by the whole multiple just above the output
// size with hard edges, then brought to the output size smoothly, so only the dots at a
// seam are blended and the glyphs stay crisp at any size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster.h"

struct Area {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The size the picture takes on the window for its shape: 720 by 540 per multiple at
// 4:3, 720 by 400 with square dots.
void ShapeFor(int multiple, bool square, int& width, int& height);

// The largest of 3 and 2 whose window fits a desktop of usable_w by usable_h, else 1.
int FittingMultiple(int usable_w, int usable_h, bool square);

// The largest part of a w by h window with the picture's shape, centred; with square
// dots, whole multiples where they fit.
Area Placement(int w, int h, bool square);

// One axis of the scaling: output position o shows source dot A[o], blended with B[o]
// by Weight[o]/256.
struct Axis {
  std::vector<int> A, B, Weight;  // both never decrease along the axis
};
void PrepareAxis(Axis& axis, int out, int source);

// The output positions that show any of source dots first-last: [from, to).
void Span(const Axis& axis, int first, int last, int& from, int& to);

// a blended towards b by weight/256, channel by channel (ARGB, alpha opaque).
uint32_t Mix(uint32_t a, uint32_t b, int weight);

// Where the picture goes on a canvas and the mapping of each axis.
struct Scaling {
  Area Place;
  Axis Columns, Rows;
};
void PrepareScaling(Scaling& scaling, int canvas_w, int canvas_h, bool square);

// Scales the dots of source columns x0-x1 and rows y0-y1 onto the canvas (ARGB pixels,
// pitch bytes a row) in the given colours; returns the canvas area drawn.
Area ScaleDots(const Scaling& scaling, const Picture& dots, const uint32_t colours[16],
               uint8_t* canvas, int pitch, int x0, int y0, int x1, int y1);

// The smallest rectangle of dots (columns x0-x1, rows y0-y1) that differ between now and
// was; false when none does.
bool ChangedDots(const Picture& now, const Picture& was, int& x0, int& y0, int& x1, int& y1);
