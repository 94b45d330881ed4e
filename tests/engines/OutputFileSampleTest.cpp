// The output-file component in the sample turbojet's "Fuel step" transient,
// stepped as a host steps it (a transient's start, then one step per call,
// every step ending as a run of its own): one line per output time.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "CaseCtrlTestComps.h"
#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Files.h"
#include "source/components/OutputFileUnit.h"
#include "source/model/CfgTree.h"
#include "source/options/IterOptions.h"
#include "vcl/NumGrid.h"

using namespace zol::test;

namespace {

struct TSample : TNozzleTestModel {
  TSample() {
    Model->ProjectXmlDoc.LoadFromFile(DataFile("../../examples/turbojet.mxl"));
    Model->RegenerateXmlTree();
  }
  bool Load(const std::string& ID) {
    for (TXmlTreeNode* n : Model->XmlTree()->AllNodes()) {
      if (n->Element.AttributeByName("ID") != ID) continue;
      bool aborted = false;
      if (!Model->LoadModelDataFromTreeNode(n, aborted, nullptr, true, {}, "")) return false;
      Model->XmlTree()->FocusedNode = n;
      for (TZOLcomp* b : Model->DiagramBlocks())
        if (b->Compform) b->Compform->InitializeControlStates();
      return Prepare();
    }
    return false;
  }
};

// The lines of Text split at CR LF.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= Text.size()) {
    const size_t end = Text.find("\r\n", at);
    lines.push_back(Text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

} // namespace

TEST(OutputFileSample, AHostSteppedTransientWritesOneLinePerOutputTime) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  TSample w;
  ASSERT_TRUE(w.Load("Fuel step")) << AllMessages();
  auto* comp = dynamic_cast<TTurbcompform*>(w.Model->FindZOLcompform("Compressor"));
  auto* turb = dynamic_cast<TTurbcompform*>(w.Model->FindZOLcompform("Turbine"));
  ASSERT_TRUE(comp && turb);
  ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));

  auto* of = AddUnlinkedForm<TOutputFileForm>(w.Model, "Output file");
  ASSERT_TRUE(of);
  of->OutputFileStrFld->SetText(dir.File("fuelstep.txt"));
  of->ModelOpt->SetItemIndex(ofhZOLTimestep);
  of->ToggleUnitStrCheckBox->SetChecked(true);
  TNumGrid* g = of->OutputGrid;
  g->SetCells(ofcParameter, g->FixedRows(), "FN");

  // The host's calls: its design point, the transient's start at 0 s with
  // 0.1 s steps (the output interval becomes the step), then ten steps,
  // each calculating the point at its start time.
  ASSERT_TRUE(w.Model->CalcDesign("Design Point", false, false, false)) << AllMessages();
  const double designFN = w.Model->FNtotal / 1000;
  ASSERT_TRUE(w.Model->TransientStepCalcInit(cmTransient, false, false, false, 0, 0.1))
      << AllMessages();
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(w.Model->TransientStepCalc(cmTransient, false, 0.1 * i, 0.1)) << i << AllMessages();
  EXPECT_FALSE(of->OutputFileOpen());

  const std::vector<std::string> lines = Lines(ReadFileBytes(dir.File("fuelstep.txt")));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Time_[s]\tFN_[kN]");
  std::vector<double> times, thrusts;
  for (size_t l = 1; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    double t = NAN, fn = NAN;
    in >> t >> fn;
    ASSERT_FALSE(std::isnan(t) || std::isnan(fn)) << "line " << l << ": " << lines[l];
    times.push_back(t);
    thrusts.push_back(fn);
  }
  // Every step's time, once: the lines of the steps after the first reach
  // the file that the step before closed.
  const std::vector<double> expected = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  ASSERT_EQ(times.size(), expected.size()) << ReadFileBytes(dir.File("fuelstep.txt"));
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(times[k], expected[k], 1e-9) << k;
  // From the design thrust down after the fuel step.
  EXPECT_NEAR(thrusts.front(), designFN, 1e-3 * designFN);
  EXPECT_LT(thrusts.back(), 0.95 * designFN);
}
