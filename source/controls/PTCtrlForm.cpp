/*
 * Governs the fuel of a gas generator from the speed of a second shaft, the power turbine. In a
 * calculation the inherited governor runs first; CalcPTLoop then compares sensed PT speed with its
 * demand and forms an output from a scheduled reference plus droop, trim and lead, and
 * InjectPTOutput feeds that into the gas generator chain at lever angle, speed demand, fuel flow
 * or Wf/Pb. The design point fixes the scale factors that later points reuse, so it must be
 * calculated before them. The selected output option also decides the units of the schedule
 * columns, the trim limits and the report texts.
 */
#include "source/controls/PTCtrlForm.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/framework/GridGraphService.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TPTctrlForm, TGovctrlForm)

namespace {

constexpr int32_t ShaftMissingHelpCtx = 86102;
constexpr int32_t FullTrimTransientHelpCtx = 86104;
constexpr int32_t NoShaftIDHelpCtx = 86105;
constexpr int32_t OffDesignTag = 22;
// Reference temperature of the speed correction: a sensed temperature equal to it leaves the
// corrected PT speed equal to the sensed one.
constexpr double Tref = 288.15;
const std::string Rule(80, '-');

// Unit texts of the gain columns by option, SI and Imperial, and the
// parameter type of columns 1 to 4.
struct TPTGainUnits {
  // In each pair index 0 is the SI text and index 1 the Imperial one.
  const char* Prop[2];
  const char* Integr[2];
  const char* Diff[2];
  TParType ParType;
};
// Indexed directly by the governor option, so the rows must keep the order None, PLA, Ndem_gg, Wf,
// Wf/Pb. The Wf/Pb row has no parameter type of its own; its conversion comes from the custom
// scale set on the columns.
constexpr TPTGainUnits PTUnits[] = {
    {{"", ""}, {"", ""}, {"", ""}, ptNone},
    {{"[°/%]", "[°/%]"}, {"[°/%s]", "[°/%s]"}, {"[°s/%]", "[°s/%]"}, ptAngle},
    {{"[%/%]", "[%/%]"}, {"[%/%s]", "[%/%s]"}, {"[%s/%]", "[%s/%]"}, ptPercent},
    {{"[kg/%s]", "[lb/%s]"}, {"[kg/%s²]", "[lb/%s²]"}, {"[kg/%]", "[lb/%]"}, ptMassflow},
    {{"[kg/bar%s]", "[lb/psi%s]"},
     {"[kg/bar%s²]", "[lb/psi%s²]"},
     {"[kg/bar%]", "[lb/psi%]"},
     ptNone},
};
constexpr const char* WfPbUnitText[2] = {"[kg/s bar]", "[lb/s psi]"};

void MakePTGovGrid(TFieldForm& F) {
  // The cast is unchecked, so this maker may be used only in the input table of TPTctrlForm.
  auto& f = static_cast<TPTctrlForm&>(F);
  auto* group = dynamic_cast<TWinControl*>(f.FindComponent("PTGovScheduleGroup"));
  f.PTGovGrid = MakeTitledGrid(&f, group, "PTGovGrid",
                               {"Ndem", "Prop gain", "Wf/Pb", "Integr. gain", "Diff. gain"});
  for (int32_t c = 0; c < 5; ++c) {
    TNumColumn* col = f.PTGovGrid->Columns()->Items(c);
    // Only the speed column has a fixed type. The four others depend on the chosen output and get
    // their type, unit and scale from PTGovGridColumns1UnitSystemChange.
    col->SetParType(c == 0 ? ptPercent : ptNone);
    col->SetCustomFormat(c == 0 ? "#####0.###" : "0.000E+0#");
  }
}

} // namespace

