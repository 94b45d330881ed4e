/*
 * Turns the user's input into the quantity an afterburning combustor is run to: a fuel flow, an
 * exit temperature, an exit fuel-air ratio or a share of the stoichiometric fuel flow. ModelOpt
 * selects the quantity and ABctrlInputType selects direct input or power code;
 * InitializeControlStates relabels and enables the fields to match. CheckComponent rejects a
 * power-code range without width and CalcInit reserves the lag function, and Calc relies on both.
 * Calc leaves its lagged result in Input1val, so ABActive and OutputDataTo read the power code
 * from the input fields instead.
 */
#include "source/controls/ABCtrlForm.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TABctrlForm, TGenFuelCtrlForm)

namespace {

// A fuel-air ratio this large means a fuel that needs no oxygen, or no fuel
// defined yet: nothing to burn.
constexpr double NoOxygenDemand = 1e29;

// Captions of MaxABValue and MinABvalue for one ModelOpt choice. OptionLabels is indexed by the
// ModelOpt item index, so its rows must stay in the order of the items added in the constructor.
struct TOptionLabels {
  const char* Max;
  const char* Min;
};
constexpr TOptionLabels OptionLabels[] = {{"Max Fuel flow", "Min fuel flow"},
                                          {"Max Texit", "Min Texit"},
                                          {"Max FAR exit", "Min FAR exit"},
                                          {"Unused gas fraction", "Min fuel flow"}};

} // namespace

// MaxABValue and MinABvalue change meaning with ModelOpt, so the labels and types given here are
// starting values that InitializeControlStates replaces. The hint on MaxABValue applies to the
// unused gas fraction alone. The four _PC_ property names are the ones PropActive tests; rename
// them in both places.
const TInputDecl TABctrlForm::Inputs[] = {
    {ZOL_INPUT(TABctrlForm, ABctrlInputType), .Label = "Specify", .Parent = "General",
     .Items = "Direct Specification\nAB power code", .Bounds = {220, 8, 180, 60}},
    {.ID = "PowerCodeGroup",
     .Kind = ikGroup,
     .Label = "Power code data",
     .Parent = "General",
     .Bounds = {220, 80, 220, 140}},
    {ZOL_INPUT(TABctrlForm, ABcodemin), .Label = "Min AB power code", .ParType = ptAngle,
     .Default = 60, .Min = -1.7e308, .Max = 1000, .Decimals = 6, .Parent = "PowerCodeGroup",
     .Prop = "_PC_ABmin", .Write = pwClamp, .Bounds = {8, 16, 100, 21}},
    {ZOL_INPUT(TABctrlForm, ABcodemax), .Label = "Max AB power code", .ParType = ptAngle,
     .Default = 100, .Min = -1.7e308, .Max = 1000, .Decimals = 6, .Parent = "PowerCodeGroup",
     .Prop = "_PC_ABmax", .Write = pwClamp, .Bounds = {8, 46, 100, 21}},
    {ZOL_INPUT(TABctrlForm, MaxABValue), .Label = "Max Fuel flow",
     .Hint = "Fraction of inflowing gas/air not used for combustion", .ParType = ptMassflow,
     .Default = 1, .Min = -1.7e308, .Max = 1e12, .Decimals = 4, .Parent = "PowerCodeGroup",
     .Prop = "_PC_ABmaxval", .Write = pwClamp, .Bounds = {8, 76, 100, 21}},
    {ZOL_INPUT(TABctrlForm, MinABvalue), .Label = "Min fuel flow", .ParType = ptMassflow,
     .Default = 0, .Min = -1.7e308, .Max = 1e12, .Decimals = 4, .Parent = "PowerCodeGroup",
     .Prop = "_PC_ABminval", .Write = pwClamp, .Bounds = {8, 106, 100, 21}},
    {.ID = "PowerCodeOutputGroup",
     .Kind = ikGroup,
     .Label = "AB power code output",
     .Parent = "OutpTSheet",
     .Bounds = {220, 8, 220, 100}},
    {ZOL_INPUT(TABctrlForm, OMinABCode), .Label = "Min. AB Code", .Parent = "PowerCodeOutputGroup",
     .Bounds = {8, 16, 200, 17}},
    {ZOL_INPUT(TABctrlForm, OMaxABCode), .Label = "Max. AB Code", .Parent = "PowerCodeOutputGroup",
     .Bounds = {8, 34, 200, 17}},
    {ZOL_INPUT(TABctrlForm, OMinVal), .Label = "Min. Value", .Parent = "PowerCodeOutputGroup",
     .Bounds = {8, 52, 200, 17}},
    {ZOL_INPUT(TABctrlForm, OMaxVal), .Label = "Max. Value / Unused gas fraction ",
     .Parent = "PowerCodeOutputGroup", .Bounds = {8, 70, 200, 17}},
    {ZOL_INPUT(TABctrlForm, OUnusedGasFrac), .Label = "Unused gas fraction ",
     .Parent = "OutpTSheet", .Bounds = {220, 112, 200, 17}},
};
ZOL_DECLARED_INPUTS_OF(TABctrlForm)
ZOL_DECLARED_PROPERTY_TABLE(TABctrlForm, TGenFuelCtrlForm)

