/*
 * Turns lists of altitude, temperature, speed and control values into the transient tables of a
 * series calculation, one for the flight conditions and one for the chosen control. Start, end and
 * increment fields fill the lists, which can then be edited by hand. ApplyEnvelope wraps
 * RunEnvelope, which checks the lists, nests them with altitude outermost and control innermost,
 * and clips the speeds with DetermineVlimits. EnvelopeApplied ties the events to the result: edits
 * clear it, a completed run sets it, and the OK and graph buttons ask before going on without it.
 */
#include "source/controls/OperEnvSched.h"

#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "source/controls/CtrlForm.h"
#include "source/controls/FlyCon.h"
#include "source/controls/LoopCaseCtrl.h"
#include "source/controls/SeriesList.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "source/gas/StdAir.h"
#include "vcl/FormBuilder.h"
#include "vcl/Numerics.h"

ZOL_REGISTER_CLASS(TOperEnvSchedForm, TZOLmodelcompform)

namespace {

// Used as the plus and minus range of the start, end and increment fields, so that negative values
// such as a temperature offset of -10 are accepted.
constexpr long double Big = 1.7e300;
// The flight-condition table's break column.
constexpr int32_t FlyConBreakCol = 12;
// The classes whose components the scheduler can drive (and their descendants).
const char* const ScheduledControlClasses[] = {"TInpCtrlForm", "TGenPwrCtrlSchedForm",
                                               "TRotorSpeedCtrlForm", "TThrustCtrlForm"};

// Length and At count list values from 0, while grid rows include the heading. First converts
// between the two: value i stands in grid row First + i.
int32_t First(TNumGrid* G) {
  return G->FixedRows();
}
int32_t Length(TNumGrid* G) {
  return SeriesListLength(G);
}
double At(TNumGrid* G, int32_t i) {
  return SeriesListValue(G, i);
}
// For an empty list the NAN makes ordering comparisons false, so a later test such as lastV >
// 1e-14 fails without a separate check for emptiness.
double LastOf(TNumGrid* G) {
  return Length(G) > 0 ? At(G, Length(G) - 1) : NAN;
}

// The rows of one list group on the flight page.
#define ENV_GROUP(G, Letter, List, Top, Lbl, PT, DEC)                                              \
  {ZOL_INPUT(TOperEnvSchedForm, Env##G##GroupBox), .Label = Lbl, .Parent = "FlightTabSheet",       \
   .Bounds = {8, Top, 400, 130}},                                                                  \
      {ZOL_INPUT(TOperEnvSchedForm, Env##Letter##active), .Label = "Active",                       \
       .Parent = "Env" #G "GroupBox", .Checked = true, .Bounds = {8, 16, 60, 21}},                 \
      {ZOL_INPUT(TOperEnvSchedForm, Env##Letter##start),                                           \
       .Label = "Start",                                                                           \
       .ParType = PT,                                                                              \
       .Min = -Big,                                                                                \
       .Max = Big,                                                                                 \
       .Decimals = DEC,                                                                            \
       .Parent = "Env" #G "GroupBox",                                                              \
       .Bounds = {8, 44, 90, 21}},                                                                 \
      {ZOL_INPUT(TOperEnvSchedForm, Env##Letter##end),                                             \
       .Label = "End",                                                                             \
       .ParType = PT,                                                                              \
       .Min = -Big,                                                                                \
       .Max = Big,                                                                                 \
       .Decimals = DEC,                                                                            \
       .Parent = "Env" #G "GroupBox",                                                              \
       .Bounds = {8, 72, 90, 21}},                                                                 \
      {ZOL_INPUT(TOperEnvSchedForm, Env##Letter##incr),                                            \
       .Label = "Increment",                                                                       \
       .ParType = PT,                                                                              \
       .Min = -Big,                                                                                \
       .Max = Big,                                                                                 \
       .Decimals = DEC,                                                                            \
       .Parent = "Env" #G "GroupBox",                                                              \
       .Bounds = {8, 100, 90, 21}},                                                                \
      {ZOL_INPUT(TOperEnvSchedForm, Env##G##SpeedButton), .Label = "Refresh",                      \
       .Hint = "Regenerate (refresh) list from start, end and increment.",                         \
       .Parent = "Env" #G "GroupBox", .Bounds = {110, 16, 24, 21}},                                \
  {                                                                                                \
    .ID = #List, .Kind = ikCustom, .Parent = "Env" #G "GroupBox", .Make = [](TFieldForm& F) {      \
      auto& f = static_cast<TOperEnvSchedForm&>(F);                                                \
      f.List = MakeSeriesListGrid(&F, f.Env##G##GroupBox, #List, true);                            \
      f.List->SetBounds(150, 16, 120, 106);                                                        \
      f.List->SetHint("List with datapoints. Click Refresh button to\r\nregenerate from start, "   \
                      "end and increment.\r\nEdit the list afterwards if required.");              \
    }                                                                                              \
  }

} // namespace

// ---- list helpers -------------------------------------------------------------------------

bool CheckListOrder(TNumGrid* AGrid, TColumnOrder& Order, const std::string& Caption) {
  // An unordered list is refused only when it has more than one value. The order found is handed
  // back through Order even when the list is refused.
  Order = AGrid->ColumnOrder(0);
  if (Order == coNeitherAnorD && Length(AGrid) > 1) {
    MessageDlg(Format(OperEnvListOrderMsg, {Caption}), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

// Both neighbours are excluded and the list may run either way: with rows 0 and 5000, an X of 3000
// lies between them and 5000 does not. RunEnvelope relies on this to insert a limit value without
// repeating one already listed.
bool ValueBetweenRows(TNumGrid* AGrid, int32_t ARow, double X) {
  // The last row has no next row to form an interval with, so it answers false.
  if (ARow < 0 || ARow >= Length(AGrid) - 1) return false;
  const double a = At(AGrid, ARow), b = At(AGrid, ARow + 1);
  const double lo = std::min(a, b), hi = std::max(a, b);
  return X > lo + 1e-14 && X < hi - 1e-14;
}

// The comparison is strict, so with a tolerance of 0 even an equal value does not count as
// present.
bool ValueInList(TNumGrid* AGrid, double Tolerance, double X) {
  for (int32_t i = 0; i < Length(AGrid); ++i)
    if (std::fabs(At(AGrid, i) - X) < Tolerance) return true;
  return false;
}

// ---- creation --------------------------------------------------------------------------------

const TInputDecl TOperEnvSchedForm::Inputs[] = {
    {ZOL_INPUT(TOperEnvSchedForm, FlightTabSheet), .Label = "Flight/Ambient conditions",
     .Parent = "PageControl1"},
    ENV_GROUP(1, P, PNumGrid, 8, "Zp [m]", ptZp, 0),
    ENV_GROUP(2, T, TempNumGrid, 144, "dTs", ptTemp, 2),
    ENV_GROUP(3, V, VNumGrid, 280, "Mach", ptRatio, 6),
    {ZOL_INPUT(TOperEnvSchedForm, LimitsGbox), .Label = "Limits", .Parent = "FlightTabSheet",
     .Bounds = {420, 8, 200, 200}},
    {ZOL_INPUT(TOperEnvSchedForm, NoLimitsRBtnFld), .Label = "None", .Parent = "LimitsGbox",
     .Checked = true, .Bounds = {8, 16, 60, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, VcLimitsRBtnFld), .Label = "Vc", .Parent = "LimitsGbox",
     .Bounds = {70, 16, 60, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, qlimitsRBtnFld), .Label = "Dynamic head", .Hint = "(Pt - Ps)",
     .Parent = "LimitsGbox", .Bounds = {130, 16, 60, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, q_or_VcminFld), .Label = "min", .Max = 1e12, .Decimals = 1,
     .Parent = "LimitsGbox", .Bounds = {8, 44, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, q_or_VcmaxFld), .Label = "max", .Max = 1e12, .Decimals = 1,
     .Parent = "LimitsGbox", .Bounds = {100, 44, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, Zpqmin0), .Label = "min=0 below Zp:", .ParType = ptZp,
     .Max = 1e12, .Parent = "LimitsGbox", .Bounds = {8, 72, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, OutpOnLimitsCheckFld), .Label = "Output on limits",
     .Parent = "LimitsGbox", .Checked = true, .Bounds = {8, 100, 180, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, CtrlTabSheet), .Label = "Power/Control settings",
     .Parent = "PageControl1"},
    {ZOL_INPUT(TOperEnvSchedForm, OperEncSchedCtrlCompCBoxFld), .Label = "Control component name",
     .Parent = "CtrlTabSheet", .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, CtrlGroupBox), .Parent = "CtrlTabSheet",
     .Bounds = {8, 40, 400, 130}},
    {ZOL_INPUT(TOperEnvSchedForm, EnvCtrlActive), .Label = "Active", .Parent = "CtrlGroupBox",
     .Checked = true, .Bounds = {8, 16, 60, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, Ctrlstart), .Label = "Start value", .Min = -Big, .Max = Big,
     .Decimals = 2, .Parent = "CtrlGroupBox", .Bounds = {8, 44, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, Ctrlend), .Label = "End value", .Min = -Big, .Max = Big,
     .Decimals = 2, .Parent = "CtrlGroupBox", .Bounds = {8, 72, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, Ctrlincr), .Label = "Increment", .Min = -Big, .Max = Big,
     .Decimals = 2, .Parent = "CtrlGroupBox", .Bounds = {8, 100, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, CtrlSpeedButton), .Label = "Refresh",
     .Hint = "Regenerate (refresh) list from start, end and increment.", .Parent = "CtrlGroupBox",
     .Bounds = {110, 16, 24, 21}},
    {.ID = "CtrlNumGrid",
     .Kind = ikCustom,
     .Parent = "CtrlGroupBox",
     .Make =
         [](TFieldForm& F) {
           auto& f = static_cast<TOperEnvSchedForm&>(F);
           // The group box is passed as the grid's parent, so it has to exist before this entry is
           // built.
           f.CtrlNumGrid = MakeSeriesListGrid(&F, f.CtrlGroupBox, "CtrlNumGrid", true);
           f.CtrlNumGrid->SetBounds(150, 16, 120, 106);
         }},
    {ZOL_INPUT(TOperEnvSchedForm, OptionsTabSheet), .Label = "Options", .Parent = "PageControl1"},
    {ZOL_INPUT(TOperEnvSchedForm, AutoCfgTransOptionsCheckFld),
     .Label = "Auto-config model transient options",
     .Hint = "Automatically adjust Model transient options,\r\nto obtain output at discrete data "
             "points.",
     .Parent = "OptionsTabSheet", .Checked = true, .Bounds = {8, 8, 300, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, AutoDeactivateCheckFld),
     .Label = "Auto-deactivate non-looping transient inputs", .Parent = "OptionsTabSheet",
     .Checked = true, .Bounds = {8, 32, 300, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, NpointIntervalsNumFld),
     .Label = "Nr. of extra iteration intervals", .Default = 1, .Min = 1, .Max = 100000,
     .Decimals = 0, .NumericType = ntGeneral, .Integer = true, .Parent = "OptionsTabSheet",
     .Bounds = {8, 56, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, AutoBreakCheckFld),
     .Label = "Add Auto-breaks in table to separate data series", .Parent = "OptionsTabSheet",
     .Checked = true, .Bounds = {8, 80, 300, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, StartPointNrNumFld), .Label = "Start point nr.",
     .Hint = "(set to 1 to enable extra intervals for 1st point;\r\nleaving point 0 as unused "
             "start point in table;\r\nonly use either 0 or 1)",
     .Max = 100000, .Decimals = 0, .NumericType = ntGeneral, .Integer = true,
     .Parent = "OptionsTabSheet", .Bounds = {8, 104, 90, 21}},
    {ZOL_INPUT(TOperEnvSchedForm, Reset0todesCheckFld),
     .Label = "Reset point 0 input to Design Point input\r\n(both power setting and am./flight "
              "conditions)",
     .Parent = "OptionsTabSheet", .Checked = true, .Bounds = {8, 128, 300, 42}},
    {ZOL_INPUT(TOperEnvSchedForm, ApplyEnvelopeBtn), .Label = "&Generate Envelope",
     .Hint = "Generate corresponding Flight/Ambient conditions and Control transient input tables",
     .Bounds = {8, 420, 140, 25}},
    {ZOL_INPUT(TOperEnvSchedForm, TransGraphBtn), .Label = "&Graph", .Bounds = {160, 420, 80, 25}},
};
ZOL_DECLARED_INPUTS_OF(TOperEnvSchedForm)

TOperEnvSchedForm::TOperEnvSchedForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  DoNotRefreshLists = false;
  SetCaption("Operating envelope scheduler");
  SetHelpContext(127000);
  CompName->SetText("OperEnvSched");
  // Creates the fields the members point to. The wiring below dereferences them, so it has to
  // follow this call.
  BuildInputs(DeclaredInputs());

  for (int32_t g = 1; g <= 4; ++g) {
    TGroup grp = Group(g);
    for (TNumFld* f : {grp.Start, grp.End, grp.Incr})
      f->OnChange = [this, g](TObject*) {
        // The tables no longer match, even if the form is hidden. The list itself is rebuilt only
        // on a visible form, so values assigned while it is hidden leave hand-edited lists intact.
        EnvelopeApplied = false;
        if (Visible()) RegenerateGroupList(g);
      };
    // A hand edit leaves start, end and increment as they are and merely marks the tables as out
    // of date.
    grp.List->OnCellTxtChange = [this](TObject*, int32_t, int32_t, const std::string&) {
      ListCellChanged();
    };
  }
  Env1SpeedButton->OnClick = [this](TObject*) { RegenerateGroupList(1); };
  Env2SpeedButton->OnClick = [this](TObject*) { RegenerateGroupList(2); };
  Env3SpeedButton->OnClick = [this](TObject*) { RegenerateGroupList(3); };
  CtrlSpeedButton->OnClick = [this](TObject*) { RegenerateGroupList(4); };
  for (TCheckFld* c : {EnvPactive, EnvTactive, EnvVactive, OutpOnLimitsCheckFld, EnvCtrlActive,
                       AutoDeactivateCheckFld, AutoBreakCheckFld, Reset0todesCheckFld})
    c->OnClick = [this](TObject* s) { EnvChanged(s); };
  for (TRadioBtnFld* r : {NoLimitsRBtnFld, VcLimitsRBtnFld, qlimitsRBtnFld})
    r->OnClick = [this](TObject* s) { EnvChanged(s); };
  for (TNumFld* f : {q_or_VcminFld, q_or_VcmaxFld, Zpqmin0})
    f->OnChange = [this](TObject* s) { EnvChanged(s); };
  AutoCfgTransOptionsCheckFld->OnClick = [this](TObject* s) { EnvChanged(s); };
  // Needs the full state update because the reset option for point 0 depends on this number.
  StartPointNrNumFld->OnChange = [this](TObject*) {
    EnvelopeApplied = false;
    if (Visible()) InitializeControlStates();
  };
  // No state set by InitializeControlStates depends on the interval count, so marking the tables
  // as out of date is enough.
  NpointIntervalsNumFld->OnChange = [this](TObject*) { EnvelopeApplied = false; };
  OperEncSchedCtrlCompCBoxFld->OnChange = [this](TObject*) { ControlChosen(); };
  ApplyEnvelopeBtn->OnClick = [this](TObject*) { ApplyEnvelope(); };
  TransGraphBtn->OnClick = [this](TObject* s) { TransGraphBtnClick(s); };

  // The envelope graph, when the graphs are part of the program.
  if (GetClass("TOperEnvGraphForm"))
    OperEnvGraphForm = dynamic_cast<TForm*>(CreateByClassName("TOperEnvGraphForm", this));
}

TOperEnvSchedForm::~TOperEnvSchedForm() {
  // Frees the graph while this form is still whole, ahead of the base destructors. If the graph
  // class was not registered, the pointer is null and the delete does nothing.
  delete OperEnvGraphForm;
  OperEnvGraphForm = nullptr;
}

// Numbers 1 to 3 are the altitude, temperature and speed groups, and any other number gives the
// control group, so callers loop from 1 to 4. The result only bundles pointers to existing fields
// and owns nothing.
TOperEnvSchedForm::TGroup TOperEnvSchedForm::Group(int32_t G) {
  switch (G) {
  case 1:
    return {Env1GroupBox, EnvPactive, EnvPstart, EnvPend, EnvPincr, PNumGrid};
  case 2:
    return {Env2GroupBox, EnvTactive, EnvTstart, EnvTend, EnvTincr, TempNumGrid};
  case 3:
    return {Env3GroupBox, EnvVactive, EnvVstart, EnvVend, EnvVincr, VNumGrid};
  default:
    return {CtrlGroupBox, EnvCtrlActive, Ctrlstart, Ctrlend, Ctrlincr, CtrlNumGrid};
  }
}

// Null without a model, or when its flight conditions are another kind of form. AtmosModel and
// SpeedKind then fall back to atISA and skMach, while RunEnvelope refuses to run.
TFormFlyCon* TOperEnvSchedForm::FlyCon() const {
  return OwningModelForm ? dynamic_cast<TFormFlyCon*>(OwningModelForm->FlightConditions) : nullptr;
}

int32_t TOperEnvSchedForm::AtmosModel() const {
  TFormFlyCon* fc = FlyCon();
  return fc ? fc->AtmosModelType->ItemIndex() : atISA;
}

int32_t TOperEnvSchedForm::SpeedKind() const {
  TFormFlyCon* fc = FlyCon();
  return fc ? fc->SpeedType->ItemIndex() : skMach;
}

// Gives the field itself and not its value, so the sweep can write a speed without knowing its
// kind: with skVc, SpeedField(C) = 120 sets C.Vc. The reference is valid only as long as C.
double& TOperEnvSchedForm::SpeedField(TAmbConditions& C) const {
  switch (SpeedKind()) {
  case skVt:
    return C.Vt;
  case skVc:
    return C.Vc;
  default:
    return C.Mach;
  }
}

// ---- lists ------------------------------------------------------------------------------------

void TOperEnvSchedForm::GenerateList(TNumGrid* AGrid, double Start, double End, double Incr) {
  // Lets state updates relabel the fields without a change event rebuilding a list over hand
  // edits.
  if (DoNotRefreshLists) return;
  GenerateSeriesList(AGrid, Start, End, Incr, TNaNStart::WriteRow);
}

// Rebuilding discards manual edits of the list. A hidden form prevents it here, a set
// DoNotRefreshLists in GenerateList.
void TOperEnvSchedForm::RegenerateGroupList(int32_t G) {
  if (!Visible()) return;
  TGroup grp = Group(G);
  GenerateList(grp.List, static_cast<double>(grp.Start->Value()),
               static_cast<double>(grp.End->Value()), static_cast<double>(grp.Incr->Value()));
}

void TOperEnvSchedForm::ListCellChanged() {
  EnvelopeApplied = false;
}

// ---- limits ----------------------------------------------------------------------------------

bool TOperEnvSchedForm::LimitsActive() {
  // Without an altitude ("Custom") there is nothing to relate the limits
  // to: a selection left over from a standard atmosphere does not count.
  const int32_t atmos = AtmosModel();
  // Fewer than two speeds leave no range to clip. Code that runs under active limits can therefore
  // count on a first and a last speed in the list.
  return !NoLimitsRBtnFld->Checked() && EnvVactive->Checked() && Length(VNumGrid) > 1 &&
         (atmos == atISA || atmos == atISAplusC);
}

// Only a ctpStStSeries run case passes. FormShow asks for the form to be closed when this returns
// false.
bool TOperEnvSchedForm::CorrectRuncaseMode() {
  if (OwningModelForm && OwningModelForm->GetCaseType() == ctpStStSeries) return true;
  MessageDlg(OperEnvRunCaseMsg, mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// Works out the speed range for one altitude and temperature, in the speed kind of the list. The
// caller sets Pvalue and the matching fields of ACond first. The results are left in members:
// Vvaluemin and Vvaluemax are the bare limits, the _env pair combines them with the ends of the
// list, and Vvaluestart and Vvalueend are list values.
void TOperEnvSchedForm::DetermineVlimits(TAmbConditions& ACond) {
  const int32_t n = Length(VNumGrid);
  const double first = n > 0 ? At(VNumGrid, 0) : 0, last = n > 0 ? At(VNumGrid, n - 1) : 0;
  if (!LimitsActive()) {
    // With limits off the whole list is the range. An empty list gives 0 for both ends.
    Vvaluemin = Vvaluemin_env = Vvaluestart = first;
    Vvaluemax = Vvaluemax_env = Vvalueend = last;
    return;
  }
  // Has to come first: the conversions below use the static pressure and temperature of these
  // conditions.
  CalcAtmosphere(AtmosModel(), SpeedKind(), ACond);
  // The speed of sound, which turns Mach into true speed. In air at 288.15 K it is about 340 m/s,
  // so a Mach limit of 0.5 becomes a Vt limit near 170.
  const double a = std::sqrt(StdAirGamma * StdAirR * ACond.Ts);
  const double lo = Val(q_or_VcminFld), hi = Val(q_or_VcmaxFld);
  if (VcLimitsRBtnFld->Checked()) {
    Vcmin = lo;
    Vcmax = hi;
    // A fixed calibrated speed means a higher Mach number as static pressure drops, so the
    // conversion is needed at each altitude.
    Machmin = MachFromVc({.Vc = lo, .Ps = ACond.Ps});
    Machmax = MachFromVc({.Vc = hi, .Ps = ACond.Ps});
  } else {
    // Dynamic head is converted to Mach first and calibrated speed derived from that. Both
    // branches thus leave the Mach and Vc limits set for the switch below.
    Machmin = MachFromQcRatio({.qc = lo, .Ps = ACond.Ps});
    Machmax = MachFromQcRatio({.qc = hi, .Ps = ACond.Ps});
    Vcmin = VcFromMach({.Mach = Machmin, .Ps = ACond.Ps});
    Vcmax = VcFromMach({.Mach = Machmax, .Ps = ACond.Ps});
  }
  Vtmin = Machmin * a;
  Vtmax = Machmax * a;
  switch (SpeedKind()) {
  case skVt:
    Vvaluemin = Vtmin;
    Vvaluemax = Vtmax;
    break;
  case skVc:
    Vvaluemin = Vcmin;
    Vvaluemax = Vcmax;
    break;
  default:
    Vvaluemin = Machmin;
    Vvaluemax = Machmax;
    break;
  }
  const double zq = Val(Zpqmin0);
  Vvaluestart = first;
  // Below Zpqmin0 the lower limit is not applied and the range begins at the first speed of the
  // list. From that altitude on, within the tolerance, it is applied.
  Vvaluemin_env = Pvalue > zq - ParTolerance ? std::max(Vvaluemin, Vvaluestart) : Vvaluestart;
  if (Pvalue > zq + ParTolerance) {
    // The first list value not below the lower end of the sweep; the last
    // one when none is.
    int32_t i = 0;
    // With speeds 0, 0.2, 0.4 and 0.6 and a lower end of 0.3, the loop stops at index 2 and the
    // start becomes 0.4. At Zpqmin0 itself this step is skipped, so that the sweep there can begin
    // at the first speed.
    while (i < n - 1 && At(VNumGrid, i) < Vvaluemin_env - ParTolerance)
      ++i;
    Vvaluestart = At(VNumGrid, i);
  }
  Vvaluemax_env = last < Vvaluemax ? last : Vvaluemax;
  // Finds the first list value above the upper end, or else the last value. With 0, 0.2, 0.4 and
  // 0.6 and an upper end of 0.3, index 1 is the last value within it, so k ends at 2 and Vvalueend
  // is 0.4.
  int32_t k = 0;
  for (int32_t i = 1; i < n; ++i)
    if (At(VNumGrid, i - 1) <= Vvaluemax_env) k = i;
  Vvalueend = At(VNumGrid, k);
}

void TOperEnvSchedForm::GotoNextDiscreteIncrementorLimitPointvalue(TNumGrid* ANumGrid,
                                                                   double& CurVal, bool Ascending,
                                                                   double Endval, int32_t& iindex) {
  int32_t row2 = 0;
  double f = 0;
  if (!ANumGrid->GetInterpPars(0, Ascending, CurVal, row2, f)) {
    MessageDlg(OperEnvNextPointMsg, mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  iindex = row2;
  if (std::fabs(CurVal - Endval) < ParTolerance) {
    iindex = ANumGrid->RowCount();
    return;
  }
  CurVal = static_cast<double>(ANumGrid->DValues(0, iindex));
  if (Ascending ? CurVal > Endval : CurVal < Endval) CurVal = Endval;
}

// ---- the envelope ----------------------------------------------------------------------------

bool TOperEnvSchedForm::ApplyEnvelope() {
  ++HourglassCount;
  // No screen before the application is set up (a program using the
  // library without it): then there is no cursor to show.
  const TCursor saved = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  TNumGrid* fcTable = FlyCon() ? FlyCon()->TransGrid : nullptr;
  TNumGrid* ctrlTable = nullptr;
  bool ok = false;
  try {
    ok = RunEnvelope();
  } catch (...) {
    // The exception goes on to the caller, but the cursor is restored first so that the hourglass
    // does not stay.
    if (Screen) Screen->SetCursor(saved);
    throw;
  }
  // Read only now because RunEnvelope chooses the control. It can be null after a refusal, which
  // the loop below allows for.
  ctrlTable = OperEnvSchedControlComp ? OperEnvSchedControlComp->TransGrid : nullptr;
  // The tables leave update mode on every way out.
  for (TNumGrid* g : {fcTable, ctrlTable})
    while (g && g->Updating())
      g->EndUpdate();
  if (Screen) Screen->SetCursor(saved);
  return ok;
}

// The control, the lists and the number of points are checked before a table is resized, so a
// refusal up to there leaves the tables' rows as they were. A later refusal can leave them partly
// written. Only a full run sets EnvelopeApplied.
bool TOperEnvSchedForm::RunEnvelope() {
  TFormFlyCon* fc = FlyCon();
  if (!fc || !OwningModelForm) return false;
  // 1. The control.
  const std::string name = Trim(OperEncSchedCtrlCompCBoxFld->Text());
  // Looked up by name on each run, so a component that was replaced or renamed since the last run
  // is noticed.
  OperEnvSchedControlComp =
      name.empty() ? nullptr : dynamic_cast<TCtrlForm*>(OwningModelForm->FindZOLcompform(name));
  if (!OperEnvSchedControlComp) {
    if (name.empty())
      MessageDlg(Format(OperEnvNoCtrlMsg, {CtrlTabSheet->Caption()}), mtWarning,
                 TMsgDlgButtons{mbOK}, 0);
    else
      MessageDlg(Format(OperEnvCtrlNotFoundMsg, {name}), mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  TCtrlForm* ctrl = OperEnvSchedControlComp;
  // 2. The lists.
  const bool pOn = EnvPactive->Checked(), tOn = EnvTactive->Checked(), vOn = EnvVactive->Checked(),
             cOn = EnvCtrlActive->Checked();
  for (int32_t g = 1; g <= 4; ++g) {
    TGroup grp = Group(g);
    TColumnOrder order;
    if (grp.Active->Checked() && !CheckListOrder(grp.List, order, grp.Box->Caption())) return false;
  }
  // Altitudes, temperatures and control values may run either way. The speed sweep climbs from the
  // lower to the upper end and searches the list as ascending, so several speeds must ascend.
  if (vOn && Length(VNumGrid) > 1 && VNumGrid->ColumnOrder(0) != coAscending) {
    MessageDlg(Format(OperEnvSpeedAscendingMsg, {Env3GroupBox->Caption()}), mtError,
               TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // The number of points, counted before a table is touched: four long
  // lists would ask for more rows than any series can hold. Each speed
  // sweep may add its lower limit and the end of the flyable range to its
  // list values, and the altitudes the two limit altitudes.
  {
    const bool limited = LimitsActive();
    const bool onLimits = limited && OutpOnLimitsCheckFld->Checked();
    // A double, so that the product of four list lengths cannot overflow an integer. With 10
    // altitudes, 5 temperatures, 20 speeds and 4 control values it is 4000, or 12 * 5 * 23 * 4 =
    // 5520 with output on limits.
    double points = 1;
    if (pOn) points *= std::max(1, Length(PNumGrid)) + (onLimits ? 2 : 0);
    if (tOn) points *= Length(TempNumGrid);
    if (vOn) points *= std::max(1, Length(VNumGrid)) + (limited ? 3 : 0);
    if (cOn) points *= Length(CtrlNumGrid);
    if (points > MaxLoopSeriesPoints) {
      MessageDlg(
          Format(OperEnvTooLargeMsg, {static_cast<int64_t>(points), int64_t{MaxLoopSeriesPoints}}),
          mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  }
  // 3. The conditions of the last point.
  fc->RefreshOffDesignCond();
  // A working copy that the sweep modifies. A temperature or speed list that is switched off does
  // not write to its field, so the model's current conditions are the starting values.
  OperEnvAmbConditions = fc->AmbConditions;
  // 4. The tables.
  const int32_t start = static_cast<int32_t>(std::lround(Val(StartPointNrNumFld)));
  const bool flight = pOn || tOn || vOn;
  TNumGrid* ft = fc->TransGrid;
  TNumGrid* ct = ctrl->TransGrid;
  if (flight) {
    // Room for the heading and the rows up to the start point: a start of 1 gives 3 rows, with
    // point 0 in row 1 and point 1 in row 2. ApplyEnvelope ends the update begun here.
    ft->SetRowCount(start + 2);
    ft->BeginUpdate();
  }
  if (cOn) {
    ct->SetRowCount(start + 2);
    ct->BeginUpdate();
  }
  // Point p is written in row p + 1. The tables grow by doubling and are cut
  // to the rows written on every way out, so that a long envelope does not
  // resize them once per point.
  pointnr = start;
  // Next refers to pointnr itself, so its final value counts: after five points from start 0 it is
  // 5, and the table is cut to 6 rows, heading included. Least keeps the start row when nothing
  // was written, and a null Grid marks a table that is not in use.
  struct TCutRows {
    TNumGrid* Grid;
    const int32_t& Next;
    int32_t Least;
    ~TCutRows() {
      if (Grid) Grid->SetRowCount(std::max(Least, Next + 1));
    }
  } cutFlight{flight ? ft : nullptr, pointnr, start + 2},
      cutCtrl{cOn ? ct : nullptr, pointnr, start + 2};
  auto rowOf = [](TNumGrid* g, int32_t Point) {
    const int32_t row = Point + 1;
    if (row >= g->RowCount()) g->SetRowCount(std::max(row + 1, 2 * g->RowCount()));
    return row;
  };
  // 5. Point 0 back to the design point.
  if (Reset0todesCheckFld->Checked()) {
    // Point 0 is row 1. With a start of 1 the sweep begins in row 2 and this row stays at the
    // design point. For a start of 0, where the sweep would write over the row,
    // InitializeControlStates clears the option.
    fc->ResetToDesign();
    fc->SetTransRowData(1, fc->DesignAmbConditions, fc->AtmosModelTypedes);
    if (ft->RowCount() > 2) fc->Set_or_ClearBreak(2, false);
    ctrl->Input1->SetValue(ctrl->Input1des->Value());
    ct->SetDValues(1, 1, ctrl->Input1des->Value());
  }
  // 6, 7. Where the upper limit meets the last speed of the list.
  Zp_Vmaxlimit_intersect = -1e12;
  const double lastV = LastOf(VNumGrid), lastP = LastOf(PNumGrid);
  const int32_t atmos = AtmosModel(), speed = SpeedKind();
  // A limit given as calibrated speed or dynamic head is one calibrated speed at every altitude,
  // so only Mach and true speed lists have an altitude where it crosses their last value.
  // Otherwise the -1e12 set above stays, far below real altitudes, and the intersection tests stay
  // false.
  if ((speed == skMach || speed == skVt) && lastV > 1e-14 && LimitsActive()) {
    const double lo = Val(q_or_VcminFld), hi = Val(q_or_VcmaxFld);
    // The negated comparison also refuses a maximum that is NAN, along with zero and negative
    // ones.
    if (!(hi >= 1e-14) || hi < lo) {
      MessageDlg(OperEnvLimitsMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // The first trial altitude. The solver is called step by step, so it is reset before the new
    // search begins.
    Zp_Vmaxlimit_intersect = 10000.0;
    ResetAFQUIR();
    const double acrcy = OwningModelForm->IterAccuracy();
    int32_t result = afqNewValue, steps = 0;
    // The trial altitudes may pass the list's last altitude on the way: the
    // iteration runs to its end, and an intersection above the list is
    // simply never met by the sweeps.
    do {
      OperEnvAmbConditions.Zp = Zp_Vmaxlimit_intersect;
      // Only Vvaluemax is used from this call. It depends on the trial conditions and not on
      // Pvalue, which the sweep has not set yet.
      DetermineVlimits(OperEnvAmbConditions);
      // Zero where the limit equals the last list speed, and relative to that speed: a last Mach
      // of 0.8 and a limit of 0.6 at the trial altitude give -0.25.
      const double residual = (Vvaluemax - lastV) / lastV;
      double z = Zp_Vmaxlimit_intersect;
      result = DoAFQUIR(Zp_Vmaxlimit_intersect, residual, 0, acrcy / 10, 0.95, 40, IDstr(), z);
      Zp_Vmaxlimit_intersect = z;
      ++steps;
    } while (result == afqNewValue && steps < 101);
    // Reaching the step cap counts as failure too, so an altitude that has not settled is not
    // used.
    if (result == afqFailed || steps >= 101) {
      MessageDlg(OperEnvNoIntersectMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    (void)lastP;
  }
  // 8. The points.
  const bool limits = LimitsActive();
  const bool onLimits = OutpOnLimitsCheckFld->Checked();
  const double zq = Val(Zpqmin0);
  const double tol = ParTolerance;
  const bool breaks = AutoBreakCheckFld->Checked();
  pointnr = start;
  int32_t iP = 0;
  Pvalue = Length(PNumGrid) > 0 ? At(PNumGrid, 0) : 0;
  // Writes one flight condition for each control value and moves pointnr on. Both tables use the
  // same number, which keeps their rows matched. With three control values and a start of 1, the
  // first condition fills points 1 to 3 and the next 4 to 6, with breaks, if asked for, at 1 and
  // 4.
  auto writePoints = [&]() {
    // With the control list off, a single pass still writes the flight condition.
    const int32_t nCtrl = cOn ? Length(CtrlNumGrid) : 1;
    for (int32_t j = 0; j < nCtrl; ++j) {
      if (flight) {
        const int32_t row = rowOf(ft, pointnr);
        ft->SetDValues(0, row, pointnr);
        fc->Set_or_ClearBreak(row, breaks && cOn && j == 0);
        // The sweep sets only altitude or pressure, temperature and speed. The conditions that
        // follow from them are worked out before the row is stored.
        CalcAtmosphere(atmos, speed, OperEnvAmbConditions);
        fc->SetTransRowData(row, OperEnvAmbConditions, fc->AtmosModelType);
      }
      if (cOn) {
        const int32_t row = rowOf(ct, pointnr);
        ct->SetDValues(0, row, pointnr);
        ct->SetDValues(1, row, At(CtrlNumGrid, j));
      }
      ++pointnr;
    }
  };
  while (true) {
    // An altitude inserted for a limit may need only part of the speed range. These flags tell the
    // speed loop whether it is at Zpqmin0, at the intersection, or on a value of the list.
    const bool atQmin0 = std::fabs(Pvalue - zq) < tol;
    const bool pInList = ValueInList(PNumGrid, tol, Pvalue);
    const bool atIntersect = std::fabs(Pvalue - Zp_Vmaxlimit_intersect) < tol;
    // For a custom atmosphere the altitude list holds static pressures and the temperature list
    // static temperatures. In a standard atmosphere they hold altitudes and temperature offsets.
    if (atmos == atCustom)
      OperEnvAmbConditions.Ps = Pvalue;
    else
      OperEnvAmbConditions.Zp = Pvalue;
    const int32_t nT = tOn ? Length(TempNumGrid) : 1;
    for (int32_t iT = 0; iT < nT; ++iT) {
      if (tOn) {
        Tvalue = At(TempNumGrid, iT);
        if (atmos == atISA)
          OperEnvAmbConditions.dTs = 0;
        else if (atmos == atISAplusC)
          OperEnvAmbConditions.dTs = Tvalue;
        else if (atmos == atCustom)
          OperEnvAmbConditions.Ts = Tvalue;
      }
      // Needs the altitude and temperature set above. It is repeated for each temperature because
      // a limit expressed as true speed shifts with the speed of sound.
      DetermineVlimits(OperEnvAmbConditions);
      Vvalue = Vvaluestart;
      // With output on limits the sweep starts on the limit itself: for a lower end of 0.3 in the
      // list 0, 0.2, 0.4 that is 0.3, not 0.4.
      if (onLimits && limits && Pvalue > zq + tol) Vvalue = Vvaluemin_env;
      Vvalueuntilend = Vvalueend;
      if (limits) {
        if (onLimits) {
          Vvalueuntilend = Vvaluemax_env;
        } else if (Pvalue < Zp_Vmaxlimit_intersect) {
          // Without points on the limits, the sweep ends at a list value, taken from the row
          // before the one the lookup gives. The added tolerance lets a value equal to the limit
          // count as within it.
          int32_t row2 = 0;
          double f = 0;
          if (VNumGrid->GetInterpPars(0, true, Vvaluemax_env + tol, row2, f) &&
              row2 > First(VNumGrid))
            Vvalueuntilend = static_cast<double>(VNumGrid->DValues(0, row2 - 1));
        }
      }
      // Here the upper limit meets the last speed of the list, so the sweep starts at its own end
      // and yields that corner point.
      if (atIntersect) Vvalue = Vvalueuntilend;
      // Skips a temperature that has no speeds left, for instance when a lower limit of 0.7 lies
      // above a last list speed of 0.6.
      if (!(Vvalue < Vvalueuntilend + tol)) continue;
      int32_t iV = 0;
      if (vOn) {
        int32_t row2 = 0;
        double f = 0;
        if (!VNumGrid->GetInterpPars(0, true, Vvalue, row2, f)) {
          MessageDlg(OperEnvIvIndexMsg, mtError, TMsgDlgButtons{mbOK}, 0);
          return false;
        }
        // Index of the list value from which the sweep steps on. Starting at 0.3 in the list 0,
        // 0.2, 0.4 gives 1, so the increment after the first point leads to index 2 and the speed
        // 0.4.
        iV = std::max(0, row2 - First(VNumGrid) - 1);
      }
      const int32_t nV = Length(VNumGrid);
      while (true) {
        if (vOn) SpeedField(OperEnvAmbConditions) = Vvalue;
        writePoints();
        if (!vOn) break;
        if (!limits) {
          ++iV;
          if (iV >= nV) break;
          Vvalue = At(VNumGrid, iV);
        } else if (atQmin0) {
          if (Vvalue < Vvaluemin - tol && ValueBetweenRows(VNumGrid, iV, Vvaluemin) && onLimits) {
            // At Zpqmin0 the lower limit sets in, so the sweep runs along this edge from the first
            // speed and inserts the limit where the list passes it. With speeds 0, 0.2, 0.4 and a
            // limit of 0.3 it writes 0, 0.2, 0.3.
            Vvalue = Vvaluemin;
          } else if (!pInList && Vvalue >= Vvaluemin - tol) {
            // An altitude that is not in the list was inserted for that edge alone and stops at
            // the lower limit. A listed altitude goes on to the upper end.
            break;
          } else if (Vvalue >= Vvalueuntilend - tol) {
            break;
          } else {
            ++iV;
            if (iV >= nV) break;
            Vvalue = std::min(At(VNumGrid, iV), Vvalueuntilend);
          }
        } else if (Vvalue >= Vvaluemin_env - tol) {
          ++iV;
          if (Vvalue >= Vvalueuntilend - tol) break;
          if (iV >= nV) break;
          // The cap puts the last point on the upper end: with an end of 0.5, the speed 0.4 is
          // followed by min(0.6, 0.5) = 0.5, and the next pass leaves the loop.
          Vvalue = std::min(At(VNumGrid, iV), Vvalueuntilend);
        } else {
          Vvalue = Vvaluemin_env;
        }
      }
    }
    // With the altitude list off, one pass covers the other lists.
    if (!pOn) break;
    // The next altitude, with Zpqmin0 and the intersection inserted where
    // the list passes them upwards.
    if (onLimits && limits && !atQmin0 && ValueBetweenRows(PNumGrid, iP, zq) &&
        Pvalue < zq - 1e-14) {
      Pvalue = zq;
    } else if (onLimits && limits && !atIntersect &&
               ValueBetweenRows(PNumGrid, iP, Zp_Vmaxlimit_intersect) &&
               Pvalue < Zp_Vmaxlimit_intersect - 1e-14) {
      Pvalue = Zp_Vmaxlimit_intersect;
    } else {
      // An inserted altitude leaves iP alone, so the list resumes where it was interrupted. For
      // altitudes 0 and 5000, a Zpqmin0 of 3000 and an intersection at 4000, the order is 0, 3000,
      // 4000, 5000.
      ++iP;
      if (iP >= Length(PNumGrid)) break;
      Pvalue = At(PNumGrid, iP);
    }
  }
  // 9. The series options.
  if (AutoCfgTransOptionsCheckFld->Checked())
    OwningModelForm->SetSeriesStepOptions(0, 1 / std::max(1.0, Val(NpointIntervalsNumFld)), 1,
                                          1e20);
  // 10. The other tables off.
  if (AutoDeactivateCheckFld->Checked()) {
    // Each table stays enabled only if this run filled it. Other controls of the model are
    // switched off below, so that their tables do not act on the same series.
    fc->TransEnable->SetChecked(flight);
    ctrl->TransEnable->SetChecked(cOn);
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks())
      if (auto* other = b->Deleted ? nullptr : dynamic_cast<TCtrlForm*>(b->Compform))
        if (other != ctrl) other->TransEnable->SetChecked(false);
  }
  // 11. Done.
  EnvelopeApplied = true;
  // pointnr ends one past the last point, so its distance from start is the number written: a
  // start of 1 and six points end at 7.
  std::string text = flight ? "Ambient/Flight condition" : "";
  if (cOn) text += (text.empty() ? "" : " and ") + ctrl->IDstr() + " Control input";
  MessageDlg(Format(OperEnvGeneratedMsg, {int64_t{pointnr - start}, int64_t{start}, text}),
             mtInformation, TMsgDlgButtons{mbOK}, 0);
  return true;
}

// ---- states ------------------------------------------------------------------------------------

void TOperEnvSchedForm::CopyFieldLabel(TNumFld* Source, TNumFld* Dest) {
  Dest->EditLabel()->SetCaption(Source->EditLabel()->Caption());
  Dest->SetParType(Source->ParType());
}

// Collects the names in a sorted temporary list first, which gives the box its order. The inner
// loop stops at the first matching class, so a component that descends from several of them is
// added once.
void TOperEnvSchedForm::FillControlNames(TStrings* Items) {
  Items->Clear();
  TStringList names;
  names.SetSorted(true);
  if (OwningModelForm)
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks()) {
      if (b->Deleted || !b->Compform) continue;
      for (const char* cls : ScheduledControlClasses)
        if (b->Compform->InheritsFrom(cls)) {
          names.Add(b->Compform->CompName->Text());
          break;
        }
    }
  for (int32_t i = 0; i < names.Count(); ++i)
    Items->Add(names.Strings(i));
}

// The box serves as the key to its group. The refresh buttons are not part of TGroup and are
// matched one by one below.
void TOperEnvSchedForm::Enable_Disable_EnvXGroupBox(TGroupBox* EnvXGroupBox, bool DoEnable) {
  if (!Visible()) return;
  for (int32_t g = 1; g <= 4; ++g) {
    TGroup grp = Group(g);
    if (grp.Box != EnvXGroupBox) continue;
    for (TControl* c : std::initializer_list<TControl*>{grp.Start, grp.End, grp.Incr, grp.List})
      c->SetEnabled(DoEnable);
  }
  if (EnvXGroupBox == Env1GroupBox) Env1SpeedButton->SetEnabled(DoEnable);
  if (EnvXGroupBox == Env2GroupBox) Env2SpeedButton->SetEnabled(DoEnable);
  if (EnvXGroupBox == Env3GroupBox) Env3SpeedButton->SetEnabled(DoEnable);
  if (EnvXGroupBox == CtrlGroupBox) CtrlSpeedButton->SetEnabled(DoEnable);
}

void TOperEnvSchedForm::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  // The former value is restored at the end instead of false, because ControlChosen calls this
  // with the flag already set.
  const bool keep = DoNotRefreshLists;
  DoNotRefreshLists = true;
  if (Visible()) {
    const std::string current = OperEncSchedCtrlCompCBoxFld->Text();
    FillControlNames(OperEncSchedCtrlCompCBoxFld->Items());
    // A name that is no longer among the components is put back as text, so the user's entry is
    // not lost and RunEnvelope can report it as not found.
    const int32_t i = OperEncSchedCtrlCompCBoxFld->Items()->IndexOf(current);
    OperEncSchedCtrlCompCBoxFld->SetItemIndex(i);
    if (i < 0) OperEncSchedCtrlCompCBoxFld->SetText(current);
  }
  const int32_t atmos = AtmosModel();
  if (TFormFlyCon* fc = FlyCon()) {
    // The source fields follow the atmosphere and speed kind, matching what RunEnvelope writes: a
    // custom atmosphere takes pressure and temperature in place of altitude and offset.
    TNumFld* pf = atmos == atCustom ? fc->Ps : fc->Zp;
    TNumFld* tf = atmos == atCustom ? fc->Ts : fc->Dts;
    TNumFld* vf = SpeedKind() == skVt ? fc->Vt : SpeedKind() == skVc ? fc->Vc : fc->Mach;
    struct {
      TGroupBox* Box;
      TNumFld* From;
      int32_t G;
    } groups[] = {{Env1GroupBox, pf, 1}, {Env2GroupBox, tf, 2}, {Env3GroupBox, vf, 3}};
    for (auto& x : groups) {
      TGroup grp = Group(x.G);
      for (TNumFld* f : {grp.Start, grp.End, grp.Incr})
        CopyFieldLabel(x.From, f);
      TNumColumn* c = grp.List->Columns()->Items(0);
      c->SetNumericType(ntParType);
      c->SetParType(x.From->ParType());
      c->Title()->SetCaption(x.From->EditLabel()->Caption());
      // This caption, quantity plus unit, is also what RunEnvelope's messages about a list show.
      grp.Box->SetCaption(grp.Start->EditLabel()->Caption() + " " +
                          ParTypeUnits[grp.Start->ParType()][grp.Start->UnitSystem()]);
    }
  }
  const bool standard = atmos == atISA || atmos == atISAplusC;
  Enable_Disable_EnvXGroupBox(Env1GroupBox, EnvPactive->Checked());
  // Plain ISA fixes the temperature, so there is nothing to vary. The check box is cleared as well
  // as disabled because RunEnvelope looks only at its state.
  const bool tEnabled = atmos == atISAplusC || atmos == atCustom;
  Env2GroupBox->SetEnabled(tEnabled);
  if (!tEnabled) EnvTactive->SetChecked(false);
  Enable_Disable_EnvXGroupBox(Env2GroupBox, tEnabled && EnvTactive->Checked());
  Env3GroupBox->SetEnabled(standard);
  LimitsGbox->SetEnabled(standard);
  Enable_Disable_EnvXGroupBox(Env3GroupBox, standard && EnvVactive->Checked());
  // The control group.
  CtrlGroupBox->SetCaption("");
  TCtrlForm* ctrl = OwningModelForm ? dynamic_cast<TCtrlForm*>(OwningModelForm->FindZOLcompform(
                                          Trim(OperEncSchedCtrlCompCBoxFld->Text())))
                                    : nullptr;
  if (ctrl) {
    // The control updates itself first, so that the labels and column settings copied from it
    // below are current.
    ctrl->InitializeControlStates();
    for (TNumFld* f : {Ctrlstart, Ctrlend, Ctrlincr})
      CopyFieldLabel(ctrl->Input1, f);
    // Column 1 of the control's table is the one RunEnvelope writes the list values to, so the
    // list takes over its caption and type.
    TNumColumn *c = CtrlNumGrid->Columns()->Items(0), *from = ctrl->TransGrid->Columns()->Items(1);
    c->Title()->SetCaption(from->Title()->Caption());
    c->SetNumericType(ntParType);
    c->SetParType(from->ParType());
    CtrlGroupBox->SetCaption(Ctrlstart->EditLabel()->Caption() + " " +
                             ParTypeUnits[Ctrlstart->ParType()][Ctrlstart->UnitSystem()]);
  }
  CtrlGroupBox->SetEnabled(ctrl != nullptr);
  // The count is used only when the model options are set automatically, where 4 intervals become
  // a step of 1/4.
  NpointIntervalsNumFld->SetEnabled(AutoCfgTransOptionsCheckFld->Checked());
  const bool anyLimit = !NoLimitsRBtnFld->Checked();
  for (TControl* c : std::initializer_list<TControl*>{OutpOnLimitsCheckFld, Zpqmin0, q_or_VcminFld,
                                                      q_or_VcmaxFld})
    c->SetEnabled(anyLimit);
  // The same two fields hold either calibrated speeds or pressures, so their type follows the
  // selected kind of limit.
  const TParType lp = VcLimitsRBtnFld->Checked()  ? ptVelocity
                      : qlimitsRBtnFld->Checked() ? ptPress
                                                  : ptNone;
  q_or_VcminFld->SetParType(lp);
  q_or_VcmaxFld->SetParType(lp);
  // With a start of 0 the sweep writes point 0 itself, so there is nothing to reset, and the
  // option is cleared because RunEnvelope reads only the check box.
  const bool resetOn = Val(StartPointNrNumFld) > 0;
  Reset0todesCheckFld->SetEnabled(resetOn);
  if (!resetOn) Reset0todesCheckFld->SetChecked(false);
  DoNotRefreshLists = keep;
}

// ---- events ----------------------------------------------------------------------------------

void TOperEnvSchedForm::EnvChanged(TObject*) {
  // The limit fields are switched even on a hidden form; the wider state update waits until it is
  // visible.
  EnvelopeApplied = false;
  const bool anyLimit = !NoLimitsRBtnFld->Checked();
  for (TControl* c : std::initializer_list<TControl*>{OutpOnLimitsCheckFld, Zpqmin0, q_or_VcminFld,
                                                      q_or_VcmaxFld})
    c->SetEnabled(anyLimit);
  if (Visible()) InitializeControlStates();
}

void TOperEnvSchedForm::ControlChosen() {
  // Relabelling the control fields for another component must not rebuild its list. The tables are
  // out of date afterwards because they were written for the former control.
  DoNotRefreshLists = true;
  InitializeControlStates();
  DoNotRefreshLists = false;
  EnvelopeApplied = false;
}

void TOperEnvSchedForm::FormShow(TObject* Sender) {
  DoNotRefreshLists = false;
  TZOLmodelcompform::FormShow(Sender);
  EnvelopeApplied = false;
  CloseRequested = false;
  // The model's iteration accuracy is the tolerance for the comparisons of altitudes and speeds in
  // the sweep, so it is taken anew on each show. A value that is not finite would upset those
  // tests and becomes 0.
  ParTolerance = OwningModelForm ? OwningModelForm->IterAccuracy() : 0;
  if (!std::isfinite(ParTolerance)) ParTolerance = 0;
  if (!CorrectRuncaseMode()) CloseRequested = true;
}

void TOperEnvSchedForm::OKbtnClick(TObject* Sender) {
  // If the user agrees to apply and the run fails, the modal result is taken back below, which
  // keeps the form open for corrections. Answering No accepts the form with the tables unchanged.
  TZOLmodelcompform::OKbtnClick(Sender);
  if (EnvelopeApplied) return;
  // Headless: No, so that the tables stay as they are.
  if (MessageDlg(OperEnvApplyQuestion, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) ==
          mrYes &&
      !ApplyEnvelope())
    SetModalResult(mrNone);
}

void TOperEnvSchedForm::TransGraphBtnClick(TObject*) {
  // The graph also opens when the user declines to apply, on the tables as they stand. It stays
  // closed if applying was asked for and failed.
  bool show = EnvelopeApplied;
  if (!show) {
    const int r =
        MessageDlg(OperEnvApplyQuestion, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo);
    show = r == mrNo || ApplyEnvelope();
  }
  if (show && OperEnvGraphForm) OperEnvGraphForm->ShowModal();
}
