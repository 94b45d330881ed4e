/* A host sequence with points that fail between points that converge: a
   failed point must change nothing, so the points after it equal, within
   the iteration's accuracy, the same points asked without it.
     host_failed_point LIB PROJECT KIND POINT...
   KIND is "steady" (CalculateSteadyStatePoint at each point) or
   "transient:DT" (InitTransient at 0, then one RunTransientStep of DT per
   point; a step that fails does not move the host's clock, so the next
   step starts where the failed one did). Each POINT is
     EXPECT:V1,V2,...[@NAME=VALUE]
   with EXPECT "ok" (converges), "fail" (fails) or "any", the values of the
   input rows 1, 2, ... and optionally an output that the point must give
   (to 0.1 %) when it converges. The project is loaded twice: once for the
   whole sequence, once for its "ok" points alone, which are compared row
   for row over every output. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_common.h"

enum { MaxPoints = 32, MaxRows = 8, MaxName = 64 };

typedef struct Point {
  int Expect; /* 1 ok, 0 fail, -1 either */
  int Rows;
  double Values[MaxRows];
  char Check[MaxName];
  double CheckValue;
} Point;

static Point points[MaxPoints];
static int npoints;
static double dt; /* 0: steady points */

static int ParsePoint(const char* Text, Point* P) {
  const char* colon = strchr(Text, ':');
  const char* at = strchr(Text, '@');
  char* end;
  const char* p;
  if (!colon) return 0;
  if (strncmp(Text, "ok:", 3) == 0)
    P->Expect = 1;
  else if (strncmp(Text, "fail:", 5) == 0)
    P->Expect = 0;
  else if (strncmp(Text, "any:", 4) == 0)
    P->Expect = -1;
  else
    return 0;
  P->Rows = 0;
  for (p = colon + 1; P->Rows < MaxRows;) {
    P->Values[P->Rows++] = strtod(p, &end);
    if (end == p) return 0;
    if (*end != ',') break;
    p = end + 1;
  }
  P->Check[0] = '\0';
  if (at) {
    const char* eq = strchr(at, '=');
    size_t n = eq ? (size_t)(eq - at - 1) : 0;
    if (!eq || n == 0 || n >= MaxName) return 0;
    memcpy(P->Check, at + 1, n);
    P->Check[n] = '\0';
    P->CheckValue = strtod(eq + 1, NULL);
  }
  return 1;
}

/* Loads the project, calculates its design point and, for a transient,
   starts it; then asks each point (only the "ok" ones when OkOnly), keeping
   the outputs of the "ok" points in Out, in order. Design gets the design
   point's outputs. Returns how many were kept. */
static int RunSequence(const char* Project, int OkOnly, HostOutputs* Design, HostOutputs* Out) {
  int i, j, kept = 0, step = 0;
  CHECK(zol.LoadModelAnsi(Project, 0, 0) == 1);
  CHECK(zol.ConfigureModel() == 1);
  CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
  ReadHostOutputs(Design);
  if (dt > 0) CHECK(zol.InitTransient(0, 0, 0, 0, dt) == 1);
  for (i = 0; i < npoints; ++i) {
    const Point* p = &points[i];
    int solved;
    if (OkOnly && p->Expect != 1) continue;
    for (j = 0; j < p->Rows; ++j)
      CHECK(zol.SetInputControlParameterByIndex(j + 1, p->Values[j]) == 1);
    if (dt > 0)
      solved = zol.RunTransientStep(0, step * dt, dt) == 1;
    else
      solved = zol.CalculateSteadyStatePoint(0, 0) == 1;
    if (p->Expect >= 0 && solved != p->Expect) {
      printf("FAILED: point %d %s (%s)\n", i + 1, solved ? "converged" : "failed",
             OkOnly ? "without the others" : "in the whole sequence");
      ++failures;
    }
    if (solved && dt > 0) ++step;
    if (solved && p->Check[0]) {
      HostOutputs o;
      double v;
      ReadHostOutputs(&o);
      v = HostOutput(&o, p->Check);
      if (!(fabs(v - p->CheckValue) <= 1e-3 * fabs(p->CheckValue))) {
        printf("FAILED: point %d gives %s = %.6g, not %.6g\n", i + 1, p->Check, v, p->CheckValue);
        ++failures;
      }
    }
    if (p->Expect == 1) ReadHostOutputs(&Out[kept++]);
  }
  CHECK(zol.CloseModel(1) == 1);
  return kept;
}

int main(int argc, char** argv) {
  static HostOutputs design, whole[MaxPoints], alone[MaxPoints];
  int i, k, n1, n2;
  if (argc < 5) {
    fprintf(stderr, "usage: host_failed_point LIB PROJECT KIND POINT...\n");
    return 2;
  }
  if (strncmp(argv[3], "transient:", 10) == 0)
    dt = strtod(argv[3] + 10, NULL);
  else if (strcmp(argv[3], "steady") != 0) {
    fprintf(stderr, "unknown kind %s\n", argv[3]);
    return 2;
  }
  for (i = 4; i < argc && npoints < MaxPoints; ++i)
    if (!ParsePoint(argv[i], &points[npoints++])) {
      fprintf(stderr, "bad point %s\n", argv[i]);
      return 2;
    }
  if (!HostOpen(argv[1], 1)) return 1;
  n1 = RunSequence(argv[2], 0, &design, whole);
  n2 = RunSequence(argv[2], 1, &design, alone);
  CHECK(n1 == n2);
  /* Two solutions within the accuracy (0.1 % relative errors) of one root
     lie a few times that apart, on the scale of the design point. */
  for (k = 0; k < n1 && k < n2; ++k) {
    CHECK(whole[k].Count == alone[k].Count);
    for (i = 0; i < whole[k].Count && i < alone[k].Count; ++i) {
      const double a = whole[k].Values[i], b = alone[k].Values[i];
      const double scale = fmax(fabs(HostOutput(&design, whole[k].Names[i])), fabs(b));
      if (isnan(a) && isnan(b)) continue; /* an output the point does not give */
      if (strcmp(whole[k].Names[i], alone[k].Names[i]) != 0 || !(fabs(a - b) <= 3e-3 * scale)) {
        printf("FAILED: converged point %d: %s %.6g after the failed points, %.6g without them\n",
               k + 1, whole[k].Names[i], a, b);
        ++failures;
      }
    }
  }
  zol.FreeAll();
  return HostClose();
}
