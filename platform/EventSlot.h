// An event of a control that most controls never set. A control has a dozen
// or more of them and a model's forms some thousands of controls, nearly all
// with no handler: an unset event costs one byte, a mark, and a handler once
// assigned is kept apart, in a table of the handlers of this kind of event by
// the address of the event that holds it. It is set, tested, called and
// copied as the std::function it holds.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>

template <typename Fn> class TEventSlot;

template <typename R, typename... Args> class TEventSlot<std::function<R(Args...)>> {
public:
  using TFunction = std::function<R(Args...)>;

  TEventSlot() = default;
  TEventSlot(std::nullptr_t) {}
  TEventSlot(const TEventSlot& o) { *this = o; }
  TEventSlot(TEventSlot&& o) noexcept { TakeFrom(o); }
  ~TEventSlot() {
    if (FSet) Handlers().erase(this);
  }
  TEventSlot& operator=(const TEventSlot& o) {
    if (this != &o) Set(o.Get());
    return *this;
  }
  TEventSlot& operator=(TEventSlot&& o) noexcept {
    if (this != &o) {
      Clear();
      TakeFrom(o);
    }
    return *this;
  }
  TEventSlot& operator=(std::nullptr_t) {
    Clear();
    return *this;
  }
  // Anything a std::function of this kind takes (a lambda, a bound member,
  // another std::function).
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEventSlot> &&
                                                    std::is_constructible_v<TFunction, F&&>>>
  TEventSlot& operator=(F&& f) {
    Set(TFunction(std::forward<F>(f)));
    return *this;
  }

  // No empty function is ever kept: the mark tells.
  explicit operator bool() const { return FSet; }
  // The handler, or an empty function when none is set.
  const TFunction& Get() const { return FSet ? Handlers().find(this)->second : Empty(); }
  operator const TFunction&() const { return Get(); }

  // Calls the handler; as a std::function does, raises std::bad_function_call
  // when none is set.
  R operator()(Args... args) const { return Get()(std::forward<Args>(args)...); }

  friend bool operator==(const TEventSlot& e, std::nullptr_t) { return !e; }

private:
  using TTable = std::unordered_map<const TEventSlot*, TFunction>;
  // Made once and never freed: a control that outlives the end of the
  // program's statics may still drop its handlers.
  static TTable& Handlers() {
    static TTable* table = new TTable();
    return *table;
  }
  static const TFunction& Empty() {
    static const TFunction empty;
    return empty;
  }
  void Set(TFunction f) {
    if (!f) {
      Clear();
    } else if (FSet) {
      Handlers().find(this)->second = std::move(f);
    } else {
      Handlers().emplace(this, std::move(f));
      FSet = true;
    }
  }
  void Clear() {
    if (!FSet) return;
    Handlers().erase(this);
    FSet = false;
  }
  // Takes o's handler over under this slot's address.
  void TakeFrom(TEventSlot& o) {
    if (!o.FSet) return;
    auto node = Handlers().extract(&o);
    node.key() = this;
    Handlers().insert(std::move(node));
    o.FSet = false;
    FSet = true;
  }

  bool FSet = false;
};
