// The settings stores and the environment options as start-up makes them,
// for the tests of the main window's services; made only when absent and
// freed again by whoever made them.
#pragma once

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/Files.h"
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

// Case management on while a test runs (the sample's cases are run from its
// tree), and back as it was after.
class TCaseManagementOn {
public:
  TCaseManagementOn() : FWas(EnvOptionsForm->UseCaseMgmnTCheckFld->Checked()) {
    EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(true);
  }
  ~TCaseManagementOn() { EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(FWas); }
  TCaseManagementOn(const TCaseManagementOn&) = delete;
  TCaseManagementOn& operator=(const TCaseManagementOn&) = delete;

private:
  bool FWas;
};

// A sample project (a file name under examples/) and the sample maps
// copied into Folder: the project file to open.
inline std::string CopySample(const zol::test::TempDir& Folder, const std::string& Name) {
  std::filesystem::copy(zol::test::DataFile("../../examples/maps"), Folder.File("maps"));
  WriteFileBytes(Folder.File(Name), ReadFileBytes(zol::test::DataFile("../../examples/" + Name)));
  return Folder.File(Name);
}

inline std::string CopySampleTurbojet(const zol::test::TempDir& Folder) {
  return CopySample(Folder, "turbojet.mxl");
}
