// The governed sample project examples/turbojet_governed.mxl: written by the
// library's own node writer from the engine built in code (run the disabled
// test TurbojetGovernedSample.DISABLED_WriteSample with
// --gtest_also_run_disabled_tests to write it again), read back into an
// empty model window and run case by case, every point and step read: the
// governor holds the design point and the scheduled speeds, a slam stays
// within the acceleration limit and settles below the overspeed limit, and
// the overspeed limiter takes over the lever beyond it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetGovernedModel.h"
#include "platform/Files.h"
#include "source/options/IterOptions.h"

namespace zol::test {

// Counts the solutions of each point (a limiter's takeover solves it again).
class TSolutionCounter : public TZOLmodelcompform {
public:
  ZOL_CLASS(TSolutionCounter)
  explicit TSolutionCounter(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
  int32_t Solutions = 0;
  bool CalcNewStateBegin(TCalcMode CalcMode) override {
    ++Solutions;
    return TZOLmodelcompform::CalcNewStateBegin(CalcMode);
  }
};
ZOL_REGISTER_CLASS(TSolutionCounter, TZOLmodelcompform)

} // namespace zol::test

using namespace zol::test;

namespace {

std::string SampleFile() {
  return DataFile("../../examples/turbojet_governed.mxl");
}

// A point or step of a run as the case table receives it.
struct TGovPoint {
  double Time, PLA, N1, Wf, WfPb, WfPbmax, WfPbmin, Ndem, PsetInpVal;
  int32_t Solutions;
  std::string Comment;
  int32_t GovInputState; // the governor's input option after the point
  double GovInput;       // and its lever
};

// The governed sample read back, its maps found beside it, its design point
// calculated; Run runs a case and records every point.
class GovernedSample : public ::testing::Test {
protected:
  DialogScope dialogs;
  TSampleWindow w{SampleFile()};
  TGovctrlForm* gov = nullptr;
  TComprform* comp = nullptr;
  TCombustor* comb = nullptr;
  TSolutionCounter* counter = nullptr;
  std::vector<TGovPoint> Points;

  double Accuracy() const { return double(w.Model->IterOptions->Acrcy->Value()); }
  // The output's value in its display unit, as hosts receive it.
  double Output(const std::string& Name) const {
    TOutputParameterArray& a = w.Model->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(Name);
    return i < 0 ? NAN : a[i].Value;
  }
  // Loads the case and calculates the design point first, as zolrun does.
  void Load(const std::string& Case) {
    ASSERT_TRUE(w.Load(Case)) << AllMessages();
    gov = w.Form<TGovctrlForm>("Governor");
    comp = w.Form<TComprform>("Compressor");
    comb = w.Form<TCombustor>("Combustor");
    ASSERT_TRUE(gov && comp && comb && w.Form<TLimitSchedEqCtrlForm>("Overspeed"));
    // The stored map file names are relative to the project's folder; this
    // window has no project file name, so the test points them there.
    ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
    ASSERT_TRUE(LoadTurbMap(w.Form<TTurbin>("Turbine"), ExampleMapFile("turbojet_turbine.map")));
    counter = w.Add<TSolutionCounter>("Counter", {}, ctNoLink);
    ASSERT_TRUE(w.Prepare());
    ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  }
  void Run(TCalcMode Mode) {
    w.Model->RunOutput.WriteCaseTablePoint = [this](const std::string& Comment, TCalcMode, bool) {
      Points.push_back({w.Model->TransTime, gov->PLAactual, comp->N, comb->Wf, gov->WfPb,
                        gov->WfPbmax, gov->WfPbmin, Output("Ndem_gov"), Output("PsetInpVal_lim"),
                        counter->Solutions, Comment, gov->InputStateOpt->ItemIndex(),
                        static_cast<double>(gov->Input1->Value())});
      counter->Solutions = 0;
      return true;
    };
    counter->Solutions = 0;
    w.Model->Transient_or_StStSeriesCalc(Mode, false, false, Mode == cmTransient, false);
  }
};

// The first sample's regression table's section of a case: name -> value.
std::map<std::string, double> FirstSampleRow(const std::string& Case) {
  std::ifstream in(DataFile("../../examples/turbojet.expected"));
  std::map<std::string, double> row;
  std::string line;
  bool on = false;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      on = line.substr(3) == Case;
      continue;
    }
    std::istringstream s(line);
    std::string name;
    double v = 0;
    if (on && s >> name >> v) row[name] = v;
  }
  return row;
}

} // namespace

