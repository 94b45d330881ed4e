/*
 * Applies one dynamic element, such as a lag, an integral or a rate limiter, to an output
 * parameter of the model and publishes the result as a new output. The dialog code offers the
 * model's output names as inputs and shows the parameter fields the chosen type needs. CalcInit
 * adds a matching element to the model's dynamics and keeps its number in TFnr;
 * CalcAdditionalOutputEnd fetches the element by that number and computes Outvalue, which
 * OutputDataTo writes. CalcInit therefore has to run first, and a radio item has to mean the same
 * type in the table and in both switches.
 */
#include "source/controls/TransferFunction.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"

ZOL_REGISTER_CLASS(TTransferFunctionForm, TZOLmodelcompform)

namespace {

constexpr double ParLimit = 1e12;

// A parameter field's label and parameter type for one element type; no
// label: the field is hidden.
struct TParDef {
  const char* Label;
  TParType ParType;
};
struct TTypeDef {
  TParDef Par1, Par2;
};
// The row index is the radio item, so the rows keep the order of the Items text and of the tf
// constants. Item 4, the rate limiter, shows Min rate and Max rate; item 1, the time derivative,
// shows neither field.
constexpr TTypeDef TypeDefs[TransferFunctionTypeCount] = {
    {{"Time constant", ptTime}, {nullptr, ptNone}}, {{nullptr, ptNone}, {nullptr, ptNone}},
    {{"Initial value", ptNone}, {nullptr, ptNone}}, {{nullptr, ptNone}, {nullptr, ptNone}},
    {{"Min rate", ptNone}, {"Max rate", ptNone}},   {{"Dead band", ptNone}, {nullptr, ptNone}},
};

// A custom unit text takes precedence over the unit of the parameter type.
std::string UnitLabelOf(TNumFld* F) {
  if (!F->CustomUnitStr().empty()) return F->CustomUnitStr();
  return ParTypeUnits[F->ParType()][F->UnitSystem()];
}

} // namespace

const TInputDecl TTransferFunctionForm::Inputs[] = {
    {ZOL_INPUT(TTransferFunctionForm, InputParGroupBox), .Label = "Input parameter",
     .Parent = "General", .Bounds = {8, 8, 300, 52}},
    {ZOL_INPUT(TTransferFunctionForm, InputParSelectComboBoxFld),
     .Label = "Select from output parameter list",
     .Hint = "Select Output parameter (parameters specified as Output\r\nin component output tab "
             "sheets and Global output parameters).",
     .Parent = "InputParGroupBox", .Bounds = {8, 20, 280, 21}},
    {ZOL_INPUT(TTransferFunctionForm, OutputParGroupBox), .Label = "Output parameter",
     .Parent = "General", .Bounds = {8, 64, 300, 52}},
    {ZOL_INPUT(TTransferFunctionForm, OutputParNameStringFld), .Label = "Name",
     .Parent = "OutputParGroupBox", .Text = "TFoutputpar", .Bounds = {8, 20, 280, 21}},
    {.ID = "TFDataGroupBox",
     .Slot = InputSlot(&TTransferFunctionForm::TFDataGroupBox),
     .Label = "Transfer function data",
     .Parent = "General",
     .Bounds = {8, 120, 300, 240}},
    {ZOL_INPUT(TTransferFunctionForm, TFunctionRadioGrpFld), .Label = "Transfer function type",
     .Parent = "TFDataGroupBox",
     .Items = "First order lag\nTime derivative\nTime integral\nPrevious time step value\nRate "
              "limiter\nBack lash",
     .Bounds = {8, 20, 280, 130}},
    {ZOL_INPUT(TTransferFunctionForm, TFpar1NumFld), .Label = "Time constant", .Min = -ParLimit,
     .Max = ParLimit, .Decimals = 2, .NumericType = ntGeneral, .Parent = "TFDataGroupBox",
     .Bounds = {8, 160, 120, 21}},
    {ZOL_INPUT(TTransferFunctionForm, TFpar2NumFld), .Label = "Max rate", .Min = -ParLimit,
     .Max = ParLimit, .Decimals = 2, .NumericType = ntGeneral, .Parent = "TFDataGroupBox",
     .Hidden = true, .Bounds = {8, 200, 120, 21}},
    {ZOL_INPUT(TTransferFunctionForm, Otfout), .Label = "Output parameter value",
     .Parent = "OutpTSheet", .Checked = true, .Bounds = {8, 8, 200, 17}},
};
ZOL_DECLARED_INPUTS_OF(TTransferFunctionForm)

