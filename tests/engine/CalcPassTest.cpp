// The engine's evaluation pass on a plain calculation context, without a
// model window: the order of the protocol calls, the derived totals, which
// simulation error a failing step leaves and how exceptions are reported.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "source/engine/CalcContext.h"
#include "source/engine/CalcPass.h"

namespace {

using zol::test::DialogScope;

// A context with no diagram, document or solver behind it: what the pass
// asks of it is recorded; everything else answers neutrally.
class TPlainContext : public TCalcContext {
public:
  std::vector<std::string>* Calls = nullptr;
  TSimulationError Error = seNone;
  bool BatchMode = false;
  std::vector<std::string> Logged; // ModelMessageDlg texts
  TCalcOptionValues Options;
  Dvector S{}, E{};
  std::string Comment;

  TSimulationError SimError() const override { return Error; }
  void SetSimError(TSimulationError Value) override { Error = Value; }
  void UpdateOutputParameterArray() override { Calls->push_back("outputs"); }
  void CopyCalculatedColumnValues() override { Calls->push_back("calculated columns"); }
  bool ContinueOnError() const override { return BatchMode; }
  int ModelMessageDlg(const std::string& Msg, TMsgDlgType, TMsgDlgButtons, int32_t) override {
    Logged.push_back(Msg);
    return 0;
  }
  bool ModelAutoResetToDesign() const override { return false; }

