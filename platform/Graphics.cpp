/*
 * Draws shapes, text and pictures through Cairo, and loads and saves the pictures. A canvas draws
 * only between Attach and Detach; it keeps origin, scale and clip itself, so that NewContext can
 * rebuild a Cairo context that has failed. Each drawing method asks Context() for that context,
 * cuts its coordinates to a range Cairo can hold, then fills with the brush and strokes with the
 * pen. A bitmap owns one 32-bit surface, and loading, resizing and assigning finish a new surface
 * before AdoptSurface swaps it in and binds the canvas again. A picture holds one graphic, whose
 * class it picks from the file extension, the first bytes or the class of the source.
 */
#include "platform/Graphics.h"
#include "platform/KindCast.h"

#include "platform/CairoApi.h"
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include "platform/Clipbrd.h"
#include "platform/Files.h"
#include "platform/Printers.h"
#include "platform/Startup.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"

// ---- geometry ---------------------------------------------------------------

bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
  // The new rectangle is computed whole before it is stored, so out may be one of the inputs, as
  // in SetClipRect when ClearClipPolygon passes FClip. {0,0,10,10} and {5,5,20,20} give
  // {5,5,10,10}.
  out = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
         std::min(a.Bottom, b.Bottom)};
  if (out.IsEmpty()) {
    // Separate rectangles would leave edges in reversed order; callers get a plain zero rectangle
    // instead.
    out = {};
    return false;
  }
  return true;
}

bool PtInRect(const TRect& r, TPoint p) {
  return r.Contains(p);
}

// ---- colours ------------------------------------------------------------------

namespace {

// The classic light window scheme, as 0x00BBGGRR.
constexpr TColor kScheme[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

struct ColorName {
  TColor Color;
  const char* Name;
};

// Both lookups take the first match from the top, so if two names shared a value, the upper one
// would be the name given back.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

} // namespace

// Turns any colour value into a plain 0x00BBGGRR. The two special values are tested first; a top
// byte of FF then marks an entry of the scheme, so 0xFF00000F gives entry 15, 0xF0F0F0. An index
// past the table gives black, and for other values the top byte is dropped.
TColor ColorToRGB(TColor c) {
  if (c == clNone) return clWhite;
  if (c == clDefault) return kScheme[5];
  uint32_t u = static_cast<uint32_t>(c);
  if ((u & 0xFF000000u) == 0xFF000000u) {
    unsigned index = u & 0xFF;
    return index < std::size(kScheme) ? kScheme[index] : clBlack;
  }
  return static_cast<TColor>(u & 0x00FFFFFFu);
}

bool ColorToIdent(TColor c, std::string& ident) {
  for (const auto& n : kColorNames)
    if (n.Color == c) {
      ident = n.Name;
      return true;
    }
  return false;
}

// Ignores case for ASCII letters and leaves c untouched when the name is unknown.
bool IdentToColor(const std::string& ident, TColor& c) {
  for (const auto& n : kColorNames)
    if (zol::SameTextAscii(n.Name, ident)) {
      c = n.Color;
      return true;
    }
  return false;
}

std::string ColorToString(TColor c) {
  std::string ident;
  if (ColorToIdent(c, ident)) return ident;
  // A colour without a name becomes a dollar sign and eight hex digits, such as $00123456, which
  // StringToColor reads back.
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(c));
  return buf;
}

// Accepts a name, or a decimal or hexadecimal number with an optional sign. The name is compared
// with the text as it stands; only the number is freed of blanks around it.
TColor StringToColor(const std::string& text) {
  TColor c;
  if (IdentToColor(text, c)) return c;
  std::string t = text;
  while (!t.empty() && t.front() == ' ')
    t.erase(t.begin());
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  bool neg = false;
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches empty text as well as a sign or prefix with no digit after it.
  if (i >= t.size()) throw EConvertError("'" + text + "' is not a valid integer value");
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d;
    char ch = t[i];
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      throw EConvertError("'" + text + "' is not a valid integer value");
    v = v * base + d;
    // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
    if (v > 0xFFFFFFFFull) throw EConvertError("'" + text + "' is not a valid integer value");
  }
  uint32_t u = static_cast<uint32_t>(v);
  // A minus sign wraps around in 32 bits: -16777201 becomes 0xFF00000F, a colour of the system
  // scheme.
  return static_cast<TColor>(neg ? 0u - u : u);
}

// ---- font, pen, brush ----------------------------------------------------------

namespace {
int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  // The product is formed in floating point, since two 32-bit factors can exceed an int. Halves
  // are rounded away from zero.
  long double r = static_cast<long double>(a) * b / c;
  return static_cast<int32_t>(std::lround(r));
}
} // namespace

TFont::TFont() = default;

// The setters below call this only when a value really changes, so listeners do not redraw for
// nothing.
void TFont::Changed() {
  if (OnChange) OnChange(this);
}
void TFont::SetName(const std::string& v) {
  // An empty name is ignored, so the font keeps the face it has.
  if (v.empty() || v == FName) return;
  FName = v;
  Changed();
}
// The inverse of SetSize, with rounding: 8 points at 96 pixels per inch are 10.67, stored as
// height -11, and -11 reads back as 8.25, so 8. A positive height, which means the whole cell,
// gives a negative size.
int32_t TFont::Size() const {
  return -MulDivRound(FHeight, 72, FPixelsPerInch);
}
void TFont::SetSize(int32_t points) {
  SetHeight(-MulDivRound(points, FPixelsPerInch, 72));
}
void TFont::SetHeight(int32_t v) {
  if (v == FHeight) return;
  FHeight = v;
  Changed();
}
void TFont::SetStyle(TFontStyles v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TFont::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (v == FPitch) return;
  FPitch = v;
  Changed();
}
void TFont::SetCharset(TFontCharset v) {
  if (v == FCharset) return;
  FCharset = v;
  Changed();
}
void TFont::SetOrientation(int32_t v) {
  if (v == FOrientation) return;
  FOrientation = v;
  Changed();
}
bool TFont::SameAs(const TFont& o) const {
  // Most controls follow the one font their parents follow too.
  if (this == &o) return true;
  // The name last: fonts that differ mostly differ in size or style.
  return FHeight == o.FHeight && FStyle == o.FStyle && FColor == o.FColor && FPitch == o.FPitch &&
         FCharset == o.FCharset && FOrientation == o.FOrientation && FName == o.FName;
}
// Compares just what changes the extents of a text. Fixed-pitch fonts are all drawn with the same
// monospace face, so their names do not matter; colour, underline and strike-out do not either.
bool TFont::SameMeasure(const TFont& o) const {
  const bool fixed = FPitch == fpFixed, otherFixed = o.FPitch == fpFixed;
  return fixed == otherFixed && (fixed || FName == o.FName) && FHeight == o.FHeight &&
         FStyle.Contains(fsBold) == o.FStyle.Contains(fsBold) &&
         FStyle.Contains(fsItalic) == o.FStyle.Contains(fsItalic);
}
void TFont::Assign(TPersistent* Source) {
  if (auto* f = KindCast<TFont>(Source)) {
    if (f == this || SameAs(*f)) return;
    FName = f->FName;
    // At a different resolution the point size is carried over instead of the pixels: height -13
    // at 96 is 10 points, which makes -27 at 192. The target keeps its own resolution.
    FHeight = f->FPixelsPerInch == FPixelsPerInch ? f->FHeight
                                                  : -MulDivRound(f->Size(), FPixelsPerInch, 72);
    FStyle = f->FStyle;
    FColor = f->FColor;
    FPitch = f->FPitch;
    FCharset = f->FCharset;
    FOrientation = f->FOrientation;
    // One notification for the whole copy, not one for each property.
    Changed();
    return;
  }
  // A source of a kind this class does not know is left to the base class.
  TPersistent::Assign(Source);
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}
void TPen::SetWidth(int32_t v) {
  // Negative widths are stored as 0, which StrokePath draws one pixel wide like a width of 1.
  if (v < 0) v = 0;
  if (v == FWidth) return;
  FWidth = v;
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TPen::SetMode(TPenMode v) {
  if (v == FMode) return;
  FMode = v;
  Changed();
}
void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor v) {
  // Choosing a colour makes a clear brush solid again.
  if (v == FColor && FStyle != bsClear) return;
  FColor = v;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}
