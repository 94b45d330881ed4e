/* A host written in C against zolapi.h alone, on copies of the sample
   turbofan whose focused case zolrun chose (zolrun PROJECT --case ID --save):
     host_cases LIB FOLDER
   FOLDER holds, beside a copy of the sample's maps:
     original.mxl  the sample as shipped (it opens in "Design", whose host
                   interface has no active input)
     steady.mxl    saved by zolrun with "Steady state" focused (fuel flow in)
     altitude.mxl  saved by zolrun with "Altitude" focused: a St.St. series
                   whose point table sets fuel flow, altitude and Mach
     shared.mxl    steady.mxl with the booster given the HPC's ID, so that
                   two components give the same output names
   The host runs the case zolrun stored; in the series case it cannot set
   an input that the point table sets; and the warning about the names
   given twice comes once, not at each of a hundred host points. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host_common.h"

static char file[4096];
static const char* Project(const char* Folder, const char* Name) {
  snprintf(file, sizeof file, "%s/%s", Folder, Name);
  return file;
}

static int Load(const char* Folder, const char* Name) {
  int ok = zol.LoadModelAnsi(Project(Folder, Name), 0, 0) == 1 && zol.ConfigureModel() == 1;
  if (!ok) printf("cannot load and configure %s\n", Name);
  return ok;
}

static int32_t ActiveInputs(void) {
  int32_t n = -1, len = 0;
  zol.GetInputDataListSize(&n, &len);
  return n;
}

static double InputRow(int32_t Row, char* Name) {
  double v = NAN;
  CHECK(zol.GetInputControlParameterByIndex(Row, Name, &v) == 1);
  return v;
}

/* FN, the first output row of every case of the sample. */
static double FN(void) {
  double v = NAN;
  CHECK(zol.GetOutputDataParameterValueByIndex(1, &v, 0) == 1);
  return v;
}

int main(int argc, char** argv) {
  char name[512];
  int32_t row;
  int i;
  if (argc < 3) {
    fprintf(stderr, "usage: host_cases LIB FOLDER\n");
    return 2;
  }
  if (!HostOpen(argv[1], 1)) return 1;
  const char* folder = argv[2];

  /* As shipped: the design case drives nothing, the fuel flow is refused. */
  if (Load(folder, "original.mxl")) {
    CHECK(ActiveInputs() == 0);
    Mark();
    CHECK(zol.SetInputControlParameterByIndex(1, 0.7) == 0);
    CHECK(Said("is not active in the case 'Design'") == 1);
  }

  /* The case zolrun stored is the one the functions run: its fuel flow is
     taken, and a lower one gives less thrust. */
  if (Load(folder, "steady.mxl")) {
    CHECK(ActiveInputs() == 1);
    InputRow(1, name);
    CHECK(strcmp(name, "FuelControl.Wf") == 0);
    CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
    CHECK(zol.SetInputControlParameterByIndex(1, 0.74) == 1);
    CHECK(zol.CalculateSteadyStatePoint(0, 0) == 1);
    const double high = FN();
    CHECK(zol.SetInputControlParameterByIndex(1, 0.6) == 1);
    CHECK(zol.CalculateSteadyStatePoint(0, 0) == 1);
    const double low = FN();
    if (!(low < high - 1)) {
      printf("FN %g at 0.6 kg/s is not below FN %g at 0.74 kg/s\n", low, high);
      ++failures;
    }
    /* a negative fuel flow means nothing: refused from a host, by row and
       by array alike, with a message naming row, field and value, and the
       row keeps its value (the run would otherwise fail on it in the
       solver); the fuel control's field itself keeps no lower bound, as a
       linear model's deviations pass through it */
    {
      double after = -1;
      DYNARRAY(in, 1);
      in_header->RefCount = 1;
      in_header->Length = 1;
      in[0] = -0.5;
      Mark();
      CHECK(zol.SetInputControlParameterByIndex(1, -0.5) == 0);
      CHECK(zol.SetInputControlArray(in) == 0);
      CHECK(Said("[Error] Input row 1 (FuelControl.Wf): -0.5 is refused") == 2);
      CHECK(zol.GetInputControlParameterByIndex(1, NULL, &after) == 1 && fabs(after - 0.6) < 1e-12);
      /* no fuel at all is a value it takes */
      CHECK(zol.SetInputControlParameterByIndex(1, 0) == 1);
    }
  }

  /* A series case: every active row is set by its point table at each
     point, so a host's value is refused by either function, the row left
     as it was; the value a row holds passes SetInputControlArray, as a
     host that read every row back passes it. */
  if (Load(folder, "altitude.mxl")) {
    DYNARRAY(values, 3);
    double held[3];
    CHECK(ActiveInputs() == 3);
    values_header->RefCount = -1;
    values_header->Length = 3;
    for (row = 1; row <= 3; ++row) {
      char said[1024];
      held[row - 1] = InputRow(row, name);
      snprintf(said, sizeof said,
               "Input row %d (%s) is set by the point table of the St.St. Series case "
               "'Altitude' at every point: a value from a host drives nothing and was not set.",
               (int)row, name);
      Mark();
      CHECK(zol.SetInputControlParameterByIndex(row, held[row - 1] + 1) == 0);
      if (Said(said) != 1) {
        printf("row %d: no message \"%s\"\n", (int)row, said);
        ++failures;
      }
      CHECK(InputRow(row, name) == held[row - 1]);
    }
    for (i = 0; i < 3; ++i)
      values[i] = held[i];
    CHECK(zol.SetInputControlArray(values) == 1);
    values[2] = held[2] + 0.1;
    Mark();
    CHECK(zol.SetInputControlArray(values) == 0);
    CHECK(Said("Input row 3 (Ambient Conditions.Mach) is set by the point table") == 1);
    CHECK(InputRow(3, name) == held[2]);
  }

  /* Names given twice: warned about at the design point, and not again at
     a hundred host points that give them the same way. */
  if (Load(folder, "shared.mxl")) {
    const char* warning = "is given by component";
    int first;
    Mark();
    CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
    first = Said(warning);
    if (first < 1) {
      printf("no warning \"%s\" at the design point\n", warning);
      ++failures;
    }
    for (i = 0; i < 100; ++i) {
      CHECK(zol.SetInputControlParameterByIndex(1, i % 2 ? 0.70 : 0.72) == 1);
      CHECK(zol.CalculateSteadyStatePoint(0, 0) == 1);
    }
    if (Said(warning) != first) {
      printf("the warning came %d times over a design point and 100 host points, %d at the "
             "design point\n",
             Said(warning), first);
      ++failures;
    }
  }

  CHECK(zol.CloseModel(1) == 1);
  CHECK(zol.FreeAll() == 1);
  return HostClose();
}
