// The main window: the owner of every model window. Inside the library it is
// never shown; it opens project files into model windows (the reading,
// deciphering, checking and focusing are the project layer's,
// source/model/Project.h; the progress box, cursor and window placement are
// this window's), creates the windows of new projects, compares program
// versions and writes the session audit file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/SysUtils.h"

class TAction;
class TActionList;
class TDockingManager;
class TMainMenu;
class TMenuItem;
class TModelform;
class TPanel;
class TProgressBox;
class TSpeedButton;

class TMainFrm : public TForm {
public:
  ZOL_CLASS(TMainFrm)
  explicit TMainFrm(TComponent* AOwner);
  ~TMainFrm() override;

  // The progress box of project loading, shared by all loads.
  TProgressBox* ProgressBox = nullptr;
  // The session audit file; empty: no auditing.
  std::string SessionFileName;
  // The last legacy model read broke off: its window holds a partial model.
  bool LastLegacyReadIncomplete = false;

  // Opens a project file into a new model window; nullptr when no window
  // remains (cancelled, unreadable, or not a project document).
  TModelform* OpenProject(const std::string& Filename, bool DoShow, bool DoShowProgress);
  // True when the project document was read. IsXML tells whether the file is
  // a project document; AModelForm becomes nullptr when the window was freed
  // (Cancel, failed decipherment, a file refused or no well-formed document).
  bool ReadProjectFromXMLFile(const std::string& Filename, bool& Aborted, bool& IsXML,
                              TModelform*& AModelForm, bool DoShow, bool DoShowProgress);
  // Model files of the older binary format (shell/LegacyModelReader.cpp):
  // True when the whole file was read into AModelForm, which then holds a new
  // project document of it. A refused file or Cancel frees the window
  // (AModelForm nullptr); a file that breaks off keeps what was read and sets
  // LastLegacyReadIncomplete.
  bool ReadModelFromFileStream(const std::string& Filename, bool& Aborted, TModelform*& AModelForm,
                               bool DoShow);
  // The window of a new, empty project; nullptr when the required security
  // markings were not given.
  TModelform* NewProject();
  // -1, 0 or 1 as VerStr1 is older than, equal to or newer than VerStr2
  // ("ZOL " optional, up to four numbers separated by points, missing ones
  // 0; further parts are ignored). A part that is no number raises
  // EConvertError.
  static int16_t VersionCompare(const std::string& VerStr1, const std::string& VerStr2);
  bool DecryptProjectXML(const std::string& EncryptedProjectString, std::string& DecryptedString);
  // Appends "time, user - event" to the file; nothing without a file name.
  void WriteEventToSessionFile(const std::string& AFileName, const std::string& AnEvent);

  // ---- recent files (MainFrmRecent.cpp) ----------------------------------------------------
  // Ten settings values RegKeyName + "0" .. "9", most recent first; the
  // projects use "File_".
  static constexpr int RecentFileCount = 10;
  // The file moves to position 0 (a listed one from where it was, a new one
  // pushing the last out).
  void UpdateClosedFilesRegistryList(const std::string& FileName, const std::string& RegKeyName);
  // Records a project in "File_" and rebuilds the reopen submenu.
  void UpdateClosedModelFilesRegistryList(const std::string& FileName);
  // One item "&<i> <name>" per stored name ("&" doubled), enabled when the
  // file exists; Ctrl+i in the main reopen submenu, Shift+Ctrl+i elsewhere.
  void UpdateReopenmenu(TMenuItem* Submenu, TNotifyEvent OnClick, const std::string& RegKeyName);
  // Leaves out names of files that do not exist (empty ones keep their
  // slot) and deletes the values after the last one kept.
  void RemoveInvalidFilesFromRegistryLists(const std::string& RegKeyName);
  // A reopen item clicked: its file opened (and recorded), or the message.
  TModelform* ReopenFileClick(TObject* Sender);
  TModelform* RecentOpenedModelsClick(const std::string& FileName);
  // The open dialog, then the file opened and recorded; nullptr on Cancel.
  TModelform* OpenProjectDialog();
  // The command line's parameters joined: a project file is opened and
  // recorded.
  TModelform* OpenCommandLineProject(const std::vector<std::string>& Params);
  // The reopen submenu ("&Reopen").
  TMenuItem* mfReOpenModelTBSubmenuItem = nullptr;

  // ---- update check scheduling ---------------------------------------------------------------
  // Sunday-based week number of the year, and the calendar month.
  static int32_t WeekOfYearNumber(TDateTime Date);
  static int32_t MonthOfDate(TDateTime Date);
  // Whether a check is due for the frequency (0 at start-up, 1 weekly,
  // 2 monthly; others never) given the time of the last check; the year
  // counts too, so a check late in one year does not block the next.
  static bool UpdateCheckDue(int32_t Frequency, TDateTime Today, TDateTime LastCheck);
  // The check at the desktop application's start: the stored time written
  // when missing; when the environment options ask for checks and one is
  // due, the time stored and the check run. -2 when no check ran, else its
  // answer.
  int32_t ScheduledUpdateCheck(TDateTime Today);

