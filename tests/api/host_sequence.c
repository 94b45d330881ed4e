/* A host written in C against zolapi.h alone: it loads libzol.so with dlopen
   and runs the calling sequence a host program uses, headless, checking
   every result and every message the library prints (ZOL_ECHO_DIALOGS).
     host_sequence LIB HOSTONLY TABLES EMPTY
   HOSTONLY holds the host-interface component alone, with empty tables, and
   so cannot calculate: no inlet. TABLES holds it with input and output rows
   (inputs of components the project does not hold). EMPTY holds no
   host-interface component. */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "../../include/zolapi.h"

#if defined(__SANITIZE_ADDRESS__)
/* Font and database libraries keep caches for the life of the process. */
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions(void) {
  return "leak:libfontconfig.so\nleak:libfbclient.so\nleak:libicuuc.so\n";
}
__attribute__((visibility("default"), used)) const char* __lsan_default_options(void) {
  return "print_suppressions=0";
}
#endif

static int failures = 0;
#define CHECK(cond)                                                                                \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      printf("FAILED line %d: %s\n", __LINE__, #cond);                                             \
      ++failures;                                                                                  \
    }                                                                                              \
  } while (0)

/* ---- the library's messages: stderr goes to a file read back here ---- */
static FILE* messages;
static long mark;
static void Mark(void) {
  fflush(stderr);
  fseek(messages, 0, SEEK_END);
  mark = ftell(messages);
}
/* How often text occurs in the messages since the last Mark. */
static int Said(const char* text) {
  static char buf[65536];
  size_t n;
  int count = 0;
  const char* p;
  fflush(stderr);
  fseek(messages, mark, SEEK_SET);
  n = fread(buf, 1, sizeof buf - 1, messages);
  buf[n] = '\0';
  for (p = strstr(buf, text); p; p = strstr(p + 1, text))
    ++count;
  return count;
}

