// A regression table per component: tests/components/data/<component>.csv
// holds, one row a case, the entry state and inputs, then (after the "->"
// column) what the component made of them: exit state, scale factors, states
// and errors of the pass. Each row is run on a small model built by the model
// builder (a gas source, the component, a sink), the design pass first and,
// in "offdesign" rows, one off-design pass after it; every output must match
// the table to a relative 1e-9.
//
// Input columns: "in.Tt", "in.Pt", "in.W" set the source's design-point
// state (standard air), "in2.Tt", "in2.Pt", "in2.W" those of the second
// source of a two-entry component, "flight.Zp" and "flight.Mach" the design flight
// conditions, any other name is an input of the component by field ID or
// property name (TModelBuilder::Set), applied before the design pass. The
// same names prefixed "od." are applied before the off-design pass, and
// "state.N" sets the solver's state N for it. An empty cell sets nothing.
//
// Bleeds and stored mass and energy: "bleed.frac" (and "bleed.dh") make
// row 1 of the component's bleeds grid a constant-fraction bleed (nr. 1);
// "bleedin.W" and "bleedin.Tt" put a bleed nr. 9 of that flow and
// temperature (air at the entry pressure) into the model, which a duct takes
// in through row 1 of its in-flow grid; "bleedin.FAR" makes that flow the
// products of kerosene burnt completely in air at that fuel-air ratio. A
// "transient" row runs, after its design point, the converged point again
// as a steady state and then one transient step of "dt" seconds (0.1 when
// empty) with its "od." inputs; "Voldyn", "HeatX" and their inputs switch
// volume dynamics and heat soak on. "heatsink.Q" puts a heat sink "HS" into
// the model and names it in row 1 of the component's flow-1 heat-sink table
// with that heat into the gas ("User spec Q"); the heat the sink books must
// be its negative. The bench does not reset the off-design inputs to the
// design ones: the steady point takes them as the row's unprefixed columns
// left them, so a
// component whose off-design inputs have no usable default (the
// intercooler's coolant flow, temperature and effectiveness) sets them there.
//
// Every row must conserve mass and energy, from its own numbers and
// independently of the tabled values (see TBalance below); a heat
// exchanger's flows must each have taken the heat the exchanger reports for
// them, and its wall what the flows gave off and neither received. At every
// station the enthalpy must be the gas model's at its temperature and
// composition.
//
// To add a case, add a row with its inputs and regenerate; to regenerate
// every table from the code as it is (after a deliberate change of results,
// reviewed in the diff), run
//   ZOL_REGENERATE_TABLES=1 ./build/tests/zol_tests_components --gtest_filter='*ComponentTables*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Combustor.h"
#include "source/components/Compressor.h"
#include "source/components/Duct.h"
#include "source/components/HeatSink.h"
#include "source/components/RotatingDuct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Fan.h"
#include "source/components/Inlet.h"
#include "source/components/Intercooler.h"
#include "source/components/Mixer.h"
#include "source/components/PresExhNozzle.h"
#include "source/components/Recuperator.h"
#include "source/components/SingleStageTurbine.h"
#include "source/components/Splitter.h"
#include "source/components/Turbine.h"
#include "source/engine/Dynamics.h"
#include "source/gas/Combustion.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelBuilder.h"
#include "source/options/GenOptions.h"

using namespace zol::test;

namespace {

// ---- the table file ----------------------------------------------------------------------------

struct TTable {
  std::vector<std::string> Header;            // every column
  std::vector<std::vector<std::string>> Rows; // cells as written
  size_t Arrow = 0;                           // index of the "->" column
};

std::vector<std::string> SplitCsv(const std::string& Line) {
  std::vector<std::string> cells;
  std::stringstream s(Line);
  std::string cell;
  while (std::getline(s, cell, ','))
    cells.push_back(cell);
  if (!Line.empty() && Line.back() == ',') cells.push_back("");
  return cells;
}

std::string TableFile(const std::string& Component) {
  return DataFile("../components/data/" + Component + ".csv");
}

bool ReadTable(const std::string& File, TTable& T) {
  std::ifstream in(File);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (T.Header.empty())
      T.Header = SplitCsv(line);
    else
      T.Rows.push_back(SplitCsv(line));
  }
  for (size_t i = 0; i < T.Header.size(); ++i)
    if (T.Header[i] == "->") T.Arrow = i;
  return T.Arrow > 0;
}

