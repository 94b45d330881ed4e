/*
 * Gives the solver three quantities to hold: a shaft speed, the net thrust and a quotient of two
 * pressure outputs. Each class supplies GetModelValue and the set-up of its fields; the equation
 * base takes the difference between that value and Input1 as the residual, and at the design point
 * records the value as the design value. The shared constructor hides the design tab and passes
 * scheduled numbers on to Input1, so a schedule and the user feed the same field. The speed
 * control also checks its shaft in each pass before the base may form an error from it.
 */
#include "source/controls/EngineEqCtrls.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TEngineEqCtrlForm, TEqCtrlForm)
ZOL_REGISTER_CLASS(TRotorSpeedCtrlForm, TEngineEqCtrlForm)
ZOL_REGISTER_CLASS(TThrustCtrlForm, TEngineEqCtrlForm)
ZOL_REGISTER_CLASS(TEPRCtrlForm, TEngineEqCtrlForm)

namespace {

constexpr int32_t ShaftMissingHelpCtx = 86102;
constexpr const char* Superseded = "the generic equation schedule components.";

void SetupInput(TNumFld* F, const char* Label, TParType ParType, int32_t Decimals) {
  F->EditLabel()->SetCaption(Label);
  F->SetParType(ParType);
  F->SetNumericType(ntParType);
  F->SetDecimals(Decimals);
}

} // namespace

// ---- common ------------------------------------------------------------------------------

TEngineEqCtrlForm::TEngineEqCtrlForm(TComponent* AOwner) : TEqCtrlForm(AOwner) {
  // The design value is the model value at the design point.
  Design->SetTabVisible(false);
  Oinput1cmd->SetVisible(true);
  // A value scheduled from outside is the input at once.
  ScheduleValue->OnChange = [this](TObject*) {
    // A schedule field without a value reads as NaN, and the base clears it that way at the start
    // of a run. Skipping NaN keeps the last number in Input1; copied, it would turn the residual
    // into NaN.
    const double v = static_cast<double>(ScheduleValue->Value());
    if (!std::isnan(v)) Input1->SetValue(v);
  };
}

void TEngineEqCtrlForm::FormCreate(TObject* Sender) {
  TEqCtrlForm::FormCreate(Sender);
  DeprecatedCompString = Superseded;
}

// ---- rotor speed -------------------------------------------------------------------------

const TInputDecl TRotorSpeedCtrlForm::Inputs[] = {
    {ZOL_INPUT(TRotorSpeedCtrlForm, ShaftID), .Label = "shaft nr./suffix", .Parent = "General",
     .Text = "", .Bounds = {8, 100, 60, 21}},
};
ZOL_DECLARED_INPUTS_OF(TRotorSpeedCtrlForm)

