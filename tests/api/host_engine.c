/* A host written in C against zolapi.h alone that runs a whole engine
   project headless: load, configure, design point, a host-stepped
   transient, close and free.
     host_engine LIB PROJECT
   The project's maps are named relative to it: run in its folder. */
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
    CHECK(zol.CloseModel(1) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.FreeAll() == 1);
  }
  return HostClose();
}
