#include "source/options/GenOptions.h"

#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TGenOptions, TOptionSetForm)

namespace {
// The TagXML that keeps a field out of the propagation of changed options
// into child nodes.
constexpr int32_t NoPropagationTagXML = 101;
} // namespace

TGenOptions::TGenOptions(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("GenOptions");
  SetCaption("General Options");
  SetHelpContext(25041);
  SetClientWidth(560);
  SetClientHeight(460);

  TOptionFormBuilder b(this);
  PageControl = b.Pages("PageControl");

  ModelTab = b.Tab(PageControl, "ModelTab", "Model");
  ShowAlternativeStation = b.CheckFld(ModelTab, "ShowAlternativeStation",
                                      "Show alternative station string in model window", false);

  OutputTab = b.Tab(PageControl, "OutputTab", "Output");
  ConfirmGridRowDel = b.CheckFld(OutputTab, "ConfirmGridRowDel", "Confirm Grid Row Delete", false);
  ConfirmTableRowDel =
      b.CheckFld(OutputTab, "ConfirmTableRowDel", "Confirm Table Row/Col Delete", false);
  auto* saveDlgs =
      b.Group(OutputTab, "SaveDialogsGroupBox", "If changed, show Save Dialog for", 90);
  ShowStStTableSaveDlg =
      b.CheckFld(saveDlgs, "ShowStStTableSaveDlg", "Steady State Output Table", true);
  ShowTransTableSaveDlg =
      b.CheckFld(saveDlgs, "ShowTransTableSaveDlg", "Transient Output Table", true);
  ShowZOLReportEditorSaveDlg =
      b.CheckFld(saveDlgs, "ShowZOLReportEditorSaveDlg", "ZOL Report Editor", true);

  UnitsTab = b.Tab(PageControl, "UnitsTab", "Units");
  UnitSystemRGrpFld =
      b.RadioGrpFld(UnitsTab, "UnitSystemRGrpFld", "Model unit system", {"SI", "Imperial"}, 0);

  InitializationTab = b.Tab(PageControl, "InitializationTab", "Initialization");
  auto* afterDP =
      b.Group(InitializationTab, "AfterDPGroupBox", "After Design point iteration", 110);
  DPresetCheckFld = b.CheckFld(afterDP, "DPresetCheckFld",
                               "Reset (change) DP input to DP iteration end result", false);
  DPresetConfirmCheckFld =
      b.CheckFld(afterDP, "DPresetConfirmCheckFld", "Confirm DP input reset", true);
  AutoInitODCheckFld = b.CheckFld(afterDP, "AutoInitODCheckFld",
                                  "Automatically initialize for OD calculation", true);
  CalcMapSFsinDPcases = b.CheckFld(afterDP, "CalcMapSFsinDPcases",
                                   "Calculate map scaling factors in Design Point cases", false);
  auto* offDesign = b.Group(InitializationTab, "OffDesignGroupBox", "Off-design calculations", 65);
  AutoDesReset =
      b.CheckFld(offDesign, "AutoDesReset",
                 "Auto reset OD input to DP after completion of DP case calculation", true);
  ConfirmDPpriortoDP = b.CheckFld(offDesign, "ConfirmDPpriortoDP",
                                  "Confirm DP calculation before OD calculation", false);
  auto* misc = b.Group(InitializationTab, "MiscellaneousGroupBox", "Miscellaneous", 90);
  ReinitModelCaseTypeChangedCheckFld = b.CheckFld(misc, "ReinitModelCaseTypeChangedCheckFld",
                                                  "Reinitialize model on case type change", true);
  WarnIfNotLinkedCheckFld =
      b.CheckFld(misc, "WarnIfNotLinkedCheckFld", "Warn for unlinked components", true);
  WarnForDeprecatedCompsCheckFld =
      b.CheckFld(misc, "WarnForDeprecatedCompsCheckFld", "Warn for deprecated components", true);
  WarnForDeprecatedCompsCheckFld->SetVisible(false);

  CaseMgmntTab = b.Tab(PageControl, "CaseMgmntTab", "Case Management");
  PreserveOrgInputDataCheckFld =
      b.CheckFld(CaseMgmntTab, "PreserveOrgInputDataCheckFld",
                 "Set controlled values back to original after simulation run", true);
  EnforceXmlMapNameCheckFld = b.CheckFld(CaseMgmntTab, "EnforceXmlMapNameCheckFld",
                                         "Confirm setting map name on embedding maps", true);
  EnforceXmlMapNameCheckFld->SetVisible(false);
  WarnOnDeleteEmbedMapCheckFld = b.CheckFld(CaseMgmntTab, "WarnOnDeleteEmbedMapCheckFld",
                                            "Warn on deleting embedded map", true);
  NoMdlSaveDlgCheckFld = b.CheckFld(CaseMgmntTab, "NoMdlSaveDlgCheckFld",
                                    "No model save dialogs on exit/changing nodes", false);
  NoMdlSaveDlgCheckFld->SetVisible(false);
  ReadOnlyCheckFld = b.CheckFld(CaseMgmntTab, "ReadOnlyCheckFld",
                                "Read-only lock on this configuration/case", false);
  ReadOnlyCheckFld->SetTagXML(NoPropagationTagXML);
  // A saved child node keeps its lock's element even where it equals the
  // parent's.
  ReadOnlyCheckFld->OnAfterXMLWrite = [](TObject*, TXmlNode Node) {
    Node.SetAttribute("NoMND", "");
  };

  InputTab = b.Tab(PageControl, "InputTab", "Input");
  SeriesInputGroupBox = b.Group(InputTab, "SeriesInputGroupBox", "Series Input Data", 110);
  SeriesInputStatusLabel = b.Label(SeriesInputGroupBox, "SeriesInputStatusLabel", "");
  ActivateAllSeriesInputBtn =
      b.Button(SeriesInputGroupBox, "ActivateAllSeriesInputBtn", "Activate all series inputs");
  DeactivateAllSeriesInputBtn =
      b.Button(SeriesInputGroupBox, "DeactivateAllSeriesInputBtn", "De-activate all series inputs");
  DeteriorationGroupBox = b.Group(InputTab, "DeteriorationGroupBox", "Deterioration", 140);
  DeteriorationStatusLabel = b.Label(DeteriorationGroupBox, "DeteriorationStatusLabel", "");
  ActivateDeteriorationBtn =
      b.Button(DeteriorationGroupBox, "ActivateDeteriorationBtn", "Activate in all components");
  DeactivateDeteriorationBtn = b.Button(DeteriorationGroupBox, "DeactivateDeteriorationBtn",
                                        "De-activate in all components");
  ClearDeteriorationBtn =
      b.Button(DeteriorationGroupBox, "ClearDeteriorationBtn", "Clear value in all components");

  PageControl->SetActivePage(ModelTab);

  auto bottomButton = [this](const char* name, const char* caption, const char* hint,
                             int32_t left) {
    auto* btn = new TButton(this);
    btn->SetName(name);
    btn->SetParent(BottomButtonsPanel);
    btn->SetCaption(caption);
    btn->SetHint(hint);
    btn->SetShowHint(*hint != '\0');
    btn->SetBounds(left, 6, 100, 32);
    return btn;
  };
  RevertToDefaultBtn = bottomButton("RevertToDefaultBtn", "Revert To Default",
                                    "Revert settings visible on this tab sheet to default", 6);
  RevertAllBtn =
      bottomButton("RevertAllBtn", "Revert All", "Revert all settings this window to default", 110);
  AddParentButtons(b, CaseMgmntTab);

  auto refresh = [this](TObject*) { UpdateControlStates(); };
  DPresetCheckFld->OnClick = refresh;
  PreserveOrgInputDataCheckFld->OnClick = refresh;
  // The Input tab's buttons have the model switch its inputs, then show the
  // outcome.
  auto modelButton = [this](TButton* btn, auto action) {
    btn->OnClick = [this, action](TObject*) {
      if (IModelOptionServices* model = OptionServicesOf(this)) action(model);
      UpdateControlStates();
    };
  };
  modelButton(ActivateAllSeriesInputBtn,
              [](IModelOptionServices* m) { m->CheckOrSetTransInputState(true, true); });
  modelButton(DeactivateAllSeriesInputBtn,
              [](IModelOptionServices* m) { m->CheckOrSetTransInputState(true, false); });
  modelButton(ActivateDeteriorationBtn,
              [](IModelOptionServices* m) { m->CheckOrSetDeteriorationState(true, true); });
  modelButton(DeactivateDeteriorationBtn,
              [](IModelOptionServices* m) { m->CheckOrSetDeteriorationState(true, false); });
  modelButton(ClearDeteriorationBtn,
              [](IModelOptionServices* m) { m->ClearDeteriorationValues(); });
  RevertAllBtn->OnClick = [this](TObject* Sender) { RevertAllBtnClick(Sender); };
}

