// The main window's commands: the action list with their captions, shortcuts
// and effects, the main menu and the shortcut toolbar that run them. Whatever
// would start another program (the session file's viewer, the browser, the
// help) is a request to ShellOpen; the update check fetches through
// UpdateFetcher: a host or a test decides what happens.
#include <functional>
#include <memory>
#include <string>

#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Docking.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "shell/AboutBox.h"
#include "shell/CustomLibs.h"
#include "shell/MainFrm.h"
#include "shell/ShellOpen.h"
#include "shell/WindowLists.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"

namespace {

// Builds the main window's commands once and gives the menu and the shortcut toolbar their ways of
// running them. CreateMainActions turns a table of names, captions, shortcuts and handlers into
// actions; menu items and buttons look them up through MainAction and either link to the action or
// keep a caption of their own and call Execute. Default Window Position and the toolbar's help
// button have handlers of their own instead. The methods after it carry out what several of these
// handlers start. The reopen submenu item must exist before CreateMainActions runs.
bool CaseManagementOn() {
  return EnvOptionsForm && EnvOptionsForm->UseCaseMgmnTCheckFld &&
         EnvOptionsForm->UseCaseMgmnTCheckFld->Checked();
}

// The main window's help file: "zol.chm" in the program folder.
std::string HelpFileName() {
  if (Application && !Application->HelpFile.empty()) return Application->HelpFile;
  return (AppDir.empty() ? zol::ApplicationFolder() : AppDir) + "zol.chm";
}

} // namespace

// Gives nullptr for an unknown name and before CreateMainActions has run. That method dereferences
// several results directly, so a renamed action must be renamed in its lookups too.
TAction* TMainFrm::MainAction(const std::string& Name) const {
  return mfActionList ? mfActionList->FindAction(Name) : nullptr;
}