// Leaves the colour alone; TextRect relies on this when it clears the brush for a moment.
void TBrush::SetStyle(TBrushStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---- canvas -------------------------------------------------------------------

namespace {

constexpr double kPi = std::numbers::pi;
// The largest em size, in pixels, that text is drawn at.
constexpr double kMaxFontSize = 16384;

// Text as Cairo accepts it: UTF-8 (text that is not, such as bytes from an
// old file, is read as Windows-1252, as the system reads such files) ending
// at its first zero character. Cairo refuses anything else for good.
std::string DrawableText(const std::string& text) {
  std::string t = AnsiToUtf8Text(text);
  size_t nul = t.find('\0');
  if (nul != std::string::npos) t.erase(nul);
  return t;
}

void SetRGB(cairo_t* cr, TColor c) {
  TColor rgb = ColorToRGB(c);
  Cairo().cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0,
                               GetBValue(rgb) / 255.0);
}

// Hatch pattern of a brush style: an 8 x 8 tile with the lines in colour c
// over a transparent background.
cairo_pattern_t* HatchPattern(TBrushStyle style, TColor c) {
  // The caller owns the pattern returned. Straight lines are stroked by Cairo, diagonals are
  // written into the pixels afterwards.
  cairo_surface_t* tile = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* t = Cairo().cairo_create(tile);
  Cairo().cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
  SetRGB(t, c);
  Cairo().cairo_set_line_width(t, 1);
  auto line = [&](double x1, double y1, double x2, double y2) {
    Cairo().cairo_move_to(t, x1, y1);
    Cairo().cairo_line_to(t, x2, y2);
  };
  bool h = style == bsHorizontal || style == bsCross;
  bool v = style == bsVertical || style == bsCross;
  bool f = style == bsFDiagonal || style == bsDiagCross;
  bool b = style == bsBDiagonal || style == bsDiagCross;
  // A one-pixel line centred at 0.5 covers exactly the first row or column of the tile, so the
  // repeated tiles show a line every 8 pixels.
  if (h) line(0, 0.5, 8, 0.5);
  if (v) line(0.5, 0, 0.5, 8);
  Cairo().cairo_stroke(t);
  Cairo().cairo_destroy(t);
  // Cairo must finish its own drawing before the pixels are touched directly, and be told with
  // mark_dirty once they have changed.
  Cairo().cairo_surface_flush(tile);
  // Diagonals pixel by pixel, so that the tile repeats without gaps.
  unsigned char* data = Cairo().cairo_image_surface_get_data(tile);
  int stride = Cairo().cairo_image_surface_get_stride(tile);
  TColor rgb = ColorToRGB(c);
  // Cairo's pixel has red in the higher byte and blue in the lowest, the reverse of a TColor. With
  // full alpha no premultiplying is needed.
  uint32_t px = 0xFF000000u | (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) |
                GetBValue(rgb);
  for (int i = 0; i < 8; ++i) {
    // One diagonal runs through (i, i), the other through (7 - i, i); both continue without a
    // break in the neighbouring tile.
    if (f) reinterpret_cast<uint32_t*>(data + i * stride)[i] = px;
    if (b) reinterpret_cast<uint32_t*>(data + i * stride)[7 - i] = px;
  }
  Cairo().cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pat = Cairo().cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile, so ours can go.
  Cairo().cairo_surface_destroy(tile);
  Cairo().cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  return pat;
}

// Cairo keeps device coordinates in 24.8 fixed point: coordinates far beyond
// any surface wrap around there and draw garbage. Shapes are cut to this
// range first (in doubles, since the width of a rectangle from INT_MIN to
// INT_MAX does not fit an int); what is cut away lies far outside every
// surface, even a scaled printer page, so what shows does not change.
constexpr double kCoordLimit = 1 << 20;

double ClampCoord(double v) {
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// A rectangle in doubles: after clamping, its sides are at most twice kCoordLimit, with no integer
// overflow on the way.
struct DRect {
  double L, T, R, B;
  double W() const { return R - L; }
  double H() const { return B - T; }
};

DRect Clamped(double l, double t, double r, double b) {
  return {ClampCoord(l), ClampCoord(t), ClampCoord(r), ClampCoord(b)};
}

DRect Clamped(const TRect& r) {
  return Clamped(r.Left, r.Top, r.Right, r.Bottom);
}

struct DPoint {
  double X, Y;
};

// The part of the segment a-b inside the coordinate range; false when none is.
bool ClipSegment(DPoint& a, DPoint& b) {
  // Parametric clipping: the segment is a + t * (b - a), and each of the four borders narrows the
  // range t0..t1. From (0,0) to (2097152,0) the right border gives t1 = 1048576 / 2097152 = 0.5,
  // so b becomes (1048576,0).
  double t0 = 0, t1 = 1;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X + kCoordLimit, kCoordLimit - a.X, a.Y + kCoordLimit, kCoordLimit - a.Y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this border: it is either wholly outside or not limited by it,
    // and dividing by zero is avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    // A negative p means the segment enters across this border and raises the start; a positive
    // one means it leaves and lowers the end. Once the start passes the end, no part is inside.
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Ends that are not cut keep their exact values; cut ones are clamped again, because the
  // multiplication may land slightly past the border.
  DPoint a0 = a;
  if (t1 < 1) b = {ClampCoord(a0.X + t1 * dx), ClampCoord(a0.Y + t1 * dy)};
  if (t0 > 0) a = {ClampCoord(a0.X + t0 * dx), ClampCoord(a0.Y + t0 * dy)};
  return true;
}

// A polygon cut to the coordinate range (its new edges run along the range's
// border, far outside every surface).
std::vector<DPoint> ClipPolygon(const std::vector<TPoint>& points) {
  // Cuts the polygon against the four borders in turn, each pass working on the result of the one
  // before. A polygon wholly outside ends up empty, which also ends the loop.
  std::vector<DPoint> poly;
  poly.reserve(points.size());
  for (const TPoint& p : points)
    poly.push_back({double(p.X), double(p.Y)});
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto inside = [edge](const DPoint& p) {
      switch (edge) {
      case 0:
        return p.X >= -kCoordLimit;
      case 1:
        return p.X <= kCoordLimit;
      case 2:
        return p.Y >= -kCoordLimit;
      default:
        return p.Y <= kCoordLimit;
      }
    };
    // Called only for two points on different sides of the border, so the divisor cannot be zero.
    // Even edge numbers are the lower bounds, odd ones the upper.
    auto cross = [edge](const DPoint& a, const DPoint& b) {
      double bound = (edge % 2 == 0) ? -kCoordLimit : kCoordLimit;
      if (edge < 2) {
        double t = (bound - a.X) / (b.X - a.X);
        return DPoint{bound, a.Y + t * (b.Y - a.Y)};
      }
      double t = (bound - a.Y) / (b.Y - a.Y);
      return DPoint{a.X + t * (b.X - a.X), bound};
    };
    std::vector<DPoint> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const DPoint& cur = poly[i];
      // For the first point this is the last one, so the closing edge is cut like the others.
      const DPoint& prev = poly[(i + poly.size() - 1) % poly.size()];
      // Entering adds the crossing and then the point, leaving adds only the crossing, and a pair
      // wholly outside adds nothing.
      if (inside(cur)) {
        if (!inside(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    poly = std::move(out);
  }
  return poly;
}

// A surface position from canvas coordinates, or false when it is beyond
// every surface.
bool SurfacePos(int32_t x, int32_t y, TPoint origin, int& sx, int& sy) {
  // Added in 64 bits so that a far coordinate cannot wrap round into the surface. The size of the
  // surface is not tested here; callers check the result against their clip rectangle.
  int64_t X = int64_t(x) + origin.X, Y = int64_t(y) + origin.Y;
  if (X < 0 || Y < 0 || X > INT32_MAX || Y > INT32_MAX) return false;
  sx = int(X);
  sy = int(Y);
  return true;
}

// Makes no range check: x and y must lie on the image. The stride counts bytes, so it is applied
// before the cast, and x counts whole pixels.
uint32_t* PixelAt(cairo_surface_t* s, int x, int y) {
  unsigned char* data = Cairo().cairo_image_surface_get_data(s);
  int stride = Cairo().cairo_image_surface_get_stride(s);
  return reinterpret_cast<uint32_t*>(data + y * stride) + x;
}

// An opaque 0x00BBGGRR colour from a premultiplied ARGB pixel.
TColor PixelColor(uint32_t p) {
  unsigned a = p >> 24;
  unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // Undoes the premultiplied alpha with rounding: red 64 at alpha 128 gives (64 * 255 + 64) / 128
  // = 128. At alpha 0 or 255 the stored channels are taken as they are.
  if (a != 0 && a != 255) {
    r = std::min(255u, (r * 255 + a / 2) / a);
    g = std::min(255u, (g * 255 + a / 2) / a);
    b = std::min(255u, (b * 255 + a / 2) / a);
  }
  return RGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

// The way back from PixelColor for an opaque pixel: the colour 0x00CC6600 becomes 0xFF0066CC.
uint32_t OpaquePixel(TColor c) {
  TColor rgb = ColorToRGB(c);
  return 0xFF000000u | (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) |
         GetBValue(rgb);
}

} // namespace

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() {
  Detach();
}

namespace {
// Text measured while no surface is bound: one context for every canvas,
// made when text is first measured (so that the font libraries start then,
// not with the library), and the extents it gave, by font and text. Forms
// built with the same labels measure each text once.
struct TTextMeasuring {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  std::unordered_map<std::string, TSize> Kept;

  cairo_t* Context() {
    // A context in an error state would give wrong extents from then on, so it is dropped along
    // with everything kept.
    if (Cr && Cairo().cairo_status(Cr) != CAIRO_STATUS_SUCCESS) Release();
    if (!Cr) {
      // One pixel is enough: the surface only carries a context for measuring and is never drawn
      // on.
      Surface = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      Cr = Cairo().cairo_create(Surface);
    }
    return Cr;
  }
  // May be called at any time; the next Context() starts afresh.
  void Release() {
    if (Cr) Cairo().cairo_destroy(Cr);
    if (Surface) Cairo().cairo_surface_destroy(Surface);
    Cr = nullptr;
    Surface = nullptr;
    Kept.clear();
  }
};

TTextMeasuring& TextMeasuring() {
  static TTextMeasuring m;
  return m;
}

// Counts real measurements only; extents found in the kept table do not raise it.
uint64_t gTextMeasures = 0;

// What the extents of a text depend on when measured unbound: the face, the
// style and the height that ApplyFont selects, and the text.
std::string MeasureKey(const TFont& f, const std::string& text) {
  const std::string& face = f.Pitch() == fpFixed ? std::string("monospace") : f.Name();
  // The length in front keeps a face name from running into what follows it. Arial, bold, height
  // -11 and the text OK give "5:Arial-b-11:OK".
  std::string key = std::to_string(face.size()) + ':' + face;
  key += f.Style().Contains(fsItalic) ? 'i' : '-';
  key += f.Style().Contains(fsBold) ? 'b' : '-';
  key += std::to_string(f.Height());
  key += ':';
  key += text;
  return key;
}

// Enough for every label and title of many forms; user texts (grid cells,
// graph labels) cannot make it grow without end.
constexpr size_t kMaxKeptExtents = 1 << 16;
} // namespace

namespace zol {
void ReleaseTextMeasuring() {
  TextMeasuring().Release();
}
uint64_t TextMeasureCount() {
  return gTextMeasures;
}
} // namespace zol

// Detaches first, so clip and polygon of an earlier surface do not carry over; a null surface
// simply leaves the canvas unbound.
void TCanvas::Attach(cairo_surface_t* surface, TPoint origin, const TRect& clip, double scale) {
  Detach();
  if (!surface) return;
  // The canvas holds its own reference, so the surface stays valid until Detach even when its
  // owner drops it sooner.
  FSurface = Cairo().cairo_surface_reference(surface);
  FOrigin = origin;
  FScale = scale;
  FImage = Cairo().cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
  // For an image the clip is cut to its real size, which the direct pixel access in Pixel and
  // SetPixel depends on. Other surfaces take the clip as given.
  if (FImage) {
    TRect whole = Rect(0, 0, Cairo().cairo_image_surface_get_width(surface),
                       Cairo().cairo_image_surface_get_height(surface));
    IntersectRect(FBoundClip, clip, whole);
  } else {
    FBoundClip = clip;
  }
  FClip = FBoundClip;
  // FBoundClip is in surface coordinates, FClip in canvas coordinates: with the origin at (10,20),
  // a bound of {10,20,110,70} becomes {0,0,100,50}.
  FClip.Offset(-FOrigin.X, -FOrigin.Y);
  NewContext();
}

// Builds the context from the canvas's own fields alone, so it serves both for a new surface and
// for replacing a context that failed.
void TCanvas::NewContext() {
  if (FCr) Cairo().cairo_destroy(FCr);
  FCr = Cairo().cairo_create(FSurface);
  Cairo().cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  // Scaling comes before the translation, so the origin is scaled too.
  if (FScale != 1.0) Cairo().cairo_scale(FCr, FScale, FScale);
  Cairo().cairo_translate(FCr, FOrigin.X, FOrigin.Y);
  Cairo().cairo_rectangle(FCr, FClip.Left, FClip.Top, FClip.Width(), FClip.Height());
  Cairo().cairo_clip(FCr);
  ApplyClipPolygon();
}

// The context goes before its surface, and the flush makes finished drawing visible to code that
// reads the pixels directly. Pen, brush and font keep their settings for the next Attach.
void TCanvas::Detach() {
  if (FCr) Cairo().cairo_destroy(FCr);
  if (FSurface) {
    Cairo().cairo_surface_flush(FSurface);
    Cairo().cairo_surface_destroy(FSurface);
  }
  FCr = nullptr;
  FSurface = nullptr;
  FOrigin = {};
  FScale = 1.0;
  FBoundClip = {};
  FClip = {};
  FClipPolygon.clear();
  FHasClipPolygon = false;
}

TRect TCanvas::ClipRect() const {
  return FClip;
}

// Replaces the clip rectangle, and may widen it again, but not beyond the bound given to Attach.
// Unbound, it does nothing.
void TCanvas::SetClipRect(const TRect& r) {
  if (!FCr) return;
  TRect bound = FBoundClip;
  bound.Offset(-FOrigin.X, -FOrigin.Y);
  IntersectRect(FClip, bound, r);
  // A Cairo clip can only shrink, so a new one starts from a reset, and the polygon, which the
  // reset removed, has to be applied again.
  Cairo().cairo_reset_clip(FCr);
  Cairo().cairo_rectangle(FCr, FClip.Left, FClip.Top, FClip.Width(), FClip.Height());
  Cairo().cairo_clip(FCr);
  ApplyClipPolygon();
}

void TCanvas::ResetClipRect() {
  // The polygon is dropped even when no surface is bound.
  FClipPolygon.clear();
  FHasClipPolygon = false;
  if (!FCr) return;
  FClip = FBoundClip;
  FClip.Offset(-FOrigin.X, -FOrigin.Y);
  Cairo().cairo_reset_clip(FCr);
  Cairo().cairo_rectangle(FCr, FClip.Left, FClip.Top, FClip.Width(), FClip.Height());
  Cairo().cairo_clip(FCr);
}

void TCanvas::IntersectClipRect(const TRect& r) {
  if (!FCr) return;
  TRect common;
  IntersectRect(common, FClip, r);
  // As common lies inside the present clip, this can only narrow it; SetClipRect alone could widen
  // it.
  SetClipRect(common);
}

// Narrows the clip already set, so it must run after the clip rectangle is in place.
void TCanvas::ApplyClipPolygon() {
  if (!FCr || !FHasClipPolygon) return;
  Cairo().cairo_new_path(FCr);
  Cairo().cairo_set_fill_rule(FCr, CAIRO_FILL_RULE_EVEN_ODD);
  // With fewer than three points the path stays empty, and clipping to it lets nothing through, in
  // line with PtVisible.
  if (FClipPolygon.size() >= 3) {
    // Pixel centres, as lines are drawn: a line along the outline stays in.
    Cairo().cairo_move_to(FCr, FClipPolygon[0].X + 0.5, FClipPolygon[0].Y + 0.5);
    for (size_t i = 1; i < FClipPolygon.size(); ++i)
      Cairo().cairo_line_to(FCr, FClipPolygon[i].X + 0.5, FClipPolygon[i].Y + 0.5);
    Cairo().cairo_close_path(FCr);
  }
  Cairo().cairo_clip(FCr);
  Cairo().cairo_new_path(FCr);
}

void TCanvas::SetClipPolygon(const std::vector<TPoint>& points) {
  // The points are copied, and are kept without a surface too, where PtVisible uses them; Attach
  // starts again without a polygon.
  FClipPolygon = points;
  FHasClipPolygon = true;
  if (!FCr) return;
  // The rectangle anew, then the polygon within it.
  Cairo().cairo_reset_clip(FCr);
  Cairo().cairo_rectangle(FCr, FClip.Left, FClip.Top, FClip.Width(), FClip.Height());
  Cairo().cairo_clip(FCr);
  ApplyClipPolygon();
}

void TCanvas::ClearClipPolygon() {
  if (!FHasClipPolygon) return;
  FClipPolygon.clear();
  FHasClipPolygon = false;
  // Setting the same rectangle again rebuilds the clip, this time without the polygon.
  if (FCr) SetClipRect(FClip);
}

bool TCanvas::PtVisible(TPoint p) const {
  const TRect c = ClipRect();
  // Left and top edges belong to the rectangle, right and bottom do not.
  if (!(p.X >= c.Left && p.X < c.Right && p.Y >= c.Top && p.Y < c.Bottom)) return false;
  if (!FHasClipPolygon) return true;
  if (FClipPolygon.size() < 3) return false;
  // Even-odd crossing test at the pixel centre.
  const double x = p.X + 0.5, y = p.Y + 0.5;
  bool in = false;
  for (size_t i = 0, j = FClipPolygon.size() - 1; i < FClipPolygon.size(); j = i++) {
    const double xi = FClipPolygon[i].X + 0.5, yi = FClipPolygon[i].Y + 0.5;
    const double xj = FClipPolygon[j].X + 0.5, yj = FClipPolygon[j].Y + 0.5;
    // Counts the edges crossed by a ray going right from the point; an odd number means inside.
    // The first test holds only when the ends lie on different sides of y, so yj - yi is not zero
    // in the division.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// The way into Cairo for the drawing methods. It counts each attempt, even unbound, when it
// returns null and the caller must stop.
cairo_t* TCanvas::Context() {
  ++FDrawCount;
  // A Cairo context that met an error stays in it and draws nothing more: a
  // failed operation must not take every later drawing with it.
  if (FCr && Cairo().cairo_status(FCr) != CAIRO_STATUS_SUCCESS) NewContext();
  return FCr;
}

void TCanvas::SetSourceColor(cairo_t* cr, TColor c) {
  SetRGB(cr, c);
}

// Keeps the path, so that StrokePath can draw the outline of the same shape; the caller clears it
// afterwards.
void TCanvas::FillPath(cairo_t* cr) {
  if (FBrush.Style() == bsClear) return;
  if (FBrush.Style() == bsSolid) {
    SetRGB(cr, FBrush.Color());
  } else {
    cairo_pattern_t* pat = HatchPattern(FBrush.Style(), FBrush.Color());
    Cairo().cairo_set_source(cr, pat);
    // The context has its own reference to the pattern by now.
    Cairo().cairo_pattern_destroy(pat);
  }
  Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Cairo().cairo_fill_preserve(cr);
}

void TCanvas::StrokePath(cairo_t* cr) {
  if (FPen.Style() == psClear) return;
  // Widths 0 and 1 both give a one-pixel line.
  double w = std::max(1, FPen.Width());
  Cairo().cairo_set_line_width(cr, w);
  Cairo().cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Dash patterns of a one-pixel pen; wider pens draw solid, as a GDI pen does.
  static const double dash[] = {18, 6};
  static const double dot[] = {3, 3};
  static const double dashDot[] = {9, 6, 3, 6};
  static const double dashDotDot[] = {9, 3, 3, 3, 3, 3};
  if (w <= 1) {
    switch (FPen.Style()) {
    case psDash:
      Cairo().cairo_set_dash(cr, dash, 2, 0);
      break;
    case psDot:
      Cairo().cairo_set_dash(cr, dot, 2, 0);
      break;
    case psDashDot:
      Cairo().cairo_set_dash(cr, dashDot, 4, 0);
      break;
    case psDashDotDot:
      Cairo().cairo_set_dash(cr, dashDotDot, 6, 0);
      break;
    default:
      Cairo().cairo_set_dash(cr, nullptr, 0, 0);
    }
  } else {
    Cairo().cairo_set_dash(cr, nullptr, 0, 0);
  }
  // Raster modes other than copy act on the pixels below: not inverts them,
  // the xor modes combine them with the pen colour.
  switch (FPen.Mode()) {
  case pmCopy:
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    SetRGB(cr, FPen.Color());
    break;
  case pmNot:
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
    break;
  case pmXor:
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    SetRGB(cr, FPen.Color());
    break;
  case pmNotXor:
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    // The pen colour is inverted first, after system colours are resolved to real ones.
    SetRGB(cr, ColorToRGB(FPen.Color()) ^ 0xFFFFFF);
    break;
  }
  Cairo().cairo_stroke_preserve(cr);
  // Operator and dash go back to normal, because later fills and frames use this context without
  // setting them.
  Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Cairo().cairo_set_dash(cr, nullptr, 0, 0);
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  cairo_t* cr = Context();
  DPoint a{double(FPenPos.X), double(FPenPos.Y)}, b{double(x), double(y)};
  if (cr && ClipSegment(a, b)) {
    Cairo().cairo_new_path(cr);
    // Half a pixel is added so that the line runs through pixel centres and covers whole pixels
    // instead of lying between two rows.
    Cairo().cairo_move_to(cr, a.X + 0.5, a.Y + 0.5);
    Cairo().cairo_line_to(cr, b.X + 0.5, b.Y + 0.5);
    StrokePath(cr);
    Cairo().cairo_new_path(cr);
  }
  // The pen moves to the exact point asked for, even if the line was cut, invisible or not drawn
  // at all.
  FPenPos = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  cairo_t* cr = Context();
  // Fewer than two points draw nothing. Unlike LineTo, this leaves the pen position where it was.
  if (!cr || points.size() < 2) return;
  Cairo().cairo_new_path(cr);
  // Runs of segments within the coordinate range stay one path (their joins
  // drawn as joins); a cut segment starts a new one.
  bool open = false;
  DPoint last{};
  for (size_t i = 1; i < points.size(); ++i) {
    DPoint a{double(points[i - 1].X), double(points[i - 1].Y)};
    DPoint b{double(points[i].X), double(points[i].Y)};
    if (!ClipSegment(a, b)) {
      open = false;
      continue;
    }
    // A segment cut at its start no longer begins where the last one ended, so the path is taken
    // up at the new point.
    if (!open || a.X != last.X || a.Y != last.Y) Cairo().cairo_move_to(cr, a.X + 0.5, a.Y + 0.5);
    Cairo().cairo_line_to(cr, b.X + 0.5, b.Y + 0.5);
    open = true;
    last = b;
  }
  StrokePath(cr);
  Cairo().cairo_new_path(cr);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  cairo_t* cr = Context();
  if (!cr || points.size() < 2) return;
  std::vector<DPoint> poly = ClipPolygon(points);
  // Cutting may leave too few points, or none, when the shape lies far outside.
  if (poly.size() < 2) return;
  Cairo().cairo_new_path(cr);
  Cairo().cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Cairo().cairo_move_to(cr, poly[0].X + 0.5, poly[0].Y + 0.5);
  for (size_t i = 1; i < poly.size(); ++i)
    Cairo().cairo_line_to(cr, poly[i].X + 0.5, poly[i].Y + 0.5);
  Cairo().cairo_close_path(cr);
  // Fill first, outline second, so that the outline is not covered.
  FillPath(cr);
  StrokePath(cr);
  Cairo().cairo_new_path(cr);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  cairo_t* cr = Context();
  if (!cr) return;
  // The corners may come in any order; a rectangle without width or height draws nothing, not even
  // its outline.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return;
  DRect d = Clamped(x1, y1, x2, y2);
  Cairo().cairo_new_path(cr);
  Cairo().cairo_rectangle(cr, d.L, d.T, d.W(), d.H());
  FillPath(cr);
  Cairo().cairo_new_path(cr);
  if (FPen.Style() != psClear) {
    double w = std::max(1, FPen.Width());
    // Half the pen width inwards keeps the outline inside the rectangle: from 0 to 10 with a
    // one-pixel pen the path runs from 0.5 to 9.5 and covers pixels 0 to 9.
    double inset = w / 2.0;
    // With a pen wider than the rectangle the size stops at 0 instead of turning negative.
    Cairo().cairo_rectangle(cr, d.L + inset, d.T + inset, std::max(0.0, d.W() - w),
                            std::max(0.0, d.H() - w));
    StrokePath(cr);
    Cairo().cairo_new_path(cr);
  }
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h) {
  cairo_t* cr = Context();
  if (!cr) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  DRect d = Clamped(x1, y1, x2, y2);
  // w and h are the full size of the corner ellipse. Each radius is half of that, but at most half
  // the side, so opposite corners cannot overlap.
  double rx = std::min(std::abs(double(w)) / 2.0, d.W() / 2.0);
  double ry = std::min(std::abs(double(h)) / 2.0, d.H() / 2.0);
  double l = d.L + 0.5, t = d.T + 0.5, r = d.R - 0.5, b = d.B - 0.5;
  auto corner = [&](double cx, double cy, double a1) {
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, cx, cy);
    // A scale of zero would put the Cairo context into its error state, hence the small minimum
    // for square corners.
    Cairo().cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    Cairo().cairo_arc(cr, 0, 0, 1, a1, a1 + kPi / 2);
    // Restoring before the stroke keeps the pen from being stretched along with the corner.
    Cairo().cairo_restore(cr);
  };
  Cairo().cairo_new_path(cr);
  // Clockwise from the top right. Each arc is joined to the end of the last one by a straight
  // line, which makes the sides.
  corner(r - rx, t + ry, -kPi / 2);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, kPi / 2);
  corner(l + rx, t + ry, kPi);
  Cairo().cairo_close_path(cr);
  FillPath(cr);
  StrokePath(cr);
  Cairo().cairo_new_path(cr);
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  cairo_t* cr = Context();
  if (!cr) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // An ellipse beyond the coordinate range is drawn within it.
  DRect d = Clamped(x1, y1, x2, y2);
  // One less than the size, so that the outline runs through the centres of the outermost pixels:
  // from 0 to 11 the radius is 5 around 5.5, reaching 0.5 and 10.5. A shape one pixel wide or high
  // draws nothing.
  double rx = (d.W() - 1) / 2.0, ry = (d.H() - 1) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  Cairo().cairo_new_path(cr);
  Cairo().cairo_save(cr);
  Cairo().cairo_translate(cr, d.L + 0.5 + rx, d.T + 0.5 + ry);
  Cairo().cairo_scale(cr, rx, ry);
  Cairo().cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // The path keeps its shape but the scale is gone, so the pen has the same width all round.
  Cairo().cairo_restore(cr);
  FillPath(cr);
  StrokePath(cr);
  Cairo().cairo_new_path(cr);
}

// The right and bottom edges are not filled, and a clear brush paints nothing.
void TCanvas::FillRect(const TRect& r) {
  cairo_t* cr = Context();
  if (!cr || r.IsEmpty()) return;
  DRect d = Clamped(r);
  Cairo().cairo_new_path(cr);
  Cairo().cairo_rectangle(cr, d.L, d.T, d.W(), d.H());
  FillPath(cr);
  Cairo().cairo_new_path(cr);
}

// Draws a one-pixel border just inside the rectangle in the brush colour. Neither the pen nor the
// brush style has any effect.
void TCanvas::FrameRect(const TRect& r) {
  cairo_t* cr = Context();
  if (!cr || r.IsEmpty()) return;
  DRect d = Clamped(r);
  Cairo().cairo_new_path(cr);
  Cairo().cairo_rectangle(cr, d.L + 0.5, d.T + 0.5, d.W() - 1, d.H() - 1);
  SetRGB(cr, FBrush.Color());
  Cairo().cairo_set_line_width(cr, 1);
  Cairo().cairo_stroke(cr);
}

void TCanvas::DrawFocusRect(const TRect& r) {
  cairo_t* cr = Context();
  if (!cr || r.IsEmpty()) return;
  static const double dot[] = {1, 1};
  DRect d = Clamped(r);
  Cairo().cairo_new_path(cr);
  Cairo().cairo_rectangle(cr, d.L + 0.5, d.T + 0.5, d.W() - 1, d.H() - 1);
  Cairo().cairo_set_dash(cr, dot, 2, 0);
  Cairo().cairo_set_line_width(cr, 1);
  Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
  Cairo().cairo_stroke(cr);
  // The dash has to be taken off again, or later lines such as those of FrameRect would be dotted
  // as well.
  Cairo().cairo_set_dash(cr, nullptr, 0, 0);
}

// ---- text ---------------------------------------------------------------------

void TCanvas::ApplyFont(cairo_t* cr) {
  // Changes the font settings of cr, so the callers put it between a save and a restore.
  TFontStyles st = FFont.Style();
  std::string family = DrawableText(FFont.Name());
  if (FFont.Pitch() == fpFixed) family = "monospace";
  Cairo().cairo_select_font_face(
      cr, family.c_str(), st.Contains(fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      st.Contains(fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* fo = Cairo().cairo_font_options_create();
  Cairo().cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
  Cairo().cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
  // Measuring and drawing share these options, so a text takes the room TextExtent promised.
  Cairo().cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
  Cairo().cairo_set_font_options(cr, fo);
  Cairo().cairo_font_options_destroy(fo);
  // Sizes beyond what the font rasteriser takes are drawn at its limit.
  double h = std::clamp<double>(FFont.Height(), -kMaxFontSize, kMaxFontSize);
  double size;
  if (h < 0) {
    size = -h; // the em height
  } else if (h > 0) {
    // A positive height is the whole cell: scale the em so that ascent plus
    // descent fill it.
    Cairo().cairo_set_font_size(cr, h);
    cairo_font_extents_t fe;
    Cairo().cairo_font_extents(cr, &fe);
    double cell = fe.ascent + fe.descent;
    // If the font set at size 20 has a cell of 24, the em becomes 20 * 20 / 24 = 16.7, and its
    // cell then fills 20. A font without any extent keeps the height as its size.
    size = cell > 0 ? std::min(h * h / cell, kMaxFontSize) : h;
  } else {
    // Height 0 asks for a default size.
    size = 11;
  }
  Cairo().cairo_set_font_size(cr, size);
}

// With a surface the text is measured in the canvas's own context; without one, the shared context
// is used and the result kept. An empty key marks the first case.
TSize TCanvas::TextExtent(const std::string& rawText) {
  std::string text = DrawableText(rawText);
  if (FCr && Cairo().cairo_status(FCr) != CAIRO_STATUS_SUCCESS) NewContext();
  cairo_t* cr = FCr;
  std::string key;
  TTextMeasuring& shared = TextMeasuring();
  if (!cr) {
    // Unbound, the extents depend on the font and the text alone.
    key = MeasureKey(FFont, text);
    if (auto kept = shared.Kept.find(key); kept != shared.Kept.end()) return kept->second;
    cr = shared.Context();
  }
  ++gTextMeasures;
  Cairo().cairo_save(cr);
  ApplyFont(cr);
  cairo_font_extents_t fe;
  Cairo().cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  Cairo().cairo_text_extents(cr, text.c_str(), &te);
  Cairo().cairo_restore(cr);
  // The width is the advance, so spaces at the end count. The height comes from the font alone and
  // is the same for an empty text.
  const TSize ext{static_cast<int32_t>(std::lround(te.x_advance)),
                  static_cast<int32_t>(std::lround(fe.ascent) + std::lround(fe.descent))};
  // A result from a failed context must not be kept, or the wrong size would be given for good.
  if (!key.empty() && Cairo().cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
    // A full table is emptied as a whole, which needs no record of what was used last.
    if (shared.Kept.size() >= kMaxKeptExtents) shared.Kept.clear();
    shared.Kept.emplace(std::move(key), ext);
  }
  return ext;
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& rawText) {
  std::string text = DrawableText(rawText);
  // Measured before Context() is asked for, since measuring may itself replace a failed context.
  TSize ext = TextExtent(text);
  cairo_t* cr = Context();
  // The pen ends up right of the text even when nothing is drawn. The sum is made in 64 bits and
  // held within the int range.
  FPenPos = {int32_t(std::clamp<int64_t>(int64_t(x) + ext.cx, INT32_MIN, INT32_MAX)), y};
  // Text placed beyond the coordinate range cannot reach any surface.
  if (!cr || std::abs(double(x)) > kCoordLimit || std::abs(double(y)) > kCoordLimit) return;
  Cairo().cairo_save(cr);
  ApplyFont(cr);
  cairo_font_extents_t fe;
  Cairo().cairo_font_extents(cr, &fe);
  double ascent = std::lround(fe.ascent);
  // Moving the zero point to the top left corner of the text makes it turn around that corner,
  // background and underline included.
  Cairo().cairo_translate(cr, x, y);
  // The orientation counts tenths of a degree counter-clockwise, while Cairo turns clockwise on a
  // surface whose y axis points down: 900 becomes a quarter turn with a minus sign.
  if (FFont.Orientation() != 0) Cairo().cairo_rotate(cr, -FFont.Orientation() * kPi / 1800.0);
  if (FBrush.Style() != bsClear) {
    Cairo().cairo_save(cr);
    Cairo().cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetRGB(cr, FBrush.Color());
    Cairo().cairo_rectangle(cr, 0, 0, ext.cx, ext.cy);
    Cairo().cairo_fill(cr);
    Cairo().cairo_restore(cr);
  }
  SetRGB(cr, FFont.Color());
  // Cairo places text by its baseline, so the ascent is added to keep y at the top of the cell.
  Cairo().cairo_move_to(cr, 0, ascent);
  Cairo().cairo_show_text(cr, text.c_str());
  TFontStyles st = FFont.Style();
  if (st.Contains(fsUnderline) || st.Contains(fsStrikeOut)) {
    // Line thickness grows with the font: height -28 gives 2 pixels. Small fonts and positive
    // heights get 1.
    double lw = std::max(1.0, std::round(-FFont.Height() / 14.0));
    Cairo().cairo_set_line_width(cr, lw);
    if (st.Contains(fsUnderline)) {
      Cairo().cairo_move_to(cr, 0, ascent + lw + 0.5);
      Cairo().cairo_line_to(cr, ext.cx, ascent + lw + 0.5);
    }
    if (st.Contains(fsStrikeOut)) {
      // Measured from the top of the cell down to two thirds of the ascent: an ascent of 12 gives
      // 8.5, the centre of a pixel row.
      double ys = std::round(ascent * 2.0 / 3.0) + 0.5;
      Cairo().cairo_move_to(cr, 0, ys);
      Cairo().cairo_line_to(cr, ext.cx, ys);
    }
    Cairo().cairo_stroke(cr);
  }
  Cairo().cairo_restore(cr);
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text) {
  // Without a surface there is nothing to clip or fill, but TextOut still moves the pen position.
  if (!FCr) {
    TextOut(x, y, text);
    return;
  }
  // The clip is narrowed for this call only and put back at the end; a clip polygon stays in force
  // throughout.
  TRect saved = FClip;
  TRect clip;
  IntersectRect(clip, saved, r);
  SetClipRect(clip);
  if (FBrush.Style() != bsClear) {
    cairo_t* cr = Context();
    // The background fills all of r, not just the area of the text.
    DRect d = Clamped(r);
    SetRGB(cr, FBrush.Color());
    Cairo().cairo_rectangle(cr, d.L, d.T, d.W(), d.H());
    Cairo().cairo_fill(cr);
  }
  TBrushStyle bs = FBrush.Style();
  if (bs != bsClear) {
    // The background is painted already; draw the text itself transparently.
    TColor bc = FBrush.Color();
    FBrush.SetStyle(bsClear);
    TextOut(x, y, text);
    // Setting a colour on a clear brush makes it solid, so the style comes last: a hatched brush
    // gets its hatch back.
    FBrush.SetColor(bc);
    FBrush.SetStyle(bs);
  } else {
    TextOut(x, y, text);
  }
  SetClipRect(saved);
}

// ---- pixels and pictures ------------------------------------------------------

TColor TCanvas::Pixel(int32_t x, int32_t y) {
  // Only image surfaces have pixels in memory to read; for others, such as a printer's, the answer
  // is clNone.
  if (!FSurface || !FImage) return clNone;
  int sx, sy;
  // Checked against the bound of the surface, not the clip rectangle, so a pixel can be read where
  // drawing is switched off.
  if (!SurfacePos(x, y, FOrigin, sx, sy) || !FBoundClip.Contains({sx, sy})) return clNone;
  // Brings drawing that Cairo may still hold back into memory before it is read.
  Cairo().cairo_surface_flush(FSurface);
  return PixelColor(*PixelAt(FSurface, sx, sy));
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  ++FDrawCount;
  if (!FSurface || !FImage) return;
  int sx, sy;
  if (!SurfacePos(x, y, FOrigin, sx, sy)) return;
  // The clip is turned back into surface coordinates, in which the pixel position is given.
  TRect clip = FClip;
  clip.Offset(FOrigin.X, FOrigin.Y);
  if (!clip.Contains({sx, sy})) return;
  Cairo().cairo_surface_flush(FSurface);
  *PixelAt(FSurface, sx, sy) = OpaquePixel(c);
  // Tells Cairo that this pixel was changed behind its back.
  Cairo().cairo_surface_mark_dirty_rectangle(FSurface, sx, sy, 1, 1);
}

void TCanvas::Draw(int32_t x, int32_t y, TGraphic* g) {
  if (!g || g->Empty()) return;
  g->Draw(this, Bounds(x, y, g->Width(), g->Height()));
}

void TCanvas::DrawSurface(cairo_surface_t* src, const TRect& r) {
  cairo_t* cr = Context();
  if (!cr || !src || r.IsEmpty()) return;
  // src has to be an image surface, as its size is read from it.
  int w = Cairo().cairo_image_surface_get_width(src),
      h = Cairo().cairo_image_surface_get_height(src);
  if (w <= 0 || h <= 0) return;
  // A picture stretched beyond the coordinate range is stretched within it.
  DRect d = Clamped(r);
  Cairo().cairo_save(cr);
  Cairo().cairo_translate(cr, d.L, d.T);
  // Maps the whole source onto the target: 16 x 16 into 32 x 32 gives a scale of 2, and the
  // rectangle below is then in source pixels.
  Cairo().cairo_scale(cr, d.W() / w, d.H() / h);
  Cairo().cairo_set_source_surface(cr, src, 0, 0);
  // Belongs to the pattern that set_source_surface just made, so it must follow that call. Nearest
  // keeps enlarged pixels sharp.
  Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  Cairo().cairo_rectangle(cr, 0, 0, w, h);
  Cairo().cairo_fill(cr);
  Cairo().cairo_restore(cr);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* g) {
  if (!g || g->Empty()) return;
  g->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect) {
  cairo_t* cr = Context();
  if (!cr || !source || !source->FSurface || !source->FImage || srcRect.IsEmpty() || dest.IsEmpty())
    return;
  // Only the part of the source area that lies on the source surface has
  // pixels to copy; the rest leaves the target as it is. Taking just that part
  // keeps the copy buffer no larger than the surface, whatever area is asked.
  const int64_t sl = int64_t(srcRect.Left) + source->FOrigin.X;
  const int64_t st = int64_t(srcRect.Top) + source->FOrigin.Y;
  const int64_t sr = int64_t(srcRect.Right) + source->FOrigin.X;
  const int64_t sb = int64_t(srcRect.Bottom) + source->FOrigin.Y;
  const int64_t il = std::max<int64_t>(sl, 0), it = std::max<int64_t>(st, 0);
  const int64_t ir = std::min<int64_t>(sr, Cairo().cairo_image_surface_get_width(source->FSurface));
  const int64_t ib =
      std::min<int64_t>(sb, Cairo().cairo_image_surface_get_height(source->FSurface));
  // The area asked for misses the source surface entirely.
  if (ir <= il || ib <= it) return;
  // Copy the source part first: source and target may be the same surface.
  cairo_surface_t* part =
      Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(ir - il), int(ib - it));
  // Cairo hands back a surface in an error state instead of null; it has to be destroyed too.
  if (Cairo().cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(part);
    return;
  }
  cairo_t* pc = Cairo().cairo_create(part);
  Cairo().cairo_surface_flush(source->FSurface);
  Cairo().cairo_set_source_surface(pc, source->FSurface, double(-il), double(-it));
  // Replaces instead of blending, so transparent pixels arrive with their alpha.
  Cairo().cairo_set_operator(pc, CAIRO_OPERATOR_SOURCE);
  Cairo().cairo_paint(pc);
  Cairo().cairo_destroy(pc);
  // Where the part lands in the target, in the scale from source to target.
  const double sx = (double(dest.Right) - dest.Left) / double(sr - sl);
  const double sy = (double(dest.Bottom) - dest.Top) / double(sb - st);
  DRect d = Clamped(dest.Left + (il - sl) * sx, dest.Top + (it - st) * sy,
                    dest.Left + (ir - sl) * sx, dest.Top + (ib - st) * sy);
  if (d.W() > 0 && d.H() > 0) {
    Cairo().cairo_save(cr);
    Cairo().cairo_rectangle(cr, d.L, d.T, d.W(), d.H());
    Cairo().cairo_clip(cr);
    // The part scaled to its place; a place cut to the coordinate range keeps
    // the scale of the whole and shows the pixels that fall inside.
    const double px = dest.Left + (il - sl) * sx, py = dest.Top + (it - st) * sy;
    Cairo().cairo_translate(cr, ClampCoord(px), ClampCoord(py));
    Cairo().cairo_scale(cr, sx, sy);
    // The offset is zero unless the place was clamped; then it shifts the part by what was cut
    // off, in source pixels.
    Cairo().cairo_set_source_surface(cr, part, (px - ClampCoord(px)) / sx,
                                     (py - ClampCoord(py)) / sy);
    Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    Cairo().cairo_paint(cr);
    Cairo().cairo_restore(cr);
  }
  Cairo().cairo_surface_destroy(part);
}

// ---- graphics -----------------------------------------------------------------

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  LoadFromBytes(ReadFileBytes(fileName));
}

void TGraphic::SaveToFile(const std::string& fileName) {
  WriteFileBytes(fileName, SaveToBytes());
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int32_t w, int32_t h) {
  SetSize(w, h);
}

TBitmap::~TBitmap() {
  // The canvas lets go of its reference before the bitmap gives up its own.
  FCanvas.reset();
  if (FSurface) Cairo().cairo_surface_destroy(FSurface);
}

// Takes over the caller's reference to s, which must be an image surface; null makes the bitmap
// empty. The canvas is detached before the old surface goes and bound again once the new size is
// known, so pointers to it stay valid, but its clip starts anew.
void TBitmap::AdoptSurface(cairo_surface_t* s) {
  if (FCanvas) FCanvas->Detach();
  if (FSurface) Cairo().cairo_surface_destroy(FSurface);
  FSurface = s;
  FWidth = s ? Cairo().cairo_image_surface_get_width(s) : 0;
  FHeight = s ? Cairo().cairo_image_surface_get_height(s) : 0;
  if (FCanvas && FSurface) FCanvas->Attach(FSurface, {0, 0}, Rect(0, 0, FWidth, FHeight));
  Changed();
}

void TBitmap::SetSize(int32_t w, int32_t h) {
  // Negative sizes count as 0, and a bitmap with either side 0 has no surface at all.
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == FWidth && h == FHeight) return;
  if (w == 0 || h == 0) {
    AdoptSurface(nullptr);
    return;
  }
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(s);
    throw EInvalidGraphic("Out of memory for a bitmap of " + std::to_string(w) + " x " +
                          std::to_string(h));
  }
  cairo_t* cr = Cairo().cairo_create(s);
  // New area starts white; the old picture is then laid over it.
  Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
  Cairo().cairo_paint(cr);
  if (FSurface) {
    Cairo().cairo_surface_flush(FSurface);
    Cairo().cairo_set_source_surface(cr, FSurface, 0, 0);
    // Copies the old pixels with their alpha instead of blending them onto the white. Going from
    // 10 x 10 to 20 x 5 keeps the upper 10 x 5.
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Cairo().cairo_rectangle(cr, 0, 0, std::min(w, FWidth), std::min(h, FHeight));
    Cairo().cairo_fill(cr);
  }
  Cairo().cairo_destroy(cr);
  // Swapped in at the very end: if the allocation above throws, the bitmap still has its old
  // content.
  AdoptSurface(s);
}

TCanvas* TBitmap::Canvas() {
  // Made on first use. For an empty bitmap it starts unbound, and AdoptSurface binds it as soon as
  // there is a surface.
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>();
    if (FSurface) FCanvas->Attach(FSurface, {0, 0}, Rect(0, 0, FWidth, FHeight));
  }
  return FCanvas.get();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
  if (!FSurface || !canvas || !canvas->Attached() || r.IsEmpty()) return;
  Cairo().cairo_surface_flush(FSurface);
  cairo_surface_t* src = FSurface;
  cairo_surface_t* masked = nullptr;
  if (Transparent) {
    // The colour of the bottom-left pixel is the transparent colour.
    masked = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    Cairo().cairo_surface_flush(masked);
    // Whole 32-bit values are compared, so a pixel of the same colour with a different alpha stays
    // visible. The masked copy is for this call only; the bitmap is not changed.
    uint32_t key = *PixelAt(FSurface, 0, FHeight - 1);
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) {
        uint32_t p = *PixelAt(FSurface, x, y);
        *PixelAt(masked, x, y) = p == key ? 0u : p;
      }
    Cairo().cairo_surface_mark_dirty(masked);
    src = masked;
  }
  canvas->DrawSurface(src, r);
  if (masked) Cairo().cairo_surface_destroy(masked);
}

void TBitmap::Assign(TPersistent* Source) {
  // A picture is unwrapped: its graphic is assigned in its place, and one without a graphic
  // empties the bitmap.
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    if (p->Graphic())
      Assign(p->Graphic());
    else
      AdoptSurface(nullptr);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    Transparent = b->Transparent;
    if (!b->FSurface) {
      AdoptSurface(nullptr);
      return;
    }
    // The pixels are copied to a new surface, so the two bitmaps can be changed independently
    // afterwards.
    Cairo().cairo_surface_flush(b->FSurface);
    cairo_surface_t* s =
        Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b->FWidth, b->FHeight);
    cairo_t* cr = Cairo().cairo_create(s);
    Cairo().cairo_set_source_surface(cr, b->FSurface, 0, 0);
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Cairo().cairo_paint(cr);
    Cairo().cairo_destroy(cr);
    AdoptSurface(s);
    return;
  }
  TPersistent::Assign(Source);
}

