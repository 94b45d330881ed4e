// Installation effects (see InstallEffects.h).
#include "source/components/InstallEffects.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"

// Turns the flight condition and engine-wide areas into two drag forces and adds them to the
// owning model's totals. The dialog is built from a table of declared inputs, and its check boxes
// and radio buttons choose where each quantity comes from. In each evaluation
// CalcModelGlobalParameterSums runs both drag calculations, which leave their results in SI member
// fields that OutputDataTo later reports. The coefficient maps exist only between FormCreate and
// FormDestroy, so the fields must be built and the maps created and initialised before an active
// drag is calculated. The control frames only borrow the maps.
ZOL_REGISTER_CLASS(TInstallEffectsForm, TZOLmodelcompform)

namespace {

// The cast is unchecked. It holds because the lambdas that use it sit in this class's own input
// table and so are run on a form of this class.
TInstallEffectsForm& Of(TFieldForm& F) {
  return static_cast<TInstallEffectsForm&>(F);
}

// Builds the map panel for either drag page. The form is passed as owner and the tab only as
// visual parent, so the caller keeps a plain pointer and must not delete the frame.
TMapControlFrame* MakeFrame(TFieldForm& F, TTabSheet* Tab, const char* Name) {
  auto* f = new TMapControlFrame(&F);
  f->SetName(Name);
  f->SetParent(Tab);
  f->SetBounds(8, 200, 400, 120);
  f->SetHelpContext(157000);
  // The coefficients are taken as the map gives them.
  f->NoMapScalingCheckFld->SetVisible(false);
  return f;
}

// A map embedded in the project is written under its node; a map that comes
// from a file has no node (one left from an earlier save is removed).
void WriteLocalMap(TXmlNode Node, TMap& Map, const char* Name, bool Local) {
  if (Local || Node.NodeByAttribute("TMap", "ID", Name)) Map.WriteMapToXml(Node, Name, Local);
}

constexpr const char* ActiveHint = "Uncheck to de-activate control";

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TInstallEffectsForm::Inputs[] = {
    // The spill drag.
    {ZOL_INPUT(TInstallEffectsForm, SpillTSheet), .Label = "Spillage Drag",
     .Parent = "PageControl1"},
    {ZOL_INPUT(TInstallEffectsForm, SpillDragActiveCheckFld), .Label = "Active", .Hint = ActiveHint,
     .Tag = 4, .Parent = "SpillTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, HighlightAreaGBox), .Label = "Highlight area specification A1",
     .Hint = "The highlight (intake entry) area A1 is the reference area", .Parent = "SpillTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, HighlightAreaRadioBtnFld1), .Label = "Area", .Tag = 4,
     .Parent = "HighlightAreaGBox", .Checked = true},
    {ZOL_INPUT(TInstallEffectsForm, HighlightAreaRadioBtnFld2), .Label = "Total inlet area",
     .Tag = 4, .Parent = "HighlightAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, HighlightAreaRadioBtnFld3), .Label = "Output parameter",
     .Tag = 4, .Parent = "HighlightAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, HighlightArea), .Label = "A1", .ParType = ptArea, .Max = 1e6,
     .Tag = 4, .Parent = "HighlightAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, SpillOutpParamComboBoxFld), .Tag = 4,
     .Parent = "HighlightAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, FreeStreamAreaGBox), .Label = "Free stream capture area A0",
     .Parent = "SpillTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, TotalFreeStreamAreaRBF1), .Label = "Total free stream area",
     .Tag = 4, .Parent = "FreeStreamAreaGBox", .Checked = true},
    {ZOL_INPUT(TInstallEffectsForm, TotalFreeStreamAreaRBF2), .Label = "Output parameter", .Tag = 4,
     .Parent = "FreeStreamAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, CaptureIntakeComboBoxFld), .Tag = 4,
     .Parent = "FreeStreamAreaGBox"},
    {.ID = "SpillCoeffMapControlFrame",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           // The lambda reads SpillTSheet when it runs, so the sheet must have been made by then;
           // keep this entry below the sheet's own entry in the table.
           Of(f).SpillCoeffMapControlFrame =
               MakeFrame(f, Of(f).SpillTSheet, "SpillCoeffMapControlFrame");
         }},
    // The afterbody drag.
    {ZOL_INPUT(TInstallEffectsForm, AftBodyTSheet), .Label = "Afterbody Drag",
     .Parent = "PageControl1"},
    {ZOL_INPUT(TInstallEffectsForm, AftBodyActiveCheckFld), .Label = "Active", .Hint = ActiveHint,
     .Tag = 4, .Parent = "AftBodyTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, NPRGBox), .Label = "Nozzle Pressure Ratio",
     .Parent = "AftBodyTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, NPRparamRadioBtnFld1), .Label = "Exhaust comp.", .Tag = 4,
     .Parent = "NPRGBox", .Checked = true},
    {ZOL_INPUT(TInstallEffectsForm, NPRparamRadioBtnFld2), .Label = "Outp. param.", .Tag = 4,
     .Parent = "NPRGBox"},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustNPRComboBoxFld), .Tag = 4, .Parent = "NPRGBox"},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustNPROutpParamComboBoxFld), .Tag = 4, .Parent = "NPRGBox"},
    {ZOL_INPUT(TInstallEffectsForm, RefArea), .Label = "Reference Area (S)",
     .Hint = "S is the area defined in:\r\nAfterbody Drag = Aft.Body coefficient*S*Dynamic "
             "Pressure ",
     .ParType = ptArea, .Tag = 4, .Parent = "AftBodyTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustAreaGBox), .Label = "Exhaust area specification",
     .Parent = "AftBodyTSheet", .Hidden = true},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustAreaRadioBtnFld1), .Label = "Area", .Tag = 4,
     .Parent = "ExhaustAreaGBox", .Checked = true},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustAreaRadioBtnFld2), .Label = "Aexit (total exaust area)",
     .Tag = 4, .Parent = "ExhaustAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustAreaRadioBtnFld3), .Label = "Outp. param.", .Tag = 4,
     .Parent = "ExhaustAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, ExhaustArea), .Label = "Aexit", .ParType = ptArea, .Max = 1e6,
     .Tag = 4, .Parent = "ExhaustAreaGBox"},
    {ZOL_INPUT(TInstallEffectsForm, AftBodyOutpParamComboBoxFld), .Tag = 4,
     .Parent = "ExhaustAreaGBox"},
    {.ID = "AftBodyCoeffMapControlFrame",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           // As with the spill frame, AftBodyTSheet has to exist before this runs.
           Of(f).AftBodyCoeffMapControlFrame =
               MakeFrame(f, Of(f).AftBodyTSheet, "AftBodyCoeffMapControlFrame");
         }},
    // The output checks.
    {ZOL_INPUT(TInstallEffectsForm, OSpillGBox), .Label = "Spillage", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, OSpillDrag), .Label = "Spillage Drag", .Parent = "OSpillGBox"},
    {ZOL_INPUT(TInstallEffectsForm, OSpillDragCoeff), .Label = "Spillage Drag Coefficient",
     .Parent = "OSpillGBox"},
    {ZOL_INPUT(TInstallEffectsForm, OHighlightArea), .Label = "Highlight Area",
     .Parent = "OSpillGBox", .Hidden = true},
    {ZOL_INPUT(TInstallEffectsForm, OFreeStreamArea), .Label = "Freestream Capture Area",
     .Parent = "OSpillGBox", .Hidden = true},
    {ZOL_INPUT(TInstallEffectsForm, OCaptureRatio), .Label = "Area Ratio", .Parent = "OSpillGBox",
     .Hidden = true},
    {ZOL_INPUT(TInstallEffectsForm, SpillMapParsCheckFld), .Label = "Spill Drag Map Params.",
     .Parent = "OSpillGBox", .Hidden = true},
    {ZOL_INPUT(TInstallEffectsForm, OAftbodyGBox), .Label = "Afterbody", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TInstallEffectsForm, OAftbodyDrag), .Label = "Afterbody Drag",
     .Parent = "OAftbodyGBox"},
    {ZOL_INPUT(TInstallEffectsForm, OCdAftBody), .Label = "Afterbody Drag Coefficient",
     .Parent = "OAftbodyGBox"},
    {ZOL_INPUT(TInstallEffectsForm, OAref), .Label = "Reference Area", .Parent = "OAftbodyGBox"},
    {ZOL_INPUT(TInstallEffectsForm, ONPR), .Label = "NPR", .Parent = "OAftbodyGBox",
     .Hidden = true},
    {ZOL_INPUT(TInstallEffectsForm, AftbMapParsCheckFld), .Label = "Aftb. Drag Map Params.",
     .Parent = "OAftbodyGBox", .Hidden = true},
};
ZOL_DECLARED_INPUTS_OF(TInstallEffectsForm)

