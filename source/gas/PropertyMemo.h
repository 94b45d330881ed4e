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
// One memo per routine and thread (ThreadKept below); a direct-mapped table
// of Slots entries, the newer answer replacing the older in a slot. A set
// takes its slots when it is first filled, the next free ones: which key a
// set keeps does not depend on where its slots lie.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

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

// The gas model's kept answers (the mixture table, the memos) belong to a
// thread, and all of one thread's go together: a memo names mixtures by the
// serials of its thread's table. The thread that uses the gas model first
// (the one that runs the model) keeps all of them in static storage, told
// from the others by its thread pointer (one comparison) instead of by a
// lookup of the thread's storage in every call; every other thread keeps
// its own. A thread started after the first one ended may have its thread
// pointer, and then takes over all of that storage at once.
inline std::atomic<void*> GasOwnerThreadPointer{nullptr};
inline bool GasOwnerThread() {
  void* self = __builtin_thread_pointer();
  void* owner = GasOwnerThreadPointer.load(std::memory_order_relaxed);
  if (owner == self) return true;
  if (owner) return false;
  return GasOwnerThreadPointer.compare_exchange_strong(owner, self, std::memory_order_relaxed);
}
// The calling thread's T of the routine that Site names (a type of its own
// for each). T is zero-filled at first: no constructor runs on an access.
// Another thread's T is made when that thread first asks: kept in the
// thread's own storage, the tables would be zeroed page by page for every
// thread the process starts, the one that owns the static ones included.
template <class T, class Site> T& ThreadKept() {
  static_assert(std::is_trivially_default_constructible_v<T>);
  static T shared;
  if (GasOwnerThread()) return shared;
  thread_local std::unique_ptr<T> own;
  if (!own) own.reset(new T());
  return *own;
}

// Ways = 2 makes the table two-way: a key may sit in either slot of its set
// and a new answer replaces the one used less recently, so that two keys of
// one pass that fall on the same set do not push each other out.
template <int NArgs, int NResults, int Slots = 64, int Ways = 1> class TPropertyMemo {
  static_assert(Slots > 1 && (Slots & (Slots - 1)) == 0, "a power of two");
  static_assert(Ways == 1 || Ways == 2, "direct-mapped or two-way");
  static constexpr int Sets = Slots / Ways;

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
    unsigned set = 0; // a table of one set has no index
    if constexpr (Sets > 1)
      set = static_cast<unsigned>((h * 0x9E3779B97F4A7C15ull) >> (64 - Log2(Sets)));
    FSet = static_cast<TPlace>(set);
    const unsigned place = FPlace[set];
    if (place == 0) {
      FSlot = nullptr; // the set holds nothing yet: Store gives it its slots
      return nullptr;
    }
    const unsigned group = place - 1;
    TSlot* ways = &FSlots[group * Ways];
    for (int v = 0; v < Ways; ++v) {
      uint64_t d = ways[v].Mixture ^ Key.Mixture;
      for (int k = 0; k < NArgs; ++k)
        d |= ways[v].Args[k] ^ w[k];
      if (d == 0) {
        if constexpr (Ways == 2) FVictim[group] = static_cast<unsigned char>(1 - v);
        FSlot = &ways[v];
        return FSlot->Results;
      }
    }
    FSlot = Ways == 2 ? &ways[FVictim[group]] : ways;
    return nullptr;
  }
  // Stores the results of the Key last given to Find.
  void Store(const TKey& Key, const double (&Results)[NResults]) {
    if (!FSlot) {
      // The slots are handed to the sets in the order the sets are first
      // filled, so that the few dozen keys of a first point lie in a page
      // or two of the table instead of one page each across all of it.
      FPlace[FSet] = static_cast<TPlace>(++FPlaced);
      FSlot = &FSlots[(FPlaced - 1) * Ways];
    }
    if constexpr (Ways == 2) {
      const auto slot = FSlot - FSlots;
      FVictim[slot / 2] = static_cast<unsigned char>(1 - slot % 2);
    }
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
  // No initialisers: a kept memo is zero-filled without a constructor to run
  // on each access.
  using TPlace = std::conditional_t<(Sets < 256), uint8_t, uint16_t>;
  TSlot FSlots[Slots]; // Ways to a set, the sets in the order they were filled
  TSlot* FSlot;
  // Where each set's slots lie in FSlots, plus one; 0 while it holds nothing.
  TPlace FPlace[Sets];
  TPlace FSet;                                 // the set of the key last given to Find
  unsigned FPlaced;                            // sets given their slots so far
  unsigned char FVictim[Ways == 2 ? Sets : 1]; // the way a new answer takes, by place
};
