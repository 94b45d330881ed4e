// A model holding one installation-effects component with both drags active
// and their two coefficient maps embedded (local) and loaded. Kept apart from the graph tests: the
// test models' headers and the graph headers name enumerators alike.
#pragma once

#include <memory>
#include <string>

class TInstallEffectsForm;

class TInstallEffectsModel {
public:
  TInstallEffectsModel();
  ~TInstallEffectsModel();
  TInstallEffectsForm* IE = nullptr;
  // False, with the messages shown, when the model could not be made.
  bool Ok = false;
  std::string Messages;

private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
