// The multi-reactor combustor (see MRCombustor.h).
#include "source/components/MRCombustor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/SysUtils.h"
#include "source/components/EmissionKinetics.h"
#include "source/engine/CalcContext.h"
#include "source/gas/Combustion.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "vcl/ControlHelpers.h"
#include "vcl/Numerics.h"

// Models a combustor as a chain of reactors, one for each grid row, and follows NO, CO, unburnt
// hydrocarbons and soot from one to the next. ReactorLoopCalc picks a single equilibrium reactor
// or the chain. In the chain, each reactor's exit flow, kinetic concentrations and unburnt fuel
// enter the next, so rows must be solved in order. An equilibrium calculation gives a reactor its
// temperature and composition, and finite-rate steps over the residence time then give the
// emissions. The grid holds both the inputs and the results, and the exit concentrations kept in
// members become emission indices in CalcAdditionalOutput.
ZOL_REGISTER_CLASS(TMRCombustor, TCombustor)

using zolctl::Make;

namespace ek = emissionkinetics;

namespace {

constexpr double Tiny = 1e-15;
constexpr int32_t HelpMRCombustor = 104000;
constexpr int32_t HelpSums = 85508;
constexpr int32_t HelpFirstFuel = 85509;
constexpr int32_t HelpNoConvergence = 81401;
constexpr int32_t HelpRichPrompt = 85506;

const char* const SumsMessage = "Sums of Fuel, Oxidator and Water inj. fractions must be 1";
const char* const FirstFuelMessage = "Fuel fraction must be larger than zero in 1st intersection";

} // namespace

// The first entry creates the tab sheet that most later entries name as their parent, so it has to
// stay ahead of them.
const TInputDecl TMRCombustor::Inputs[] = {
    {.ID = "EmissMRTsheet",
     .Kind = ikCustom,
     .Make = [](TFieldForm& f) { static_cast<TMRCombustor&>(f).BuildReactorTab(); }},
    {ZOL_INPUT(TMRCombustor, Vspecifier), .Label = "Get design point station velocity from:",
     .Parent = "EmissMRTsheet", .Items = "Area\nMach\nVelocity"},
    {ZOL_INPUT(TMRCombustor, FBNperc),
     .Label = "Fuel bound nitrogen mass % \r\nfor fuel NOx emission", .ParType = ptFraction,
     .Max = 100, .Parent = "EmissMRTsheet"},
    {ZOL_INPUT(TMRCombustor, FuelNconvfrac),
     .Label = "Fraction of fuel bound \r\nN converted to NOx", .ParType = ptFraction,
     .Default = 0.5, .Max = 1, .Parent = "EmissMRTsheet"},
    {ZOL_INPUT(TMRCombustor, CheckFld_Set_EQR_fuel),
     .Label = "User specified ER in each reactor PZ", .Parent = "EmissMRTsheet"},
    {ZOL_INPUT(TMRCombustor, User_Specified_EQR), .Label = "ER", .ParType = ptRatio, .Default = 0.1,
     .Parent = "EmissMRTsheet"},
    {ZOL_INPUT(TMRCombustor, Oreactordata), .Label = "Multi-reactor data",
     .Parent = "OCombustorGBox", .OutputGroup = "Combustor"},
};
ZOL_DECLARED_INPUTS_OF(TMRCombustor)

TMRCombustor::TMRCombustor(TComponent* AOwner) : TCombustor(AOwner) {
  SetName("MRCombustor");
  SetCaption("Multi-Reactor Combustor");
  SetHelpContext(HelpMRCombustor);
  CompName->SetText("MRCombustor");
  EmissionModelTypeRGrp->Items()->Add("Multi-reactor combustion model");
  // This creates the tab and ReactorGrid, so the grid's event handlers can be set only after it.
  BuildInputs(DeclaredInputs());
  // The reactor numbers follow the rows.
  ReactorGrid->OnNewRow = [this](TObject*, int32_t ARow) { NumberReactors(ARow); };
  ReactorGrid->AfterDeleteRow = [this](TObject*, int32_t ARow) { NumberReactors(ARow); };
  // Called by hand to give the reactor tab its first visibility, as no click has happened since
  // the tab was made.
  EmissionModelTypeRGrpClick(EmissionModelTypeRGrp);
}

// Fills the first data row so that a new component passes CheckReactorGrid: each of the three
// fraction columns sums to 1 with one reactor. The loop relies on the columns from rcFuelFrac to
// rcTfactorSmoke being consecutive.
void TMRCombustor::FormCreate(TObject* Sender) {
  TCombustor::FormCreate(Sender);
  // One reactor taking everything, with the radius of new soot spheres.
  for (int32_t c = rcFuelFrac; c <= rcTfactorSmoke; ++c)
    ReactorGrid->SetDValues(c, 1, 1);
  ReactorGrid->SetDValues(rcRsootInit, 1, 4e-8);
  NumberReactors();
}

// Reactor numbers depend on row position alone, so they are written again once the rows have been
// loaded.
void TMRCombustor::AfterLoad() {
  TCombustor::AfterLoad();
  NumberReactors();
}

