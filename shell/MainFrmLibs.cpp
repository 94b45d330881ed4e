// The main window's library panes: custom component libraries found in the
// application folder, their forms docked as panes.
#include <cmath>
#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "shell/CustomLibs.h"
#include "shell/MainFrm.h"
#include "source/framework/ZOLglobals.h"

// Loads custom library packages from a folder and docks the form of each as a pane of the main
// window. For each file found, the package is loaded, a form class name is derived from the file
// name, and the form created from it goes to DockCustomLibForm; a failure gives a message and the
// loop goes on with the next file. CustomLibDockedCount, reset at the start, tells the docking
// step which pane is the first and so enlarges the window. The docking manager must exist before
// any of this runs.
void TMainFrm::FindAndLoadCustomLibs(const std::string& Folder) {
  ZOLmainDockingManager->TabsAtBottom = false;
  CustomLibDockedCount = 0;
  const std::string dir = IncludeTrailingPathDelimiter(!Folder.empty()  ? Folder
                                                       : AppDir.empty() ? zol::ApplicationFolder()
                                                                        : AppDir);
  for (const std::string& name : ListFiles(dir, "*LIBPk.so")) {
    std::string version;
    const bool loaded = LoadCustomLibrary(dir + name, version);
    const std::string description = name + " (version " + version + ")";
    if (!loaded) {
      MessageDlg("Cannot load custom library package:\r\n\r\n    " + description + "\r\n\r\n" +
                     "Check ZOL and library package version nrs. with MRQ",
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, CustomLibLoadHelpContext);
      continue;
    }
    // Cuts the five characters "Pk.so" and wraps the rest: "PumpsLIBPk.so" gives "TPumpsLIBForm".
    // The package must register its form under just this name.
    const std::string className = "T" + name.substr(0, name.size() - 5) + "Form";
    TComplibform* form = nullptr;
    if (GetClass(className) && ClassInheritsFrom(className, "TComplibform"))
      form = dynamic_cast<TComplibform*>(CreateByClassName(className, Application));
    if (!form) {
      MessageDlg("Class " + className + " does not exist in custom library package" + "\r\n" +
                     description,
                 mtWarning, TMsgDlgButtons{mbOK, mbHelp}, CustomLibClassHelpContext);
      continue;
    }
    form->StatusBar->Panels(0)->Text = " version " + version;
    // A refused form has no pane to hold it, so it is freed at once instead of staying with the
    // application.
    if (!DockCustomLibForm(form)) delete form;
  }
}

bool TMainFrm::DockCustomLibForm(TComplibform* Form) {
  if (!Form) return false;
  if (Form->DockingKey.empty() || SameText(Form->DockingKey, NullGUID)) {
    MessageDlg(Format("GUID not unique for %s", {Form->Caption()}), mtError, TMsgDlgButtons{mbOK},
               0);
    return false;
  }
  TDockPane* pane = ZOLmainDockingManager->AddPane(Form->DockingKey, Form->Caption(), true);
  pane->Tag = CustomLibPaneTag;
  pane->Content = Form;
  // The pane takes the form's own size, so this is read before the form is aligned to fill its
  // parent.
  pane->Width = Form->Width();
  pane->Height = Form->Height();
  Form->BorderStyle = bsNone;
  Form->SetAlign(alClient);
  // The first custom pane goes below the standard ones and makes the window
  // taller; the next ones are tabs beside it.
  if (CustomLibDockedCount == 0) {
    // Adds two thirds of the client height: with 300 the window grows by 200.
    SetHeight(Height() + static_cast<int32_t>(std::lround(ClientHeight() / 1.5)));
    ZOLmainDockingManager->SetActivePane(pane);
  }
  // Counted only after a pane was made, so a refused form does not use up the place of the first
  // one.
  ++CustomLibDockedCount;
  Form->Show();
  return true;
}

void TMainFrm::SetStdWindowLayout() {
  // Going back to the designed size first keeps the height added below from piling up over
  // repeated calls. On a screen 1920 wide, a designed width of 800 puts the left edge at 1120.
  SetBounds(Screen ? Screen->Width() - CreateWidth : 0, 0, CreateWidth, CreateHeight);
  TDockingManager& dm = *ZOLmainDockingManager;
  dm.TabsAtBottom = false;
  TDockPane *first = nullptr, *firstCustom = nullptr;
  for (const auto& p : dm.Panes()) {
    p->State = dsDocked;
    p->InLayout = true;
    if (!first) first = p.get();
    if (p->Tag == CustomLibPaneTag && !firstCustom) {
      firstCustom = p.get();
      SetHeight(Height() + static_cast<int32_t>(std::lround(ClientHeight() / 1.5)));
      dm.SetActivePane(firstCustom);
    }
  }
  dm.ShowPane(first, true);
  dm.ShowPane(firstCustom, true);
}
