/* A host written in C against zolapi.h alone that runs a whole engine
   project headless: load, configure, design point, a host-stepped
   transient, close and free.
     host_engine LIB PROJECT
   The project's maps are named relative to it: run in its folder. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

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

static void* lib;
static void* Fn(const char* name) {
  void* p = dlsym(lib, name);
  if (!p) printf("FAILED: no host function %s\n", name);
  return p;
}
#define API(name)                                                                                  \
  name##_fn name##_;                                                                               \
  memcpy(&name##_, &(void*){Fn(#name)}, sizeof(void*));                                            \
  if (!name##_) return 1

int main(int argc, char** argv) {
  int i;
  if (argc < 3) {
    fprintf(stderr, "usage: host_engine LIB PROJECT\n");
    return 2;
  }
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  {
    API(LoadModelAnsi);
    API(ModelLoaded);
    API(ConfigureModel);
    API(CalculateDesignPoint);
    API(SetTransientTimes);
    API(InitializeModel);
    API(InitTransient);
    API(RunTransientStep);
    API(CloseModel);
    API(FreeAll);
    CHECK(LoadModelAnsi_(argv[2], 0, 0) == 1);
    CHECK(ModelLoaded_(0, 0) == 1);
    CHECK(ConfigureModel_() == 1);
    CHECK(CalculateDesignPoint_(0, 0, 1) == 1);
    CHECK(SetTransientTimes_(0, 1.0) == 1);
    /* the focused case is a design case: its off-design maps are loaded by
       initialising the model, as a person would with the Init button */
    InitializeModel_();
    CHECK(InitTransient_(0, 0, 0, 0, 0.1) == 1);
    for (i = 0; i < 5; ++i)
      CHECK(RunTransientStep_(0, 0.1 * i, 0.1) == 1);
    CHECK(CloseModel_(1) == 1);
    CHECK(ModelLoaded_(0, 0) == 0);
    CHECK(FreeAll_() == 1);
  }
  CHECK(dlclose(lib) == 0);
  printf("%d failed checks\n", failures);
  return failures ? 1 : 0;
}