// Runs as the Make function of the first input declaration. The grid starts with two rows: the
// titles in row 0 and one reactor in row 1.
void TMRCombustor::BuildReactorTab() {
  EmissMRTsheet = Make<TTabSheet>(this, EmissionsPageControl, "EmissMRTsheet");
  EmissMRTsheet->SetCaption("Multi-Reactor");
  ReactorGrid = Make<TNumGrid>(this, EmissMRTsheet, "ReactorGrid");
  ReactorGrid->BeginUpdate();
  ReactorGrid->SetFixedCols(0);
  ReactorGrid->SetColCount(rcCount);
  ReactorGrid->SetRowCount(2);
  struct TCol {
    const char* Title;
    TParType Type;
  };
  // Entries are matched to the rc column constants by position, so a new column needs its entry at
  // the same place here as in the constants.
  static const TCol cols[rcCount] = {{"intersect.", ptCount},
                                     {"A", ptArea},
                                     {"Mach", ptRatio},
                                     {"V", ptVelocity},
                                     {"L", ptLength},
                                     {"Fuel frac", ptFraction},
                                     {"Oxid frac", ptFraction},
                                     {"Water inj frac", ptFraction},
                                     {"TfactorNOx", ptRatio},
                                     {"TfactorCO", ptRatio},
                                     {"TfactorUHC", ptRatio},
                                     {"TfactorSmoke", ptRatio},
                                     {"Rsoot_init", ptLength},
                                     {"Ts", ptTemp},
                                     {"Ps", ptPress},
                                     {"NO", ptNone},
                                     {"dNO/dt", ptNone},
                                     {"NOeq", ptNone},
                                     {"CO", ptNone},
                                     {"dCO/dt", ptNone},
                                     {"COeq", ptNone},
                                     {"UHC", ptNone},
                                     {"dUHC/dt", ptNone},
                                     {"Nr of soot \r\nspheres", ptCount},
                                     {"Rsoot", ptLength},
                                     {"dRsoot/dt", ptVelocity},
                                     {"O2", ptNone},
                                     {"EQratChem", ptRatio},
                                     {"Resid.Time", ptTime}};
  for (int32_t c = 0; c < rcCount; ++c) {
    ReactorGrid->Columns()->Items(c)->Title()->SetCaption(cols[c].Title);
    ReactorGrid->Columns()->Items(c)->SetParType(cols[c].Type);
  }
  ReactorGrid->EndUpdate();
  ReactorGrid->ResetTitles();
}

bool TMRCombustor::MultiModel() const {
  return EmissionModelTypeRGrp->ItemIndex() == MultiReactorItem;
}

// Row 0 holds the titles and is not a reactor; the lower bound keeps a grid without rows from
// giving -1.
int32_t TMRCombustor::ReactorCount() const {
  return std::max(0, ReactorGrid->RowCount() - 1);
}

// Reactors count from 0 while their rows start at 1, so reactor 2 is read from row 3.
double TMRCombustor::Cell(int32_t Col, int32_t Reactor) {
  return static_cast<double>(ReactorGrid->DValues(Col, Reactor + 1));
}

// Renumbers from ARow to the end, since an insertion or deletion shifts just the rows from there
// on. Row 1 gets number 0 and row 4 gets 3; the title row is never written, even for ARow 0.
void TMRCombustor::NumberReactors(int32_t ARow) {
  for (int32_t r = std::max(ARow, 1); r < ReactorGrid->RowCount(); ++r)
    ReactorGrid->SetDValues(rcNr, r, r - 1);
}

void TMRCombustor::EmissionModelTypeRGrpClick(TObject* Sender) {
  TCombustor::EmissionModelTypeRGrpClick(Sender);
  // The handler can be called before BuildReactorTab has made the sheet, hence the pointer test.
  if (EmissMRTsheet) EmissMRTsheet->SetTabVisible(MultiModel());
}

// ---- checks ------------------------------------------------------------------------------------

bool TMRCombustor::CheckReactorGrid(std::string& Msg, int32_t& HelpCtx) {
  const int32_t n = ReactorCount();
  // Each of the three streams must be handed out completely over the reactors, otherwise the chain
  // would lose or create mass. Shares of 0.2, 0.3 and 0.5 pass.
  for (int32_t col : {rcFuelFrac, rcOxidFrac, rcWaterFrac}) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
      sum += Cell(col, i);
    if (std::fabs(sum - 1) > Tiny) {
      Msg = SumsMessage;
      HelpCtx = HelpSums;
      return false;
    }
  }
  // A correct sum is not enough: fuel fractions 0, 0.4 and 0.6 add up to 1 but leave the first
  // reactor, which sets the start values of all the emissions, without fuel.
  if (n < 1 || Cell(rcFuelFrac, 0) < Tiny) {
    Msg = FirstFuelMessage;
    HelpCtx = HelpFirstFuel;
    return false;
  }
  // New soot spheres divide by the cube of their radius.
  for (int32_t i = 0; i < n; ++i)
    if (Cell(rcFuelFrac, i) > Tiny && Cell(rcRsootInit, i) <= 0) {
      Msg = "Rsoot_init must be larger than zero in fuelled intersection " + IntToStr(i);
      HelpCtx = HelpSums;
      return false;
    }
  return true;
}

// Checks the grid just when the base form agrees to close and the multi-reactor model is chosen,
// so bad rows do not hold up a user of another model. On an error it opens the reactor tab, shows
// the message and keeps the form open.
void TMRCombustor::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TCombustor::FormCloseQuery(Sender, CanClose);
  if (!CanClose || !MultiModel()) return;
  std::string msg;
  int32_t help = 0;
  if (CheckReactorGrid(msg, help)) return;
  PageControl1->SetActivePage(EmissionsTabSheet);
  EmissionsPageControl->SetActivePage(EmissMRTsheet);
  MessageDlg(msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, help);
  CanClose = false;
}

// Repeats the grid check before a calculation, because data can reach the model without the form
// being closed by a user. Row numbers are refreshed first, whichever emission model is chosen.
bool TMRCombustor::CheckComponent(TCalcMode Mode) {
  if (!TCombustor::CheckComponent(Mode)) return false;
  NumberReactors();
  if (!MultiModel()) return true;
  std::string msg;
  int32_t help = 0;
  if (CheckReactorGrid(msg, help)) return true;
  CompMessageDlg(msg + " in " + IDstr(), mtError, TMsgDlgButtons{mbOK, mbHelp}, help);
  return false;
}

// ---- the reactors
// --------------------------------------------------------------------------------

bool TMRCombustor::ReactorLoopCalc(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  // The chain needs both the high detail level and the multi-reactor choice. At a lower level the
  // single reactor runs even when the multi-reactor model is selected.
  if (m && m->DetailLevel == dlHigh && MultiModel()) return MultiReactorLoop(Mode);
  return SingleReactorLoop(Mode);
}

