#include "vcl/RotateBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Rounding to the nearest integer, halves to even.
int32_t RoundEven(long double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

TDirectionVector DirectionVector(TPoint P1, TPoint P2) {
  const double dx = double(P2.X) - P1.X;
  const double dy = double(P2.Y) - P1.Y;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d < 1) return {0, 1, d};
  return {dy / d, dx / d, d};
}

void RotateBitmap(TBitmap* Source, TBitmap* Dest, TPoint Centre, TPoint& NewCentre, double Angle) {
  if (!Source || !Dest) return;
  const int32_t W = Source->Width(), H = Source->Height();
  // The source's pixels are kept apart: Dest may be Source itself.
  std::vector<uint32_t> src(size_t(W) * size_t(H));
  for (int32_t y = 0; y < H; ++y)
    std::copy_n(Source->ScanLine(y), W, src.begin() + ptrdiff_t(y) * W);
  if (Dest != Source) Dest->Assign(Source);

  // Sine and cosine are taken at single precision, as the sizes and the
  // sampling below were laid out for.
  const float s = static_cast<float>(std::sin(Angle));
  const float c = static_cast<float>(std::cos(Angle));
  const long double ls = s, lc = c;
  const int32_t W2 = std::abs(RoundEven(H * ls)) + std::abs(RoundEven(W * lc));
  const int32_t H2 = std::abs(RoundEven(W * ls)) + std::abs(RoundEven(H * lc));

  if (std::fabs(Angle) * std::max(W, H) > 1 && W > 0 && H > 0) {
    Dest->SetSize(W2, H2);
    const uint32_t outside = src[size_t(H - 1) * W];
    // Each destination pixel's centre on the doubled grid (2x - W2 + 1),
    // turned back into the source; visited from the last row and column.
    for (int32_t y = H2 - 1; y >= 0; --y) {
      uint32_t* row = Dest->ScanLine(y);
      const long double Y = 2 * y - H2 + 1;
      for (int32_t x = W2 - 1; x >= 0; --x) {
        const long double X = 2 * x - W2 + 1;
        const int32_t sx = (RoundEven(X * lc - Y * ls) + W - 1) / 2;
        const int32_t sy = (RoundEven(X * ls + Y * lc) + H - 1) / 2;
        const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
        row[x] = inside ? src[size_t(sy) * W + sx] : outside;
      }
    }
    Dest->PixelsChanged();
  }

  const TDirectionVector dv = DirectionVector(Point(W / 2, H / 2), Centre);
  NewCentre.X = RoundEven((lc * dv.V - ls * dv.U) * dv.Dist) + W2 / 2;
  NewCentre.Y = H2 / 2 - RoundEven((ls * dv.V + lc * dv.U) * dv.Dist);
}