void TMainFrm::CreateMainActions() {
  // A second call would build a second menu and toolbar, so an existing list ends it here.
  if (mfActionList) return;
  if (Application && Application->HelpFile.empty()) Application->HelpFile = HelpFileName();
  mfActionList = new TActionList(this);
  mfActionList->SetName("mfActionList");
  using TDef = TFormActionDef<TMainFrm>;
  // The handlers capture nothing and get the window as F, so what they read, such as
  // SessionFileName, is its value at the time of the click.
  const TDef defs[] = {
      {"mfNewModelAction", "&New project...", "Ctrl+N", [](TMainFrm& F) { F.NewProject(); }},
      {"mfOpenModelAction", "&Open project...", "Ctrl+O",
       [](TMainFrm& F) { F.OpenProjectDialog(); }},
      // The submenu is rebuilt as it opens.
      {"mfReopenModelAction", "&Reopen", "",
       [](TMainFrm& F) {
         // UpdateClosedModelFilesRegistryList rebuilds the same submenu with the same prefix and
         // handler; the two calls have to stay alike.
         F.UpdateReopenmenu(
             F.mfReOpenModelTBSubmenuItem, [&F](TObject* S) { F.ReopenFileClick(S); }, "File_");
       }},
      {"RevertSampleProjectsAction", "Revert sample projects", "",
       [](TMainFrm& F) { F.RevertSampleProjectsActionExecute(); }},
      {"mfExitAction", "E&xit", "", [](TMainFrm& F) { F.ExitActionExecute(); }},
      {"mfWindowsListAction", "&Window List...", "Ctrl+W", [](TMainFrm& F) { F.ShowWindowList(); }},
      {"mfLibraryListAction", "&Library List...", "Ctrl+L",
       [](TMainFrm& F) { ShowDockWindowList(F.ZOLmainDockingManager.get()); }},
      {"mfShowAllLibsAction", "Show all libraries", "Ctrl+A",
       [](TMainFrm& F) { F.ShowAllLibraries(); }},
      {"mfHideAllLibsAction", "&Hide all libraries", "Ctrl+H",
       [](TMainFrm& F) { F.HideAllLibraries(); }},
      {"mfStdWindowLayoutAction", "&Std. Window Layout", "",
       [](TMainFrm& F) { F.SetStdWindowLayout(); }},
      // The docking pack's customisation dialog has no headless counterpart.
      {"mfCustomizeLayoutAction", "&Customize Layout", "", nullptr},
      {"mfEnvOptionsAction", "Environment &Options...", "",
       [](TMainFrm& F) { F.ShowEnvironmentOptions(); }},
      {"mfOpenSessionFileAction", "Open &Session File...", "",
       [](TMainFrm& F) {
         ShellOpen({skDocument, F.SessionFileName, 0});
       }},
      {"mfHelpContentsAction", "&Contents", "",
       [](TMainFrm&) {
         ShellOpen({skHelpContext, HelpFileName(), 1});
       }},
      {"mfZOLForumAction", "ZOL &Forum", "",
       [](TMainFrm&) {
         ShellOpen({skWebPage, ForumURL, 0});
       }},
      {"mfZOLHomePageAction", "ZOL &Home Page", "",
       [](TMainFrm&) {
         ShellOpen({skWebPage, HomePageURL, 0});
       }},
      {"mfAboutZOLAction", "&About...", "",
       [](TMainFrm&) {
         TAboutBox box(nullptr);
         box.ShowModal();
       }},
      {"CheckForUpdateAction", "Check for &update", "",
       [](TMainFrm&) {
         // Runs the options form's own button handler, so menu and form share one path; without
         // that form nothing happens.
         if (EnvOptionsForm) EnvOptionsForm->CheckForUpdateButtonClick(nullptr);
       }},
  };
  AddActions(mfActionList, *this, defs);
  // Hints are set before the menu and toolbar are built, because runItem and runs copy the hint
  // text as it is then.
  MainAction("mfNewModelAction")->SetHint("Create new project");
  MainAction("mfOpenModelAction")->SetHint("Open existing project");
  MainAction("mfZOLForumAction")->SetVisible(false);
  // Only while a session is audited.
  MainAction("mfOpenSessionFileAction")->SetEnabled(false);

  // ---- the menu ----
  mfMainMenu = new TMainMenu(this);
  mfMainMenu->SetName("mfMainMenu");
  Menu = mfMainMenu;
  const auto submenu = [this](TMenuItem* Parent, const char* Caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
  };
  const auto actionItem = [this](TMenuItem* Parent, const char* ActionName) {
    auto* item = new TMenuItem(this);
    item->SetAction(MainAction(ActionName));
    Parent->Add(item);
    return item;
  };
  const auto line = [this](TMenuItem* Parent) {
    auto* item = new TMenuItem(this);
    item->SetCaption("-");
    Parent->Add(item);
  };
  // New and Open keep captions of their own (the actions' show on the
  // toolbar's hints and shortcuts); they run their actions.
  const auto runItem = [this](TMenuItem* Parent, const char* Caption, const char* ActionName) {
    auto* item = new TMenuItem(this);
    item->SetCaption(Caption);
    TAction* a = MainAction(ActionName);
    // Shortcut and hint are copied once; changing them on the action later does not change this
    // item.
    item->SetShortCut(a->ShortCut());
    item->SetHint(a->Hint());
    // Captured by value, since the pointer is a local of this lambda while the click comes long
    // after it has returned.
    item->OnClick = [a](TObject*) { a->Execute(); };
    Parent->Add(item);
  };
  TMenuItem* file = submenu(mfMainMenu->Items(), "&File");
  runItem(file, "&New project", "mfNewModelAction");
  runItem(file, "&Open project...", "mfOpenModelAction");
  // This item is not created here, so it must already exist. Its link to the action is what
  // rebuilds the entries.
  mfReOpenModelTBSubmenuItem->SetAction(MainAction("mfReopenModelAction"));
  file->Add(mfReOpenModelTBSubmenuItem);
  line(file);
  actionItem(file, "RevertSampleProjectsAction");
  line(file);
  actionItem(file, "mfExitAction");
  TMenuItem* window = submenu(mfMainMenu->Items(), "&Window");
  actionItem(window, "mfWindowsListAction");
  actionItem(window, "mfLibraryListAction");
  actionItem(window, "mfShowAllLibsAction");
  actionItem(window, "mfHideAllLibsAction");
  line(window);
  actionItem(window, "mfStdWindowLayoutAction");
  actionItem(window, "mfCustomizeLayoutAction");
  DefaultWindowPositionItem = submenu(window, "Default Window Position");
  DefaultWindowPositionItem->SetName("DefaultWindowPositionItem");
  DefaultWindowPositionItem->SetShortCut(TextToShortCut("Ctrl+Alt+W"));
  DefaultWindowPositionItem->SetVisible(false);
  DefaultWindowPositionItem->OnClick = [this](TObject*) { DefaultWindowPositionClick(); };
  TMenuItem* options = submenu(mfMainMenu->Items(), "&Options");
  actionItem(options, "mfEnvOptionsAction");
  actionItem(options, "mfOpenSessionFileAction");
  TMenuItem* help = submenu(mfMainMenu->Items(), "&Help");
  actionItem(help, "mfHelpContentsAction");
  actionItem(help, "mfZOLForumAction");
  actionItem(help, "mfZOLHomePageAction");
  actionItem(help, "CheckForUpdateAction");
  line(help);
  actionItem(help, "mfAboutZOLAction");

  // ---- the shortcut toolbar ----
  mfShortCutToolBar = new TPanel(this);
  mfShortCutToolBar->SetName("mfShortCutToolBar");
  mfShortCutToolBar->SetParent(this);
  mfShortCutToolBar->SetAlign(alTop);
  // Shared by reference with the button lambda, which moves it on by 82 each time. The order of
  // creation is thus the order on the toolbar: left edges 0, 82, 164, 246 and 328, each button 80
  // wide with a gap of 2.
  int32_t left = 0;
  const auto button = [&](const char* Name) {
    auto* b = new TSpeedButton(this);
    b->SetName(Name);
    b->SetParent(mfShortCutToolBar);
    b->SetBounds(left, 2, 80, 22);
    left += 82;
    return b;
  };
  // New and Open show captions of their own, so they run their actions
  // rather than take the actions' captions.
  const auto runs = [&](const char* Name, const char* ActionName) {
    TSpeedButton* b = button(Name);
    TAction* a = MainAction(ActionName);
    b->SetHint(a->Hint());
    b->OnClick = [a](TObject*) { a->Execute(); };
    return b;
  };
  const auto linked = [&](const char* Name, const char* ActionName) {
    TSpeedButton* b = button(Name);
    b->SetAction(MainAction(ActionName));
    return b;
  };
  mfNewModelTBButton = runs("mfNewModelTBButton", "mfNewModelAction");
  mfOpenModelTBButton = runs("mfOpenModelTBButton", "mfOpenModelAction");
  mfWindowListTBButton = linked("mfWindowListTBButton", "mfWindowsListAction");
  mfEnvOptionsTBButton = linked("mfEnvOptionsTBButton", "mfEnvOptionsAction");
  // The toolbar's help opens the help finder.
  mfHelpTBButton = button("mfHelpTBButton");
  mfHelpTBButton->SetCaption("&Help");
  mfHelpTBButton->OnClick = [](TObject*) { ShellOpen({skHelpFinder, HelpFileName(), 0}); };
  // Comes after both buttons are made, because runs gives them a hint and a handler but no
  // caption.
  UpdateNewOpenCaptions();
}

