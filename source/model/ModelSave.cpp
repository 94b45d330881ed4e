// The model window's project file: the window's set-up, its change status
// and caption, writing the project document to its file (plainly or
// enciphered) with the project's output database kept beside it, building a
// document for a new project, and closing the window.
#include <memory>

#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/controls/FlyConModel.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/ProjectCipher.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"
#include "source/output/zolodmod.h"

namespace {

// Owns the window's output database, so that it goes with the window.
class TOutputDataModuleHolder : public TComponent {
public:
  explicit TOutputDataModuleHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TOutputDataModule Module;
};

bool EnvChecked(TCheckFld* TEnvOptionsForm::*Field, bool Default) {
  if (!EnvOptionsForm || !(EnvOptionsForm->*Field)) return Default;
  return (EnvOptionsForm->*Field)->Checked();
}

// The default project extension without the dot ("mxl" or "xml").
std::string DefaultProjectExt() {
  std::string ext = EnvOptionsForm && EnvOptionsForm->DefProjFileExtComboBoxFld
                        ? Trim(EnvOptionsForm->DefProjFileExtComboBoxFld->Text())
                        : std::string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return ext.empty() ? "mxl" : ext;
}

std::string ProjectFileFilter() {
  if (EnvOptionsForm) return EnvOptionsForm->ProjectFileDlgFilter();
  return "ZOL Project file [*.mxl]|*.mxl|All files [*.*]|*.*";
}

std::string NameWithoutExt(const std::string& FileName) {
  return ChangeFileExt(ExtractFileName(FileName), "");
}

bool SameFile(const std::string& A, const std::string& B) {
  return ExpandFileName(A) == ExpandFileName(B);
}

} // namespace

// ---- window set-up ---------------------------------------------------------------------

