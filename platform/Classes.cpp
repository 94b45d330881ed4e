#include "platform/Classes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "platform/TextCase.h"

[[noreturn]] void Abort() {
  throw EAbort("Operation aborted");
}

bool TObject::InheritsFrom(const std::string& name) const {
  return ClassInheritsFrom(ClassName(), name);
}

void TPersistent::Assign(TPersistent* Source) {
  std::string from = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState.Include(csDestroying);
  // Tell everyone who asked that this component goes away.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    c->FFreeNotifies.remove(this);
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& value) {
  if (value == FName) return;
  const bool oldEmpty = FName.empty();
  FName = value;
  if (FOwner) FOwner->OwnedComponentNamed(this, oldEmpty);
}

void TComponent::SetComponentState(TComponentStateItem item, bool on) {
  if (on)
    FComponentState.Include(item);
  else
    FComponentState.Exclude(item);
}

namespace {

// Hash of a name without regard to (ASCII) case, as SameTextAscii compares:
// its length and its first and last eight bytes, each byte with the bit set
// that tells a lower-case letter from its capital (names differ most at
// their ends; those that share both ends meet in the comparison).
uint64_t NameHash(std::string_view name) {
  constexpr uint64_t caseBits = 0x2020202020202020ull;
  const size_t n = name.size();
  uint64_t head = 0, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + n - 8, 8);
  } else {
    std::memcpy(&head, name.data(), n);
  }
  uint64_t h = ((head | caseBits) * 0x9E3779B97F4A7C15ull) ^ ((tail | caseBits) + n);
  h ^= h >> 32;
  h *= 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// Names of one owner often share their length and a prefix ("SubLabel3",
// "SubLabel4"): the last bytes, case aside, settle most comparisons.
bool SameName(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  return n == b.size() && (n == 0 || (a[n - 1] | 0x20) == (b[n - 1] | 0x20)) &&
         zol::SameTextAscii(a, b);
}

// Below this many components a scan is as quick as the hashing.
constexpr size_t NameIndexMinComponents = 24;
// Lookups with nothing changed before the names are hashed.
constexpr uint8_t NameIndexMinLookups = 3;

} // namespace

void TComponent::BuildNameIndex() const {
  const std::vector<TComponent*>& items = FOwned->Components;
  std::vector<uint32_t>& slots = FOwned->NameSlots;
  size_t size = 64;
  while (size < 2 * items.size())
    size *= 2;
  slots.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& name = items[i]->Name();
    if (name.empty()) continue;
    for (size_t s = NameHash(name) & mask;; s = (s + 1) & mask) {
      uint32_t& slot = slots[s];
      if (slot == 0) {
        slot = static_cast<uint32_t>(i + 1);
        break;
      }
      // The first of equal names is the one found, as a scan would.
      if (SameName(items[slot - 1]->Name(), name)) break;
    }
  }
}

void TComponent::AddToNameIndex(size_t Pos) {
  const std::vector<TComponent*>& items = FOwned->Components;
  std::vector<uint32_t>& slots = FOwned->NameSlots;
  if (2 * items.size() > slots.size()) {
    BuildNameIndex();
    return;
  }
  const std::string& name = items[Pos]->Name();
  if (name.empty()) return;
  const size_t mask = slots.size() - 1;
  for (size_t s = NameHash(name) & mask;; s = (s + 1) & mask) {
    uint32_t& slot = slots[s];
    if (slot == 0) {
      slot = static_cast<uint32_t>(Pos + 1);
      return;
    }
    if (SameName(items[slot - 1]->Name(), name)) {
      // The first of equal names is the one found, as a scan would.
      if (slot - 1 > Pos) slot = static_cast<uint32_t>(Pos + 1);
      return;
    }
  }
}

void TComponent::OwnedComponentNamed(TComponent* c, bool OldEmpty) {
  if (!FOwned || FOwned->NameSlots.empty()) return;
  const std::vector<TComponent*>& items = FOwned->Components;
  // A name given up may still stand in the index: it is built again.
  if (!OldEmpty) {
    NamesChanged();
    return;
  }
  // Components are named mostly just after they were made, at the end.
  auto it = std::find(items.rbegin(), items.rend(), c);
  if (it != items.rend()) AddToNameIndex(static_cast<size_t>(std::distance(it, items.rend())) - 1);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty() || !FOwned) return nullptr;
  const std::vector<TComponent*>& items = FOwned->Components;
  const std::vector<uint32_t>& slots = FOwned->NameSlots;
  if (slots.empty()) {
    if (items.size() < NameIndexMinComponents ||
        ++FOwned->LookupsSinceChange < NameIndexMinLookups) {
      for (TComponent* c : items)
        if (SameName(c->Name(), name)) return c;
      return nullptr;
    }
    BuildNameIndex();
  }
  const size_t mask = slots.size() - 1;
  for (size_t s = NameHash(name) & mask;; s = (s + 1) & mask) {
    const uint32_t slot = slots[s];
    if (slot == 0) return nullptr;
    TComponent* c = items[slot - 1];
    if (SameName(c->Name(), name)) return c;
  }
}

