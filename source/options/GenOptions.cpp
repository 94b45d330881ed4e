/*
 * Builds the general options form of a model from a table of input declarations and keeps its
 * controls in step with that model. The constructor turns the table into tabs and fields, adds the
 * bottom buttons and attaches the click handlers; creation then replaces two starting values with
 * those of the environment options. From there UpdateControlStates derives captions, status texts
 * and enabled states on show, after clicks and after a revert. The model is looked up afresh at
 * each use and may be absent. The Input tab's buttons act on it at once, while a change of units
 * is put to it when OK is pressed.
 */
#include "source/options/GenOptions.h"

#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TGenOptions, TOptionSetForm)

namespace {
// The TagXML that keeps a field out of the propagation of changed options
// into child nodes.
constexpr int32_t NoPropagationTagXML = 101;

// A tab of the page control, in its member.
void MakeTab(TFieldForm& Form, TTabSheet* TGenOptions::*Member, const char* Name,
             const char* Caption) {
  // The cast is unchecked, so an entry made with this helper may stand only in the table of
  // TGenOptions.
  auto& f = static_cast<TGenOptions&>(Form);
  // The form is the owner and frees the tab with itself; the member set below is a plain reference
  // that nobody deletes.
  auto* t = new TTabSheet(&f);
  t->SetName(Name);
  // PageControl must already be assigned here, which is why the constructor creates the pages
  // before it builds the table.
  t->SetPageControl(f.PageControl);
  t->SetCaption(Caption);
  f.*Member = t;
}

} // namespace

