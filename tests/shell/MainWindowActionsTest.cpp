// The main window's commands as a person reaches them: the action list with
// its captions and shortcuts, the menu and toolbar that run the actions, the
// keys on the window, what each action does, and that starting another
// program or asking the update server only ever goes through the hooks.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "shell/CustomLibs.h"
#include "shell/MainFrm.h"
#include "shell/ShellOpen.h"
#include "shell/UpdateCheck.h"
#include "shell/WindowLists.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

using namespace zol::test;

namespace {

// Records what would have been started; started or not as told.
struct TShellOpenRecorder {
  std::vector<TShellOpenRequest> Asked;
  bool Starts = true;
  TShellOpenRecorder() {
    ShellOpenHandler = [this](const TShellOpenRequest& R) {
      Asked.push_back(R);
      return Starts;
    };
  }
  ~TShellOpenRecorder() { ShellOpenHandler = nullptr; }
};

TMenuItem* ItemOfAction(TMenuItem* Root, const TBasicAction* Action) {
  for (int i = 0; i < Root->Count(); ++i) {
    if (Root->Items(i)->Action() == Action) return Root->Items(i);
    if (TMenuItem* found = ItemOfAction(Root->Items(i), Action)) return found;
  }
  return nullptr;
}

TMenuItem* ItemCaptioned(TMenuItem* Root, const std::string& Caption) {
  for (int i = 0; i < Root->Count(); ++i) {
    if (Root->Items(i)->Caption() == Caption) return Root->Items(i);
    if (TMenuItem* found = ItemCaptioned(Root->Items(i), Caption)) return found;
  }
  return nullptr;
}

bool Owns(const TComponent& Owner, const TComponent* C) {
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    if (Owner.Components(i) == C) return true;
  return false;
}

int ModelWindowCount(const TMainFrm& Main) {
  int n = 0;
  for (int i = 0; i < Main.ComponentCount(); ++i)
    if (dynamic_cast<TModelform*>(Main.Components(i))) ++n;
  return n;
}

class MainWindowActions : public ::testing::Test {
protected:
  TShellTestEnv env;
  zol::test::TempDir dir;
  DialogScope dialogs;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};

  TAction* Action(const char* Name) {
    TAction* a = main->MainAction(Name);
    EXPECT_TRUE(a) << Name;
    return a;
  }
  std::string SampleCopy() {
    const std::string file = dir.File("turbojet.mxl");
    if (!FileExists(file))
      WriteFileBytes(file, ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
    return file;
  }
};

} // namespace

