// An event of a control that most controls never set: a std::function kept
// behind a pointer, made when a handler is first assigned, so that an unset
// event costs one pointer instead of a whole std::function. It is set, tested,
// called and copied as the std::function it holds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <typename Fn> class TEventSlot;

template <typename R, typename... Args> class TEventSlot<std::function<R(Args...)>> {
public:
  using TFunction = std::function<R(Args...)>;

  TEventSlot() = default;
  TEventSlot(std::nullptr_t) {}
  TEventSlot(const TEventSlot& o) { *this = o; }
  TEventSlot(TEventSlot&&) noexcept = default;
  TEventSlot& operator=(const TEventSlot& o) {
    if (this != &o) Set(o.Get());
    return *this;
  }
  TEventSlot& operator=(TEventSlot&&) noexcept = default;
  TEventSlot& operator=(std::nullptr_t) {
    FFn.reset();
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

  explicit operator bool() const { return FFn && *FFn; }
  // The handler, or an empty function when none is set.
  const TFunction& Get() const { return FFn ? *FFn : Empty(); }
  operator const TFunction&() const { return Get(); }

  // Calls the handler; as a std::function does, raises std::bad_function_call
  // when none is set.
  R operator()(Args... args) const { return Get()(std::forward<Args>(args)...); }

  friend bool operator==(const TEventSlot& e, std::nullptr_t) { return !e; }

private:
  static const TFunction& Empty() {
    static const TFunction empty;
    return empty;
  }
  void Set(TFunction f) {
    if (!f) {
      FFn.reset();
    } else if (FFn) {
      *FFn = std::move(f);
    } else {
      FFn = std::make_unique<TFunction>(std::move(f));
    }
  }

  std::unique_ptr<TFunction> FFn;
};