void TGenOptions::FormCreate(TObject* Sender) {
  TOptionSetForm::FormCreate(Sender); // the designed values, for the revert buttons
  // Case management is always on in this system, so without the environment
  // options both start off, as they do with them.
  AutoDesReset->SetChecked(EnvOptionsForm ? !EnvOptionsForm->UseCaseMgmnTCheckFld->Checked()
                                          : false);
  CalcMapSFsinDPcases->SetChecked(EnvOptionsForm ? EnvOptionsForm->PD_CalcMapSFsinDPcases->Checked()
                                                 : false);
}

void TGenOptions::FormShow(TObject* Sender) {
  TOptionSetForm::FormShow(Sender);
  UpdateControlStates();
}

void TGenOptions::UpdateControlStates() {
  if (FUpdatingStates) return;
  FUpdatingStates = true;
  try {
    IModelOptionServices* model = OptionServicesOf(this);
    ShowAlternativeStation->SetEnabled(model && model->AltStationOutput());

    // Which series inputs the Input tab speaks of: those of the focused case,
    // hidden ones where no series case is focused or a case control runs.
    const bool caseControl = model && model->CaseControlActive();
    std::string kind = "Series";
    std::string prefix = "(Hidden) ";
    if (model && !caseControl) {
      if (model->IsStStSeriesCase()) {
        prefix = "Steady State ";
      } else if (model->IsTransientCase()) {
        kind = "Transient";
        prefix = "";
      }
    }
    SeriesInputGroupBox->SetCaption(prefix + kind + " Input Data");
    ActivateAllSeriesInputBtn->SetCaption("Activate all " + LowerCase(kind) + " inputs");
    DeactivateAllSeriesInputBtn->SetCaption("De-activate all " + LowerCase(kind) + " inputs");

    const bool dpReset = DPresetCheckFld->Checked();
    DPresetConfirmCheckFld->SetEnabled(dpReset);
    if (!dpReset) DPresetConfirmCheckFld->SetChecked(true);

    switch (model ? model->CheckOrSetTransInputState(false, false) : 0) {
    case 0:
      SeriesInputStatusLabel->SetCaption("All " + kind + " input DE-activated");
      break;
    case 1:
      SeriesInputStatusLabel->SetCaption("All " + kind + " input ACTIVATED");
      break;
    default:
      SeriesInputStatusLabel->SetCaption(kind + " input PARTLY activated");
    }
    switch (model ? model->CheckOrSetDeteriorationState(false, false) : 0) {
    case 0:
      DeteriorationStatusLabel->SetCaption("All deterioration DE-activated");
      break;
    case 1:
      DeteriorationStatusLabel->SetCaption("All deterioration ACTIVATED");
      break;
    default:
      DeteriorationStatusLabel->SetCaption("Deterioration PARTLY activated");
    }

    ActivateAllSeriesInputBtn->SetEnabled(!caseControl);
    DeactivateAllSeriesInputBtn->SetEnabled(!caseControl);
  } catch (...) {
    FUpdatingStates = false;
    throw;
  }
  FUpdatingStates = false;
}

void TGenOptions::OKbtnClick(TObject* Sender) {
  TOptionSetForm::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return;
  IModelOptionServices* model = OptionServicesOf(this);
  if (!model) return;
  if (UnitSystemRGrpFld->HasChanged() && model->ModelUnitsChangedAction(Caption()) == mrCancel) {
    SetModalResult(mrNone); // back to the form
    return;
  }
  model->SetStationLabels();
}

void TGenOptions::RevertAllBtnClick(TObject*) {
  ResetToCreateFormState(true);
  UpdateControlStates();
}