TEST_F(MainWindowActions, EveryActionWithItsCaptionShortcutAndMenuItem) {
  struct TRow {
    const char *Name, *Caption, *Keys;
    bool Visible;
  };
  const TRow rows[] = {
      {"mfNewModelAction", "&New project...", "Ctrl+N", true},
      {"mfOpenModelAction", "&Open project...", "Ctrl+O", true},
      {"mfReopenModelAction", "&Reopen", "", true},
      {"RevertSampleProjectsAction", "Revert sample projects", "", true},
      {"mfExitAction", "E&xit", "", true},
      {"mfWindowsListAction", "&Window List...", "Ctrl+W", true},
      {"mfLibraryListAction", "&Library List...", "Ctrl+L", true},
      {"mfShowAllLibsAction", "Show all libraries", "Ctrl+A", true},
      {"mfHideAllLibsAction", "&Hide all libraries", "Ctrl+H", true},
      {"mfStdWindowLayoutAction", "&Std. Window Layout", "", true},
      {"mfCustomizeLayoutAction", "&Customize Layout", "", true},
      {"mfEnvOptionsAction", "Environment &Options...", "", true},
      {"mfOpenSessionFileAction", "Open &Session File...", "", true},
      {"mfHelpContentsAction", "&Contents", "", true},
      {"mfZOLForumAction", "ZOL &Forum", "", false},
      {"mfZOLHomePageAction", "ZOL &Home Page", "", true},
      {"mfAboutZOLAction", "&About...", "", true},
      {"CheckForUpdateAction", "Check for &update", "", true},
  };
  ASSERT_EQ(main->mfActionList->ActionCount(), static_cast<int>(std::size(rows)));
  TMenuItem* menu = main->mfMainMenu->Items();
  EXPECT_EQ(main->Menu, main->mfMainMenu);
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    TAction* a = Action(r.Name);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Caption(), r.Caption);
    EXPECT_EQ(ShortCutToText(a->ShortCut()), r.Keys);
    EXPECT_EQ(a->Visible(), r.Visible);
    const bool ownCaption =
        std::string(r.Name) == "mfNewModelAction" || std::string(r.Name) == "mfOpenModelAction";
    if (ownCaption) continue;
    TMenuItem* item = ItemOfAction(menu, a);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Caption(), r.Caption);
    EXPECT_EQ(item->Visible(), r.Visible);
  }
  // The File menu's own captions for New and Open; the reopen submenu.
  EXPECT_TRUE(ItemCaptioned(menu, "&New project"));
  EXPECT_TRUE(ItemCaptioned(menu, "&Open project..."));
  EXPECT_EQ(ItemOfAction(menu, Action("mfReopenModelAction")), main->mfReOpenModelTBSubmenuItem);
  // Hidden, with its shortcut.
  TMenuItem* position = ItemCaptioned(menu, "Default Window Position");
  ASSERT_TRUE(position);
  EXPECT_FALSE(position->Visible());
  EXPECT_EQ(ShortCutToText(position->ShortCut()), "Ctrl+Alt+W");
  // Only while a session is audited.
  EXPECT_FALSE(Action("mfOpenSessionFileAction")->Enabled());
}

TEST_F(MainWindowActions, TheToolbarsNewAndOpenCaptionsFollowCaseManagement) {
  TCheckFld* caseMgmnt = EnvOptionsForm->UseCaseMgmnTCheckFld;
  const bool was = caseMgmnt->Checked();
  struct TRow {
    bool CaseManagement;
    const char *New, *Open;
  };
  for (const TRow& r :
       {TRow{true, " &New ", " &Open "}, TRow{false, "&New project", "&Open project"}}) {
    SCOPED_TRACE(r.New);
    caseMgmnt->SetChecked(r.CaseManagement);
    main->UpdateNewOpenCaptions();
    EXPECT_EQ(main->mfNewModelTBButton->Caption(), r.New);
    EXPECT_EQ(main->mfOpenModelTBButton->Caption(), r.Open);
    // An action that changes keeps the toolbar's captions.
    Action("mfNewModelAction")->SetEnabled(false);
    Action("mfNewModelAction")->SetEnabled(true);
    EXPECT_EQ(main->mfNewModelTBButton->Caption(), r.New);
  }
  caseMgmnt->SetChecked(was);
  EXPECT_EQ(main->mfNewModelTBButton->Hint(), "Create new project");
  EXPECT_EQ(main->mfOpenModelTBButton->Hint(), "Open existing project");
  EXPECT_EQ(main->mfWindowListTBButton->Action(), Action("mfWindowsListAction"));
  EXPECT_EQ(main->mfEnvOptionsTBButton->Action(), Action("mfEnvOptionsAction"));
}

