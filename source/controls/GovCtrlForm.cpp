/*
 * Turns a power lever angle into a fuel flow. A speed demand is read from one table, a fuel to
 * burner pressure ratio from a second, limits on that ratio from a third, and the limited ratio
 * times the sensed pressure gives the flow. Calc drives these steps in a fixed order, and they
 * pass their results on through member fields, which OutputDataTo later posts. The design pass
 * fixes the scale factors between engine and schedule values, so it must complete before another
 * mode can run. CalcInit registers the lags, integrator and derivative used on the way. In steady
 * state an optional solver state can replace the ratio as the source of the fuel flow.
 */
#include "source/controls/GovCtrlForm.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/engine/CalcContext.h"
#include "source/framework/GridGraphService.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TGovctrlForm, TGenFuelCtrlForm)

namespace {

constexpr int32_t NotLinkedHelpCtx = 86101;
constexpr int32_t ShaftMissingHelpCtx = 86102;
constexpr int32_t BleedMissingHelpCtx = 86103;
constexpr int32_t NoShaftIDHelpCtx = 86105;
constexpr int32_t NotWfSpecHelpCtx = 86106;
// Divides the sensed temperature in SqrtTheta: at 288.15 corrected and physical speeds are equal.
constexpr double Tref = 288.15;
const std::string Rule(80, '-');

// Unit texts of the Wf/Pb and gain columns, SI and Imperial.
struct TGovUnit {
  const char* SI;
  const char* Imperial;
};
// The gain units follow from each gain's role. Times a speed error in %, the proportional gain
// gives Wf/Pb directly; the integral gain does so after integration over seconds, and the
// differential gain after a derivative per second. These are texts only; the number behind them
// comes from WfPbScale.
constexpr TGovUnit WfPbUnit{"[kg/s bar]", "[lb/s psi]"};
constexpr TGovUnit PropGainUnit{"[kg/s bar%]", "[lb/s psi%]"};
constexpr TGovUnit IntegrGainUnit{"[kg/bar%s²]", "[lb/psi%s²]"};
constexpr TGovUnit DiffGainUnit{"[kg/bar%]", "[lb/psi%]"};

// Types are matched to columns from the left, so the list must not be longer than the grid's
// columns. Column 0, the lookup variable, takes Format0 and the rest share Format.
void SetupGrid(TNumGrid* g, std::initializer_list<TParType> Types, const char* Format0,
               const char* Format) {
  int32_t c = 0;
  for (TParType t : Types) {
    TNumColumn* col = g->Columns()->Items(c);
    col->SetParType(t);
    col->SetCustomFormat(c == 0 ? Format0 : Format);
    ++c;
  }
}

// The cast is unchecked: this maker may only be declared for a TGovctrlForm. The calculation reads
// the columns by index, angle in 0 and demanded speed in 1, so their order must not change.
void MakeNdemgrid(TFieldForm& F) {
  auto& f = static_cast<TGovctrlForm&>(F);
  f.Ndemgrid = MakeTitledGrid(&f, f.General, "Ndemgrid", {"PLA", "Ndem"});
  f.Ndemgrid->Columns()->Items(0)->SetParType(ptAngle);
  f.Ndemgrid->Columns()->Items(0)->SetCustomFormat("###0.##");
  f.Ndemgrid->Columns()->Items(1)->SetParType(ptPercent);
  f.Ndemgrid->Columns()->Items(1)->SetCustomFormat("#####0.##");
}

// CalculateWfPb_from_Ndem reads these columns by index: 0 speed, 1 droop gain, 2 reference, 3
// integral gain, 4 derivative gain. SetGridColumnUnits relies on the same order.
void MakeGovGrid(TFieldForm& F) {
  auto& f = static_cast<TGovctrlForm&>(F);
  f.GovGrid = MakeTitledGrid(&f, f.General, "GovGrid",
                             {"Ndem", "Prop gain", "Wf/Pb ref", "Integr. gain", "Diff. gain"});
  f.GovGrid->SetHint("Governor schedule for ascending Ndem");
  SetupGrid(f.GovGrid, {ptPercent, ptNone, ptNone, ptNone, ptNone}, "#####0.###", "0.000E+00");
}

// The maximum stands before the minimum: CalcAccelDecelWfPbs reads column 1 as the upper limit and
// column 2 as the lower one.
void MakeAccelDecelGrid(TFieldForm& F) {
  auto& f = static_cast<TGovctrlForm&>(F);
  f.AccelDecelGrid =
      MakeTitledGrid(&f, f.General, "AccelDecelGrid", {"N", "Wf/Pb max", "Wf/Pb min"});
  SetupGrid(f.AccelDecelGrid, {ptPercent, ptNone, ptNone}, "#####0.###", "0.000E+00");
}

} // namespace