static void* lib;
static void* Fn(const char* name) {
  void* p = dlsym(lib, name);
  if (!p) {
    printf("FAILED: no host function %s\n", name);
    exit(1);
  }
  return p;
}
#define API(name)                                                                                  \
  name##_fn name##_;                                                                               \
  memcpy(&name##_, &(void*){Fn(#name)}, sizeof(void*))

static const char* NoModel = "No Model loaded";
static const char* NoAPIComp = "API Input Ctrl Component not found in model!";
static const char* NoInlet = "No Inlet component found!";

int main(int argc, char** argv) {
  int32_t count, maxLen, n, i;
  double value;
  char title[ZOL_PROGRAMINFO_MAXLEN], version[ZOL_PROGRAMINFO_MAXLEN];
  if (argc < 5) {
    fprintf(stderr, "usage: host_sequence LIB HOSTONLY TABLES EMPTY\n");
    return 2;
  }
  setenv("ZOL_ECHO_DIALOGS", "1", 1);
  messages = tmpfile();
  if (!messages || dup2(fileno(messages), 2) < 0) return 2;
  setvbuf(stderr, NULL, _IONBF, 0);
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  {
    API(About);
    API(CloseModel);
    API(ModelLoaded);
    API(LoadModel);
    API(LoadModelAnsi);
    API(SaveModel);
    API(SetTransientTimes);
    API(RunModel);
    API(FreeAll);
    API(GetInputDataListSize);
    API(GetOutputDataListSize);
    API(GetInputDataList);
    API(GetOutputDataList);
    API(SetInputControlParameterByIndex);
    API(GetInputControlParameterByIndex);
    API(InitTransient);
    API(RunTransientStep);
    API(CalculateDesignPoint);
    API(CalculateSteadyStatePoint);
    API(GetInputControlParameterArraySize);
    API(GetOutputDataParameterArraySize);
    API(SetInputControlArray);
    API(GetOutputDataArray);
    API(GetOutputDataParameterValueByIndex);
    API(ConfigureModel);
    API(ShowHideModel);
    API(EditTransControl);
    API(EditIterControl);
    API(InitializeModel);
    API(ResetODinputtoDP);
    API(ProgramInfo);
    API(ShowConvergenceMonitor);
    API(GetStStTableSize);
    API(GetStStTable);

    /* ---- the program itself, no model needed ---- */
    memset(title, 'x', sizeof title);
    memset(version, 'x', sizeof version);
    CHECK(ProgramInfo_(title, version) == 1);
    CHECK(strcmp(title, "ZOL") == 0);
    CHECK(strcmp(version, "12.0.0.10") == 0);
    CHECK(About_() == 1);
    count = maxLen = 7;
    CHECK(GetStStTableSize_(&count, &maxLen) == 1 && count == 0 && maxLen == 0);
    CHECK(GetStStTable_(NULL, 0, 0) == 1);

    /* ---- without a model: failures, each after one message, counts 0 ---- */
    Mark();
    CHECK(ModelLoaded_(0, 0) == 0);
    CHECK(Said(NoModel) == 0);
    CHECK(ModelLoaded_(0, 1) == 0);
    CHECK(Said(NoModel) == 1);
    Mark();
    CHECK(CalculateDesignPoint_(0, 0, 1) == 0);
    CHECK(CalculateSteadyStatePoint_(0, 0) == 0);
    CHECK(InitTransient_(0, 0, 0, 0, 0.1) == 0);
    CHECK(RunTransientStep_(0, 0, 0.1) == 0);
    CHECK(RunModel_(0, 0, 0, 0) == 0);
    CHECK(ConfigureModel_() == 0);
    CHECK(SaveModel_(0) == 0);
    CHECK(SetTransientTimes_(0, 1) == 0);
    CHECK(ShowConvergenceMonitor_(1) == 0);
    CHECK(Said(NoModel) == 9);
    CHECK(CloseModel_(1) == 0);
    count = maxLen = 7;
    Mark();
    CHECK(GetInputDataListSize_(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    count = maxLen = 7;
    CHECK(GetOutputDataListSize_(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    n = 7;
    CHECK(GetInputControlParameterArraySize_(&n) == 0 && n == 0);
    CHECK(Said(NoModel) == 3);

    /* ---- a project without the host-interface component ---- */
    Mark();
    CHECK(LoadModelAnsi_(argv[4], 0, 0) == 1);
    CHECK(ModelLoaded_(0, 0) == 1);
    Mark();
    count = maxLen = 7;
    CHECK(GetInputDataListSize_(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    CHECK(Said(NoAPIComp) == 1);
    Mark();
    n = 7;
    CHECK(GetOutputDataParameterArraySize_(&n) == 0 && n == 0);
    CHECK(GetOutputDataParameterValueByIndex_(1, &value, 1) == 0);
    CHECK(Said(NoAPIComp) == 2);

    /* ---- the exchange area: loading closes the previous project ---- */
    Mark();
    CHECK(LoadModelAnsi_(argv[3], 0, 0) == 1);
    CHECK(ModelLoaded_(0, 0) == 1);
    CHECK(ConfigureModel_() == 1);
    CHECK(Said("[Confirmation]") == 0);

    /* sizes, then the lists with arrays of those sizes */
    CHECK(GetInputDataListSize_(&count, &maxLen) == 0);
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
      GetInputDataList_(namePtrs, values, unitPtrs, rows, 1);
      CHECK(rows[0] == -1 && values[0] == -1);
      GetInputDataList_(namePtrs, values, unitPtrs, rows, 2);
      CHECK(strcmp(names[0], "Host.Dummy") == 0 && rows[0] == 1 && values[0] == 5);
      CHECK(strcmp(names[1], "JetPipe.Area") == 0 && rows[1] == 3 && values[1] == 0.5);
      CHECK(strcmp(units[0], "kg/s") == 0);
    }
    CHECK(GetOutputDataListSize_(&count, &maxLen) == 0);
    CHECK(count == 1 && maxLen == 3);
    CHECK(GetInputControlParameterArraySize_(&n) == 1 && n == 3);

    /* inputs: a dynamic array shorter than the table sets its own length */
    {
      double block[(sizeof(ZOLDynArrayHeader) + 2 * sizeof(double)) / sizeof(double) + 1];
      ZOLDynArrayHeader* h = (ZOLDynArrayHeader*)block;
      double* data = ZOL_DYNARRAY_DATA(block);
      h->RefCount = 12345;
      h->Length = 2;
      data[0] = 11;
      data[1] = 12;
      CHECK(SetInputControlArray_(data) == 1);
      CHECK(h->RefCount == 12345 && h->Length == 2);
    }
    {
      char name[64];
      CHECK(GetInputControlParameterByIndex_(1, name, &value) == 1 && value == 11);
      CHECK(strcmp(name, "Host.Dummy") == 0);
      CHECK(GetInputControlParameterByIndex_(2, name, &value) == 1 && value == 12);
      CHECK(GetInputControlParameterByIndex_(3, name, &value) == 1 && value == 0.5);
      CHECK(strcmp(name, "Jet Pipe.Area") == 0);
      CHECK(SetInputControlParameterByIndex_(3, 0.75) == 1);
      CHECK(GetInputControlParameterByIndex_(3, name, &value) == 1 && value == 0.75);
      /* bad rows fail, and nothing is written */
      Mark();
      value = -1;
      for (i = -1; i <= 4; i += 5) {
        CHECK(SetInputControlParameterByIndex_(i, 1) == 0);
        CHECK(GetInputControlParameterByIndex_(i, name, &value) == 0 && value == -1);
        CHECK(GetOutputDataParameterValueByIndex_(i, &value, 0) == 0 && value == -1);
      }
      CHECK(GetOutputDataParameterValueByIndex_(0, &value, 0) == 0);
      CHECK(Said("is not a row of the") == 7);
    }

    /* outputs by array and by index, scaled and unscaled, before any
       calculation: no numbers yet */
    CHECK(GetOutputDataParameterArraySize_(&n) == 1 && n == 2);
    {
      double block[(sizeof(ZOLDynArrayHeader) + 3 * sizeof(double)) / sizeof(double) + 1];
      ZOLDynArrayHeader* h = (ZOLDynArrayHeader*)block;
      double* data = ZOL_DYNARRAY_DATA(block);
      h->RefCount = 1;
      h->Length = 1; /* shorter than the table: only one value is written */
      data[0] = data[1] = -7;
      CHECK(GetOutputDataArray_(data) == 1);
      CHECK(data[0] != -7 && data[1] == -7);
      CHECK(h->RefCount == 1 && h->Length == 1);
    }
    CHECK(GetOutputDataParameterValueByIndex_(1, &value, 0) == 1);
    CHECK(GetOutputDataParameterValueByIndex_(1, &value, 1) == 1);

    /* ---- the host-interface component alone: calculations fail cleanly ---- */
    {
      /* loaded by its UTF-16 name this time */
      ZOL_CHAR16 wide[4096];
      size_t k, len = strlen(argv[2]);
      CHECK(len < sizeof wide / sizeof wide[0]);
      for (k = 0; k <= len && k < sizeof wide / sizeof wide[0]; ++k)
        wide[k] = (ZOL_CHAR16)(unsigned char)argv[2][k];
      CHECK(LoadModel_(wide, 0) == 1);
    }
    Mark();
    CHECK(ModelLoaded_(1, 0) == 1);
    CHECK(Said("A Model is loaded") == 1);
    CHECK(ConfigureModel_() == 1);
    /* the new component's one empty input row is not active */
    CHECK(GetInputDataListSize_(&count, &maxLen) == 0 && count == 0);
    CHECK(GetOutputDataListSize_(&count, &maxLen) == 0 && count == 0 && maxLen == 0);
    Mark();
    CHECK(CalculateDesignPoint_(0, 0, 1) == 0);
    CHECK(Said(NoInlet) == 1);
    Mark();
    CHECK(CalculateSteadyStatePoint_(0, 0) == 0);
    CHECK(Said(NoInlet) >= 1);
    CHECK(InitTransient_(0, 0, 0, 0, 0.1) == 0);
    /* steps after a transient that did not start fail, each saying why */
    Mark();
    for (i = 1; i <= 3; ++i)
      CHECK(RunTransientStep_(0, 0.1 * i, 0.1) == 0);
    CHECK(Said("The transient has not been initialised") == 3);
    CHECK(RunModel_(0, 0, 0, 0) == 0);
    CHECK(SetTransientTimes_(5, 0) == 1);
    CHECK(SetTransientTimes_(5, NAN) == 1);

    /* the model window, its monitor and option dialogs, headless */
    Mark();
    CHECK(ShowHideModel_(1) == 1);
    CHECK(ShowHideModel_(0) == 1);
    CHECK(ShowConvergenceMonitor_(1) == 1);
    CHECK(ShowConvergenceMonitor_(0) == 1);
    CHECK(EditTransControl_() == 1);
    CHECK(EditIterControl_() == 1);
    InitializeModel_();
    ResetODinputtoDP_(0);
    /* "save as" asks for a file name; unanswered, the save is cancelled */
    CHECK(SaveModel_(1) == 0);
    CHECK(Said("Exception") == 0);
    CHECK(ModelLoaded_(0, 0) == 1);

    /* closing: the model is gone, FreeAll ends the library's windows */
    CHECK(CloseModel_(1) == 1);
    CHECK(ModelLoaded_(0, 0) == 0);
    CHECK(FreeAll_() == 1);
    CHECK(ModelLoaded_(0, 0) == 0);
    CHECK(LoadModelAnsi_(argv[2], 0, 0) == 0);
    CHECK(ModelLoaded_(0, 0) == 0);
    CHECK(GetInputControlParameterArraySize_(&n) == 0 && n == 0);
  }
  CHECK(dlclose(lib) == 0);
  if (failures) {
    char buf[4096];
    size_t k;
    fflush(stderr);
    fseek(messages, 0, SEEK_SET);
    printf("---- messages\n");
    while ((k = fread(buf, 1, sizeof buf, messages)) > 0)
      fwrite(buf, 1, k, stdout);
  }
  printf("%d failed checks\n", failures);
  return failures ? 1 : 0;
}
