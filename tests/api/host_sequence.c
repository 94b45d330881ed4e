/* A host written in C against zolapi.h alone: it loads libzol.so with dlopen
   and runs the calling sequence a host program uses, headless, checking
   every result and every message the library prints (ZOL_ECHO_DIALOGS).
     host_sequence LIB INLETNOZZLE HOSTONLY TABLES EMPTY
   INLETNOZZLE is the smallest project that calculates: an inlet and a
   convergent nozzle, designed at sea level and Mach 0.5 for 20 kg/s, whose
   host interface takes the design mass flow and flight Mach number and
   gives W2, Pt2, Tt2, FG, RD and FN. HOSTONLY holds the host-interface component alone, with empty
   tables, and so cannot calculate: no inlet. TABLES holds it with input and output rows (inputs of
   components the project does not hold). EMPTY holds no host-interface component. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host_common.h"

static const char* NoModel = "No Model loaded";
static const char* NoAPIComp = "API Input Ctrl Component not found in model!";
static const char* NoInlet = "No Inlet component found!";
/* the ram temperature of Mach 20 at sea level (288.15 K x 81) */
static const char* Beyond =
    "[Error] Temperature of 23340 K is beyond the range of the gas property data (up to 6000 K)";

static int Near(double a, double b, double tol) {
  return fabs(a - b) <= tol;
}

/* The output rows of the inlet -> nozzle project. */
enum { oW2 = 1, oPt2, oTt2, oFG, oRD, oFN, OutputRows = oFN };

