// Every sample engine conserves mass and energy as a whole, at its design
// point and at an off-design point in flight, from the outputs the test
// switches on (shaft powers, bleeds and the flows taken in again from the
// components and the model's bleed list):
//   mass:   W through the inlets + fuel = W through the nozzles + bleeds blown
//           overboard;
//   energy: W H through the inlets + fuel W H + power the compressors give the
//           gas = W H through the nozzles and overboard + power the turbines
//           take from the gas + the heat the combustion efficiency leaves
//           unreleased,
// with absolute enthalpies as the gas model gives them (formation enthalpy
// included), within a small multiple of the iteration accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"
#include "source/components/Combustor.h"
#include "source/components/Duct.h"
#include "source/components/Compressor.h"
#include "source/engine/Dynamics.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Turbine.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

struct TSample {
  const char* File;
  const char* Case; // an off-design case, loaded for both points
};

void PrintTo(const TSample& S, std::ostream* Os) {
  *Os << S.File;
}

const TSample Samples[] = {{"turbojet.mxl", "Steady state"},
                           {"turbofan.mxl", "Steady state"},
                           {"turboprop.mxl", "Steady state"},
                           {"turbojet_governed.mxl", "PLA series"}};

// The flows, enthalpy flows and powers at the engine's boundary.
struct TEngineBalance {
  double Win = 0, Wout = 0, WHin = 0, WHout = 0, PWin = 0, PWout = 0;
  double FuelHeat = 0; // what the fuel would release: the scale of the check
  std::string Missing; // outputs the test looked for and did not find
};

class EngineBalance : public ::testing::TestWithParam<TSample> {
protected:
  DialogScope dialogs;

  // The gas-path forms of the loaded case.
  static std::vector<TGasiocompform*> GasPath(TSampleWindow& W) {
    std::vector<TGasiocompform*> forms;
    for (TZOLcomp* b : W.Model->DiagramBlocks())
      if (auto* g = dynamic_cast<TGasiocompform*>(b->Compform)) forms.push_back(g);
    return forms;
  }

  // The maps, stored relative to the project's folder, from the examples'
  // maps folder (the window has no project file name).
  static bool LoadMaps(TSampleWindow& W) { return LoadSampleMaps(W.Model); }

  // The outputs the balance reads: the entry stations of inlets and
  // nozzles, and the fuel.
  static void SwitchOnOutputs(TSampleWindow& W) {
    for (TGasiocompform* g : GasPath(W)) {
      const bool boundary = dynamic_cast<TInlet*>(g) || dynamic_cast<TExhNozzleForm*>(g);
      g->Owin->SetChecked(boundary);
      g->OHSin->SetChecked(boundary);
      g->Owout->SetChecked(false);
      g->OHSout->SetChecked(false);
      if (auto* c = dynamic_cast<TCombustor*>(g)) {
        c->Owf->SetChecked(true);
        c->Oeta->SetChecked(true);
        c->Ohv->SetChecked(true);
      }
    }
  }

