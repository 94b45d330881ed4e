// dynamic_cast for the hot path: the answer for an object's dynamic type is
// kept, so that asking again for an object of a type already seen costs a
// type comparison instead of a walk of the class hierarchy (a walk compares
// type names as text, over a thousand instructions for a control of a form).
//
// For a given dynamic type the cast either fails or moves the pointer by
// the same offset every time, provided From is a base that occurs once in
// that type (every class of this system derives from its bases once).
// The answers are kept per To/From pair in a small table hashed by the
// type; a type whose slots are taken is cast every time. The table is the
// process's, not a thread's (a thread's table would cost a lookup of the
// thread's storage on every call): a slot is claimed once, filled, and then
// published by its type, so that a thread that finds the type finds the
// answer written before it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

template <class To, class From> To* KindCast(From* p) {
  if (!p) return nullptr;
  struct TKnown {
    std::atomic<const void*> Type{nullptr};
    std::ptrdiff_t Offset = 0;
    bool Is = false;
  };
  constexpr std::size_t Kept = 128; // a power of two
  constexpr std::size_t Probes = 4;
  static TKnown known[Kept];
  // A slot being filled holds this address, which no type has.
  const void* const filling = &known;
  const std::type_info* type = &typeid(*p);
  using TByte = std::conditional_t<std::is_const_v<From>, const char, char>;
  std::size_t at = (reinterpret_cast<std::uintptr_t>(type) >> 3) & (Kept - 1);
  for (std::size_t n = 0; n < Probes; ++n, at = (at + 1) & (Kept - 1)) {
    TKnown& k = known[at];
    const void* seen = k.Type.load(std::memory_order_acquire);
    if (seen == type) {
      if (!k.Is) return nullptr;
      return reinterpret_cast<To*>(reinterpret_cast<TByte*>(p) + k.Offset);
    }
    if (!seen) {
      To* r = dynamic_cast<To*>(p);
      if (k.Type.compare_exchange_strong(seen, filling, std::memory_order_acquire)) {
        k.Is = r != nullptr;
        k.Offset = r ? reinterpret_cast<const char*>(r) - reinterpret_cast<const char*>(p) : 0;
        k.Type.store(type, std::memory_order_release);
      }
      return r;
    }
  }
  return dynamic_cast<To*>(p);
}