TColor TBitmap::Pixel(int32_t x, int32_t y) const {
  // Outside the bitmap, or without a surface, the answer is clNone, not an error, unlike ScanLine.
  if (!FSurface || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return clNone;
  Cairo().cairo_surface_flush(FSurface);
  return PixelColor(*PixelAt(FSurface, x, y));
}

// Gives direct access to FWidth premultiplied pixels. The pointer is valid only until the surface
// is replaced, and after writing, PixelsChanged must be called so that Cairo and listeners notice.
uint32_t* TBitmap::ScanLine(int32_t y) {
  if (!FSurface || y < 0 || y >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  Cairo().cairo_surface_flush(FSurface);
  return PixelAt(FSurface, 0, y);
}

void TBitmap::PixelsChanged() {
  if (!FSurface) return;
  Cairo().cairo_surface_mark_dirty(FSurface);
  Changed();
}

// Alpha is divided out before the comparison and system colours are resolved. An empty bitmap
// counts 0.
int64_t TBitmap::CountPixelsNot(TColor c) const {
  if (!FSurface) return 0;
  Cairo().cairo_surface_flush(FSurface);
  TColor rgb = ColorToRGB(c);
  int64_t n = 0;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x)
      if (PixelColor(*PixelAt(FSurface, x, y)) != rgb) ++n;
  return n;
}

// BMP files: a 14-byte file header, a 40-byte (or longer) information header,
// an optional palette and the rows, bottom-up unless the height is negative,
// each padded to four bytes.
namespace {

// The numbers in a BMP file are stored lowest byte first, whatever the machine uses.
void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s.push_back(char((v >> (8 * i)) & 0xFF));
}
uint32_t Get32(const std::string& s, size_t at) {
  // Checking here lets LoadFromBytes read at offsets taken from the file: one that is too large
  // throws instead of reading past the end.
  if (at + 4 > s.size()) throw EInvalidGraphic("Bitmap image is not valid");
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
uint16_t Get16(const std::string& s, size_t at) {
  if (at + 2 > s.size()) throw EInvalidGraphic("Bitmap image is not valid");
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                               (static_cast<unsigned char>(s[at + 1]) << 8));
}

cairo_status_t WriteToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Where the PNG reader stands in the bytes, which must outlive it.
struct ReadState {
  const std::string* Bytes;
  size_t Pos;
};

cairo_status_t ReadFromString(void* closure, unsigned char* data, unsigned int length) {
  auto* st = static_cast<ReadState*>(closure);
  // Cairo needs exactly the length it asks for, so a short rest is an error and not a partial
  // read.
  if (st->Pos + length > st->Bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, st->Bytes->data() + st->Pos, length);
  st->Pos += length;
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string TBitmap::SaveToBytes() {
  std::string s;
  // Three bytes for each pixel, rounded up to a multiple of four: width 5 gives 15, padded to 16.
  uint32_t rowSize = (uint32_t(FWidth) * 3 + 3) & ~3u;
  uint32_t dataSize = rowSize * uint32_t(FHeight);
  s += "BM";
  // 54 is both headers together, 14 + 40 bytes, and so also the offset of the first row. An empty
  // bitmap yields just these 54 bytes.
  Put32(s, 54 + dataSize);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, uint32_t(FWidth));
  Put32(s, uint32_t(FHeight));
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, dataSize);
  Put32(s, 3780); // 96 pixels per inch
  Put32(s, 3780);
  Put32(s, 0);
  Put32(s, 0);
  if (FSurface) Cairo().cairo_surface_flush(FSurface);
  // Written from the last row up, which is what the positive height in the header announces. Alpha
  // is not saved.
  for (int y = FHeight - 1; y >= 0; --y) {
    std::string row;
    row.reserve(rowSize);
    for (int x = 0; x < FWidth; ++x) {
      TColor c = PixelColor(*PixelAt(FSurface, x, y));
      row.push_back(char(GetBValue(c)));
      row.push_back(char(GetGValue(c)));
      row.push_back(char(GetRValue(c)));
    }
    row.resize(rowSize, '\0');
    s += row;
  }
  return s;
}

