#include "source/controls/BldCtrlForm.h"

#include "platform/Dialogs.h"
#include "source/engine/CalcContext.h"

ZOL_REGISTER_CLASS(TBldCtrlForm, TInpCtrlForm)

namespace {

struct TOptionInput {
  const char* Label;
  TParType ParType;
};
// Input 1's label and parameter type by model option.
constexpr TOptionInput OptionInputs[] = {{"W bleed", ptMassflow}, {"W fraction", ptFraction}};

} // namespace

const TInputDecl TBldCtrlForm::Inputs[] = {
    {ZOL_INPUT(TBldCtrlForm, BleedNr), .Label = "Bleed nr", .Min = -32768, .Max = 32767,
     .NumericType = ntGeneral, .Integer = true, .Parent = "General", .Bounds = {8, 100, 60, 21}},
    {ZOL_INPUT(TBldCtrlForm, Leakperc), .Label = "Leakage ", .ParType = ptPercent, .Min = -100,
     .Max = 1000, .Tag = 22, .Parent = "DeteriorationTSheet", .Bounds = {8, 40, 100, 21}},
};
ZOL_DECLARED_INPUTS_OF(TBldCtrlForm)
ZOL_DECLARED_PROPERTY_TABLE(TBldCtrlForm, TInpCtrlForm,
                            DoubleProp("__Wbleeddes", &TBldCtrlForm::GetWbleeddes,
                                       &TBldCtrlForm::SetWbleeddes))

TBldCtrlForm::TBldCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Bleed Control");
  SetHelpContext(42400);
  BuildInputs(DeclaredInputs());
  ModelOpt->Items()->Clear();
  for (const char* item : {"Specify mass flow", "Specify fraction of flow"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetTag(9);
  DeteriorationTSheet->SetTabVisible(true);
  Oinput1->SetCaption("W bleed flow or fraction");
  Oinput1cmd->SetCaption("Wbleed or fraction input (no 1st order lag)");
  Oinput1cmd->SetVisible(true);
  Input1_Name = "Bldctrl";
  InitializeControlStates();
}

void TBldCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "Bldctrl";
  SFleak = 1.0;
  ModelOpt->SetVisible(true);
}

double TBldCtrlForm::GetWbleeddes() const {
  return static_cast<double>(Input1des->Value());
}

void TBldCtrlForm::SetWbleeddes(double v) {
  Input1des->SetValue_inside_MinMax(v);
}

bool TBldCtrlForm::FractionOfFlow() const {
  return ModelOpt->ItemIndex() == 1;
}

void TBldCtrlForm::SetDeterioration(TCalcMode CalcMode) {
  TInpCtrlForm::SetDeterioration(CalcMode);
  SFleak = Deteriorated->Checked() && CalcMode > cmDesign
               ? 1 + static_cast<double>(Leakperc->Value()) / 100
               : 1.0;
}

void TBldCtrlForm::SaveDeterioration() {
  TInpCtrlForm::SaveDeterioration();
  Leakperc->SetValue((SFleak - 1) * 100);
}

void TBldCtrlForm::AddMeasurementsAndConditions() {
  TInpCtrlForm::AddMeasurementsAndConditions();
  if (Conditions)
    Conditions->AddObject("Leak",
                          new TParameter("Leak", SFleak, ptRatio, CompUnitSystem(), "", ""));
}

void TBldCtrlForm::InitializeControlStates() {
  TInpCtrlForm::InitializeControlStates();
  const TOptionInput& o = OptionInputs[FractionOfFlow() ? 1 : 0];
  for (TNumFld* f : {Input1, Input1des}) {
    f->EditLabel()->SetCaption(o.Label);
    f->SetParType(o.ParType);
    f->SetNumericType(ntParType);
  }
  Input1des->SetCustomIDstring(std::string(o.Label) + " des");
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption(o.Label);
  c->SetParType(o.ParType);
}

bool TBldCtrlForm::CalcListBegin(TCalcMode Mode) {
  // The leak factor holds for the whole pass, before any bleed reads it.
  SetDeterioration(Mode);
  return TInpCtrlForm::CalcListBegin(Mode);
}

void TBldCtrlForm::ModelOptClick(TObject* Sender) {
  TInpCtrlForm::ModelOptClick(Sender);
  if (Visible() && OwningModelForm && Oinput1->Checked())
    MessageDlg(BleedUnitChangeMsg, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void TBldCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TEditToLines(Lines, "Bleed flow number", BleedNr->EditLabel()->Caption(), BleedNr);
  TInpCtrlForm::GeneralDataToLines(Lines);
}