  // ---- neutral answers
  const TCalcOptionValues& OptionValues() override { return Options; }
  void SetCaseOptions(bool, bool) override {}
  void SetSeriesStepOptions(double, double, double, double) override {}
  double IterAccuracy() const override { return NAN; }
  bool PreserveOrgInputData() const override { return false; }
  TXmlNode GetFocusedXmlNode() const override { return {}; }
  TCaseType GetCaseType() const override { return ctpNone; }
  bool IsCase() const override { return false; }
  bool IsConfig() const override { return false; }
  bool SeriesCaseType() const override { return false; }
  TSimulationType SimulationType() const override { return TSimulationType{}; }
  bool FocusedCfgChainHasComp(const std::string&, TCompType) const override { return false; }
  void ComponentNumFldXmlWriteValueChanged(TZOLmodelcompform*, TObject*, TXmlNode) override {}
  void CheckDeleteDependentNumFld(TZOLmodelcompform*, TControl*, TControl*, TXmlNode,
                                  bool&) override {}
  TXmlNode GetNumFldXmlNode(TZOLmodelcompform*, TComponent*) const override { return {}; }
  bool DeleteUnusedTransGridInput(TTimeSeriesGrid*, TCheckFld*, bool, const std::string&,
                                  const std::string&, const std::string&, bool&) override {
    return false;
  }
  int CheckOrSetTransInputState(bool, bool) override { return 0; }
  TModalResult ModelUnitsChangedAction(const std::string&) override { return mrNone; }
  std::vector<TZOLcomp*> DiagramBlocks() const override { return {}; }
  TZOLcompform* FindZOLcompform(const std::string&, const TZOLcompform*) const override {
    return nullptr;
  }
  TZOLcompform* FindZOLcompform_by_Fld_Value(const std::string&, const std::string&,
                                             const TZOLcompform*) const override {
    return nullptr;
  }
  TZOLcompform* Find1stComponentbyClass(const std::string&) const override { return nullptr; }
  void TryAlllinks() override {}
  void SetStationLabels() override {}
  bool NeedODmaps() override { return false; }
  bool CaseControlActive() const override { return false; }
  bool ComponentCaseControlled(const std::string&, TZOLcompform*&, int32_t&) const override {
    return false;
  }
  bool ComponentNumFldCaseControlled(const std::string&, const std::string&) const override {
    return false;
  }
  bool CalcDesign(const std::string&, bool, bool, bool) override { return false; }
  void DesignSeriesCalc() override {}
  bool CalcSteadyState(bool, bool) override { return false; }
  void Transient_or_StStSeriesCalc(TCalcMode, bool, bool, bool, bool) override {}
  Dvector& StateVector() override { return S; }
  Dvector& ErrorVector() override { return E; }
  int32_t StateCount() const override { return 0; }
  TDPiterationState DPiterationState() const override { return dpInit; }
  std::string& PointComment() override { return Comment; }
  void AddState(int32_t&, const std::string&, const std::string&) override {}
  void AddError(int32_t&, const std::string&, const std::string&) override {}
  const IModelStates& ModelStates() const override { return FStates; }
  TUnitSystem ModelUnitSystem() const override { return usSI; }
  bool GetGlobalConstantValue(const std::string&, double&) const override { return false; }
  void AddToOutput(TObject*, TOutputTarget, const std::string&, double, TParType,
                   TUnitSystem) override {}
  void AddToOutput(TObject*, TOutputTarget, const std::string&, double, const std::string&,
                   const std::string&) override {}
  void AddToOutput(TObject*, TOutputTarget, const std::string&, const std::string&,
                   const std::string&, double, TParType, TUnitSystem) override {}
  void AddToOutput(TObject*, TOutputTarget, const std::string&, const std::string&, double,
                   TParType, TUnitSystem) override {}
  void AddSpecieConcentrationsToArrays(TObject*, const std::string&, const TGasComposition&,
                                       TUnitSystem, double) override {}
  void AddSpecieConcentrationsToOutputLines(const std::string&, const TGasComposition&, TUnitSystem,
                                            double) override {}
  std::string GetAlternativeParameterName(const std::string& N, bool) const override { return N; }
  std::string GetAlternativeStationString(const std::string&, const std::string& S,
                                          bool) const override {
    return S;
  }
  void FillOutputNames(TStrings*) override {}
  void LogErrorMessage(const std::string&, int32_t, bool) override {}

private:
  struct TNoStates : IModelStates {
    double State(int32_t) const override { return 0; }
  } FStates;
};

// The protocol steps an entry can be told to fail in (return False) or
// throw from.
enum TStep { sNone, sListBegin, sCalc, sCalcEnd, sSums, sAddOutput, sListEnd };
enum TThrow { tNone, tException, tZol, tAbort };

// An entry that records its calls and adds to the totals in its sums.
class TEntry : public ICalcProtocol {
public:
  TEntry(std::string AName, std::vector<std::string>& ACalls, TCalcContext& AContext)
      : Name(std::move(AName)), Calls(ACalls), C(AContext) {}
  std::string Name;
  TStep FailAt = sNone;
  TStep ThrowAt = sNone;
  TThrow Kind = tException;
  std::string Warning;
  double FG = 0, RD = 0, Wf = 0;
  bool OfPassAlone = false;
  uint64_t Inputs = 0;