void TBitmap::LoadFromBytes(const std::string& b) {
  const char* bad = "Bitmap image is not valid";
  // Enough for the signature and the size fields; fields further on are checked by Get16 and
  // Get32.
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') throw EInvalidGraphic(bad);
  uint32_t offset = Get32(b, 10);
  uint32_t hdr = Get32(b, 14);
  if (hdr < 40) throw EInvalidGraphic(bad);
  int32_t w = static_cast<int32_t>(Get32(b, 18));
  int32_t hRaw = static_cast<int32_t>(Get32(b, 22));
  uint16_t bits = Get16(b, 28);
  uint32_t compression = Get32(b, 30);
  uint32_t used = Get32(b, 46);
  bool topDown = hRaw < 0;
  int32_t h = topDown ? -hRaw : hRaw;
  // The limit keeps a damaged header from asking for a huge surface.
  if (w <= 0 || h <= 0 || w > 30000 || h > 30000) throw EInvalidGraphic(bad);
  // Accepts uncompressed rows, and compression 3 with 32 bits, whose pixels are read in the same
  // byte order as plain ones.
  if (!(compression == 0 || (compression == 3 && bits == 32))) throw EInvalidGraphic(bad);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) throw EInvalidGraphic(bad);
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // A count of 0 means a full palette, 16 entries for 4 bits. More than 256 are not read, as no
    // index can reach them.
    uint32_t n = used ? used : (1u << bits);
    size_t at = 14 + hdr;
    for (uint32_t i = 0; i < n && i < 256; ++i) {
      uint32_t e = Get32(b, at + 4 * i);
      // Read lowest byte first, an entry already has its red, green and blue where Cairo's pixel
      // wants them; only the alpha is filled in.
      palette.push_back(0xFF000000u | (e & 0x00FFFFFFu));
    }
  }
  // Whole 32-bit words for each row: width 5 at 4 bits is 20 bits, so one word, 4 bytes.
  uint64_t rowSize = ((uint64_t(w) * bits + 31) / 32) * 4;
  // Done in 64 bits and before the surface is made, so the row loop below needs no further checks.
  if (offset + rowSize * h > b.size()) throw EInvalidGraphic(bad);
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  Cairo().cairo_surface_flush(s);
  for (int32_t row = 0; row < h; ++row) {
    int32_t y = topDown ? row : h - 1 - row;
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(b.data()) + offset + rowSize * row;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px;
      if (bits == 24 || bits == 32) {
        const unsigned char* q = p + x * (bits / 8);
        // The fourth byte of a 32-bit pixel is ignored and the result is opaque.
        px = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
      } else {
        unsigned index;
        if (bits == 8)
          index = p[x];
        else if (bits == 4)
          index = (x % 2 == 0) ? (p[x / 2] >> 4) : (p[x / 2] & 0x0F);
        else
          index = (p[x / 8] >> (7 - x % 8)) & 1;
        // An index past a short palette gives black instead of reading beyond it.
        px = index < palette.size() ? palette[index] : 0xFF000000u;
      }
      *PixelAt(s, x, y) = px;
    }
  }
  Cairo().cairo_surface_mark_dirty(s);
  AdoptSurface(s);
}