// One name does three jobs: it is the entry's ID, the component name and the member that receives
// the tab. Later entries use the same text as .Parent, so renaming a tab member means changing the
// .Parent strings too; the compiler does not notice a string left behind.
#define ZOL_GEN_TAB(Member, Caption)                                                               \
  {                                                                                                \
    .ID = #Member, .Kind = ikCustom,                                                               \
    .Make = [](TFieldForm& f) { MakeTab(f, &TGenOptions::Member, #Member, Caption); }              \
  }

const TInputDecl TGenOptions::Inputs[] = {
    ZOL_GEN_TAB(ModelTab, "Model"),
    {ZOL_INPUT(TGenOptions, ShowAlternativeStation),
     .Label = "Show alternative station string in model window", .Parent = "ModelTab"},

    ZOL_GEN_TAB(OutputTab, "Output"),
    {ZOL_INPUT(TGenOptions, ConfirmGridRowDel), .Label = "Confirm Grid Row Delete",
     .Parent = "OutputTab"},
    {ZOL_INPUT(TGenOptions, ConfirmTableRowDel), .Label = "Confirm Table Row/Col Delete",
     .Parent = "OutputTab"},
    {.ID = "SaveDialogsGroupBox",
     .Kind = ikGroup,
     .Label = "If changed, show Save Dialog for",
     .Parent = "OutputTab",
     .Bounds = {.Height = 90}},
    {ZOL_INPUT(TGenOptions, ShowStStTableSaveDlg), .Label = "Steady State Output Table",
     .Parent = "SaveDialogsGroupBox", .Checked = true},
    {ZOL_INPUT(TGenOptions, ShowTransTableSaveDlg), .Label = "Transient Output Table",
     .Parent = "SaveDialogsGroupBox", .Checked = true},
    {ZOL_INPUT(TGenOptions, ShowZOLReportEditorSaveDlg), .Label = "ZOL Report Editor",
     .Parent = "SaveDialogsGroupBox", .Checked = true},

    ZOL_GEN_TAB(UnitsTab, "Units"),
    {ZOL_INPUT(TGenOptions, UnitSystemRGrpFld), .Label = "Model unit system", .Default = 0,
     .Parent = "UnitsTab", .Items = "SI\nImperial"},

    ZOL_GEN_TAB(InitializationTab, "Initialization"),
    {.ID = "AfterDPGroupBox",
     .Kind = ikGroup,
     .Label = "After Design point iteration",
     .Parent = "InitializationTab",
     .Bounds = {.Height = 110}},
    {ZOL_INPUT(TGenOptions, DPresetCheckFld),
     .Label = "Reset (change) DP input to DP iteration end result", .Parent = "AfterDPGroupBox"},
    {ZOL_INPUT(TGenOptions, DPresetConfirmCheckFld), .Label = "Confirm DP input reset",
     .Parent = "AfterDPGroupBox", .Checked = true},
    {ZOL_INPUT(TGenOptions, AutoInitODCheckFld),
     .Label = "Automatically initialize for OD calculation", .Parent = "AfterDPGroupBox",
     .Checked = true},
    {ZOL_INPUT(TGenOptions, CalcMapSFsinDPcases),
     .Label = "Calculate map scaling factors in Design Point cases", .Parent = "AfterDPGroupBox"},
    {.ID = "OffDesignGroupBox",
     .Kind = ikGroup,
     .Label = "Off-design calculations",
     .Parent = "InitializationTab",
     .Bounds = {.Height = 65}},
    {ZOL_INPUT(TGenOptions, AutoDesReset),
     .Label = "Auto reset OD input to DP after completion of DP case calculation",
     .Parent = "OffDesignGroupBox", .Checked = true},
    {ZOL_INPUT(TGenOptions, ConfirmDPpriortoDP),
     .Label = "Confirm DP calculation before OD calculation", .Parent = "OffDesignGroupBox"},
    {.ID = "MiscellaneousGroupBox",
     .Kind = ikGroup,
     .Label = "Miscellaneous",
     .Parent = "InitializationTab",
     .Bounds = {.Height = 90}},
    {ZOL_INPUT(TGenOptions, ReinitModelCaseTypeChangedCheckFld),
     .Label = "Reinitialize model on case type change", .Parent = "MiscellaneousGroupBox",
     .Checked = true},
    {ZOL_INPUT(TGenOptions, WarnIfNotLinkedCheckFld), .Label = "Warn for unlinked components",
     .Parent = "MiscellaneousGroupBox", .Checked = true},
    {ZOL_INPUT(TGenOptions, WarnForDeprecatedCompsCheckFld),
     .Label = "Warn for deprecated components", .Parent = "MiscellaneousGroupBox", .Hidden = true,
     .Checked = true},

    ZOL_GEN_TAB(CaseMgmntTab, "Case Management"),
    {ZOL_INPUT(TGenOptions, PreserveOrgInputDataCheckFld),
     .Label = "Set controlled values back to original after simulation run",
     .Parent = "CaseMgmntTab", .Checked = true},
    {ZOL_INPUT(TGenOptions, EnforceXmlMapNameCheckFld),
     .Label = "Confirm setting map name on embedding maps", .Parent = "CaseMgmntTab",
     .Hidden = true, .Checked = true},
    {ZOL_INPUT(TGenOptions, WarnOnDeleteEmbedMapCheckFld), .Label = "Warn on deleting embedded map",
     .Parent = "CaseMgmntTab", .Checked = true},
    {ZOL_INPUT(TGenOptions, NoMdlSaveDlgCheckFld),
     .Label = "No model save dialogs on exit/changing nodes", .Parent = "CaseMgmntTab",
     .Hidden = true},
    {ZOL_INPUT(TGenOptions, ReadOnlyCheckFld), .Label = "Read-only lock on this configuration/case",
     .Parent = "CaseMgmntTab"},

    // Shows and switches the model's inputs; stores nothing.
    ZOL_GEN_TAB(InputTab, "Input"),
    {ZOL_INPUT(TGenOptions, SeriesInputGroupBox), .Label = "Series Input Data",
     .Parent = "InputTab", .Bounds = {.Height = 110}},
    {ZOL_INPUT(TGenOptions, SeriesInputStatusLabel), .Parent = "SeriesInputGroupBox"},
    {ZOL_INPUT(TGenOptions, ActivateAllSeriesInputBtn), .Label = "Activate all series inputs",
     .Parent = "SeriesInputGroupBox"},
    {ZOL_INPUT(TGenOptions, DeactivateAllSeriesInputBtn), .Label = "De-activate all series inputs",
     .Parent = "SeriesInputGroupBox"},
    {ZOL_INPUT(TGenOptions, DeteriorationGroupBox), .Label = "Deterioration", .Parent = "InputTab",
     .Bounds = {.Height = 140}},
    {ZOL_INPUT(TGenOptions, DeteriorationStatusLabel), .Parent = "DeteriorationGroupBox"},
    {ZOL_INPUT(TGenOptions, ActivateDeteriorationBtn), .Label = "Activate in all components",
     .Parent = "DeteriorationGroupBox"},
    {ZOL_INPUT(TGenOptions, DeactivateDeteriorationBtn), .Label = "De-activate in all components",
     .Parent = "DeteriorationGroupBox"},
    {ZOL_INPUT(TGenOptions, ClearDeteriorationBtn), .Label = "Clear value in all components",
     .Parent = "DeteriorationGroupBox"},
};
ZOL_DECLARED_INPUTS_OF(TGenOptions)
#undef ZOL_GEN_TAB

TGenOptions::TGenOptions(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("GenOptions");
  SetCaption("General Options");
  SetHelpContext(25041);
  SetClientWidth(560);
  SetClientHeight(460);

  TOptionFormBuilder b(this);
  // Pages first, then Build, then everything that touches a field: the tabs attach to PageControl,
  // and the field members are used from the next statements on.
  PageControl = b.Pages("PageControl");
  b.Build(DeclaredInputs());
  // The lock concerns this configuration or case alone, so changing it must not lock or unlock the
  // child nodes.
  ReadOnlyCheckFld->SetTagXML(NoPropagationTagXML);
  // A saved child node keeps its lock's element even where it equals the
  // parent's.
  ReadOnlyCheckFld->OnAfterXMLWrite = [](TObject*, TXmlNode Node) {
    Node.SetAttribute("NoMND", "");
  };

  PageControl->SetActivePage(ModelTab);

  auto bottomButton = [this](const char* name, const char* caption, const char* hint,
                             int32_t left) {
    auto* btn = new TButton(this);
    btn->SetName(name);
    btn->SetParent(BottomButtonsPanel);
    btn->SetCaption(caption);
    btn->SetHint(hint);
    btn->SetShowHint(*hint != '\0');
    // Buttons are 100 wide, so the first at 6 ends at 106 and the second at 110 leaves a gap of 4.
    // Another button in this row would start at 214.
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
    // The action is captured by value because the handler outlives this constructor. The model is
    // looked up at the click, not here, so without one the click merely refreshes the form.
    btn->OnClick = [this, action](TObject*) {
      if (IModelOptionServices* model = OptionServicesOf(this)) action(model);
      UpdateControlStates();
    };
  };
  // The first argument true means set, and the second is the wanted state; UpdateControlStates
  // passes false first to ask only.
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

// The base runs first so that it records the table's values before the two assignments below
// change them. AutoDesReset shows the effect: it is declared checked, but with case management on
// the negation gives false and the box starts off.
void TGenOptions::FormCreate(TObject* Sender) {
  TOptionSetForm::FormCreate(Sender); // the designed values, for the revert buttons
  // Case management is always on in this system, so without the environment
  // options both start off, as they do with them.
  AutoDesReset->SetChecked(EnvOptionsForm ? !EnvOptionsForm->UseCaseMgmnTCheckFld->Checked()
                                          : false);
  // Takes the project default chosen in the environment options as the starting value;
  // EnvOptionsForm may be null, hence the fallback.
  CalcMapSFsinDPcases->SetChecked(EnvOptionsForm ? EnvOptionsForm->PD_CalcMapSFsinDPcases->Checked()
                                                 : false);
}

// The focused case and the model's inputs can change between two shows, so the derived texts are
// worked out again each time.
void TGenOptions::FormShow(TObject* Sender) {
  TOptionSetForm::FormShow(Sender);
  UpdateControlStates();
}

// Derives everything from the fields and the model and can be called at any time. Its model calls
// only ask, so a refresh does not switch inputs. Without a model the alternative station box is
// disabled and both status labels read as de-activated.
void TGenOptions::UpdateControlStates() {
  // Setting a check box in here can run a click handler that calls back into this method; the flag
  // turns such a nested call into a no-op.
  if (FUpdatingStates) return;
  FUpdatingStates = true;
  try {
    IModelOptionServices* model = OptionServicesOf(this);
    ShowAlternativeStation->SetEnabled(model && model->AltStationOutput());

    // Which series inputs the Input tab speaks of: those of the focused case,
    // hidden ones where no series case is focused or a case control runs.
    const bool caseControl = model && model->CaseControlActive();
    // These defaults give "(Hidden) Series Input Data", kept under case control whatever case is
    // focused. A steady state series case gives "Steady State Series Input Data", a transient case
    // "Transient Input Data". The buttons and the status label use the kind without the prefix.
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
    // Switching the reset off also restores its confirmation, so switching it on again starts with
    // the question asked. A user's cleared confirmation box is therefore lost once the reset is
    // turned off.
    if (!dpReset) DPresetConfirmCheckFld->SetChecked(true);

    // The answer is 0 for none active, 1 for all and anything else for a mixture; a missing model
    // counts as 0. With a transient case and a mixture the label reads "Transient input PARTLY
    // activated".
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
    // Same coding as above, but independent of the focused case.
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

    // Case control locks only the series buttons; the deterioration buttons are left as they are.
    ActivateAllSeriesInputBtn->SetEnabled(!caseControl);
    DeactivateAllSeriesInputBtn->SetEnabled(!caseControl);
  } catch (...) {
    // The flag must be cleared before the exception goes on, otherwise every later refresh would
    // return at once and the controls would stay stale.
    FUpdatingStates = false;
    throw;
  }
  FUpdatingStates = false;
}

void TGenOptions::OKbtnClick(TObject* Sender) {
  TOptionSetForm::OKbtnClick(Sender);
  // The base decides whether the input is accepted; with any other result the model must not be
  // told of a change.
  if (ModalResult() != mrOk) return;
  IModelOptionServices* model = OptionServicesOf(this);
  if (!model) return;
  // The model is asked only if the unit choice changed, since the second operand is skipped
  // otherwise. A cancel comes after the base has done its OK work and takes back just the closing
  // of the form.
  if (UnitSystemRGrpFld->HasChanged() && model->ModelUnitsChangedAction(Caption()) == mrCancel) {
    SetModalResult(mrNone); // back to the form
    return;
  }
  // Runs after each accepted OK with a model, also when the units stayed the same.
  model->SetStationLabels();
}

// The fields are restored first because the states depend on them: the confirmation box, for one,
// is enabled according to the restored reset box.
void TGenOptions::RevertAllBtnClick(TObject*) {
  ResetToCreateFormState(true);
  UpdateControlStates();
}
