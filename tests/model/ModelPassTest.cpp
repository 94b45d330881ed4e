// One evaluation pass of the model and the phase broadcasts around it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

// Inlet -> Compressor -> Nozzle, listed in that order.
class ModelPass : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;
  TZOLcomp *inlet, *compressor, *nozzle;

  void SetUp() override {
    inlet = m.Inlet("Inlet", 2);
    compressor = m.Duct("Compressor", 3);
    nozzle = m.Exhaust("Nozzle");
    m.Connect(inlet, ltOut1, compressor, ltIn1);
    m.Connect(compressor, ltOut1, nozzle, ltIn1);
    // Calc runs over this list, so it has to be built before the first pass. These tests call Calc
    // directly, without the model check that would otherwise come first.
    ASSERT_TRUE(m.Model->MakeCalculationCompList(true));
    // Drops the calls recorded during the setup, so that a trace holds only what the test itself
    // starts.
    m.Trace.Calls.clear();
  }
  // Returns a reference, so a test changes the live component, and the setting stays in force
  // until it is changed back.
  TTestBehaviour& B(TZOLcomp* c) { return m.Form(c)->Behaviour; }
  // ContinueOnError is what the tests call batch mode: most messages are then logged in
  // LastErrorMessage instead of shown.
  void BatchMode(bool On) { m.Model->TransOptions->ContinueOnError->SetChecked(On); }
};

TEST_F(ModelPass, APassCallsTheProtocolInItsOrder) {
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  const Names all{"Inlet", "Compressor", "Nozzle"};
  EXPECT_EQ(m.Trace.Of("CalculationReset"), all);
  // Calc and CalcEnd of one component run back to back, after every
  // CalcListBegin and before every global sum.
  std::vector<std::string> phases;
  // "CalculationReset" also contains ".Calc", so it has to be excluded by name; it was checked on
  // its own above. Output posting calls do not match and drop out.
  for (const std::string& c : m.Trace.Calls)
    if (c.find(".Calc") != std::string::npos && c.find("CalculationReset") == std::string::npos)
      phases.push_back(c);
  // Only Calc and CalcEnd alternate per component, so a component finds its upstream neighbour
  // finished. Each other phase runs through all components before the next begins.
  EXPECT_EQ(phases, (Names{"Inlet.CalcListBegin",
                           "Compressor.CalcListBegin",
                           "Nozzle.CalcListBegin",
                           "Inlet.Calc",
                           "Inlet.CalcEnd",
                           "Compressor.Calc",
                           "Compressor.CalcEnd",
                           "Nozzle.Calc",
                           "Nozzle.CalcEnd",
                           "Inlet.CalcModelGlobalParameterSums",
                           "Compressor.CalcModelGlobalParameterSums",
                           "Nozzle.CalcModelGlobalParameterSums",
                           "Inlet.CalcAdditionalOutput",
                           "Compressor.CalcAdditionalOutput",
                           "Nozzle.CalcAdditionalOutput",
                           "Inlet.CalcAdditionalOutputEnd",
                           "Compressor.CalcAdditionalOutputEnd",
                           "Nozzle.CalcAdditionalOutputEnd",
                           "Inlet.CalcAdditionalParsEnd",
                           "Compressor.CalcAdditionalParsEnd",
                           "Nozzle.CalcAdditionalParsEnd",
                           "Inlet.CalcListEnd",
                           "Compressor.CalcListEnd",
                           "Nozzle.CalcListEnd"}));
  EXPECT_EQ(m.Model->CalcMode, cmDesign);
  EXPECT_EQ(m.Model->SimError(), seNone);
  EXPECT_TRUE(m.Form(nozzle)->Calculated);
  EXPECT_EQ(m.Form(nozzle)->ComponentCalcMode, cmDesign);
}

// The step that fails, the error it leaves and the last call of the pass.
struct StopCase {
  const char* FailAt;
  TSimulationError Error;
  const char* LastCall;
};