  std::string IDstr() override { return "Nr. 1 Component: " + Name; }
  void CalculationReset() override { Calls.push_back(Name + ".reset"); }
  bool CalcInit() override { return true; }
  void ResetComp() override {}
  void SaveDeterioration() override {}
  bool InitTransient() override { return true; }
  bool CalcStart(TCalcMode) override { return true; }
  bool CalcNewStateStart(TCalcMode) override { return true; }
  bool CalcNewStateBegin(TCalcMode) override { return true; }
  bool CalcNewStateEnd(TCalcMode) override { return true; }
  bool CalcFinish(TCalcMode) override { return true; }
  bool CalcFinally(TCalcMode) override { return true; }
  bool CalcSimulationFinish() override { return true; }
  bool CalcListBegin(TCalcMode) override { return Step(sListBegin, "listbegin"); }
  bool Calc(TCalcMode) override { return Step(sCalc, "calc"); }
  bool CalcEnd(TCalcMode) override { return Step(sCalcEnd, "calcend"); }
  bool CalcModelGlobalParameterSums(TCalcMode) override {
    C.FGtotal += FG;
    C.RDtotal += RD;
    C.Wftotal += Wf;
    return Step(sSums, "sums");
  }
  bool CalcAdditionalOutput(TCalcMode, bool Converged) override {
    return Step(sAddOutput, Converged ? "addoutput converged" : "addoutput");
  }
  bool CalcAdditionalOutputEnd(TCalcMode, bool) override { return true; }
  bool CalcAdditionalParsEnd(TCalcMode, bool) override { return true; }
  bool CalcListEnd(TCalcMode) override { return Step(sListEnd, "listend"); }
  const std::string& AdditionalOutputWarning(int32_t& HelpCtx) const override {
    HelpCtx = 7;
    return Warning;
  }
  bool AdditionalOutputOfPassAlone() const override { return OfPassAlone; }
  uint64_t InputChanges() const override { return Inputs; }

private:
  bool Step(TStep S, const char* What) {
    Calls.push_back(Name + "." + What);
    if (ThrowAt == S) {
      if (Kind == tZol) throw ZOLexception("bad value");
      if (Kind == tAbort) throw EAbort("");
      throw Exception("Range error");
    }
    return FailAt != S;
  }
  std::vector<std::string>& Calls;
  TCalcContext& C;
};

class CalcPass : public ::testing::Test {
protected:
  DialogScope dialogs;
  std::vector<std::string> calls;
  TPlainContext ctx;
  TCalcPass pass{ctx};
  TEntry a{"A", calls, ctx}, b{"B", calls, ctx};

  void SetUp() override {
    ctx.Calls = &calls;
    pass.List = {&a, &b};
  }
};

TEST_F(CalcPass, RunsTheProtocolInItsOrderAndDerivesTheTotals) {
  a.FG = 30, a.RD = 10, a.Wf = 0.5;
  b.FG = 5;
  ctx.TotalDSpill = 99; // reset by the pass
  ASSERT_TRUE(pass.Calc(cmSteadyState));
  const std::vector<std::string> expected = {"A.reset",     "B.reset",
                                             "A.listbegin", "B.listbegin",
                                             "A.calc",      "A.calcend",
                                             "B.calc",      "B.calcend",
                                             "A.sums",      "B.sums",
                                             "outputs",     "A.addoutput",
                                             "B.addoutput", "calculated columns",
                                             "A.listend",   "B.listend"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(ctx.Error, seNone);
  EXPECT_EQ(ctx.CalcMode, cmSteadyState);
  EXPECT_DOUBLE_EQ(ctx.FNtotal, 25);
  EXPECT_DOUBLE_EQ(ctx.FNtotalInstalled, 25);
  EXPECT_DOUBLE_EQ(ctx.TSFCtotal, 0.02);
  // No shaft power: its specific consumption is 0, not a division by zero.
  EXPECT_EQ(ctx.SFCshafttotal, 0);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(CalcPass, AFailingStepEndsThePassWithItsError) {
  const struct {
    TStep At;
    TSimulationError Error;
    const char* LastCall;
  } cases[] = {
      {sListBegin, seCalcListBegin, "B.listbegin"}, {sCalc, seCompCalc, "B.calc"},
      {sCalcEnd, seCalcEnd, "B.calcend"},           {sSums, seCalcModelGlobals, "B.sums"},
      {sListEnd, seCalcListEnd, "B.listend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LastCall);
    calls.clear();
    b.FailAt = c.At;
    EXPECT_FALSE(pass.Calc(cmSteadyState));
    EXPECT_EQ(ctx.Error, c.Error);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), c.LastCall);
    // The next pass starts with no error.
    b.FailAt = sNone;
    EXPECT_TRUE(pass.Calc(cmSteadyState));
    EXPECT_EQ(ctx.Error, seNone);
  }
}

TEST_F(CalcPass, AnExceptionIsReportedWithTheStepAndTheComponent) {
  const struct {
    TStep At;
    TThrow Kind;
    TSimulationError Error;
    const char* Logged; // through ModelMessageDlg ("" none)
    const char* Dialog; // shown even in batch mode ("" none)
  } cases[] = {
      {sCalc, tException, seCompCalc,
       "Range error exception in Calc method of\r\nNr. 1 Component: B", ""},
      {sCalc, tZol, seCompCalc, "bad value", ""},
      {sCalc, tAbort, seCompCalc, "", ""},
      {sCalcEnd, tException, seCalcEnd,
       "Range error exception in CalcEnd method of\r\nNr. 1 Component: B", ""},
      {sListEnd, tZol, seCalcListEnd,
       "bad value exception in CalcListEnd method of\r\nNr. 1 Component: B", ""},
      {sSums, tException, seModelCalc, "Range error exception in Model Calc method", ""},
      {sListBegin, tException, seCalcListBegin, "",
       "Range error exception in CalcListBegin method of\r\nNr. 1 Component: B"},
  };
  ctx.BatchMode = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Logged);
    ctx.Logged.clear();
    zol::ClearDialogLog();
    b.ThrowAt = c.At;
    b.Kind = c.Kind;
    EXPECT_FALSE(pass.Calc(cmSteadyState));
    EXPECT_EQ(ctx.Error, c.Error);
    EXPECT_EQ(ctx.Logged, std::string(c.Logged).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.Logged});
    ASSERT_EQ(dialogs.Log().size(), std::string(c.Dialog).empty() ? 0u : 1u);
    if (!dialogs.Log().empty()) {
      EXPECT_EQ(dialogs.Log()[0].Text, c.Dialog);
    }
  }
}

