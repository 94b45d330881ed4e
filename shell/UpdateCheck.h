// The update check: the latest version read from the update server's version
// file and compared with the running one, and its release notes. There is no
// update server configured: the files come through UpdateFetcher, which a
// host or a test sets; without one every check fails as a check without a
// network does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "source/options/EnvOptions.h"

// Fetches the server's file at Path ("/update/version.xml") into LocalFile;
// False when it could not be fetched.
using TUpdateFetcher = std::function<bool(const std::string& Path, const std::string& LocalFile)>;
extern TUpdateFetcher UpdateFetcher;

class TUpdateCheckForm : public TForm {
public:
  ZOL_CLASS(TUpdateCheckForm)
  explicit TUpdateCheckForm(TComponent* AOwner);

  TLabel* CurrentVersionLabel = nullptr;
  TLabel* LatestVersionLabel = nullptr;
  TMemo* RelNotesMemo = nullptr;
  TButton* DownloadBtn = nullptr;
  TButton* OKBtn = nullptr;

  // The running version ("12.0.0.10" as the About box shows it).
  std::string CurrentVersion = "12.0.0.10";
  // The attribute of the version file's root that holds the latest version.
  static constexpr const char* VersionAttribute = "Version";
  // The update server's download page, which "Download" opens in the
  // browser.
  static constexpr const char* DownloadPageURL = "https://zol.example.org/download/";

  // 1 when a newer version exists ("Download" enabled), 0 when not, -1 when
  // a file could not be fetched (its message shown).
  int32_t NewVersionAvailable();
};

// One check: the dialog shown modally only when a newer version exists;
// the answer of NewVersionAvailable.
int32_t RunUpdateCheck();
// The same check as the environment options' "Check for update now" asks
// for it (EnvUpdateCheck).
TUpdateCheckResult RunEnvUpdateCheck();