TEST_F(ModelPass, TheFirstFailingStepEndsThePassWithItsError) {
  // The compressor is the middle of three, so a last call from it shows both that the inlet went
  // first and that the nozzle was not reached. For "Calc" the trace ends before
  // Compressor.CalcEnd.
  const StopCase cases[] = {
      {"CalcListBegin", seCalcListBegin, "Compressor.CalcListBegin"},
      {"Calc", seCompCalc, "Compressor.Calc"},
      {"CalcEnd", seCalcEnd, "Compressor.CalcEnd"},
      {"CalcModelGlobalParameterSums", seCalcModelGlobals,
       "Compressor.CalcModelGlobalParameterSums"},
      {"CalcListEnd", seCalcListEnd, "Compressor.CalcListEnd"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.FailAt);
    B(compressor).FailAt = c.FailAt;
    // The last recorded call is compared below, so calls of the previous case must not remain.
    m.Trace.Calls.clear();
    EXPECT_FALSE(m.Model->Calc(cmDesign));
    EXPECT_EQ(m.Model->SimError(), c.Error);
    ASSERT_FALSE(m.Trace.Calls.empty());
    EXPECT_EQ(m.Trace.Calls.back(), c.LastCall);
    // The status bar's panel 2 shows the error's text, looked up in the table by the error's
    // value.
    EXPECT_EQ(m.Model->StatusBar->Panels(2)->Text, SimulationErrorTexts[c.Error]);
  }
  // The next pass starts without the error.
  B(compressor).FailAt.clear();
  EXPECT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->SimError(), seNone);
  EXPECT_TRUE(dialogs.Log().empty()); // components report their own failures
}

TEST_F(ModelPass, ExceptionsOfComponentsAreReportedAndEndThePass) {
  const std::string id = compressor->CompIDstr();
  B(compressor).Message = "Boom";

  // Any exception in Calc: the message, the method and the component.
  B(compressor).ThrowAt = "Calc";
  EXPECT_FALSE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->SimError(), seCompCalc);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  // The dialog text is made of the exception's message, the method's name and, on a second line,
  // the component's identification.
  EXPECT_EQ(dialogs.Log()[0].Text, "Boom exception in Calc method of\r\n" + id);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81407);
  EXPECT_EQ(m.Trace.Calls.back(), "Compressor.Calc"); // no CalcEnd

  // A ZOLexception shows its message alone; in batch mode it is only logged.
  zol::ClearDialogLog();
  BatchMode(true);
  // For this exception type the method and component are left out, so the logged text is just
  // "Boom". The help context stays the same.
  B(compressor).ThrowZOLexception = true;
  EXPECT_FALSE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->SimError(), seCompCalc);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(m.Model->LastErrorMessage, "Boom");
  EXPECT_EQ(m.Model->LastErrorHelpCtx, 81407);

  // An exception in CalcListBegin is shown even in batch mode.
  B(compressor).ThrowZOLexception = false;
  B(compressor).ThrowAt = "CalcListBegin";
  EXPECT_FALSE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->SimError(), seCalcListBegin);
  // Batch mode is still on and the log was cleared before, so this one dialog comes from
  // CalcListBegin.
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Boom exception in CalcListBegin method of\r\n" + id);

  // Elsewhere in the pass (here: posting outputs) it is the model's.
  BatchMode(false);
  // Posting outputs has no handler that names a component. The exception reaches Calc itself,
  // which gives seModelCalc and a text without the component.
  B(compressor).ThrowAt = "OutputDataTo";
  zol::ClearDialogLog();
  EXPECT_FALSE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->SimError(), seModelCalc);
  EXPECT_EQ(MessageTexts(), Names{"Boom exception in Model Calc method"});
  BatchMode(true);

  // In batch mode both of these leave the full text, with method and component, in
  // LastErrorMessage, each under its own error.
  const std::pair<const char*, TSimulationError> logged[] = {{"CalcEnd", seCalcEnd},
                                                             {"CalcListEnd", seCalcListEnd}};
  for (const auto& [method, error] : logged) {
    B(compressor).ThrowAt = method;
    EXPECT_FALSE(m.Model->Calc(cmDesign));
    EXPECT_EQ(m.Model->SimError(), error);
    EXPECT_EQ(m.Model->LastErrorMessage,
              std::string("Boom exception in ") + method + " method of\r\n" + id);
  }
}