TEST_F(MainWindowActions, NewOpenAndReopenFromTheToolbarMenuAndKeys) {
  // The toolbar's New makes a model window.
  ASSERT_TRUE(zol::ClickControl(main->mfNewModelTBButton));
  EXPECT_EQ(ModelWindowCount(*main), 1);
  // Open: Cancel opens nothing, a file opens its project.
  zol::QueueFileName("");
  ItemCaptioned(main->mfMainMenu->Items(), "&Open project...")->Click();
  EXPECT_EQ(ModelWindowCount(*main), 1);
  const std::string file = SampleCopy();
  zol::QueueFileName(file);
  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, 'O', {ssCtrl}));
  EXPECT_EQ(ModelWindowCount(*main), 2);
  EXPECT_EQ(Reg->ReadString("File_0", ""), ExpandFileName(file));
  // The reopen submenu is rebuilt as it opens, and Ctrl+digit reopens.
  main->mfReOpenModelTBSubmenuItem->Clear();
  main->mfReOpenModelTBSubmenuItem->Click();
  ASSERT_GE(main->mfReOpenModelTBSubmenuItem->Count(), 1);
  EXPECT_EQ(main->mfReOpenModelTBSubmenuItem->Items(0)->Caption(), "&0 " + ExpandFileName(file));
  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, '0', {ssCtrl}));
  EXPECT_EQ(ModelWindowCount(*main), 3);
}

TEST_F(MainWindowActions, LibraryPanesShownAndHiddenByKeys) {
  TDockingManager& dm = *main->ZOLmainDockingManager;
  TDockPane* first = dm.AddPane("GasPath", "Gas Path", true);
  TDockPane* second = dm.AddPane("Controls", "Controls", true);
  TDockPane* custom1 = dm.AddPane("{11111111-0000-0000-0000-000000000001}", "Mine", true);
  TDockPane* custom2 = dm.AddPane("{11111111-0000-0000-0000-000000000002}", "Yours", true);
  custom1->Tag = custom2->Tag = CustomLibPaneTag;

  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, 'H', {ssCtrl}));
  for (TDockPane* p : {first, second, custom1, custom2})
    EXPECT_FALSE(p->Visible) << p->Name;
  EXPECT_EQ(Screen->Cursor(), crDefault);

  dm.RemoveFromLayout(custom2);
  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, 'A', {ssCtrl}));
  struct TRow {
    TDockPane* Pane;
    bool Shown;
  };
  // The first pane and every custom library pane; the other standard panes
  // stay hidden.
  for (const TRow& r :
       {TRow{first, true}, TRow{second, false}, TRow{custom1, true}, TRow{custom2, true}}) {
    EXPECT_EQ(r.Pane->Visible && r.Pane->InLayout, r.Shown) << r.Pane->Name;
  }
}

TEST_F(MainWindowActions, TheHiddenDefaultWindowPositionKeyAndTheStandardLayout) {
  main->SetBounds(300, 200, 360, 500);
  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, 'W', {ssCtrl, ssAlt}));
  EXPECT_EQ(main->Left(), 0);
  EXPECT_EQ(main->Top(), 0);
  EXPECT_EQ(main->Width(), Screen->Width());
  EXPECT_EQ(main->Height(), 500);

  ASSERT_TRUE(Action("mfStdWindowLayoutAction")->Execute());
  EXPECT_EQ(main->Width(), main->CreateWidth);
  EXPECT_EQ(main->Left(), Screen->Width() - main->CreateWidth);
  EXPECT_EQ(main->Top(), 0);
}

