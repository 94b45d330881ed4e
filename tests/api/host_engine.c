/* A host written in C against zolapi.h alone that runs a whole engine
   project headless: load, configure, design point, a host-stepped
   transient, the project's focused case with and without its progress,
   close and free.
     host_engine LIB PROJECT
   PROJECT is the sample turbojet with its transient case focused. Its maps
   are named relative to it: run in its folder. */
#include <stdio.h>

#include "host_common.h"

int main(int argc, char** argv) {
  int i;
  if (argc < 3) {
    fprintf(stderr, "usage: host_engine LIB PROJECT\n");
    return 2;
  }
  if (!HostOpen(argv[1], 1)) return 1;
  {
    CHECK(zol.LoadModelAnsi(argv[2], 0, 0) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 1);
    CHECK(zol.ConfigureModel() == 1);
    CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
    CHECK(zol.SetTransientTimes(0, 1.0) == 1);
    /* the focused case is a design case: its off-design maps are loaded by
       initialising the model, as a person would with the Init button */
    zol.InitializeModel();
    CHECK(zol.InitTransient(0, 0, 0, 0, 0.1) == 1);
    for (i = 0; i < 5; ++i)
      CHECK(zol.RunTransientStep(0, 0.1 * i, 0.1) == 1);
    /* the focused case through RunModel: a transient, here to the 1 s and
       with the 0.1 s steps the host set, whose progress box, shown, prints a
       line per time point on stderr (not a terminal) */
    Mark();
    CHECK(zol.RunModel(0, 0, 0, 1) == 1);
    CHECK(Said("[Progress] Calculating transient, Time:") == 11);
    CHECK(Said("[Progress] Calculating transient, Time:0.000\n") == 1);
    CHECK(Said("[Progress] Calculating transient, Time:0.500\n") == 1);
    CHECK(Said("[Progress] Calculating transient, Time:1.000\n") == 1);
    CHECK(Said("[Error]") == 0);
    Mark();
    CHECK(zol.RunModel(0, 0, 0, 0) == 1);
    CHECK(Said("[Progress]") == 0);
    CHECK(zol.CloseModel(1) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.FreeAll() == 1);
  }
  return HostClose();
}