ZOL_DECLARED_PROPERTY_TABLE(TInstallEffectsForm, TZOLmodelcompform)

// ---- construction ----------------------------------------------------------------------------

TInstallEffectsForm::TInstallEffectsForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetName("InstallEffectsForm");
  SetCaption("Installation Effects");
  SetHelpContext(151000);
  CompName->SetText("InstallEffects");
  // Fills the field pointers declared in the header. Every access to a declared field, such as the
  // handlers below, must come after this call, because the pointers are null until then.
  BuildInputs(DeclaredInputs());
  // Neither the model option nor design inputs: both pages are the drags'.
  General->SetTabVisible(false);
  Design->SetTabVisible(false);
  // The guard makes changes to a hidden form, for instance fields set by code, skip the refresh.
  // Nothing is lost, because FormShow ends with the same InitializeControlStates call.
  auto refresh = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  // Each of these controls decides which other fields are enabled, so all of them share the one
  // handler. A new source choice has to be added to these lists too, or its fields stay in their
  // old state until the next refresh.
  for (TCheckFld* c : {SpillDragActiveCheckFld, AftBodyActiveCheckFld})
    c->OnClick = refresh;
  for (TRadioBtnFld* r :
       {HighlightAreaRadioBtnFld1, HighlightAreaRadioBtnFld2, HighlightAreaRadioBtnFld3,
        TotalFreeStreamAreaRBF1, TotalFreeStreamAreaRBF2, NPRparamRadioBtnFld1,
        NPRparamRadioBtnFld2, ExhaustAreaRadioBtnFld1, ExhaustAreaRadioBtnFld2,
        ExhaustAreaRadioBtnFld3})
    r->OnClick = refresh;
  // Ticking this box also ticks the outputs a user needs to locate the operating point in the
  // spill map. Clearing it only unlocks the capture ratio box again; the ticks it set stay.
  SpillMapParsCheckFld->OnClick = [this](TObject*) {
    // The map's arguments: the capture ratio and the flight Mach number.
    if (SpillMapParsCheckFld->Checked()) {
      OCaptureRatio->SetChecked(true);
      // The Mach output belongs to the flight conditions component and is looked up by its
      // component name. If there is no model, no such form or no check box called Omach, the step
      // is skipped without a message.
      if (OwningModelForm)
        if (auto* fc = dynamic_cast<TFieldForm*>(OwningModelForm->FlightConditions))
          if (auto* m = dynamic_cast<TCheckFld*>(fc->FindComponent("Omach"))) m->SetChecked(true);
    }
    // While the map parameters are wanted, the ratio's own box is locked so that it cannot be
    // cleared separately.
    OCaptureRatio->SetEnabled(!SpillMapParsCheckFld->Checked());
  };
}

