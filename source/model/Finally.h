// A scope's last action, run also when an exception passes.
#pragma once

#include <utility>

template <class F> class TFinally {
public:
  explicit TFinally(F Action) : FAction(std::move(Action)) {}
  ~TFinally() {
    if (FArmed) FAction();
  }
  void Disarm() { FArmed = false; }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

private:
  F FAction;
  bool FArmed = true;
};