/* The whole sequence of a host on a project that calculates. */
static void CalculatingProject(const char* File) {
  int32_t count, maxLen, n, i;
  double value, designW2;
  double out[OutputRows + 1];
  Mark();
  CHECK(zol.LoadModelAnsi(File, 0, 0) == 1);
  CHECK(zol.ModelLoaded(0, 1) == 1);
  CHECK(zol.ConfigureModel() == 1);

  /* the lists, with arrays of the sizes the size functions give */
  CHECK(zol.GetInputDataListSize(&count, &maxLen) == 0);
  /* "Ambient Conditions.Mach", the by-index form, is the longest name */
  CHECK(count == 2 && maxLen == 24);
  {
    char names[2][24], units[2][24];
    char* namePtrs[2] = {names[0], names[1]};
    char* unitPtrs[2] = {units[0], units[1]};
    double values[2];
    int32_t rows[2];
    zol.GetInputDataList(namePtrs, values, unitPtrs, rows, 2);
    CHECK(strcmp(names[0], "Inlet.W") == 0 && rows[0] == 1 && values[0] == 20);
    CHECK(strcmp(units[0], "[kg/s]") == 0 && strcmp(units[1], "[-]") == 0);
    CHECK(strcmp(names[1], "AmbientConditions.Mach") == 0 && rows[1] == 2 && values[1] == 0.5);
  }
  CHECK(zol.GetOutputDataListSize(&count, &maxLen) == 0);
  /* names and units alike: "[kg/s]" is the longest */
  CHECK(count == OutputRows && maxLen == 7);
  {
    char names[OutputRows][7], units[OutputRows][7];
    char *namePtrs[OutputRows], *unitPtrs[OutputRows];
    double values[OutputRows];
    int32_t rows[OutputRows];
    for (i = 0; i < OutputRows; ++i) {
      namePtrs[i] = names[i];
      unitPtrs[i] = units[i];
    }
    zol.GetOutputDataList(namePtrs, values, unitPtrs, rows, OutputRows);
    CHECK(strcmp(names[oW2 - 1], "W2") == 0 && strcmp(names[oFN - 1], "FN") == 0);
    CHECK(strcmp(units[oPt2 - 1], "[bar]") == 0 && strcmp(units[oFG - 1], "[kN]") == 0);
    CHECK(rows[oFN - 1] == oFN);
  }

  /* inputs by array: 25 kg/s at Mach 0.6 */
  CHECK(zol.GetInputControlParameterArraySize(&n) == 1 && n == 2);
  {
    DYNARRAY(in, 2);
    in_header->RefCount = 1;
    in_header->Length = 2;
    in[0] = 25;
    in[1] = 0.6;
    CHECK(zol.SetInputControlArray(in) == 1);
  }
  {
    char name[32];
    CHECK(zol.GetInputControlParameterByIndex(2, name, &value) == 1 && value == 0.6);
    CHECK(strcmp(name, "Ambient Conditions.Mach") == 0);
  }

  /* the design point: the nozzle sized to pass the host's flow */
  CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
  CHECK(zol.GetOutputDataParameterArraySize(&n) == 1 && n == OutputRows);
  {
    DYNARRAY(o, OutputRows);
    o_header->RefCount = 1;
    o_header->Length = OutputRows;
    CHECK(zol.GetOutputDataArray(o) == 1);
    for (i = 1; i <= OutputRows; ++i)
      out[i] = o[i - 1];
  }
  CHECK(out[oW2] == 25);
  /* isentropic ram at Mach 0.6 from 101325 Pa and 288.15 K */
  CHECK(Near(out[oTt2], 288.15 * 1.072, 0.01));
  CHECK(Near(out[oPt2], 1.01325 * pow(1.072, 3.5), 2e-4));
  /* ram drag W V0 (a0 = 340.29 m/s); a lossless intake and nozzle give the
     flow back its speed: no net thrust */
  CHECK(Near(out[oRD], 25 * 0.6 * 340.294 / 1000, 0.002));
  CHECK(Near(out[oFN], 0, 1e-3 * out[oRD]) && Near(out[oFG] - out[oRD], out[oFN], 1e-9));
  /* by index: display units, or SI when scaled */
  CHECK(zol.GetOutputDataParameterValueByIndex(oPt2, &value, 0) == 1 && value == out[oPt2]);
  CHECK(zol.GetOutputDataParameterValueByIndex(oPt2, &value, 1) == 1);
  CHECK(Near(value, out[oPt2] * 1e5, 1e-6 * value));
  CHECK(zol.GetOutputDataParameterValueByIndex(oFG, &value, 1) == 1);
  CHECK(Near(value, out[oFG] * 1000, 1e-6 * value));
  CHECK(zol.GetOutputDataParameterValueByIndex(oW2, &value, 1) == 1 && value == 25);
  /* bad rows, and an array shorter than the table */
  Mark();
  value = -1;
  CHECK(zol.GetOutputDataParameterValueByIndex(OutputRows + 1, &value, 1) == 0 && value == -1);
  CHECK(zol.SetInputControlParameterByIndex(3, 1) == 0);
  {
    DYNARRAY(o, OutputRows);
    o_header->RefCount = 1;
    o_header->Length = 2;
    for (i = 0; i < OutputRows; ++i)
      o[i] = -7;
    CHECK(zol.GetOutputDataArray(o) == 1);
    CHECK(o[0] == out[oW2] && o[1] == out[oPt2] && o[2] == -7 && o[OutputRows - 1] == -7);
  }
  CHECK(Said("is not a row of the") == 2);
  designW2 = out[oW2];
  Mark();

  /* off design at the project's flight Mach number 0.5: the sized nozzle
     passes less air */
  CHECK(zol.CalculateSteadyStatePoint(0, 0) == 1);
  CHECK(zol.GetOutputDataParameterValueByIndex(oW2, &value, 0) == 1);
  CHECK(value < designW2 - 1 && value > 0.5 * designW2);
  designW2 = value;
  CHECK(zol.GetOutputDataParameterValueByIndex(oPt2, &value, 0) == 1);
  CHECK(Near(value, 1.01325 * pow(1.05, 3.5), 2e-4));

  /* a host-stepped transient from that point: nothing in the engine moves */
  CHECK(zol.InitTransient(0, 0, 0, 0, 0.1) == 1);
  for (i = 0; i < 5; ++i) {
    value = -1;
    CHECK(zol.RunTransientStep(0, 0.1 * i, 0.1) == 1);
    CHECK(zol.GetOutputDataParameterValueByIndex(oW2, &value, 0) == 1);
    CHECK(Near(value, designW2, 1e-4 * designW2));
  }
  /* a step that cannot move the time (a start time that absorbs it, a step
     of nothing) is not calculated and not reported as done; the transient
     goes on with the next step that can */
  Mark();
  CHECK(zol.RunTransientStep(0, -1e300, 1) == 0);
  CHECK(zol.RunTransientStep(0, 0.5, 0) == 0);
  CHECK(Said("[Error] The time step") == 2 && Said("does not advance the calculation") == 2);
  CHECK(zol.RunTransientStep(0, 0.5, 0.1) == 1);
  /* nor is a transient that could not make its first step */
  CHECK(zol.InitTransient(0, 0, 0, -1e300, 1) == 0);
  CHECK(zol.InitTransient(0, 0, 0, 0, -0.1) == 0);
  CHECK(Said("does not advance the calculation") == 4);
  CHECK(zol.RunTransientStep(0, -1e300, 1) == 0);
  CHECK(Said("The transient has not been initialised") == 1);
  Mark();

  /* what the focused case asks for: its design point */
  CHECK(zol.RunModel(0, 0, 0, 0) == 1);
  CHECK(zol.GetOutputDataParameterValueByIndex(oW2, &value, 0) == 1 && value == 25);

  /* nothing waited for a person, nothing went wrong */
  CHECK(Said("[Error]") == 0 && Said("[Warning]") == 0 && Said("[Confirmation]") == 0);

  /* a value outside the range of the field its row drives (the inlet's
     design flow, at least 0) would fail the point in the run: it is refused
     when it is set, with that field's message, once, and nothing changes;
     by array alike, where no row of the array is set */
  Mark();
  CHECK(zol.SetInputControlParameterByIndex(1, -5) == 0);
  CHECK(Said("[Error] Value of Wdes (=-5") == 1);
  CHECK(zol.GetInputControlParameterByIndex(1, NULL, &value) == 1 && value == 25);
  {
    DYNARRAY(in, 2);
    in_header->RefCount = 1;
    in_header->Length = 2;
    in[0] = -5;
    in[1] = 0.7;
    CHECK(zol.SetInputControlArray(in) == 0);
  }
  CHECK(Said("[Error] Value of Wdes (=-5") == 2);
  CHECK(zol.GetInputControlParameterByIndex(2, NULL, &value) == 1 && value == 0.6);
  /* the point runs with the values kept */
  CHECK(zol.RunModel(0, 0, 0, 0) == 1);
  CHECK(zol.GetOutputDataParameterValueByIndex(oW2, &value, 0) == 1 && value == 25);

  /* a point that fails in batch mode logs its reason instead of showing it,
     and the log reaches the host's stderr, once: Mach 20 is a flight Mach
     number the field takes, but its ram temperature lies beyond the gas
     model's data */
  Mark();
  CHECK(zol.SetInputControlParameterByIndex(2, 20) == 1);
  CHECK(zol.CalculateDesignPoint(0, 0, 1) == 0);
  CHECK(Said(Beyond) == 1);
  /* the focused design case fails alike: no success with outputs left over */
  CHECK(zol.RunModel(0, 0, 0, 0) == 0);
  CHECK(Said(Beyond) == 2);
  CHECK(zol.CloseModel(1) == 1);
  /* without the unattended settings the same refusal, and the same failure
     as a dialog: once */
  CHECK(zol.LoadModelAnsi(File, 0, 0) == 1);
  Mark();
  CHECK(zol.SetInputControlParameterByIndex(1, -5) == 0);
  CHECK(Said("[Error] Value of Wdes (=-5") == 1);
  Mark();
  CHECK(zol.SetInputControlParameterByIndex(2, 20) == 1);
  CHECK(zol.CalculateDesignPoint(0, 0, 1) == 0);
  CHECK(Said(Beyond) == 1);
  CHECK(zol.CloseModel(1) == 1);
  CHECK(zol.ModelLoaded(0, 0) == 0);
}