// C++ destroys the unique_ptr members after this body but before the base class part, so frames
// that live as long as their owner would otherwise hold dangling map pointers for a while. The
// null tests cover a form whose frames were not built.
TInstallEffectsForm::~TInstallEffectsForm() {
  // The frames refer to the maps.
  if (SpillCoeffMapControlFrame) SpillCoeffMapControlFrame->Map = nullptr;
  if (AftBodyCoeffMapControlFrame) AftBodyCoeffMapControlFrame->Map = nullptr;
}

// The maps are created here and not in the constructor; each takes its file name from the frame,
// which BuildInputs has already made. Methods that can run outside the span from here to
// FormDestroy test the map pointers first.
void TInstallEffectsForm::FormCreate(TObject* Sender) {
  TZOLmodelcompform::FormCreate(Sender);
  SpillCoeffMap = std::make_unique<TMap2in_1out>(
      mtSpillCoeffs, this, std::vector<std::string>{"Spillcoeffs"},
      SpillCoeffMapControlFrame->MapFileNameFld->Text(), "Spill Coefficient Map");
  SpillCoeffMap->Description = "Spill Coefficient Map";
  AftBodyCoeffMap = std::make_unique<TMap2in_1out>(
      mtAftBodyCoeffs, this, std::vector<std::string>{"Aftbodycoeffs"},
      AftBodyCoeffMapControlFrame->MapFileNameFld->Text(), "Afterbody Coefficient Map");
  AftBodyCoeffMap->Description = "Afterbody Coefficient Map";
  // The form keeps ownership through its unique_ptr members; the frames get raw pointers that
  // FormDestroy and the destructor must clear.
  SpillCoeffMapControlFrame->Map = SpillCoeffMap.get();
  AftBodyCoeffMapControlFrame->Map = AftBodyCoeffMap.get();
  // The coefficients have no design point to mark in their graphs.
  SpillCoeffMap->ShowDesignPointShape(false);
  AftBodyCoeffMap->ShowDesignPointShape(false);
  // The drags feed the installed thrust alone, no equation.
  SpillCoeffMap->HoldsTheState = AftBodyCoeffMap->HoldsTheState = false;
}

