// Libraries that only some features need (drawing, printing, metafiles,
// workbooks, JPEG pictures, the output database, the cipher's digest) are
// opened when a feature first calls them, not when the process starts: a host
// that only calculates does not pay for loading them and the twenty libraries
// under them.
//
// A library's functions are reached through a table named after it, whose
// members carry the functions' own names and types:
//
//   #define ZOL_JPEG_FUNCTIONS(X) X(jpeg_std_error) X(jpeg_CreateDecompress)
//   ZOL_LIBRARY_API(TJpegApi, Jpeg, ZOL_JPEG_SONAME, ZOL_JPEG_FUNCTIONS)
//   ... Jpeg().jpeg_std_error(&mgr) ...
//
// A library that cannot be opened, or lacks a function, raises an Exception
// naming it at the first call, and the next call tries again.
#pragma once

#include <string>

#include "generated/SharedLibraryNames.h"

namespace zol {

class TSharedLibrary {
public:
  // Opens the library by the name the dynamic loader knows it by. It stays
  // loaded until the process ends: the libraries keep process-wide state that
  // must outlive an unload of ours.
  explicit TSharedLibrary(const char* Soname);

  template <class F> F Symbol(const char* Name) const { return reinterpret_cast<F>(Address(Name)); }

private:
  void* Address(const char* Name) const;

  std::string FSoname;
  void* FHandle = nullptr;
};

} // namespace zol

#define ZOL_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define ZOL_LIBRARY_RESOLVE(name) name = lib.Symbol<decltype(&::name)>(#name);

// A table of the functions List names (List(X) applies X to each name), and
// Getter(), which opens the library Soname and fills the table at its first
// call.
// clang-format off
#define ZOL_LIBRARY_API(Api, Getter, Soname, List)                                                 \
  struct Api {                                                                                     \
    List(ZOL_LIBRARY_MEMBER)                                                                       \
    explicit Api(const ::zol::TSharedLibrary& lib) { List(ZOL_LIBRARY_RESOLVE) }                   \
  };                                                                                               \
  inline const Api& Getter() {                                                                     \
    static const Api api{::zol::TSharedLibrary(Soname)};                                           \
    return api;                                                                                    \
  }
// clang-format on
