#include "platform/Classes.h"

#include <algorithm>
#include <iterator>
#include <map>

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
    auto& theirs = c->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& value) {
  FName = value;
}

void TComponent::SetComponentState(TComponentStateItem item, bool on) {
  if (on)
    FComponentState.Include(item);
  else
    FComponentState.Exclude(item);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (c->Name().size() == name.size() && zol::SameTextAscii(c->Name(), name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (c->FOwner) c->FOwner->RemoveComponent(c);
  FComponents.push_back(c);
  c->FOwner = this;
  Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  // A component is in the list once; looked for from the end, where the
  // components freed first (the last made) are.
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), c);
  if (it == FComponents.rend()) return;
  Notification(c, opRemove);
  // Notification may have changed the list; look again.
  it = std::find(FComponents.rbegin(), FComponents.rend(), c);
  if (it != FComponents.rend()) FComponents.erase(std::next(it).base());
  c->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    c->FOwner = nullptr;
    Notification(c, opRemove);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), c) == FFreeNotifies.end())
    FFreeNotifies.push_back(c);
  if (std::find(c->FFreeNotifies.begin(), c->FFreeNotifies.end(), this) == c->FFreeNotifies.end())
    c->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  if (!c) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), c),
                      FFreeNotifies.end());
  c->FFreeNotifies.erase(std::remove(c->FFreeNotifies.begin(), c->FFreeNotifies.end(), this),
                         c->FFreeNotifies.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

// ---- class registry -------------------------------------------------------

namespace {
std::map<std::string, TClassInfo>& Registry() {
  static std::map<std::string, TClassInfo> registry; // keyed by upper-case name
  return registry;
}
} // namespace

void RegisterClass(const std::string& name, const std::string& parentName,
                   TComponentFactory factory) {
  Registry()[zol::UpperCaseAscii(name)] = TClassInfo{name, parentName, std::move(factory)};
}

const TClassInfo* GetClass(const std::string& name) {
  auto it = Registry().find(zol::UpperCaseAscii(name));
  return it == Registry().end() ? nullptr : &it->second;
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
  std::string current = name;
  for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
    if (zol::SameTextAscii(current, ancestor)) return true;
    const TClassInfo* info = GetClass(current);
    if (!info) return false;
    current = info->ParentName;
  }
  return false;
}
