// The host side of the host-function benchmarks: libzol.so loaded once with
// dlopen (ZOL_LIB names another build, to compare two builds under the same
// load), its host functions looked up by name, and a temporary folder beside
// a link to the samples' maps that the benchmark runs in, as a host runs in
// its project's folder. The benchmark program defines ZOL_LIB_PATH and
// ZOL_EXAMPLES (the samples' folder) and includes this once.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../hosts/zolrun/CasePath.h"
#include "../include/zolapi.h"
#include "ProjectEdits.h"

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
  bool Shared = false; // Dir belongs to another host

  // The library at Lib (nullptr: ZOL_LIB, else this build's), in a new
  // temporary folder, or beside Other in its folder.
  explicit THost(const char* Lib = nullptr, const THost* Other = nullptr) {
    // The library is loaded once for the process: after FreeAll no model
    // could be loaded again.
    // ZOL_LIB names another build of the library (to compare two builds
    // under the same load).
    const char* env = std::getenv("ZOL_LIB");
    if (!Lib) Lib = env && *env ? env : ZOL_LIB_PATH;
    void* lib = dlopen(Lib, RTLD_NOW | RTLD_LOCAL);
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
    if (Other) {
      Dir = Other->Dir;
      Ok = Other->Ok;
      Error = Other->Error;
      Shared = true;
      return;
    }
    char tmpl[] = "/tmp/zol-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
      Error = "cannot make a temporary folder";
      return;
    }
    Dir = tmpl;
    std::error_code ec;
    fs::create_directory_symlink(fs::path(ZOL_EXAMPLES) / "maps", Dir / "maps", ec);
    // Map files named relative to the project are looked up from the
    // working folder: the host runs in the project's folder.
    if (ec || chdir(Dir.c_str()) != 0) {
      Error = "cannot link the samples' maps";
      return;
    }
    Ok = true;
  }
  ~THost() {
    std::error_code ec;
    if (!Dir.empty() && !Shared) fs::remove_all(Dir, ec);
  }
};

THost& Host() {
  static THost h;
  return h;
}

// A second build of the library loaded beside the first when ZOL_BASE_LIB
// names it (both measured in one run, under the same load); nullptr without.
inline THost* BaseHost() {
  static THost* h = [] {
    const char* env = std::getenv("ZOL_BASE_LIB");
    return env && *env ? new THost(env, &Host()) : nullptr;
  }();
  return h;
}

// Opened and configured for unattended runs; false after SkipWithError.
bool Open(benchmark::State& state, const std::string& File, THost& h = Host()) {
  if (File.empty()) return false;
  if (h.LoadModelAnsi(File.c_str(), 0, 0) != 1 || h.ConfigureModel() != 1) {
    state.SkipWithError("the project did not open");
    return false;
  }
  return true;
}

// The loaded library; false after SkipWithError when it did not load.
bool HostReady(benchmark::State& state, THost& h = Host()) {
  if (h.Ok) return true;
  state.SkipWithError(h.Error.c_str());
  return false;
}

std::string ReadText(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The project Xml written into the temporary folder as Name + ".mxl", its
// stored focus on the case CaseID (the index path the tree view stores, found
// as zolrun finds it); the file's name, or empty after SkipWithError.
std::string WriteFocusedCopy(benchmark::State& state, std::string Xml, const std::string& CaseID,
                             const std::string& Name) {
  std::string path;
  if (!zolrun::FindCasePath(Xml, CaseID, path) ||
      !ReplaceBetween(Xml, 0, "<LastNodeIndexPath>", "</LastNodeIndexPath>", path)) {
    state.SkipWithError("the case was not found");
    return std::string();
  }
  const fs::path name = Host().Dir / (Name + ".mxl");
  std::ofstream(name, std::ios::binary) << Xml;
  return name.string();
}

} // namespace