TEST_F(ModelPass, TotalsAreDerivedWithTheirGuards) {
  TTestBehaviour& b = B(nozzle);
  b.FG = 50000;
  b.RD = 10000;
  b.Wf = 1.0;
  b.DSpill = 1000;
  b.DAftbody = 500;
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  // Net thrust is gross thrust less ram drag, 50000 - 10000 = 40000, and TSFC is fuel flow over
  // it, 1/40000 = 2.5e-5. The installed thrust also loses spill and afterbody drag: 40000 - 1000 -
  // 500 = 38500.
  EXPECT_DOUBLE_EQ(m.Model->FNtotal, 40000);
  EXPECT_DOUBLE_EQ(m.Model->TSFCtotal, 2.5e-5);
  EXPECT_DOUBLE_EQ(m.Model->FNtotalInstalled, 38500);
  EXPECT_DOUBLE_EQ(m.Model->TSFCtotalInstalled, 1.0 / 38500);
  EXPECT_EQ(m.Model->SFCshafttotal, 0); // no shaft power

  // Net thrust of exactly 0 (and of less than 1e-14) gives TSFC 0.
  for (double rd : {50000.0, 50000.0 - 1e-15}) {
    b.RD = rd;
    ASSERT_TRUE(m.Model->Calc(cmDesign));
    EXPECT_EQ(m.Model->TSFCtotal, 0);
    // The installed thrust is then 0 - 1000 - 500 = -1500, so its TSFC is negative but finite.
    EXPECT_TRUE(std::isfinite(m.Model->TSFCtotalInstalled));
  }
  // Totals start from zero every pass.
  b = TTestBehaviour{};
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->FGtotal, 0);
  EXPECT_EQ(m.Model->Wftotal, 0);
}

TEST_F(ModelPass, AnEmptyCalculationListStillGivesAPass) {
  // A second model without components, apart from the fixture's. With no thrust, fuel flow or
  // shaft power to sum, the ratios must come out as 0 instead of dividing by zero.
  TTestModel empty;
  ASSERT_TRUE(empty.Model->MakeCalculationCompList(false));
  ASSERT_TRUE(empty.Model->Calc(cmDesign));
  EXPECT_EQ(empty.Model->FNtotal, 0);
  EXPECT_EQ(empty.Model->TSFCtotal, 0);
  EXPECT_EQ(empty.Model->SFCshafttotal, 0);
  EXPECT_EQ(empty.Model->CalcMode, cmDesign);
}

TEST_F(ModelPass, AComponentListedTwiceIsCalculatedTwicePerPass) {
  TTestModel r;
  TZOLcomp* in = r.Inlet("Inlet", 2);
  // The exchanger has two inlets and two outlets. The stream passes it before the burner and again
  // behind it, so the calculation list has to hold it twice.
  TZOLcomp* hx = r.Add<TTestHX>("HX", {{ltIn1}, {ltIn2}, {ltOut1, 35}, {ltOut2, 6}});
  TZOLcomp* burner = r.Duct("Burner", 4);
  TZOLcomp* out = r.Exhaust("Exhaust");
  r.Connect(in, ltOut1, hx, ltIn1);
  r.Connect(hx, ltOut1, burner, ltIn1);
  r.Connect(burner, ltOut1, hx, ltIn2);
  r.Connect(hx, ltOut2, out, ltIn1);
  ASSERT_TRUE(r.Model->MakeCalculationCompList(true));
  r.Trace.Calls.clear();
  ASSERT_TRUE(r.Model->Calc(cmDesign));
  // The first HX entry serves the stream to the burner and the second the stream coming back from
  // it, so its Calc and CalcEnd must cope with two calls in one pass.
  EXPECT_EQ(r.Trace.Of("Calc"), (Names{"Inlet", "HX", "Burner", "HX", "Exhaust"}));
  EXPECT_EQ(r.Trace.Of("CalcEnd"), (Names{"Inlet", "HX", "Burner", "HX", "Exhaust"}));
  r.Trace.Calls.clear();
  ASSERT_TRUE(r.Model->CalcStart(cmDesign));
  // The start broadcast walks the same list, duplicates included. Work done in CalcStart must
  // therefore bear being repeated.
  EXPECT_EQ(r.Trace.Of("CalcStart"), (Names{"Inlet", "HX", "Burner", "HX", "Exhaust"}));
}

