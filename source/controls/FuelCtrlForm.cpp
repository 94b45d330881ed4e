/*
 * Lets a fuel flow, exit temperature, fuel-air ratio or SOT be set as the input of a fuel control
 * and passes the result on for the combustor. The base form finds the combustor through its block,
 * takes design values from it when a design calculation ends and sets the control values in
 * CalcEnd. The manual form adds the SOT option, where the quantities part: Input1 holds the
 * required SOT, while Input1val, Input1valdes and the solver state carry the fuel flow. The option
 * index ties the item list, the tables and the switches together, so their order must agree.
 */
#include "source/controls/FuelCtrlForm.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/framework/ZOLcomp.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TGenFuelCtrlForm, TInpCtrlForm)
ZOL_REGISTER_CLASS(TFuelCtrlForm, TGenFuelCtrlForm)

namespace {

// One row per item of ModelOpt, looked up by item index. The base constructor adds three items and
// the manual form a fourth, so a new option needs its row at the same position.
struct TOptionInput {
  const char* Label;
  TParType ParType;
};
// Input1's label and parameter type by option.
constexpr TOptionInput OptionInputs[] = {
    {"Wf", ptMassflow}, {"Ttexit", ptTemp}, {"FARexit", ptRatio}, {"SOT", ptTemp}};

} // namespace

// ---- fuel control base -------------------------------------------------------------------

const TInputDecl TGenFuelCtrlForm::Inputs[] = {
    // The fuel flow lag, for the descendants that show it.
    {ZOL_INPUT(TGenFuelCtrlForm, TauWf), .Label = "Fuel flow time const.", .ParType = ptTime,
     .Min = -1.7e308, .Decimals = 5, .Parent = "General", .Hidden = true,
     .Bounds = {8, 220, 100, 21}},
};
ZOL_DECLARED_INPUTS_OF(TGenFuelCtrlForm)

TGenFuelCtrlForm::TGenFuelCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Generic Fuel Control");
  BuildInputs(DeclaredInputs());
  // Cleared first so that the items added here start at index 0, as the table and the switches
  // expect.
  ModelOpt->Items()->Clear();
  for (const char* item : {"Fuel flow", "Texit (usually T4)", "Fuel-Air ratio"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
}

void TGenFuelCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  TheCombustor = nullptr;
  ModelOpt->SetVisible(false);
}

// The pointer is dropped before the search, so a control that has lost its combustor does not keep
// the old one. It stays null when a link is absent or the component does not offer the combustor
// interface; users of TheCombustor must test it.
void TGenFuelCtrlForm::BindCombustor() {
  TheCombustor = nullptr;
  TZOLcomp* b = Block();
  if (b && b->Cctrl && b->Cctrl->Compform)
    TheCombustor = dynamic_cast<IFuelControlledCombustor*>(b->Cctrl->Compform);
}

void TGenFuelCtrlForm::ResetComp() {
  TInpCtrlForm::ResetComp();
  BindCombustor();
}

void TGenFuelCtrlForm::InitializeControlStates() {
  TInpCtrlForm::InitializeControlStates();
  const int32_t opt = ModelOpt->ItemIndex();
  // A form that hides the option list keeps its own labels. Otherwise the input, its design field
  // and the grid's value column change type together, so that all three are read in the same
  // quantity.
  if (ModelOpt->Visible() && opt >= 0 && opt < 4) {
    const TOptionInput& o = OptionInputs[opt];
    Input1->EditLabel()->SetCaption(o.Label);
    Input1->SetParType(o.ParType);
    Input1->SetNumericType(ntParType);
    TNumColumn* c = TransGrid->Columns()->Items(1);
    c->Title()->SetCaption(o.Label);
    c->SetParType(o.ParType);
    Input1des->EditLabel()->SetCaption(o.Label);
    Input1des->SetParType(o.ParType);
    Input1des->SetNumericType(ntParType);
  }
  TCalcContext* m = OwningModelForm;
  TauWf->SetEnabled(TauWf->Visible() && m && (m->IsConfig() || m->GetCaseType() == ctpTransient));
}

