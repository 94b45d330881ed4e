// The main window's recent-files lists, the reopen submenu, opening a project
// through the open dialog, the reopen list or the command line (each recorded
// in the list), and when an update check is due.
#include <cmath>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/UpdateCheck.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

namespace {

// Keeps lists of recent files as numbered settings values, builds the reopen submenu from them,
// and decides when an update check runs. The open dialog, a reopen item and the command line all
// lead to OpenProject; when a window remains, the full path moves to the front of the list and the
// submenu is rebuilt. A reopen item carries its file name only in its caption, so the code that
// writes captions and the code that reads them must agree. Without a settings store the lists read
// as empty and nothing is written.
std::string Key(const std::string& RegKeyName, int i) {
  return RegKeyName + IntToStr(i);
}

std::string Stored(const std::string& RegKeyName, int i) {
  return Reg ? Reg->ReadString(Key(RegKeyName, i), "") : "";
}

// A single "&" in a caption marks the access key, so "A&B.mdl" has to become "A&&B.mdl" to show as
// it is.
std::string Doubled(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// Reverses Doubled: the second "&" of a pair is skipped, while a lone one is kept.
std::string Undoubled(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') ++i;
  }
  return out;
}

bool EnvOn(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}

} // namespace

void TMainFrm::UpdateClosedFilesRegistryList(const std::string& FileName,
                                             const std::string& RegKeyName) {
  if (!Reg || FileName.empty()) return;
  // A new name counts as found at the last position, so the shift below overwrites the oldest
  // entry.
  int i = RecentFileCount - 1;
  for (int k = 0; k < RecentFileCount; ++k)
    if (SameText(Stored(RegKeyName, k), FileName)) {
      i = k;
      break;
    }
  // Runs downwards so that each value is copied before it is overwritten. With A, B, C stored and
  // C reopened, B moves to 2, A to 1, and C is written to 0. Positions never written are stored as
  // empty names on the way.
  for (int k = i - 1; k >= 0; --k)
    Reg->WriteString(Key(RegKeyName, k + 1), Stored(RegKeyName, k));
  Reg->WriteString(Key(RegKeyName, 0), FileName);
}

void TMainFrm::UpdateClosedModelFilesRegistryList(const std::string& FileName) {
  UpdateClosedFilesRegistryList(FileName, "File_");
  UpdateReopenmenu(
      mfReOpenModelTBSubmenuItem, [this](TObject* S) { ReopenFileClick(S); }, "File_");
}

void TMainFrm::RemoveInvalidFilesFromRegistryLists(const std::string& RegKeyName) {
  if (!Reg) return;
  std::vector<std::string> kept;
  for (int k = 0; k < RecentFileCount; ++k) {
    // An empty name keeps its slot; a position never written is no entry.
    if (!Reg->ValueExists(Key(RegKeyName, k))) continue;
    const std::string name = Stored(RegKeyName, k);
    if (name.empty() || FileExists(name)) kept.push_back(name);
  }
  for (size_t k = 0; k < kept.size(); ++k)
    Reg->WriteString(Key(RegKeyName, static_cast<int>(k)), kept[k]);
  // Without this the old tail would repeat names: A, missing, C is rewritten as A, C, and the C at
  // position 2 must go.
  for (int k = static_cast<int>(kept.size()); k < RecentFileCount; ++k)
    Reg->DeleteValue(Key(RegKeyName, k));
}

void TMainFrm::UpdateReopenmenu(TMenuItem* Submenu, TNotifyEvent OnClick,
                                const std::string& RegKeyName) {
  if (!Submenu) return;
  if (EnvOn(&TEnvOptionsForm::RemoveInvalidFilesCheckFld))
    RemoveInvalidFilesFromRegistryLists(RegKeyName);
  // Delete only takes the item out of the submenu, so it is freed separately.
  while (Submenu->Count() > 0) {
    TMenuItem* item = Submenu->Items(0);
    Submenu->Delete(0);
    delete item;
  }
  const TShiftState shift = Submenu->Name() == "mfReOpenModelTBSubmenuItem"
                                ? TShiftState{ssCtrl}
                                : TShiftState{ssShift, ssCtrl};
  for (int i = 0; i < RecentFileCount; ++i) {
    // Gaps are not closed up: with only positions 0 and 2 filled, the items are numbered 0 and 2
    // and keep the matching digit keys.
    const std::string name = Stored(RegKeyName, i);
    if (name.empty()) continue;
    auto* item = new TMenuItem(Submenu);
    item->SetCaption("&" + IntToStr(i) + " " + Doubled(name));
    item->SetEnabled(FileExists(name));
    item->OnClick = OnClick;
    item->SetShortCut(ShortCut(static_cast<uint16_t>('0' + i), shift));
    Submenu->Add(item);
  }
}

TModelform* TMainFrm::ReopenFileClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return nullptr;
  const std::string caption = item->Caption();
  // The first blank ends the number, so blanks in the name survive: "&3 /work/my a&&b.mdl" gives
  // "/work/my a&b.mdl".
  const size_t blank = caption.find(' ');
  const std::string name = blank == std::string::npos ? "" : Undoubled(caption.substr(blank + 1));
  if (!FileExists(name)) {
    MessageDlg("Cannot find model file " + name, mtError, TMsgDlgButtons{mbOK, mbHelp}, 81302);
    WriteEventToSessionFile(SessionFileName, "Reopen file not found");
    return nullptr;
  }
  WriteEventToSessionFile(SessionFileName, "Reopen file " + name);
  return RecentOpenedModelsClick(name);
}