// Two entries are tied to code elsewhere. FlatRatingGroup is looked up by its ID text with
// FindComponent, so renaming it would leave its visibility unmanaged. The item order of FRToption
// matters because index 1 selects the ambient total temperature in CalculateNdem_from_PLAactual.
const TInputDecl TGovctrlForm::Inputs[] = {
    {ZOL_INPUT(TGovctrlForm, Nschdes), .Label = "N design sched", .ParType = ptPercent,
     .Default = 100, .Min = -1.7e308, .Decimals = 2, .Tag = 11, .Parent = "Design",
     .Bounds = {8, 80, 100, 21}},
    {ZOL_INPUT(TGovctrlForm, ShaftID), .Label = "shaft nr./suffix", .Parent = "General", .Text = "",
     .Bounds = {8, 130, 60, 21}},
    {ZOL_INPUT(TGovctrlForm, Pbbleednr), .Label = "Pb bleed nr", .IDText = "Pb bleed nr",
     .Hint = "The bleed port is used for defining the burner pressure Pb. Always add a bleed port "
             "to the compressor in front of the combustor!",
     .ParType = ptCount, .Default = 1, .Min = 1, .Max = 32767, .Decimals = 0, .Parent = "General",
     .Bounds = {8, 170, 60, 21}},
    {ZOL_INPUT(TGovctrlForm, TauN), .Label = "N sensing time const.", .ParType = ptCount,
     .Min = -1.7e308, .Decimals = 4, .Parent = "General", .Bounds = {8, 250, 100, 21}},
    {ZOL_INPUT(TGovctrlForm, TauPb), .Label = "Pb sensing time const.", .ParType = ptCount,
     .Min = -1.7e308, .Decimals = 4, .Parent = "General", .Bounds = {8, 280, 100, 21}},
    {ZOL_INPUT(TGovctrlForm, TauTcorr), .Label = "Temp. sensing time const.", .ParType = ptCount,
     .Min = -1.7e308, .Decimals = 4, .Parent = "General", .Bounds = {8, 310, 100, 21}},
    {.ID = "WfLimitsGroup",
     .Kind = ikGroup,
     .Label = "Absolute fuel flow limits [kg/s]",
     .Parent = "General",
     .Bounds = {8, 340, 200, 70}},
    {ZOL_INPUT(TGovctrlForm, WfmaxNumFld), .Label = "Wf max", .ParType = ptMassflow, .Default = 100,
     .Min = 0, .Decimals = 4, .Parent = "WfLimitsGroup", .Bounds = {8, 16, 80, 21}},
    {ZOL_INPUT(TGovctrlForm, WfminNumFld), .Label = "Wf min", .ParType = ptMassflow, .Default = 0,
     .Min = 0, .Decimals = 4, .Parent = "WfLimitsGroup", .Bounds = {100, 16, 80, 21}},
    {.ID = "Ndemgrid", .Kind = ikCustom, .Make = MakeNdemgrid},
    {.ID = "GovGrid", .Kind = ikCustom, .Make = MakeGovGrid},
    {.ID = "AccelDecelGrid", .Kind = ikCustom, .Make = MakeAccelDecelGrid},
    {ZOL_INPUT(TGovctrlForm, ScheduleGraphBtn), .Label = "&Graph Schedules", .Parent = "General",
     .Bounds = {8, 420, 120, 25}},
    {ZOL_INPUT(TGovctrlForm, StStFullTrim), .Label = "Fully Trimmed Steady-State",
     .Parent = "General", .Checked = true, .Bounds = {220, 250, 220, 17}},
    {ZOL_INPUT(TGovctrlForm, CorrectedNdem), .Label = "Corr. Ndem in N dem. sched.",
     .Parent = "General", .Bounds = {220, 270, 220, 17}},
    {ZOL_INPUT(TGovctrlForm, CorrectedN_in_gov_and_acdecsched),
     .Label = "Corr. N in Gov. and A/D sched.", .Parent = "General", .Bounds = {220, 290, 220, 17}},
    {ZOL_INPUT(TGovctrlForm, CorrectedWfPb), .Label = "Correct Wf/Pb to Ttin compressor",
     .Parent = "General", .Bounds = {220, 310, 220, 17}},
    {ZOL_INPUT(TGovctrlForm, AutoFRlimit), .Label = "Auto Flat Rated Power limiting",
     .Parent = "General", .Bounds = {220, 330, 220, 17}},
    {.ID = "FlatRatingGroup",
     .Kind = ikGroup,
     .Label = "Flat Rating",
     .Parent = "General",
     .Hidden = true,
     .Bounds = {220, 350, 250, 110}},
    {ZOL_INPUT(TGovctrlForm, FRToption), .Label = "For correction:", .Parent = "FlatRatingGroup",
     .Items = "Use Ttin compressor\nUse Ttot ambient ", .Bounds = {8, 16, 230, 50}},
    {ZOL_INPUT(TGovctrlForm, FRT), .Label = "Flat rated temp.", .ParType = ptTemp,
     .Default = 288.15, .Min = 0, .Decimals = 2, .Parent = "FlatRatingGroup",
     .Bounds = {8, 76, 100, 21}},
    {ZOL_INPUT(TGovctrlForm, Owf), .Label = "Wf  (fuel flow)", .Parent = "OutpTSheet",
     .Bounds = {220, 8, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Owfpb), .Label = "Wf/Pb ", .Parent = "OutpTSheet",
     .Bounds = {220, 26, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, OPb), .Label = "Pb sensed", .Parent = "OutpTSheet",
     .Bounds = {220, 44, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Otcorr), .Label = "Tcorr sensed", .Parent = "OutpTSheet",
     .Bounds = {220, 62, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Odroop), .Label = "Droop dWf/Pb / dN", .Parent = "OutpTSheet",
     .Bounds = {220, 80, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, ONdem), .Label = "N demand", .Parent = "OutpTSheet",
     .Bounds = {220, 98, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Onsensed), .Label = "N sensed", .Parent = "OutpTSheet",
     .Bounds = {220, 116, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Olead), .Label = "Wf/Pb Lead", .Parent = "OutpTSheet",
     .Bounds = {220, 134, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Otrim), .Label = "Wf/Pb Trim", .Parent = "OutpTSheet",
     .Bounds = {220, 152, 200, 17}},
    {ZOL_INPUT(TGovctrlForm, Onerror), .Label = "N error", .Parent = "OutpTSheet",
     .Bounds = {220, 170, 200, 17}},
};
ZOL_DECLARED_INPUTS_OF(TGovctrlForm)

