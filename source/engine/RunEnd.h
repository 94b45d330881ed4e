// Where a steady-state series or a transient ends.
//
// Points run from the start in steps of dt, and the last point is the first
// one at or past the end. "At" allows a millionth of the step in use: a time
// that is a sum of steps misses the end by rounding, and must neither add a
// point past the end nor stop one short of it. The allowance is relative to
// the step because a fixed one fails with the size of the numbers: from an
// end of 128 on, 1e-14 is below half the spacing of doubles, so an end plus
// one step minus 1e-14 is that sum again and one point past the end ran too.
// The run's loop and a host's count of the rows a run takes use this one
// rule, so that they agree.
#pragma once

#include <cmath>

// The allowance within which a point counts as at the end.
inline double RunEndAllowance(double Step) {
  return 1e-6 * std::fabs(Step);
}

// True while a point lies before the end, that is while the point after it
// still runs.
inline bool PointBeforeEnd(double Point, double End, double Step) {
  return Point < End - RunEndAllowance(Step);
}

// The number of points from Start in steps of Step up to the first one at or
// past End: the start alone when it is at or past End already.
inline long PointsToEnd(double Start, double End, double Step) {
  if (!(Step > 0) || !PointBeforeEnd(Start, End, Step)) return 1;
  return static_cast<long>(std::ceil((End - Start) / Step - 1e-6)) + 1;
}