// Burns all fuel with the whole airflow in one equilibrium reactor and puts the result in Out1.
// There is no upstream reactor, so the gas inflow has zero mass flow, and the water stream enters
// with zero flow too.
bool TMRCombustor::SingleReactorLoop(TCalcMode Mode) {
  TGasconditions flowin = CombustionIn;
  flowin.W = 0;
  TGasconditions fuel;
  fuel.Composition = FuelComposition;
  fuel.Tt = Fueltempin;
  fuel.W = Wf;
  TGasconditions oxid = CombustionIn;
  TGasconditions water;
  water.Composition = WaterInjComposition;
  water.Tt = Twaterinj;
  water.W = 0;
  const int32_t last = ReactorCount() - 1;
  // The result stands for the chain's exit, so the last reactor's number is passed, or 0 when the
  // grid has no reactors. An exit area is given in design mode only.
  if (!EquilibriumSingleReactor(Mode, ExitStaticOption(), Mode == cmDesign ? Val(Aexit1) : 0,
                                std::max(last, 0),
                                {flowin, fuel, oxid, water, Out1, CombustionInDes}, GasCompbyVol))
    return false;
  Qunreleased = ReactorQunreleased;
  // Results go to the last row, leaving the quantity chosen in Vspecifier as the user entered it.
  // The area is written in design mode only, because off design the chain reads it as an input.
  if (MultiModel() && last >= 0) {
    const int32_t row = last + 1, spec = Vspecifier->ItemIndex();
    if (spec != ssoVelocity) ReactorGrid->SetDValues(rcV, row, Out1.V);
    if (spec != ssoMach) ReactorGrid->SetDValues(rcMach, row, Out1.Mach);
    if (Mode == cmDesign && spec != ssoArea) ReactorGrid->SetDValues(rcA, row, Out1.A);
    ReactorGrid->SetDValues(rcEQratChem, row, O2DemandRatio(Out1.Composition, {.HC = 1, .OC = 1}));
  }
  // Ideal gas density p/(R T), set to 0 when the exit state cannot give one; later users test for
  // that zero.
  const double R = GetR(Out1.Composition);
  Rhoexit = R > 0 && Out1.Ts > 0 ? Out1.Ps / (R * Out1.Ts) : 0;
  return true;
}