void TModelform::FormCreate(TObject*) {
  if (ProjectOptions) return; // set up once
  AutoSave = false;
  DoEnforceSecureMarkings = EnvChecked(&TEnvOptionsForm::EnfSecMarkSettingCheckBox, false);
  ProjectFileName = "Untitled";
  SetCaption("Untitled");
  SetHelpContext(19020);
  CreateSubForms();
  CalcMode = cmNone;
  StatusBar->Panels(1)->Text = "Not initialized";
  Dmod = &NewComponent<TOutputDataModuleHolder>(this)->Module;
  // The store's warnings (a database that cannot be opened, an output name
  // too long for a column) go to the model's error log as well.
  Dmod->OnLogWarning = [this](const std::string& Msg) {
    ModelMessageDlg(Msg, mtWarning, TMsgDlgButtons{mbOK}, 0);
  };
  Dmod->CaseTableNamesForSQL = [this] { return CaseTables.GetCaseTableNamesForSQL(true); };
  SetChangeStatus(false, ctModel);
  ModelProgressBox()->ShowPlayPauseButtons();
  ProjectXmlDoc.New("Project");
  SetCaseManagementOptions();
  ProjectModified = false;
  LastLoadedXmlNode = TXmlNode();
  LastConfirmPropChangesAnswer = mrNone;
  LastConfirmDependingParResetAnswer = mrNone;
  InhibitModelReload = false;
  EnforceResetODtoDP = false;
  DeletingNode = false;
  Simulating = false;
  HiddenRunTableOutput = false;
  DP_States_and_Errors_Defined = false;
  OD_States_and_Errors_Defined = false;
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

void TModelform::CreateSubForms() {
  // The iteration, series/transient, general and output options are made
  // with the window; the project options, the thermodynamic options, the
  // convergence monitor and the ambient/flight conditions here.
  if (!ProjectOptions) ProjectOptions = NewComponent<TProjectOptions>(this);
  ThermoDynOptionsForm();
  ModelProgressBox();
  if (!FlightConditions) FlightConditions = NewComponent<TModelFlyCon>(this);
  // Every option form but the project options reports its changed fields
  // to the change propagation.
  HookOptionFormFields();
  ApplyProjectTreeOptions();
}

void TModelform::SetCaseManagementOptions() {
  // With case management (always on: the option is hidden and kept on) the
  // project is what Ctrl+S saves. The window without it, saving a single
  // model with "&Save", is not built; HideCaseMngmntWindows hides the panes
  // that belong to case management should the option ever be off.
  const bool caseMgmnt = !EnvOptionsForm || !EnvOptionsForm->UseCaseMgmnTCheckFld ||
                         EnvOptionsForm->UseCaseMgmnTCheckFld->Checked();
  if (TAction* save = ModelAction("SaveProjectAction"))
    save->SetShortCut(caseMgmnt ? TextToShortCut("Ctrl+S") : scNone);
}

void TModelform::ApplyProjectTreeOptions() {
  if (!ProjectOptions) return;
  ProjectTreeOptions.ShowNodeIndex = ProjectOptions->ShowNodeIndexCheckFld->Checked();
  ProjectTreeOptions.AutoCfgSave = ProjectOptions->AutoCfgSaveCheckFld->Checked();
  ProjectTreeOptions.AutoCaseSave = ProjectOptions->AutoCaseSaveCheckFld->Checked();
  ProjectTreeOptions.PropChangesToChilds = ProjectOptions->PropChangesToChildsCheckFld->Checked();
  ProjectTreeOptions.ConfirmPropChanges = ProjectOptions->ConfirmPropChangesCheckFld->Checked();
}

// ---- change status and caption --------------------------------------------------------

void TModelform::SetChangeStatus(bool Changed, TChangetype Chtype) {
  if (Changed) {
    StatusBar->Panels(0)->Text = "Changed";
    static const char* const texts[] = {"Not initialized", "Input changed", "Options changed",
                                        "Version changed"};
    StatusBar->Panels(1)->Text = texts[Chtype];
    if (Chtype == ctModel) CalcMode = cmNone;
  } else {
    StatusBar->Panels(0)->Text = "Unchanged";
  }
  const std::string deteriorated = "    Deteriorated";
  std::string& state = StatusBar->Panels(1)->Text;
  const bool marked =
      state.size() >= deteriorated.size() &&
      state.compare(state.size() - deteriorated.size(), std::string::npos, deteriorated) == 0;
  if (!marked && CheckOrSetDeteriorationState(false, false) != 0) state += deteriorated;
  Modified = Changed && Chtype != ctVersion;
  ProjectModified = Changed;
}

std::string TModelform::ProjectFilePath() {
  return ProjectFileName.empty() || ProjectFileName == "Untitled" ? ""
                                                                  : ExpandFileName(ProjectFileName);
}

bool TModelform::WarnInconsistentMapData() {
  return !ProjectOptions || !ProjectOptions->WarnInconstentMapDataCheckFld ||
         ProjectOptions->WarnInconstentMapDataCheckFld->Checked();
}

void TModelform::SetModelFormCaption(const std::string& AProjectFileName) {
  std::string caption = ExtractFileName(AProjectFileName);
  // The focused case's identification; nothing when no case is focused (it
  // would read " : " alone, or the configuration's name and a dangling
  // separator).
  if (!CaseTables.CaseName().empty()) caption += "     -     " + CaseTables.CaseIDforOutput();
  const std::string marking = ProjectOptions ? ProjectOptions->SecurityMarkingString() : "";
  if (!marking.empty()) caption += "     -     " + marking;
  SetCaption(caption);
}

// ---- the document ----------------------------------------------------------------------

void TModelform::SaveProjectDataToXML() {
  CheckConfigSave(XmlTree()->FocusedNode);
  TXmlNode root = ProjectXmlDoc.Root();
  if (!root) root = ProjectXmlDoc.New("Project");
  root.SetName("Project");
  root.SetAttribute("ID", NameWithoutExt(ProjectFileName));
  root.WriteString("WriteDateTime", XmlDateTimeText(NowUTC()));
  root.WriteString("ZOLversion", ZOL_VERSION_STRING);
  root.WriteString("LayoutStyle", "Default");
  TXmlNode view = root.NodeFindOrCreate("ProjectTreeView");
  // The tree has no columns on screen: the stored widths are kept.
  if (!view.NodeByName("ColWidths")) view.WriteString("ColWidths", "200;100");
  if (TXmlTreeNode* focused = XmlTree()->FocusedNode; focused && focused->Element)
    view.WriteString("LastNodeIndexPath", XmlNodeIndexPath(focused->Element));
}

void TModelform::WriteProjectOptionsToXML() {
  TXmlNode root = ProjectXmlDoc.Root();
  if (!root || !ProjectOptions) return;
  TXmlNode options = root.NodeByName("Options");
  if (!options) {
    options = root.NodeInsert(0, "Options");
    RegenerateXmlTree();
  }
  ProjectOptions->WriteToXML(options);
}

void TModelform::SaveProjOptionsAndInit() {
  WriteProjectOptionsToXML();
  ProjectModified = true;
  ApplyProjectTreeOptions();
  RegenerateXmlTree();
}

void TModelform::SaveReferenceModelToNewXml() {
  TXmlNode root = ProjectXmlDoc.Root();
  DeleteXmlChildNode(root, "BaseCfg");
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", BaseCfgName);
  WriteModelDataToXmlNode(base);
}

void TModelform::SaveProjectToNewXML() {
  SetChangeStatus(false, ctModel);
  const TCursor savedCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  SetEnabled(false);
  struct TRestore {
    TModelform* m;
    TCursor c;
    ~TRestore() {
      m->SetEnabled(true);
      Screen->SetCursor(c);
    }
  } restore{this, savedCursor};

  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  const std::string lastPath =
      focused && focused->Element ? XmlNodeIndexPath(focused->Element) : std::string();
  XmlTree()->Clear();
  LastLoadedXmlNode = TXmlNode();
  TXmlNode root = ProjectXmlDoc.New("Project");
  root.SetAttribute("ID", NameWithoutExt(ProjectFileName));
  root.WriteString("WriteDateTime", XmlDateTimeText(NowUTC()));
  root.WriteString("ZOLversion", ZOL_VERSION_STRING);
  TXmlNode options = root.NodeInsert(0, "Options");
  if (ProjectOptions) ProjectOptions->WriteToXML(options);
  TXmlNode view = root.NodeNew("ProjectTreeView");
  if (!lastPath.empty()) view.WriteString("LastNodeIndexPath", lastPath);
  InitMaps();
  SaveReferenceModelToNewXml();
  RegenerateXmlTree();
}

// ---- saving ------------------------------------------------------------------------------

bool TModelform::SaveProject(bool DoSaveAs) {
  AutoSave = true;
  const TCursor savedCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  SetEnabled(false);
  bool written = false;
  std::string target = ProjectFileName;
  struct TFinish {
    TModelform* m;
    TCursor c;
    bool& written;
    ~TFinish() {
      m->SetEnabled(true);
      Screen->SetCursor(c);
      if (m->OnSessionFileLine)
        m->OnSessionFileLine((written ? "Project saved " : "Saving project aborted ") +
                             m->ProjectFileName);
    }
  } finish{this, savedCursor, written};

  SaveProjectDataToXML();
  const std::string ext = DefaultProjectExt();
  bool saveAs = DoSaveAs || ProjectFileName == "Untitled";
  // Headless answer No: another file is not overwritten unasked (No asks
  // for a new name instead).
  auto askOverwrite = [](const std::string& FileName) {
    return MessageDlg(Format("File \"%s\" exists!\r\nOverwrite?", {ExtractFileName(FileName)}),
                      mtWarning, mbYesNoCancel, 0, mbNo);
  };
  if (!saveAs) {
    // A named project is written under the default extension; a file of
    // that name other than the one opened is not written over unasked.
    target = ChangeFileExt(ProjectFileName, "." + ext);
    if (!SameFile(target, ProjectFileName) && FileExists(target)) {
      const int r = askOverwrite(target);
      if (r == mrCancel) return false;
      if (r == mrNo) saveAs = true;
    }
  }
  // The pane layout is carried in the document (never read back).
  CopyDockingLayoutToDocument();

  if (saveAs) {
    for (;;) {
      std::string name = ChangeFileExt(ProjectFileName, "");
      if (!zol::ExecuteFileDialog(zol::dkSaveFile, "Save ZOL project to a file",
                                  ProjectFileFilter(), name))
        return false;
      if (ExtractFileExt(name).empty()) name += "." + ext;
      if (NameWithoutExt(name) == "Untitled") {
        MessageDlg("Must use other name than Untitled", mtWarning, TMsgDlgButtons{mbOK}, 0);
        continue;
      }
      if (!SameFile(name, ProjectFileName) && FileExists(name)) {
        const int r = askOverwrite(name);
        if (r == mrCancel) return false;
        if (r == mrNo) continue;
      }
      target = name;
      break;
    }
  }

  ProjectXmlDoc.Root().SetAttribute("ID", NameWithoutExt(target));
  if (ProjectOptions && ProjectOptions->EncryptOnSaveCheckFld->Checked()) {
    std::string key;
    if (!ChooseProjectSaveKey(ProjectOptions->UseDefPassCheckFld->Checked(), key)) return false;
    WriteFileAtomically(target,
                        EncipheredProjectFileText(ProjectXmlDoc.WriteToString(false), key,
                                                  XmlDateTimeText(NowUTC()), ZOL_VERSION_STRING));
  } else {
    ProjectXmlDoc.SaveToFile(target, false);
  }
  written = true;
  const bool renamed = !SameFile(target, ProjectFileName) && ProjectFileName != "Untitled";
  ProjectFileName = target;
  SetModelFormCaption(ProjectFileName);
  ProjectModified = false;
  CleanUpdateDbaseActionExecute();
  if (Dmod) {
    if (saveAs && renamed) {
      Dmod->CopyProjectDbase(ProjectFileName);
      if (TXmlTreeNode* focused = XmlTree()->FocusedNode) LoadTreeNode(focused, 0, "", {}, true);
    } else {
      Dmod->OpenOrCreateProjectDbase(ProjectFileName);
    }
  }
  // A name the user chose goes into the recent-files list.
  if (saveAs && OnProjectSaved) OnProjectSaved(ProjectFileName);
  return true;
}

void TModelform::CleanUpdateDbaseActionExecute() {
  // The tables of cases that no longer exist are dropped, the others brought
  // to the current layout. A project without cases keeps its tables: an
  // empty list would drop every one.
  if (!Dmod || !Dmod->Connected()) return;
  const std::vector<std::string> names = CaseTables.GetCaseTableNamesForSQL(false);
  if (names.empty()) return;
  try {
    Dmod->Clean_And_UpdateDBase(names);
  } catch (const std::exception& e) {
    if (Dmod->HostTakesFailure(e.what())) return;
    ModelMessageDlg(
        Format("The output database could not be cleaned up:\r\n%s", {std::string(e.what())}),
        mtWarning, TMsgDlgButtons{mbOK}, 0);
  }
}

// ---- closing -----------------------------------------------------------------------------

bool TModelform::NoComponentFormOpen() {
  for (TZOLcomp* b : DiagramBlocks())
    if (b->Compform && b->Compform->Visible()) {
      MessageDlg(Format("%s window is still open,\r\nClose this window first.", {b->ShortIDstr()}),
                 mtWarning, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  return true;
}

void TModelform::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (!NoComponentFormOpen()) {
    CanClose = false;
    return;
  }
  const bool noDialogs = GenOptions->NoMdlSaveDlgCheckFld->Checked();
  // The report editor's text, when the output options ask for it. Headless
  // answer No: the report is made again from the results, and a window
  // closed by a host is not kept open by its report.
  if (!noDialogs && OutpOptions && OutpOptions->ConfirmSaveOnexitCheckFld->Checked() &&
      !ReportFrame1.CheckFileSave(mbNo)) {
    CanClose = false;
    return;
  }
  if (!(Modified || ProjectModified) || noDialogs) return;
  if (!CheckConfigSave(XmlTree()->FocusedNode)) {
    CanClose = false;
    return;
  }
  // Headless answer Cancel: the window stays with its changes.
  switch (MessageDlg(Format("Save changes to %s?", {ProjectFileName}), mtConfirmation,
                     mbYesNoCancel, 0, mbCancel)) {
  case mrYes:
    // A save that did not write the file keeps the window open.
    CanClose = SaveProject(false);
    break;
  case mrNo:
    break;
  default:
    CanClose = false;
  }
}

void TModelform::FormClose(TObject*, TCloseAction& Action) {
  Action = caFree;
  if (OnSessionFileLine) OnSessionFileLine("File close " + ProjectFileName);
}