TGovctrlForm::TGovctrlForm(TComponent* AOwner) : TGenFuelCtrlForm(AOwner) {
  SetCaption("Gas generator governor fuel control");
  SetHelpContext(42600);
  ID->SetText("gov");
  CompName->SetText("Gas generator fuel control");
  // Everything below that touches a declared control or grid depends on this call having run
  // first.
  BuildInputs(DeclaredInputs());
  ShaftID->SetMaxLength(3);
  ModelOpt->SetVisible(false);
  ModelOpt->SetItemIndex(-1);
  TauWf->SetVisible(true);
  for (TNumFld* f : {Input1, Input1des}) {
    f->SetParType(ptAngle);
    f->SetNumericType(ntParType);
    // Close to the lowest double, so negative lever angles are accepted.
    f->SetMin(-1.7e308);
    f->SetValue(100);
  }
  Input1->SetDecimals(6);
  Input1->EditLabel()->SetCaption("PLA");
  Input1des->EditLabel()->SetCaption("PLA design");
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption("PLA");
  c->SetParType(ptAngle);
  Input1_Name = "PLA";
  ScheduleGraphBtn->OnClick = [this](TObject* s) { ScheduleGraphBtnClick(s); };
  AutoFRlimit->OnClick = [this](TObject*) {
    if (auto* g = dynamic_cast<TControl*>(FindComponent("FlatRatingGroup")))
      g->SetVisible(AutoFRlimit->Checked());
  };
  for (TCheckFld* f : {CorrectedNdem, CorrectedN_in_gov_and_acdecsched, CorrectedWfPb})
    f->OnClick = [this](TObject*) {
      // While the form is not visible a click leaves the column titles as they are.
      if (Visible()) InitializeControlStates();
    };
  SetGridColumnUnits();
}

void TGovctrlForm::FormCreate(TObject* Sender) {
  TGenFuelCtrlForm::FormCreate(Sender);
  Input1_Name = "PLA";
  // Set again after the base handler, so the hidden, unselected state holds whatever that handler
  // does.
  ModelOpt->SetVisible(false);
  ModelOpt->SetItemIndex(-1);
}

// One factor serves both directions of display: the grid columns get it as their custom scale and
// OutputDataTo divides by it. Tables and outputs therefore agree in unit. The const_cast is there
// because CompUnitSystem is not callable on a const object.
double TGovctrlForm::WfPbScale() const {
  return const_cast<TGovctrlForm*>(this)->CompUnitSystem() == usImperial ? WfPbScaleImperial
                                                                         : WfPbScaleSI;
}

// All six ratio and gain columns share one scale, since percent and seconds are the same in both
// unit systems. A grid that does not exist yet is skipped.
void TGovctrlForm::SetGridColumnUnits() {
  const bool imperial = CompUnitSystem() == usImperial;
  const double scale = WfPbScale();
  auto set = [&](TNumGrid* g, int32_t col, const TGovUnit& u) {
    if (!g) return;
    TNumColumn* c = g->Columns()->Items(col);
    c->SetCustomUnitStr(imperial ? u.Imperial : u.SI);
    c->SetCustomScale(scale);
  };
  set(GovGrid, 1, PropGainUnit);
  set(GovGrid, 2, WfPbUnit);
  set(GovGrid, 3, IntegrGainUnit);
  set(GovGrid, 4, DiffGainUnit);
  set(AccelDecelGrid, 1, WfPbUnit);
  set(AccelDecelGrid, 2, WfPbUnit);
}

// The ratio columns have parameter type ptNone and carry their own text and scale, so they are
// refreshed here after the base units.
void TGovctrlForm::SetUnits() {
  TGenFuelCtrlForm::SetUnits();
  SetGridColumnUnits();
}

void TGovctrlForm::ScheduleGraphBtnClick(TObject*) {
  ShowGovSchedules(this, Ndemgrid, GovGrid, AccelDecelGrid);
}

void TGovctrlForm::InitializeControlStates() {
  TGenFuelCtrlForm::InitializeControlStates();
  // The titles below dereference all three grids, so nothing is retitled until they exist.
  if (!Ndemgrid || !GovGrid || !AccelDecelGrid) return;
  const bool cn = CorrectedN_in_gov_and_acdecsched->Checked();
  Ndemgrid->Columns()->Items(1)->Title()->SetCaption(CorrectedNdem->Checked() ? "Nc_dem" : "Ndem");
  GovGrid->Columns()->Items(0)->Title()->SetCaption(cn ? "Nc_dem" : "Ndem");
  AccelDecelGrid->Columns()->Items(0)->Title()->SetCaption(cn ? "Nc" : "N");
  TNumColumn* ref = GovGrid->Columns()->Items(2);
  ref->Title()->SetCaption(CorrectedWfPb->Checked() ? "Wf/Pb/sqrt(theta) ref" : "Wf/Pb ref");
  ref->SetWidth(CorrectedWfPb->Checked() ? 145 : 85);
  // Same rule as the click handler of AutoFRlimit, applied here so that the group matches the box
  // without a click.
  if (auto* g = dynamic_cast<TControl*>(FindComponent("FlatRatingGroup")))
    g->SetVisible(AutoFRlimit->Checked());
}