// Solves the reactors in row order, handing out fuel, oxidiser and water by their fractions or,
// with a user ER, the oxidiser by demand. Returns false at the first reactor that fails, so the
// rows after it keep their earlier results.
bool TMRCombustor::MultiReactorLoop(TCalcMode Mode) {
  const int32_t n = ReactorCount();
  if (n < 1) return Fail("No reactor intersections in " + IDstr(), HelpFirstFuel);
  // Set before the loop because the emission steps pass it on as the location for their error
  // messages.
  FChainLoc = IDstr();
  TGasconditions flowin = CombustionIn;
  // The first reactor has no gas from upstream; its oxidiser comes in through oxid. Later passes
  // replace flowin with the previous exit flow.
  flowin.W = 0;
  TGasconditions oxid = CombustionIn;
  TGasconditions fuel;
  fuel.Composition = FuelComposition;
  fuel.Tt = Fueltempin;
  TGasconditions water;
  water.Composition = WaterInjComposition;
  water.Tt = Twaterinj;
  TTotals totals;
  TKinetic kin;
  const bool userER = CheckFld_Set_EQR_fuel->Checked();
  const double er = Val(User_Specified_EQR);
  // Working copy of the oxidiser fractions. A user ER changes the shares during the pass, while
  // the grid keeps what was entered.
  std::vector<double> share(n);
  for (int32_t i = 0; i < n; ++i)
    share[i] = Cell(rcOxidFrac, i);
  // r is the part of the airflow not yet handed out and s the sum of the grid fractions of the
  // rows still to come. Their ratio rescales the later shares.
  double r = 1, s = 1;
  // An unset radio group has index -1, which becomes 0, the area, so that specCol is never indexed
  // outside its range.
  const int32_t spec = std::clamp(Vspecifier->ItemIndex(), 0, 2);
  const auto option = static_cast<TStaticSpecOption>(spec);
  const int32_t specCol[] = {rcA, rcMach, rcV};
  TReactorResult res;
  // Both are running sums over the reactors, so they start again at each call of the loop.
  Wfburnt = 0;
  Qunreleased = 0;
  // Fuel that a rich reactor could not burn passes on with its flow and
  // burns where oxidiser joins it.
  double carried = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t row = i + 1;
    double value = 0;
    // In design mode the user's area, Mach number or velocity is the given quantity. Otherwise the
    // geometry is fixed and the row's area goes in through Out1, which is also the reactor's
    // outflow.
    if (Mode == cmDesign)
      value = Cell(specCol[spec], i);
    else
      Out1.A = Cell(rcA, i);
    fuel.W = Cell(rcFuelFrac, i) * Wf;
    if (!userER) {
      oxid.W = Cell(rcOxidFrac, i) * CombustionIn.W;
    } else if (fuel.W > Tiny) {
      const double far =
          FARforFullO2Use(FuelComposition, {.HC = HCratio, .OC = OCratio}, oxid.Composition[gtO2]);
      // The fuel over the fuel-air ratio for full oxygen use gives the stoichiometric oxidiser,
      // and dividing by ER makes it leaner or richer. Fuel 0.07 with ratio 0.07 at ER 0.5 needs an
      // oxidiser flow of 2.
      oxid.W = er > Tiny ? fuel.W / far / er : 0;
      share[i] = CombustionIn.W > Tiny ? oxid.W / CombustionIn.W : 0;
      r -= share[i];
      // Later rows would take negative flows: the reactor asks for more
      // oxidiser than the combustor has left.
      if (r < -1e-12)
        return Fail("Oxidiser demand of intersection " + IntToStr(i) + " at ER " +
                        FloatToStrF(er, ffGeneral, 6, 0) + " exceeds the combustor airflow in " +
                        IDstr(),
                    HelpSums);
      // Rounding can leave r a hair below zero after the test above, which would give later rows
      // negative flows.
      r = std::max(r, 0.0);
      s -= Cell(rcOxidFrac, i);
      // Spreads the remaining air over the later rows in proportion to their grid fractions. With
      // fractions 0.2, 0.3 and 0.5 and a first reactor demanding 0.4, r is 0.6 and s is 0.8, so
      // the others get 0.225 and 0.375, together 0.6 again.
      for (int32_t j = i + 1; j < n; ++j)
        share[j] = s > Tiny ? Cell(rcOxidFrac, j) * r / s : 0;
      // No later share to take the oxidiser left: the last row does, so
      // that the whole airflow passes through the chain.
      if (s <= Tiny && r > Tiny && i + 1 < n) share[n - 1] = r;
      // The last reactor itself: it takes the rest, leaner than asked.
      if (i + 1 == n && r > Tiny) {
        oxid.W += r * CombustionIn.W;
        share[i] += r;
        r = 0;
      }
    } else {
      // With a user ER, a reactor without fuel has no demand of its own and takes the share left
      // to it by the rows before.
      oxid.W = share[i] * CombustionIn.W;
      r -= share[i];
      s -= Cell(rcOxidFrac, i);
    }
    water.W = Cell(rcWaterFrac, i) * Wwaterinj;
    // Sums of what has been injected up to and including this reactor. Carried fuel is left out of
    // totals.Fuel because it was counted where it was injected.
    totals.Oxid += oxid.W;
    totals.Fuel += fuel.W;
    // The reactor gets copies, so adding the carried fuel and anything it writes back do not
    // disturb the stream data reused for the next row.
    TGasconditions fuelin = fuel, oxidin = oxid, waterin = water;
    fuelin.W += carried;
    FCarriedFuel = carried;
    const double entering = fuelin.W, burntBefore = Wfburnt;
    // The fuel a rich reactor cannot burn passes on as fuel; what the last
    // one cannot burn leaves with the exit flow.
    if (!EquilibriumMultiReactor(
            Mode, option, value, i,
            {flowin, fuelin, oxidin, waterin, Out1, CombustionInDes, i + 1 == n}, Cell(rcL, i), kin,
            totals, res))
      return false;
    Qunreleased += ReactorQunreleased;
    totals.Water += water.W;
    // Wfburnt grows by what this reactor burnt. If fuel 1.0 enters and Wfburnt rises from 0 to
    // 0.8, then 0.2 goes on to the next reactor; the lower bound absorbs rounding.
    carried = std::max(0.0, entering - (Wfburnt - burntBefore));

    // Writes back just the quantities that were calculated. The specified column in design mode,
    // and the area off design, are inputs and must survive for the next calculation.
    if (Mode == cmDesign) {
      for (int32_t c : {rcV, rcMach, rcA})
        if (c != specCol[spec])
          ReactorGrid->SetDValues(c, row, c == rcV ? Out1.V : c == rcMach ? Out1.Mach : Out1.A);
    } else {
      ReactorGrid->SetDValues(rcV, row, Out1.V);
      ReactorGrid->SetDValues(rcMach, row, Out1.Mach);
    }
    // Kinetic values are molar concentrations. Multiplying by mole mass over density turns them
    // into mole fractions, and 1e6 into ppm.
    const double mdr = res.molew_div_rho * 1e6;
    const TKinetic& o = res.Out;
    // The equilibrium values are in ppm already, and soot radii are scaled by 1e9 for display.
    // Whoever reads the grid back must undo that scaling.
    const std::pair<int32_t, double> cells[] = {
        {rcTs, Out1.Ts},
        {rcPs, Out1.Ps},
        {rcNO, o.NO * mdr},
        {rcdNOdt, o.dNOdt * mdr},
        {rcNOeq, res.NOeqppm},
        {rcCO, o.CO * mdr},
        {rcdCOdt, o.dCOdt * mdr},
        {rcCOeq, res.COeqppm},
        {rcUHC, o.UHC * mdr},
        {rcdUHCdt, o.dUHCdt * mdr},
        {rcNrSoot, o.NrSoot},
        {rcRsoot, o.Rsoot * 1e9},
        {rcdRsootdt, o.dRsootdt * 1e9},
        {rcO2, res.O2eqppm},
        {rcEQratChem, O2DemandRatio(Out1.Composition, {.HC = 1, .OC = 1})},
        {rcResidTime, res.ResTime}};
    for (const auto& [c, v] : cells)
      ReactorGrid->SetDValues(c, row, v);
    // Hands the exit flow and kinetic state to the next reactor. After the last pass kin therefore
    // holds the combustor exit values.
    flowin = Out1;
    kin = o;
  }
  FCarriedFuel = 0;
  // Without fuel the ratio has no meaning, so both members keep their previous values.
  if (Wf > 1e-14) {
    Wf_unburnt = std::max(0.0, Wf - Wfburnt);
    Eta_unburnt = Wfburnt / Wf;
  }
  NOexit = kin.NO;
  COexit = kin.CO;
  UHCexit = kin.UHC;
  const double R = GetR(Out1.Composition);
  Rhoexit = R > 0 && Out1.Ts > 0 ? Out1.Ps / (R * Out1.Ts) : 0;
  // The kinetic NO replaces the equilibrium NO. The exit keeps the enthalpy
  // the reactors gave it and its temperature follows the new composition:
  // at the reactor's temperature (and the enthalpy taken from it there) the
  // formation enthalpy of the NO that did not form (or formed beyond
  // equilibrium) would be lost (or made), some 3 MJ per kg of NO.
  const double yNO = Rhoexit > 0 ? NOexit / Rhoexit * ek::NOMolemass : 0;
  // Swapping the NO fraction changes the sum of the composition, and dividing by the new sum
  // brings it back to 1. Equilibrium NO of 0.003 replaced by 0.001 gives a scale of 0.998.
  const double scale = 1 - Out1.Composition[gtNO] + yNO;
  // Must be taken before the composition is changed, as it is the enthalpy to be kept.
  const double h = GetH(Out1.Composition, Out1.Tt);
  Out1.Composition[gtNO] = yNO;
  for (double& y : Out1.Composition)
    y /= scale;
  if (!GetT(Out1.Composition, Out1.Tt, IDstr(), {.H = h, .Acc = Acrcy()})) return false;
  Out1.H = h;
  SmokeNrExit = ek::SmokeNumber(ek::SootConcentration(kin.Rsoot, kin.NrSoot, Rhoexit));
  return true;
}