TTransferFunctionForm::TTransferFunctionForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetCaption("Transfer function");
  CompName->SetText("TransferFunction");
  ID->SetText("tf");
  if (Design) Design->SetTabVisible(false);
  BuildInputs(DeclaredInputs());
  TFunctionRadioGrpFld->SetItemIndex(tfFirstOrderLag);
  LimitOutputName();
  // The handlers are assigned after the first type is set, and the click handler does nothing
  // while the form is hidden; the closing call of InitializeControlStates lays out the fields.
  TFunctionRadioGrpFld->OnClick = [this](TObject* s) { TFunctionRadioGrpFldClick(s); };
  InputParSelectComboBoxFld->OnChange = [this](TObject* s) { InputParSelectComboBoxFldChange(s); };
  InitializeControlStates();
}

void TTransferFunctionForm::LimitOutputName() {
  OutputParNameStringFld->SetMaxLength(MaxOutputNameLength);
  OutputParNameStringFld->SetHint(Format("Limited to %d characters", {MaxOutputNameLength}));
}

void TTransferFunctionForm::FormCreate(TObject* Sender) {
  TZOLmodelcompform::FormCreate(Sender);
  // Repeated after the inherited FormCreate, so the limit and its hint hold whatever that call
  // sets.
  LimitOutputName();
}

void TTransferFunctionForm::FormShow(TObject* Sender) {
  TZOLmodelcompform::FormShow(Sender);
  // Refilling the list may have cleared the text: back to the chosen input.
  InputParSelectComboBoxFld->RevertToSavedText();
}

// ---- dialog state ------------------------------------------------------------------------

void TTransferFunctionForm::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  if (TCalcContext* m = OwningModelForm) {
    TComboBoxFld* c = InputParSelectComboBoxFld;
    // Refilling the list may clear the text, so it is kept here and put back at the end.
    const std::string saved = c->Text();
    m->FillOutputNames(c->Items());
    // The own output is never an input: it would feed itself.
    const std::string own = Trim(OutputParNameStringFld->Text());
    // Counting down keeps the remaining indices valid when an item is deleted; the comparison
    // ignores case.
    for (int32_t i = c->Items()->Count() - 1; i >= 0; --i)
      if (SameText(c->Items()->Get(i), own)) c->Items()->Delete(i);
    c->SetText(saved);
  }
  const int32_t type = TFunctionRadioGrpFld->ItemIndex();
  // With no item selected the index is -1, so def is null and both fields stay hidden.
  const TTypeDef* def = type >= 0 && type < TransferFunctionTypeCount ? &TypeDefs[type] : nullptr;
  const std::pair<TNumFld*, TParDef> pars[] = {
      {TFpar1NumFld, def ? def->Par1 : TParDef{nullptr, ptNone}},
      {TFpar2NumFld, def ? def->Par2 : TParDef{nullptr, ptNone}}};
  for (const auto& [f, p] : pars) {
    // Each field is reset first so that nothing survives from the earlier type: going from lag to
    // integral, the time unit has to go before Initial value is shown.
    f->SetVisible(false);
    f->SetNumericType(ntGeneral);
    f->SetParType(ptNone);
    f->SetCustomUnitStr("");
    if (!p.Label) continue;
    f->EditLabel()->SetCaption(p.Label);
    if (p.ParType != ptNone) {
      f->SetParType(p.ParType);
      f->SetNumericType(ntParType);
    }
    f->SetVisible(true);
  }
}

void TTransferFunctionForm::TFunctionRadioGrpFldClick(TObject*) {
  // A hidden form is left alone; InitializeControlStates reads the selected item whenever it runs.
  if (Visible()) InitializeControlStates();
}

void TTransferFunctionForm::InputParSelectComboBoxFldChange(TObject*) {
  // Replaces whatever name was there. The ID comes last, so a long input name cuts into it first.
  OutputParNameStringFld->SetText(
      (InputParSelectComboBoxFld->Text() + CompParID()).substr(0, MaxOutputNameLength));
}

// ---- calculation ---------------------------------------------------------------------------

