/* A host's walk over the envelope: points one after another after the
   design point, steps and jumps, as a host program asks them.
     host_walk LIB PROJECT WALK
   WALK is a CSV file (one header line) of points: number, altitude (m),
   Mach, fuel flow (kg/s) and the net thrust FN (kN) the point gives when
   asked alone straight after the design point (empty where it fails so).
   The project's host interface takes the fuel flow in row 1, the altitude
   in row 2 and Mach in row 3. A host is never trapped: every point that
   converges alone converges in the walk, to its FN alone (within a few
   times the iteration's accuracy, on the scale of the design point). And
   no point converges on a state that reads a map far beyond its lines:
   every map beta a converged point gives (the walk's maps run from beta 0
   to 1) lies within 3 map widths of them. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_common.h"

/* As far beyond a map's lines, in widths of the map, as a converged state
   may read it. */
static const double Margin = 3;

int main(int argc, char** argv) {
  static HostOutputs design, o;
  char line[512];
  FILE* walk;
  int points = 0, alone = 0, trapped = 0, i;
  if (argc != 4) {
    fprintf(stderr, "usage: host_walk LIB PROJECT WALK\n");
    return 2;
  }
  walk = fopen(argv[3], "r");
  if (!walk || !fgets(line, sizeof line, walk)) {
    printf("cannot read %s\n", argv[3]);
    return 1;
  }
  if (!HostOpen(argv[1], 1)) return 1;
  CHECK(zol.LoadModelAnsi(argv[2], 0, 0) == 1);
  CHECK(zol.ConfigureModel() == 1);
  CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
  ReadHostOutputs(&design);
  while (fgets(line, sizeof line, walk)) {
    int k, solved;
    double zp, mach, wf, fnAlone = NAN;
    char* p = line;
    char* end;
    k = (int)strtol(p, &end, 10);
    zp = strtod(end + 1, &end);
    mach = strtod(end + 1, &end);
    wf = strtod(end + 1, &end);
    if (*end == ',' && end[1] != '\n' && end[1] != '\0') fnAlone = strtod(end + 1, NULL);
    ++points;
    CHECK(zol.SetInputControlParameterByIndex(1, wf) == 1);
    CHECK(zol.SetInputControlParameterByIndex(2, zp) == 1);
    CHECK(zol.SetInputControlParameterByIndex(3, mach) == 1);
    solved = zol.CalculateSteadyStatePoint(0, 0) == 1;
    if (!isnan(fnAlone)) ++alone;
    if (!solved) {
      if (!isnan(fnAlone)) {
        printf("FAILED: point %d fails in the walk, converges alone (FN %.6g)\n", k, fnAlone);
        ++trapped;
        ++failures;
      }
      continue;
    }
    ReadHostOutputs(&o);
    if (!isnan(fnAlone)) {
      const double fn = HostOutput(&o, "FN");
      if (!(fabs(fn - fnAlone) <= 3e-3 * fmax(fabs(HostOutput(&design, "FN")), fabs(fnAlone)))) {
        printf("FAILED: point %d gives FN %.6g in the walk, %.6g alone\n", k, fn, fnAlone);
        ++failures;
      }
    }
    for (i = 0; i < o.Count; ++i) {
      const double beta = o.Values[i];
      if (strncmp(o.Names[i], "Betamap_", 8) != 0) continue;
      if (!(beta >= -Margin && beta <= 1 + Margin)) {
        printf("FAILED: point %d converges with %s %.6g\n", k, o.Names[i], beta);
        ++failures;
      }
    }
  }
  fclose(walk);
  CHECK(points == 100 && alone == 75);
  if (trapped) printf("%d of the %d points that converge alone fail in the walk\n", trapped, alone);
  CHECK(zol.CloseModel(1) == 1);
  zol.FreeAll();
  return HostClose();
}