TModelform* TMainFrm::RecentOpenedModelsClick(const std::string& FileName) {
  TModelform* m = OpenProject(FileName, true, true);
  // Stored as a full path, so the entry still works when the current folder is another one.
  if (m) UpdateClosedModelFilesRegistryList(ExpandFileName(FileName));
  return m;
}

TModelform* TMainFrm::OpenProjectDialog() {
  const bool caseMgmnt = EnvOn(&TEnvOptionsForm::UseCaseMgmnTCheckFld);
  const std::string filter = caseMgmnt && EnvOptionsForm
                                 ? EnvOptionsForm->ProjectFileDlgFilter()
                                 : "ZOL Model file [*.mdl]|*.mdl|All files [*.*]|*.*";
  const std::string kind = EnvOptionsForm ? EnvOptionsForm->XmlFileContentsDescr : "ZOL Project";
  std::string name = OpenDialogInitialDir;
  // The same variable passes the starting folder in and brings the chosen file out.
  if (EnvOn(&TEnvOptionsForm::UseLastMdlPath)) {
    name = ExtractFilePath(Stored("File_", 0));
    if (name.empty()) name = DefaultModelDir;
  }
  if (!zol::ExecuteFileDialog(zol::dkOpenFile, "Open " + kind, filter, name)) return nullptr;
  WriteEventToSessionFile(SessionFileName, "File open " + name);
  TModelform* m = OpenProject(name, true, true);
  if (m) UpdateClosedModelFilesRegistryList(ExpandFileName(name));
  return m;
}

TModelform* TMainFrm::OpenCommandLineProject(const std::vector<std::string>& Params) {
  std::string joined;
  // A path with blanks that arrives in pieces is put together again: "/work/my" and "model.mdl"
  // become "/work/my model.mdl".
  for (const std::string& p : Params)
    joined += (joined.empty() ? "" : " ") + p;
  joined = Trim(joined);
  const std::string ext = UpperCase(ExtractFileExt(joined));
  if (joined.empty() || (ext != ".MDL" && ext != ".XML" && ext != ".MXL")) return nullptr;
  TModelform* m = OpenProject(joined, true, true);
  if (m) UpdateClosedModelFilesRegistryList(ExpandFileName(joined));
  return m;
}

// ---- update check scheduling ---------------------------------------------------------------

int32_t TMainFrm::WeekOfYearNumber(TDateTime Date) {
  uint16_t y = 0, mo = 0, d = 0;
  DecodeDate(Date, y, mo, d);
  const TDateTime first = EncodeDate(y, 1, 1);
  // Rounding down drops the time of day, leaving whole days since January 1.
  const int32_t days = static_cast<int32_t>(std::floor(Date) - first);
  // The quotient steps up on Sundays: if January 1 is a Wednesday (day 4), Sunday the 5th gives (4
  // + 3) / 7 = 1.
  int32_t week = (days + DayOfWeek(first) - 1) / 7;
  if (week != 0) --week;
  return week;
}

int32_t TMainFrm::MonthOfDate(TDateTime Date) {
  uint16_t y = 0, mo = 0, d = 0;
  DecodeDate(Date, y, mo, d);
  return mo;
}

// Compares calendar periods, not elapsed days: monthly, a check on January 31 makes one due on
// February 1, but one on January 1 does not on January 31. A last check dated later than today
// makes none due, except at frequency 0.
bool TMainFrm::UpdateCheckDue(int32_t Frequency, TDateTime Today, TDateTime LastCheck) {
  uint16_t ty = 0, tm = 0, td = 0, ly = 0, lm = 0, ld = 0;
  DecodeDate(Today, ty, tm, td);
  DecodeDate(LastCheck, ly, lm, ld);
  switch (Frequency) {
  case 0:
    return true;
  case 1: {
    const int32_t tw = WeekOfYearNumber(Today), lw = WeekOfYearNumber(LastCheck);
    return ty > ly || (ty == ly && tw > lw);
  }
  case 2:
    return ty > ly || (ty == ly && tm > lm);
  default:
    return false;
  }
}

int32_t TMainFrm::ScheduledUpdateCheck(TDateTime Today) {
  if (!Reg) return -2;
  TDateTime last = Reg->ReadDateTime("UpdateTimeStamp", 0);
  // With no stored time, today counts as the last check, so weekly and monthly checks wait for the
  // next period while frequency 0 runs at once.
  if (last < 1e-14) {
    last = Today;
    Reg->WriteDateTime("UpdateTimeStamp", Today);
  }
  if (!EnvOn(&TEnvOptionsForm::CheckForUpdateCheckFld)) return -2;
  const int32_t freq =
      EnvOptionsForm->UpdateFreqRadioGroup ? EnvOptionsForm->UpdateFreqRadioGroup->ItemIndex() : -1;
  if (!UpdateCheckDue(freq, Today, last)) return -2;
  // Stored before the check runs, so its answer has no influence on when the next one is due.
  Reg->WriteDateTime("UpdateTimeStamp", Today);
  return RunUpdateCheck();
}
