// The pressure vessel (see PVessel.h).
#include "source/components/PVessel.h"

#include <initializer_list>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"

// Feeds a gas path with air at rest by keeping the inlet's form and calculation and replacing its
// entry state. GetInputConditionsFromLinkedComponents fills In1 from the vessel's own fields or
// from the linked control, and Calc copies that state to Out1 once the inherited calculation has
// succeeded. The selected ModelOpt item drives both the source of the values and the visibility of
// the control link, so form and calculation follow the same choice.
ZOL_REGISTER_CLASS(TPVesselForm, TInlet)

const TInputDecl TPVesselForm::Inputs[] = {
    {ZOL_INPUT(TPVesselForm, Pvesseldes), .Label = "P vessel", .ParType = ptPress, .Max = 1e9,
     .Tag = 11, .Parent = "Design", .Prop = "__Pdes", .Write = pwClamp},
    {ZOL_INPUT(TPVesselForm, Tvesseldes), .Label = "T vessel", .ParType = ptTemp, .Default = 288.15,
     .Max = 1e9, .Tag = 11, .Parent = "Design", .Prop = "__Tdes", .Write = pwClamp},
    // What the inlet's entry station field holds here.
    {ZOL_INPUT(TPVesselForm, EntryStationLabel), .Label = "station number in vessel",
     .Parent = "General"},
};
ZOL_DECLARED_INPUTS_OF(TPVesselForm)

ZOL_DECLARED_PROPERTY_TABLE(TPVesselForm, TInlet)

TPVesselForm::TPVesselForm(TComponent* AOwner) : TInlet(AOwner) {
  SetName("PVesselForm");
  SetCaption("Pressure Vessel");
  SetHelpContext(108000);
  CompName->SetText("Pressure vessel");
  ID->SetText("pv");
  // The item order is fixed by UsesControl, which takes index 1 to mean the control component.
  ModelOpt->Items()->Clear();
  ModelOpt->Items()->Add("Constant user specified pressure and temperature");
  ModelOpt->Items()->Add("Use pressure and temperature control component");
  ModelOpt->SetItemIndex(0);
  BuildInputs(DeclaredInputs());
  InletNr->SetHint(
      "Vessel number for defining calculation\r\norder in case of multiple vessels in\r\n"
      "a model configuration.\r\nGas path starting with Vessel with \r\nlowest nr. is "
      "calculated first.\r\nIn case 2 Vessels with equal nrs. exists,\r\nVessel with "
      "lowest exit station nr. takes\r\nprecedence.");
  InletNr->SetShowHint(true);
  // What an inlet has and a vessel at rest has not.
  for (TControl* c :
       std::initializer_list<TControl*>{RRuser, RRdes, Ainletfront, AmbientGBox, SetToMilStdBtn,
                                        Owin, Owcin, OA0, OCaptureRatio, Omappars, Omapscalefact})
    c->SetVisible(false);
  for (TTabSheet* t : {MapTSheet, GasDynTSheet, HeatSinkTSheet})
    t->SetTabVisible(false);
  // The handler runs the inherited click first, then updates the link even while the form is
  // hidden; the field states are refreshed only on a visible form.
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    ShowControlLink();
    if (Visible()) InitializeControlStates();
  };
}

void TPVesselForm::FormCreate(TObject* Sender) {
  TInlet::FormCreate(Sender);
  MapTSheet->SetTabVisible(false);
}

bool TPVesselForm::UsesControl() const {
  return ModelOpt->ItemIndex() == 1;
}

// Follows the control link from the block to the form at its other end; a missing block, an empty
// link or a form of another class all give nullptr.
TZOLcompform* TPVesselForm::PressTempControl() const {
  TZOLcomp* b = Block();
  TZOLcompform* ctrl = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
  return ctrl && ctrl->InheritsFrom("TPressTempctrlForm") ? ctrl : nullptr;
}

void TPVesselForm::ShowControlLink() {
  TZOLcomp* b = Block();
  TZOLLink* l = b ? b->GetLink(ltCtrlin) : nullptr;
  // A link that already has the wanted visibility is left alone, so a repeated call does not
  // relink the model.
  if (!l || l->Visible() == UsesControl()) return;
  l->SetVisible(UsesControl());
  if (OwningModelForm && !OwningModelForm->LoadingProject) OwningModelForm->TryAlllinks();
}

void TPVesselForm::InitializeControlStates() {
  TInlet::InitializeControlStates();
  ShowControlLink();
}

void TPVesselForm::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  // The design values are the fallback: they stand when no suitable control is linked or when
  // either of its two fields is not found, so pressure and temperature never come from different
  // sources.
  double P = Val(Pvesseldes), T = Val(Tvesseldes);
  // In a design point (or design series) the vessel holds its design state,
  // whatever the control says.
  if (UsesControl() && Mode > cmDesSeries)
    if (TZOLcompform* c = PressTempControl()) {
      auto* p = dynamic_cast<TNumFld*>(c->FindComponent("Input1"));
      auto* t = dynamic_cast<TNumFld*>(c->FindComponent("Input2"));
      if (p && t) {
        P = Val(p);
        T = Val(t);
      }
    }
  // Without motion static and total values coincide. Composition and Tt must be in place before
  // GetH and GetCp read them, and the state must be filled before the correction factors are set.
  In1.Ps = In1.Pt = P;
  In1.Ts = In1.Tt = T;
  In1.Mach = 0;
  In1.V = 0;
  In1.Composition = StdAirComposition;
  In1.H = GetH(In1.Composition, In1.Tt);
  In1.Cp = GetCp(In1.Composition, In1.Tt);
  In1.FARat = 0;
  SetCorrectionFactors(In1, RealGasCorrection());
}

bool TPVesselForm::Calc(TCalcMode Mode) {
  if (!TInlet::Calc(Mode)) return false;
  // No loss: the vessel's state leaves as it is, with the flow of the state.
  Out1 = In1;
  return true;
}

bool TPVesselForm::CheckComponent(TCalcMode Mode) {
  if (!TInlet::CheckComponent(Mode)) return false;
  // A vessel without pressure (its default) or temperature has no gas state.
  if (!(Val(Pvesseldes) > 0) || !(Val(Tvesseldes) > 0)) {
    // The negated comparisons also catch NaN. The design fields are tested under control too,
    // because they remain the fallback.
    CompMessageDlg("Vessel pressure and temperature must be larger than 0 in " + IDstr(), mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, 85201);
    return false;
  }
  return true;
}

void TPVesselForm::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  TEditToLines(Lines, "Vessel pressure", "Pvesseldes", Pvesseldes);
  TEditToLines(Lines, "Vessel temperature", "Tvesseldes", Tvesseldes);
  TEditToLines(Lines, "Mass flow", "Wdes", Wdes);
  Lines->Add(RuleLine('-'));
}

// Overridden empty, so that no map section of the inlet reaches the report.
void TPVesselForm::MapDataToLines(TStrings*) {}

void TPVesselForm::UpdateMilStdOptionCaption() {}