TEST_F(ModelPass, AFailedAdditionalOutputAsksWhetherToGoOn) {
  B(compressor).FailAt = "CalcAdditionalOutput";
  B(compressor).ErrorText = "Surge margin below 0";

  // OK: the other components follow and the pass succeeds with seOutput.
  EXPECT_TRUE(m.Model->CalcAdditionalOutputPass(cmDesign, true));
  EXPECT_EQ(m.Model->SimError(), seOutput);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Surge margin below 0");
  EXPECT_EQ(dialogs.Log()[0].Buttons, (TMsgDlgButtons{mbOK, mbAbort}));
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 4711);
  EXPECT_EQ(m.Trace.Of("CalcAdditionalOutput"), (Names{"Inlet", "Compressor", "Nozzle"}));

  // Abort ends the additional outputs at once, and the pass with them.
  zol::QueueDialogAnswer(mrAbort);
  m.Trace.Calls.clear();
  EXPECT_FALSE(m.Model->Calc(cmDesign));
  EXPECT_EQ(m.Model->SimError(), seOutput);
  EXPECT_EQ(m.Trace.Of("CalcAdditionalOutput"), (Names{"Inlet", "Compressor"}));
  // After an abort the closing phase is skipped too, so components cannot count on CalcListEnd
  // after each pass.
  EXPECT_TRUE(m.Trace.Of("CalcListEnd").empty());

  // Batch mode asks nothing; a component without a text is not shown.
  zol::ClearDialogLog();
  BatchMode(true);
  EXPECT_TRUE(m.Model->Calc(cmDesign));
  BatchMode(false);
  // Batch mode is off again, so it is the empty text alone that keeps the dialog away.
  B(compressor).ErrorText.clear();
  EXPECT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_TRUE(dialogs.Log().empty());

  // An exception is reported and the loop goes on.
  B(compressor).FailAt.clear();
  B(compressor).ThrowAt = "CalcAdditionalOutput";
  m.Trace.Calls.clear();
  EXPECT_TRUE(m.Model->CalcAdditionalOutputPass(cmDesign, true));
  EXPECT_EQ(m.Model->SimError(), seOutput);
  // This text names the component but leaves out the exception's own message. Unlike a failure
  // with a text, it does not stop the loop for an answer.
  EXPECT_EQ(MessageTexts().back(),
            "Exception error in Additional Output calculation in\r\n" + compressor->CompIDstr());
  EXPECT_EQ(m.Trace.Of("CalcAdditionalOutput"), (Names{"Inlet", "Compressor", "Nozzle"}));
}