bool TGenFuelCtrlForm::Calc(TCalcMode Mode) {
  if (!TInpCtrlForm::Calc(Mode)) return false;
  // Matrix generation is left out because negative deviations are valid there. Only the displayed
  // field is corrected: with a flow of -0.02 it shows 0, and Input1val is not changed here.
  if (Mode > cmDesign && Mode != cmGenerateABCD && IsFree(InputStateOpt)) {
    // A solver step may drive the fuel flow below zero; the field shows none.
    const double v = static_cast<double>(Input1->Value());
    // NaN needs its own test, since NaN < 0 is false.
    if (std::isnan(v) || v < 0) Input1->SetValue(0);
  }
  return true;
}

bool TGenFuelCtrlForm::CalcEnd(TCalcMode Mode) {
  if (!TInpCtrlForm::CalcEnd(Mode)) return false;
  switch (ModelOpt->ItemIndex()) {
  // Under SOT, Input1val is the fuel flow found by the solver, so option 3 shares the branch of
  // option 0. The control values of the options not chosen are left as they were.
  case 0:
  case 3:
    Wf_ctrl = Input1val;
    break;
  case 1:
    Ttexit_ctrl = Input1val;
    break;
  case 2:
    FARexit_ctrl = Input1val;
    break;
  default:
    break;
  }
  return true;
}

bool TGenFuelCtrlForm::CalcListEnd(TCalcMode Mode) {
  if (!TInpCtrlForm::CalcListEnd(Mode)) return false;
  if (Mode != cmDesign) return true;
  // Without a combustor, or when it burns no fuel at design, the earlier design value stays. SOT
  // has no case here; the manual form's CalcListEnd handles it after this method returns.
  if (TheCombustor && !TheCombustor->ZeroWfinDesCalc()) {
    switch (ModelOpt->ItemIndex()) {
    case 0:
      Input1valdes = TheCombustor->Wf_des();
      break;
    case 1:
      Input1valdes = TheCombustor->Ttexit_des();
      break;
    case 2:
      Input1valdes = TheCombustor->FARoutdes();
      break;
    default:
      break;
    }
  }
  if (AutoResetToDesign()) Input1->SetValue(Input1valdes);
  return true;
}

void TGenFuelCtrlForm::ModelOptClick(TObject* Sender) {
  TInpCtrlForm::ModelOptClick(Sender);
  if (Visible()) WarnIfOperatingEnvelopeCaseControlled();
}

// ---- manual fuel control -------------------------------------------------------------------

TFuelCtrlForm::TFuelCtrlForm(TComponent* AOwner) : TGenFuelCtrlForm(AOwner) {
  SetCaption("Manual fuel control");
  SetHelpContext(42100);
  ModelOpt->SetCaption("Specify");
  // Appended after the three inherited items, which gives SOT index 3, the last row of
  // OptionInputs.
  ModelOpt->Items()->Add("Stator Outlet Temp SOT");
  ModelOpt->SetItemIndex(0);
  Input1->SetParType(ptMassflow);
  Input1->SetNumericType(ntParType);
  Input1->SetDecimals(4);
  Input1->EditLabel()->SetCaption("Wf");
  TransGrid->Columns()->Items(0)->SetCustomFormat("###0.000##");
  TransGrid->Columns()->Items(1)->SetCustomFormat("###0.0000##");
  Oinput1->SetCaption("Input Value (\"Inp_x\", either Wf, FARexit or Ttexit)");
  Oinput1cmd->SetCaption("Commanded input value (no 1st order lag)");
  Oinput1cmd->SetVisible(true);
}