// Parents are given by ID, so renaming a tab or group means changing its children too. The items
// of PTGovOpt must stay in the order of TPTGovOption, because Option casts the item index straight
// to that type.
const TInputDecl TPTctrlForm::Inputs[] = {
    {ZOL_INPUT(TPTctrlForm, PTcontrolTab), .Label = "PT control", .Parent = "PageControl1"},
    {ZOL_INPUT(TPTctrlForm, PTshaftID), .Label = "PT shaft nr./suffix",
     .Hint = "Power turbine shaft suffix/nr.", .Parent = "PTcontrolTab", .Text = "",
     .Bounds = {8, 8, 60, 21}},
    {ZOL_INPUT(TPTctrlForm, NschdesPT), .Label = "N design sched PT", .ParType = ptPercent,
     .Default = 100, .Min = -1.7e308, .Decimals = 2, .Tag = 11, .Parent = "Design",
     .Bounds = {8, 110, 100, 21}},
    {ZOL_INPUT(TPTctrlForm, NdemPT), .Label = "Ndem", .ParType = ptPercent, .Default = 100,
     .Min = -1.7e308, .Decimals = 2, .Tag = OffDesignTag, .Parent = "PTcontrolTab",
     .Bounds = {8, 40, 100, 21}},
    {ZOL_INPUT(TPTctrlForm, TauNpt), .Label = "N sensing\r\ntime const.", .ParType = ptCount,
     .Min = -1.7e308, .Decimals = 4, .Parent = "PTcontrolTab", .Bounds = {8, 72, 100, 21}},
    {ZOL_INPUT(TPTctrlForm, TauTcorrPT), .Label = "Tcorr sensing\r\ntime const.",
     .ParType = ptCount, .Min = -1.7e308, .Decimals = 4, .Parent = "PTcontrolTab",
     .Bounds = {8, 104, 100, 21}},
    {ZOL_INPUT(TPTctrlForm, CorrectedNptdem), .Label = "Corrected Ndem", .Parent = "PTcontrolTab",
     .Bounds = {120, 40, 150, 17}},
    {ZOL_INPUT(TPTctrlForm, PTGovOpt), .Label = "PT Gov. outp.", .Default = 4,
     .Parent = "PTcontrolTab", .Items = "None\nPLA\nNdem_gg\nWf\nWf/Pb",
     .Bounds = {280, 8, 120, 110}},
    {ZOL_INPUT(TPTctrlForm, StStFullTrimPT), .Label = "Fully Trimmed Steady-State (no droop)",
     .Hint = "Calculate fully trimmed steady-state points (no transient allowed if checked)",
     .Parent = "PTcontrolTab", .Bounds = {120, 64, 250, 17}},
    {.ID = "PTGovScheduleGroup",
     .Kind = ikGroup,
     .Label = "PT Governor schedule",
     .Parent = "PTcontrolTab",
     .Bounds = {8, 140, 460, 160}},
    {.ID = "PTGovGrid", .Kind = ikCustom, .Make = MakePTGovGrid},
    {ZOL_INPUT(TPTctrlForm, PTscheduleGraphBtn), .Label = "&Graph",
     .Hint = "Draw graph of schedules", .Parent = "PTcontrolTab", .Bounds = {8, 310, 75, 25}},
    {.ID = "PTOutputGroup",
     .Kind = ikGroup,
     .Label = "Power Turbine",
     .Parent = "OutpTSheet",
     .Bounds = {430, 8, 200, 150}},
    {ZOL_INPUT(TPTctrlForm, OdroopPT), .Label = "PT Droop", .Parent = "PTOutputGroup",
     .Bounds = {8, 16, 180, 17}},
    {ZOL_INPUT(TPTctrlForm, Onptsensed), .Label = "N sensed", .Parent = "PTOutputGroup",
     .Bounds = {8, 34, 180, 17}},
    {ZOL_INPUT(TPTctrlForm, Onptdem), .Label = "N demand", .Parent = "PTOutputGroup",
     .Bounds = {8, 52, 180, 17}},
    {ZOL_INPUT(TPTctrlForm, OtcorrPT), .Label = "Tcorr sensed", .Parent = "PTOutputGroup",
     .Bounds = {8, 70, 180, 17}},
    {ZOL_INPUT(TPTctrlForm, OnerrorPT), .Label = "N error", .Parent = "PTOutputGroup",
     .Bounds = {8, 88, 180, 17}},
    {ZOL_INPUT(TPTctrlForm, OtrimPT), .Label = "PT Trim", .Parent = "PTOutputGroup",
     .Bounds = {8, 106, 180, 17}},
    {ZOL_INPUT(TPTctrlForm, OleadPT), .Label = "PT Lead", .Parent = "PTOutputGroup",
     .Bounds = {8, 124, 180, 17}},
};
ZOL_DECLARED_INPUTS_OF(TPTctrlForm)

