// The settings stores and the environment options as start-up makes them,
// for the tests of the main window's services; made only when absent and
// freed again by whoever made them.
#pragma once

#include "shell/StartUp.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

class TShellTestEnv {
public:
  TShellTestEnv() {
    if (!SettingsStoreHolder) {
      SettingsStoreHolder = new TSettingsStoreHolder(nullptr);
      FOwnStore = true;
    }
    if (!EnvOptionsForm) {
      CreateEnvOptionsForm(nullptr);
      FOwnEnv = true;
    }
  }
  ~TShellTestEnv() {
    if (FOwnEnv) FreeEnvOptionsForm();
    if (FOwnStore) {
      delete SettingsStoreHolder;
      SettingsStoreHolder = nullptr;
    }
  }
  TShellTestEnv(const TShellTestEnv&) = delete;
  TShellTestEnv& operator=(const TShellTestEnv&) = delete;

private:
  bool FOwnStore = false, FOwnEnv = false;
};