TEST_F(MainWindowActions, WindowListAndLibraryListBringBackWhatIsChosen) {
  std::unique_ptr<TForm> a(new TForm(nullptr)), b(new TForm(nullptr));
  a->SetCaption("Window A");
  b->SetCaption("Window B");
  a->Show();
  b->Show();
  ASSERT_EQ(Screen->ActiveForm(), b.get());
  std::unique_ptr<TWListForm> own;
  if (!WListForm) own = std::make_unique<TWListForm>(nullptr);
  zol::QueueModalAction([](TCustomForm* F) {
    auto* list = dynamic_cast<TWListForm*>(F);
    ASSERT_TRUE(list);
    const TStrings* items = list->WlistBox->Items();
    // Filled as it shows: the window the person came from selected, the
    // list itself not listed.
    EXPECT_LT(items->IndexOf(list->Caption()), 0);
    ASSERT_GE(list->WlistBox->ItemIndex(), 0);
    EXPECT_EQ(items->Strings(list->WlistBox->ItemIndex()), "Window B");
    list->WlistBox->SetItemIndex(items->IndexOf("Window A"));
    list->SetModalResult(mrOk);
  });
  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, 'W', {ssCtrl}));
  EXPECT_EQ(Screen->ActiveForm(), a.get());

  TDockingManager& dm = *main->ZOLmainDockingManager;
  dm.AddPane("GasPath", "Gas Path", true);
  TDockPane* hidden = dm.AddPane("Controls", "Controls", false);
  zol::QueueModalAction([](TCustomForm* F) {
    auto* list = dynamic_cast<TDockWindowListForm*>(F);
    ASSERT_TRUE(list);
    for (size_t i = 0; i < list->Entries.size(); ++i)
      if (list->Entries[i].Name == "Controls") list->SetSelected(static_cast<int32_t>(i));
    list->SetModalResult(mrOk);
  });
  ASSERT_TRUE(zol::PressKey(main->mfShortCutToolBar, 'L', {ssCtrl}));
  EXPECT_TRUE(hidden->Visible);
}

TEST_F(MainWindowActions, OtherProgramsStartOnlyThroughTheShellOpenHook) {
  TShellOpenRecorder shell;
  // No session audited: the session file action is off and does nothing.
  TEnvOptionsForm& e = *EnvOptionsForm;
  const bool write = e.UseWriteToSessionCheckBox->Checked(),
             alt = e.UseAlternativeSessionDirCheckBox->Checked();
  const std::string altDir = e.AlternativeSessionDirEdit->Text();
  e.UseWriteToSessionCheckBox->SetChecked(false);
  main->FormShow({}, EncodeDate(2026, 3, 4));
  EXPECT_FALSE(Action("mfOpenSessionFileAction")->Execute());
  EXPECT_TRUE(shell.Asked.empty());

  e.UseWriteToSessionCheckBox->SetChecked(true);
  e.UseAlternativeSessionDirCheckBox->SetChecked(true);
  e.AlternativeSessionDirEdit->SetText(dir.Path());
  TMainFrm audited(nullptr);
  audited.FormShow({}, EncodeDate(2026, 3, 4));
  ASSERT_FALSE(audited.SessionFileName.empty());
  EXPECT_TRUE(audited.MainAction("mfOpenSessionFileAction")->Enabled());
  audited.MainAction("mfOpenSessionFileAction")->Execute();
  e.UseWriteToSessionCheckBox->SetChecked(write);
  e.UseAlternativeSessionDirCheckBox->SetChecked(alt);
  e.AlternativeSessionDirEdit->SetText(altDir);

  Action("mfHelpContentsAction")->Execute();
  Action("mfZOLHomePageAction")->Execute();
  Action("mfZOLForumAction")->Execute();
  ASSERT_TRUE(zol::ClickControl(main->mfHelpTBButton));
  struct TRow {
    TShellOpenKind Kind;
    std::string Target;
    int32_t Topic;
  };
  const std::string help = Application->HelpFile;
  EXPECT_EQ(ExtractFileName(help), "zol.chm");
  const TRow expected[] = {
      {skDocument, audited.SessionFileName, 0},
      {skHelpContext, help, 1},
      {skWebPage, TMainFrm::HomePageURL, 0},
      {skWebPage, TMainFrm::ForumURL, 0},
      {skHelpFinder, help, 0},
  };
  ASSERT_EQ(shell.Asked.size(), std::size(expected));
  for (size_t i = 0; i < shell.Asked.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shell.Asked[i].Kind, expected[i].Kind);
    EXPECT_EQ(shell.Asked[i].Target, expected[i].Target);
    EXPECT_EQ(shell.Asked[i].HelpContext, expected[i].Topic);
  }
  audited.FormClose();
  DeleteFile(TMainFrm::MainLayoutFileName());
  // Without a handler nothing starts, and nothing fails.
  ShellOpenHandler = nullptr;
  EXPECT_TRUE(Action("mfZOLHomePageAction")->Execute());
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