// Unlike the BMP form, this keeps the alpha of the pixels.
std::string TBitmap::SaveToPngBytes() {
  std::string out;
  if (!FSurface) throw EInvalidGraphic("Cannot save an empty image");
  Cairo().cairo_surface_flush(FSurface);
  if (Cairo().cairo_surface_write_to_png_stream(FSurface, WriteToString, &out) !=
      CAIRO_STATUS_SUCCESS)
    throw EInvalidGraphic("PNG image could not be written");
  return out;
}

void TBitmap::SaveToPngFile(const std::string& fileName) {
  WriteFileBytes(fileName, SaveToPngBytes());
}

void TBitmap::LoadPng(const std::string& bytes) {
  ReadState st{&bytes, 0};
  cairo_surface_t* png = Cairo().cairo_image_surface_create_from_png_stream(ReadFromString, &st);
  if (Cairo().cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(png);
    throw EInvalidGraphic("PNG image is not valid");
  }
  int w = Cairo().cairo_image_surface_get_width(png),
      h = Cairo().cairo_image_surface_get_height(png);
  // Copied into the one format the pixel code here expects, since Cairo picks the format of a
  // loaded PNG by its content.
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = Cairo().cairo_create(s);
  Cairo().cairo_set_source_surface(cr, png, 0, 0);
  Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  Cairo().cairo_paint(cr);
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_destroy(png);
  // Reached only when decoding worked, so a bad file leaves the old image in place.
  AdoptSurface(s);
}

