/* A host written in C against zolapi.h alone that opens a project the
   library must refuse:
     host_load_fails LIB GOOD BAD TEXT...
   GOOD loads; BAD, opened both ways (LoadModelAnsi and LoadModel), fails,
   leaves no model loaded and says every TEXT once each time; GOOD then
   loads again, so a refused load leaves the library as it was. */
#include <stdio.h>

#include "host_common.h"

int main(int argc, char** argv) {
  int way, i;
  if (argc < 5) {
    fprintf(stderr, "usage: host_load_fails LIB GOOD BAD TEXT...\n");
    return 2;
  }
  if (!HostOpen(argv[1], 1)) return 1;
  CHECK(zol.LoadModelAnsi(argv[2], 0, 0) == 1);
  CHECK(zol.ModelLoaded(0, 0) == 1);
  for (way = 0; way < 2; ++way) {
    Mark();
    if (way == 0)
      CHECK(zol.LoadModelAnsi(argv[3], 0, 0) == 0);
    else
      CHECK(zol.LoadModel(Utf16(argv[3]), 0) == 0);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    for (i = 4; i < argc; ++i)
      if (Said(argv[i]) != 1) {
        printf("%s: \"%s\" said %d times\n", way == 0 ? "LoadModelAnsi" : "LoadModel", argv[i],
               Said(argv[i]));
        ++failures;
      }
  }
  Mark();
  CHECK(zol.LoadModelAnsi(argv[2], 0, 0) == 1);
  CHECK(zol.ModelLoaded(0, 0) == 1);
  CHECK(Said("[Error]") == 0);
  CHECK(zol.CloseModel(1) == 1);
  CHECK(zol.FreeAll() == 1);
  return HostClose();
}