TPTctrlForm::TPTctrlForm(TComponent* AOwner) : TGovctrlForm(AOwner) {
  SetCaption("Power Turbine Control");
  SetHelpContext(42500);
  ID->SetText("ptgov");
  CompName->SetText("Turboshaft fuel control");
  // Creates the declared fields. The lines below that touch PTshaftID, CorrectedNptdem, PTGovOpt
  // or the schedule grid depend on this having run.
  BuildInputs(DeclaredInputs());
  PTshaftID->SetMaxLength(3);
  ShaftID->SetHint("Gas generator shaft suffix/nr.");
  // The series table's third column is the PT speed demand.
  TNumColumn* c = TransGrid->Columns()->Items(2);
  c->Title()->SetCaption("Ndem_PT");
  c->SetParType(ptPercent);
  Input2_Name = "Ndem_PT";
  Input2->SetParType(ptPercent);
  Input2->SetNumericType(ntParType);
  Oinput2->SetCaption("Ndem_PT");
  Oinput2cmd->SetCaption("Ndem_PT command (no 1st order lag)");
  Oinput2->SetVisible(true);
  Oinput2cmd->SetVisible(true);
  // The heading changes are needed only on a visible form; the calculation reads the check box
  // itself.
  CorrectedNptdem->OnClick = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  // Units are renewed even while the form is hidden, since the column scale affects how schedule
  // values are converted and not just how the form looks.
  PTGovOpt->OnClick = [this](TObject*) {
    PTGovGridColumns1UnitSystemChange();
    if (Visible()) InitializeControlStates();
  };
  PTscheduleGraphBtn->OnClick = [this](TObject* s) { PTscheduleGraphBtnClick(s); };
  // Sets the units for the default option, as the handler above runs only on a later change.
  PTGovGridColumns1UnitSystemChange();
}

// Any index outside the list, such as -1 when nothing is selected, counts as None. The result is
// therefore a valid index for PTUnits and for the text tables of the reports.
TPTctrlForm::TPTGovOption TPTctrlForm::Option() const {
  const int32_t i = PTGovOpt->ItemIndex();
  return i >= ptgNone && i <= ptgWfPb ? static_cast<TPTGovOption>(i) : ptgNone;
}

void TPTctrlForm::PTscheduleGraphBtnClick(TObject*) {
  ShowGridGraph(ggkPTGovernor, this, PTGovGrid);
}

void TPTctrlForm::PTGovGridColumns1UnitSystemChange() {
  // Without a grid there is nothing to set, so the method can be called at any stage of
  // construction.
  if (!PTGovGrid) return;
  const int32_t opt = Option();
  const TPTGainUnits& u = PTUnits[opt];
  const int32_t us = CompUnitSystem() == usImperial ? 1 : 0;
  // Wf/Pb has no parameter type to convert by, so its columns carry an explicit scale; the other
  // options use 1 and convert by type. OutputDataTo divides by the same WfPbScale to show matching
  // numbers.
  const double scale = opt == ptgWfPb ? WfPbScale() : 1.0;
  // Entry 0 is a placeholder that keeps the index equal to the column number; the loop starts at 1
  // and leaves the speed column alone.
  const char* units[5] = {nullptr, u.Prop[us], opt == ptgWfPb ? WfPbUnitText[us] : "", u.Integr[us],
                          u.Diff[us]};
  for (int32_t c = 1; c <= 4; ++c) {
    TNumColumn* col = PTGovGrid->Columns()->Items(c);
    col->SetParType(u.ParType);
    col->SetCustomUnitStr(units[c]);
    col->SetCustomScale(scale);
  }
  // The reference column is headed by the quantity that the governor sets, for example "Wf" when
  // fuel flow is selected.
  PTGovGrid->Columns()->Items(2)->Title()->SetCaption(PTGovOpt->Items()->Strings(opt));
}

