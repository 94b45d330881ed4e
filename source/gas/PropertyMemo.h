// The last results of a gas property routine, by the exact bits of its
// arguments (and of the user fuel's globals the routine reads). A solver's
// Jacobian passes recompute many stations whose state the perturbed state
// does not reach, and a station's outputs ask again for what its calculation
// asked: a repeated question gets the stored answer, bit for bit what the
// routine would compute again. Only answers given without a message are
// stored, so a failure is reported every time it happens.
//
// One memo per routine and thread (thread_local); a direct-mapped table of
// Slots entries, the newer answer replacing the older in a slot.
#pragma once

#include <cstdint>
#include <cstring>

#include "source/gas/GasMixture.h"

template <int NArgs, int NResults, int Slots = 64> class TPropertyMemo {
public:
  struct TKey {
    double Args[NArgs];
    TGasComposition Composition;
  };
  // The stored results of Key, or null (then Store may fill the slot).
  const double* Find(const TKey& Key) {
    FSlot = &FSlots[Hash(Key) % Slots];
    if (FSlot->Used && std::memcmp(&FSlot->Key, &Key, sizeof Key) == 0) return FSlot->Results;
    return nullptr;
  }
  // Stores the results of the Key last given to Find.
  void Store(const TKey& Key, const double (&Results)[NResults]) {
    FSlot->Key = Key;
    std::memcpy(FSlot->Results, Results, sizeof Results);
    FSlot->Used = true;
  }

private:
  static uint64_t Hash(const TKey& Key) {
    static_assert(sizeof(TKey) % sizeof(uint64_t) == 0);
    uint64_t h = 1469598103934665603ull;
    const auto* p = reinterpret_cast<const unsigned char*>(&Key);
    for (size_t i = 0; i < sizeof Key; i += sizeof(uint64_t)) {
      uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      h = (h ^ w) * 1099511628211ull;
      h ^= h >> 29;
    }
    return h;
  }
  struct TSlot {
    TKey Key;
    double Results[NResults];
    bool Used = false;
  };
  TSlot FSlots[Slots];
  TSlot* FSlot = nullptr;
};