// Whichever option Input1 specifies (fuel flow, exit temperature, fuel-air
// ratio or SOT), a negative value means nothing, and a host's would leave
// the solver to fail on it. The field itself keeps no lower bound: a linear
// model shows its negative deviations through it.
double TFuelCtrlForm::HostInputMin(const TNumFld* Field) {
  return Field == Input1 ? 0.0 : TGenFuelCtrlForm::HostInputMin(Field);
}

// The inherited FormCreate hides the option list, so it must run before the list is shown again.
void TFuelCtrlForm::FormCreate(TObject* Sender) {
  TGenFuelCtrlForm::FormCreate(Sender);
  ModelOpt->SetVisible(true);
  // No design input: the design value comes from the combustor.
  Design->SetTabVisible(false);
}

bool TFuelCtrlForm::CalcInit() {
  BindCombustor();
  // A combustor whose design was specified by SOT cannot be run in an off-design simulation with
  // another option: the user gets a message and initialization fails before the inherited part
  // runs.
  if (TheCombustor && OwningModelForm && OwningModelForm->SimulationType() == stOD &&
      TheCombustor->GetDesSpecType() == cpstSOT && !SOTSelected()) {
    CompMessageDlg(OffDesignMustBeSOTMsg + TheCombustor->CombustorIDstr(), mtError,
                   TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (TheCombustor) InitializeControlStatesForCalc();
  return TGenFuelCtrlForm::CalcInit();
}

// The inherited definition is skipped under SOT, so this control adds a state without an error of
// its own.
bool TFuelCtrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  if (!SOTSelected()) return TGenFuelCtrlForm::DefineStatesAndErrors(Mode);
  // The fuel flow is the state; its error is the combustor's SOT error.
  if (Mode != cmGenerateABCD && OwningModelForm)
    OwningModelForm->AddState(istate1, ShortIDstr(), "Wf for SOT");
  return true;
}

bool TFuelCtrlForm::SetStateFromData() {
  if (!TGenFuelCtrlForm::SetStateFromData()) return false;
  TCalcContext* m = OwningModelForm;
  if (!SOTSelected() || !m || m->CalcMode == cmGenerateABCD) return true;
  if (istate1 < 1 || istate1 > TCalcContext::MaxStates) return true;
  // The state is scaled by the design fuel flow: 0.9 with a design of 1.2 gives 0.75. A design
  // flow near zero cannot be divided by, so the value is shifted by one instead: 0.3 gives 1.3.
  // Either way a control at its design value starts at 1.
  m->StateVector()[istate1] =
      std::fabs(Input1valdes) < 1e-14 ? Input1val + 1 : Input1val / Input1valdes;
  return true;
}

void TFuelCtrlForm::GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value,
                                        double& DesValue, TNumFld* Field) {
  if (Col != 1 || !SOTSelected()) {
    TGenFuelCtrlForm::GetSeriesInputValue(CalcMode, Col, Value, DesValue, Field);
    return;
  }
  // The commanded value is the fuel flow from the state; Input1 keeps the
  // required SOT, which the series table may set.
  TCalcContext* m = OwningModelForm;
  if (m && istate1 >= 1 && istate1 <= TCalcContext::MaxStates) {
    const double S = m->StateVector()[istate1];
    // Undoes the scaling of SetStateFromData: 0.75 * 1.2 gives 0.9, and 1.3 - 1 gives 0.3. Both
    // places must use the same threshold and formulas, or the flow would jump.
    Value = std::fabs(DesValue) < 1e-14 ? S - 1 : S * DesValue;
  } else {
    Value = DesValue;
  }
  // From here on only the required SOT in Input1 can change; Value already holds the fuel flow. If
  // the table is off, too small or has no row for the current time, Input1 keeps its SOT.
  if (!m || !TableMode(CalcMode) || !TransEnable->Checked() || !TransEnable->Enabled()) return;
  if (Col >= TransGrid->ColCount() || TransGrid->RowCount() <= 2) return;
  if (!TransGrid->CalcTimeRowAtTime(m->TransTime)) return;
  if (Col < static_cast<int32_t>(TransGrid->TimeRow.size()))
    Input1->SetValue_inside_MinMax(TransGrid->TimeRow[static_cast<size_t>(Col)]);
}