void TPTctrlForm::SetUnits() {
  TGovctrlForm::SetUnits();
  PTGovGridColumns1UnitSystemChange();
}

void TPTctrlForm::InitializeControlStates() {
  if (PTGovGrid && NdemPT) {
    const bool cn = CorrectedNptdem->Checked();
    PTGovGrid->Columns()->Items(0)->Title()->SetCaption(cn ? "Nc_dem" : "Ndem");
    NdemPT->EditLabel()->SetCaption(cn ? "Nc_dem" : "Ndem");
    TransGrid->Columns()->Items(2)->Title()->SetCaption(cn ? "Nc_dem_PT" : "Ndem_PT");
    PTGovGridColumns1UnitSystemChange();
  }
  // The inherited method runs before the column is shown below, so that its own choice of visible
  // columns does not have the last word.
  TGovctrlForm::InitializeControlStates();
  // The PT speed demand comes from the series table's third column.
  if (TransTabSheet->TabVisible()) TransGrid->Columns()->Items(2)->SetVisible(true);
}

// The check box alone is not enough: the state must also have been registered.
// DefineStatesAndErrors leaves the index at -1 in design and ABCD modes, which keeps full trim off
// there even with the box checked.
bool TPTctrlForm::FullTrimPTActive() const {
  return StStFullTrimPT->Checked() && istatePTtrimmer >= 1;
}

bool TPTctrlForm::CheckComponent(TCalcMode Mode) {
  if (!TGovctrlForm::CheckComponent(Mode)) return false;
  // Relies on the order of TCalcMode: modes up to and including cmStStSeries pass, later ones are
  // refused while full trim is checked.
  if (StStFullTrimPT->Checked() && Mode > cmStStSeries) {
    MessageDlg("A transient calculation is not allowed if the\rPower Turbine Control Fully "
               "Trimmed Steady-State option\ris checked in " +
                   IDstr(),
               mtError, TMsgDlgButtons{mbOK, mbHelp}, FullTrimTransientHelpCtx);
    return false;
  }
  return true;
}

bool TPTctrlForm::CalcInit() {
  if (!TGovctrlForm::CalcInit()) return false;
  TModelDynamics& d = OwningModelForm->Dynamics;
  // The returned numbers are handles by which CalcPTLoop finds each function again: two sensor
  // lags, the trim integrator and the lead differentiator.
  NptsensFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  TcorrptsensFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  TrimPTFnr = d.AddTransFunction(std::make_unique<TLimResetIntegrator>());
  LeadPTFnr = d.AddTransFunction(std::make_unique<TTimederiv>());
  return true;
}

bool TPTctrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGovctrlForm::DefineStatesAndErrors(Mode)) return false;
  // Cleared on each definition, so an index from an earlier run cannot make FullTrimPTActive true
  // when no state is added this time.
  istatePTtrimmer = -1;
  // No error of its own: another component's equation matches the state.
  if (StStFullTrimPT->Checked() && Mode != cmDesign && Mode != cmGenerateABCD && OwningModelForm)
    OwningModelForm->AddState(istatePTtrimmer, ShortIDstr(), "PT rotor speed trim");
  return true;
}

bool TPTctrlForm::SetStateFromData() {
  if (!TGovctrlForm::SetStateFromData()) return false;
  TCalcContext* m = OwningModelForm;
  // Having no state to fill is not an error, so the method still reports success.
  if (!m || !FullTrimPTActive() || istatePTtrimmer > TCalcContext::MaxStates) return true;
  // Inverse of the step in CalcPTLoop that turns the state into an output. The state is the
  // full-trim output relative to the design reference: with a design reference of 0.8, a scale of
  // 0.5 and a stored output of 0.42 it starts at 0.42 / 0.4 = 1.05. A denominator of practically
  // zero gives the neutral value 1.
  const double den = FBPTrefschdes * SF_FBPT;
  m->StateVector()[istatePTtrimmer] = std::fabs(den) < 1e-14 ? 1 : FBPTstst_fulltrim / den;
  return true;
}

