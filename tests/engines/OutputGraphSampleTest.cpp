// The sample turbojet's "Fuel step" transient, run in a copy of the sample
// with case tables on, plotted from its case table as FN against the point
// time: the curve runs from the design thrust at 0 s to the thrust that the
// sample's regression table holds at 5 s, on autoscaled axes with round
// limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "OutputGraphProbe.h"
#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/options/QZReg.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"

using namespace zol::test;

namespace {

// The FN [kN] that the regression table of the sample holds for a case at
// its last point (a series or transient holds a row per point, in order).
double ExpectedFN(const std::string& Case) {
  std::ifstream in(DataFile("../../examples/turbojet.expected"));
  std::string line;
  bool inCase = false;
  double fn = NAN;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) inCase = line == "== " + Case;
    if (inCase && line.rfind("FN ", 0) == 0) fn = std::stod(line.substr(3));
  }
  return fn;
}

} // namespace

TEST(OutputGraphSample, TheFuelStepTransientIsPlottedFromItsCaseTable) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  TSettingsStoreHolder stores;
  const double designFN = ExpectedFN("Design"), stepFN = ExpectedFN("Fuel step");
  ASSERT_FALSE(std::isnan(designFN) || std::isnan(stepFN));

  TSampleWindow w(DataFile("../../examples/turbojet.mxl"));
  // A copy under a name of its own, which gives the case tables their file.
  w.Model->ProjectFileName = dir.File("fuel step copy.mxl");
  w.Model->ProjectXmlDoc.SaveToFile(w.Model->ProjectFileName, false);
  TOutputDataModule dm;
  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(w.Model->ProjectFileName));
  w.Model->Dmod = &dm;
  w.Model->RunOutput.SaveOperatingPointResults = [&](bool Confirm, const std::string& Comment,
                                                     TCalcMode Mode) {
    w.Model->CaseTables.SaveOperatingPointResults(Confirm, Comment, Mode);
  };
  w.Model->RunOutput.WriteCaseTablePoint = [&](const std::string& Comment, TCalcMode Mode,
                                               bool Force) {
    return w.Model->CaseTables.WriteCaseTablePoint(Comment, Mode, Force);
  };
  struct TDetach {
    TModelform* M;
    ~TDetach() { M->Dmod = nullptr; }
  } detach{w.Model};

  ASSERT_TRUE(w.Load("Fuel step")) << AllMessages();
  ASSERT_TRUE(
      LoadTurbMap(w.Form<TTurbcompform>("Compressor"), ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(
      LoadTurbMap(w.Form<TTurbcompform>("Turbine"), ExampleMapFile("turbojet_turbine.map")));
  // The sample keeps its case tables off; this copy turns them on.
  w.Model->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
  w.Model->RunSimulationExecute(false, false, false, false);
  ASSERT_TRUE(dm.qryCase.Active()) << AllMessages();
  ASSERT_GE(dm.qryCase.RecordCount(), 3) << AllMessages();

  // The first and last transient rows of the table.
  const TField& time = dm.qryCase.FieldByName("POINTTIME");
  const TField& fn = dm.qryCase.FieldByName("FN");
  const TField& type = dm.qryCase.FieldByName("POINTTYPE");
  int first = -1, last = -1;
  for (int r = 0; r < dm.qryCase.RecordCount(); ++r) {
    const TDBValue& t = dm.qryCase.Row(r)[type.Index];
    if (DBValueIsNull(t) || std::get<int64_t>(t) != ptTransient) continue;
    if (first < 0) first = r;
    last = r;
  }
  ASSERT_GE(first, 0) << AllMessages();
  auto value = [&](int r, const TField& f) { return std::get<double>(dm.qryCase.Row(r)[f.Index]); };
  EXPECT_NEAR(value(first, time), 0, 1e-6);
  EXPECT_NEAR(value(last, time), 5, 1e-4);
  const double fn0 = value(first, fn), fn1 = value(last, fn);
  EXPECT_NEAR(fn0, designFN, 1e-5 * designFN);
  EXPECT_NEAR(fn1, stepFN, 1e-5 * stepFN);

  const OutputGraphProbe p =
      ProbeOutputGraph(dm, "POINTTIME", "FN", {{0, designFN}, {5, stepFN}, {5, designFN}});
  EXPECT_EQ(p.XCaption, "Point / time");
  EXPECT_EQ(p.Ylabel, "FN [kN]"); // the column's name and unit
  EXPECT_LE(p.Xmin, 0.0);
  EXPECT_GE(p.Xmax, 5.0);
  EXPECT_LE(p.Ymin, std::min(fn0, fn1));
  EXPECT_GE(p.Ymax, std::max(fn0, fn1));
  for (double limit : {p.Xmin, p.Xmax, p.Ymin, p.Ymax})
    EXPECT_EQ(limit, std::round(limit)) << limit;
  ASSERT_EQ(p.Drawn.size(), 3u);
  EXPECT_TRUE(p.Drawn[0]);
  EXPECT_TRUE(p.Drawn[1]);
  EXPECT_FALSE(p.Drawn[2]); // the thrust has fallen by then
}