  // ---- library panes and custom libraries (MainFrmLibs.cpp) ---------------------------------
  // The library panes; custom library panes carry the tag 110.
  std::unique_ptr<TDockingManager> ZOLmainDockingManager;
  int32_t CustomLibDockedCount = 0;
  // The window's size as designed, for the standard layout.
  int32_t CreateWidth = 0, CreateHeight = 0;
  // The standard layout: at the top right of the screen in its designed
  // size, every pane docked (custom library panes below the first pane,
  // the window taller by that), the first pane and the first custom pane
  // shown.
  void SetStdWindowLayout();
  // Loads every "*LIBPk.so" of the folder (default: the application folder)
  // and docks the library form each registers; a library that fails keeps
  // the others loaded.
  void FindAndLoadCustomLibs(const std::string& Folder = "");
  // False (with its message) for a form without its own docking key.
  bool DockCustomLibForm(class TComplibform* Form);

  // ---- showing and closing the desktop application (MainFrmShow.cpp) -------------------------
  // The session file: when the environment options ask for session data and
  // none is set, its name (in the alternative folder or the user's data
  // folder; "ZOL_yymmdd_hhnn.txt" or "ZOLsession.txt") and its first line.
  void StartSessionFile(TDateTime Now);
  // What showing the main window does inside the library when a caller asks
  // for it: the reopen submenu, the session file, the custom libraries, the
  // main layout, the command line's project (returned) and the update check.
  TModelform* FormShow(const std::vector<std::string>& Params, TDateTime Now);
  // Closing: the last session line, the main layout saved, the monitor.
  void FormClose();
  // The close query (the window's OnCloseQuery): every model window the
  // main window owns is asked in turn; one that agrees is closed without
  // further questions and leaves the main window's components. True only
  // when every window agreed: a window that keeps its changes keeps the
  // application open too.
  bool FormCloseQuery();
  // The open dialog's folder as showing the window sets it: with
  // "UseLastMdlPath" the folder of the most recent project (kept as
  // "StdModelPath"), else "StdModelPath"; the sample projects without one.
  void SetOpenDialogInitialDir();
  // The main layout file, in the user's settings folder.
  static std::string MainLayoutFileName();
  // The user data confirmed (or changed) in the user ID dialog; False on
  // Cancel. An empty name or ID keeps the dialog open with its message.
  bool ConfirmUserIDDialog();
  // The environment options shown modally ("Open environment options" in
  // the session file); on OK the open dialog's folder is the standard one.
  int ShowEnvironmentOptions();
  // The user data were not confirmed at FormShow: the application ends.
  bool UserIDRefused = false;
  // The open dialog's folder.
  std::string OpenDialogInitialDir;
  // Restores the sample projects and maps from the application folder's
  // copies when confirmed (headless: Cancel); True when restored.
  bool RevertSampleProjectsActionExecute();

  // ---- actions, menu and shortcut toolbar (MainFrmActions.cpp) --------------------------------
  // Every command of the window; menu items and toolbar buttons run them,
  // and their shortcuts work on the window.
  TActionList* mfActionList = nullptr;
  TAction* MainAction(const std::string& Name) const;
  TMainMenu* mfMainMenu = nullptr;
  // The invisible "Default Window Position" item; its shortcut still works.
  TMenuItem* DefaultWindowPositionItem = nullptr;
  // The shortcut toolbar: New, Open, the window list, the environment
  // options and help.
  TPanel* mfShortCutToolBar = nullptr;
  TSpeedButton *mfNewModelTBButton = nullptr, *mfOpenModelTBButton = nullptr,
               *mfWindowListTBButton = nullptr, *mfEnvOptionsTBButton = nullptr,
               *mfHelpTBButton = nullptr;
  // The model window opened from the command line, shown at the window's
  // first activation.
  TModelform* ParamProjectForm = nullptr;
  // The addresses the home page and forum actions open.
  static constexpr const char* HomePageURL = "https://zol.example.org/";
  static constexpr const char* ForumURL = "https://zol.example.org/forum/";
  // New and Open on the toolbar: short while case management is on.
  void UpdateNewOpenCaptions();
  // "Default Window Position": at the top of the work area, as wide as it.
  void DefaultWindowPositionClick();
  // The window list: on OK the chosen window comes to the front.
  int ShowWindowList();
  // Every hidden custom library pane and the first pane shown.
  void ShowAllLibraries();
  void HideAllLibraries();
  // "E&xit": closes the main window when it is shown. Inside the library
  // the window is never shown and the host's model windows stay.
  void ExitActionExecute();
  bool IsShortCut(uint16_t Key, TShiftState Shift) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // A model window owned by this window, set up and auditing into the
  // session file.
  TModelform* CreateModelForm();
  void CreateMainActions();
};
