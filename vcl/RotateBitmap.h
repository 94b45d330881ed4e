// Turning a diagram block's icon: the direction and distance between two
// points, and the rotation of a bitmap about a point by any angle.
//
// The rotation samples the source at each destination pixel (nearest
// pixel, centres compared on a doubled grid so that even and odd sizes turn
// about their true middle), so quarter turns are exact and repeatable:
// four of them give back the original pixels. Pixels are the platform's
// 32-bit ones and are copied whole, alpha included.
#pragma once

#include "platform/Graphics.h"

// A unit direction from P1 to P2 and their distance: U follows y and V
// follows x, (U, V) = (dy / Dist, dx / Dist). Points closer than one pixel
// give the direction (0, 1).
struct TDirectionVector {
  double U = 0;
  double V = 1;
  double Dist = 0;
};
TDirectionVector DirectionVector(TPoint P1, TPoint P2);

// Dest becomes Source rotated by Angle radians. The new size is the
// bounding box of the turned source, |round(H sin)| + |round(W cos)| by
// |round(W sin)| + |round(H cos)|; destination pixels that fall outside the
// source take the colour of the source's first pixel of its last row. An
// angle too small to move a corner by a pixel (|Angle| x max(W, H) <= 1)
// leaves Dest a plain copy. NewCentre is where Centre (a point of the
// source) lies in Dest. Source and Dest may be the same bitmap.
void RotateBitmap(TBitmap* Source, TBitmap* Dest, TPoint Centre, TPoint& NewCentre, double Angle);
