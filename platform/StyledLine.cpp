/*
 * Breaks a patterned line into solid strokes and pen moves, piece by piece, on the canvas. The
 * pen's style picks a cyclic list of pieces, whose millimetre lengths become pixels through the
 * canvas resolution. The caller's state carries the unfinished piece from one call to the next, so
 * a curve has to pass the same state for its segments in order.
 */
#include "platform/StyledLine.h"

#include <cmath>
#include <vector>

#include "platform/Printers.h"

namespace {

enum TPiece { pcDash, pcDot, pcGap };

const std::vector<TPiece>& PatternOf(TPenStyle style) {
  static const std::vector<TPiece> dash{pcDash, pcGap};
  static const std::vector<TPiece> dot{pcDot, pcGap};
  static const std::vector<TPiece> dashDot{pcDash, pcGap, pcDot, pcGap};
  static const std::vector<TPiece> dashDotDot{pcDash, pcGap, pcDot, pcGap, pcDot, pcGap};
  switch (style) {
  case psDash:
    return dash;
  case psDot:
    return dot;
  case psDashDot:
    return dashDot;
  default:
    return dashDotDot;
  }
}

} // namespace

void DrawStyledLineTo(TCanvas* Canvas, int32_t x2, int32_t y2, TStyledLineState& State,
                      int32_t PageWidth, int32_t PageHeight, bool Printing) {
  if (!Canvas) return;
  if (Printing) {
    PageWidth = Printer()->PageWidth();
    PageHeight = Printer()->PageHeight();
  }
  TPen* pen = Canvas->Pen();
  TPenStyle style = pen->Style();
  if (style == psSolid || style == psClear || style == psInsideFrame) {
    Canvas->LineTo(x2, y2);
    return;
  }
  const TPoint p1 = Canvas->PenPos();
  if ((p1.X < 0 && x2 < 0) || (p1.X > PageWidth && x2 > PageWidth) || (p1.Y < 0 && y2 < 0) ||
      (p1.Y > PageHeight && y2 > PageHeight)) {
    Canvas->MoveTo(x2, y2);
    return;
  }
  const double dx = x2 - p1.X, dy = y2 - p1.Y;
  if (std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5) return;

  const double pxPerMm = Canvas->PixelsPerInch() / 25.4;
  auto lengthOf = [&](TPiece p) {
    switch (p) {
    case pcDash:
      return StyledDashMm * pxPerMm;
    case pcDot:
      return StyledDotMm * pxPerMm;
    default:
      return StyledGapMm * pxPerMm;
    }
  };
  const std::vector<TPiece>& pattern = PatternOf(style);
  const int32_t n = static_cast<int32_t>(pattern.size());
  // The state may come from a line with a longer pattern: place 5 of a six-piece pattern does not
  // exist in a two-piece one.
  if (State.ndotsrest < 0 || State.ndotsrest >= n) State.ndotsrest = 0;

  const double len = std::hypot(dx, dy);
  auto pointAt = [&](double s) {
    return TPoint{static_cast<int32_t>(std::nearbyint(p1.X + dx * s / len)),
                  static_cast<int32_t>(std::nearbyint(p1.Y + dy * s / len))};
  };
  auto finishPiece = [&](TPoint to) {
    if (pattern[State.ndotsrest] == pcGap)
      Canvas->MoveTo(to.X, to.Y);
    else
      Canvas->LineTo(to.X, to.Y);
  };

  // The pieces themselves must be unbroken. The old style is put back at the end, otherwise the
  // next call would read psSolid and draw a plain line.
  pen->SetStyle(psSolid);
  // The end of the current piece, measured along the segment from its start:
  // sums of whole piece lengths plus the part carried over, rounded only when
  // placed, so that rounding never accumulates.
  double end = State.Lineexceed ? State.Lexceed : lengthOf(pattern[State.ndotsrest]);
  for (;;) {
    State.Skip = pattern[State.ndotsrest] == pcGap;
    // The segment ends inside this piece. At 254 pixels per inch a dash is 50 pixels, so a 30
    // pixel segment draws 30 and leaves Lexceed at 20 for the next call.
    if (end > len + 1e-9) {
      finishPiece({x2, y2});
      State.Lexceed = end - len;
      State.Lineexceed = true;
      break;
    }
    finishPiece(end >= len - 1e-9 ? TPoint{x2, y2} : pointAt(end));
    State.ndotsrest = (State.ndotsrest + 1) % n;
    State.Skip = pattern[State.ndotsrest] == pcGap;
    if (end >= len - 1e-9) {
      State.Lineexceed = false;
      State.Lexceed = 0;
      break;
    }
    end += lengthOf(pattern[State.ndotsrest]);
  }
  Canvas->MoveTo(x2, y2);
  pen->SetStyle(style);
}