// Calculates one reactor in two stages: equilibrium for temperature, density and composition, then
// the kinetics of the four emissions. The first reactor sets start values without a residence
// time; later ones advance the incoming values In over theirs. Totals must already include this
// reactor's fuel and oxidiser.
bool TMRCombustor::EquilibriumMultiReactor(TCalcMode Mode, TStaticSpecOption StaticSpecOption,
                                           double StaticSpecValue, int32_t IntersectionNr,
                                           TReactorStreams S, double L, const TKinetic& In,
                                           const TTotals& Totals, TReactorResult& R) {
  // The streams as they enter (the reactor returns the burnt fuel in Fuelin).
  const TGasconditions flowin = S.Flowin, oxidin = S.Oxidin, waterin = S.Waterin;
  // The reactor's own fuel, injected here: fuel carried from a rich reactor
  // before formed its prompt products there.
  const double fuelW = S.Fuelin.W - (IntersectionNr > 0 ? FCarriedFuel : 0.0);
  // Receives the equilibrium composition as mole fractions, which the kinetics need; the outflow's
  // own composition is used for the gas constant.
  TGasComposition y{};
  if (!EquilibriumSingleReactor(Mode, StaticSpecOption, StaticSpecValue, IntersectionNr, S, y))
    return false;
  TGasconditions& out = S.Flowout;
  R = {};
  R.NOeqppm = y[gtNO] * 1e6;
  R.O2eqppm = y[gtO2] * 1e6;
  R.COeqppm = y[gtCO] * 1e6;
  double molew = 0;
  for (int g = 0; g < GasSpecieCount; ++g)
    molew += y[g] * (g == gtCxHyOz ? GlobalCxHyOzMolemass : SpecieProperties[g].Molemass);
  const double Rg = GetR(out.Composition);
  const double rho = Rg > 0 && out.Ts > 0 ? out.Ps / (Rg * out.Ts) : 0;
  // Written as negated comparisons so that a NaN fails too. Both values are divisors or factors in
  // every concentration below.
  if (!(rho > 0) || !(molew > 0))
    return Fail("No density in reactor intersection " + IntToStr(IntersectionNr) + " of " + IDstr(),
                HelpNoConvergence);
  R.molew_div_rho = molew / rho;
  // Mole fraction times density over mean mole mass gives the molar concentration, the unit in
  // which NO, CO and hydrocarbons travel along the chain.
  TGasComposition conc{};
  for (int g = 0; g < GasSpecieCount; ++g)
    conc[g] = y[g] * rho / molew;

  // Each emission reacts at its own temperature, scaled from the oxidiser's temperature towards
  // the reactor's. With oxidiser at 800 K and a reactor at 2000 K, a factor of 1.1 gives 2120 K,
  // and a factor of 1 the reactor temperature itself.
  const double dT = out.Ts - oxidin.Tt;
  const double tNO = oxidin.Tt + dT * Cell(rcTfactorNOx, IntersectionNr);
  const double tCO = oxidin.Tt + dT * Cell(rcTfactorCO, IntersectionNr);
  const double tUHC = oxidin.Tt + dT * Cell(rcTfactorUHC, IntersectionNr);
  const double tSoot = oxidin.Tt + dT * Cell(rcTfactorSmoke, IntersectionNr);
  const double rinit = Cell(rcRsootInit, IntersectionNr);
  const double ps = out.Ps;
  const TFuelRatios ratios{.HC = HCratio, .OC = OCratio};
  auto rate = [&](TEmission e, const TGasComposition& c, double T, double E) {
    return ek::EmissionFormationRate(e, FuelTypeIndex, c, ps, T, E);
  };

  // What the reactor's fresh fuel forms at once.
  double promptNO = 0, fuelNO = 0, coRise = 0, smokeProd = 0, uhcProd = 0;
  // Fills the contributions of the fuel injected here. In later reactors it is called just when
  // there is fresh fuel, so otherwise they stay zero. It fails only through the prompt NO
  // calculation.
  auto produce = [&](double ER) -> bool {
    if (!FPromptNO(flowin, oxidin, waterin, ER, ps, out.A, promptNO)) return false;
    fuelNO =
        ek::FuelNO(Val(FBNperc), Val(FuelNconvfrac), flowin.W, fuelW, oxidin.W, waterin.W, molew);
    coRise = ek::CORise(FuelComposition, HCratio, OCratio, rho, fuelW, out.W);
    smokeProd = ek::SmokeProduction(FuelTypeIndex, FuelComposition, HCratio, OCratio, ER,
                                    Totals.Oxid, out.Ts, ps, rinit);
    uhcProd = ek::UHCProduction(FuelTypeIndex, FuelComposition, fuelW, rho, out.W);
    return true;
  };
  // NO that the oxidiser brings in, diluted over the total outflow and converted from mass
  // fraction to molar concentration.
  const double noOx = out.W > 0 ? oxidin.Composition[gtNO] * oxidin.W / out.W * rho /
                                      SpecieProperties[gtNO].Molemass
                                : 0;
  double noExtra = noOx;
  // Prompt NO is weighted by this reactor's part of all fuel injected so far: 0.2 out of 0.8
  // counts for a quarter. Fuel NO already concerns just the local fuel and is added whole.
  auto addFormedNO = [&] {
    if (Totals.Fuel > Tiny) noExtra += (promptNO * fuelW / Totals.Fuel + fuelNO) * rho / molew;
  };
  TKinetic& o = R.Out;

  if (IntersectionNr < 1) {
    double st = 0, ER;
    // Equivalence ratio as the actual over the stoichiometric fuel-oxidiser ratio. If no
    // stoichiometric flow is found, the oxygen demand of the mixture takes its place.
    if (fuelW > Tiny && oxidin.W > Tiny &&
        StoichFuelFlow(FuelComposition, oxidin.Composition, HCratio, OCratio, st) && st > 0) {
      ER = fuelW / oxidin.W / st;
    } else {
      TGasComposition m;
      MixCompositions(FuelComposition, oxidin.Composition, m, fuelW, oxidin.W);
      ER = O2DemandRatio(m, ratios);
    }
    if (!produce(ER)) return false;
    addFormedNO();
    // What is formed at once is the starting concentration, and the rates beside it are the
    // starting slopes for the next reactor's step.
    o.NO = noExtra;
    o.dNOdt = rate(etNOx, conc, tNO, o.NO);
    o.CO = In.CO * rho / molew + coRise;
    o.dCOdt = rate(etCO, conc, tCO, o.CO);
    o.NrSoot = smokeProd;
    o.Rsoot = rinit;
    // The soot rate is given the mole fractions y, whereas the other three get molar
    // concentrations; the soot step further down does the same.
    o.dRsootdt = rate(etSmoke, y, tSoot, 0);
    o.UHC = uhcProd;
    o.dUHCdt = rate(etUHC, conc, tUHC, o.UHC);
    R.ResTime = 0;
    return true;
  }

  const double vsum = flowin.V + out.V;
  if (vsum < 1e-14)
    return Fail("No flow velocity for the residence time of reactor intersection " +
                    IntToStr(IntersectionNr) + " in " + IDstr(),
                HelpNoConvergence);
  // Length over the mean of the inlet and exit velocities: 0.1 m at 20 and 30 m/s gives 0.004 s.
  // The sum is tested first, as gas at rest would make the time infinite.
  R.ResTime = 2 * L / vsum;
  // Fuel carried over does not count as fresh, so it forms no prompt products again. The
  // equivalence ratio here is that of everything injected so far, not of this reactor's own
  // streams.
  if (fuelW > Tiny) {
    TGasComposition oxmix;
    MixCompositions(WaterInjComposition, oxidin.Composition, oxmix, Totals.Water, Totals.Oxid);
    double st = 0, ER;
    const double wox = Totals.Oxid + Totals.Water;
    if (wox > Tiny && StoichFuelFlow(FuelComposition, oxmix, HCratio, OCratio, st) && st > 0) {
      ER = Totals.Fuel / wox / st;
    } else {
      TGasComposition m;
      MixCompositions(FuelComposition, oxmix, m, Totals.Fuel, wox);
      ER = O2DemandRatio(m, ratios);
    }
    if (!produce(ER)) return false;
    addFormedNO();
  }
  // Advances one emission over the residence time from its incoming value and slope, adding what
  // was formed at once. On failure the solver's message becomes the component's error text.
  auto step = [&](TEmission e, double Ein, double dEin, double extra, double T,
                  ek::TEmissionStepResult& res, const TGasComposition& c) {
    ek::TEmissionStep st;
    st.Emissionin = Ein;
    st.dEmissiondtin = dEin;
    st.ExtraEmission = extra;
    st.ResTime = R.ResTime;
    st.Accuracy = 1e-10;
    if (!ek::FindExitEmissions(e, FuelTypeIndex, c, ps, T, st, FChainLoc, res)) {
      ErrorWarningText = GlobalAFQUIR ? GlobalAFQUIR->ErrorStr : std::string();
      return false;
    }
    return true;
  };
  ek::TEmissionStepResult no, co, soot, uhc;
  if (!step(etNOx, In.NO, In.dNOdt, noExtra, tNO, no, conc)) return false;
  if (!step(etCO, In.CO, In.dCOdt, coRise, tCO, co, conc)) return false;
  o.NO = no.Emissionout;
  o.dNOdt = no.dEmissiondtout;
  o.CO = co.Emissionout;
  o.dCOdt = co.dEmissiondtout;
  // CO may not fall below its equilibrium concentration. When it is held there, the slope is
  // calculated again so that the next reactor starts from a matching pair.
  if (o.CO < conc[gtCO]) {
    o.CO = conc[gtCO];
    o.dCOdt = rate(etCO, conc, out.Ts, o.CO);
  }
  soot.Emissionout = In.Rsoot;
  if (!step(etSmoke, In.Rsoot, In.dRsootdt, smokeProd, tSoot, soot, y)) return false;
  o.Rsoot = soot.Emissionout;
  o.dRsootdt = soot.dEmissiondtout;
  // Spheres burnt down to practically no radius no longer exist, so their number must not weigh in
  // the average below.
  o.NrSoot = o.Rsoot >= Tiny ? In.NrSoot : 0;
  // Merges the surviving and the new spheres into one size with the same total volume. One sphere
  // of 20 nm and one of 40 nm become two of about 33 nm. With no survivors the radius is simply
  // rinit.
  if (smokeProd > Tiny) {
    const double n = o.NrSoot;
    o.Rsoot = std::cbrt((o.Rsoot * o.Rsoot * o.Rsoot * n + rinit * rinit * rinit * smokeProd) /
                        (n + smokeProd));
    o.NrSoot = n + smokeProd;
  }
  if (!step(etUHC, In.UHC, In.dUHCdt, uhcProd, tUHC, uhc, conc)) return false;
  o.UHC = uhc.Emissionout;
  o.dUHCdt = uhc.dEmissiondtout;
  return true;
}

