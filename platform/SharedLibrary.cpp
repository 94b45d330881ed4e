#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include "platform/Exceptions.h"

namespace zol {

TSharedLibrary::TSharedLibrary(const char* Soname) : FSoname(Soname) {
  FHandle = dlopen(Soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!FHandle) {
    const char* why = dlerror();
    throw Exception("Cannot load the library " + FSoname + (why ? std::string(": ") + why : ""));
  }
}

void* TSharedLibrary::Address(const char* Name) const {
  void* p = dlsym(FHandle, Name);
  if (!p) throw Exception("The library " + FSoname + " has no function " + std::string(Name));
  return p;
}

} // namespace zol