TEST(TurbojetGovernedSample, DISABLED_WriteSample) {
  DialogScope dialogs;
  TTurbojetGovernedModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.SwitchOnHostOutputs();
  ASSERT_TRUE(e.SolveSampleDesign(ctpDesign)) << AllMessages();
  // The maps are referred to beside the project.
  e.ReferMapsBesideProject({{e.Comp, "turbojet_compressor.map"}, {e.Turb, "turbojet_turbine.map"}});
  ASSERT_TRUE(e.WriteGovernedProject(SampleFile()));
}

TEST_F(GovernedSample, DesignIsTheFirstSamplesDesignPoint) {
  // The governor takes the combustor's design fuel flow, which is the first
  // sample's, and the zero bleed takes nothing: every output the first
  // sample's host reads is its design row's, within twice the iteration
  // accuracy (the first sample sets Tt4 and finds the fuel flow to that
  // accuracy, this one the reverse, from the fuel flow its design field
  // holds to three decimals; the largest difference is the fuel flow's,
  // 1.35e-5).
  ASSERT_NO_FATAL_FAILURE(Load("Design"));
  EXPECT_EQ(w.Node("Design")->Element.AttributeByName("Mode"), "Design");
  const std::map<std::string, double> first = FirstSampleRow("Design");
  ASSERT_EQ(first.size(), SampleHostOutputs.size());
  for (const auto& [name, want] : first)
    EXPECT_NEAR(Output(name), want, 2 * Accuracy() * std::fabs(want)) << name;
  EXPECT_NEAR(Output("PLA_gov"), 100, 1e-9);
  EXPECT_NEAR(Output("Ndem_gov"), 100, 1e-9);
  EXPECT_NEAR(gov->Nerror, 0, 1e-9);
  // Wf/Pb and its acceleration limit at their design multiples.
  EXPECT_NEAR(gov->WfPb, gov->WfPbdes, 1e-9 * gov->WfPbdes);
  EXPECT_NEAR(gov->WfPbmax, AccelWfPbFactor * gov->WfPbdes, 1e-9 * gov->WfPbdes);
  EXPECT_NEAR(Output("WfPb_gov") / Output("WfPbmax_gov"), 1 / AccelWfPbFactor, 1e-4);

  // Every case holds the host interface with these outputs; the off-design
  // cases offer it the lever as input.
  for (const char* c : {"Design", "PLA series", "Slam", "Overspeed"}) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(w.Load(c)) << AllMessages();
    auto* host = w.Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(host);
    TNumGrid* out = host->OutputControlGrid;
    ASSERT_EQ(out->RowCount() - out->FixedRows(), static_cast<int32_t>(GovernedHostOutputs.size()));
    for (size_t i = 0; i < GovernedHostOutputs.size(); ++i)
      EXPECT_EQ(out->Cells(ogcParameter, out->FixedRows() + static_cast<int32_t>(i)),
                GovernedHostOutputs[i]);
    if (std::string(c) == "Design") {
      EXPECT_EQ(host->InputControlGrid->Cells(igcComponent, 1), "");
    } else {
      EXPECT_EQ(host->CtrlNumFld(1), w.Form<TGovctrlForm>("Governor")->Input1);
    }
  }
}