std::string NumberText(double v) {
  if (std::isnan(v)) return "nan";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

double CellValue(const std::string& Cell) {
  return Cell == "nan" ? NAN : std::strtod(Cell.c_str(), nullptr);
}

// ---- the bench ----------------------------------------------------------------------------------

// What a table reads from the component after a row's passes.
using TOutput = std::pair<std::string, std::function<double(TGasiocompform&)>>;

// ---- conservation ------------------------------------------------------------------------------

// What a pass moved across the component's boundary, from the component's
// own numbers, in absolute enthalpies (formation enthalpy included) as the
// gas model gives them. Mass: W in = W out + Mdot + Wopen; energy: WH in +
// PW + Q = WH out + Estored; fuel (the mass the fuel-air ratios carry, and
// the fuel a combustor adds): Fin = Fout + Fstored, up to what the open flow
// holds.
struct TBalance {
  double Win = 0, WHin = 0;   // entries, bleed in-flows, fuel
  double Fin = 0, Fout = 0;   // fuel in and out
  double Fstored = 0;         // fuel stored with Mdot
  double Wout = 0, WHout = 0; // exits and bleeds taken (and swirl energy)
  double PW = 0;              // shaft power into the gas
  double Q = 0;               // heat into the gas
  double Mdot = 0, Estored = 0;
  // The flow a turbomachine's map passes less the flow delivered to it: a
  // pass that is not converged leaves this to its mass-flow error equation,
  // and its enthalpy at the entry state is then not counted either.
  double Wopen = 0;
  // The heat a heat exchanger's flows received beyond what it exchanged: the
  // pass leaves it to the exchanger's heat-flow error equations.
  double Eopen = 0;
  // The heat a heat exchanger's wall between the flows stored: what the
  // flows gave off and neither received (-(Q1 + Q2)).
  double Ewall = 0;
  // A heat exchanger's flows one by one: the heat each took by the
  // component's own figures (NaN: not checked).
  double FlowHeat[2] = {NAN, NAN};
  // What the heat sinks named in the component's heat-sink tables booked:
  // minus the heat the gas received from them (NaN without a sink).
  double SinkBooked = NAN;
};

// The fuel a flow carries by its fuel-air ratio.
double FuelFlow(const TGasconditions& S) {
  return S.W * S.FARat / (1 + S.FARat);
}

// The entries, exits, bleeds, storage and heat every gas-path component has.
TBalance CommonBalance(TGasiocompform& C, const TModelDynamics& D, bool SecondEntry,
                       bool SecondExit) {
  TBalance b;
  auto in = [&b](const TGasconditions& S) {
    b.Win += S.W;
    b.WHin += S.W * S.H;
    b.Fin += FuelFlow(S);
  };
  auto out = [&b](const TGasconditions& S) {
    b.Wout += S.W;
    b.WHout += S.W * S.H;
    b.Fout += FuelFlow(S);
  };
  in(C.In1);
  if (SecondEntry) in(C.In2);
  out(C.Out1);
  if (SecondExit) out(C.Out2);
  // The bleeds the component offers, as the model hands them on.
  for (const auto& bl : D.Bleeds)
    if (bl->Comp == &C) out(bl->BleedFlowConditions);
  b.Mdot = C.Mdot + C.Mdot_2;
  b.Estored = C.Estored + C.Estored_2;
  b.Q = C.Qhsoak + C.Qhsoak_2 + C.Qheatsinkflow1 + C.Qheatsinkflow2;
  return b;
}

// How a component is placed for its table: from the source (or, for the
// inlet, from the flight conditions) to a sink.
struct TComponentBench {
  std::string Table;     // file name without ".csv"
  std::string FormClass; // the palette's class
  bool FedBySource = true;
  bool HasSink = true;
  std::string Map; // sample map file, if any
  // Inputs set before the row's own (a shaft, a free power turbine).
  std::vector<std::pair<std::string, std::string>> Texts;
  std::vector<std::pair<std::string, double>> Inputs;
  std::vector<TOutput> Outputs; // beside the common ones
  // The additional outputs of a converged point are part of the results.
  bool AdditionalOutput = false;
  // The exit station of a second source into entry 2 (columns "in2.Tt",
  // "in2.Pt", "in2.W"), 0 for none; and a second sink after exit 2.
  int32_t SecondSource = 0;
  bool SecondSink = false;
};

// A scale factor by its published property name without the key.
double SF(TGasiocompform& C, const char* Prop) {
  return C.GetPropertyValue(Prop);
}

// The common outputs: exit state, the gas-path scale factors, the mass and
// energy stored by volume dynamics and the heat of heat soak and heat sinks.
std::vector<TOutput> CommonOutputs() {
  return {{"Out1.Tt", [](TGasiocompform& c) { return c.Out1.Tt; }},
          {"Out1.Pt", [](TGasiocompform& c) { return c.Out1.Pt; }},
          {"Out1.W", [](TGasiocompform& c) { return c.Out1.W; }},
          {"Out1.H", [](TGasiocompform& c) { return c.Out1.H; }},
          {"Out1.FAR", [](TGasiocompform& c) { return c.Out1.FARat; }},
          {"SFeta", [](TGasiocompform& c) { return SF(c, "SFeta"); }},
          {"SFwc", [](TGasiocompform& c) { return SF(c, "SFwc"); }},
          {"Mdot", [](TGasiocompform& c) { return c.Mdot + c.Mdot_2; }},
          {"Estored", [](TGasiocompform& c) { return c.Estored + c.Estored_2; }},
          {"Qhsoak", [](TGasiocompform& c) { return c.Qhsoak + c.Qhsoak_2; }},
          {"Qsink", [](TGasiocompform& c) { return c.Qheatsinkflow1 + c.Qheatsinkflow2; }}};
}

std::vector<TOutput> TurboOutputs() {
  return {{"SFnc", [](TGasiocompform& c) { return SF(c, "SFnc"); }},
          {"SFpr", [](TGasiocompform& c) { return SF(c, "SFpr"); }},
          {"PR", [](TGasiocompform& c) { return c.PR; }},
          {"ETA", [](TGasiocompform& c) { return dynamic_cast<TTurbcompform&>(c).ETA; }},
          {"N", [](TGasiocompform& c) { return dynamic_cast<TTurbcompform&>(c).N; }},
          {"PW", [](TGasiocompform& c) { return dynamic_cast<TTurbcompform&>(c).dHWadiab; }}};
}

std::vector<TOutput> NozzleOutputs() {
  auto n = [](TGasiocompform& c) -> TExhNozzleForm& { return dynamic_cast<TExhNozzleForm&>(c); };
  return {{"FG", [n](TGasiocompform& c) { return n(c).Fg; }},
          {"Werror", [n](TGasiocompform& c) { return n(c).Werror; }},
          {"Athroat", [n](TGasiocompform& c) { return n(c).Athroat; }},
          {"Pe", [n](TGasiocompform& c) { return n(c).Pe; }},
          {"Vexit", [](TGasiocompform& c) { return c.Out1.V; }},
          {"Psexit", [](TGasiocompform& c) { return c.Out1.Ps; }}};
}

// Test names and failure output show the table's name.
void PrintTo(const TComponentBench& B, std::ostream* Os) {
  *Os << B.Table;
}

// Each component's own terms of the balance.
std::function<void(TGasiocompform&, TBalance&)> ComponentBalance(const std::string& Table,
                                                                 TCalcMode Mode, bool& SecondExit) {
  using TFill = std::function<void(TGasiocompform&, TBalance&)>;
  // A compressor or fan gives the gas its power; a turbine takes it.
  auto turbo = [](double Sign) -> TFill {
    return [Sign](TGasiocompform& c, TBalance& b) {
      auto& t = dynamic_cast<TTurbcompform&>(c);
      b.PW += Sign * t.dHWadiab;
      b.Wopen = t.Werror * c.In1des.Wgas;
    };
  };
  // A duct takes bleed in-flows and is heated.
  const TFill duct = [](TGasiocompform& c, TBalance& b) {
    auto& d = dynamic_cast<TDuctForm&>(c);
    b.Win += d.Wbleedintot;
    b.WHin += d.WHbleedintot;
    b.Fin += d.OverallInFlowWfuel;
    b.Q += d.Q1;
  };
  if (Table == "compressor") return turbo(1);
  if (Table == "turbine" || Table == "single_stage_turbine") return turbo(-1);
  if (Table == "fan") {
    SecondExit = true;
    // The gas receives the shaft power less the gearbox loss.
    return [](TGasiocompform& c, TBalance& b) {
      auto& f = dynamic_cast<TFan&>(c);
      b.PW += f.dHWadiab * static_cast<double>(f.ETAgearbox->Value());
      b.Wopen = f.Werror * c.In1des.Wgas;
    };
  }
  if (Table == "duct") return duct;
  if (Table == "rotating_duct")
    // The shaft gives W dU², the gas's enthalpy takes half of it: the other
    // half is the swirl energy W (U_out² - U_in²) / 2 that leaves with the
    // flow (the gas figures are in the rotating frame).
    return [duct](TGasiocompform& c, TBalance& b) {
      duct(c, b);
      auto& r = dynamic_cast<TRotatingDuctForm&>(c);
      b.PW += r.PWshaft_dr;
      b.WHout += c.Out1.W * (r.URout * r.URout - r.URin * r.URin) / 2;
    };
  if (Table == "recuperator") {
    SecondExit = true;
    // The flows receive the heat of the exchanger's states; what they
    // exchange (Q1 + Q2, the wall's storage apart) closes at convergence.
    // One pass at given states leaves the difference to the heat-flow
    // error equations.
    return [](TGasiocompform& c, TBalance& b) {
      auto& r = dynamic_cast<THXForm&>(c);
      b.Ewall = -(c.Q1 + c.Q2);
      b.Eopen = (r.Qstate1 - c.Q1) + (r.Qstate2 - c.Q2);
      b.FlowHeat[0] = r.Qstate1;
      b.FlowHeat[1] = r.Qstate2;
    };
  }
  // A nozzle passes what its throat passes; the rest of its entry flow is
  // its flow error's.
  if (Table == "exhaust_nozzle" || Table == "pressure_exhaust_nozzle")
    return [](TGasiocompform& c, TBalance& b) {
      b.Wopen = dynamic_cast<TExhNozzleForm&>(c).Werror *
                (c.In1des.W > 1e-14 ? c.In1des.W : (c.In1.W > 1e-14 ? c.In1.W : 1.0));
    };
  // The intercooler's coolant (In2 to Out2) is outside the gas path but
  // inside the balance: the gas takes Q1, the coolant Q2 (the heats its
  // loop converged), the wall the rest.
  if (Table == "intercooler")
    return [](TGasiocompform& c, TBalance& b) {
      b.Win += c.In2.W;
      b.WHin += c.In2.W * c.In2.H;
      b.Fin += FuelFlow(c.In2);
      b.Wout += c.Out2.W;
      b.WHout += c.Out2.W * c.Out2.H;
      b.Fout += FuelFlow(c.Out2);
      b.Ewall = -(c.Q1 + c.Q2);
      b.FlowHeat[0] = c.Q1;
      b.FlowHeat[1] = c.Q2;
    };
  if (Table == "splitter") SecondExit = true;
  // The fuel-mix duct burns nothing: the fuel enters with the enthalpy the
  // duct mixes it with, the gas model's for the fuel's composition at the
  // pass's fuel temperature (none for the liquid fuels' species, which the
  // gas model leaves to the combustors; natural gas has its own).
  if (Table == "fuel_mix_duct")
    return [Mode](TGasiocompform& c, TBalance& b) {
      auto& k = dynamic_cast<TCombustor&>(c);
      const double hfuel =
          GetH(k.FuelComposition, static_cast<double>(k.FuelFieldsOf(Mode).Tfuel->Value()));
      b.Win += k.Wf;
      b.WHin += k.Wf * hfuel;
      b.Fin += k.Wf;
    };
  // A combustor takes the fuel with its absolute enthalpy (formation
  // enthalpy included) and leaves unreleased the reaction heat its
  // efficiency does not release, summed over the reactors of a chain.
  if (Table == "combustor" || Table == "combustor_fuels" || Table == "mr_combustor")
    return [](TGasiocompform& c, TBalance& b) {
      auto& k = dynamic_cast<TCombustor&>(c);
      b.Win += k.Wf;
      b.WHin += k.Wf * k.Hfuelin;
      b.Fin += k.Wf;
      b.Q -= k.Qunreleased;
    };
  return [](TGasiocompform&, TBalance&) {};
}

const std::vector<TComponentBench>& Benches() {
  static const std::vector<TComponentBench> benches = [] {
    auto with = [](std::vector<TOutput> a, const std::vector<TOutput>& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    auto comb = [](TGasiocompform& c) -> TCombustor& { return dynamic_cast<TCombustor&>(c); };
    const std::vector<TOutput> combustor = {
        {"Wf", [comb](TGasiocompform& c) { return comb(c).Wf; }},
        {"ETAcomb", [comb](TGasiocompform& c) { return comb(c).ETA; }},
        {"dPrel", [](TGasiocompform& c) { return 1 - c.Out1.Pt / c.In1.Pt; }}};
    const std::vector<TOutput> inlet = {{"RR", [](TGasiocompform& c) { return c.PR; }},
                                        {"Out1.Wc", [](TGasiocompform& c) { return c.Out1.Wc; }}};
    const std::vector<TOutput> turbine = {
        {"Werror", [](TGasiocompform& c) { return dynamic_cast<TTurbin&>(c).Werror; }}};
    const std::vector<TOutput> compressor = {
        {"Werror", [](TGasiocompform& c) { return dynamic_cast<TTurbcompform&>(c).Werror; }}};
    auto ngv = [](TGasiocompform& c) -> TGasconditions& {
      return dynamic_cast<TTurbineStageForm&>(c).NGVexit;
    };
    const std::vector<TOutput> stage = {
        {"NGVexit.Mach", [ngv](TGasiocompform& c) { return ngv(c).Mach; }},
        {"NGVexit.A", [ngv](TGasiocompform& c) { return ngv(c).A; }},
        {"NGVexit.Pt", [ngv](TGasiocompform& c) { return ngv(c).Pt; }},
        {"NGVexit.Ps", [ngv](TGasiocompform& c) { return ngv(c).Ps; }},
        {"Angvdes", [](TGasiocompform& c) { return dynamic_cast<TTurbineStageForm&>(c).Angvdes; }}};
    auto dct = [](TGasiocompform& c) -> TDuctForm& { return dynamic_cast<TDuctForm&>(c); };
    const std::vector<TOutput> duct = {
        {"dPtrelaero", [dct](TGasiocompform& c) { return dct(c).dPtrelaerodyn1; }},
        {"PR", [](TGasiocompform& c) { return c.PR; }},
        {"Out1.Mach", [](TGasiocompform& c) { return c.Out1.Mach; }}};
    auto mx = [](TGasiocompform& c) -> TMixer& { return dynamic_cast<TMixer&>(c); };
    const std::vector<TOutput> mixer = {
        {"Atot", [mx](TGasiocompform& c) { return mx(c).Atot; }},
        {"Psratiodes", [mx](TGasiocompform& c) { return mx(c).Psratiodes; }},
        {"Perror", [mx](TGasiocompform& c) { return mx(c).Perror; }},
        {"In1.A", [](TGasiocompform& c) { return c.In1.A; }},
        {"In2.A", [](TGasiocompform& c) { return c.In2.A; }},
        {"Out1.Mach", [](TGasiocompform& c) { return c.Out1.Mach; }},
        {"Out1.Ps", [](TGasiocompform& c) { return c.Out1.Ps; }}};
    auto fn = [](TGasiocompform& c) -> TFan& { return dynamic_cast<TFan&>(c); };
    const std::vector<TOutput> fan = {
        {"Out2.Tt", [](TGasiocompform& c) { return c.Out2.Tt; }},
        {"Out2.Pt", [](TGasiocompform& c) { return c.Out2.Pt; }},
        {"Out2.W", [](TGasiocompform& c) { return c.Out2.W; }},
        {"Out2.H", [](TGasiocompform& c) { return c.Out2.H; }},
        {"BPR", [fn](TGasiocompform& c) { return fn(c).BPR; }},
        {"BPRmap", [fn](TGasiocompform& c) { return fn(c).BPRmap; }},
        {"PWcore", [fn](TGasiocompform& c) { return fn(c).dHWcore; }},
        {"PWduct", [fn](TGasiocompform& c) { return fn(c).dHWduct; }},
        {"Ttoutmean", [fn](TGasiocompform& c) { return fn(c).Ttoutmean; }},
        {"SFncduct", [](TGasiocompform& c) { return SF(c, "SFncduct"); }},
        {"SFprduct", [](TGasiocompform& c) { return SF(c, "SFprduct"); }},
        {"SFwcduct", [](TGasiocompform& c) { return SF(c, "SFwcduct"); }},
        {"SFetaduct", [](TGasiocompform& c) { return SF(c, "SFetaduct"); }}};
    const std::vector<TOutput> splitter = {
        {"SFrcalc", [](TGasiocompform& c) { return dynamic_cast<TSplitter&>(c).SFrcalc; }},
        {"Out2.W", [](TGasiocompform& c) { return c.Out2.W; }},
        {"Out2.Wc", [](TGasiocompform& c) { return c.Out2.Wc; }},
        {"Out2.Tt", [](TGasiocompform& c) { return c.Out2.Tt; }},
        {"Out1.Mach", [](TGasiocompform& c) { return c.Out1.Mach; }},
        {"Out2.Mach", [](TGasiocompform& c) { return c.Out2.Mach; }}};
    // The shaft power is W dU², twice the gas's enthalpy rise: pinned here
    // so that a change of it is deliberate.
    auto rdf = [](TGasiocompform& c) -> TRotatingDuctForm& {
      return dynamic_cast<TRotatingDuctForm&>(c);
    };
    const std::vector<TOutput> rotatingDuct = {
        {"N", [rdf](TGasiocompform& c) { return rdf(c).Nrotor; }},
        {"PWshaft", [rdf](TGasiocompform& c) { return rdf(c).PWshaft_dr; }},
        {"TRQshaft", [rdf](TGasiocompform& c) { return rdf(c).TRQshaft_dr; }},
        {"PRradial", [rdf](TGasiocompform& c) { return rdf(c).PRadial; }}};
    auto hx = [](TGasiocompform& c) -> THeatExchangerform& {
      return dynamic_cast<THeatExchangerform&>(c);
    };
    const std::vector<TOutput> recuperator = {
        {"Out2.Tt", [](TGasiocompform& c) { return c.Out2.Tt; }},
        {"Out2.Pt", [](TGasiocompform& c) { return c.Out2.Pt; }},
        {"Q1", [](TGasiocompform& c) { return c.Q1; }},
        {"Q2", [](TGasiocompform& c) { return c.Q2; }},
        {"Eff", [hx](TGasiocompform& c) { return hx(c).Eff; }},
        {"Qdescalc", [hx](TGasiocompform& c) { return hx(c).Qdescalc; }},
        {"NTU", [hx](TGasiocompform& c) { return hx(c).NTUhxsink; }}};
    const std::vector<std::pair<std::string, double>> freeTurbine = {{"FreePower", 1},
                                                                     {"Betamapdes", 0.5}};
    return std::vector<TComponentBench>{
        {"inlet", "TInlet", false, true, "", {}, {}, with(CommonOutputs(), inlet)},
        {"custom_composition_inlet",
         "TCustomCompositionInlet",
         false,
         true,
         "",
         {},
         {},
         with(CommonOutputs(), inlet)},
        {"pressure_vessel", "TPVesselForm", false, true, "", {}, {}, with(CommonOutputs(), inlet)},
        {"compressor",
         "TComprForm",
         true,
         true,
         "turbojet_compressor.map",
         {{"ShaftID", "1"}},
         {{"Betamapdes", 0.5}},
         with(with(CommonOutputs(), TurboOutputs()), compressor)},
        {"combustor", "TCombustor", true, true, "", {}, {}, with(CommonOutputs(), combustor)},
        {"combustor_fuels", "TCombustor", true, true, "", {}, {}, with(CommonOutputs(), combustor)},
        {"mr_combustor",
         "TMRCombustor",
         true,
         true,
         "",
         {},
         {},
         with(with(CommonOutputs(), combustor),
              {{"EInox", [comb](TGasiocompform& c) { return comb(c).EInox; }},
               {"EIco", [comb](TGasiocompform& c) { return comb(c).EIco; }},
               {"EIuhc", [comb](TGasiocompform& c) { return comb(c).EIuhc; }},
               {"SN", [comb](TGasiocompform& c) { return comb(c).SN; }}}),
         true},
        {"fuel_mix_duct",
         "TFuelMixDuctForm",
         true,
         true,
         "",
         {},
         {},
         with(CommonOutputs(),
              {{"Wf", [comb](TGasiocompform& c) { return comb(c).Wf; }},
               {"dPrel", [](TGasiocompform& c) { return 1 - c.Out1.Pt / c.In1.Pt; }},
               {"Out1.fuel", [](TGasiocompform& c) { return c.Out1.Composition[gtCxHyOz]; }},
               {"Out1.CH4", [](TGasiocompform& c) { return c.Out1.Composition[gtCH4]; }}})},
        {"turbine",
         "TTurbin",
         true,
         true,
         "turbojet_turbine.map",
         {{"ShaftID", "PT"}},
         freeTurbine,
         with(with(CommonOutputs(), TurboOutputs()), turbine)},
        {"single_stage_turbine",
         "TTurbineStageForm",
         true,
         true,
         "turbojet_turbine.map",
         {{"ShaftID", "PT"}},
         freeTurbine,
         with(with(with(CommonOutputs(), TurboOutputs()), turbine), stage),
         true},
        {"exhaust_nozzle",
         "TExhNozzleForm",
         true,
         false,
         "",
         {},
         {},
         with(CommonOutputs(), NozzleOutputs())},
        {"duct", "TDuctform", true, true, "", {}, {}, with(CommonOutputs(), duct)},
        {"splitter", "TSplitter", true, true, "", {}, {}, with(CommonOutputs(), splitter)},
        {"mixer", "TMixer", true, true, "", {}, {}, with(CommonOutputs(), mixer), false, 61},
        {"rotating_duct",
         "TRotatingDuctform",
         true,
         true,
         "",
         {{"ShaftID", "1"}},
         {{"Ndes", 10000}},
         with(with(CommonOutputs(), duct), rotatingDuct)},
        {"pressure_exhaust_nozzle",
         "TPresExhNozzleForm",
         true,
         false,
         "",
         {},
         {},
         with(CommonOutputs(), NozzleOutputs())},
        {"recuperator",
         "THXform",
         true,
         true,
         "",
         {},
         {},
         with(CommonOutputs(), recuperator),
         false,
         6,
         true},
        {"fan",
         "TFan",
         true,
         true,
         "turbojet_compressor.map",
         {{"ShaftID", "1"},
          {"DuctMapControlFrame.MapFileNameFld", ExampleMapFile("turbojet_compressor.map")}},
         {{"Betamapdes", 0.5},
          {"Betamapdesduct", 0.5},
          {"DuctMapControlFrame.MapFileRadioBtnFld", 1}},
         with(with(CommonOutputs(), TurboOutputs()), fan),
         false,
         0,
         true},
        {"intercooler",
         "TIntCoolForm",
         true,
         true,
         "",
         {},
         {},
         with(CommonOutputs(), recuperator)}};
  }();
  return benches;
}

// One row run: every output by name (NaN where a pass failed) after the
// pass results and the solver's states and errors; or why the row could not
// be set up (an input that does not exist, a map not loaded).
struct TRowResult {
  std::string Failure;
  std::vector<std::pair<std::string, double>> Values;
  // The balance of the last pass, when every pass succeeded, and how far it
  // may miss: 1e-9 of its terms, and what the iterations that stop at the
  // accuracy leave.
  bool Balanced = false;
  TBalance Bal;
  double SinkHeat = 0; // the heat the gas received from heat sinks
  double MassTol = 0, EnergyTol = 0, FuelTol = 0;
  // A heat exchanger's flows: what each one's enthalpy change missed of its
  // heat, and by how much it may (unchecked where FlowHeat is NaN).
  double FlowMiss[2] = {0, 0}, FlowMissTol[2] = {0, 0};
  // Heat a heat exchanger took from outer-wall heat soak or heat sinks,
  // which it has no use for.
  double HXouterHeat = 0;
  // Stations whose enthalpy is not the gas model's at their temperature.
  std::vector<std::string> Inconsistent;
};

// Up to this many states and errors are tabled.
constexpr int MaxTabled = 4;

TRowResult RunRow(const TComponentBench& B, const std::vector<std::string>& Header,
                  const std::vector<std::string>& Row, size_t Arrow) {
  TRowResult r;
  auto fail = [&r](const std::string& Why) {
    r.Failure = Why;
    return r;
  };
  TNozzleTestModel t;
  TModelBuilder& b = t.Builder;
  TGasioTestSource* src = B.FedBySource ? t.Source("Source", 2) : nullptr;
  auto* comp = dynamic_cast<TGasiocompform*>(b.Add(B.FormClass, "Comp"));
  if (!comp) return fail("no palette class " + B.FormClass);
  if (src && !b.Connect(src, ltOut1, comp, ltIn1)) return fail("no entry");
  TGasioTestSource* src2 = B.SecondSource ? t.Source("Source2", B.SecondSource) : nullptr;
  if (src2 && !b.Connect(src2, ltOut1, comp, ltIn2)) return fail("no entry 2");
  if (B.SecondSink) {
    TGasioTestDuct* sink2 = t.Add<TGasioTestDuct>("Sink2", {{ltIn1, -1}});
    if (!b.Connect(comp, ltOut2, sink2, ltIn1)) return fail("no exit 2");
  }
  if (B.HasSink) {
    TGasioTestDuct* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
    if (!b.Connect(comp, ltOut1, sink, ltIn1)) return fail("no exit");
  }
  // A heat sink, when the row names one.
  THeatSinkform* heatSink = nullptr;
  for (size_t i = 0; i < Arrow && i < Row.size(); ++i)
    if ((Header[i] == "heatsink.Q" || Header[i] == "od.heatsink.Q") && !Row[i].empty() &&
        !heatSink) {
      heatSink = dynamic_cast<THeatSinkform*>(b.Add("THeatSinkForm", "HS"));
      if (!heatSink) return fail("no heat sink");
    }
  // A control input left open (the combustor's fuel control) is no error here.
  t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
  if (!b.Link()) return fail("not linked: " + AllMessages());
  for (const auto& [name, text] : B.Texts)
    if (!TModelBuilder::SetText(comp, name, text)) return fail("no text input " + name);
  for (const auto& [name, value] : B.Inputs)
    if (!TModelBuilder::Set(comp, name, value)) return fail("no input " + name);
  if (!B.Map.empty() && !LoadTurbMap(dynamic_cast<TTurbcompform*>(comp), ExampleMapFile(B.Map)))
    return fail("map not loaded");

  bool offDesign = false, transient = false;
  std::map<int, double> states;
  double zp = 0, mach = 0, dt = 0.1;
  double bleedinW = 0, bleedinTt = 0, bleedinFAR = 0;
  // Applies the row's inputs with that prefix ("" design, "od." off-design).
  auto apply = [&](const std::string& Prefix) -> bool {
    states.clear();
    for (size_t i = 0; i < Arrow; ++i) {
      const std::string& col = Header[i];
      const std::string cell = i < Row.size() ? Row[i] : "";
      if (col == "mode") {
        transient = cell == "transient";
        offDesign = cell == "offdesign" || transient;
      }
      if (col == "case" || col == "mode" || cell.empty()) continue;
      const bool od = col.rfind("od.", 0) == 0;
      if (od != !Prefix.empty()) continue;
      const std::string name = od ? col.substr(3) : col;
      const double v = CellValue(cell);
      if (name.rfind("state.", 0) == 0) {
        states[std::atoi(name.c_str() + 6)] = v;
      } else if (name == "in.Tt" || name == "in.Pt" || name == "in.W") {
        if (!src) {
          r.Failure = name + " without a source";
          return false;
        }
        TGasconditions& d = src->Delivered;
        d = AirState(name == "in.Tt" ? v : d.Tt, name == "in.Pt" ? v : d.Pt,
                     name == "in.W" ? v : d.W);
      } else if (name == "in2.Tt" || name == "in2.Pt" || name == "in2.W") {
        if (!src2) {
          r.Failure = name + " without a second source";
          return false;
        }
        TGasconditions& d = src2->Delivered;
        d = AirState(name == "in2.Tt" ? v : d.Tt, name == "in2.Pt" ? v : d.Pt,
                     name == "in2.W" ? v : d.W);
      } else if (name == "bleed.frac" || name == "bleed.dh") {
        TNumGrid* g = comp->BleedsGrid;
        g->SetDValues(bcNr, 1, 1);
        g->SetCells(bcType, 1, "Fraction constant");
        g->SetDValues(name == "bleed.frac" ? bcFrac : bcdHFrac, 1, v);
      } else if (name == "bleedin.W" || name == "bleedin.Tt" || name == "bleedin.FAR") {
        auto* d = dynamic_cast<TDuctForm*>(comp);
        if (!d) {
          r.Failure = name + " without an in-flow grid";
          return false;
        }
        (name == "bleedin.W" ? bleedinW : name == "bleedin.Tt" ? bleedinTt : bleedinFAR) = v;
        d->BleedinFlowGrid->SetDValues(bicNr, 1, 1);
        d->BleedinFlowGrid->SetDValues(bicBleedNr, 1, 9);
        d->BleedinFlowGrid->SetDValues(bicFrac, 1, 1);
      } else if (name == "heatsink.Q") {
        comp->HeatSinkFlow1EnabledCheckFld->SetChecked(true);
        TNumGrid* g = comp->Flow1HeatSinkNumGrid;
        g->SetCells(hsName, 1, "HS");
        g->SetCheckedStatus(hsUserSpecQ, 1, true);
        g->SetCells(hsQtotal, 1, cell);
      } else if (name == "dt") {
        dt = v;
      } else if (name == "flight.Zp") {
        zp = v;
      } else if (name == "flight.Mach") {
        mach = v;
      } else if (!TModelBuilder::Set(comp, name, v)) {
        r.Failure = "no input " + col;
        return false;
      }
    }
    return true;
  };

  if (!apply("")) return r;
  t.SetDesignFlight(zp, mach);
  t.SetOffDesignFlight(zp, mach);
  // The design pass, with the in-flow's bleed put in beside the bleeds the
  // components made.
  TModelform* m = t.Model;
  m->ODinit = true;
  m->Dynamics.Clear();
  bool ok = m->CalcInitComponents();
  if (ok && bleedinW > 0) {
    TBleed* in = m->Dynamics.AddBleed(std::make_unique<TBleed>(src, 9, btWconst, bleedinW, 0, 0));
    TGasconditions& g = in->BleedFlowConditions;
    g = AirState(bleedinTt, src ? src->Delivered.Pt : 101325, bleedinW);
    if (bleedinFAR > 0) {
      // Kerosene, C1 H1.9167.
      if (!ProdFromReact(PureCxHyOzComposition, StdAirComposition, g.Composition,
                         {.MassA = bleedinFAR, .MassB = 1}, {.HC = 1.9167, .OC = 0}))
        return fail("no products at bleedin.FAR " + NumberText(bleedinFAR));
      g.FARat = bleedinFAR;
      g.H = GetH(g.Composition, g.Tt);
    }
  }
  ok = ok && m->DefineModelStatesAndErrors(cmDesign, false) && m->Calc(cmDesign);
  r.Values.push_back({"design.ok", ok ? 1 : 0});
  double odOk = NAN; // a design row has no off-design pass
  if (transient) {
    // The converged point again, as the steady state the step starts from.
    ok = ok && (m->DefineModelStatesAndErrors(cmSteadyState, true) || m->Nstates != m->Nerrors) &&
         m->Calc(cmSteadyState);
    m->SetSteadyStateDynamics();
    m->dt = dt;
  }
  if (offDesign) {
    if (!apply("od.")) return r;
    t.SetOffDesignFlight(zp, mach);
    // A component alone need not balance its states and errors (a nozzle
    // has a flow error and no state of its own): the pass runs at the
    // states given all the same.
    const TCalcMode mode = transient ? cmTransient : cmSteadyState;
    ok = ok &&
         (t.Model->DefineModelStatesAndErrors(mode, true) || t.Model->Nstates != t.Model->Nerrors);
    for (auto [n, v] : states)
      if (ok && n >= 1 && n <= t.Model->Nstates) t.Model->State[n] = v;
    ok = ok && t.Model->Calc(mode);
    odOk = ok ? 1 : 0;
  }
  r.Values.push_back({"offdesign.ok", odOk});
  if (B.AdditionalOutput) {
    ok = ok && comp->CalcAdditionalOutput(offDesign ? cmSteadyState : cmDesign, true);
    r.Values.push_back({"additional.ok", ok ? 1 : 0});
  }
  r.Values.push_back({"Nstates", t.Model->Nstates});
  r.Values.push_back({"Nerrors", t.Model->Nerrors});
  for (int i = 1; i <= MaxTabled; ++i)
    r.Values.push_back({"state." + std::to_string(i),
                        ok && i <= t.Model->Nstates ? double(t.Model->State[i]) : NAN});
  for (int i = 1; i <= MaxTabled; ++i)
    r.Values.push_back({"error." + std::to_string(i),
                        ok && i <= t.Model->Nerrors ? double(t.Model->Error[i]) : NAN});
  for (const TOutput& o : B.Outputs)
    r.Values.push_back({o.first, ok ? o.second(*comp) : NAN});
  // The bleeds the component offers, everything that enters it and the heat
  // it receives.
  double wb = 0, whb = 0;
  for (const auto& bl : m->Dynamics.Bleeds)
    if (bl->Comp == comp) {
      wb += bl->BleedFlowConditions.W;
      whb += bl->BleedFlowConditions.W * bl->BleedFlowConditions.H;
    }
  r.Values.push_back({"Wbleed", ok ? wb : NAN});
  r.Values.push_back({"WHbleed", ok ? whb : NAN});
  if (ok) {
    TBalance& bal = r.Bal;
    bool secondExit = false;
    const auto own = ComponentBalance(B.Table, offDesign ? cmSteadyState : cmDesign, secondExit);
    bal = CommonBalance(*comp, m->Dynamics, B.SecondSource != 0, secondExit);
    own(*comp, bal);
    if (heatSink) bal.SinkBooked = heatSink->Qtotal;
    r.SinkHeat = comp->Qheatsinkflow1 + comp->Qheatsinkflow2;
    r.Balanced = true;
    // The exits' heat capacity flow turns a temperature tolerance into one
    // of energy; the flow left open at the entry carries its enthalpy.
    const double wcp = bal.Wout * GetCp(comp->Out1.Composition, comp->Out1.Tt);
    const double tout = std::max(comp->Out1.Tt, comp->Out2.Tt);
    const double acc = comp->Acrcy();
    const bool soak = comp->HeatX->Checked() || comp->HeatX_2->Checked();
    const bool vdyn = comp->Voldyn->Checked() || comp->Voldyn2->Checked();
    double iterations = 0;
    if (transient && soak) iterations += wcp * 1000 * acc;
    if (transient && vdyn) iterations += wcp * tout * 0.01 * acc;
    // A combustor finds its exit temperature, a nozzle its exit statics, to
    // the accuracy, and takes the exit enthalpy from them.
    if (dynamic_cast<TCombustor*>(comp) || dynamic_cast<TExhNozzleForm*>(comp))
      iterations += wcp * tout * acc;
    // The flow left to the error equation carries its enthalpy. With volume
    // dynamics the turbine's volume receives the flow delivered to it and
    // its enthalpy (the compressor's and fan's the flow their maps pass):
    // its exit then leaves no flow, and no energy, to the error equation.
    double openEnergy = std::fabs(bal.Wopen * comp->In1.H);
    if (transient && vdyn && dynamic_cast<TTurbin*>(comp)) bal.Wopen = openEnergy = 0;
    const double scale = std::fabs(bal.WHin) + std::fabs(bal.WHout) + std::fabs(bal.PW) +
                         std::fabs(bal.Q) + std::fabs(bal.Estored) + wcp * tout;
    r.MassTol = 1e-9 * (bal.Win + bal.Wout + std::fabs(bal.Mdot)) + 1e-12;
    // The volume stores the exit gas; the open flow carries fuel at no more
    // than the richest station's share.
    const double exitShare = comp->Out1.FARat / (1 + comp->Out1.FARat);
    bal.Fstored = bal.Mdot * exitShare;
    double share = exitShare;
    for (const TGasconditions* s : {&comp->In1, &comp->In2, &comp->Out2})
      share = std::max(share, s->FARat / (1 + s->FARat));
    r.FuelTol =
        1e-9 * (bal.Fin + bal.Fout + std::fabs(bal.Fstored)) + share * std::fabs(bal.Wopen) + 1e-12;
    r.Values.push_back({"Win.total", bal.Win});
    r.Values.push_back({"Qin.total", bal.Q});
    r.EnergyTol = 1e-9 * scale + iterations + openEnergy + 1e-6;
    // A heat exchanger's flows one by one. Flow 1 gives off the bleeds
    // (flow 2 has none); each stores in its own volume and takes its own
    // heat soak and heat-sink heat.
    for (int f = 0; f < 2; ++f) {
      if (std::isnan(bal.FlowHeat[f])) continue;
      const TGasconditions& in = f ? comp->In2 : comp->In1;
      const TGasconditions& out = f ? comp->Out2 : comp->Out1;
      const double taken =
          out.W * out.H - in.W * in.H + (f ? comp->Estored_2 : comp->Estored) + (f ? 0.0 : whb);
      const double outer =
          f ? comp->Qhsoak_2 + comp->Qheatsinkflow2 : comp->Qhsoak + comp->Qheatsinkflow1;
      r.FlowMiss[f] = taken - bal.FlowHeat[f] - outer;
      r.FlowMissTol[f] =
          1e-9 * (std::fabs(out.W * out.H) + std::fabs(in.W * in.H) + std::fabs(bal.FlowHeat[f])) +
          iterations + 1e-6;
    }
    if (dynamic_cast<THeatExchangerform*>(comp))
      r.HXouterHeat = std::fabs(comp->Qhsoak) + std::fabs(comp->Qhsoak_2) +
                      std::fabs(comp->Qheatsinkflow1) + std::fabs(comp->Qheatsinkflow2);
    // Every station's enthalpy is the gas model's at its temperature, judged
    // against the larger of |H| and Cp T as the gas model's own temperature
    // search judges it (absolute enthalpies cross zero near 300 K), to 1e-6
    // or to what that search leaves at the accuracy (0.01 of it), if more.
    const double hTol = std::max(1e-6, 0.01 * acc);
    std::vector<std::pair<const char*, const TGasconditions*>> stations = {{"In1", &comp->In1},
                                                                           {"Out1", &comp->Out1}};
    if (B.SecondSource) stations.push_back({"In2", &comp->In2});
    if (secondExit) stations.push_back({"Out2", &comp->Out2});
    for (const auto& [name, st] : stations) {
      const double h = GetH(st->Composition, st->Tt);
      const double size = std::max(std::fabs(st->H), GetCp(st->Composition, st->Tt) * st->Tt);
      if (!(std::fabs(st->H - h) <= hTol * size))
        r.Inconsistent.push_back(std::string(name) + ": H " + NumberText(st->H) + " J/kg at Tt " +
                                 NumberText(st->Tt) + " K, where the gas model gives " +
                                 NumberText(h));
    }
  } else {
    r.Values.push_back({"Win.total", NAN});
    r.Values.push_back({"Qin.total", NAN});
  }
  return r;
}

// The row's own balance: what it loses or creates beyond the tolerance.
void ExpectBalanced(const std::string& Id, const TRowResult& R) {
  if (!R.Balanced) return; // a failed pass has no balance to check
  const TBalance& b = R.Bal;
  if (!std::isnan(b.SinkBooked)) {
    const double sunk = R.Bal.SinkBooked + R.SinkHeat;
    EXPECT_LE(std::fabs(sunk), 1e-9 * std::fabs(R.SinkHeat) + 1e-6)
        << Id << ": the heat sink booked " << NumberText(b.SinkBooked) << " W for "
        << NumberText(R.SinkHeat) << " W into the gas";
  }
  const double mass = b.Win - b.Wout - b.Mdot - b.Wopen;
  const double energy = b.WHin + b.PW + b.Q + b.Eopen - b.WHout - b.Estored - b.Ewall;
  for (int f = 0; f < 2; ++f)
    EXPECT_LE(std::fabs(R.FlowMiss[f]), R.FlowMissTol[f])
        << Id << ": flow " << f + 1 << " took " << NumberText(R.FlowMiss[f])
        << " W beside the heat reported for it (" << NumberText(b.FlowHeat[f]) << " W)";
  EXPECT_EQ(R.HXouterHeat, 0) << Id << ": a heat exchanger took outer-wall or heat-sink heat";
  for (const std::string& s : R.Inconsistent)
    ADD_FAILURE() << Id << ": " << s;
  EXPECT_LE(std::fabs(mass), R.MassTol)
      << Id << ": mass not conserved by " << NumberText(mass) << " kg/s (in " << NumberText(b.Win)
      << ", out and bleeds " << NumberText(b.Wout) << ", stored " << NumberText(b.Mdot)
      << ", left to the error equation " << NumberText(b.Wopen) << ")";
  const double fuel = b.Fin - b.Fout - b.Fstored;
  EXPECT_LE(std::fabs(fuel), R.FuelTol)
      << Id << ": fuel not conserved by " << NumberText(fuel) << " kg/s (in " << NumberText(b.Fin)
      << ", out and bleeds " << NumberText(b.Fout) << ", stored " << NumberText(b.Fstored) << ")";
  EXPECT_LE(std::fabs(energy), R.EnergyTol)
      << Id << ": energy not conserved by " << NumberText(energy) << " W (in " << NumberText(b.WHin)
      << ", power " << NumberText(b.PW) << ", heat " << NumberText(b.Q) << ", out and bleeds "
      << NumberText(b.WHout) << ", stored " << NumberText(b.Estored) << ", in the wall "
      << NumberText(b.Ewall) << ", left to the error equations " << NumberText(b.Eopen) << ")";
}

bool Regenerating() {
  const char* v = std::getenv("ZOL_REGENERATE_TABLES");
  return v && *v && std::string(v) != "0";
}

bool Matches(double Expected, double Actual) {
  if (std::isnan(Expected) || std::isnan(Actual)) return std::isnan(Expected) && std::isnan(Actual);
  return std::fabs(Expected - Actual) <=
         1e-9 * std::max(std::fabs(Expected), std::fabs(Actual)) + 1e-12;
}

class ComponentTables : public ::testing::TestWithParam<TComponentBench> {};

TEST_P(ComponentTables, EveryRowGivesTheTabledResults) {
  DialogScope dialogs;
  const TComponentBench& B = GetParam();
  const std::string file = TableFile(B.Table);
  TTable table;
  ASSERT_TRUE(ReadTable(file, table)) << file << ": no table with a \"->\" column";
  ASSERT_FALSE(table.Rows.empty()) << file;

  if (Regenerating()) {
    // The inputs stay as they are; the outputs are written anew.
    std::vector<std::string> comments;
    {
      std::ifstream in(file);
      std::string line;
      while (std::getline(in, line) && (line.empty() || line[0] == '#'))
        comments.push_back(line);
    }
    std::ostringstream out;
    for (const std::string& c : comments)
      out << c << "\n";
    std::vector<std::string> header(table.Header.begin(), table.Header.begin() + table.Arrow + 1);
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<std::string>& row : table.Rows) {
      const TRowResult res = RunRow(B, table.Header, row, table.Arrow);
      ASSERT_TRUE(res.Failure.empty()) << row[0] << ": " << res.Failure;
      ExpectBalanced(row[0], res);
      if (header.size() == table.Arrow + 1)
        for (const auto& v : res.Values)
          header.push_back(v.first);
      std::vector<std::string> cells(row.begin(), row.begin() + std::min(row.size(), table.Arrow));
      cells.resize(table.Arrow);
      cells.push_back("");
      for (const auto& v : res.Values)
        cells.push_back(NumberText(v.second));
      rows.push_back(cells);
    }
    auto line = [](const std::vector<std::string>& cells) {
      std::string s;
      for (size_t i = 0; i < cells.size(); ++i)
        s += (i ? "," : "") + cells[i];
      return s + "\n";
    };
    out << line(header);
    for (const auto& row : rows)
      out << line(row);
    std::ofstream(file, std::ios::binary) << out.str();
    return;
  }

  for (const std::vector<std::string>& row : table.Rows) {
    const std::string id = row.empty() ? "?" : row[0];
    const TRowResult res = RunRow(B, table.Header, row, table.Arrow);
    ASSERT_TRUE(res.Failure.empty()) << id << ": " << res.Failure;
    ExpectBalanced(id, res);
    std::map<std::string, double> got(res.Values.begin(), res.Values.end());
    for (size_t i = table.Arrow + 1; i < table.Header.size(); ++i) {
      const std::string& name = table.Header[i];
      auto it = got.find(name);
      ASSERT_NE(it, got.end()) << id << ": the table's output " << name << " is not produced";
      ASSERT_LT(i, row.size()) << id << ": short row";
      const double expected = CellValue(row[i]);
      EXPECT_TRUE(Matches(expected, it->second))
          << id << ": " << name << " is " << NumberText(it->second) << ", the table says "
          << NumberText(expected);
    }
    EXPECT_EQ(got.size(), table.Header.size() - table.Arrow - 1)
        << id << ": outputs not in the table; regenerate it";
  }
}

INSTANTIATE_TEST_SUITE_P(Components, ComponentTables, ::testing::ValuesIn(Benches()),
                         [](const ::testing::TestParamInfo<TComponentBench>& i) {
                           return i.param.Table;
                         });

} // namespace
