// The last results of a gas property routine, by the exact bits of its
// arguments and of the mixture it works on. A solver's Jacobian passes
// recompute many stations whose state the perturbed state does not reach, and
// a station's outputs ask again for what its calculation asked: a repeated
// question gets the stored answer, bit for bit what the routine would compute
// again. Only answers given without a message are stored, so a failure is
// reported every time it happens.
//
// The mixture is named by GasMixtureSerial: a number that stands for the
// exact bits of a composition and of the user fuel's globals the routines
// read, so that a key is a few words to hash and compare instead of twenty.
//
// One memo per routine and thread (thread_local); a direct-mapped table of
// Slots entries, the newer answer replacing the older in a slot.
#pragma once

#include <cstdint>
#include <cstring>

#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"

// The number that stands for Composition together with GlobalCxHyOzCp and
// GlobalCxHyOzMolemass as they are now: equal numbers mean equal bits of all
// three (per thread). Never 0.
uint64_t GasMixtureSerial(const TGasComposition& Composition);

// What the corrected-flow factors read of a station's gas, with the mixture
// looked up once: GetR and GetGamma at State.T (only WithRGamma; else 0) and
// GetRNI at State (only WithRNI; else 0).
struct TFlowProperties {
  double R;
  double Gamma;
  double RNI;
};
TFlowProperties GasFlowProperties(const TGasComposition& Composition, const TStatePoint& State,
                                  bool WithRGamma, bool WithRNI = true);

template <int NArgs, int NResults, int Slots = 64> class TPropertyMemo {
  static_assert(Slots > 1 && (Slots & (Slots - 1)) == 0, "a power of two");

public:
  struct TKey {
    double Args[NArgs];
    uint64_t Mixture; // GasMixtureSerial of the composition
  };
  // The stored results of Key, or null (then Store may fill the slot).
  const double* Find(const TKey& Key) {
    uint64_t w[NArgs];
    std::memcpy(w, Key.Args, sizeof w);
    uint64_t h = Key.Mixture;
    for (int k = 0; k < NArgs; ++k)
      h = ((h << 23) | (h >> 41)) ^ w[k];
    FSlot = &FSlots[(h * 0x9E3779B97F4A7C15ull) >> (64 - Log2(Slots))];
    uint64_t d = FSlot->Mixture ^ Key.Mixture;
    for (int k = 0; k < NArgs; ++k)
      d |= FSlot->Args[k] ^ w[k];
    return d == 0 ? FSlot->Results : nullptr;
  }
  // Stores the results of the Key last given to Find.
  void Store(const TKey& Key, const double (&Results)[NResults]) {
    std::memcpy(FSlot->Args, Key.Args, sizeof FSlot->Args);
    FSlot->Mixture = Key.Mixture;
    std::memcpy(FSlot->Results, Results, sizeof Results);
  }

private:
  static constexpr int Log2(int n) { return n <= 1 ? 0 : 1 + Log2(n / 2); }
  struct TSlot {
    uint64_t Args[NArgs];
    uint64_t Mixture; // no serial is 0: an empty slot matches nothing
    double Results[NResults];
  };
  // No initialisers: a thread_local memo is zero-filled without a constructor
  // to run on each access.
  TSlot FSlots[Slots];
  TSlot* FSlot;
};