// JPEG through libjpeg. Its default error handler ends the process, so errors
// jump back here instead; nothing with a destructor lives between the jump and
// its target.
namespace {
struct JpegError {
  // Must stay the first member: JpegErrorExit gets a pointer to it and casts it back to the whole
  // structure.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
};
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  // An error handler for libjpeg must not return, as the library would go on with broken data.
  std::longjmp(err->Jump, 1);
}
void JpegSilent(j_common_ptr) {}
// Warnings are ignored, except that the data ends before the image does
// (the file ends, or a marker comes before the compressed data is
// complete): a damaged file, which would otherwise be decoded to its full
// declared size from nothing, so that a few bytes could ask for gigabytes.
void JpegMessage(j_common_ptr cinfo, int level) {
  int code = cinfo->err->msg_code;
  // Negative levels are warnings, the others trace messages.
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegErrorExit(cinfo);
}

// clang-format off
#define ZOL_JPEG_FUNCTIONS(X) X(jpeg_std_error) X(jpeg_CreateDecompress)                           \
  X(jpeg_destroy_decompress) X(jpeg_mem_src) X(jpeg_read_header) X(jpeg_start_decompress)          \
  X(jpeg_read_scanlines) X(jpeg_finish_decompress)
// clang-format on
ZOL_LIBRARY_API(TJpegApi, Jpeg, ZOL_JPEG_SONAME, ZOL_JPEG_FUNCTIONS)