// Gives prompt NO for the equivalence ratio PhiEqRatio, scaled on the equilibrium NO of a
// stoichiometric flame. Where the correlation does not apply the result is 0 and still a success,
// which also skips the costly equilibrium iteration.
bool TMRCombustor::FPromptNO(const TGasconditions& Flowin, const TGasconditions& Oxidin,
                             const TGasconditions& Waterin, double PhiEqRatio, double P, double A,
                             double& PromptNO) {
  PromptNO = 0;
  const double u = UHCmoleFraction(FuelComposition, ek::CxHyOzPerCarbonMolemass(HCratio, 0));
  if (!ek::PromptNOApplies(u, PhiEqRatio)) return true;
  double nost = 0;
  if (!StoichNOEquilibrium(Flowin, Oxidin, Waterin, A, nost))
    return Fail("No convergence in stoichiometric equilibrium NO", HelpNoConvergence);
  PromptNO = ek::PromptNO(u, PhiEqRatio, P, nost);
  return true;
}

// Finds the equilibrium NO mole fraction after adding just enough fuel to the three streams to
// make them stoichiometric. It works in three steps: the fuel flow, a rough flame temperature, and
// then equilibrium and enthalpy balance together.
bool TMRCombustor::StoichNOEquilibrium(const TGasconditions& Flowin, const TGasconditions& Oxidin,
                                       const TGasconditions& Waterin, double A,
                                       double& StoichNOEq) {
  StoichNOEq = 0;
  const TFuelRatios ratios{.HC = HCratio, .OC = OCratio};
  const double Wmix = Flowin.W + Oxidin.W + Waterin.W;
  if (Wmix <= Tiny) return true;
  TGasComposition mix{};
  for (int i = 0; i < GasSpecieCount; ++i)
    mix[i] = (Flowin.W * Flowin.Composition[i] + Oxidin.W * Oxidin.Composition[i] +
              Waterin.W * Waterin.Composition[i]) /
             Wmix;
  // A mixture that already demands more oxygen than it has cannot be made stoichiometric by adding
  // fuel. The calculation goes on after the warning, with zero prompt NO.
  if (O2DemandRatio(mix, ratios) > 1) {
    CompMessageDlg("Warning: Equivalence ratio too high for accurate Prompt-NOx prediction",
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpRichPrompt);
    return true;
  }
  // The fuel that makes the mixture stoichiometric.
  ResetAFQUIR();
  const double acc = Acrcy();
  // x is the fuel flow being sought, starting from 1; the error is the oxygen demand ratio minus
  // 1.
  double x = 1.0;
  int32_t res = afqNewValue;
  TGasComposition reac{};
  while (res == afqNewValue) {
    MixCompositions(mix, FuelComposition, reac, Wmix, x);
    const double e = O2DemandRatio(reac, ratios) - 1;
    double xn = x;
    res = DoAFQUIR(x, e, 0, acc, e, 40, "", xn);
    // A fuel flow cannot be negative, so such a guess is replaced by a practically zero one.
    x = xn < 0 ? 1e-15 : xn;
  }
  if (res == afqFailed) {
    CompMessageDlg("No convergence in Afquir IterFuelFlow", mtError, TMsgDlgButtons{mbOK, mbHelp},
                   HelpNoConvergence);
    return false;
  }
  // Mixes once more with the final fuel flow, since reac still belongs to the guess before it.
  MixCompositions(mix, FuelComposition, reac, Wmix, x);
  // Complete-combustion estimate of the flame temperature.
  const double W = Wmix + x;
  // Sensible and formation enthalpy flows of the reactants are summed separately. Their total is
  // what the products must carry, at whatever temperature results.
  double Hs = FuelReactantEnthalpyPerKg * x, Hf = FuelFormationEnthalpyPerKg * x;
  for (const TGasconditions* g : {&Flowin, &Oxidin, &Waterin}) {
    if (g->W == 0) continue;
    Hs += CompositionDeltaH298(g->Composition, g->Tt) * g->W;
    Hf += CompositionHf(g->Composition) * g->W;
  }
  TGasComposition prod;
  double T = 2000;
  if (ProdFromReact(FuelComposition, mix, prod, {.MassA = x, .MassB = Wmix}, ratios)) {
    const double hfp = CompositionHf(prod) * W;
    int n = 0;
    // Newton steps on temperature: the enthalpy left over divided by the heat capacity flow. A
    // step below 40 K is close enough, because this is just the starting point for the equilibrium
    // iteration.
    for (; n < 16; ++n) {
      const double cp = GetCp(prod, T) * W;
      if (!(cp > 0)) break;
      const double stepT = (Hs + Hf - hfp - CompositionDeltaH298(prod, T) * W) / cp;
      T += stepT;
      if (std::fabs(stepT) < 40) break;
    }
    if (n >= 16 || !std::isfinite(T)) {
      CompMessageDlg("Reactor exit temp. estimation iteration not converging in " + IDstr(),
                     mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpNoConvergence);
      return false;
    }
  }
  // Equilibrium at the statics of the flow through the reactor's area.
  ResetAFQUIR();
  const std::string loc = "Reactor equilibrium iteration in\r\n" + IDstr();
  TGasComposition molef{}, products = prod;
  // Each pass takes the statics at area A for the current temperature, the equilibrium at those
  // statics, and then corrects the temperature from the enthalpy error. The products of one pass
  // are the input of the next.
  for (int32_t pass = 0; pass < 100; ++pass) {
    TStaticState st;
    if (!GetStatic(
            products,
            {.W = W, .Pt = Flowin.Pt > 0 ? Flowin.Pt : Oxidin.Pt, .Tt = T, .A = A, .Acc = acc}, st,
            "Combustion reactor"))
      return false;
    std::string msg;
    int help = 0;
    if (!CombEquilibrium(reac, molef, products, {.T = st.Ts > 0 ? st.Ts : T, .P = st.Ps}, ratios,
                         acc, false, msg, help))
      return false;
    // Dissociation changes the products' formation enthalpy, so the sensible heat available to
    // them is worked out anew in each pass.
    const double H = Hs + Hf - CompositionHf(products) * W;
    // Relative error, taken as 0 when there is no enthalpy to divide by.
    const double err =
        std::fabs(H) > 0 ? (H - CompositionDeltaH298(products, T) * W) / std::fabs(H) : 0;
    double Tn = T;
    const int32_t r = DoAFQUIR(T, err, 0, 0.1 * acc, pass == 0 ? 0.95 : err, 40, loc, Tn);
    // Keeps the next guess between the component's inlet temperature and 6000 K. A higher guess
    // restarts at 5000 K, away from the limit.
    if (Tn < In1.Tt) Tn = In1.Tt;
    if (Tn > 6000) Tn = 5000;
    if (r == afqFailed) return false;
    if (r == afqConverged) {
      StoichNOEq = molef[gtNO];
      return true;
    }
    T = Tn;
  }
  // Reached when 100 passes bring no convergence; FPromptNO then reports the failure.
  return false;
}