// Order matters: first the frames let go of the maps, then the maps are freed, and the base class
// is torn down last.
void TInstallEffectsForm::FormDestroy(TObject* Sender) {
  SpillCoeffMapControlFrame->Map = nullptr;
  AftBodyCoeffMapControlFrame->Map = nullptr;
  SpillCoeffMap.reset();
  AftBodyCoeffMap.reset();
  TZOLmodelcompform::FormDestroy(Sender);
}

void TInstallEffectsForm::FormShow(TObject* Sender) {
  TZOLmodelcompform::FormShow(Sender);
  const bool cfgOnly = true;
  // The labels and parameter types run column argument, row argument, result, and the two unused
  // places are blank. They must keep the order in which CalcSpillDrag passes its arguments to
  // Out1: area ratio first, Mach number second.
  SpillCoeffMapControlFrame->InitializeMapControlFrame(
      this, SpillCoeffMap.get(), {"", "", "", "", ""},
      {"Aerea Ratio", "Mach nr.", "Spill Drag Coeff.", "", ""}, "Spill Drag Map",
      {ptRatio, ptRatio, ptRatio, ptNone, ptNone}, nullptr, nullptr, cfgOnly, true);
  // The afterbody map's column argument is the flight Mach number, its row
  // argument the nozzle pressure ratio: the names follow that order.
  AftBodyCoeffMapControlFrame->InitializeMapControlFrame(
      this, AftBodyCoeffMap.get(), {"", "", "", "", ""},
      {"Mach nr.", "Nozzle Pressure Ratio", "Aft Drag Coeff.", "", ""}, "Afterbody Drag Map",
      {ptRatio, ptRatio, ptRatio, ptNone, ptNone}, nullptr, nullptr, cfgOnly, true);
  // Comes last because it enables or disables the frames that were just set up.
  InitializeControlStates();
}

// ---- control states -------------------------------------------------------------------------

