// Errors that batch mode writes to the model's error log instead of showing
// them reach a host's stderr when messages are echoed (ZOL_ECHO_DIALOGS), once
// each: a pass that records its failure and the solver that then writes that
// failure to the log print one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SolverTestComps.h"
#include "TestSupport.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;

namespace {

// An equation component whose every pass fails after recording why.
class TFailingComp : public TEquationComp {
public:
  using TEquationComp::TEquationComp;
  bool Calc(TCalcMode) override {
    ++Passes;
    Model()->LogErrorMessage("Pass failed in the test component", 0, false);
    return false;
  }
};

int Count(const std::string& Text, const std::string& What) {
  int n = 0;
  for (size_t p = Text.find(What); p != std::string::npos; p = Text.find(What, p + 1))
    ++n;
  return n;
}

// The stderr of one failing point, in batch mode or not, echoed or not.
std::string FailingPoint(bool Batch, bool Echo) {
  DialogScope dialogs;
  TSolverTestModel m;
  TZOLcomp* b = m.Add<TFailingComp>("Failing", {}, ctNoLink);
  m.Model->CalcList.push_back(b);
  static_cast<TFailingComp*>(b->Compform)->Residual = [](const double* x, double* e) {
    e[0] = x[0] - 1;
  };
  m.Model->TransOptions->ContinueOnError->SetChecked(Batch);
  m.Model->OutpOptions->LogErrorsinTextReport->SetChecked(true);
  if (Echo)
    setenv("ZOL_ECHO_DIALOGS", "1", 1);
  else
    unsetenv("ZOL_ECHO_DIALOGS");
  ::testing::internal::CaptureStderr();
  const bool solved = m.Solve();
  std::string err = ::testing::internal::GetCapturedStderr();
  unsetenv("ZOL_ECHO_DIALOGS");
  EXPECT_FALSE(solved);
  EXPECT_EQ(m.Model->LastErrorMessage, "Pass failed in the test component");
  return err;
}

TEST(BatchErrorEcho, ALoggedFailureIsPrintedOnceWhenMessagesAreEchoed) {
  const std::string batch = FailingPoint(true, true);
  EXPECT_EQ(Count(batch, "[Error] Pass failed in the test component\n"), 1) << batch;
  // Outside batch mode the failure is printed when recorded too; the
  // solver's own dialogs follow through the dialog service.
  const std::string person = FailingPoint(false, true);
  EXPECT_EQ(Count(person, "[Error] Pass failed in the test component\n"), 1) << person;
}

// The solver's message of a point that used up its Jacobians has a line
// break of its own; it is printed as one line in batch mode (from the error
// log) and outside it (from the dialog service) alike.
TEST(BatchErrorEcho, AMessageWithALineBreakIsPrintedOnOneLine) {
  for (const bool batch : {true, false}) {
    SCOPED_TRACE(batch ? "batch" : "dialogs");
    DialogScope dialogs;
    TSolverTestModel m;
    m.AddEquations("NoRoot", 1, [](const double* x, double* e) { e[0] = x[0] * x[0] + 1; });
    m.Model->IterOptions->Fconvtest->SetValue(0);
    m.Model->IterOptions->Njacmax->SetValue(3);
    m.Model->TransOptions->ContinueOnError->SetChecked(batch);
    setenv("ZOL_ECHO_DIALOGS", "1", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m.Solve());
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("ZOL_ECHO_DIALOGS");
    EXPECT_EQ(Count(err, "[Error] Max. nr. of 3 Jacobian calculations encountered\n"), 1) << err;
    EXPECT_EQ(Count(err, "\nJacobian"), 0) << err;
    // Every line is a message with its kind.
    for (size_t p = 0; p < err.size(); p = err.find('\n', p) + 1)
      EXPECT_EQ(err[p], '[') << err.substr(p, 60);
  }
}

TEST(BatchErrorEcho, NothingIsPrintedWithoutEcho) {
  EXPECT_EQ(FailingPoint(true, false), "");
}

} // namespace
