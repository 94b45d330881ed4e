/* A host written in C against zolapi.h alone, sizing every text buffer
   exactly as the header says (MaxLen of the size functions, not a byte
   more, each buffer a block of its own so that the sanitizers see a write
   past it), on a project whose unit texts are far longer than any name:
     host_long_units LIB INLETNOZZLE DIR
   DIR gets a variant of the inlet and nozzle project whose input row
   "Inlet.W", output row "W2" and an output row naming no output of the model
   carry 300-byte units. Every text arrives whole. */
#include <stdlib.h>
#include <string.h>

#include "host_common.h"

#define UNIT_BYTES 300

/* Buffers of Len bytes each, one block apiece. */
static char** Buffers(int32_t Count, int32_t Len) {
  char** b = calloc((size_t)Count, sizeof *b);
  int32_t i;
  for (i = 0; b && i < Count; ++i)
    b[i] = calloc((size_t)Len, 1);
  return b;
}

static void FreeBuffers(char** B, int32_t Count) {
  int32_t i;
  for (i = 0; B && i < Count; ++i)
    free(B[i]);
  free(B);
}

int main(int argc, char** argv) {
  char unit[UNIT_BYTES + 1], oddUnit[UNIT_BYTES + 1];
  char step1[4096], step2[4096], project[4096];
  char inRow[512], outRow[512], oddRow[512];
  int32_t count = 0, maxLen = 0, n = 0, i, r;
  if (argc < 4) {
    fprintf(stderr, "usage: host_long_units LIB INLETNOZZLE DIR\n");
    return 2;
  }
  /* "[uuu...u]" and "[vvv...v]", 300 bytes each */
  memset(unit, 'u', UNIT_BYTES);
  memset(oddUnit, 'v', UNIT_BYTES);
  unit[0] = oddUnit[0] = '[';
  unit[UNIT_BYTES - 1] = oddUnit[UNIT_BYTES - 1] = ']';
  unit[UNIT_BYTES] = oddUnit[UNIT_BYTES] = '\0';
  snprintf(step1, sizeof step1, "%s/step1.mxl", argv[3]);
  snprintf(step2, sizeof step2, "%s/step2.mxl", argv[3]);
  snprintf(project, sizeof project, "%s/long-units.mxl", argv[3]);
  snprintf(inRow, sizeof inRow, "<Row1>0;Inlet;W;20;Wdes;%s;TRUE;Wdes_i</Row1>", unit);
  snprintf(outRow, sizeof outRow, "<Row1>1;TRUE;W2;20;%s;1</Row1>", unit);
  snprintf(oddRow, sizeof oddRow, "<Row6>6;TRUE;NotAnOutput;;%s;1</Row6>", oddUnit);
  if (!WriteVariant(argv[2], step1, "<Row1>0;Inlet;W;20;Wdes;[kg/s];TRUE;Wdes_i</Row1>", inRow) ||
      !WriteVariant(step1, step2, "<Row1>1;TRUE;W2;20;[kg/s];1</Row1>", outRow) ||
      !WriteVariant(step2, project, "<Row6>6;TRUE;FN;-0.000272682056873236;[kN];1000</Row6>",
                    oddRow))
    return 1;
  if (!HostOpen(argv[1], 1)) return 1;
  CHECK(zol.LoadModelAnsi(project, 0, 0) == 1);
  CHECK(zol.ConfigureModel() == 1);

  /* inputs: the unit is the longest text */
  CHECK(zol.GetInputDataListSize(&count, &maxLen) == 0);
  CHECK(count == 2 && maxLen == UNIT_BYTES + 1);
  if (count == 2 && maxLen > 0) {
    char **names = Buffers(count, maxLen), **units = Buffers(count, maxLen);
    double values[2];
    int32_t rows[2];
    char* name = malloc((size_t)maxLen);
    double value;
    zol.GetInputDataList(names, values, units, rows, count);
    CHECK(strcmp(names[0], "Inlet.W") == 0 && strcmp(units[0], unit) == 0);
    CHECK(strcmp(names[1], "AmbientConditions.Mach") == 0 && strcmp(units[1], "[-]") == 0);
    /* every row by its index, into a buffer of the same size */
    CHECK(zol.GetInputControlParameterArraySize(&n) == 1 && n == 2);
    for (r = 1; r <= n; ++r)
      CHECK(zol.GetInputControlParameterByIndex(r, name, &value) == 1);
    CHECK(strcmp(name, "Ambient Conditions.Mach") == 0);
    free(name);
    FreeBuffers(names, count);
    FreeBuffers(units, count);
  }

  /* outputs, before and after a calculation: a row that names no output
     keeps its unit, and so may a row that does */
  for (i = 0; i < 2; ++i) {
    if (i == 1) CHECK(zol.CalculateDesignPoint(0, 0, 1) == 1);
    CHECK(zol.GetOutputDataListSize(&count, &maxLen) == 0);
    CHECK(count == 6 && maxLen == UNIT_BYTES + 1);
    if (count == 6 && maxLen > 0) {
      char **names = Buffers(count, maxLen), **units = Buffers(count, maxLen);
      double values[6];
      int32_t rows[6];
      zol.GetOutputDataList(names, values, units, rows, count);
      CHECK(strcmp(names[5], "NotAnOutput") == 0 && strcmp(units[5], oddUnit) == 0);
      CHECK(strcmp(names[0], "W2") == 0 && strlen(units[0]) < (size_t)maxLen);
      CHECK(strcmp(names[1], "Pt2") == 0 && strcmp(units[1], "[bar]") == 0);
      FreeBuffers(names, count);
      FreeBuffers(units, count);
    }
  }
  CHECK(zol.CloseModel(1) == 1);
  CHECK(zol.FreeAll() == 1);
  return HostClose();
}