void TInstallEffectsForm::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  if (OwningModelForm)
    for (TComboBoxFld* c : {SpillOutpParamComboBoxFld, CaptureIntakeComboBoxFld,
                            ExhaustNPROutpParamComboBoxFld, AftBodyOutpParamComboBoxFld}) {
      // The chosen name is saved before the list is refilled and put back afterwards, so the
      // selection survives the refill even if the model no longer has a parameter of that name.
      // Such a name is then reported by ReadOutputParameter during the calculation.
      const std::string text = c->Text();
      OwningModelForm->OutputParameterArray.FillOutpParComboBoxFld(c);
      c->SetText(text);
    }
  // A field is enabled only if its drag is active and its own radio button is chosen. With the
  // spill drag active and the third highlight button set, for example, SpillOutpParamComboBoxFld
  // is enabled and HighlightArea is not; with the drag inactive both are disabled.
  const bool spill = SpillDragActiveCheckFld->Checked();
  const bool aft = AftBodyActiveCheckFld->Checked();
  HighlightAreaGBox->SetEnabled(spill);
  FreeStreamAreaGBox->SetEnabled(spill);
  HighlightArea->SetEnabled(spill && HighlightAreaRadioBtnFld1->Checked());
  SpillOutpParamComboBoxFld->SetEnabled(spill && HighlightAreaRadioBtnFld3->Checked());
  CaptureIntakeComboBoxFld->SetEnabled(spill && TotalFreeStreamAreaRBF2->Checked());
  ExhaustAreaGBox->SetEnabled(aft);
  NPRGBox->SetEnabled(aft);
  RefArea->SetEnabled(aft);
  ExhaustNPRComboBoxFld->SetEnabled(aft && NPRparamRadioBtnFld1->Checked());
  ExhaustNPROutpParamComboBoxFld->SetEnabled(aft && NPRparamRadioBtnFld2->Checked());
  InitializeMapControls();
  // Same save and restore as for the output parameter lists, here around a refill with the model's
  // exhaust nozzles.
  const std::string nozzle = ExhaustNPRComboBoxFld->Text();
  SetComboBoxList_with_CnameList_and_class(ExhaustNPRComboBoxFld, "TExhNozzleForm", true, false,
                                           false, true);
  ExhaustNPRComboBoxFld->SetText(nozzle);
}

// Also called from InitializeControlStates, so a click on an Active box reaches the frames at
// once.
void TInstallEffectsForm::InitializeMapControls() {
  TZOLmodelcompform::InitializeMapControls();
  const bool spill = SpillDragActiveCheckFld->Checked();
  const bool aft = AftBodyActiveCheckFld->Checked();
  SpillCoeffMapControlFrame->EnableDisableMapControl(spill);
  SpillCoeffMapControlFrame->SetInterpolationOptionEnabled(spill);
  AftBodyCoeffMapControlFrame->EnableDisableMapControl(aft);
  AftBodyCoeffMapControlFrame->SetInterpolationOptionEnabled(aft);
}

// Only maps of active drags are initialised, so an inactive drag with no map chosen does not stop
// the model. If the base class fails, neither map is tried.
bool TInstallEffectsForm::InitMaps() {
  if (!TZOLmodelcompform::InitMaps()) return false;
  // In both steps the InitMap call stands to the left of "&& ok", so the afterbody map is
  // initialised even when the spill map has failed. Swapping the operands would skip it.
  bool ok = true;
  if (SpillDragActiveCheckFld->Checked())
    ok = SpillCoeffMapControlFrame->InitMap(this, SpillCoeffMap.get()) && ok;
  if (AftBodyActiveCheckFld->Checked())
    ok = AftBodyCoeffMapControlFrame->InitMap(this, AftBodyCoeffMap.get()) && ok;
  return ok;
}

// ---- the drags ------------------------------------------------------------------------------