TEST_F(GovernedSample, PLASeriesRunsAtTheScheduledSpeedsOfTheManualEngine) {
  ASSERT_NO_FATAL_FAILURE(Load("PLA series"));
  Run(cmStStSeries);
  ASSERT_EQ(Points.size(), 4u) << AllMessages();
  // Fully trimmed, the speed is the demand: 100, 95, 90, 85 % of 8070 rpm.
  const double acc = Accuracy();
  const double want[] = {8070, 7666.5, 7263, 6859.5};
  // The first sample's engine at each point's fuel flow, solved to the same
  // accuracy, runs at the same speed.
  TTurbojetModel manual;
  ASSERT_TRUE(manual.Ready) << AllMessages();
  ASSERT_TRUE(manual.SolveSampleDesign(ctpSteadyState)) << AllMessages();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(Points[i].PLA, 100 - 10.0 * i, 1e-9);
    EXPECT_NEAR(Points[i].Ndem, 100 - 5.0 * i, 1e-9);
    EXPECT_NEAR(Points[i].N1, want[i], 2 * acc * want[i]);
    EXPECT_EQ(Points[i].Solutions, 1);
    ASSERT_TRUE(manual.SolveSteady(Points[i].Wf)) << AllMessages();
    EXPECT_NEAR(manual.Comp->N, Points[i].N1, 2 * acc * want[i]);
  }
}

TEST_F(GovernedSample, SlamAcceleratesOnTheLimitAndSettlesBelowTheOverspeedLimit) {
  ASSERT_NO_FATAL_FAILURE(Load("Slam"));
  Run(cmTransient);
  // 250 steps of 0.02 s after the start (the run may add one more, as the
  // sum of its steps falls short of 5 s by a rounding).
  ASSERT_GE(Points.size(), 251u) << AllMessages();
  const TGovPoint& at5 = Points[250];
  const double acc = Accuracy();
  // Stabilised at PLA 70 (85 %), then the lever at 100.
  EXPECT_NEAR(Points[0].Time, 0, 1e-12);
  EXPECT_NEAR(Points[0].PLA, 70, 1e-9);
  EXPECT_NEAR(Points[0].N1, 6859.5, 2 * acc * 6859.5);
  size_t onLimit = 0;
  for (size_t i = 0; i < Points.size(); ++i) {
    const TGovPoint& p = Points[i];
    SCOPED_TRACE(p.Time);
    // Wf/Pb within its limits at every step, and the speed within its limit.
    EXPECT_LE(p.WfPb, p.WfPbmax * (1 + 1e-12));
    EXPECT_GE(p.WfPb, p.WfPbmin * (1 - 1e-12));
    EXPECT_LE(p.N1, OverspeedLimitN1);
    if (i > 0) {
      EXPECT_NEAR(p.PLA, 100, 1e-9);
    }
    if (i > 0 && p.WfPb >= p.WfPbmax * (1 - 1e-9) && onLimit == i - 1) onLimit = i;
  }
  // From the settled start, the first part of the acceleration rides the
  // acceleration limit (about 0.3 s from the slam on), and the speed rises
  // on it.
  EXPECT_GE(onLimit, 12u);
  EXPECT_LE(onLimit, 18u);
  for (size_t i = 1; i <= onLimit; ++i)
    EXPECT_GT(Points[i].N1, Points[i - 1].N1) << Points[i].Time;
  // 100 % N1 in about 0.76 s, an overshoot to about 8171 rpm (the trim has
  // integrated the speed error while the limit held the fuel back), then the
  // governor brings it back down towards the demand.
  size_t peak = 0, reached = 0;
  for (size_t i = 0; i < Points.size(); ++i) {
    if (Points[i].N1 > Points[peak].N1) peak = i;
    if (reached == 0 && Points[i].N1 >= 8070) reached = i;
  }
  EXPECT_NEAR(Points[reached].Time, 0.76, 0.03);
  EXPECT_NEAR(Points[peak].N1, 8171.1, 0.001 * 8171.1);
  EXPECT_GT(Points[peak].Time, 1.2);
  EXPECT_LT(Points[peak].Time, 1.7);
  EXPECT_NEAR(at5.Time, 5, 1e-9);
  EXPECT_NEAR(at5.N1, 8096.03, 1e-4 * 8096);
  EXPECT_LT(at5.N1, Points[peak].N1);
  EXPECT_LT(at5.WfPb, at5.WfPbmax);
}