// ---- calculation ---------------------------------------------------------------------------

bool TGovctrlForm::Lookup(TNumGrid* Grid, int32_t XCol, double X, int32_t YCol, double& Y) {
  // Row 0 holds the titles, so the data rows run from 1 to this count. An empty table fails and
  // leaves Y unchanged. A single row acts as a constant: one row with Ndem 95 gives 95 at any PLA.
  // From two rows on, GetInterpPars finds the row and fraction for X, and GetInterpVal applies
  // them to YCol.
  const int32_t rows = Grid->RowCount() - 1;
  if (rows < 1) return false;
  if (rows == 1) {
    Y = static_cast<double>(Grid->DValues(YCol, 1));
    return true;
  }
  int32_t row2 = 0;
  double f = 0;
  return Grid->GetInterpPars(XCol, true, X, row2, f) && Grid->GetInterpVal(YCol, row2, f, Y);
}

// DefineStatesAndErrors resets both indices to -1, so a ticked box alone is not enough: the
// trimmer counts only once its state and its error are both registered.
bool TGovctrlForm::FullTrimActive() const {
  return StStFullTrim->Checked() && istatetrimmer >= 1 && ierrortrimmer >= 1;
}

// Each sensor and the fuel flow get a transfer function of their own, as each follows a different
// signal. The returned numbers are kept, and the objects are fetched through them in every pass.
bool TGovctrlForm::CalcInit() {
  if (!TGenFuelCtrlForm::CalcInit()) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  TModelDynamics& d = m->Dynamics;
  NsensFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  PbsensFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  TcorrsensFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  TrimFnr = d.AddTransFunction(std::make_unique<TLimResetIntegrator>());
  LeadFnr = d.AddTransFunction(std::make_unique<TTimederiv>());
  WfFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  return true;
}

bool TGovctrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGenFuelCtrlForm::DefineStatesAndErrors(Mode)) return false;
  // Cleared first, so indices from an earlier run cannot keep the trimmer active after the box is
  // unticked or in cmGenerateABCD mode. State and error are added as a pair, which keeps the
  // number of unknowns equal to the number of equations.
  istatetrimmer = ierrortrimmer = -1;
  // The model defines the off-design states before the design pass (in its
  // design or init mode): the trimmer is registered then, and the design
  // pass leaves it alone.
  if (StStFullTrim->Checked() && Mode != cmGenerateABCD && OwningModelForm) {
    OwningModelForm->AddState(istatetrimmer, ShortIDstr(), "N trimmed Wf");
    OwningModelForm->AddError(ierrortrimmer, ShortIDstr(), "N trimmer");
  }
  return true;
}

// Gives the solver its starting value for the trimmer, a fuel flow relative to design. With Wfdes
// 0.8 and a last trimmed flow of 0.6 the state starts at 0.75. Without a positive trimmed flow it
// starts at 1, as it does when Wfdes is practically zero, which avoids the division. In a
// transient it is 1, the root of the equation used there.
bool TGovctrlForm::SetStateFromData() {
  if (!TGenFuelCtrlForm::SetStateFromData()) return false;
  TCalcContext* m = OwningModelForm;
  if (!m || !FullTrimActive() || istatetrimmer > TCalcContext::MaxStates) return true;
  if (m->CalcMode == cmTransient)
    m->StateVector()[istatetrimmer] = 1;
  else
    m->StateVector()[istatetrimmer] =
        std::fabs(Wfdes) < 1e-14 ? 1 : (Wfstst_fulltrim > 0 ? Wfstst_fulltrim : Wfdes) / Wfdes;
  return true;
}

