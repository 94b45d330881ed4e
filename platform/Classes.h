// The object model of the runtime layer: TObject with its class name,
// TPersistent, TComponent with ownership (an owner frees what it owns, in the
// reverse order of creation) and free notification, and the class registry
// through which objects are created from the class names stored in files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Types.h"

// Declares the class name of a class derived from TObject. Place it in the
// public section of the class.
#define ZOL_CLASS(Name)                                                                            \
  static const char* StaticClassName() {                                                           \
    return #Name;                                                                                  \
  }                                                                                                \
  std::string ClassName() const override {                                                         \
    return #Name;                                                                                  \
  }

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  static const char* StaticClassName() { return "TObject"; }
  virtual std::string ClassName() const { return "TObject"; }
  // Whether this object's class name, or one of its ancestors', is Name
  // (compared without regard to case). Ancestry comes from the class registry.
  bool InheritsFrom(const std::string& name) const;
};

class TPersistent : public TObject {
public:
  ZOL_CLASS(TPersistent)
  // Copies Source into this object; the base raises EConvertError.
  virtual void Assign(TPersistent* Source);
};

enum TOperation { opInsert, opRemove };
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;

class TComponent : public TPersistent {
public:
  ZOL_CLASS(TComponent)
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  // Counts the changes of the controls this component owns (their texts,
  // and what the controls add: a number field's value and reference value),
  // so that an owner that compares its controls with what it saw of them
  // after every point can tell at once that nothing changed.
  uint64_t OwnedChanges() const { return FOwnedChanges; }
  void NoteOwnedChange() { ++FOwnedChanges; }
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& value);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t value) { FTag = value; }
  TComponentState ComponentState() const { return FComponentState; }
  // Whether the component is a control now (see AsControl in Controls.h).
  bool IsControl() const { return FIsControl; }
  void SetComponentState(TComponentStateItem item, bool on);

  int ComponentCount() const { return static_cast<int>(OwnedList().size()); }
  TComponent* Components(int index) const { return OwnedList().at(index); }
  // Finds an owned component by name, without regard to case.
  TComponent* FindComponent(const std::string& name) const;
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  // Frees every owned component, the last created first.
  void DestroyComponents();

  // Asks to be told (through Notification with opRemove) when c is freed.
  void FreeNotification(TComponent* c);
  void RemoveFreeNotification(TComponent* c);

  // Runs once the whole chain of constructors has finished (creation by class
  // name and NewComponent call it): forms load their controls' state and run
  // their create event here.
  virtual void AfterConstruction() {}

protected:
  virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
  // Forgets the name index (a component went, or one was renamed).
  void NamesChanged() {
    if (FOwned) {
      FOwned->NameSlots.clear();
      FOwned->LookupsSinceChange = 0;
    }
  }
  void BuildNameIndex() const;
  // The component at Pos, just inserted or named, into a built index.
  void AddToNameIndex(size_t Pos);
  // An owned component took its name: OldEmpty when it had none before.
  void OwnedComponentNamed(TComponent* c, bool OldEmpty);
  const std::vector<TComponent*>& OwnedList() const {
    static const std::vector<TComponent*> none;
    return FOwned ? FOwned->Components : none;
  }

  // A model's forms hold some thousands of components, few of which own
  // any: the members are packed, and what only an owner needs lies apart.
  uint64_t FOwnedChanges = 0;
  TComponent* FOwner = nullptr;
  std::string FName;
  TComponentState FComponentState;
  int32_t FTag = 0;

protected:
  // Set by a control from the start of its constructor to the end of its
  // destructor.
  bool FIsControl = false;

private:
  // The components that hear of this one's going (and it of theirs). Most
  // have one or two, an input's labels for one, which are held in place; a
  // longer list moves into a vector.
  class TNotifyList {
  public:
    bool empty() const { return FCount == 0; }
    TComponent* back() const { return Items()[FCount - 1]; }
    void pop_back() {
      --FCount;
      if (More()) FMore->pop_back();
    }
    bool contains(const TComponent* c) const;
    void push_back(TComponent* c);
    void remove(const TComponent* c);

  private:
    bool More() const { return FMore && !FMore->empty(); }
    TComponent* const* Items() const { return More() ? FMore->data() : FFew; }
    TComponent* FFew[2] = {};
    uint32_t FCount = 0;
    // All of them, once there were more than two.
    std::unique_ptr<std::vector<TComponent*>> FMore;
  };
  TNotifyList FFreeNotifies;
  // What an owner keeps of the components it owns: made with the first.
  struct TOwned {
    std::vector<TComponent*> Components;
    // Open-addressing table of positions in Components (plus one, 0 =
    // free) keyed by the name without regard to case; empty when not built.
    std::vector<uint32_t> NameSlots;
    // Lookups by name since the index was last forgotten. A form looks up
    // its containers by name while it builds its controls and each field by
    // name while it reads a file: after a few lookups the names are hashed,
    // and the index then follows the components added and named.
    uint8_t LookupsSinceChange = 0;
  };
  std::unique_ptr<TOwned> FOwned;
};

// ---- class registry -------------------------------------------------------

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;

struct TClassInfo {
  std::string Name;       // as registered
  std::string ParentName; // empty for a root class
  TComponentFactory Create;
};

// Registers a class under its name. Registering a name again replaces it.
void RegisterClass(const std::string& name, const std::string& parentName,
                   TComponentFactory factory);
// Finds a registered class by name without regard to case; nullptr if absent.
const TClassInfo* GetClass(const std::string& name);
// As GetClass, but raises EClassNotFound ("Class %s not found") when absent.
const TClassInfo& FindClass(const std::string& name);
// Creates an object of the registered class; raises EClassNotFound.
TComponent* CreateByClassName(const std::string& name, TComponent* AOwner);
// Whether class name (or one of its registered ancestors) is ancestor.
bool ClassInheritsFrom(const std::string& name, const std::string& ancestor);

namespace zol::detail {
// How many components are being built by the factories below: a form built
// by them loads its controls until its AfterConstruction runs.
inline int& ConstructionDepth() {
  static int depth = 0;
  return depth;
}
struct ConstructionScope {
  ConstructionScope() { ++ConstructionDepth(); }
  ~ConstructionScope() { --ConstructionDepth(); }
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;
};
} // namespace zol::detail

// Creates a component and completes its construction (AfterConstruction), as
// creation by class name does.
template <typename T, typename... Args> T* NewComponent(Args&&... args) {
  T* obj = nullptr;
  {
    zol::detail::ConstructionScope scope;
    obj = new T(std::forward<Args>(args)...);
  }
  try {
    obj->AfterConstruction();
  } catch (...) {
    delete obj;
    throw;
  }
  return obj;
}

namespace zol::detail {
template <typename T> struct ClassRegistrar {
  ClassRegistrar(const char* parent) {
    RegisterClass(T::StaticClassName(), parent,
                  [](TComponent* owner) -> TComponent* { return ::NewComponent<T>(owner); });
  }
};
} // namespace zol::detail

// Registers class T (constructible from its owner) with its parent class name.
// Place at namespace scope in the unit's .cpp.
#define ZOL_REGISTER_CLASS(T, Parent)                                                              \
  static ::zol::detail::ClassRegistrar<T> zol_registrar_##T(#Parent);
