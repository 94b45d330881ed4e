/*
 * Fetches the version file and the release notes through UpdateFetcher into a temporary folder,
 * compares versions and fills the dialog with the outcome. NewVersionAvailable does the work on a
 * form that needn't be visible; RunUpdateCheck shows that form only for a newer version, and
 * RunEnvUpdateCheck translates the number for the options dialog. Each downloaded file is deleted
 * once read.
 */
#include "shell/UpdateCheck.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/XmlDoc.h"
#include "shell/MainFrm.h"
#include "shell/ShellOpen.h"

ZOL_REGISTER_CLASS(TUpdateCheckForm, TForm)

TUpdateFetcher UpdateFetcher;

namespace {
TLabel* NewLabel(TForm* F, const char* Name, const char* Caption, int32_t Left, int32_t Top) {
  auto* l = new TLabel(F);
  l->SetName(Name);
  l->SetParent(F);
  l->SetBounds(Left, Top, 150, 16);
  l->SetCaption(Caption);
  return l;
}

// The folder the downloads go to (with trailing "/").
std::string DownloadFolder() {
  return zol::AppDataFolder() + "MRQ" + PathDelim + "ZOL" + PathDelim + "temp" + PathDelim;
}

bool Fetch(const std::string& Path, const std::string& LocalFile) {
  if (!UpdateFetcher) return false;
  ForceDirectories(ExtractFilePath(LocalFile));
  // The fetcher's success alone isn't enough: the file must be there, since the callers read it
  // next.
  return UpdateFetcher(Path, LocalFile) && FileExists(LocalFile);
}
} // namespace

TUpdateCheckForm::TUpdateCheckForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("UpdateCheckForm");
  SetCaption("ZOL update check");
  Position = poDesktopCenter;
  NewLabel(this, "CurrentTitle", "Current version: ", 16, 16);
  NewLabel(this, "LatestTitle", "Latest version:", 16, 40);
  CurrentVersionLabel = NewLabel(this, "CurrentVersionLabel", "", 170, 16);
  LatestVersionLabel = NewLabel(this, "LatestVersionLabel", "", 170, 40);
  RelNotesMemo = new TMemo(this);
  RelNotesMemo->SetName("RelNotesMemo");
  RelNotesMemo->SetParent(this);
  RelNotesMemo->SetText("Release notes");
  DownloadBtn = new TButton(this);
  DownloadBtn->SetName("DownloadBtn");
  DownloadBtn->SetParent(this);
  DownloadBtn->SetCaption("Download");
  DownloadBtn->SetEnabled(false);
  DownloadBtn->ModalResult = mrOk;
  // The new version is fetched by the user in the browser; the dialog then
  // closes with OK.
  DownloadBtn->OnClick = [](TObject*) { ShellOpen({skWebPage, DownloadPageURL, 0}); };
  OKBtn = new TButton(this);
  OKBtn->SetName("OKBtn");
  OKBtn->SetParent(this);
  OKBtn->SetCaption("OK");
  OKBtn->ModalResult = mrOk;
}

// Both files are needed: if the notes can't be fetched the result is -1, even when a newer version
// was found.
int32_t TUpdateCheckForm::NewVersionAvailable() {
  const std::string versionFile = DownloadFolder() + "version.xml";
  if (!Fetch("/update/version.xml", versionFile)) {
    ShowMessage("Unable to connect to the ZOL server\r\nto check for a newer version!");
    return -1;
  }
  std::string latest;
  try {
    TXmlDocument doc;
    doc.LoadFromFile(versionFile);
    latest = doc.Root().AttributeByName(VersionAttribute);
  } catch (const EXmlError&) {
    // An unreadable version file counts as no version, so the check goes on and reports 0 instead
    // of failing.
    latest.clear();
  }
  DeleteFile(versionFile);
  CurrentVersionLabel->SetCaption(CurrentVersion);
  LatestVersionLabel->SetCaption(latest);
  int32_t result = 0;
  try {
    if (!latest.empty() && TMainFrm::VersionCompare(CurrentVersion, latest) < 0) result = 1;
  } catch (const EConvertError&) {
    // A version that is no number offers nothing to download.
    result = 0;
  }
  // Set both ways, so a repeated check on the same form can switch the button off again.
  DownloadBtn->SetEnabled(result == 1);

  const std::string notesFile = DownloadFolder() + "relnotes.txt";
  if (!Fetch("/update/relnotes.txt", notesFile)) {
    ShowMessage("Unable to connect to the ZOL server\r\nto check for the latest release notes!");
    return -1;
  }
  RelNotesMemo->SetText(ReadFileBytes(notesFile));
  DeleteFile(notesFile);
  return result;
}

int32_t RunUpdateCheck() {
  TUpdateCheckForm form(nullptr);
  // Has to run before ShowModal, because it fills the labels and notes.
  const int32_t r = form.NewVersionAvailable();
  if (r == 1) form.ShowModal();
  return r;
}

TUpdateCheckResult RunEnvUpdateCheck() {
  const int32_t r = RunUpdateCheck();
  // Any answer other than 1 or 0 is a failed check.
  return r == 1 ? ucNewerVersion : r == 0 ? ucNoUpdate : ucCheckFailed;
}