TEST_F(ModelPass, BroadcastsStopAtTheFirstFalseExceptTheFinalOnes) {
  TModelform* model = m.Model;
  // Each name is both the method at which the compressor fails and the filter for the trace, so it
  // must match the broadcast it is paired with.
  const std::pair<const char*, std::function<bool()>> stopping[] = {
      {"CalcStart", [model] { return model->CalcStart(cmSteadyState); }},
      {"CalcNewStateStart", [model] { return model->CalcNewStateStart(cmSteadyState); }},
      {"CalcNewStateBegin", [model] { return model->CalcNewStateBegin(cmSteadyState); }},
      {"CalcNewStateEnd", [model] { return model->CalcNewStateEnd(cmSteadyState); }},
      {"CalcFinish", [model] { return model->CalcFinish(cmSteadyState); }},
      {"InitTransient", [model] { return model->InitTransient(); }},
  };
  for (const auto& [name, broadcast] : stopping) {
    SCOPED_TRACE(name);
    B(compressor).FailAt = name;
    m.Trace.Calls.clear();
    EXPECT_FALSE(broadcast());
    // The nozzle is missing: a component behind the failing one does not get the call.
    EXPECT_EQ(m.Trace.Of(name), (Names{"Inlet", "Compressor"}));
  }
  B(compressor).FailAt.clear();

  // CalcFinally reaches every component; each exception has its own dialog.
  B(inlet).ThrowAt = "CalcFinally";
  B(compressor).ThrowAt = "CalcFinally";
  B(inlet).Message = "first";
  B(compressor).Message = "second";
  m.Trace.Calls.clear();
  // True despite two exceptions. Every component gets its chance to clean up, and a failure in one
  // is reported without holding back the rest.
  EXPECT_TRUE(m.Model->CalcFinally(cmSteadyState));
  EXPECT_EQ(m.Trace.Of("CalcFinally"), (Names{"Inlet", "Compressor", "Nozzle"}));
  EXPECT_EQ(MessageTexts(),
            (Names{"Exception in " + m.Form(inlet)->IDstr() + ". Message: first",
                   "Exception in " + m.Form(compressor)->IDstr() + ". Message: second"}));

  B(inlet).ThrowAt = B(compressor).ThrowAt = "CalcSimulationFinish";
  m.Model->Simulating = true;
  // The running flag is cleared even though two components throw. The trace was not emptied, but
  // filtering by method keeps the CalcFinally calls out.
  EXPECT_TRUE(m.Model->CalcSimulationFinish());
  EXPECT_FALSE(m.Model->Simulating);
  EXPECT_EQ(m.Trace.Of("CalcSimulationFinish"), (Names{"Inlet", "Compressor", "Nozzle"}));
}

TEST_F(ModelPass, CalcStartClearsTheRunFlags) {
  m.Model->RunTimeCaseControlActive = true;
  m.Model->AtDesignPoint = true;
  ASSERT_TRUE(m.Model->CalcStart(cmDesign));
  EXPECT_FALSE(m.Model->RunTimeCaseControlActive);
  // A start in design mode keeps this flag, while the steady-state start below clears it. The case
  // control flag is already cleared by the design start.
  EXPECT_TRUE(m.Model->AtDesignPoint);
  ASSERT_TRUE(m.Model->CalcStart(cmSteadyState));
  EXPECT_FALSE(m.Model->AtDesignPoint);
}