TABctrlForm::TABctrlForm(TComponent* AOwner) : TGenFuelCtrlForm(AOwner) {
  SetCaption("AB Fuel Control");
  SetHelpContext(129000);
  ID->SetText("abc");
  CompName->SetText("AB fuel control");
  // Creates the fields that the lines below and InitializeControlStates dereference, so it has to
  // come first.
  BuildInputs(DeclaredInputs());
  ModelOpt->Items()->Clear();
  // The item positions are used as numbers elsewhere: 1 and 2 in ABActive, FracStoichOption (3),
  // and the rows of OptionLabels.
  for (const char* item : {"Fuel flow", "Texit", "Fuel-Air ratio", "Frac. of max stoich Wf"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetVisible(true);
  TauWf->SetVisible(true);
  ABctrlInputType->OnClick = [this](TObject*) { InitializeControlStates(); };
  InitializeControlStates();
}

void TABctrlForm::FormCreate(TObject* Sender) {
  TGenFuelCtrlForm::FormCreate(Sender);
  ModelOpt->SetVisible(true);
}

bool TABctrlForm::PowerCodeMode() const {
  return ABctrlInputType->ItemIndex() == 1;
}

// The power-code limits count as properties only while a power code is in use; other names are
// left to the base class. The name comparison ignores case.
bool TABctrlForm::PropActive(const std::string& PropName) {
  for (const char* p : {"_PC_ABmin", "_PC_ABmax", "_PC_ABminval", "_PC_ABmaxval"})
    if (SameText(PropName, p)) return PowerCodeMode();
  return TGenFuelCtrlForm::PropActive(PropName);
}

// Order matters here: the base class sets up Input1, the fraction option adjusts it, the limits
// copy its type, the power code then overrides it, and the design field and transient grid copy
// the final state.
void TABctrlForm::InitializeControlStates() {
  TGenFuelCtrlForm::InitializeControlStates();
  const int32_t opt = ModelOpt->ItemIndex();
  const bool frac = opt == FracStoichOption;
  const bool pc = PowerCodeMode();
  if (frac) {
    Input1->EditLabel()->SetCaption("Frac. of max stoich Wf");
    Input1->SetParType(ptFraction);
    Input1->SetNumericType(ntParType);
  }
  // Copied before the power-code block turns Input1 into an angle, so the limits keep the type of
  // the controlled quantity while the input is a lever position. In option 3 the two differ: the
  // upper field is a fraction of at most 1, the lower one a fuel flow.
  MaxABValue->SetParType(frac ? ptFraction : Input1->ParType());
  MinABvalue->SetParType(frac ? ptMassflow : Input1->ParType());
  MaxABValue->SetMax(frac ? 1 : 1e12);
  if (opt >= 0 && opt <= FracStoichOption) {
    MaxABValue->EditLabel()->SetCaption(OptionLabels[opt].Max);
    MinABvalue->EditLabel()->SetCaption(OptionLabels[opt].Min);
  }
  MaxABValue->SetShowHint(frac);
  // Comes after the fraction block so that the power code wins when both apply: the user then
  // enters an angle, not a fraction.
  if (pc) {
    Input1->EditLabel()->SetCaption("AB power code");
    Input1->SetParType(ptAngle);
    Input1->SetNumericType(ntParType);
  }
  Input1des->EditLabel()->SetCaption(Input1->EditLabel()->Caption());
  Input1des->SetParType(Input1->ParType());
  Input1des->SetNumericType(ntParType);
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption(Input1->EditLabel()->Caption());
  c->SetParType(Input1->ParType());
  for (TControl* f : {static_cast<TControl*>(ABcodemin), static_cast<TControl*>(ABcodemax)})
    f->SetEnabled(pc);
  MaxABValue->SetEnabled(pc || frac);
  MinABvalue->SetEnabled(pc || frac);
  // OutputDataTo posts a value only if its check box is enabled as well as checked, so disabling a
  // box here also stops its output. OUnusedGasFrac and OMaxVal show the same field and are never
  // enabled together.
  for (TCheckFld* f : {OMinABCode, OMaxABCode, OMinVal, OMaxVal})
    f->SetEnabled(pc);
  OUnusedGasFrac->SetEnabled(!pc && frac);
}

bool TABctrlForm::CheckComponent(TCalcMode Mode) {
  if (!TGenFuelCtrlForm::CheckComponent(Mode)) return false;
  // The power-code map divides by the width of the range.
  if (PowerCodeMode() && !(std::fabs(Val(ABcodemax) - Val(ABcodemin)) > 1e-11)) {
    MessageDlg("Min AB power code (=" + ABcodemin->Text() +
                   ") and Max AB power code (=" + ABcodemax->Text() + ") must differ in " + IDstr(),
               mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

bool TABctrlForm::CalcInit() {
  if (!TGenFuelCtrlForm::CalcInit()) return false;
  // Calc passes this function number to Lag, so initialization has to come before the first Calc.
  WfFnr = OwningModelForm->Dynamics.AddTransFunction(std::make_unique<TFirstOrder>());
  return true;
}

// Decides whether the afterburner burns fuel. NaN input counts as lit for a power code and for the
// direct options 0 and 3.
bool TABctrlForm::ABActive() {
  if (PowerCodeMode()) {
    // Read from the field because Calc overwrites Input1val with its result. The small tolerance
    // makes the minimum itself count as lit: with a minimum of 60, code 60 is lit and 59 is not.
    const double pc = Val(Input1);
    return std::isnan(pc) || pc > Val(ABcodemin) - 1e-11;
  }
  const int32_t opt = ModelOpt->ItemIndex();
  // Lit only if the request lies above what already enters: with gas entering at 900, a requested
  // 1800 is lit and 800 is not. Without an entry state it is assumed lit.
  if (opt == 1 || opt == 2) {
    const TGasconditions* in = TheCombustor ? TheCombustor->EntryState() : nullptr;
    if (!in) return true;
    return opt == 1 ? in->Tt < Input1val : in->FARat < Input1val;
  }
  return std::isnan(Input1val) || Input1val > 1e-14;
}

// Example: with 0.1 unused, W = 50 and a fuel-air ratio of 0.06, Wf_ABmax = 0.06 x 45 = 2.7. A
// direct input of 0.5 then gives 1.35. With a minimum flow of 0.2 and codes from 60 to 100, code
// 80 gives 0.2 + 2.5 x 20/40 = 1.45.
double TABctrlForm::CalcFracStoichWf() {
  // Cleared first, so an unlit afterburner or missing entry gas or fuel leaves 0 and not the
  // maximum of an earlier pass.
  Wf_ABmax = 0;
  if (!ABActive()) return 0;
  const double unused = Val(MaxABValue);
  // NaN fails this test as well. The text goes to the point comment before the throw, so the
  // reason is kept with the point.
  if (!(unused >= 0 && unused <= 1)) {
    const std::string text =
        Format("\"%s (=%s) must be 0..1 in %s\"",
               {MaxABValue->EditLabel()->Caption(), MaxABValue->Text(), IDstr()});
    if (OwningModelForm) OwningModelForm->PointComment() += text;
    throw Exception(text);
  }
  const TGasconditions* in = TheCombustor ? TheCombustor->CombustionEntryState() : nullptr;
  const TGasComposition* fuel = TheCombustor ? TheCombustor->BurntFuelComposition() : nullptr;
  if (in && fuel) {
    const double W = (1 - unused) * in->W;
    const double far =
        FARforFullO2Use(*fuel, TheCombustor->BurntFuelRatios(), in->Composition[gtO2]);
    if (far < NoOxygenDemand && W > 0) Wf_ABmax = far * W;
  }
  if (!PowerCodeMode()) return Val(Input1) * Wf_ABmax;
  const double lo = Val(MinABvalue);
  return lo + (Wf_ABmax - lo) * (Input1val - Val(ABcodemin)) / (Val(ABcodemax) - Val(ABcodemin));
}

bool TABctrlForm::Calc(TCalcMode Mode) {
  if (!TGenFuelCtrlForm::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  const int32_t opt = ModelOpt->ItemIndex();
  if (Mode == cmDesign) {
    if (TheCombustor && !TheCombustor->ZeroWfinDesCalc() && opt == FracStoichOption)
      Input1valdes = TheCombustor->WfdesField();
    // The design input shows the afterburner's design state.
    Input1des->SetValue(Input1valdes);
  }
  // A lit afterburner with an empty input would pass NaN on to the
  // combustor.
  const double input = PowerCodeMode() ? Val(Input1) : Input1val;
  // In power-code mode both sources are tested, because ABActive reads the field while the map
  // below reads Input1val. The test has to precede ABActive, which takes NaN for lit.
  if (std::isnan(input) || (PowerCodeMode() && std::isnan(Input1val))) {
    MessageDlg("The input " + Input1->EditLabel()->Caption() + " is empty in " + IDstr(), mtError,
               TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  double target = 0;
  // Tested before the power code because CalcFracStoichWf handles both input types itself.
  if (opt == FracStoichOption) {
    target = CalcFracStoichWf();
  } else if (PowerCodeMode()) {
    const double lo = Val(MinABvalue), hi = Val(MaxABValue);
    // With codes from 60 to 100 and values from 0 to 2, code 80 gives 1. Below 60 the target is 0,
    // not the minimum value; above 100 the line simply continues.
    target = ABActive()
                 ? lo + (hi - lo) * (Input1val - Val(ABcodemin)) / (Val(ABcodemax) - Val(ABcodemin))
                 : 0;
  } else {
    target = Input1val;
  }
  if (!std::isfinite(target)) {
    MessageDlg("The AB power code data give no finite " + ModelOpt->Items()->Strings(opt) + " in " +
                   IDstr(),
               mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // From here on Input1val is the lagged target and no longer the user's input.
  Input1val = Lag(WfFnr, Mode, Val(TauWf), target);
  return true;
}

void TABctrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  // Not the input control's outputs: the afterburner's own.
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string pid = CompParID();
  const TUnitSystem us = CompUnitSystem();
  auto on = [](TCheckFld* f) { return f->Enabled() && f->Checked(); };
  auto post = [&](const std::string& Name, double V, TParType T) {
    m->AddToOutput(this, OutPutTarget, Name + pid, V, T, us);
  };
  const bool pc = PowerCodeMode();
  if (on(Oinput1)) {
    // With a power code Input1val holds the controlled quantity, so the lever position comes from
    // the design or actual input field.
    const double v = pc ? (m->CalcMode == cmDesign ? Val(Input1des) : Val(Input1)) : Input1val;
    post(pc ? std::string("PC_AB") : Input1_Name, v, Input1->ParType());
  }
  if (on(OMinABCode)) post("PC_ABmin", Val(ABcodemin), ABcodemin->ParType());
  if (on(OMaxABCode)) post("PC_ABmax", Val(ABcodemax), ABcodemax->ParType());
  if (on(OMinVal)) post("PC_ABminval", Val(MinABvalue), MinABvalue->ParType());
  if (on(OMaxVal)) post("PC_ABmaxval", Val(MaxABValue), MaxABValue->ParType());
  if (on(OUnusedGasFrac)) post("UnusedGasFrac", Val(MaxABValue), MaxABValue->ParType());
}