  // The balance of the point last calculated, from the output table.
  static TEngineBalance Balance(TSampleWindow& W) {
    W.Model->UpdateOutputParameterArray();
    const TOutputParameterArray& o = W.Model->OutputParameterArray;
    // Each form's outputs by name, in SI.
    std::map<TObject*, std::map<std::string, double>> of;
    for (int32_t i = 0; i < o.Length(); ++i)
      of[o[i].OwningForm][o[i].S_name] = o[i].Value * o[i].Scale;
    TEngineBalance b;
    auto exact = [&](TObject* F, const std::string& Name, double& V) {
      auto it = of[F].find(Name);
      if (it == of[F].end()) {
        b.Missing += Name + " ";
        return false;
      }
      V = it->second;
      return true;
    };
    // A station: W<s> and H<s> of the form's entry.
    auto station = [&](TObject* F, double& Wst, double& WHst) {
      for (const auto& [name, v] : of[F]) {
        if (name.size() < 2 || name[0] != 'W') continue;
        auto h = of[F].find("H" + name.substr(1));
        if (h == of[F].end()) continue;
        Wst += v;
        WHst += v * h->second;
        return;
      }
      b.Missing += "station ";
    };
    for (TGasiocompform* g : GasPath(W)) {
      if (dynamic_cast<TInlet*>(g)) station(g, b.Win, b.WHin);
      if (dynamic_cast<TExhNozzleForm*>(g)) station(g, b.Wout, b.WHout);
      // Shaft powers: the machines' own figures (their output names need not
      // be unique, a fan and a compressor may share an ID).
      if (auto* t = dynamic_cast<TTurbin*>(g)) b.PWout += t->dHWadiab;
      if (auto* c = dynamic_cast<TComprform*>(g)) b.PWin += c->dHWadiab;
      if (auto* c = dynamic_cast<TCombustor*>(g)) {
        double wf = 0, hf = 0, eta = 1, hv = 0;
        const std::string id = c->CompParID();
        exact(c, "Wf" + id, wf);
        exact(c, "Hfuelin" + id, hf);
        exact(c, "ETAsp" + id, eta);
        exact(c, "HV" + id, hv);
        b.Win += wf;
        b.WHin += wf * hf;
        b.FuelHeat += wf * hv;
        // The share of the reaction heat the efficiency leaves unreleased.
        b.WHout += (1 - eta) * wf * hv;
      }
    }
    // Bleeds blown overboard: every bleed less what turbines take in as
    // cooling flows and ducts as in-flows.
    for (const auto& bl : W.Model->Dynamics.Bleeds) {
      const TGasconditions& c = bl->BleedFlowConditions;
      b.Wout += c.W;
      b.WHout += c.W * c.H;
    }
    for (TGasiocompform* g : GasPath(W)) {
      if (auto* t = dynamic_cast<TTurbin*>(g)) {
        // The vanes' cooling air joins the entry flow, the rotor's the exit,
        // as the bleeds deliver it (the rotor's pumping is in its power).
        b.Wout -= t->NGVexit.W - t->In1.W + t->Wcltot;
        b.WHout -=
            t->NGVexit.W * t->NGVexit.H - t->In1.W * t->In1.H + t->WHclintot - t->dHWkincltot;
      }
      if (auto* d = dynamic_cast<TDuctForm*>(g)) {
        b.Wout -= d->Wbleedintot;
        b.WHout -= d->WHbleedintot;
      }
    }
    return b;
  }

  void ExpectBalanced(TSampleWindow& W, const char* Point) {
    const TEngineBalance b = Balance(W);
    EXPECT_TRUE(b.Missing.empty()) << Point << ": " << b.Missing;
    const double acc = double(W.Model->IterOptions->Acrcy->Value());
    ASSERT_GT(b.Win, 0) << Point;
    ASSERT_GT(b.FuelHeat, 0) << Point;
    // Each error equation closes to the accuracy: the flows to it, the
    // energy to it on the heat the fuel brings.
    EXPECT_NEAR(b.Wout, b.Win, 10 * acc * b.Win) << Point << ": mass";
    EXPECT_NEAR(b.WHout + b.PWout, b.WHin + b.PWin, 10 * acc * b.FuelHeat)
        << Point << ": energy (in " << b.WHin << " W, compressors " << b.PWin << " W, out "
        << b.WHout << " W, turbines " << b.PWout << " W)";
  }
};

TEST_P(EngineBalance, MassAndEnergyAreConservedAtDesignAndOffDesign) {
  const TSample& s = GetParam();
  TSampleWindow w(DataFile(std::string("../../examples/") + s.File));
  ASSERT_TRUE(w.Load(s.Case)) << AllMessages();
  ASSERT_TRUE(LoadMaps(w)) << AllMessages();
  SwitchOnOutputs(w);
  ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  ExpectBalanced(w, "design point");

  // In flight, with the case's controls: another operating point.
  w.SetOffDesignFlight(3000, 0.5);
  ASSERT_TRUE(w.Model->CalcSteadyState(false, false)) << AllMessages();
  ExpectBalanced(w, "off-design point");
}

INSTANTIATE_TEST_SUITE_P(Samples, EngineBalance, ::testing::ValuesIn(Samples),
                         [](const ::testing::TestParamInfo<TSample>& i) {
                           std::string n = std::filesystem::path(i.param.File).stem().string();
                           return n;
                         });

} // namespace
