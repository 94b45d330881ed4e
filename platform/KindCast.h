// dynamic_cast for the hot path: the answer for an object's dynamic type is
// kept, so that asking again for an object of a type already seen costs a
// type comparison instead of a walk of the class hierarchy (a walk compares
// type names as text, over a thousand instructions for a control of a form).
//
// For a given dynamic type the cast either fails or moves the pointer by
// the same offset every time, provided From is a base that occurs once in
// that type (every class of this system derives from its bases once).
// The answers are kept per To/From pair and thread in a small table hashed
// by the type; a type whose slots are taken is cast every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

template <class To, class From> To* KindCast(From* p) {
  if (!p) return nullptr;
  struct TKnown {
    const std::type_info* Type = nullptr;
    std::ptrdiff_t Offset = 0;
    bool Is = false;
  };
  constexpr std::size_t Kept = 128; // a power of two
  constexpr std::size_t Probes = 4;
  thread_local TKnown known[Kept];
  const std::type_info* type = &typeid(*p);
  using TByte = std::conditional_t<std::is_const_v<From>, const char, char>;
  std::size_t at = (reinterpret_cast<std::uintptr_t>(type) >> 3) & (Kept - 1);
  for (std::size_t n = 0; n < Probes; ++n, at = (at + 1) & (Kept - 1)) {
    TKnown& k = known[at];
    if (k.Type == type) {
      if (!k.Is) return nullptr;
      return reinterpret_cast<To*>(reinterpret_cast<TByte*>(p) + k.Offset);
    }
    if (!k.Type) {
      To* r = dynamic_cast<To*>(p);
      k.Type = type;
      k.Is = r != nullptr;
      k.Offset = r ? reinterpret_cast<const char*>(r) - reinterpret_cast<const char*>(p) : 0;
      return r;
    }
  }
  return dynamic_cast<To*>(p);
}
