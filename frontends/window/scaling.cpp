// The window's scaling: see scaling.h.
#include "frontends/window/scaling.h"

#include <algorithm>
#include <cstring>

// Fits the picture into a canvas and redraws the part of it that changed. PrepareScaling places
// the picture and works out, per axis, which two source dots each output pixel blends and how
// strongly; it must run again when the canvas size or shape changes. ChangedDots finds the box of
// differing dots, and ScaleDots maps that box through the prepared axes and returns the canvas
// area it painted.
void ShapeFor(int multiple, bool square, int& width, int& height) {
  width = PictureWidth * multiple;
  height = (square ? PictureHeight : PictureWidth * 3 / 4) * multiple;
}

// Tries 3, then 2; 1 is returned even when that does not fit. With 720x400 dots and the 4:3 shape,
// a usable 1920x1080 gives 2, which is 1440x1080.
int FittingMultiple(int usable_w, int usable_h, bool square) {
  for (int m = 3; m > 1; --m) {
    int w, h;
    ShapeFor(m, square, w, h);
    if (w <= usable_w && h <= usable_h) return m;
  }
  return 1;
}

Area Placement(int w, int h, bool square) {
  int shape_w, shape_h;
  ShapeFor(1, square, shape_w, shape_h);
  Area r;
  // Compares the proportions by cross-multiplying, in 64 bits so that large sizes do not overflow.
  // The side that runs out first sets the scale.
  if (static_cast<int64_t>(w) * shape_h <= static_cast<int64_t>(h) * shape_w) {
    r.W = w;
    r.H = static_cast<int>(static_cast<int64_t>(w) * shape_h / shape_w);
  } else {
    r.H = h;
    r.W = static_cast<int>(static_cast<int64_t>(h) * shape_w / shape_h);
  }
  // Square dots drop to a whole multiple once the picture fits at full size: a 1600x1000 canvas
  // first gives 1600x888, then 1440x800 at 80, 100.
  if (square && r.W >= PictureWidth && r.H >= PictureHeight) {
    int multiple = std::min(r.W / PictureWidth, r.H / PictureHeight);
    r.W = PictureWidth * multiple;
    r.H = PictureHeight * multiple;
  }
  r.W = std::max(r.W, 1);
  r.H = std::max(r.H, 1);
  r.X = (w - r.W) / 2;
  r.Y = (h - r.H) / 2;
  return r;
}

void PrepareAxis(Axis& axis, int out, int source) {
  // The source is imagined enlarged to the next whole multiple and then sampled down, so blending
  // happens just at dot edges. For 720 dots on 1080 pixels the multiple is 2: pixel 0 is pure dot
  // 0, pixel 1 half dot 0 and half dot 1, pixel 2 pure dot 1.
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

// A and B never decrease, so binary search finds the pixels that touch dots first to last; to is
// one past the end. Pixels that merely blend in a changed dot are included.
void Span(const Axis& axis, int first, int last, int& from, int& to) {
  from = static_cast<int>(std::lower_bound(axis.B.begin(), axis.B.end(), first) - axis.B.begin());
  to = static_cast<int>(std::upper_bound(axis.A.begin(), axis.A.end(), last) - axis.A.begin());
  to = std::max(to, from);
}

// Weight runs from 0 for a to 256 for b: 100 and 200 at 128 give 150. A blended result has its top
// byte set to 255.
uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    int ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
    out |= static_cast<uint32_t>(ca + ((cb - ca) * weight >> 8)) << shift;
  }
  return out;
}

void PrepareScaling(Scaling& scaling, int canvas_w, int canvas_h, bool square) {
  scaling.Place = Placement(canvas_w, canvas_h, square);
  PrepareAxis(scaling.Columns, scaling.Place.W, PictureWidth);
  PrepareAxis(scaling.Rows, scaling.Place.H, PictureHeight);
}

Area ScaleDots(const Scaling& scaling, const Picture& dots, const uint32_t colours[16],
               uint8_t* canvas, int pitch, int x0, int y0, int x1, int y1) {
  const Axis& columns = scaling.Columns;
  const Axis& rows = scaling.Rows;
  const Area& place = scaling.Place;
  Area r;
  int right, lowest;
  Span(columns, x0, x1, r.X, right);
  Span(rows, y0, y1, r.Y, lowest);
  r.W = right - r.X;
  r.H = lowest - r.Y;
  for (int oy = r.Y; oy < r.Y + r.H; ++oy) {
    const uint8_t* top = dots.Dots[rows.A[oy]];
    const uint8_t* bottom = dots.Dots[rows.B[oy]];
    int wy = rows.Weight[oy];
    // pitch counts bytes, while place.X counts four-byte pixels and is added after the cast.
    auto* line = reinterpret_cast<uint32_t*>(canvas + (place.Y + oy) * pitch) + place.X;
    for (int ox = r.X; ox < r.X + r.W; ++ox) {
      int a = columns.A[ox], b = columns.B[ox], wx = columns.Weight[ox];
      uint32_t up = Mix(colours[top[a]], colours[top[b]], wx);
      uint32_t c = wy ? Mix(up, Mix(colours[bottom[a]], colours[bottom[b]], wx), wy) : up;
      line[ox] = c;
    }
  }
  r.X += place.X;
  r.Y += place.Y;
  return r;
}

bool ChangedDots(const Picture& now, const Picture& was, int& x0, int& y0, int& x1, int& y1) {
  x0 = PictureWidth;
  x1 = -1;
  y0 = PictureHeight;
  y1 = -1;
  for (int y = 0; y < PictureHeight; ++y) {
    const uint8_t* a = now.Dots[y];
    const uint8_t* b = was.Dots[y];
    // Past this test the rows differ somewhere, which is what stops the two unbounded scans below.
    if (std::memcmp(a, b, PictureWidth) == 0) continue;
    y0 = std::min(y0, y);
    y1 = y;
    int left = 0, right = PictureWidth - 1;
    while (a[left] == b[left]) ++left;
    while (a[right] == b[right]) --right;
    x0 = std::min(x0, left);
    x1 = std::max(x1, right);
  }
  // With no change the box is left inside out, so the caller must not use it when this is false.
  return y1 >= 0;
}
