/* A host that loads libzol.so and ends in one of three ways:
     host_exit LIB unload            unloads the library, then returns
     host_exit LIB exit              returns with the library still loaded
     host_exit LIB exit PROJECT      loads and calculates PROJECT first, then
                                     returns without closing, freeing or
                                     unloading anything
   Either way the library must shut down cleanly: the process exits with 0
   and the sanitizers find nothing. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "host_common.h"

int main(int argc, char** argv) {
  void* lib;
  if (argc < 3) {
    fprintf(stderr, "usage: host_exit LIB unload|exit [PROJECT]\n");
    return 2;
  }
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  if (argc > 3) {
    LoadModelAnsi_fn load;
    CalculateDesignPoint_fn design;
    void* p = dlsym(lib, "LoadModelAnsi");
    memcpy(&load, &p, sizeof p);
    p = dlsym(lib, "CalculateDesignPoint");
    memcpy(&design, &p, sizeof p);
    if (!load || !design || load(argv[3], 0, 0) != 1) {
      fprintf(stderr, "cannot load the project %s\n", argv[3]);
      return 1;
    }
    design(0, 0, 1); /* its result does not matter here, only the exit */
  }
  if (strcmp(argv[2], "unload") == 0 && dlclose(lib) != 0) {
    fprintf(stderr, "cannot unload %s: %s\n", argv[1], dlerror());
    return 1;
  }
  printf("host done\n");
  return 0;
}