bool TTransferFunctionForm::CalcInit() {
  if (!TZOLmodelcompform::CalcInit()) return false;
  if (!OwningModelForm) return true;
  TModelDynamics& d = OwningModelForm->Dynamics;
  std::unique_ptr<TTransferfunction> e;
  // Every call makes a new element, so it starts without the state of an earlier one.
  switch (TFunctionRadioGrpFld->ItemIndex()) {
  case tfFirstOrderLag:
    e = std::make_unique<TFirstOrder>();
    break;
  case tfTimeDerivative:
    e = std::make_unique<TTimederiv>();
    break;
  case tfTimeIntegral:
    e = std::make_unique<TIntegrator>();
    break;
  case tfPrevTimeStep:
    e = std::make_unique<TPrevtimestep>();
    break;
  case tfRateLimiter:
    e = std::make_unique<TRateLimiter>();
    break;
  case tfBackLash:
    e = std::make_unique<TBacklash>();
    break;
  default:
    break;
  }
  if (e)
    TFnr = d.AddTransFunction(std::move(e));
  else
    TFnr = static_cast<int32_t>(d.TransFunctions.size()) - 1;
  return true;
}

bool TTransferFunctionForm::CalcAdditionalOutputEnd(TCalcMode Mode, bool) {
  TCalcContext* m = OwningModelForm;
  if (!m) return true;
  Oparindex =
      m->OutputParameterArray.GetOutputParameterArrayIndex(Trim(InputParSelectComboBoxFld->Text()));
  // A missing input does not stop the calculation: the output becomes NaN and the call still
  // reports success.
  if (Oparindex < 0) {
    Outvalue = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const double x = m->OutputParameterArray[Oparindex].Value;
  const double dt = m->dt;
  // Both fields are read for every type, hidden or not; p2 matters to the rate limiter alone.
  const double p1 = Val(TFpar1NumFld);
  const double p2 = Val(TFpar2NumFld);
  const TModelDynamics& d = m->Dynamics;
  switch (TFunctionRadioGrpFld->ItemIndex()) {
  case tfFirstOrderLag:
    // In each case the typed lookup is tested for null, and without an element Outvalue keeps its
    // previous value.
    if (auto* e = d.TransFunction<TFirstOrder>(TFnr)) Outvalue = e->Ffirstorder(Mode, dt, p1, x);
    break;
  case tfTimeDerivative:
    if (auto* e = d.TransFunction<TTimederiv>(TFnr)) Outvalue = e->FTimederiv(Mode, dt, x);
    break;
  case tfTimeIntegral:
    if (auto* e = d.TransFunction<TIntegrator>(TFnr)) Outvalue = e->Fintegral(Mode, dt, p1, x);
    break;
  case tfPrevTimeStep:
    if (auto* e = d.TransFunction<TPrevtimestep>(TFnr)) Outvalue = e->Fprevtimestep(Mode, x);
    break;
  case tfRateLimiter:
    // Max rate (p2) is passed ahead of Min rate (p1), the reverse of the field order in the
    // dialog.
    if (auto* e = d.TransFunction<TRateLimiter>(TFnr))
      Outvalue = e->Fratelimiter(Mode, dt, x, p2, p1);
    break;
  case tfBackLash:
    if (auto* e = d.TransFunction<TBacklash>(TFnr)) Outvalue = e->FBacklash(Mode, dt, x, p1, x);
    break;
  default:
    break;
  }
  return true;
}

void TTransferFunctionForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  if (!OwningModelForm || !Otfout->Checked()) return;
  // Outvalue is passed with ptNone, whatever the type of the input parameter, and is NaN when the
  // input was not found.
  OwningModelForm->AddToOutput(this, OutPutTarget, Trim(OutputParNameStringFld->Text()), Outvalue,
                               ptNone, CompUnitSystem());
}

void TTransferFunctionForm::GeneralDataToLines(TStrings* Lines) {
  TZOLmodelcompform::GeneralDataToLines(Lines);
  const int32_t type = TFunctionRadioGrpFld->ItemIndex();
  if (type >= 0 && type < TFunctionRadioGrpFld->Items()->Count())
    Lines->Add(TFunctionRadioGrpFld->Items()->Get(type));
  Lines->Add("Input parameter: " + InputParSelectComboBoxFld->SavedText);
  Lines->Add("Output parameter name: " + OutputParNameStringFld->Text());
  // Visibility, as set by InitializeControlStates, tells which parameters the type uses; the time
  // derivative therefore adds no line here.
  for (TNumFld* f : {TFpar1NumFld, TFpar2NumFld})
    if (f->Visible())
      Lines->Add(f->EditLabel()->Caption() + ": " + f->Text() + " " + UnitLabelOf(f));
}