int main(int argc, char** argv) {
  int32_t count, maxLen, n, i;
  double value;
  char title[ZOL_PROGRAMINFO_MAXLEN], version[ZOL_PROGRAMINFO_MAXLEN];
  if (argc < 6) {
    fprintf(stderr, "usage: host_sequence LIB INLETNOZZLE HOSTONLY TABLES EMPTY\n");
    return 2;
  }
  if (!HostOpen(argv[1], 1)) return 1;
  {
    /* ---- the program itself, no model needed ---- */
    memset(title, 'x', sizeof title);
    memset(version, 'x', sizeof version);
    CHECK(zol.ProgramInfo(title, version) == 1);
    CHECK(strcmp(title, "ZOL") == 0);
    CHECK(strcmp(version, "12.0.0.10") == 0);
    CHECK(zol.About() == 1);
    count = maxLen = 7;
    CHECK(zol.GetStStTableSize(&count, &maxLen) == 1 && count == 0 && maxLen == 0);
    CHECK(zol.GetStStTable(NULL, 0, 0) == 1);

    /* ---- without a model: failures, each after one message, counts 0 ---- */
    Mark();
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(Said(NoModel) == 0);
    CHECK(zol.ModelLoaded(0, 1) == 0);
    CHECK(Said(NoModel) == 1);
    Mark();
    CHECK(zol.CalculateDesignPoint(0, 0, 1) == 0);
    CHECK(zol.CalculateSteadyStatePoint(0, 0) == 0);
    CHECK(zol.InitTransient(0, 0, 0, 0, 0.1) == 0);
    CHECK(zol.RunTransientStep(0, 0, 0.1) == 0);
    CHECK(zol.RunModel(0, 0, 0, 0) == 0);
    CHECK(zol.ConfigureModel() == 0);
    CHECK(zol.SaveModel(0) == 0);
    CHECK(zol.SetTransientTimes(0, 1) == 0);
    CHECK(zol.ShowConvergenceMonitor(1) == 0);
    CHECK(Said(NoModel) == 9);
    CHECK(zol.CloseModel(1) == 0);
    count = maxLen = 7;
    Mark();
    CHECK(zol.GetInputDataListSize(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    count = maxLen = 7;
    CHECK(zol.GetOutputDataListSize(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    n = 7;
    CHECK(zol.GetInputControlParameterArraySize(&n) == 0 && n == 0);
    CHECK(Said(NoModel) == 3);

    /* ---- a project without the host-interface component ---- */
    Mark();
    CHECK(zol.LoadModelAnsi(argv[5], 0, 0) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 1);
    Mark();
    count = maxLen = 7;
    CHECK(zol.GetInputDataListSize(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    CHECK(Said(NoAPIComp) == 1);
    Mark();
    n = 7;
    CHECK(zol.GetOutputDataParameterArraySize(&n) == 0 && n == 0);
    CHECK(zol.GetOutputDataParameterValueByIndex(1, &value, 1) == 0);
    CHECK(Said(NoAPIComp) == 2);

    /* ---- paths that name no project: one message each, and the project
       loaded before is closed ---- */
    Mark();
    CHECK(zol.LoadModelAnsi("no-such-folder/gone.mxl", 0, 0) == 0);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.LoadModelAnsi("/dev/zero", 0, 0) == 0);
    CHECK(Said("[Error] Cannot open \"no-such-folder/gone.mxl\": the file does not exist.\n") == 1);
    CHECK(Said("[Error] Cannot open \"/dev/zero\": it is not a regular file.\n") == 1);
    CHECK(Said("[Error]") == 2);

    /* ---- the exchange area: loading closes the previous project ---- */
    Mark();
    CHECK(zol.LoadModelAnsi(argv[4], 0, 0) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 1);
    CHECK(zol.ConfigureModel() == 1);
    CHECK(Said("[Confirmation]") == 0);

    /* sizes, then the lists with arrays of those sizes */
    CHECK(zol.GetInputDataListSize(&count, &maxLen) == 0);
    CHECK(count == 2);
    /* "Jet Pipe.Area" is the longest name in either form: 14 bytes */
    CHECK(maxLen == 14);
    {
      char names[2][64], units[2][64];
      char* namePtrs[2] = {names[0], names[1]};
      char* unitPtrs[2] = {units[0], units[1]};
      double values[2] = {-1, -1};
      int32_t rows[2] = {-1, -1};
      /* too small: nothing is written */
      zol.GetInputDataList(namePtrs, values, unitPtrs, rows, 1);
      CHECK(rows[0] == -1 && values[0] == -1);
      zol.GetInputDataList(namePtrs, values, unitPtrs, rows, 2);
      CHECK(strcmp(names[0], "Host.Dummy") == 0 && rows[0] == 1 && values[0] == 5);
      CHECK(strcmp(names[1], "JetPipe.Area") == 0 && rows[1] == 3 && values[1] == 0.5);
      CHECK(strcmp(units[0], "kg/s") == 0);
    }
    CHECK(zol.GetOutputDataListSize(&count, &maxLen) == 0);
    CHECK(count == 1 && maxLen == 3);
    CHECK(zol.GetInputControlParameterArraySize(&n) == 1 && n == 3);

    /* inputs: a dynamic array shorter than the table sets its own length;
       row 2 is not active, and takes nothing but the value it holds (6):
       another value there refuses the whole array */
    {
      double block[(sizeof(ZOLDynArrayHeader) + 2 * sizeof(double)) / sizeof(double) + 1];
      ZOLDynArrayHeader* h = (ZOLDynArrayHeader*)block;
      double* data = ZOL_DYNARRAY_DATA(block);
      h->RefCount = 12345;
      h->Length = 2;
      data[0] = 11;
      data[1] = 12;
      Mark();
      CHECK(zol.SetInputControlArray(data) == 0);
      CHECK(Said("[Error] Input row 2 (Host.Other) is not active in the case 'DP'") == 1);
      CHECK(zol.GetInputControlParameterByIndex(1, NULL, &value) == 1 && value == 5);
      data[1] = 6;
      CHECK(zol.SetInputControlArray(data) == 1);
      CHECK(h->RefCount == 12345 && h->Length == 2);
    }
    {
      char name[64];
      CHECK(zol.GetInputControlParameterByIndex(1, name, &value) == 1 && value == 11);
      CHECK(strcmp(name, "Host.Dummy") == 0);
      /* the inactive row by its index: refused, unchanged */
      Mark();
      CHECK(zol.SetInputControlParameterByIndex(2, 12) == 0);
      CHECK(Said("[Error] Input row 2 (Host.Other) is not active in the case 'DP'") == 1);
      CHECK(zol.GetInputControlParameterByIndex(2, name, &value) == 1 && value == 6);
      CHECK(zol.GetInputControlParameterByIndex(3, name, &value) == 1 && value == 0.5);
      CHECK(strcmp(name, "Jet Pipe.Area") == 0);
      CHECK(zol.SetInputControlParameterByIndex(3, 0.75) == 1);
      CHECK(zol.GetInputControlParameterByIndex(3, name, &value) == 1 && value == 0.75);
      /* bad rows fail, and nothing is written */
      Mark();
      value = -1;
      for (i = -1; i <= 4; i += 5) {
        CHECK(zol.SetInputControlParameterByIndex(i, 1) == 0);
        CHECK(zol.GetInputControlParameterByIndex(i, name, &value) == 0 && value == -1);
        CHECK(zol.GetOutputDataParameterValueByIndex(i, &value, 0) == 0 && value == -1);
      }
      CHECK(zol.GetOutputDataParameterValueByIndex(0, &value, 0) == 0);
      CHECK(Said("is not a row of the") == 7);
    }

    /* outputs by array and by index, scaled and unscaled, before any
       calculation: no numbers yet */
    CHECK(zol.GetOutputDataParameterArraySize(&n) == 1 && n == 2);
    {
      double block[(sizeof(ZOLDynArrayHeader) + 3 * sizeof(double)) / sizeof(double) + 1];
      ZOLDynArrayHeader* h = (ZOLDynArrayHeader*)block;
      double* data = ZOL_DYNARRAY_DATA(block);
      h->RefCount = 1;
      h->Length = 1; /* shorter than the table: only one value is written */
      data[0] = data[1] = -7;
      CHECK(zol.GetOutputDataArray(data) == 1);
      CHECK(data[0] != -7 && data[1] == -7);
      CHECK(h->RefCount == 1 && h->Length == 1);
    }
    CHECK(zol.GetOutputDataParameterValueByIndex(1, &value, 0) == 1);
    CHECK(zol.GetOutputDataParameterValueByIndex(1, &value, 1) == 1);

    /* ---- a project that calculates ---- */
    CalculatingProject(argv[2]);

    /* ---- the host-interface component alone: calculations fail cleanly ---- */
    {
      /* loaded by its UTF-16 name this time */
      ZOL_CHAR16 wide[4096];
      size_t k, len = strlen(argv[3]);
      CHECK(len < sizeof wide / sizeof wide[0]);
      for (k = 0; k <= len && k < sizeof wide / sizeof wide[0]; ++k)
        wide[k] = (ZOL_CHAR16)(unsigned char)argv[3][k];
      CHECK(zol.LoadModel(wide, 0) == 1);
    }
    Mark();
    CHECK(zol.ModelLoaded(1, 0) == 1);
    CHECK(Said("A Model is loaded") == 1);
    CHECK(zol.ConfigureModel() == 1);
    /* the new component's one empty input row is not active */
    CHECK(zol.GetInputDataListSize(&count, &maxLen) == 0 && count == 0);
    CHECK(zol.GetOutputDataListSize(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    Mark();
    CHECK(zol.CalculateDesignPoint(0, 0, 1) == 0);
    CHECK(Said(NoInlet) == 1);
    Mark();
    CHECK(zol.CalculateSteadyStatePoint(0, 0) == 0);
    CHECK(Said(NoInlet) >= 1);
    CHECK(zol.InitTransient(0, 0, 0, 0, 0.1) == 0);
    /* steps after a transient that did not start fail, each saying why */
    Mark();
    for (i = 1; i <= 3; ++i)
      CHECK(zol.RunTransientStep(0, 0.1 * i, 0.1) == 0);
    CHECK(Said("The transient has not been initialised") == 3);
    CHECK(zol.RunModel(0, 0, 0, 0) == 0);
    CHECK(zol.SetTransientTimes(5, 0) == 1);
    CHECK(zol.SetTransientTimes(5, NAN) == 1);

    /* the model window, its monitor and option dialogs, headless */
    Mark();
    CHECK(zol.ShowHideModel(1) == 1);
    CHECK(zol.ShowHideModel(0) == 1);
    CHECK(zol.ShowConvergenceMonitor(1) == 1);
    CHECK(zol.ShowConvergenceMonitor(0) == 1);
    CHECK(zol.EditTransControl() == 1);
    CHECK(zol.EditIterControl() == 1);
    zol.InitializeModel();
    zol.ResetODinputtoDP(0);
    /* "save as" asks for a file name; unanswered, the save is cancelled */
    CHECK(zol.SaveModel(1) == 0);
    CHECK(Said("Exception") == 0);
    CHECK(zol.ModelLoaded(0, 0) == 1);

    /* closing: the model is gone, FreeAll ends the library's windows */
    CHECK(zol.CloseModel(1) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.FreeAll() == 1);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.LoadModelAnsi(argv[3], 0, 0) == 0);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    CHECK(zol.GetInputControlParameterArraySize(&n) == 0 && n == 0);
  }
  return HostClose();
}