TEST_F(MainWindowActions, CheckForUpdateAsksTheServerThroughTheFetcher) {
  const auto envCheck = EnvUpdateCheck;
  EnvUpdateCheck = RunEnvUpdateCheck;
  std::vector<std::string> asked;
  std::string version; // empty: the server cannot be reached
  UpdateFetcher = [&](const std::string& Path, const std::string& LocalFile) {
    asked.push_back(Path);
    if (version.empty()) return false;
    WriteFileBytes(LocalFile, Path == "/update/version.xml" ? version : "Notes");
    return true;
  };
  Reg->DeleteValue("UpdateTimeStamp");
  ASSERT_TRUE(Action("CheckForUpdateAction")->Execute());
  EXPECT_EQ(asked, std::vector<std::string>{"/update/version.xml"});
  EXPECT_TRUE(AnyMessageContains("Unable to connect to the ZOL server"));
  EXPECT_GT(Reg->ReadDateTime("UpdateTimeStamp", 0), 1);

  // A newer version: the update dialog comes up.
  version = "<Versions Version=\"99.0\"/>";
  zol::ClearDialogLog();
  ASSERT_TRUE(Action("CheckForUpdateAction")->Execute());
  bool shown = false;
  for (const zol::TDialogRecord& r : dialogs.Log())
    shown = shown || (r.Kind == zol::dkForm && r.Text == "ZOL update check");
  EXPECT_TRUE(shown);
  UpdateFetcher = nullptr;
  EnvUpdateCheck = envCheck;
}

TEST_F(MainWindowActions, AboutEnvironmentOptionsAndRevertShowTheirDialogs) {
  struct TRow {
    const char* Action;
    zol::TDialogKind Kind;
    const char* Text; // the start of the message or the form's caption
  };
  const std::string appDir = AppDir;
  AppDir = dir.Path() + "app/"; // no reference copies there
  const TRow rows[] = {
      {"mfAboutZOLAction", zol::dkForm, "About ZOL API"},
      {"mfEnvOptionsAction", zol::dkForm, "Environment options"},
      {"RevertSampleProjectsAction", zol::dkMessage, "Could not locate the original model files!"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Action);
    zol::ClearDialogLog();
    zol::QueueDialogAnswer(mrCancel);
    ASSERT_TRUE(Action(r.Action)->Execute());
    ASSERT_FALSE(dialogs.Log().empty());
    EXPECT_EQ(dialogs.Log().front().Kind, r.Kind);
    EXPECT_EQ(dialogs.Log().front().Text.rfind(r.Text, 0), 0u) << dialogs.Log().front().Text;
  }
  AppDir = appDir;
}

// Inside the library the main window is never shown: its Exit leaves the
// host's model windows alone. Shown, it closes the main window, which asks
// every model window and ends the session.
TEST_F(MainWindowActions, ExitClosesOnlyAShownMainWindow) {
  main->SessionFileName = dir.File("session.txt");
  TModelform* m = main->OpenProject(SampleCopy(), false, false);
  ASSERT_TRUE(m);
  m->SetChangeStatus(false, TModelform::ctModel);
  ASSERT_FALSE(main->Visible());
  ASSERT_TRUE(ItemOfAction(main->mfMainMenu->Items(), Action("mfExitAction")));
  ItemOfAction(main->mfMainMenu->Items(), Action("mfExitAction"))->Click();
  EXPECT_TRUE(Owns(*main, m));
  EXPECT_FALSE(FileExists(main->SessionFileName));

  main->Show();
  ItemOfAction(main->mfMainMenu->Items(), Action("mfExitAction"))->Click();
  EXPECT_FALSE(main->Visible());
  EXPECT_FALSE(Owns(*main, m));
  EXPECT_NE(ReadFileBytes(main->SessionFileName).find("ZOL session stopped"), std::string::npos);
  Application->ProcessMessages();
  DeleteFile(TMainFrm::MainLayoutFileName());
}