TEST_F(ModelPass, TheErrorLogKeepsTheLastMessageAndWritesTheReportWhenAsked) {
  // With false as the last argument the message is only remembered and the report stays empty.
  m.Model->LogErrorMessage("Not logged now", 0, false);
  EXPECT_EQ(m.Model->LastErrorMessage, "Not logged now");
  EXPECT_EQ(m.Model->ReportLines.Count(), 0);

  m.Model->SetSimError(seIter);
  m.Model->LogErrorMessage("No convergence", 81401, true);
  const std::string first = m.Model->ReportLines.Text();
  // The heading joins the status text of the current error with the kind of point and its time.
  // The help line appears only for a nonzero context, so "Again" below has none.
  EXPECT_NE(first.find("Iter.Error at Steady state point "), std::string::npos);
  EXPECT_NE(first.find("No convergence\r\nHelp context nr.:81401\r\n"), std::string::npos);
  EXPECT_EQ(m.Model->ReportFrame1.CaretLine, 0); // a new log shows from its top

  // Appending, a second message follows after a blank line.
  m.Model->OutpOptions->ReportAutoClear->SetChecked(false);
  m.Model->OutpOptions->ReportAppend->SetChecked(true);
  m.Model->LogErrorMessage("Again", 0, true);
  const std::string second = m.Model->ReportLines.Text();
  ASSERT_GT(second.size(), first.size());
  EXPECT_EQ(second.substr(0, first.size()), first);
  // The separating line holds a single space, and the heading is written again for each message.
  EXPECT_EQ(second.substr(first.size()),
            " \r\nIter.Error at Steady state point 0.000\r\nAgain\r\n");
  EXPECT_EQ(m.Model->ReportFrame1.CaretLine, m.Model->ReportLines.Count()); // then its end

  // Cleared automatically, the report holds the last message alone.
  m.Model->OutpOptions->ReportAppend->SetChecked(false);
  m.Model->OutpOptions->ReportAutoClear->SetChecked(true);
  // The mode picks the heading's wording: "Transient time" instead of "Steady state point".
  m.Model->CalcMode = cmTransient;
  m.Model->LogErrorMessage("Third", 0, true);
  EXPECT_EQ(m.Model->ReportLines.Text(), "Iter.Error at Transient time 0.000\r\nThird\r\n");
}

TEST_F(ModelPass, ModelMessagesAreShownOrOnlyLoggedInBatchMode) {
  EXPECT_EQ(m.Model->ModelMessageDlg("Shown", mtError, TMsgDlgButtons{mbOK}, 5), mrOk);
  EXPECT_EQ(MessageTexts(), Names{"Shown"});
  BatchMode(true);
  // Returns 0 in batch mode, which is no button's result. A caller that asks a question must be
  // ready for an answer that is neither yes nor no.
  EXPECT_EQ(m.Model->ModelMessageDlg("Logged", mtError, TMsgDlgButtons{mbOK}, 6), 0);
  EXPECT_EQ(MessageTexts(), Names{"Shown"});
  EXPECT_EQ(m.Model->LastErrorMessage, "Logged");
  EXPECT_EQ(m.Model->LastErrorHelpCtx, 6);
}

TEST(ModelSimError, EveryErrorHasItsStatusText) {
  // Pairs each error with its text, so a table entry in the wrong place is caught, as its text
  // would then belong to another error.
  const std::pair<TSimulationError, const char*> texts[] = {
      {seNone, ""},
      {seAbort, "Aborted"},
      {seInit, "Init. Error"},
      {seStateErrordef, "State/Error Def. Error"},
      {seStateErrorDPdef, "DP State/Error Def. Error"},
      {seSetStatefromCompData, "Set State from Comp.Data Error"},
      {seCompCalc, "Comp.Calc Error"},
      {seModelCalc, "Model Calc Error"},
      {seIter, "Iter.Error"},
      {seJacInv, "Jac.Inv.Error"},
      {seBroyden, "Broyden Error"},
      {seCalcListBegin, "CalcListBegin Error"},
      {seCalcModelGlobals, "CalcModelGlobals Error"},
      {seCalcListEnd, "CalcListEnd Error"},
      {seCalcEnd, "CalcEnd Error"},
      {seOutput, "Outp.Error"},
      {seABCD, "ABCD error"},
  };
  // Compilation stops when an error is added without a row here, so the list cannot fall behind
  // the enumeration.
  static_assert(std::size(texts) == SimulationErrorCount);
  TTestModel m;
  for (const auto& [e, text] : texts) {
    EXPECT_STREQ(SimulationErrorTexts[e], text);
    // Setting the error updates the status panel at once, and seNone writes an empty text to it.
    m.Model->SetSimError(e);
    EXPECT_EQ(m.Model->SimError(), e);
    EXPECT_EQ(m.Model->StatusBar->Panels(2)->Text, text);
  }
}

} // namespace
