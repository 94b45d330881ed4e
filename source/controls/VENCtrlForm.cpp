/*
 * Finds a nozzle position from a schedule over the governor's Input1 and turns it into a throat
 * area through a second schedule. CalcInit registers three dynamic elements with the model and
 * looks up the governor, so it has to succeed before Calc. Each evaluation runs the base class
 * first, then CalcENP, which sends a demanded rate through a lag and an integrator. ENP and
 * ENPstst keep their values between evaluations, so the order of steps in CalcENP matters.
 * OutputDataTo posts what the last evaluation left in the fields.
 */
#include "source/controls/VENCtrlForm.h"

#include <cmath>
#include <exception>

#include "source/controls/GovCtrlForm.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TVENCtrlForm, TNozzleCtrlForm)

namespace {

constexpr int32_t VENHelpCtx = 80001;

// F has to be a TVENCtrlForm, since the cast is unchecked. Row 0 holds the titles, so Rows = 6
// gives a row count of 7 with data in rows 1 to 6. Without the named group the grid lands on
// General.
void MakeGrid(TFieldForm& F, const char* Name, const char* Parent, const char* X, TParType XType,
              const char* Y, int32_t Rows, TNumGrid* TVENCtrlForm::*Member) {
  auto& f = static_cast<TVENCtrlForm&>(F);
  auto* parent = dynamic_cast<TWinControl*>(f.FindComponent(Parent));
  TNumGrid* g = MakeTitledGrid(&f, parent ? parent : f.General, Name, {X, Y});
  g->Columns()->Items(0)->SetParType(XType);
  g->Columns()->Items(1)->SetParType(ptRatio);
  g->SetRowCount(Rows + 1);
  f.*Member = g;
}

void MakeENPrefGrid(TFieldForm& F) {
  MakeGrid(F, "ENPrefGrid", "ENPrefGroup", "PLA", ptAngle, "ENP", 6, &TVENCtrlForm::ENPrefGrid);
}
void MakeAthroatrelGrid(TFieldForm& F) {
  MakeGrid(F, "AthroatrelGrid", "AthroatrelGroup", "ENP", ptRatio, "Athroatrel", 7,
           &TVENCtrlForm::AthroatrelGrid);
}

// Column 1 at X in column 0 (ascending, end rows held, one row a constant).
bool Interp(TNumGrid* g, double X, double& Y) {
  const int32_t rows = g->RowCount() - 1;
  if (rows < 1) return false;
  if (rows == 1) {
    Y = static_cast<double>(g->DValues(1, 1));
    return true;
  }
  int32_t row2 = 0;
  double f = 0;
  return g->GetInterpPars(0, true, X, row2, f) && g->GetInterpVal(1, row2, f, Y);
}

} // namespace

// Each group stands ahead of its grid because MakeGrid looks the group up by name.
const TInputDecl TVENCtrlForm::Inputs[] = {
    {.ID = "ENPrefGroup",
     .Kind = ikGroup,
     .Label = "ENP Ref.",
     .Parent = "General",
     .Bounds = {220, 8, 200, 180}},
    {.ID = "ENPrefGrid", .Kind = ikCustom, .Make = MakeENPrefGrid},
    {.ID = "AthroatrelGroup",
     .Kind = ikGroup,
     .Label = "Nozzle rel. area",
     .Parent = "General",
     .Bounds = {430, 8, 200, 200}},
    {.ID = "AthroatrelGrid", .Kind = ikCustom, .Make = MakeAthroatrelGrid},
    {ZOL_INPUT(TVENCtrlForm, ENPfreeplay), .Label = "ENP free play", .Default = 0.1,
     .Min = -1.7e308, .NumericType = ntGeneral, .Parent = "General", .Bounds = {8, 220, 100, 21}},
    {ZOL_INPUT(TVENCtrlForm, ENPrateopen), .Label = "ENP opening rate", .Min = -1.7e308,
     .Max = 1e16, .NumericType = ntGeneral, .Parent = "General", .Bounds = {8, 250, 100, 21}},
    {ZOL_INPUT(TVENCtrlForm, ENPrateclose), .Label = "ENP closing rate", .Min = -1.7e308,
     .NumericType = ntGeneral, .Parent = "General", .Bounds = {8, 280, 100, 21}},
    {ZOL_INPUT(TVENCtrlForm, TauENPrate), .Label = "ENP rate time const.", .Min = -1.7e308,
     .NumericType = ntGeneral, .Parent = "General", .Bounds = {8, 310, 100, 21}},
    {ZOL_INPUT(TVENCtrlForm, ENPdemStSt), .Label = "Use ENP demand at Steady-State Calc.",
     .Parent = "General", .Bounds = {8, 340, 260, 17}},
    {ZOL_INPUT(TVENCtrlForm, OENP), .Label = "ENP", .Parent = "OutpTSheet", .Checked = true,
     .Bounds = {220, 8, 200, 17}},
    {ZOL_INPUT(TVENCtrlForm, OENPref), .Label = "ENP reference", .Parent = "OutpTSheet",
     .Bounds = {220, 26, 200, 17}},
    {ZOL_INPUT(TVENCtrlForm, OENPrate), .Label = "ENP change rate", .Parent = "OutpTSheet",
     .Bounds = {220, 44, 200, 17}},
    {ZOL_INPUT(TVENCtrlForm, OENPdem), .Label = "ENP demanded", .Parent = "OutpTSheet",
     .Bounds = {220, 62, 200, 17}},
};
ZOL_DECLARED_INPUTS_OF(TVENCtrlForm)

