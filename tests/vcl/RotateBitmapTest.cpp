// Turning bitmaps: quarter and half turns put every pixel at its turned
// place, a tiny angle leaves a copy, four quarter turns give the original
// back, corners outside a slanted source take the source's bottom-left
// colour, and the direction between two points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "vcl/RotateBitmap.h"

namespace {

constexpr double Pi = std::numbers::pi;

// A bitmap whose every pixel is distinct: red follows x, green y.
std::unique_ptr<TBitmap> Pattern(int32_t w, int32_t h) {
  auto b = std::make_unique<TBitmap>(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b->Canvas()->SetPixel(x, y, RGB(uint8_t(5 * x), uint8_t(5 * y), 77));
  return b;
}

bool SamePixels(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

} // namespace

TEST(RotateBitmap, QuarterAndHalfTurnsPutEachPixelAtItsTurnedPlace) {
  struct Row {
    double angle;
    int32_t w, h; // the turned size of a 40 x 20 source
    // The source pixel that lands at (x, y) of the 40 x 20 source turned.
    TPoint (*from)(int32_t x, int32_t y);
  };
  // A positive quarter turn is anticlockwise as seen on the screen: the
  // source's top row becomes the left column, read from the bottom up.
  const Row rows[] = {
      {Pi / 2, 20, 40, [](int32_t x, int32_t y) { return Point(39 - y, x); }},
      {-Pi / 2, 20, 40, [](int32_t x, int32_t y) { return Point(y, 19 - x); }},
      {3 * Pi / 2, 20, 40, [](int32_t x, int32_t y) { return Point(y, 19 - x); }},
      {Pi, 40, 20, [](int32_t x, int32_t y) { return Point(39 - x, 19 - y); }},
  };
  auto src = Pattern(40, 20);
  for (const Row& r : rows) {
    TBitmap dst;
    TPoint centre;
    RotateBitmap(src.get(), &dst, Point(20, 10), centre, r.angle);
    ASSERT_EQ(dst.Width(), r.w) << r.angle;
    ASSERT_EQ(dst.Height(), r.h) << r.angle;
    int wrong = 0;
    for (int32_t y = 0; y < r.h; ++y)
      for (int32_t x = 0; x < r.w; ++x) {
        const TPoint p = r.from(x, y);
        if (dst.Pixel(x, y) != src->Pixel(p.X, p.Y)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << r.angle;
    // The source's middle stays in the middle.
    EXPECT_EQ(centre, Point(r.w / 2, r.h / 2)) << r.angle;
  }
}

TEST(RotateBitmap, ATinyAngleLeavesACopy) {
  auto src = Pattern(40, 20);
  TBitmap dst(3, 3);
  TPoint centre;
  RotateBitmap(src.get(), &dst, Point(30, 10), centre, 0.01); // 0.01 x 40 is below 1
  EXPECT_TRUE(SamePixels(dst, *src));
  EXPECT_EQ(centre, Point(30, 10));
}

TEST(RotateBitmap, FourQuarterTurnsGiveTheOriginalBack) {
  for (TSize size : {TSize{40, 20}, TSize{7, 4}, TSize{9, 9}, TSize{1, 6}})
    for (double quarter : {Pi / 2, 2 * Pi - Pi / 2}) {
      auto src = Pattern(size.cx, size.cy);
      TBitmap turned;
      turned.Assign(src.get());
      TPoint centre;
      for (int i = 0; i < 4; ++i) // in place: source and destination are one
        RotateBitmap(&turned, &turned, Point(0, 0), centre, quarter);
      EXPECT_TRUE(SamePixels(turned, *src)) << size.cx << "x" << size.cy << " by " << quarter;
    }
}

TEST(RotateBitmap, CornersOutsideTheSourceTakeItsBottomLeftColour) {
  auto src = Pattern(10, 10);
  TBitmap dst;
  TPoint centre;
  RotateBitmap(src.get(), &dst, Point(5, 5), centre, Pi / 4);
  // 10 sin 45 + 10 cos 45, each rounded: 7 + 7.
  ASSERT_EQ(dst.Width(), 14);
  ASSERT_EQ(dst.Height(), 14);
  const TColor bottomLeft = src->Pixel(0, 9);
  for (TPoint p : {Point(0, 0), Point(13, 0), Point(0, 13), Point(13, 13)})
    EXPECT_EQ(dst.Pixel(p.X, p.Y), bottomLeft) << p.X << "," << p.Y;
  // The middle of the turned square shows the middle of the source.
  const TColor mid = dst.Pixel(7, 7);
  bool fromMiddle = false;
  for (TPoint p : {Point(4, 4), Point(4, 5), Point(5, 4), Point(5, 5)})
    fromMiddle = fromMiddle || src->Pixel(p.X, p.Y) == mid;
  EXPECT_TRUE(fromMiddle);
}

TEST(RotateBitmap, AnOffCentrePointTurnsWithTheBitmap) {
  auto src = Pattern(40, 20);
  TBitmap dst;
  TPoint centre;
  // 10 pixels right of the middle; after an anticlockwise quarter turn 10
  // pixels above the middle of the 20 x 40 result.
  RotateBitmap(src.get(), &dst, Point(30, 10), centre, Pi / 2);
  EXPECT_EQ(centre, Point(10, 10));
  // Half a turn: 10 pixels left of the middle.
  RotateBitmap(src.get(), &dst, Point(30, 10), centre, Pi);
  EXPECT_EQ(centre, Point(10, 10));
}

TEST(DirectionVector, UnitDirectionAndDistance) {
  struct Row {
    TPoint p1, p2;
    double u, v, d;
  };
  const Row rows[] = {
      {{0, 0}, {3, 4}, 0.8, 0.6, 5}, // u follows y, v follows x
      {{10, 10}, {10, 8}, -1, 0, 2},    {{5, 5}, {6, 5}, 0, 1, 1},
      {{5, 5}, {5, 5}, 0, 1, 0}, // closer than a pixel: (0, 1)
      {{-3, 0}, {0, -4}, -0.8, 0.6, 5},
  };
  for (const Row& r : rows) {
    const TDirectionVector dv = DirectionVector(r.p1, r.p2);
    EXPECT_DOUBLE_EQ(dv.U, r.u);
    EXPECT_DOUBLE_EQ(dv.V, r.v);
    EXPECT_DOUBLE_EQ(dv.Dist, r.d);
  }
}

TEST(RotateBitmap, PixelsMoveWholeWithTheirTransparency) {
  auto src = Pattern(4, 2);
  src->ScanLine(0)[0] = 0x00000000; // clear
  src->ScanLine(1)[3] = 0x80400000; // half-covered dark red
  src->PixelsChanged();
  TBitmap dst;
  TPoint centre;
  RotateBitmap(src.get(), &dst, Point(2, 1), centre, Pi / 2);
  ASSERT_EQ(dst.Width(), 2);
  ASSERT_EQ(dst.Height(), 4);
  // (x, y) of the source lands at (y, 3 - x).
  EXPECT_EQ(dst.ScanLine(3)[0], 0x00000000u);
  EXPECT_EQ(dst.ScanLine(0)[1], 0x80400000u);
}