bool TPTctrlForm::CalcListBegin(TCalcMode Mode) {
  // The second input shows the PT speed demand (output "Ndem_PT").
  Input2->SetValue(NdemPT->Value());
  if (!TGovctrlForm::CalcListBegin(Mode)) return false;
  // In design the demand is the design speed, so the design, steady-state and current values of
  // the second input all start from it.
  if (Mode == cmDesign) Input2valdes = Input2valstst = Input2val = Val(NschdesPT);
  return true;
}

bool TPTctrlForm::Calc(TCalcMode Mode) {
  if (!TGovctrlForm::Calc(Mode)) return false;
  // The order matters: the inherited calculation has already produced the gas generator values
  // that the PT loop scales against at design. InjectPTOutput then overwrites one of them and is
  // skipped if the loop fails.
  return CalcPTLoop(Mode) && InjectPTOutput(Mode);
}

bool TPTctrlForm::CalcPTLoop(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  // Outside design and ABCD modes an enabled series table with enough rows replaces the entered
  // demand by its value at the current time. This writes the NdemPT field itself, so everything
  // read from it afterwards sees the table value.
  if (Mode != cmDesign && TableMode(Mode) && Mode != cmGenerateABCD && TransEnable->Enabled() &&
      TransEnable->Checked() && TransGrid->RowCount() > 2 &&
      TransGrid->CalcTimeRowAtTime(m->TransTime) && TransGrid->TimeRow.size() > 2)
    NdemPT->SetValue(TransGrid->TimeRow[2]);
  // The shaft is looked up again in every calculation. An empty ID and an unknown one both stop
  // the calculation, with different messages.
  const std::string id = Trim(PTshaftID->Text());
  PTshaft = id.empty() ? nullptr : m->Dynamics.GetShaftbyID(id);
  if (!PTshaft) {
    if (id.empty())
      MessageDlg("No PT shaft nr. or suffix specified in \r" + IDstr(), mtError,
                 TMsgDlgButtons{mbOK, mbHelp}, NoShaftIDHelpCtx);
    else
      MessageDlg("PT Shaft " + id + " in " + IDstr() + "\r" + " does not exist ", mtError,
                 TMsgDlgButtons{mbOK, mbHelp}, ShaftMissingHelpCtx);
    return false;
  }
  // With the automatic reset the design point runs at the design demand instead of one left over
  // from an earlier off-design case.
  if (Mode == cmDesign && AutoResetToDesign()) NdemPT->SetValue(NschdesPT->Value());
  const double dt = m->dt;
  // First-order sensor lag; if the function cannot be found, the signal passes through undelayed.
  auto lag = [&](int32_t Fnr, TNumFld* Tau, double X) {
    TFirstOrder* f = m->Dynamics.TransFunction<TFirstOrder>(Fnr);
    return f ? f->Ffirstorder(Mode, dt, Val(Tau), X) : X;
  };
  TcorrPT = PTshaft->Tcorr;
  NpercPT = PTshaft->Nperc;
  NsensPT = lag(NptsensFnr, TauNpt, NpercPT);
  TsensPT = lag(TcorrptsensFnr, TauTcorrPT, TcorrPT);
  // Corrects speed to the reference temperature: 100 % sensed at 300 K becomes 100 / sqrt(300 /
  // 288.15), about 98.0 %. The ratio uses the sensed temperature, so its lag affects the corrected
  // speed too.
  NcsensPT = NsensPT / std::sqrt(TsensPT / Tref);
  const bool cn = CorrectedNptdem->Checked();
  if (Mode == cmDesign) {
    const double ndes = Val(NschdesPT);
    // Both scale factors below are divided by this speed. The negated comparison also catches a
    // value that is not a number.
    if (!(std::fabs(ndes) > 0)) return RefuseDesign("N design sched PT");
    // Both factors are set whichever speed is selected, so that the check box can be changed
    // off-design without a new design run. They make the governed speed equal the design speed at
    // design: a shaft at 100 % with a design speed of 95 gives 1.0526, and 100 / 1.0526 is 95
    // again.
    SFncPT = NcsensPT / ndes;
    SFnPT = NsensPT / ndes;
  }
  NPTgovactual = cn ? NcsensPT / SFncPT : NsensPT / SFnPT;
  const double ndem = Val(NdemPT);
  // The reference is looked up before the gains because the design block needs it to derive the
  // scale that the gains are multiplied by.
  if (!Lookup(PTGovGrid, 0, ndem, 2, FBPTrefsch)) return false;
  if (Mode == cmDesign) {
    // The reference at the design PT speed divides the output scale and the
    // full-trim state.
    if (!(std::fabs(FBPTrefsch) > 0)) {
      MessageDlg("The reference (" + PTGovOpt->Items()->Strings(Option()) +
                     ") of the PT Governor schedule is empty or zero at the design point "
                     "(design PT speed " +
                     FloatToStr(Val(NschdesPT)) + " %) in\r" + IDstr(),
                 mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    FBPTrefschdes = FBPTrefsch;
    // Reads a column of the gas generator schedule in its first or last data row; row 0 is the
    // heading. A grid without data rows gives 0. Using these as minimum and maximum relies on
    // values that rise down the column.
    auto rowValue = [&](int32_t Col, bool Last) {
      const int32_t r = Last ? Ndemgrid->RowCount() - 1 : 1;
      return r >= 1 ? static_cast<double>(Ndemgrid->DValues(Col, r)) : 0.0;
    };
    // The scale makes the scheduled reference reproduce the gas generator's own design value. With
    // Wf_ctrl at 0.2 and a reference of 0.8 it is 0.25, so the reference output at design is 0.25
    // * 0.8 = 0.2. The limits set here stay fixed until the next design run; those for Wf/Pb are
    // taken further down.
    switch (Option()) {
    case ptgPLA:
      SF_FBPT = Val(Input1des) / FBPTrefschdes;
      PT_ctrlout_min = rowValue(0, false);
      PT_ctrlout_max = rowValue(0, true);
      break;
    case ptgNdem:
      SF_FBPT = Ndem / FBPTrefschdes;
      PT_ctrlout_min = rowValue(1, false);
      PT_ctrlout_max = rowValue(1, true);
      break;
    case ptgWf:
      SF_FBPT = Wf_ctrl / FBPTrefschdes;
      PT_ctrlout_min = Val(WfminNumFld);
      PT_ctrlout_max = Val(WfmaxNumFld);
      break;
    case ptgWfPb:
      SF_FBPT = WfPb / FBPTrefschdes;
      break;
    case ptgNone:
      break;
    }
  }
  // From here on, names ending in "sch" are in schedule units and their scaled counterparts in
  // units of the governor output.
  FBPTref = SF_FBPT * FBPTrefsch;
  if (!Lookup(PTGovGrid, 0, ndem, 1, DroopPTsch) || !Lookup(PTGovGrid, 0, ndem, 3, FtrimPT) ||
      !Lookup(PTGovGrid, 0, ndem, 4, FleadPT))
    return false;
  DroopPT = SF_FBPT * DroopPTsch;
  // Positive when the shaft is slower than demanded, so positive gains then raise the output.
  NerrorPT = ndem - NPTgovactual;
  // The design point defines the reference, so it starts without trim from an earlier run.
  if (Mode == cmDesign) FBPTtrimstst = 0;
  // Unlike the limits of the other options, these are renewed in every calculation, so that the
  // trim follows the current WfPbmin and WfPbmax.
  if (Option() == ptgWfPb) {
    PT_ctrlout_min = WfPbmin;
    PT_ctrlout_max = WfPbmax;
  }
  // The trim integrates in schedule units, as the schedule's gains give it,
  // and is scaled like the other output terms: the trim carried from the
  // previous point keeps its value.
  const bool scaled = std::fabs(SF_FBPT) > 1e-14;
  // A scale of practically zero would make the division meaningless, so values then pass unscaled;
  // the conversion back uses the same test.
  auto toSch = [&](double V) { return scaled ? V / SF_FBPT : V; };
  if (auto* trim = m->Dynamics.TransFunction<TLimResetIntegrator>(TrimPTFnr))
    FBPTtrimsch =
        trim->Fintegral(Mode, dt, toSch(FBPTtrimstst), FtrimPT * NerrorPT,
                        toSch(PT_ctrlout_min - FBPTref), toSch(PT_ctrlout_max - FBPTref), 0, false);
  else
    FBPTtrimsch = toSch(FBPTtrimstst);
  // FBPTtrimstst carries the trim to the next calculation, where it is handed to the integrator
  // again.
  FBPTtrim = FBPTtrimstst = scaled ? SF_FBPT * FBPTtrimsch : FBPTtrimsch;
  // Gives SetStateFromData its starting point: after a design run the full-trim state begins at 1.
  if (Mode == cmDesign) FBPTstst_fulltrim = FBPTref;
  if (FullTrimPTActive()) {
    // Here the solver's state and not the integrator sets the output. The trim is whatever remains
    // after reference and droop: for an output of 0.42, a reference of 0.40 and a droop term of
    // 0.01 it is 0.01. The sum below then returns 0.42 plus lead, so droop no longer shifts the
    // steady-state point.
    FBPTstst_fulltrim = m->StateVector()[istatePTtrimmer] * FBPTrefschdes * SF_FBPT;
    if (Mode != cmTransient)
      FBPTtrim = FBPTtrimstst = FBPTstst_fulltrim - FBPTref - DroopPT * NerrorPT;
  }
  TTimederiv* lead = m->Dynamics.TransFunction<TTimederiv>(LeadPTFnr);
  // Differentiates the product of error and gain, so a lead gain that changes with demand
  // contributes as well. Without the function there is no lead.
  FBPTleadsch = lead ? lead->FTimederiv(Mode, dt, NerrorPT * FleadPT) : 0;
  FBPTlead = SF_FBPT * FBPTleadsch;
  FBPT = FBPTref + FBPTtrim + FBPTlead + DroopPT * NerrorPT;
  return true;
}

// The option chooses where the output enters the chain from lever angle through speed demand and
// Wf/Pb to fuel flow. Only the steps downstream of that point are recalculated; a failing step
// ends the method before the fuel limits are applied.
bool TPTctrlForm::InjectPTOutput(TCalcMode Mode) {
  bool ok = true;
  switch (Option()) {
  case ptgPLA:
    // The field shows (and a save stores) the lever angle the loop sets.
    Input1->SetValue(FBPT);
    PLAactual = FBPT;
    ok = CalculateNdem_from_PLAactual() && CalculateWfPb_from_Ndem(Mode) &&
         CalculateWf_from_WfPb(Mode);
    break;
  case ptgNdem:
    Ndem = FBPT;
    ok = CalculateWfPb_from_Ndem(Mode) && CalculateWf_from_WfPb(Mode);
    break;
  // Fuel flow is the last quantity of the chain, so only the limits at the end remain to be
  // applied.
  case ptgWf:
    Wf_ctrl = FBPT;
    break;
  case ptgWfPb:
    // The acceleration and deceleration limits bound the whole PT output, not
    // only its trim: the droop and lead terms could carry it past them.
    WfPb = FBPT;
    // The lower limit is applied last and wins if the two cross: with a maximum of 5 and a minimum
    // of 6, a value of 7 becomes 5 and then 6.
    if (WfPb > WfPbmax) WfPb = WfPbmax;
    if (WfPb < WfPbmin) WfPb = WfPbmin;
    ok = CalculateWf_from_WfPb(Mode);
    break;
  // The PT loop has no effect here, and the fuel flow of the inherited calculation goes to the
  // limits unchanged.
  case ptgNone:
    break;
  }
  if (!ok) return false;
  CalcLimitedWf(Mode);
  return true;
}

// ---- outputs and reports -------------------------------------------------------------------

void TPTctrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TGovctrlForm::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string pid = CompParID();
  const TUnitSystem us = CompUnitSystem();
  auto plain = [&](const char* Name, double V, TParType T) {
    m->AddToOutput(this, OutPutTarget, Name + pid, V, T, us);
  };
  if (OtcorrPT->Checked()) plain("TcorrPT", TsensPT, ptTemp);
  if (Onptsensed->Checked()) plain("NsensPT", NsensPT, ptPercent);
  if (Onptdem->Checked()) plain("NdemPT", Val(NdemPT), ptPercent);
  if (OnerrorPT->Checked()) plain("NerrorPT", NerrorPT, ptPercent);
  // Covers the options below Wf/Pb, which has no parameter type and is handled separately in the
  // lambda below.
  static constexpr TParType OptionTypes[] = {ptNone, ptAngle, ptPercent, ptMassflow};
  const int32_t opt = Option();
  // Writes one output term in the units of the governed quantity. Wf/Pb is divided by its display
  // scale and given its unit text here, because no type can convert it.
  auto term = [&](const char* Name, double V) {
    if (opt == ptgWfPb)
      m->AddToOutput(this, OutPutTarget, Name + pid, V / WfPbScale(), "0.0000E+00",
                     WfPbUnitText[us == usImperial ? 1 : 0]);
    else
      plain(Name, V, OptionTypes[opt]);
  };
  // The products are written and not the gains, so droop, trim and lead can be compared directly
  // as parts of the governor output.
  if (OdroopPT->Checked()) term("DroopPT", DroopPT * NerrorPT);
  if (OtrimPT->Checked()) term("TrimPT", FBPTtrim);
  if (OleadPT->Checked()) term("LeadPT", FBPTlead);
}

void TPTctrlForm::GovernorShaftsGeneral(TStrings* Lines) {
  TEditToLines(Lines, "Power Turbine (PT) Shaft nr./suffix", "PTShaftID", PTshaftID);
  TEditToLines(Lines, "Gas Generator (GG) Shaft nr./suffix", "GGShaftID", ShaftID);
}

void TPTctrlForm::DesignDataToLines(TStrings* Lines) {
  TGovctrlForm::DesignDataToLines(Lines);
  TEditToLines(Lines, "Design scheduled N gas generator", "NschdesGG", Nschdes);
  TEditToLines(Lines, "Design scheduled N power turbine", "NschdesPT", NschdesPT);
  Lines->Add(Rule);
}

void TPTctrlForm::ScheduleDataToLines(TStrings* Lines) {
  Lines->Add(" ");
  Lines->Add("Gas Generator Governor Schedule data:");
  Lines->Add(Rule);
  // The gas generator schedules come from the inherited report; only the PT part below is written
  // here.
  GGSchedules(Lines);
  Lines->Add(Rule);
  Lines->Add(" ");
  Lines->Add("Power Turbine Governor Schedule data:");
  Lines->Add(Rule);
  TEditToLines(Lines, "Power Turbine demanded rotor speed", "NdemPT", NdemPT);
  TEditToLines(Lines, "PT rotor speed sensing time const.", "TauNPT", TauNpt);
  if (CorrectedNptdem->Checked()) Lines->Add("NdemPT corrected to Ttin in NdemPT schedule");
  TEditToLines(Lines, "Corr. Temp sensing time const.", "TauTcorrPT", TauTcorrPT);
  // Indexed by the governor option, so the order must follow TPTGovOption.
  static const char* const Outputs[] = {"Governor Output: None",
                                        "Governor Output: Power Lever Angle PLA",
                                        "Governor Output: Demanded Gas Generator speed NdemGG",
                                        "Governor Output: Fuel Flow Wf", "Governor Output: Wf/Pb"};
  Lines->Add(Outputs[Option()]);
  Lines->Add(" ");
  Lines->Add("PT Governor schedule:");
  PTGovGrid->AddToLines(Lines, {0, 1, 2, 3, 4}, "  ", 12, true);
}

void TPTctrlForm::StateErrorInfoToLines(TStrings* Lines) {
  TGovctrlForm::StateErrorInfoToLines(Lines);
  // The state exists only for the full-trim option, so without it no table is added to the
  // inherited text.
  if (!StStFullTrimPT->Checked()) return;
  StateErrorTableToLines(
      Lines, {{"State 1", istatePTtrimmer, "integrator state PT rotor speed trimmer"}}, "");
}