// Reads the case management option at the time of the call, so a change of the option shows only
// after another call. Before the toolbar exists it returns; testing the New button is enough, as
// both are made in the same run.
void TMainFrm::UpdateNewOpenCaptions() {
  if (!mfNewModelTBButton) return;
  const bool short_ = CaseManagementOn();
  mfNewModelTBButton->SetCaption(short_ ? " &New " : "&New project");
  mfOpenModelTBButton->SetCaption(short_ ? " &Open " : "&Open project");
}

// Keeps the height: a window of 900 by 120 on a screen 1920 wide becomes 1920 by 120 at the top
// left. Without a screen the width stays as well and the window only moves.
void TMainFrm::DefaultWindowPositionClick() {
  // The headless screen is one monitor whose work area is all of it.
  SetBounds(0, 0, Screen ? Screen->Width() : Width(), Height());
}

// Uses the shared list form when there is one, else a temporary one freed on return. SelectForm
// has to run before that, while the list still holds the choice.
int TMainFrm::ShowWindowList() {
  TWListForm* list = WListForm;
  std::unique_ptr<TWListForm> own;
  if (!list) {
    own = std::make_unique<TWListForm>(nullptr);
    list = own.get();
  }
  const int r = list->ShowModal();
  if (r == mrOk) list->SelectForm();
  return r;
}

// Custom panes already visible and in the layout are skipped; one that is visible but out of the
// layout is shown too. The first pane is shown whatever its tag, and the remaining standard panes
// are left as they are.
void TMainFrm::ShowAllLibraries() {
  TDockingManager& dm = *ZOLmainDockingManager;
  for (const auto& p : dm.Panes())
    if (p->Tag == CustomLibPaneTag && !(p->Visible && p->InLayout)) dm.ShowPane(p.get(), true);
  if (!dm.Panes().empty()) dm.ShowPane(dm.Panes().front().get(), true);
}

// Hides each pane of the manager, standard ones included, which is more than ShowAllLibraries
// brings back. The cursor found at the start is put back afterwards, so a caller's own cursor
// survives.
void TMainFrm::HideAllLibraries() {
  const TCursor was = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  for (const auto& p : ZOLmainDockingManager->Panes())
    ZOLmainDockingManager->ShowPane(p.get(), false);
  if (Screen) Screen->SetCursor(was);
}

void TMainFrm::ExitActionExecute() {
  // Closing would close every model window, and those of a host are its
  // own: inside the library (the window never shown) Exit does nothing.
  if (!Visible()) return;
  Close();
}

// The form's own handling comes first, so a key it takes does not reach the hidden item. Otherwise
// key and shift state are packed into one value to compare with the item's shortcut, and true
// reports the key as used.
bool TMainFrm::IsShortCut(uint16_t Key, TShiftState Shift) {
  if (TForm::IsShortCut(Key, Shift)) return true;
  // Hidden from the menu, its shortcut still works.
  if (DefaultWindowPositionItem &&
      DefaultWindowPositionItem->ShortCut() == ::ShortCut(Key, Shift)) {
    DefaultWindowPositionItem->Click();
    return true;
  }
  return false;
}

// Drops the pointer to the command line's model window when that window goes away, so that a later
// activation does not use a freed form.
void TMainFrm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == ParamProjectForm) ParamProjectForm = nullptr;
}
