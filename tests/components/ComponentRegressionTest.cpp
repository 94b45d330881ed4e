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
// To add a case, add a row with its inputs and regenerate; to regenerate
// every table from the code as it is (after a deliberate change of results,
// reviewed in the diff), run
//   ZOL_REGENERATE_TABLES=1 ./build/tests/zol_tests_components --gtest_filter='ComponentTables*'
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

// The common outputs: exit state and the gas-path scale factors.
std::vector<TOutput> CommonOutputs() {
  return {{"Out1.Tt", [](TGasiocompform& c) { return c.Out1.Tt; }},
          {"Out1.Pt", [](TGasiocompform& c) { return c.Out1.Pt; }},
          {"Out1.W", [](TGasiocompform& c) { return c.Out1.W; }},
          {"Out1.H", [](TGasiocompform& c) { return c.Out1.H; }},
          {"Out1.FAR", [](TGasiocompform& c) { return c.Out1.FARat; }},
          {"SFeta", [](TGasiocompform& c) { return SF(c, "SFeta"); }},
          {"SFwc", [](TGasiocompform& c) { return SF(c, "SFwc"); }}};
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
  // A control input left open (the combustor's fuel control) is no error here.
  t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
  if (!b.Link()) return fail("not linked: " + AllMessages());
  for (const auto& [name, text] : B.Texts)
    if (!TModelBuilder::SetText(comp, name, text)) return fail("no text input " + name);
  for (const auto& [name, value] : B.Inputs)
    if (!TModelBuilder::Set(comp, name, value)) return fail("no input " + name);
  if (!B.Map.empty() && !LoadTurbMap(dynamic_cast<TTurbcompform*>(comp), ExampleMapFile(B.Map)))
    return fail("map not loaded");

  bool offDesign = false;
  std::map<int, double> states;
  double zp = 0, mach = 0;
  // Applies the row's inputs with that prefix ("" design, "od." off-design).
  auto apply = [&](const std::string& Prefix) -> bool {
    states.clear();
    for (size_t i = 0; i < Arrow; ++i) {
      const std::string& col = Header[i];
      const std::string cell = i < Row.size() ? Row[i] : "";
      if (col == "mode") offDesign = cell == "offdesign";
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
  bool ok = RunDesignPass(t.Model);
  r.Values.push_back({"design.ok", ok ? 1 : 0});
  double odOk = NAN; // a design row has no off-design pass
  if (offDesign) {
    if (!apply("od.")) return r;
    t.SetOffDesignFlight(zp, mach);
    // A component alone need not balance its states and errors (a nozzle
    // has a flow error and no state of its own): the pass runs at the
    // states given all the same.
    ok = ok && (t.Model->DefineModelStatesAndErrors(cmSteadyState, true) ||
                t.Model->Nstates != t.Model->Nerrors);
    for (auto [n, v] : states)
      if (ok && n >= 1 && n <= t.Model->Nstates) t.Model->State[n] = v;
    ok = ok && t.Model->Calc(cmSteadyState);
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
  return r;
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