void TFuelCtrlForm::SetDesignInput() {
  if (AutoResetToDesign())
    Input1->SetValue(SOTSelected() ? SOTdes : static_cast<double>(Input1des->Value()));
  // The form has no design input: the design value stays what the last
  // design point took from the combustor (a combustor that burns no fuel at
  // its design point leaves it so) unless a descendant shows the field.
  if (Design->TabVisible() && Input1des->Visible()) Input1valdes = Input1des->Value();
  // Under SOT this is the design fuel flow, although the field above was set to SOTdes.
  Input1valstst = Input1val = Input1valdes;
}

bool TFuelCtrlForm::CalcListEnd(TCalcMode Mode) {
  if (!TGenFuelCtrlForm::CalcListEnd(Mode)) return false;
  if (Mode != cmDesign || !SOTSelected()) return true;
  if (TheCombustor && !TheCombustor->ZeroWfinDesCalc()) {
    Input1valdes = TheCombustor->WfdesField();
    SOTdes = TheCombustor->SOTdesField();
  }
  // The inherited method has just written Input1valdes to the field under the same condition, and
  // that is not a temperature. This call must come after it to put the design SOT back.
  if (AutoResetToDesign()) Input1->SetValue(SOTdes);
  return true;
}

void TFuelCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  if (!SOTSelected()) {
    TGenFuelCtrlForm::OutputDataTo(OutPutTarget);
    return;
  }
  // Goes past the direct base on purpose: the value written below comes from the field, the
  // required SOT, because Input1val is a fuel flow in this mode.
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  if (!OwningModelForm) return;
  FOutName1.assign(Input1_Name).append(CompParID());
  if (Oinput1->Checked())
    OwningModelForm->AddToOutput(this, OutPutTarget, FOutName1,
                                 static_cast<double>(Input1->Value()), Input1->ParType(),
                                 CompUnitSystem());
}

void TFuelCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TGenFuelCtrlForm::GeneralDataToLines(Lines);
  static const char* const Captions[] = {"Fuel flow", "Exit temp.", "Exit FAR", "SOT"};
  static const char* const Params[] = {"Wf ", "Ttexit ", "FARexit ", "Turbine SOT "};
  const int32_t opt = ModelOpt->ItemIndex();
  // Guards the three arrays indexed by the option, including -1 for no selection.
  if (opt < 0 || opt > 3) return;
  const std::string unit = ParTypeUnits[OptionInputs[opt].ParType][CompUnitSystem()];
  TEditToLines(Lines, Captions[opt], Params[opt] + unit, Input1);
}

void TFuelCtrlForm::StateErrorInfoToLines(TStrings* Lines) {
  if (!SOTSelected()) {
    TGenFuelCtrlForm::StateErrorInfoToLines(Lines);
    return;
  }
  TZOLmodelcompform::StateErrorInfoToLines(Lines);
  StateErrorTableToLines(Lines, {{"State 1", istate1, "Wf for Turbine SOT"}});
}

void TFuelCtrlForm::ModelOptClick(TObject* Sender) {
  TGenFuelCtrlForm::ModelOptClick(Sender);
  // Only a click on the option list itself, on a visible form, may go on to change the combustor.
  // Calls with another sender stop here.
  if (!Visible() || Sender != ModelOpt || !SOTSelected()) return;
  BindCombustor();
  if (!TheCombustor) return;
  MessageDlg(Format(SOTOptionWarningMsg, {IDstr(), TheCombustor->CombustorIDstr()}), mtWarning,
             TMsgDlgButtons{mbOK}, 0);
  // Switches the combustor's design specification to SOT as well, which keeps the check in
  // CalcInit from rejecting a mismatch the other way round.
  TheCombustor->SetDesSpecOpt(SOTOption);
}
