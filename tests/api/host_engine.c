/* A host written in C against zolapi.h alone that runs a whole engine
   project headless: load, configure, design point, a host-stepped
   transient, the project's focused case with and without its progress,
   close and free, reading the engine's outputs by their names.
     host_engine LIB PROJECT
   PROJECT is the sample turbojet with its transient case focused. Its maps
   are named relative to it and are found beside it, whatever folder the host
   runs in. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host_common.h"

/* The value of the host output named Name, found through the output list:
   in its display unit, or in SI when Scaled; NaN when there is none. */
static double Output(const char* Name, int Scaled) {
  enum { MaxRows = 64, MaxName = 64 };
  char names[MaxRows][MaxName];
  char* namePtrs[MaxRows];
  double values[MaxRows];
  int32_t rows[MaxRows], count = 0, maxLen = 0, i;
  double value = NAN;
  zol.GetOutputDataListSize(&count, &maxLen);
  if (count <= 0 || count > MaxRows || maxLen > MaxName) return NAN;
  for (i = 0; i < count; ++i)
    namePtrs[i] = names[i];
  zol.GetOutputDataList(namePtrs, values, NULL, rows, count);
  for (i = 0; i < count; ++i) {
    if (strcmp(names[i], Name) != 0) continue;
    if (!Scaled) return values[i];
    return zol.GetOutputDataParameterValueByIndex(rows[i], &value, 1) ? value : NAN;
  }
  return NAN;
}

static int Near(double a, double b, double tol) {
  return fabs(a - b) <= tol;
}

int main(int argc, char** argv) {
  int i;
  double designFN;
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
    /* the sea-level static design point of the sample */
    designFN = Output("FN", 0);
    CHECK(Near(designFN, 52.12, 0.05));             /* kN */
    CHECK(Near(Output("FN", 1), 52122, 50));        /* N */
    CHECK(Near(Output("WF", 0), 1.2450, 0.001));    /* kg/s */
    CHECK(Near(Output("TSFC", 0), 0.0859, 0.0005)); /* kg/(N h) */
    CHECK(Near(Output("W1", 0), 66.83, 0.01));
    CHECK(Near(Output("OPR", 0), 13.5, 0.01));
    CHECK(Near(Output("Tt4", 0), 1316.67, 0.5));
    CHECK(Near(Output("N1", 0), 8070, 1));
    CHECK(isnan(Output("NoSuchOutput", 0)));
    CHECK(zol.SetTransientTimes(0, 1.0) == 1);
    /* the model initialised after the design point, as a person would with
       the Init button, then a transient stepped by the host */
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
    /* a second after the fuel step to 80 %: less thrust, a slower spool */
    CHECK(Output("FN", 0) < 0.95 * designFN && Output("FN", 0) > 0.5 * designFN);
    CHECK(Near(Output("WF", 0), 0.8 * 1.2450, 0.002));
    CHECK(Output("N1", 0) < 8000);
    /* the transient case's point table sets the fuel flow at every time
       point, the host's steps included: a host's value would drive
       nothing, and is refused, by row and by array alike, with a message
       naming row and case, the row keeping its value */
    {
      double before = -1, after = -1;
      DYNARRAY(in, 1);
      in_header->RefCount = 1;
      in_header->Length = 1;
      CHECK(zol.GetInputControlParameterByIndex(1, NULL, &before) == 1 && before > 0);
      in[0] = 0.5 * before;
      Mark();
      CHECK(zol.SetInputControlParameterByIndex(1, 0.5 * before) == 0);
      CHECK(zol.SetInputControlArray(in) == 0);
      CHECK(Said("[Error] Input row 1 (FuelControl.Wf) is set by the point table of the "
                 "Transient case 'Fuel step' at every point") == 2);
      CHECK(zol.GetInputControlParameterByIndex(1, NULL, &after) == 1 && after == before);
    }
    Mark();
    CHECK(zol.RunModel(0, 0, 0, 0) == 1);
    CHECK(Said("[Progress]") == 0);
    CHECK(zol.CloseModel(1) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.FreeAll() == 1);
  }
  return HostClose();
}
