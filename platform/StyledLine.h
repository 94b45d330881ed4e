// Patterned lines whose dashes, dots and gaps have a physical length (5 mm
// dash, 0.6 mm dot, 1.4 mm gap at the canvas's pixels per inch), so that a
// graph looks the same on screen, on paper and in a metafile. A curve drawn
// as many short segments keeps its pattern across them: the piece that a
// segment end cuts is finished by the next segment.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"

// Where a patterned line stands between segments.
struct TStyledLineState {
  bool Skip = false;       // the current piece is a gap (pen up)
  bool Lineexceed = false; // the current piece was cut at the last segment end
  double Lexceed = 0;      // its length left, in pixels
  int32_t ndotsrest = 0;   // position of the current piece in the pattern
  // A new line: pen down, nothing left over, pattern from its start.
  void Start() { *this = TStyledLineState{}; }
};

// Physical lengths of the pattern pieces, in millimetres.
constexpr double StyledDashMm = 5.0;
constexpr double StyledDotMm = 0.6;
constexpr double StyledGapMm = 1.4;

// Draws from the pen position to (x2, y2) in the canvas pen's style. Solid
// and clear pens draw a plain line. A segment lying wholly beyond one edge of
// the page (0 .. PageWidth, 0 .. PageHeight; the printer's page when
// Printing) is not drawn, but the pen still moves to its end so that the next
// segment starts where the curve does.
void DrawStyledLineTo(TCanvas* Canvas, int32_t x2, int32_t y2, TStyledLineState& State,
                      int32_t PageWidth, int32_t PageHeight, bool Printing = false);