bool DecodeJpeg(const std::string& bytes, cairo_surface_t** out) {
  const TJpegApi& j = Jpeg();
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  // Volatile, because it changes after setjmp and is read after the jump, when an ordinary local
  // might have lost its value.
  cairo_surface_t* volatile s = nullptr;
  // The handlers are in place before the decompressor is created, so that even a failure there
  // comes back here.
  cinfo.err = j.jpeg_std_error(&jerr.Mgr);
  jerr.Mgr.error_exit = JpegErrorExit;
  jerr.Mgr.output_message = JpegSilent;
  jerr.Mgr.emit_message = JpegMessage;
  // Returns 0 the first time; an error anywhere below arrives here a second time with 1 and frees
  // whatever exists by then.
  if (setjmp(jerr.Jump)) {
    j.jpeg_destroy_decompress(&cinfo);
    if (s) Cairo().cairo_surface_destroy(s);
    return false;
  }
  j.jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
  j.jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
  j.jpeg_read_header(&cinfo, TRUE);
  // Grey and YCbCr images are converted by libjpeg; one it cannot convert ends in the error path.
  cinfo.out_color_space = JCS_RGB;
  j.jpeg_start_decompress(&cinfo);
  int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Beyond the size an image surface can have (or the memory): no pixels.
  if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) JpegErrorExit((j_common_ptr)&cinfo);
  Cairo().cairo_surface_flush(s);
  unsigned char* data = Cairo().cairo_image_surface_get_data(s);
  int stride = Cairo().cairo_image_surface_get_stride(s);
  // Decode each row into the right-hand part of its own target row, then
  // spread it into 32-bit pixels from the left; the row is wide enough for both.
  while (cinfo.output_scanline < cinfo.output_height) {
    int y = static_cast<int>(cinfo.output_scanline);
    unsigned char* row = data + y * stride;
    unsigned char* rgb = row + w; // 3w bytes fit after the first w bytes of a 4w-byte row
    JSAMPROW rows[1] = {rgb};
    j.jpeg_read_scanlines(&cinfo, rows, 1);
    // Going left to right, a write never reaches bytes still to be read: pixel x is written up to
    // byte 4x + 3, and the next one is read from w + 3x + 3. With w = 4 the last pixel is read
    // from bytes 13 to 15 and then written to 12 to 15.
    for (int x = 0; x < w; ++x) {
      uint32_t px = 0xFF000000u | (uint32_t(rgb[3 * x]) << 16) | (uint32_t(rgb[3 * x + 1]) << 8) |
                    rgb[3 * x + 2];
      std::memcpy(row + 4 * x, &px, 4);
    }
  }
  j.jpeg_finish_decompress(&cinfo);
  j.jpeg_destroy_decompress(&cinfo);
  Cairo().cairo_surface_mark_dirty(s);
  *out = s;
  return true;
}
} // namespace

