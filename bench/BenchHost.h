// The host side of the host-function benchmarks: libzol.so loaded once with
// dlopen (ZOL_LIB names another build, to compare two builds under the same
// load), its host functions looked up by name, and a temporary folder beside
// a link to the sample's maps that the benchmark runs in, as a host runs in
// its project's folder. Each benchmark program defines ZOL_LIB_PATH and
// ZOL_SAMPLE and includes this once.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../include/zolapi.h"

namespace {

namespace fs = std::filesystem;

#define HOST_API_FUNCTIONS(X)                                                                      \
  X(LoadModelAnsi)                                                                                 \
  X(ConfigureModel)                                                                                \
  X(CloseModel)                                                                                    \
  X(CalculateDesignPoint)                                                                          \
  X(CalculateSteadyStatePoint)                                                                     \
  X(SetInputControlParameterByIndex)                                                               \
  X(GetOutputDataParameterValueByIndex)                                                            \
  X(SetTransientTimes)                                                                             \
  X(InitTransient)                                                                                 \
  X(RunTransientStep)                                                                              \
  X(RunModel)

struct THost {
#define HOST_API_MEMBER(name) name##_fn name = nullptr;
  HOST_API_FUNCTIONS(HOST_API_MEMBER)
#undef HOST_API_MEMBER
  bool Ok = false;
  std::string Error;
  fs::path Dir;

  THost() {
    // The library is loaded once for the process: after FreeAll no model
    // could be loaded again.
    // ZOL_LIB names another build of the library (to compare two builds
    // under the same load).
    const char* env = std::getenv("ZOL_LIB");
    void* lib = dlopen(env && *env ? env : ZOL_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      Error = std::string("cannot load the library: ") + dlerror();
      return;
    }
#define HOST_API_LOOKUP(name)                                                                      \
  {                                                                                                \
    void* p = dlsym(lib, #name);                                                                   \
    if (!p) {                                                                                      \
      Error = "no host function " #name;                                                           \
      return;                                                                                      \
    }                                                                                              \
    std::memcpy(&name, &p, sizeof p);                                                              \
  }
    HOST_API_FUNCTIONS(HOST_API_LOOKUP)
#undef HOST_API_LOOKUP
    char tmpl[] = "/tmp/zol-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
      Error = "cannot make a temporary folder";
      return;
    }
    Dir = tmpl;
    std::error_code ec;
    fs::create_directory_symlink(fs::path(ZOL_SAMPLE).parent_path() / "maps", Dir / "maps", ec);
    // Map files named relative to the project are looked up from the
    // working folder: the host runs in the project's folder.
    if (ec || chdir(Dir.c_str()) != 0) {
      Error = "cannot link the sample's maps";
      return;
    }
    Ok = true;
  }
  ~THost() {
    std::error_code ec;
    if (!Dir.empty()) fs::remove_all(Dir, ec);
  }
};

THost& Host() {
  static THost h;
  return h;
}

// Opened and configured for unattended runs; false after SkipWithError.
bool Open(benchmark::State& state, const std::string& File) {
  THost& h = Host();
  if (File.empty()) return false;
  if (h.LoadModelAnsi(File.c_str(), 0, 0) != 1 || h.ConfigureModel() != 1) {
    state.SkipWithError("the project did not open");
    return false;
  }
  return true;
}

} // namespace