TVENCtrlForm::TVENCtrlForm(TComponent* AOwner) : TNozzleCtrlForm(AOwner) {
  SetHelpContext(118000);
  CompName->SetText("Conv. Exhaust Nozzle Ctrl");
  General->SetCaption("Nozzle actuation");
  BuildInputs(DeclaredInputs());
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetVisible(false);
}

void TVENCtrlForm::FormCreate(TObject* Sender) {
  TNozzleCtrlForm::FormCreate(Sender);
  ModelOpt->SetVisible(false);
}

bool TVENCtrlForm::CalcInit() {
  if (!TNozzleCtrlForm::CalcInit()) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  TModelDynamics& d = m->Dynamics;
  // The model owns the elements and frees them on its reset, so the form keeps indices rather than
  // pointers and takes new ones at every CalcInit.
  ENPFnr = d.AddTransFunction(std::make_unique<TIntegrator>());
  ENPprevFnr = d.AddTransFunction(std::make_unique<TPrevtimestep>());
  ENPrateFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  // The last governor in calculation order.
  TheController = nullptr;
  // There is no break, so a later governor replaces an earlier one; blocks without a form are
  // passed over.
  for (TZOLcomp* b : m->CalcOrderBlocks())
    if (auto* g = b->Compform ? dynamic_cast<TGovctrlForm*>(b->Compform) : nullptr)
      TheController = g;
  if (TheController) return true;
  MessageDlg("Control component not found in " + IDstr(), mtError, TMsgDlgButtons{mbOK, mbHelp},
             VENHelpCtx);
  return false;
}

bool TVENCtrlForm::Calc(TCalcMode Mode) {
  if (!TNozzleCtrlForm::Calc(Mode)) return false;
  try {
    return CalcENP(Mode);
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
}

bool TVENCtrlForm::CalcENP(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  if (!m || !TheController) return false;
  const int32_t rows = AthroatrelGrid->RowCount() - 1;
  if (rows < 1) {
    MessageDlg("No ENP schedule in " + IDstr(), mtError, TMsgDlgButtons{mbOK, mbHelp}, VENHelpCtx);
    return false;
  }
  // The travel limits are the first and last data rows of column 0, which therefore has to ascend.
  ENPmin = static_cast<double>(AthroatrelGrid->DValues(0, 1));
  ENPmax = static_cast<double>(AthroatrelGrid->DValues(0, rows));
  if (!Interp(ENPrefGrid, Val(TheController->Input1), ENPref)) return false;
  ENPdem = ENPref;
  auto* prev = m->Dynamics.TransFunction<TPrevtimestep>(ENPprevFnr);
  // ENP still holds the last evaluation's position here, as the integrator sets it further down.
  ENPprev = prev ? prev->Fprevtimestep(Mode, ENP) : ENP;
  const double play = Val(ENPfreeplay);
  if (Mode == cmDesign) {
    ENPratemax = 0;
  } else {
    // Inside the free play the actuator stands still. With a play of 0.1 and a demand of 0.8, a
    // previous position of 0.75 gives d = -0.05 and no movement, while 0.5 gives d = -0.3 and the
    // opening rate. A NaN difference takes the closing branch.
    const double d = ENPprev - ENPdem;
    if (std::isnan(d) || d > play)
      ENPratemax = -Val(ENPrateclose);
    else if (d < -play)
      ENPratemax = Val(ENPrateopen);
    else
      ENPratemax = 0;
  }
  // A rate that pushes further into an end stop is dropped before the lag, so that the lag's input
  // is 0 while the nozzle sits at its limit.
  if ((ENPratemax > 1e-15 && ENP >= ENPmax) || (ENPratemax < -1e-15 && ENP <= ENPmin))
    ENPratemax = 0;
  auto* rate = m->Dynamics.TransFunction<TFirstOrder>(ENPrateFnr);
  ENPrate = rate ? rate->Ffirstorder(Mode, m->dt, Val(TauENPrate), ENPratemax) : ENPratemax;
  // ENPstst is the integrator's initial value, which is also its result outside transients. A
  // design pass therefore lands on the reference; a steady-state point holds the position carried
  // over from the previous evaluation, unless the option makes it take the demand.
  if (Mode == cmDesign) ENPstst = ENPref;
  if (ENPdemStSt->Checked()) ENPstst = ENPdem;
  auto* integ = m->Dynamics.TransFunction<TIntegrator>(ENPFnr);
  ENP = integ ? integ->Fintegral(Mode, m->dt, ENPstst, ENPrate) : ENPstst;
  ENPstst = ENP;
  if (ENP < ENPmin) ENP = ENPmin;
  if (ENP > ENPmax) ENP = ENPmax;
  double a = 0;
  if (!Interp(AthroatrelGrid, ENP, a)) return false;
  // Written after the base class's Calc, so this area replaces whatever that call left in Input1.
  Input1->SetValue(a);
  return true;
}

void TVENCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TNozzleCtrlForm::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string pid = CompParID();
  const TUnitSystem us = CompUnitSystem();
  const struct {
    TCheckFld* Check;
    const char* Name;
    double Value;
  } outs[] = {{OENP, "ENP", ENP},
              {OENPref, "ENPref", ENPref},
              {OENPrate, "ENPrate", ENPrate},
              {OENPdem, "ENPdem", ENPdem}};
  for (const auto& o : outs)
    if (o.Check->Checked())
      m->AddToOutput(this, OutPutTarget, o.Name + pid, o.Value, ptPercent, us);
}
