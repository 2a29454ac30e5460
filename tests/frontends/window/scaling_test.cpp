// The window's scaling: the picture's shape and place on the window, the axes' mapping
// with hard edges at whole multiples, the span a changed dot touches at any size, and
// the changed rectangle between two pictures.
#include "frontends/window/scaling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(WindowScaling, ShapeMultipleAndPlacement) {
  int w, h;
  ShapeFor(2, false, w, h);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 1080);
  ShapeFor(2, true, w, h);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 800);

  struct Fit {
    int W, H;
    bool Square;
    int Multiple;
  };
  for (const Fit& f :
       {Fit{2560, 1600, false, 2}, Fit{2560, 1700, false, 3}, Fit{1920, 1080, false, 2},
        Fit{1024, 768, false, 1}, Fit{1920, 1080, true, 2}, Fit{2200, 1200, true, 3}}) {
    EXPECT_EQ(FittingMultiple(f.W, f.H, f.Square), f.Multiple) << f.W << "x" << f.H;
  }

  struct Place {
    int W, H;
    bool Square;
    Area Want;
  };
  for (const Place& p : {
           Place{800, 600, false, {0, 0, 800, 600}},
           Place{1000, 600, false, {100, 0, 800, 600}},  // centred across
           Place{800, 900, false, {0, 150, 800, 600}},   // centred down
           Place{1500, 900, true, {30, 50, 1440, 800}},  // whole multiples with square dots
           Place{700, 500, true, {0, 56, 700, 388}},     // smaller than one multiple
           Place{1, 1, false, {0, 0, 1, 1}},
       }) {
    Area got = Placement(p.W, p.H, p.Square);
    EXPECT_EQ(got.X, p.Want.X) << p.W << "x" << p.H;
    EXPECT_EQ(got.Y, p.Want.Y) << p.W << "x" << p.H;
    EXPECT_EQ(got.W, p.Want.W) << p.W << "x" << p.H;
    EXPECT_EQ(got.H, p.Want.H) << p.W << "x" << p.H;
  }
}

TEST(WindowScaling, AxesAreHardAtWholeMultiplesAndBlendOnlyAtSeams) {
  Axis axis;
  PrepareAxis(axis, 1440, 720);
  for (int o = 0; o < 1440; ++o) {
    EXPECT_EQ(axis.A[o], o / 2) << o;
    EXPECT_EQ(axis.Weight[o], 0) << o;
  }
  for (int out : {300, 719, 721, 1000, 2000}) {
    PrepareAxis(axis, out, 720);
    int blended = 0;
    for (int o = 0; o < out; ++o) {
      ASSERT_LE(axis.A[o], axis.B[o]);
      ASSERT_LE(axis.B[o], axis.A[o] + 1);
      ASSERT_LT(axis.B[o], 720);
      if (o > 0) {
        ASSERT_LE(axis.A[o - 1], axis.A[o]);
        ASSERT_LE(axis.B[o - 1], axis.B[o]);
      }
      if (axis.A[o] == axis.B[o]) {
        EXPECT_EQ(axis.Weight[o], 0);
      }
      blended += axis.Weight[o] != 0;
    }
    // Enlarged with hard edges first: a blend only where one source dot meets the
    // next, at most once for each such seam.
    EXPECT_LE(blended, 719) << out;
  }
}

TEST(WindowScaling, SpanCoversExactlyThePositionsShowingTheDots) {
  Axis axis;
  for (int out : {200, 400, 555, 720, 1000, 2160}) {
    PrepareAxis(axis, out, 720);
    for (int first : {0, 1, 7, 359, 718, 719}) {
      for (int last : {first, first + 1, first + 40}) {
        if (last >= 720) continue;
        int from, to;
        Span(axis, first, last, from, to);
        ASSERT_LE(0, from);
        ASSERT_LE(from, to);  // never a negative width, even for a dot no position shows
        ASSERT_LE(to, out);
        for (int o = 0; o < out; ++o) {
          bool shows = axis.B[o] >= first && axis.A[o] <= last;
          EXPECT_EQ(shows, o >= from && o < to) << out << " " << first << "-" << last << " " << o;
        }
      }
    }
  }
}

TEST(WindowScaling, DotsScaleOntoTheCanvasInTheirColours) {
  EXPECT_EQ(Mix(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
  EXPECT_EQ(Mix(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
  EXPECT_EQ(Mix(0xFF102030u, 0xFF102030u, 77), 0xFF102030u);

  auto dots = std::make_unique<Picture>();
  std::memset(dots->Dots, 1, sizeof dots->Dots);
  dots->Dots[7][5] = 14;
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = 0xFF000000u | static_cast<uint32_t>(c);
  Scaling scaling;
  const int w = 1500, h = 900;  // square dots at 2x, placed at (30, 50)
  PrepareScaling(scaling, w, h, true);
  std::vector<uint32_t> canvas(static_cast<size_t>(w) * h, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(canvas.data());
  // The dot at (5, 7) becomes the 2x2 block at (40, 64) of the window; the area drawn
  // holds it and may take in a neighbour that a position blends with at no weight.
  Area drawn = ScaleDots(scaling, *dots, colours, bytes, w * 4, 5, 7, 5, 7);
  EXPECT_LE(drawn.X, 40);
  EXPECT_LE(drawn.Y, 64);
  EXPECT_GE(drawn.X + drawn.W, 42);
  EXPECT_GE(drawn.Y + drawn.H, 66);
  EXPECT_LE(drawn.W, 3);
  EXPECT_LE(drawn.H, 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool block = x >= 40 && x < 42 && y >= 64 && y < 66;
      bool inside = x >= drawn.X && x < drawn.X + drawn.W && y >= drawn.Y && y < drawn.Y + drawn.H;
      uint32_t want = block ? 0xFF00000Eu : inside ? 0xFF000001u : 0u;
      ASSERT_EQ(canvas[y * w + x], want) << x << "," << y;
    }
  }
  drawn =
      ScaleDots(scaling, *dots, colours, bytes, w * 4, 0, 0, PictureWidth - 1, PictureHeight - 1);
  EXPECT_EQ(drawn.X, 30);
  EXPECT_EQ(drawn.W, 1440);
  EXPECT_EQ(drawn.H, 800);
  EXPECT_EQ(canvas[(50 + 799) * w + 30 + 1439], 0xFF000001u);
  EXPECT_EQ(canvas[49 * w + 30], 0u);  // the border is left alone
}

TEST(WindowScaling, ChangedDotsFindsTheSmallestRectangle) {
  auto now = std::make_unique<Picture>();
  auto was = std::make_unique<Picture>();
  std::memset(now->Dots, 0, sizeof now->Dots);
  std::memset(was->Dots, 0, sizeof was->Dots);
  int x0, y0, x1, y1;
  EXPECT_FALSE(ChangedDots(*now, *was, x0, y0, x1, y1));
  now->Dots[390][3] = 4;
  now->Dots[4][700] = 9;
  ASSERT_TRUE(ChangedDots(*now, *was, x0, y0, x1, y1));
  EXPECT_EQ(x0, 3);
  EXPECT_EQ(y0, 4);
  EXPECT_EQ(x1, 700);
  EXPECT_EQ(y1, 390);
  now->Dots[0][0] = 1;
  now->Dots[PictureHeight - 1][PictureWidth - 1] = 1;
  ASSERT_TRUE(ChangedDots(*now, *was, x0, y0, x1, y1));
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(x1, PictureWidth - 1);
  EXPECT_EQ(y1, PictureHeight - 1);
}

}  // namespace