TEST_F(GovernedSample, OverspeedLimiterTakesOverTheLeverBeyondItsLimit) {
  ASSERT_NO_FATAL_FAILURE(Load("Overspeed"));
  Run(cmStStSeries);
  ASSERT_EQ(Points.size(), 4u) << AllMessages();
  const double acc = Accuracy();
  // PLA 100: the design speed; PLA 104 demands 102 %, the limit itself: met,
  // not exceeded, so no second solution.
  struct Case {
    double PLA, N1;
    bool Limited;
  } cases[] = {{100, 8070, false},
               {104, OverspeedLimitN1, false},
               {110, OverspeedLimitN1, true},
               {115, OverspeedLimitN1, true}};
  for (size_t i = 0; i < 4; ++i) {
    const TGovPoint& p = Points[i];
    const Case& c = cases[i];
    SCOPED_TRACE(c.PLA);
    EXPECT_NEAR(p.N1, c.N1, 2 * acc * c.N1);
    EXPECT_LE(p.N1, OverspeedLimitN1 * (1 + acc));
    EXPECT_EQ(p.Solutions, c.Limited ? 2 : 1);
    const bool named = p.Comment.find("Overspeed") != std::string::npos;
    EXPECT_EQ(named, c.Limited) << p.Comment;
    if (c.Limited) {
      // The lever that demands 102 %: 100 + (102 - 100) x 20 / 10.
      EXPECT_NEAR(p.PsetInpVal, 104, 2 * acc * 104);
      EXPECT_NEAR(p.PLA, 104, 2 * acc * 104);
    } else {
      EXPECT_EQ(p.PsetInpVal, 0);
      EXPECT_NEAR(p.PLA, c.PLA, 1e-9);
    }
    // The governor is the user's again after every point, its lever field
    // the user's of before the run (the series sets it per point), not the
    // one that met the limit.
    EXPECT_EQ(p.GovInputState, 0);
    EXPECT_DOUBLE_EQ(p.GovInput, 100);
    EXPECT_EQ(gov->InputStateOpt->Items()->Strings(p.GovInputState), "User specified");
  }
}

TEST(TurbojetGovernedSample, ZolrunRefusesTheDesignWithoutTheGovernorsBleed) {
  // The project with the compressor's bleed port removed (its type "None"),
  // beside its maps: zolrun reports the governor's refusal in one message
  // and exits with failure, printing no table.
  zol::test::TempDir dir;
  std::string project = ReadFileBytes(SampleFile());
  const std::string bleed = "1;Flow W Constant;";
  const size_t at = project.find(bleed);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(project.find(bleed, at + 1), std::string::npos);
  project.replace(at, bleed.size(), "1;None;");
  const std::string file = dir.File("nobleed.mxl");
  {
    std::ofstream out(file, std::ios::binary);
    out << project;
  }
  ASSERT_TRUE(ForceDirectories(dir.File("maps")));
  for (const char* map : {"turbojet_compressor.map", "turbojet_turbine.map"}) {
    std::ofstream out(dir.File(std::string("maps/") + map), std::ios::binary);
    out << ReadFileBytes(ExampleMapFile(map));
  }
  const std::string command = std::string("'") + ZOLRUN_EXE + "' '" + file + "' >'" +
                              dir.File("out") + "' 2>'" + dir.File("err") + "'";
  const int raw = std::system(command.c_str());
  const std::string out = ReadFileBytes(dir.File("out")), err = ReadFileBytes(dir.File("err"));
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_NE(WEXITSTATUS(raw), 0) << out << err;
  EXPECT_EQ(out, "");
  // One message, the refusal; zolrun's own closing line besides it.
  std::istringstream lines(err);
  std::vector<std::string> messages;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("zolrun:", 0) != 0) messages.push_back(line);
  ASSERT_EQ(messages.size(), 1u) << err;
  EXPECT_NE(messages[0].find("Pb Bleed nr. (=1) in "), std::string::npos) << err;
  EXPECT_NE(messages[0].find("Governor"), std::string::npos) << err;
  EXPECT_NE(messages[0].find("does not exist"), std::string::npos) << err;
}
