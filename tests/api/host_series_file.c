/* A host written in C against zolapi.h alone that runs a steady-state series
   whose inputs come from a file (the host interface's "input from file"):
     host_series_file LIB PROJECT
   PROJECT is the sample turbojet with its series case "Part power" focused
   and input from file switched on; the file, ZOLinput.txt beside it, holds
   one fuel flow per point. A run through the host functions takes the
   points of the file, and refuses a missing file or a row that is no number
   with a message naming file and row, where a person would be shown the
   table; a failed point's message is one line. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host_common.h"

/* The value of the host output named Name (display unit); NaN when none. */
static double Output(const char* Name) {
  enum { MaxRows = 64, MaxName = 64 };
  char names[MaxRows][MaxName];
  char* namePtrs[MaxRows];
  double values[MaxRows];
  int32_t rows[MaxRows], count = 0, maxLen = 0, i;
  zol.GetOutputDataListSize(&count, &maxLen);
  if (count <= 0 || count > MaxRows || maxLen > MaxName) return NAN;
  for (i = 0; i < count; ++i)
    namePtrs[i] = names[i];
  zol.GetOutputDataList(namePtrs, values, NULL, rows, count);
  for (i = 0; i < count; ++i)
    if (strcmp(names[i], Name) == 0) return values[i];
  return NAN;
}

int main(int argc, char** argv) {
  char input[4096];
  const char* slash;
  if (argc < 3) {
    fprintf(stderr, "usage: host_series_file LIB PROJECT\n");
    return 2;
  }
  slash = strrchr(argv[2], '/');
  snprintf(input, sizeof input, "%.*sZOLinput.txt", slash ? (int)(slash - argv[2] + 1) : 0,
           argv[2]);
  if (!HostOpen(argv[1], 1)) return 1;
  CHECK(zol.LoadModelAnsi(argv[2], 0, 0) == 1);
  CHECK(zol.ConfigureModel() == 1);

  /* The file's four points run, not the project's own table (whose last
     fuel flow is 0.871 kg/s). */
  CHECK(WriteTextFile(input, "// Wf [kg/s]\n1.2\n1.1\n1.0\n0.9\n"));
  Mark();
  CHECK(zol.RunModel(0, 0, 0, 0) == 1);
  CHECK(fabs(Output("WF") - 0.9) < 1e-9);
  CHECK(Said("[Error]") == 0);

  /* A row that is no number, then no file at all: the run fails, saying
     which file and row. */
  CHECK(WriteTextFile(input, "1.2\n1.1\n// row 3 follows\nl.0\n0.9\n"));
  Mark();
  CHECK(zol.RunModel(0, 0, 0, 0) == 0);
  CHECK(Said("ZOLinput.txt, row 3 (line 4): cannot convert l.0 to a value: the series is not "
             "run.\n") == 1);
  CHECK(remove(input) == 0);
  Mark();
  CHECK(zol.RunModel(0, 0, 0, 0) == 0);
  CHECK(Said("ZOLinput.txt not found: the series is not run.\n") == 1);

  /* A fuel flow of 0 cannot run: batch mode logs the failed point and goes
     on; its message is one line. */
  CHECK(WriteTextFile(input, "1.2\n0\n1.0\n0.9\n"));
  Mark();
  zol.RunModel(0, 0, 0, 0);
  CHECK(Said("[Error] Max. nr. of 50 Jacobian calculations encountered\n") >= 1);
  CHECK(Said("\nJacobian calculations") == 0);

  CHECK(zol.CloseModel(1) == 1);
  CHECK(zol.FreeAll() == 1);
  return HostClose();
}