bool TInstallEffectsForm::Fail(const std::string& Msg) {
  // Always returns false, so that a calculation can show its message and give up in one return
  // statement.
  CompMessageDlg(Msg, mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// Value is written only on success; after a failure it still holds what the caller had in it.
bool TInstallEffectsForm::ReadOutputParameter(TComboBoxFld* Combo, const char* NotSetMsg,
                                              double& Value) {
  const std::string name = Combo->Text();
  if (name.empty()) return Fail(NotSetMsg);
  // A missing model gives the same index, -1, as an unknown name, so the test below also guards
  // the use of OwningModelForm after it.
  const int32_t i = OwningModelForm
                        ? OwningModelForm->OutputParameterArray.GetOutputParameterArrayIndex(name)
                        : -1;
  if (i < 0) return Fail(Format("Output parameter %s not found", {name}));
  // The array holds display units; the drags are computed in SI.
  const TOutputParameter& p = OwningModelForm->OutputParameterArray[i];
  // Scale is the size of one display unit in SI. With a Scale of 0.5, for instance, a displayed 10
  // becomes 5.
  Value = p.Value * p.Scale;
  return true;
}

double TInstallEffectsForm::FlightMach() const {
  const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
  return a ? a->Mach : 0.0;
}

// Without ambient conditions the result is 0, which makes the drags 0 instead of failing the
// evaluation.
double TInstallEffectsForm::FlightDynamicPressure() const {
  const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
  if (!a) return 0;
  // Ambient conditions that carry no composition are treated as standard air, since the dynamic
  // pressure depends on the gas.
  const TGasComposition& c = CompositionEmpty(a->Composition) ? StdAirComposition : a->Composition;
  return DynamicPressure(c, a->Mach, {a->Ts, a->Ps});
}

// Settles A1, then A0, then their ratio, reads the coefficient and only then forms the force.
// Returns false after a problem has stopped the calculation; an inactive drag counts as success.
bool TInstallEffectsForm::CalcSpillDrag() {
  // Cleared first, so that an inactive drag or an early return contributes 0 and not the force of
  // the previous point. The coefficient, areas and ratio are not cleared and can still hold
  // earlier values.
  SpillDrag = 0;
  if (!SpillDragActiveCheckFld->Checked()) return true;
  TCalcContext* m = OwningModelForm;
  if (HighlightAreaRadioBtnFld2->Checked()) {
    // The total is read as it stands, so the inlets must have added their areas before this runs.
    // Without a model the area becomes 0 and is refused by the check below.
    HighlightAreaUsed = m ? m->A1total : 0.0;
  } else if (HighlightAreaRadioBtnFld3->Checked()) {
    if (!ReadOutputParameter(SpillOutpParamComboBoxFld,
                             "Highlight Area \"output parameter\" has not been set!",
                             HighlightAreaUsed))
      return false;
  } else {
    HighlightAreaUsed = Val(HighlightArea);
  }
  if (TotalFreeStreamAreaRBF1->Checked()) {
    A0 = m ? m->A0total : 0.0;
  } else if (!ReadOutputParameter(CaptureIntakeComboBoxFld,
                                  "Free stream capture area \"output parameter\" has not been set!",
                                  A0)) {
    return false;
  }
  // Written as a negated comparison so that a NaN area is refused along with zero, tiny and
  // negative ones. It has to precede the division.
  if (!(HighlightAreaUsed >= 1e-14)) return Fail("Highlight area has not been set!");
  CaptureRatio = A0 / HighlightAreaUsed;
  // An infinite ratio (no highlight area to speak of) gives no drag.
  if (std::isinf(CaptureRatio) && CaptureRatio > 0) return true;
  // The ratio is the column argument and the Mach number the row argument; swapping them would
  // read the wrong point of the map without any error.
  if (!SpillCoeffMap->Out1(CaptureRatio, FlightMach(), IDstr() + " Spill Coeff. Map", CdSpill))
    return false;
  // With A1 = 0.5 m2 and A0 = 0.4 m2 the map is read at a ratio of 0.8; if it gives 0.1 and the
  // dynamic pressure is 20000 Pa, the drag is 0.5 * 0.1 * 20000 = 1000 N.
  SpillDrag = HighlightAreaUsed * CdSpill * FlightDynamicPressure();
  return true;
}

// Reads NPR from the member field, so CalcAftBodyDrag must set that first. Being virtual, it lets
// a derived class get CdAftBody another way while the rest of the drag calculation stays. The Mach
// number is the column argument here, whereas in the spill map it is the row argument.
bool TInstallEffectsForm::CalcAftBodyCoeff() {
  return AftBodyCoeffMap->Out1(FlightMach(), NPR, IDstr() + " Afterbody Coeff Map", CdAftBody);
}

// Finds the nozzle pressure ratio, has CalcAftBodyCoeff turn it into CdAftBody and multiplies out
// the force. As with the spill drag, the result is zeroed first and an inactive drag returns true.
bool TInstallEffectsForm::CalcAftBodyDrag() {
  AftBodyDrag = 0;
  if (!AftBodyActiveCheckFld->Checked()) return true;
  TCalcContext* m = OwningModelForm;
  if (ExhaustAreaRadioBtnFld2->Checked()) {
    ExhaustArea->SetValue(m ? m->Aexittotal : 0.0);
  } else if (ExhaustAreaRadioBtnFld3->Checked()) {
    double a = 0;
    if (!ReadOutputParameter(AftBodyOutpParamComboBoxFld,
                             "Exhaust Area \"output parameter\" has not been set!", a))
      return false;
    ExhaustArea->SetValue(a);
  }
  if (NPRparamRadioBtnFld1->Checked()) {
    const std::string name = Trim(ExhaustNPRComboBoxFld->Text());
    // A blank name keeps the last ratio.
    if (!name.empty()) {
      // The cast gives null for an unknown name as well as for a component that is not an exhaust
      // nozzle, and a missing model ends in null too, so one message serves all three cases.
      auto* n = m ? dynamic_cast<TExhNozzleForm*>(m->FindZOLcompform(name)) : nullptr;
      if (!n) return Fail("Cannot find exhaust component: " + ExhaustNPRComboBoxFld->Text());
      const TAmbConditions* a = ModelAmbConditions(m);
      // A nozzle total pressure of 300000 Pa over an ambient 100000 Pa gives 3. Without a positive
      // ambient pressure the ratio is set to 0, which avoids the division, and the map is then
      // read at 0.
      NPR = a && a->Ps > 0 ? n->Out1.Pt / a->Ps : 0.0;
    }
  } else if (!ReadOutputParameter(ExhaustNPROutpParamComboBoxFld,
                                  "Nozzle Pressure Ratio \"output parameter\" has not been set!",
                                  NPR)) {
    return false;
  }
  // Must follow the choice of NPR above and precede the product below, which uses the CdAftBody
  // set by this call.
  if (!CalcAftBodyCoeff()) return false;
  AftBodyDrag = Val(RefArea) * CdAftBody * FlightDynamicPressure();
  return true;
}

// Both drags are worked out before either is added, so a failure in the afterbody part does not
// leave the spill drag alone in the totals.
bool TInstallEffectsForm::CalcModelGlobalParameterSums(TCalcMode Mode) {
  if (!TZOLmodelcompform::CalcModelGlobalParameterSums(Mode)) return false;
  if (!CalcSpillDrag() || !CalcAftBodyDrag()) return false;
  if (TCalcContext* m = OwningModelForm) {
    // Added and not assigned, so that several components of this kind in one model sum up.
    m->TotalDSpill += SpillDrag;
    m->TotalDAftbody += AftBodyDrag;
  }
  return true;
}

// ---- outputs --------------------------------------------------------------------------------

void TInstallEffectsForm::OutputDataTo(TOutputTarget T) {
  TZOLmodelcompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  // The results go out through the model, so a form without one has nothing further to do.
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  // Ties each output check box to the name, value and parameter type it reports. Values are in SI,
  // and the type and unit system are passed along with them. A new output needs a row here as well
  // as its check box in Inputs.
  const struct {
    TCheckFld* Check;
    const char* Name;
    double Value;
    TParType Type;
  } outputs[] = {
      {OSpillDrag, "DSpill", SpillDrag, ptForce},
      {OSpillDragCoeff, "CdSpill", CdSpill, ptRatio},
      {OHighlightArea, "Ahl", HighlightAreaUsed, ptArea},
      {OFreeStreamArea, "A0", A0, ptArea},
      {OCaptureRatio, "CaptureRatio", CaptureRatio, ptRatio},
      {OAftbodyDrag, "DAftbody", AftBodyDrag, ptForce},
      {OCdAftBody, "CdAftbody", CdAftBody, ptRatio},
      {OAref, "Aref", Val(RefArea), ptArea},
      {ONPR, "NPR", NPR, ptRatio},
  };
  // The component's parameter ID is appended to each name, which tells the outputs of several such
  // components apart: with an ID of "3" the spill drag becomes "DSpill3".
  for (const auto& o : outputs)
    if (o.Check->Checked()) m->AddToOutput(this, T, o.Name + id, o.Value, o.Type, us);
}

// ---- the project document -------------------------------------------------------------------

void TInstallEffectsForm::WriteAftEndDragMapsToXML(TXmlNode ParentXmlNode) {
  // A separate virtual step, so that a derived class can change how the afterbody map is stored
  // without touching the spill map. The map is tested because it does not exist outside FormCreate
  // to FormDestroy.
  if (AftBodyCoeffMap)
    WriteLocalMap(ParentXmlNode, *AftBodyCoeffMap, "AftBodyCoeffMap",
                  AftBodyCoeffMapControlFrame->IsLocal());
}

void TInstallEffectsForm::CustomWriteToXML(TXmlNode Node) {
  TZOLmodelcompform::CustomWriteToXML(Node);
  if (!Node) return;
  if (SpillCoeffMap)
    WriteLocalMap(Node, *SpillCoeffMap, "SpillCoeffMap", SpillCoeffMapControlFrame->IsLocal());
  WriteAftEndDragMapsToXML(Node);
}

// Only embedded maps are read from the node; a map taken from a file is left to InitMaps. The
// names given here must equal those used in writing, or a saved map would not be found again.
void TInstallEffectsForm::CustomReadFromXML(TXmlNode Node) {
  TZOLmodelcompform::CustomReadFromXML(Node);
  if (!Node) return;
  if (SpillCoeffMap && SpillCoeffMapControlFrame->IsLocal())
    ReadLocalMapFromXml(SpillCoeffMap.get(), Node, "SpillCoeffMap");
  if (AftBodyCoeffMap && AftBodyCoeffMapControlFrame->IsLocal())
    ReadLocalMapFromXml(AftBodyCoeffMap.get(), Node, "AftBodyCoeffMap");
}

// ---- the dialog -----------------------------------------------------------------------------

void TInstallEffectsForm::OKbtnClick(TObject* Sender) {
  TZOLmodelcompform::OKbtnClick(Sender);
  // The base class has already refused the input, so no further messages are added.
  if (ModalResult() == mrNone) return;
  // An active afterbody drag with no reference area would come out as zero without any message in
  // the calculation, so it is stopped here. Setting mrNone keeps the dialog open.
  if (AftBodyActiveCheckFld->Checked() && Val(RefArea) < 1e-14) {
    MessageDlg("The reference area for afterbody drag\r\ncalculations has not been set!", mtWarning,
               TMsgDlgButtons{mbOK}, 0);
    SetModalResult(mrNone);
    return;
  }
  // Only a typed area can be judged now; an output parameter gets its value in a calculation,
  // where CalcSpillDrag checks it.
  if (SpillDragActiveCheckFld->Checked() && HighlightAreaRadioBtnFld1->Checked() &&
      Val(HighlightArea) < 1e-14) {
    MessageDlg("Highlight area cannot be zero!", mtError, TMsgDlgButtons{mbOK}, 0);
    SetModalResult(mrNone);
    return;
  }
  // Merely a warning: the dialog may still close, since the inlets can be filled in later. One
  // inlet with an entry area above 1e-14 is enough to suppress it.
  if (HighlightAreaRadioBtnFld2->Checked() && OwningModelForm) {
    bool anyArea = false;
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks())
      if (auto* i = b ? dynamic_cast<TInlet*>(b->Compform) : nullptr)
        anyArea = anyArea || Val(i->Ainletfront) > 1e-14;
    if (!anyArea)
      MessageDlg("Intake entry (highlight) area cannot be zero in inlet(s)!\r\n\r\nPlease be sure "
                 "to specify inlet entry area in inlet component(s).",
                 mtWarning, TMsgDlgButtons{mbOK}, 0);
  }
  // Done after the checks, so that refused input does not reach the model's map data. If saving
  // the spill map fails, the afterbody map is not tried, and the dialog stays open.
  if (!SpillCoeffMapControlFrame->SaveMapDataToModel() ||
      !AftBodyCoeffMapControlFrame->SaveMapDataToModel())
    SetModalResult(mrNone);
}

void TInstallEffectsForm::CancelbtnClick(TObject* Sender) {
  TZOLmodelcompform::CancelbtnClick(Sender);
  // Undoes map changes made in the frames. A failed revert keeps the dialog open, and a failure on
  // the spill map leaves the afterbody map unreverted until the next attempt.
  if (!SpillCoeffMapControlFrame->RevertMapDataFromModel() ||
      !AftBodyCoeffMapControlFrame->RevertMapDataFromModel())
    SetModalResult(mrNone);
}
