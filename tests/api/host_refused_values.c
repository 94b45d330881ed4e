/* A host written in C against zolapi.h alone that opens projects holding a
   value that a field, grid cell or option form refuses:
     host_refused_values LIB INLETNOZZLE TURBOJET FOLDER
   Each variant is written into FOLDER (beside a copy of the sample's maps)
   from the project named, with one value changed. A host has no one to see
   the refusal, so the load fails with every refusal in the messages and
   leaves no model loaded; the unchanged projects still load. So does a
   project whose components' embedded maps cannot be read: the load fails,
   naming each component and its map. */
#include <stdio.h>
#include <string.h>

#include "host_common.h"

int main(int argc, char** argv) {
  enum { Inlet, Turbojet };
  static const struct {
    int Project;
    const char* Old;
    const char* New;
    const char* Said; /* the refusal: field, value, form and range */
  } cases[] = {
      {Inlet, "<INumFld ID=\"Wdes\" ClassName=\"TNumFld\"><Value>20.000<",
       "<INumFld ID=\"Wdes\" ClassName=\"TNumFld\"><Value>-5<",
       "[Error] Value of Wdes (=-5.000), form Inlet must be between 0.000 and"},
      {Turbojet, "<INumFld ID=\"ETAdes\" ClassName=\"TNumFld\"><Value>0.830<",
       "<INumFld ID=\"ETAdes\" ClassName=\"TNumFld\"><Value>1.5<", "[Error] Value of ETAdes (=1.5"},
      {Turbojet, "<INumFld ID=\"Acrcy\" ClassName=\"TNumFld\"><Value>0.00001<",
       "<INumFld ID=\"Acrcy\" ClassName=\"TNumFld\"><Value>1E-7<", "[Error] Value of Acrcy (="},
      {Inlet, "<Row1>0;Inlet;W;20;Wdes", "<Row1>0;Inlet;W;2O;Wdes",
       "[Error] 2O is no valid numeric input. in"},
      /* a text where a number is stored: no expression either, refused at
         once with its field, component and text rather than in the run */
      {Turbojet, "<INumFld ID=\"ETAdes\" ClassName=\"TNumFld\"><Value>0.830<",
       "<INumFld ID=\"ETAdes\" ClassName=\"TNumFld\"><Value>abc<",
       "holds \"abc\", which is no number: Error parsing expression"},
  };
  char file[4096];
  size_t i;
  if (argc < 5) {
    fprintf(stderr, "usage: host_refused_values LIB INLETNOZZLE TURBOJET FOLDER\n");
    return 2;
  }
  if (!HostOpen(argv[1], 1)) return 1;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    snprintf(file, sizeof file, "%s/refused%d.mxl", argv[4], (int)i);
    if (!WriteVariant(argv[2 + cases[i].Project], file, cases[i].Old, cases[i].New)) {
      ++failures;
      continue;
    }
    Mark();
    /* both ways of opening a project */
    if (i % 2 == 0)
      CHECK(zol.LoadModelAnsi(file, 0, 0) == 0);
    else
      CHECK(zol.LoadModel(Utf16(file), 0) == 0);
    CHECK(zol.ModelLoaded(0, 0) == 0);
    if (Said(cases[i].Said) < 1) {
      printf("case %d: no message \"%s\"\n", (int)i, cases[i].Said);
      ++failures;
    }
    CHECK(Said("was not loaded: 1 of its values was refused.\n") == 1);
  }
  /* Every map frame of the turbojet switched to an embedded map that cannot
     be read (its map code is not 99): each component is named, numbered as
     its run numbers it (the host interface first). */
  snprintf(file, sizeof file, "%s/unreadmaps.mxl", argv[4]);
  if (!WriteVariant(
          argv[3], file,
          "<INumFld ID=\"Map1ControlFrame.MapFileRadioBtnFld\" ClassName=\"TRadioBtnFld\">"
          "<Value>True</Value></INumFld><INumFld ID=\"Map1ControlFrame.MapLocalRadioBtnFld\" "
          "ClassName=\"TRadioBtnFld\"><Value>False</Value></INumFld>",
          "<INumFld ID=\"Map1ControlFrame.MapFileRadioBtnFld\" ClassName=\"TRadioBtnFld\">"
          "<Value>False</Value></INumFld><INumFld ID=\"Map1ControlFrame.MapLocalRadioBtnFld\" "
          "ClassName=\"TRadioBtnFld\"><Value>True</Value></INumFld>"
          "<TMap ID=\"Map\" ClassName=\"TMap2in_1out\" MapCodeStr=\"98\"/>")) {
    ++failures;
  } else {
    for (i = 0; i < 2; ++i) {
      Mark();
      if (i == 0)
        CHECK(zol.LoadModelAnsi(file, 0, 0) == 0);
      else
        CHECK(zol.LoadModel(Utf16(file), 0) == 0);
      CHECK(zol.ModelLoaded(0, 0) == 0);
      CHECK(Said(", case 'Design', was not loaded: Nr. 2 Component: Inlet could not be read in "
                 "full: its ZOL Inlet Ram Recovery Map stored in the project as \"Map\" could not "
                 "be read.\n") == 1);
      CHECK(Said(", case 'Design', was not loaded: Nr. 3 Component: Compressor could not be read "
                 "in full: its Compressor Map stored in the project as \"Map\" could not be "
                 "read.\n") == 1);
      CHECK(Said("of its values") == 0); /* nothing refused */
    }
  }
  /* The projects as they are load, with nothing refused. */
  for (i = 0; i < 2; ++i) {
    Mark();
    CHECK(zol.LoadModelAnsi(argv[2 + i], 0, 0) == 1);
    CHECK(zol.ModelLoaded(0, 0) == 1);
    CHECK(Said("[Error]") == 0);
  }
  CHECK(zol.CloseModel(1) == 1);
  CHECK(zol.FreeAll() == 1);
  return HostClose();
}