TEST_F(MainWindowActions, TheCommandLineProjectIsShownAtTheFirstActivation) {
  const std::string file = SampleCopy();
  TModelform* m = main->FormShow({file}, EncodeDate(2026, 3, 4));
  ASSERT_TRUE(m);
  EXPECT_EQ(main->ParamProjectForm, m);
  m->Hide();
  main->Show();
  EXPECT_EQ(main->ParamProjectForm, nullptr);
  EXPECT_TRUE(m->Visible());
  // Only the first activation.
  m->Hide();
  main->Hide();
  main->Show();
  EXPECT_FALSE(m->Visible());

  // A window gone before the activation is forgotten.
  TModelform* gone = main->FormShow({file}, EncodeDate(2026, 3, 4));
  ASSERT_EQ(main->ParamProjectForm, gone);
  delete gone;
  EXPECT_EQ(main->ParamProjectForm, nullptr);
  main->Hide();
  main->Show();
  DeleteFile(TMainFrm::MainLayoutFileName());
}

// Every item of the main window's menu, found by its caption among what the
// window shows and pressed, with one effect each. Items that a user cannot
// press now say why.
TEST_F(MainWindowActions, EveryMenuItemIsFoundByItsCaptionAndDoesWhatItSays) {
  TShellOpenRecorder shell;
  TDockingManager& dm = *main->ZOLmainDockingManager;
  TDockPane* library = dm.AddPane("GasPath", "Gas Path", true);
  std::unique_ptr<TWListForm> own;
  if (!WListForm) own = std::make_unique<TWListForm>(nullptr);
  const std::string appDir = AppDir;
  AppDir = dir.Path() + "app/"; // no reference copies of the samples there
  // The form shown modally and its name (a list made for the call is gone
  // once it returns).
  TCustomForm* modal = nullptr;
  std::string modalName;
  auto recordModal = [&modal, &modalName] {
    modal = nullptr;
    modalName.clear();
    zol::QueueModalAction([&modal, &modalName](TCustomForm* F) {
      modal = F;
      modalName = F->Name() + "/" + F->Caption();
      F->SetModalResult(mrCancel);
    });
  };
  int windows = 0;
  struct TRow {
    const char* Query;
    std::function<void()> Before, Check;
  };
  const TRow rows[] = {
      {"&File > &New project", [&] { windows = ModelWindowCount(*main); },
       [&] { EXPECT_EQ(ModelWindowCount(*main), windows + 1); }},
      {"&File > &Open project...",
       [&] {
         windows = ModelWindowCount(*main);
         zol::QueueFileName(SampleCopy());
       },
       [&] { EXPECT_EQ(ModelWindowCount(*main), windows + 1); }},
      {"&File > &Reopen", [&] { main->mfReOpenModelTBSubmenuItem->Clear(); },
       [&] { EXPECT_GE(main->mfReOpenModelTBSubmenuItem->Count(), 1); }},
      {"&File > Revert sample projects", [&] { zol::ClearDialogLog(); },
       [&] { EXPECT_TRUE(AnyMessageContains("Could not locate the original model files!")); }},
      {"&Window > &Window List...", recordModal,
       [&] { EXPECT_EQ(modalName, "WListForm/ZOL Window List"); }},
      {"&Window > &Library List...", recordModal,
       [&] { EXPECT_EQ(modalName, "DockWindowListForm/Window List"); }},
      {"&Window > &Hide all libraries", nullptr, [&] { EXPECT_FALSE(library->Visible); }},
      {"&Window > Show all libraries", nullptr, [&] { EXPECT_TRUE(library->Visible); }},
      {"&Window > &Std. Window Layout", [&] { main->SetBounds(0, 0, 100, 100); },
       [&] { EXPECT_EQ(main->Width(), main->CreateWidth); }},
      {"&Options > Environment &Options...", recordModal,
       [&] { EXPECT_EQ(modal, EnvOptionsForm); }},
      {"&Help > &Contents", nullptr, [&] { EXPECT_EQ(shell.Asked.back().Kind, skHelpContext); }},
      {"&Help > ZOL &Home Page", nullptr, [&] { EXPECT_EQ(shell.Asked.back().Kind, skWebPage); }},
      {"&Help > &About...", recordModal,
       [&] { EXPECT_EQ(modalName.substr(modalName.find('/')), "/About ZOL API"); }},
  };
  // The menu offers nothing else: beside the rows, "Check for &update",
  // "E&xit" and "&Customize Layout" below, and the recent projects of
  // "&Reopen" (each reopens its file: the reopen tests).
  {
    std::vector<std::string> named = {"&Help > Check for &update", "&File > E&xit",
                                      "&Window > &Customize Layout"};
    for (const TRow& r : rows)
      named.push_back(r.Query);
    std::vector<std::string> menu;
    for (const std::string& p : TCaptionFinder(main.get()).Captions())
      for (const char* top : {"&File > ", "&Window > ", "&Options > ", "&Help > "})
        if (p.rfind(top, 0) == 0 && p.rfind("&File > &Reopen > ", 0) != 0) menu.push_back(p);
    EXPECT_GE(menu.size(), std::size(rows));
    EXPECT_TRUE(EveryPathNamed(menu, named));
  }
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Query);
    if (r.Before) r.Before();
    ASSERT_TRUE(TCaptionFinder(main.get()).Fire(r.Query));
    r.Check();
  }
  zol::ClearModalActions();
  AppDir = appDir;

  // "Check for &update" asks the update server (tested with its fetcher
  // above); here only that a user reaches it.
  EXPECT_TRUE(TCaptionFinder(main.get()).CanFire("&Help > Check for &update"));
  // Left out on purpose (README): "&Customize Layout" has no headless
  // customisation dialog; it is shown and connected to nothing.
  EXPECT_TRUE(TCaptionFinder(main.get()).LeftOut("&Window > &Customize Layout"));
  // Not for pressing: the forum item is hidden, the session file only opens
  // while a session is audited, and "Default Window Position" is a hidden
  // item reached by its key (Ctrl+Alt+W, tested above).
  for (const char* hidden : {"&Help > ZOL &Forum", "&Options > Open &Session File...",
                             "&Window > Default Window Position"})
    EXPECT_FALSE(TCaptionFinder(main.get()).CanFire(hidden)) << hidden;
  // "E&xit" closes only a shown main window (tested above): pressed here,
  // the hidden one leaves its model windows alone.
  windows = ModelWindowCount(*main);
  ASSERT_TRUE(TCaptionFinder(main.get()).Fire("&File > E&xit"));
  EXPECT_EQ(ModelWindowCount(*main), windows);
}

