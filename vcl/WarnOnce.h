// Warnings that a point repeats, given once.
//
// A pass runs at every iteration of every point a host asks for, so a warning
// that a pass finds (two outputs of one name, a value kept at the edge of a
// map or a table) would be given thousands of times in a host's loop. A
// TWarnOnce remembers which warnings it has let through: First(Owner, Key) is
// true the first time that owner asks with that key, and false after, until
// the warning is forgotten. The model keeps one (TCalcContext's
// RepeatedWarnings) for a loaded model: it is new with the model, and the
// model forgets its warnings when the set of outputs changes (another
// configuration or case, components added or renamed), so a warning whose
// cause still stands is given once again then.
//
// Use, in a component's calculation:
//   if (OwningModelForm->RepeatedWarnings.First(this, "T4 clamped"))
//     CompMessageDlg(..., mtWarning, ...);
// Owner is any pointer that tells the givers apart (the component, its form;
// nullptr for a warning of the model as a whole); Key tells one owner's
// warnings apart and is compared without regard to ASCII case. Asking
// allocates nothing once the warning has been given (decision 14: a pass
// allocates nothing after a point's first pass); keys are kept as hashes.
//
// Rounds: a holder that re-finds its warnings over a round of work (the
// output array over one full rebuild) can forget those the round did not
// find again: BeginRound, then First for each warning found, then
// DropUnseen. A cause that went away is so warned about again should it
// come back, while a cause that stayed is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "platform/TextCase.h"

class TWarnOnce {
public:
  // True when this is the first time since the warning was last forgotten:
  // give the warning then. Marks it seen in the current round either way.
  bool First(const void* Owner, std::string_view Key) {
    auto [it, added] = FGiven.try_emplace(Hash(Owner, Key), FRound);
    if (!added) it->second = FRound;
    return added;
  }
  bool First(std::string_view Key) { return First(nullptr, Key); }
  // Whether the warning has been given (and not forgotten); marks nothing.
  bool Given(const void* Owner, std::string_view Key) const {
    return FGiven.count(Hash(Owner, Key)) != 0;
  }
  bool Given(std::string_view Key) const { return Given(nullptr, Key); }
  // Forgets every warning: each is given once again.
  void Reset() { FGiven.clear(); }
  // The number of warnings given and not forgotten.
  size_t Count() const { return FGiven.size(); }

  // Starts a round: see the header comment.
  void BeginRound() { ++FRound; }
  // Forgets the warnings not asked for since BeginRound.
  void DropUnseen() {
    for (auto it = FGiven.begin(); it != FGiven.end();)
      it = it->second == FRound ? std::next(it) : FGiven.erase(it);
  }

  // The key's hash: FNV-1a over the upper-cased key, mixed with the owner.
  static uint64_t Hash(const void* Owner, std::string_view Key) {
    uint64_t h = zol::HashText(Key, true);
    uint64_t o = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Owner));
    // splitmix64 of the owner, so that neighbouring objects differ widely.
    o += 0x9e3779b97f4a7c15ull;
    o = (o ^ (o >> 30)) * 0xbf58476d1ce4e5b9ull;
    o = (o ^ (o >> 27)) * 0x94d049bb133111ebull;
    o ^= o >> 31;
    return h ^ o;
  }

private:
  // Given warnings by hash, with the round in which each was last asked for.
  std::unordered_map<uint64_t, uint64_t> FGiven;
  uint64_t FRound = 0;
};