TRotorSpeedCtrlForm::TRotorSpeedCtrlForm(TComponent* AOwner) : TEngineEqCtrlForm(AOwner) {
  SetCaption("Rotor Speed Control");
  SetHelpContext(119000);
  BuildInputs(DeclaredInputs());
  CompName->SetText("RotorSpeedCtrl");
  ID->SetText("rsc");
  Input1_Name = "N%";
  ShaftID->SetMaxLength(3);
  SetupInput(Input1, "N", ptNrpm, 0);
  // These limits serve rpm and per cent alike, because InitializeControlStates changes only the
  // ParType when the unit changes, not the range.
  Input1->SetMin(-1e9);
  Input1->SetMax(1e9);
  ModelOpt->SetCaption("Unit");
  ModelOpt->Items()->Clear();
  // The order of the items is fixed by the code: GetModelValue switches on index 1 and 2 and
  // InitializeControlStates on 0 and 2, so another unit can only be added at the end.
  for (const char* item :
       {"RPM                (N)", "%                     (N%)", "% corrected     (Nc%)"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetVisible(true);
  Oinput1->SetCaption("Rotor speed N");
  Oinput1cmd->SetCaption("Commanded N (no 1st order lag)");
}

void TRotorSpeedCtrlForm::FormCreate(TObject* Sender) {
  TEngineEqCtrlForm::FormCreate(Sender);
  Input1_Name = "N%";
  Shaft = nullptr;
}

// Looks the trimmed ID up again at each call and overwrites Shaft, with null when there is no
// model or the ID is blank. A changed ID or set of shafts therefore takes effect at the next pass.
TShaft* TRotorSpeedCtrlForm::FindShaft() {
  const std::string id = Trim(ShaftID->Text());
  Shaft = OwningModelForm && !id.empty() ? OwningModelForm->Dynamics.GetShaftbyID(id) : nullptr;
  return Shaft;
}

double TRotorSpeedCtrlForm::GetModelValue() {
  if (!ActiveCheckFld->Checked() || !OwningModelForm || OwningModelForm->CalcMode == cmNone)
    return 0;
  if (!FindShaft()) return 0;
  // FindShaft has just succeeded, so Shaft is not null here. The three values are on different
  // scales, which is why InitializeControlStates has to give Input1 the matching ParType.
  switch (ModelOpt->ItemIndex()) {
  case 1:
    return Shaft->Nperc;
  case 2:
    return Shaft->Ncperc;
  default:
    return Shaft->Nt;
  }
}

bool TRotorSpeedCtrlForm::CalcListEnd(TCalcMode Mode) {
  // A speed read as 0 would leave the solver an error that no state meets;
  // the pass fails instead, once per point.
  if (ActiveCheckFld->Checked() && OwningModelForm && Mode != cmNone && !FindShaft()) {
    const std::string id = Trim(ShaftID->Text());
    // A blank field and an ID that names no shaft get different texts; only the second can quote
    // the ID.
    MessageDlg(id.empty() ? RotorSpeedNoShaftIDMsg + IDstr()
                          : Format(RotorSpeedShaftMissingMsg, {id, IDstr()}),
               mtError, TMsgDlgButtons{mbOK, mbHelp}, ShaftMissingHelpCtx);
    return false;
  }
  // From here the base may call GetModelValue: in a design pass to record the design speed, off
  // design to form the error.
  return TEngineEqCtrlForm::CalcListEnd(Mode);
}

void TRotorSpeedCtrlForm::InitializeControlStates() {
  TEngineEqCtrlForm::InitializeControlStates();
  const int32_t unit = ModelOpt->ItemIndex();
  // Index 0 is a speed with a unit; 1 and 2 are both per cent, so only the column title below
  // tells the corrected speed from the plain one.
  Input1->SetParType(unit == 0 ? ptNrpm : ptPercent);
  // The schedule's number is copied as it stands into Input1, so both fields need the same ParType
  // for it to mean the same speed.
  ScheduleValue->SetParType(Input1->ParType());
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption(unit == 2 ? "Ncorr  " : "N  ");
  c->SetParType(Input1->ParType());
}

void TRotorSpeedCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TEditToLines(Lines, "Shaft nr./suffix", "ShaftID", ShaftID);
  TEngineEqCtrlForm::GeneralDataToLines(Lines);
}

// ---- thrust ------------------------------------------------------------------------------

TThrustCtrlForm::TThrustCtrlForm(TComponent* AOwner) : TEngineEqCtrlForm(AOwner) {
  SetCaption("Thrust Control");
  SetHelpContext(120000);
  CompName->SetText("Thrust Control");
  ID->SetText("");
  Input1_Name = "FN";
  SetupInput(Input1, "FN", ptForce, 3);
  Oinput1->SetCaption("Thrust");
  Oinput1cmd->SetCaption("Commanded thrust (no 1st order lag)");
}

void TThrustCtrlForm::FormCreate(TObject* Sender) {
  TEngineEqCtrlForm::FormCreate(Sender);
  Input1_Name = "FN";
}

double TThrustCtrlForm::GetModelValue() {
  return OwningModelForm ? OwningModelForm->FNtotal : 0;
}

// ---- EPR ---------------------------------------------------------------------------------

const TInputDecl TEPRCtrlForm::Inputs[] = {
    {ZOL_INPUT(TEPRCtrlForm, PexhaustComboBox), .Parent = "General", .Bounds = {220, 100, 150, 21}},
    {ZOL_INPUT(TEPRCtrlForm, PinletComboBox), .Parent = "General", .Bounds = {220, 130, 150, 21}},
};
ZOL_DECLARED_INPUTS_OF(TEPRCtrlForm)

TEPRCtrlForm::TEPRCtrlForm(TComponent* AOwner) : TEngineEqCtrlForm(AOwner) {
  SetCaption("EPR control component");
  SetHelpContext(318000);
  BuildInputs(DeclaredInputs());
  CompName->SetText("EPR Control");
  ID->SetText("EPRctrl");
  Input1_Name = "EPR";
  SetupInput(Input1, "EPR", ptRatio, 4);
}

void TEPRCtrlForm::FormCreate(TObject* Sender) {
  TEngineEqCtrlForm::FormCreate(Sender);
  Input1_Name = "EPR";
}

double TEPRCtrlForm::GetModelValue() {
  if (!OwningModelForm) return 1;
  const TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
  const int32_t in = a.GetOutputParameterArrayIndex(Trim(PinletComboBox->Text()));
  const int32_t ex = a.GetOutputParameterArrayIndex(Trim(PexhaustComboBox->Text()));
  // Written as a negated test so that a NaN inlet pressure also gives the neutral ratio 1. With an
  // inlet of 100000 and an exhaust of 150000 the result is 1.5.
  if (in < 0 || ex < 0 || !(a[in].Value > 1e-15)) return 1;
  return a[ex].Value / a[in].Value;
}

void TEPRCtrlForm::InitializeControlStates() {
  TEngineEqCtrlForm::InitializeControlStates();
  Input1->SetParType(ptRatio);
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption("EPR ");
  c->SetParType(ptRatio);
  if (!OwningModelForm) return;
  // The chosen name is saved and put back around the refill, so that filling the list from the
  // model's present outputs does not change the user's choice.
  for (TComboBoxFld* c : {PinletComboBox, PexhaustComboBox}) {
    const std::string saved = c->Text();
    OwningModelForm->OutputParameterArray.FillOutpParComboBoxFld(c);
    c->SetText(saved);
  }
}

void TEPRCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TEngineEqCtrlForm::GeneralDataToLines(Lines);
  Lines->Add("EPR = " + Trim(PexhaustComboBox->Text()) + " / " + Trim(PinletComboBox->Text()));
}