// The small dialogs the main window opens, each a table of what a user can
// press in it, found by its caption and pressed, one effect each, and shown
// to offer nothing else; "&Help" is left out with the help files (README).
TEST_F(MainWindowActions, TheSmallDialogsButtonsAreFoundByTheirCaptionsAndPressed) {
  TShellOpenRecorder shell;
  // The About box: OK closes it.
  TModalResult closedWith = mrNone;
  zol::QueueModalAction([&](TCustomForm* F) {
    TCaptionFinder finder(F);
    EXPECT_TRUE(EveryPathNamed(finder.ButtonsAndItemsOnEveryPage(), {"OK", "&Help"}));
    ASSERT_TRUE(finder.Fire("OK"));
    closedWith = F->ModalResult();
  });
  ASSERT_TRUE(TCaptionFinder(main.get()).Fire("&About..."));
  EXPECT_EQ(closedWith, mrOk);

  // The window list: OK brings the chosen window to the front, Cancel
  // leaves the active one.
  std::unique_ptr<TForm> a(new TForm(nullptr)), b(new TForm(nullptr));
  a->SetCaption("Window A");
  b->SetCaption("Window B");
  a->Show();
  b->Show();
  std::unique_ptr<TWListForm> own;
  if (!WListForm) own = std::make_unique<TWListForm>(nullptr);
  for (const char* button : {"Cancel", "OK"}) {
    SCOPED_TRACE(button);
    zol::QueueModalAction([button](TCustomForm* F) {
      auto* list = dynamic_cast<TWListForm*>(F);
      ASSERT_TRUE(list);
      TCaptionFinder finder(F);
      EXPECT_TRUE(EveryPathNamed(finder.ButtonsAndItemsOnEveryPage(), {"OK", "Cancel", "&Help"}));
      list->WlistBox->SetItemIndex(list->WlistBox->Items()->IndexOf("Window A"));
      ASSERT_TRUE(finder.Fire(button));
    });
    main->ShowWindowList();
    EXPECT_EQ(Screen->ActiveForm(), std::string(button) == "OK" ? static_cast<TForm*>(a.get())
                                                                : static_cast<TForm*>(b.get()));
  }

  // The docking window list: "Refresh" lists a pane added while it is open,
  // OK shows the chosen pane, Cancel nothing; its pop-up's "&Toggle
  // Show/Hide" has its row in the model window's table.
  TDockingManager dm;
  TDockPane* hidden = dm.AddPane("Log", "Log data", false);
  dm.AddPane("Model", "Model", true);
  for (const char* button : {"Cancel", "OK"}) {
    SCOPED_TRACE(button);
    zol::QueueModalAction([&dm, button](TCustomForm* F) {
      auto* list = dynamic_cast<TDockWindowListForm*>(F);
      ASSERT_TRUE(list);
      TCaptionFinder finder(F);
      list->SetSelected(0); // "Log data"
      EXPECT_TRUE(EveryPathNamed(
          finder.ButtonsAndItemsOnEveryPage(),
          {"OK", "Cancel", "&Help", "Refresh", "lvWindows popup > &Toggle Show/Hide"}));
      if (!dm.FindPane("Notes")) {
        dm.AddPane("Notes", "Notes", true);
        ASSERT_TRUE(finder.Fire("Refresh"));
        EXPECT_EQ(list->Entries.size(), 3u);
        list->SetSelected(0);
      }
      ASSERT_TRUE(finder.Fire(button));
    });
    EXPECT_EQ(ShowDockWindowList(&dm), std::string(button) == "OK" ? mrOk : mrCancel);
    EXPECT_EQ(hidden->Visible, std::string(button) == "OK");
  }

  // The update check's dialog, shown when the server has a newer version:
  // "Download" opens the download page and closes it with OK; OK closes it.
  UpdateFetcher = [](const std::string& Path, const std::string& LocalFile) {
    WriteFileBytes(LocalFile,
                   Path == "/update/version.xml" ? "<Versions Version=\"13.0\"/>" : "What is new");
    return true;
  };
  for (const char* button : {"Download", "OK"}) {
    SCOPED_TRACE(button);
    shell.Asked.clear();
    closedWith = mrNone;
    zol::QueueModalAction([&](TCustomForm* F) {
      TCaptionFinder finder(F);
      EXPECT_TRUE(EveryPathNamed(finder.ButtonsAndItemsOnEveryPage(), {"Download", "OK"}));
      ASSERT_TRUE(finder.Fire(button));
      closedWith = F->ModalResult();
    });
    EXPECT_EQ(RunUpdateCheck(), 1);
    EXPECT_EQ(closedWith, mrOk);
    if (std::string(button) == "Download") {
      ASSERT_EQ(shell.Asked.size(), 1u);
      EXPECT_EQ(shell.Asked[0].Kind, skWebPage);
      EXPECT_EQ(shell.Asked[0].Target, TUpdateCheckForm::DownloadPageURL);
    } else {
      EXPECT_TRUE(shell.Asked.empty());
    }
  }
  UpdateFetcher = nullptr;
}