// ---- results
// -------------------------------------------------------------------------------------

bool TMRCombustor::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!TCombustor::CalcAdditionalOutput(Mode, Converged)) return false;
  if (!MultiModel()) return true;
  // The indices are emissions per unit of fuel and would divide by zero here. They are set to 0 so
  // that values of an earlier point do not remain.
  if (Wf <= Tiny) {
    EInox = EIco = EIuhc = SN = 0;
    return true;
  }
  // NO is counted with the mole mass of NO2, the usual convention for a NOx index.
  EInox = ek::EmissionIndex(NOexit, Rhoexit, ek::NO2Molemass, Out1.W, Wf);
  EIco = ek::EmissionIndex(COexit, Rhoexit, SpecieProperties[gtCO].Molemass, Out1.W, Wf);
  // Fuels other than the liquid hydrocarbons count their hydrocarbons as
  // CH4, as the reactors produce them.
  const bool liquid = FuelTypeIndex <= ftDiesel;
  EIuhc =
      FuelTypeIndex == ftHydrogen
          ? 0
          : ek::EmissionIndex(UHCexit, Rhoexit,
                              liquid ? JetAGasProperties.Molemass : ek::CH4Molemass, Out1.W, Wf);
  SN = SmokeNrExit;
  return true;
}

// Adds the grid values of each reactor to the output, with the reactor number in the name: the
// first reactor's area is "A", the component's id and "_i0". Needs the output box checked and the
// multi-reactor model.
void TMRCombustor::OutputDataTo(TOutputTarget T) {
  TCombustor::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m || !Oreactordata->Checked() || !MultiModel()) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  constexpr const char* fmt = "##0.00#";
  for (int32_t i = 0; i < ReactorCount(); ++i) {
    const std::string sfx = id + "_i" + IntToStr(i);
    m->AddToOutput(this, T, "A" + sfx, Cell(rcA, i), ptArea, us);
    m->AddToOutput(this, T, "Mach" + sfx, Cell(rcMach, i), ptRatio, us);
    m->AddToOutput(this, T, "V" + sfx, Cell(rcV, i), ptVelocity, us);
    m->AddToOutput(this, T, "Ts" + sfx, Cell(rcTs, i), ptTemp, us);
    m->AddToOutput(this, T, "Ps" + sfx, Cell(rcPs, i), ptPress, us);
    for (auto [name, col] : {std::pair{"NO", rcNO},
                             {"NOeq", rcNOeq},
                             {"CO", rcCO},
                             {"COeq", rcCOeq},
                             {"UHC", rcUHC},
                             {"O2", rcO2}})
      m->AddToOutput(this, T, name + sfx, Cell(col, i), fmt, "[ppm]");
    for (auto [name, col] : {std::pair{"dNOdt", rcdNOdt}, {"dCOdt", rcdCOdt}, {"dUHCdt", rcdUHCdt}})
      m->AddToOutput(this, T, name + sfx, Cell(col, i), fmt, "[ppm/s]");
    m->AddToOutput(this, T, "NrSootSpheres" + sfx, Cell(rcNrSoot, i), ptCount, us);
    // The grid holds soot radii and their rates scaled by 1e9, so this brings them back to metres:
    // a cell of 40 becomes 4e-8.
    m->AddToOutput(this, T, "Rsoot" + sfx, Cell(rcRsoot, i) * 1e-9, ptLength, us);
    m->AddToOutput(this, T, "dRsootdt" + sfx, Cell(rcdRsootdt, i) * 1e-9, ptVelocity, us);
    m->AddToOutput(this, T, "EQratChem" + sfx, Cell(rcEQratChem, i), ptRatio, us);
    m->AddToOutput(this, T, "ResidTime" + sfx, Cell(rcResidTime, i), ptTime, us);
  }
}