TEST_F(CalcPass, AFailedAdditionalOutputWarnsUnlessInBatchModeAndAbortStops) {
  a.FailAt = sAddOutput;
  a.Warning = "Output out of range";
  // Answered OK: the pass goes on, the error stays.
  EXPECT_TRUE(pass.Calc(cmSteadyState));
  EXPECT_EQ(ctx.Error, seOutput);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Output out of range");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 7);
  // Abort: the pass ends before the list's end.
  calls.clear();
  zol::QueueDialogAnswer(mrAbort);
  EXPECT_FALSE(pass.Calc(cmSteadyState));
  EXPECT_EQ(calls.back(), "A.addoutput");
  // Batch mode: nobody is asked.
  ctx.BatchMode = true;
  EXPECT_TRUE(pass.Calc(cmSteadyState));
  EXPECT_EQ(dialogs.Log().size(), 2u);
}

// A converged point takes the additional outputs its last pass made from the
// entries whose outputs follow from that pass alone, unless something they
// depend on changed since.
TEST_F(CalcPass, AConvergedPointKeepsTheAdditionalOutputsItsLastPassMade) {
  struct TCase {
    const char* Name;
    bool OfPassAlone;
    std::function<void()> Between; // after the pass, before the converged outputs
    TCalcMode Converged;
    bool Recalculated;
  };
  const TCase cases[] = {
      {"of the pass alone", true, [] {}, cmSteadyState, false},
      {"not of the pass alone", false, [] {}, cmSteadyState, true},
      {"its inputs changed", true, [this] { ++a.Inputs; }, cmSteadyState, true},
      {"another mode", true, [] {}, cmTransient, true},
      {"another list", true,
       [this] {
         pass.List = {&b, &a};
       },
       cmSteadyState, true},
      {"failed in the last pass", true,
       [this] {
         a.FailAt = sAddOutput;
         pass.Calc(cmSteadyState);
         a.FailAt = sNone;
       },
       cmSteadyState, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    pass.List = {&a, &b};
    a.OfPassAlone = k.OfPassAlone;
    ASSERT_TRUE(pass.Calc(cmSteadyState));
    k.Between();
    calls.clear();
    ctx.Error = seNone;
    pass.CalcAdditionalOutputPass(k.Converged, true);
    const auto made = [&](const std::string& Call) {
      return std::count(calls.begin(), calls.end(), Call);
    };
    EXPECT_EQ(made("A.addoutput converged"), k.Recalculated ? 1 : 0);
    // The other entry answers for its own outputs.
    EXPECT_EQ(made("B.addoutput converged"), 1);
  }
}

} // namespace
