// dynamic_cast for the hot path: the answer for an object's dynamic type is
// kept, so that asking again for an object of a type already seen costs a
// type comparison instead of a walk of the class hierarchy.
//
// For a given dynamic type the cast either fails or moves the pointer by
// the same offset every time, provided From is a base that occurs once in
// that type (every class of this system derives from its bases once).
// Sixteen types per To/From pair and thread are kept; others are cast
// every time.
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From> To* KindCast(From* p) {
  if (!p) return nullptr;
  struct TKnown {
    const std::type_info* Type = nullptr;
    bool Is = false;
    std::ptrdiff_t Offset = 0;
  };
  constexpr int Kept = 16;
  thread_local TKnown known[Kept];
  thread_local int count = 0;
  const std::type_info* type = &typeid(*p);
  for (int i = 0; i < count; ++i)
    if (known[i].Type == type) {
      if (!known[i].Is) return nullptr;
      using TByte = std::conditional_t<std::is_const_v<From>, const char, char>;
      return reinterpret_cast<To*>(reinterpret_cast<TByte*>(p) + known[i].Offset);
    }
  To* r = dynamic_cast<To*>(p);
  if (count < Kept) {
    TKnown& k = known[count++];
    k.Type = type;
    k.Is = r != nullptr;
    k.Offset = r ? reinterpret_cast<const char*>(r) - reinterpret_cast<const char*>(p) : 0;
  }
  return r;
}