void TComponent::InsertComponent(TComponent* c) {
  if (c->FOwner) c->FOwner->RemoveComponent(c);
  if (!FOwned) FOwned = std::make_unique<TOwned>();
  std::vector<TComponent*>& items = FOwned->Components;
  // Room for a few at the first: an input owns its two labels.
  if (items.capacity() == 0) items.reserve(4);
  items.push_back(c);
  if (!FOwned->NameSlots.empty()) AddToNameIndex(items.size() - 1);
  c->FOwner = this;
  ++FOwnedChanges;
  Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  // A component is in the list once; looked for from the end, where the
  // components freed first (the last made) are.
  if (!FOwned) return;
  std::vector<TComponent*>& items = FOwned->Components;
  auto it = std::find(items.rbegin(), items.rend(), c);
  if (it == items.rend()) return;
  Notification(c, opRemove);
  // Notification may have changed the list; look again.
  it = std::find(items.rbegin(), items.rend(), c);
  if (it != items.rend()) items.erase(std::next(it).base());
  NamesChanged();
  ++FOwnedChanges;
  c->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // The list stays where it is while the components go: a component freed
  // may still ask its owner (Notification) for the others.
  while (FOwned && !FOwned->Components.empty()) {
    TComponent* c = FOwned->Components.back();
    FOwned->Components.pop_back();
    NamesChanged();
    c->FOwner = nullptr;
    Notification(c, opRemove);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  if (!FFreeNotifies.contains(c)) FFreeNotifies.push_back(c);
  if (!c->FFreeNotifies.contains(this)) c->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  if (!c) return;
  FFreeNotifies.remove(c);
  c->FFreeNotifies.remove(this);
}

bool TComponent::TNotifyList::contains(const TComponent* c) const {
  TComponent* const* items = Items();
  return std::find(items, items + FCount, c) != items + FCount;
}

void TComponent::TNotifyList::push_back(TComponent* c) {
  if (!More() && FCount < std::size(FFew)) {
    FFew[FCount++] = c;
    return;
  }
  if (!FMore) FMore = std::make_unique<std::vector<TComponent*>>();
  if (FMore->empty()) FMore->assign(FFew, FFew + FCount);
  FMore->push_back(c);
  ++FCount;
}

void TComponent::TNotifyList::remove(const TComponent* c) {
  if (!More()) {
    // In place, in order.
    FCount = static_cast<uint32_t>(std::remove(FFew, FFew + FCount, c) - FFew);
    return;
  }
  FMore->erase(std::remove(FMore->begin(), FMore->end(), c), FMore->end());
  FCount = static_cast<uint32_t>(FMore->size());
}

void TComponent::Notification(TComponent*, TOperation) {}

// ---- class registry -------------------------------------------------------

namespace {
// Class names hashed and compared without regard to (ASCII) case; looked up
// by a view, so that a lookup builds no string.
struct TClassNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return NameHash(name); }
};
struct TClassNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return zol::SameTextAscii(a, b); }
};
using TClassRegistry = std::unordered_map<std::string, TClassInfo, TClassNameHash, TClassNameEqual>;

TClassRegistry& Registry() {
  static TClassRegistry registry;
  return registry;
}

const TClassInfo* FindClassInfo(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}
} // namespace

void RegisterClass(const std::string& name, const std::string& parentName,
                   TComponentFactory factory) {
  Registry()[name] = TClassInfo{name, parentName, std::move(factory)};
}

const TClassInfo* GetClass(const std::string& name) {
  return FindClassInfo(name);
}

const TClassInfo& FindClass(const std::string& name) {
  const TClassInfo* info = GetClass(name);
  if (!info) throw EClassNotFound("Class " + name + " not found");
  return *info;
}

TComponent* CreateByClassName(const std::string& name, TComponent* AOwner) {
  const TClassInfo& info = FindClass(name);
  if (!info.Create) throw EClassNotFound("Class " + name + " not found");
  return info.Create(AOwner);
}

bool ClassInheritsFrom(const std::string& name, const std::string& ancestor) {
  std::string_view current = name;
  for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
    if (zol::SameTextAscii(current, ancestor)) return true;
    const TClassInfo* info = FindClassInfo(current);
    if (!info) return false;
    current = info->ParentName;
  }
  return false;
}