// Always returns false, so a caller can show the message and leave with one return statement. The
// callers use it ahead of a division by the named value.
bool TGovctrlForm::RefuseDesign(const std::string& What) {
  MessageDlg(What + " is empty or zero at the design point (design speed " +
                 FloatToStr(static_cast<double>(Nschdes->Value())) + " %) in\r" + IDstr(),
             mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// Runs one pass: check the links, sense speed, temperature and pressure, fix the scale factors if
// this is the design pass, then go from demand to limited fuel flow. A false result stops the
// pass, and fields set up to that point keep their new values.
bool TGovctrlForm::Calc(TCalcMode Mode) {
  if (!TGenFuelCtrlForm::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  const std::string id = Trim(ShaftID->Text());
  // Looked up again in each pass, so a changed ID takes effect. An empty ID gives null, which the
  // design pass reports with a message of its own.
  Shaft = id.empty() ? nullptr : m->Dynamics.GetShaftbyID(id);
  const auto bleedNr = static_cast<int32_t>(std::lround(Val(Pbbleednr)));
  if (Mode == cmDesign) {
    // Withdrawn until the pass has reached its end. A design pass that fails halfway thus leaves
    // the other modes refused instead of running on a mix of old and new scale factors.
    DesignScaled = false;
    if (!Shaft) {
      if (id.empty())
        MessageDlg("No shaft nr. or suffix specified in \r" + IDstr(), mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, NoShaftIDHelpCtx);
      else
        MessageDlg("Shaft " + id + " in " + IDstr() + "\r" + " does not exist ", mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, ShaftMissingHelpCtx);
      return false;
    }
    if (!m->Dynamics.GetBleedbyNr(bleedNr)) {
      MessageDlg("Pb Bleed nr. (=" + IntToStr(bleedNr) + ") in " + IDstr() + "\r" +
                     " does not exist ",
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, BleedMissingHelpCtx);
      return false;
    }
    // Brings the off-design lever angle back to the design one, so later points start from the
    // design setting.
    if (AutoResetToDesign()) Input1->SetValue(Input1des->Value());
    Input1valdes = Val(Input1des);
    BindCombustor();
    if (!TheCombustor) {
      MessageDlg("Cannot get design fuel flow from combustor\rGovernor control " + IDstr() +
                     " not properly linked to combustor",
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, NotLinkedHelpCtx);
      return false;
    }
    // When the combustor reports ZeroWfinDesCalc, Wfdes keeps the value it already had.
    if (!TheCombustor->ZeroWfinDesCalc()) Wfdes = TheCombustor->WfdesField();
    if (TheCombustor->GetDesSpecType() != cpstWf) {
      MessageDlg("Combustor component:\r\n\r\n    " + TheCombustor->CombustorIDstr() + "\r\n\r\n" +
                     "controlled by governor fuel control component:" + "\r\n\r\n" + "    " +
                     IDstr() + "\r\n\r\n" + "must have \"Specify fuel\" option set in design data",
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, NotWfSpecHelpCtx);
      return false;
    }
  } else if (!DesignScaled) {
    // The other modes divide by SFnsched, SFndem and SFwfpb, which only a completed design pass
    // provides.
    MessageDlg("No design point calculated for governor " + IDstr() +
                   "\rcalculate the design point first",
               mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  } else if (!Shaft) {
    MessageDlg("Shaft " + id + " in " + IDstr() + "\r" + " does not exist ", mtError,
               TMsgDlgButtons{mbOK, mbHelp}, ShaftMissingHelpCtx);
    return false;
  }
  CalcPLAactual(Mode);
  const double dt = m->dt;
  // Passes a signal through its sensor lag with the time constant in Tau. If the transfer function
  // is not found the signal is used unlagged.
  auto lag = [&](int32_t Fnr, TNumFld* Tau, double X) {
    TFirstOrder* f = m->Dynamics.TransFunction<TFirstOrder>(Fnr);
    return f ? f->Ffirstorder(Mode, dt, Val(Tau), X) : X;
  };
  Nperc = Shaft->Nperc;
  Nsens = lag(NsensFnr, TauN, Nperc);
  Tcorr = Shaft->Tcorr;
  Tcorrsens = lag(TcorrsensFnr, TauTcorr, Tcorr);
  // Theta uses the lagged temperature, so it must follow the Tcorrsens step and precede every
  // corrected value. At 317.685 the ratio is 1.1025 and SqrtTheta 1.05, so a sensed speed of 105 %
  // is a corrected 100 %.
  SqrtTheta = std::sqrt(Tcorrsens / Tref);
  Ncsens = Nsens / SqrtTheta;
  TBleed* bleed = m->Dynamics.GetBleedbyNr(bleedNr);
  // Outside the design pass this is the only check on the bleed port, and it fails without a
  // message.
  if (!bleed) return false;
  Pb = bleed->BleedFlowConditions.Pt;
  Pbsens = lag(PbsensFnr, TauPb, Pb);
  const bool cn = CorrectedN_in_gov_and_acdecsched->Checked();
  if (Mode == cmDesign) {
    // Written as a negated comparison so that NaN is refused along with zero: a comparison with
    // NaN is false. Pbsens and Nschdes are divisors just below.
    if (!(std::fabs(Pbsens) > 0)) return RefuseDesign("The sensed burner pressure Pb");
    if (!(std::fabs(Val(Nschdes)) > 0)) return RefuseDesign("N design sched");
    WfPbdes = Wfdes / Pbsens;
    // The counterpart of the multiplication by SqrtTheta in CalculateWf_from_WfPb; both must
    // follow the same box, or the design ratio would not lead back to Wfdes.
    if (CorrectedWfPb->Checked()) WfPbdes /= SqrtTheta;
    // Makes the scheduled speed equal Nschdes at the design point. With Nschdes 95 and a sensed
    // 100 % the factor is about 1.0526, and a later 90 % is looked up as 85.5.
    SFnsched = (cn ? Ncsens : Nsens) / Val(Nschdes);
    Wf_ctrl = Wfdes;
    Wfstst_fulltrim = Wfdes;
    double top = 0;
    const int32_t last = Ndemgrid->RowCount() - 1;
    // The last row is taken as the top speed, which holds for a table in ascending order. An empty
    // table leaves 0 here, and the lookup of Ndem then fails the pass.
    if (last >= 1) top = static_cast<double>(Ndemgrid->DValues(1, last));
    Nschedmax = top;
    if (CorrectedNdem->Checked()) {
      Ncschedmax = top;
      // The table top is a corrected speed in this case, so the physical maximum that flat rating
      // needs is derived with the design SqrtTheta.
      Nschedmax = top * SqrtTheta;
    } else {
      Ncschedmax = Nschedmax / SqrtTheta;
    }
  }
  Nschactual = (cn ? Ncsens : Nsens) / SFnsched;
  // The order is fixed: each step reads fields set by the one before it, first Ndem, then WfPb,
  // then Wf_ctrl. A failed table lookup in one of them ends the pass.
  if (!CalculateNdem_from_PLAactual() || !CalculateWfPb_from_Ndem(Mode) ||
      !CalculateWf_from_WfPb(Mode))
    return false;
  CalcLimitedWf(Mode);
  if (Mode == cmDesign) DesignScaled = true;
  return true;
}

void TGovctrlForm::CalcPLAactual(TCalcMode Mode) {
  PLAactual = Mode == cmDesign ? Val(Input1des) : Val(Input1);
}

// The table gives either the corrected or the physical demand, depending on CorrectedNdem, and the
// other form is derived with SqrtTheta. Both are needed later: the governor table may use either,
// while flat rating and the fuel cut test the physical one.
bool TGovctrlForm::CalculateNdem_from_PLAactual() {
  if (!Lookup(Ndemgrid, 0, PLAactual, 1, Ndem)) return false;
  if (CorrectedNdem->Checked()) {
    Ncdem = Ndem;
    Ndem = Ncdem * SqrtTheta;
  } else {
    Ncdem = Ndem / SqrtTheta;
  }
  if (AutoFRlimit->Checked()) {
    // The sensed compressor temperature is the default. It also stays in use when ambient is
    // selected but the flight conditions are not a TFormFlyCon.
    double T = Tcorrsens;
    if (FRToption->ItemIndex() == 1 && OwningModelForm)
      if (auto* fc = dynamic_cast<const TFormFlyCon*>(OwningModelForm->FlightConditions))
        T = fc->AmbConditions.Tt;
    const double frt = Val(FRT);
    // At or above the flat rated temperature the full maximum applies; below it the maximum falls
    // with the square root of the ratio. With T/frt 0.81 and Nschedmax 100 the cap is 90, so a
    // demand of 95 becomes 90 and one of 85 stays. The first branch also takes an frt of zero, so
    // there is no division by it.
    NFRTmax = T >= frt ? Nschedmax : std::sqrt(T / frt) * Nschedmax;
    if (Ndem > NFRTmax) {
      Ndem = NFRTmax;
      // Recalculated so that the corrected and physical demand still describe the same speed after
      // the cut.
      Ncdem = NFRTmax / SqrtTheta;
    }
  }
  return true;
}

// The limits are read at the actual speed, not the demanded one, because they bound the fuel for
// the speed the rotor has now. SFwfpb must already be set, so the design pass may call this only
// after fixing it.
bool TGovctrlForm::CalcAccelDecelWfPbs() {
  if (!Lookup(AccelDecelGrid, 0, Nschactual, 1, WfPbmaxsch) ||
      !Lookup(AccelDecelGrid, 0, Nschactual, 2, WfPbminsch))
    return false;
  WfPbmax = SFwfpb * WfPbmaxsch;
  WfPbmin = SFwfpb * WfPbminsch;
  return true;
}

// Builds Wf/Pb as reference plus trim, lead and droop terms, then holds it between the accel and
// decel limits. Table values are in schedule units, and SFwfpb converts each of them to engine
// values.
bool TGovctrlForm::CalculateWfPb_from_Ndem(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  const bool cn = CorrectedN_in_gov_and_acdecsched->Checked();
  if (Mode == cmDesign) {
    const double n = cn ? Ncdem : Ndem;
    if (!(std::fabs(n) > 0)) return RefuseDesign("Ndem of the N demand schedule at the design PLA");
    // Puts the design demand at Nschdes on the governor table. With a design Ndem of 98 and
    // Nschdes 100 the factor is 0.98, so a later demand of 88.2 is looked up at 90.
    SFndem = n / Val(Nschdes);
  }
  Nsch = (cn ? Ncdem : Ndem) / SFndem;
  if (!Lookup(GovGrid, 0, Nsch, 2, WfPbrefsch)) return false;
  if (Mode == cmDesign) {
    if (!(std::fabs(WfPbrefsch) > 0)) return RefuseDesign("Wf/Pb ref of the governor schedule");
    WfPbrefschdes = WfPbrefsch;
    // Fits the schedule to the engine: a table reference of 0.02 and a design ratio of 0.025 give
    // 1.25. The droop, trim, lead and limit values are all multiplied by the same factor.
    SFwfpb = WfPbdes / WfPbrefsch;
  }
  WfPbref = SFwfpb * WfPbrefsch;
  if (!Lookup(GovGrid, 0, Nsch, 1, Droopsch) || !Lookup(GovGrid, 0, Nsch, 3, Ftrim) ||
      !Lookup(GovGrid, 0, Nsch, 4, Flead))
    return false;
  Droop = SFwfpb * Droopsch;
  if (!CalcAccelDecelWfPbs()) return false;
  // Positive when the rotor is slower than demanded, so positive gains add fuel. At the design
  // point both terms equal Nschdes and the error is zero.
  Nerror = Nsch - Nschactual;
  // The trim integrates in schedule units, as the gains of the schedule give
  // it, and is scaled like the other Wf/Pb terms.
  if (Mode == cmDesign) WfPbtrimstst = 0;
  // The bounds keep reference plus trim inside the accel and decel limits, so the integrator
  // cannot wind up beyond what the limits allow. With limits 0.01 and 0.03, reference 0.02 and
  // SFwfpb 1.25 they are -0.008 and 0.008.
  if (auto* trim = m->Dynamics.TransFunction<TLimResetIntegrator>(TrimFnr)) {
    WfPbtrimsch =
        trim->Fintegral(Mode, m->dt, WfPbtrimstst / SFwfpb, Ftrim * Nerror,
                        (WfPbmin - WfPbref) / SFwfpb, (WfPbmax - WfPbref) / SFwfpb, 0, false);
  } else {
    WfPbtrimsch = WfPbtrimstst / SFwfpb;
  }
  WfPbtrim = SFwfpb * WfPbtrimsch;
  // Stored as the start value handed to the integrator in the next pass.
  WfPbtrimstst = WfPbtrim;
  // The design pass solves the design states: the trimmer is off-design's.
  if (FullTrimActive() && Mode != cmDesign) {
    Dvector& s = m->StateVector();
    Dvector& e = m->ErrorVector();
    if (Mode == cmTransient) {
      // In a transient the integrator does the trimming. The state is still registered, so it gets
      // an equation that simply holds it at 1.
      e[ierrortrimmer] = s[istatetrimmer] - 1;
    } else {
      e[ierrortrimmer] = Nerror / Val(Nschdes);
      Wfstst_fulltrim = s[istatetrimmer] * Wfdes;
      WfPbstst_fulltrim = Wfstst_fulltrim / Pbsens;
      // Works backwards: the solver's fuel flow fixes the ratio, and the trim is what the
      // reference and droop leave open. State 0.9 and Wfdes 0.8 give 0.72; at Pbsens 20 the ratio
      // is 0.036, and with reference 0.03 and a droop term of 0.002 the trim is 0.004. Storing it
      // in WfPbtrimstst gives a following transient its starting trim.
      WfPbtrim = WfPbtrimstst = WfPbstst_fulltrim - WfPbref - Droop * Nerror;
    }
  }
  TTimederiv* lead = m->Dynamics.TransFunction<TTimederiv>(LeadFnr);
  // The lead term acts on the rate of change of the gain times the error, so a steady error adds
  // nothing.
  WfPbleadsch = lead ? lead->FTimederiv(Mode, m->dt, Nerror * Flead) : 0;
  WfPblead = SFwfpb * WfPbleadsch;
  WfPb = WfPbref + WfPbtrim + WfPblead + Droop * Nerror;
  // The minimum is tested last, so it wins if the two limits ever cross.
  if (WfPb > WfPbmax) WfPb = WfPbmax;
  if (WfPb < WfPbmin) WfPb = WfPbmin;
  return true;
}

// In trimmed steady state the solver's fuel flow is used directly and the ratio limits do not act
// on it. Otherwise the ratio is multiplied back by the sensed pressure, and a demand of zero or
// below cuts the fuel. TauWf then lags the result in both cases.
bool TGovctrlForm::CalculateWf_from_WfPb(TCalcMode Mode) {
  if (FullTrimActive() && Mode != cmTransient && Mode != cmDesign) {
    Wfcalc = Wfstst_fulltrim;
  } else {
    Wfcalc = WfPb * Pbsens;
    if (CorrectedWfPb->Checked()) Wfcalc *= SqrtTheta;
    if (Ndem < 1e-14) Wfcalc = 0;
  }
  TCalcContext* m = OwningModelForm;
  TFirstOrder* f = m->Dynamics.TransFunction<TFirstOrder>(WfFnr);
  Wf_ctrl = f ? f->Ffirstorder(Mode, m->dt, Val(TauWf), Wfcalc) : Wfcalc;
  return true;
}

// NaN is tested explicitly because it fails both comparisons and would otherwise pass through; it
// becomes the lower limit. With limits 0 and 100 a flow of 120 becomes 100. The lower limit also
// applies to a fuel cut, so a Wf min above zero keeps that much flow.
void TGovctrlForm::CalcLimitedWf(TCalcMode) {
  const double lo = Val(WfminNumFld), hi = Val(WfmaxNumFld);
  if (std::isnan(Wf_ctrl) || Wf_ctrl < lo)
    Wf_ctrl = lo;
  else if (Wf_ctrl > hi)
    Wf_ctrl = hi;
}

// ---- outputs and reports -------------------------------------------------------------------

void TGovctrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TGenFuelCtrlForm::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string pid = CompParID();
  const TUnitSystem us = CompUnitSystem();
  const bool imperial = us == usImperial;
  const double scale = WfPbScale();
  const std::string wfpbUnit = imperial ? WfPbUnit.Imperial : WfPbUnit.SI;
  // Ratio values have no parameter type to convert them, so they are divided by the display scale
  // here and given their unit text. The plain variant leaves the conversion to the type and unit
  // system.
  auto custom = [&](const char* Name, double V, const std::string& Unit) {
    m->AddToOutput(this, OutPutTarget, Name + pid, V / scale, "0.0000E+00", Unit);
  };
  auto plain = [&](const char* Name, double V, TParType T) {
    m->AddToOutput(this, OutPutTarget, Name + pid, V, T, us);
  };
  if (Owf->Checked()) plain("Wf", Wf_ctrl, ptMassflow);
  if (Owfpb->Checked()) {
    custom("WfPb", WfPb, wfpbUnit);
    custom("WfPbmin", WfPbmin, wfpbUnit);
    custom("WfPbmax", WfPbmax, wfpbUnit);
    custom("WfPbref", WfPbref, wfpbUnit);
  }
  if (OPb->Checked()) plain("Pb", Pbsens, ptPress);
  if (Otcorr->Checked()) plain("Tcorr", Tcorrsens, ptTemp);
  if (Onsensed->Checked()) plain("Nsens", Nsens, ptPercent);
  if (ONdem->Checked()) {
    plain("Ndem", Ndem, ptPercent);
    plain("Ncdem", Ncdem, ptPercent);
  }
  if (Odroop->Checked()) custom("Droop", Droop, imperial ? PropGainUnit.Imperial : PropGainUnit.SI);
  // Posted as actual minus scheduled speed.
  if (Onerror->Checked()) plain("Nerror", -Nerror, ptPercent);
  if (Otrim->Checked()) custom("WfPbtrim", WfPbtrim, wfpbUnit);
  if (Olead->Checked()) custom("WfPblead", WfPblead, wfpbUnit);
}

void TGovctrlForm::GovernorShaftsGeneral(TStrings* Lines) {
  TEditToLines(Lines, "Controlled Shaft nr.\\suffix", "ShaftID", ShaftID);
}

void TGovctrlForm::GeneralDataToLines(TStrings* Lines) {
  TGenFuelCtrlForm::GeneralDataToLines(Lines);
  GovernorShaftsGeneral(Lines);
  TEditToLines(Lines, "Power lever angle", "PLA", Input1);
  TEditToLines(Lines, "Flat Rated Temperature", "FRT", FRT);
  TEditToLines(Lines, "Bleed number for Pb sensing", "Pbbleednr", Pbbleednr);
  Lines->Add(FRToption->ItemIndex() == 1
                 ? "Total free stream temperature Tsa used for FRT"
                 : "Governed Shaft compressor entry total temperature used for FRT");
  if (AutoFRlimit->Checked()) Lines->Add("Auto Flat Rated Power (overboost) limiting");
  TEditToLines(Lines, "Rotor speed sensing time constant", "TauN", TauN);
  TEditToLines(Lines, "Pb sensing time constant", "Pb", TauPb);
  TEditToLines(Lines, "Correction Temp  sensing time const.", "TauTcorr", TauTcorr);
  TEditToLines(Lines, "Fuel pump time constant", "TauWfmp", TauWf);
  Lines->Add(Rule);
}

void TGovctrlForm::DesignDataToLines(TStrings* Lines) {
  TGenFuelCtrlForm::DesignDataToLines(Lines);
  // A derived class gets only the base lines from this method; the design speed and the closing
  // rule are for objects of exactly this class.
  if (ClassName() != "TGovctrlForm") return;
  TEditToLines(Lines, "Design scheduled N", "Nschdes", Nschdes);
  Lines->Add(Rule);
}

void TGovctrlForm::GGSchedules(TStrings* Lines) {
  const bool cn = CorrectedN_in_gov_and_acdecsched->Checked();
  if (CorrectedNdem->Checked()) Lines->Add("Ndem corrected to Ttin in PLA vs. Ndem schedule");
  Lines->Add("PLA vs. Ndem schedule:");
  // Columns are chosen by index, so the lists in this method must follow the grids if a column is
  // added or moved.
  Ndemgrid->AddToLines(Lines, {0, 1}, "   ", 20, true);
  if (cn) Lines->Add("N corrected to compressor Ttin in governor schedule");
  if (CorrectedWfPb->Checked()) Lines->Add("WfPB corrected to combustor Ttin");
  Lines->Add(" ");
  Lines->Add("Governor schedule:");
  GovGrid->AddToLines(Lines, {0, 1, 2, 3, 4}, "  ", 12, true);
  Lines->Add(" ");
  if (cn) Lines->Add("N corrected to compressor Ttin in accel/decel schedule");
  Lines->Add("Accel/Decel schedule:");
  AccelDecelGrid->AddToLines(Lines, {0, 1, 2}, "   ", 16, true);
}

void TGovctrlForm::ScheduleDataToLines(TStrings* Lines) {
  Lines->Add(" ");
  Lines->Add("Schedule data:");
  Lines->Add(Rule);
  GGSchedules(Lines);
}

void TGovctrlForm::FormDataToLines(TStrings* Lines) {
  TGenFuelCtrlForm::FormDataToLines(Lines);
  ScheduleDataToLines(Lines);
  Lines->Add(Rule);
}

void TGovctrlForm::StateErrorInfoToLines(TStrings* Lines) {
  TGenFuelCtrlForm::StateErrorInfoToLines(Lines);
  // Tests the box and not FullTrimActive, so the indices listed can be -1, as after
  // DefineStatesAndErrors in cmGenerateABCD mode.
  if (!StStFullTrim->Checked()) return;
  StateErrorTableToLines(Lines,
                         {{"State 1", istatetrimmer, "full rotor speed trimmed Wf state"},
                          {"Error 1", ierrortrimmer, "rotor speed trimmer error"}},
                         "");
}