void TJPEGImage::LoadFromBytes(const std::string& bytes) {
  cairo_surface_t* s = nullptr;
  // The bitmap is touched only after decoding succeeded.
  if (!DecodeJpeg(bytes, &s)) throw EInvalidGraphic("JPEG image is not valid");
  AdoptSurface(s);
}

// ---- picture ------------------------------------------------------------------

namespace {
std::unique_ptr<TGraphic> NewGraphicLike(const std::string& className) {
  if (zol::SameTextAscii(className, "TPngImage")) return std::make_unique<TPngImage>();
  if (zol::SameTextAscii(className, "TJPEGImage")) return std::make_unique<TJPEGImage>();
  // Any other class name gives a plain bitmap.
  return std::make_unique<TBitmap>();
}
} // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

// Stores a copy in an object of the matching class; g stays with the caller. The copy is complete
// before the old graphic goes, so a failing Assign changes nothing.
void TPicture::SetGraphic(TGraphic* g) {
  if (g == FGraphic.get()) return;
  if (!g) {
    FGraphic.reset();
  } else {
    auto copy = NewGraphicLike(g->ClassName());
    copy->Assign(g);
    FGraphic = std::move(copy);
  }
  Changed();
}

// The picture keeps ownership. If it holds no bitmap, whatever it has is replaced by an empty one,
// without an OnChange.
TBitmap* TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
  if (!b) {
    FGraphic = std::make_unique<TBitmap>();
    b = static_cast<TBitmap*>(FGraphic.get());
  }
  return b;
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::string ext = zol::LowerCaseAscii(ExtractFileExt(fileName));
  std::unique_ptr<TGraphic> g;
  if (ext == ".png")
    g = std::make_unique<TPngImage>();
  else if (ext == ".jpg" || ext == ".jpeg")
    g = std::make_unique<TJPEGImage>();
  else if (ext == ".bmp")
    g = std::make_unique<TBitmap>();
  else
    throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  // Loaded into a separate object first, so an unreadable file leaves the present picture as it
  // was.
  g->LoadFromFile(fileName);
  FGraphic = std::move(g);
  Changed();
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (!FGraphic) throw EInvalidGraphic("Cannot save an empty picture");
  FGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromBytes(const std::string& bytes) {
  std::unique_ptr<TGraphic> g;
  // Goes by the first bytes, since there is no file name here: the full PNG signature, FF D8 for
  // JPEG, or BM for a bitmap. Each length is tested before the bytes are looked at.
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    g = std::make_unique<TPngImage>();
  else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8)
    g = std::make_unique<TJPEGImage>();
  else if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    g = std::make_unique<TBitmap>();
  else
    throw EInvalidGraphic("Unsupported picture format");
  g->LoadFromBytes(bytes);
  FGraphic = std::move(g);
  Changed();
}

void TPicture::Assign(TPersistent* Source) {
  // Assigning null empties the picture instead of being an error.
  if (!Source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    SetGraphic(p->Graphic());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(Source);
}

// ---- start-up and shut-down -------------------------------------------------

namespace {
// Our own surfaces go after every other unit: the clipboard's picture and the
// printer's document.
void DoneGraphics() {
  Clipboard()->Clear();
  Printer()->Abort();
  // Frees the shared measuring context and its kept extents after the clipboard and the printer
  // have been dealt with.
  zol::ReleaseTextMeasuring();
}
} // namespace
// No start-up step is needed, because the measuring context is made when text is first measured.
ZOL_UNIT_INIT("platform.Graphics", zol::uoPlatform - 1, nullptr, DoneGraphics)