void TMRCombustor::FormDataToLines(TStrings* Lines) {
  TCombustor::FormDataToLines(Lines);
  if (!MultiModel()) return;
  // The fields' own two-line captions.
  TEditToLines(Lines, FBNperc->EditLabel()->Caption(), "FBNperc", FBNperc);
  TEditToLines(Lines, FuelNconvfrac->EditLabel()->Caption(), "FuelNconvfrac", FuelNconvfrac);
  // With nothing selected the index is -1, and the line ends in an empty text instead of reading
  // outside the list.
  const int32_t v = Vspecifier->ItemIndex();
  Lines->Add("Design point combustor station velocity determined by specified: " +
             (v >= 0 ? Vspecifier->Items()->Get(v) : std::string()));
  Lines->Add("Reactor intersection data:");
  ReactorGridToLines(Lines);
}

// Splits the wide grid over three tables and repeats the reactor number in each, so that their
// lines can be matched.
void TMRCombustor::ReactorGridToLines(TStrings* Lines) {
  // Inputs, kinetic results, then soot and the reactor state.
  ReactorGrid->AddToLines(Lines,
                          {rcNr, rcA, rcMach, rcV, rcL, rcFuelFrac, rcOxidFrac, rcWaterFrac,
                           rcTfactorNOx, rcTfactorCO, rcTfactorUHC, rcTfactorSmoke},
                          "   ", 12, false);
  ReactorGrid->AddToLines(
      Lines, {rcNr, rcTs, rcPs, rcNO, rcdNOdt, rcNOeq, rcCO, rcdCOdt, rcCOeq, rcUHC, rcdUHCdt},
      "   ", 12, false);
  ReactorGrid->AddToLines(
      Lines, {rcNr, rcRsootInit, rcNrSoot, rcRsoot, rcdRsootdt, rcO2, rcEQratChem, rcResidTime},
      "   ", 12, false);
}
