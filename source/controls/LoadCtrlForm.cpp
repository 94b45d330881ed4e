/*
 * Puts a combined torque and power load on one shaft and reports what it came to. Calc looks the
 * shaft up by its ID in each pass, keeps the pointer and adds the load to the power absorbed by
 * that shaft. CalcModelGlobalParameterSums then uses the kept pointer to work out the total power
 * and torque, which OutputDataTo posts when their boxes are checked. Calc therefore has to run
 * before the sums, and the sums before the output.
 */
#include "source/controls/LoadCtrlForm.h"

#include <numbers>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"

ZOL_REGISTER_CLASS(TLoadCtrlForm, TInpCtrlForm)

namespace {

constexpr int32_t ShaftMissingHelpCtx = 86102;

} // namespace

const TInputDecl TLoadCtrlForm::Inputs[] = {
    {ZOL_INPUT(TLoadCtrlForm, ShaftID), .Label = "Shaft nr./suffix", .Parent = "General",
     .Text = "", .Bounds = {8, 100, 60, 21}},
    {ZOL_INPUT(TLoadCtrlForm, Onettrqout), .Label = "Total torque", .Parent = "OutpTSheet",
     .Bounds = {220, 88, 150, 17}},
    {ZOL_INPUT(TLoadCtrlForm, Onetpwout), .Label = "Total power", .Parent = "OutpTSheet",
     .Bounds = {220, 108, 150, 17}},
};
ZOL_DECLARED_INPUTS_OF(TLoadCtrlForm)
ZOL_DECLARED_PROPERTY_TABLE(TLoadCtrlForm, TInpCtrlForm,
                            DoubleProp("__TQdes", &TLoadCtrlForm::GetTQdes,
                                       &TLoadCtrlForm::SetTQdes),
                            DoubleProp("__PWdes", &TLoadCtrlForm::GetPWdes,
                                       &TLoadCtrlForm::SetPWdes))

TLoadCtrlForm::TLoadCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Shaft load control form");
  SetHelpContext(42300);
  CompName->SetText("Shaft load control");
  ID->SetText("lc");
  BuildInputs(DeclaredInputs());
  ShaftID->SetMaxLength(3);
  // Input 1 and its design field get the same parameter type, as do input 2 and its design field
  // below, so both values of a pair are shown in the same kind of unit.
  for (TNumFld* f : {Input1, Input1des}) {
    f->EditLabel()->SetCaption("Torque");
    f->SetParType(ptTorque);
    f->SetNumericType(ntParType);
  }
  for (TNumFld* f : {Input2, Input2des}) {
    f->EditLabel()->SetCaption("Power");
    f->SetParType(ptPower);
    f->SetNumericType(ntParType);
    f->SetVisible(true);
  }
  Input2StateOpt->SetVisible(true);
  Oinput2->SetVisible(true);
  InputStateOpt->SetHint("Only Torque input can \r\nbe used as state !");
  TNumColumn* c1 = TransGrid->Columns()->Items(1);
  c1->Title()->SetCaption("Torque");
  c1->SetParType(ptTorque);
  TNumColumn* c2 = TransGrid->Columns()->Items(2);
  c2->Title()->SetCaption("Power");
  c2->SetParType(ptPower);
  Input1_Name = "TRQ_spec";
  Input2_Name = "PW_spec";
}

void TLoadCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  // Set again after the base's FormCreate, so that these names hold whatever the base has put
  // there.
  Input1_Name = "TRQ_spec";
  Input2_Name = "PW_spec";
  Shaft = nullptr;
}

double TLoadCtrlForm::GetTQdes() const {
  return static_cast<double>(Input1des->Value());
}
void TLoadCtrlForm::SetTQdes(double v) {
  Input1des->SetValue_inside_MinMax(v);
}
double TLoadCtrlForm::GetPWdes() const {
  return static_cast<double>(Input2des->Value());
}
void TLoadCtrlForm::SetPWdes(double v) {
  Input2des->SetValue_inside_MinMax(v);
}

// At 3000 rpm a torque of 100 N m and a power of 5000 W give 100 x 3000 x 2 pi / 60 + 5000 = 36416
// W. At standstill the torque part drops out and the power part remains.
double TLoadCtrlForm::Power(double Nt) const {
  return Input1val * Nt * 2 * std::numbers::pi / 60 + Input2val;
}

bool TLoadCtrlForm::Calc(TCalcMode Mode) {
  if (!TInpCtrlForm::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  const std::string id = Trim(ShaftID->Text());
  // Looked up anew in each pass, so a changed ID takes effect at once; a blank ID gives no shaft
  // and ends the pass with the message below.
  Shaft = m && !id.empty() ? m->Dynamics.GetShaftbyID(id) : nullptr;
  if (!Shaft) {
    MessageDlg(id.empty() ? "No shaft nr. or suffix specified in \r" + IDstr()
                          : "Shaft " + id + " in " + IDstr() + "\r" + " does not exist ",
               mtError, TMsgDlgButtons{mbOK, mbHelp}, ShaftMissingHelpCtx);
    return false;
  }
  // Added, not assigned, so that other loads on the same shaft are kept.
  Shaft->Pabsorbed += Power(Shaft->Nt);
  return true;
}

bool TLoadCtrlForm::CalcModelGlobalParameterSums(TCalcMode Mode) {
  if (!TInpCtrlForm::CalcModelGlobalParameterSums(Mode)) return false;
  if (!Shaft) return true;
  const double omega = Shaft->Nt * 2 * std::numbers::pi / 60;
  LoadPower = Power(Shaft->Nt);
  // The power input counts as torque too: 36416 W at 3000 rpm (314.16 rad/s) gives 115.9 N m, of
  // which 100 come from the torque input. At standstill the quotient has no finite value, so 0 is
  // posted.
  LoadTorque = Shaft->Nt > 1e-14 ? LoadPower / omega : 0;
  if (OwningModelForm) OwningModelForm->ShaftPowerOutTotal += LoadPower;
  return true;
}

void TLoadCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TInpCtrlForm::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string id = CompParID();
  FOutTrq.assign("TRQ_total").append(id);
  FOutPw.assign("PW_total").append(id);
  if (Onettrqout->Checked())
    m->AddToOutput(this, OutPutTarget, FOutTrq, LoadTorque, ptTorque, CompUnitSystem());
  if (Onetpwout->Checked())
    m->AddToOutput(this, OutPutTarget, FOutPw, LoadPower, ptPower, CompUnitSystem());
}

void TLoadCtrlForm::InitializeControlStates() {
  TInpCtrlForm::InitializeControlStates();
  // Input 2 follows the state the base has just given input 1, so the base call has to come first.
  Input2->SetEnabled(Input1->Enabled());
  Input2des->SetEnabled(Input1des->Enabled());
}

void TLoadCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TEditToLines(Lines, "Shaft nr./suffix", "ShaftID", ShaftID);
  TInpCtrlForm::GeneralDataToLines(Lines);
}
