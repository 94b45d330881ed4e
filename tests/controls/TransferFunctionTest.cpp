// The transfer function component: its six dynamic elements driven through
// the component by a named output (steady and transient values worked out by
// hand), the input that the output store does not hold, the input list and
// the proposed output name, the parameter fields by type, the report lines,
// and the stored fields.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "platform/StringList.h"
#include "platform/XmlDoc.h"
#include "source/controls/TransferFunction.h"

using namespace zol::test;

namespace {

constexpr const char* InputName = "Xin";

class TransferFunction : public ::testing::Test {
protected:
  DialogScope dialogs;
  TGasioTestModel t;
  TTransferFunctionForm* tf = nullptr;

  void SetUp() override {
    tf = dynamic_cast<TTransferFunctionForm*>(t.Add("TTransferFunctionForm", "TF"));
    ASSERT_TRUE(tf);
    ASSERT_TRUE(t.Prepare());
    tf->InputParSelectComboBoxFld->SetText(InputName);
  }

  // A fresh element of that type with its parameters, as a run starts.
  void Init(int Type, double Par1 = 0, double Par2 = 0) {
    tf->TFunctionRadioGrpFld->SetItemIndex(Type);
    tf->TFpar1NumFld->SetValue(Par1);
    tf->TFpar2NumFld->SetValue(Par2);
    t.Model->Dynamics.Clear();
    ASSERT_TRUE(tf->CalcInit());
  }
  // The input's value in the output store, then the evaluation after a pass.
  double Eval(TCalcMode Mode, double X) {
    TOutputParameterArray& a = t.Model->OutputParameterArray;
    if (!a.UpdateOutputParameterArrayValue(InputName, X)) {
      a.AddToOutputDataArrays(nullptr, "Other", 0, "%g", "");
      a.AddToOutputDataArrays(nullptr, InputName, X, "%g", "");
      a.UpdateOutputParameterArrayValue(InputName, X); // posted outside a run as 0
    }
    // The model evaluates after every pass of a point: twice here.
    EXPECT_TRUE(tf->CalcAdditionalOutputEnd(Mode, false));
    EXPECT_TRUE(tf->CalcAdditionalOutputEnd(Mode, true));
    return tf->Outvalue;
  }
  // A converged steady point: the model then sets every element steady.
  double Steady(double X) {
    const double y = Eval(cmSteadyState, X);
    t.Model->Dynamics.SetSteadyState();
    return y;
  }
  // The next time step, dt after the last point.
  double Step(double dt, double X) {
    t.Model->Dynamics.StepTime(dt);
    t.Model->dt = dt;
    return Eval(cmTransient, X);
  }
  TTransferfunction* Element() { return t.Model->Dynamics.TransFunctions.at(tf->TFnr).get(); }
};

TEST_F(TransferFunction, EachElementTypeFollowsItsInputSteadyAndInTime) {
  struct Check {
    int Step;
    double Out;
  };
  struct Case {
    const char* Name;
    int Type;
    double Par1, Par2, dt;
    double SteadyOut;                 // for the steady input 7.5
    std::function<double(int)> Input; // at step k (k = 0: the steady start)
    std::vector<Check> Checks;
    double Tol;
  };
  auto step01 = [](int k) { return k >= 1 ? 1.0 : 0.0; };
  const Case cases[] = {
      // F = 1 - (Tau/dt)(exp(-(t - dt)/Tau) - exp(-t/Tau)) for an input
      // linear over the first step.
      {"first order lag",
       tfFirstOrderLag,
       1,
       0,
       0.1,
       7.5,
       step01,
       {{5, 0.362106}, {10, 0.613098}},
       1e-6},
      {"derivative of 3t",
       tfTimeDerivative,
       0,
       0,
       0.1,
       0,
       [](int k) { return 0.3 * k; },
       {{1, 3}, {2, 3}, {5, 3}},
       1e-9},
      {"integral of 2 from 3",
       tfTimeIntegral,
       3,
       0,
       0.1,
       3,
       [](int) { return 2.0; },
       {{5, 4}, {10, 5}},
       1e-9},
      {"previous step",
       tfPrevTimeStep,
       0,
       0,
       0.1,
       7.5,
       [](int k) { return 1.0 * k; },
       {{1, 0}, {2, 1}, {3, 2}, {4, 3}},
       0},
      // Up by 5 per second while the input stands at 100, then down by 2
      // once it is back at 0.
      {"rate limiter",
       tfRateLimiter,
       -2,
       5,
       1,
       7.5,
       [](int k) { return k >= 1 && k <= 4 ? 100.0 : 0.0; },
       {{1, 5}, {2, 10}, {3, 15}, {4, 20}, {5, 18}, {6, 16}},
       1e-9},
      {"back lash",
       tfBackLash,
       1,
       0,
       0.1,
       7.5,
       [](int k) { return k >= 1 ? 0.5 : 0.0; },
       {{1, 0}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Init(c.Type, c.Par1, c.Par2);
    EXPECT_NEAR(Steady(7.5), c.SteadyOut, 1e-12);
    Steady(c.Input(0));
    int k = 0;
    for (const Check& ch : c.Checks) {
      double y = 0;
      while (k < ch.Step) {
        ++k;
        y = Step(c.dt, c.Input(k));
      }
      EXPECT_NEAR(y, ch.Out, c.Tol) << "step " << ch.Step;
    }
  }
}

// The back lash as built: the output lags its input by the whole dead band
// on either side (twice the band of free play in all). Pinned so that a
// later decision on the element shows up here.
TEST_F(TransferFunction, TheBackLashLoopLagsByTheWholeBandEachWay) {
  Init(tfBackLash, 1);
  Steady(0);
  std::vector<std::pair<double, double>> loop; // input, expected output
  for (double x = 0.25; x <= 2 + 1e-9; x += 0.25)
    loop.push_back({x, x <= 1 ? 0 : x - 1});
  for (double x = 1.75; x >= -1 - 1e-9; x -= 0.25)
    loop.push_back({x, x >= 0 ? 1 : x + 1});
  for (double x = -0.75; x <= 1 + 1e-9; x += 0.25)
    loop.push_back({x, 0});
  for (const auto& [x, y] : loop)
    EXPECT_NEAR(Step(0.25, x), y, 1e-12) << "input " << x;
}

TEST_F(TransferFunction, AnInputTheStoreDoesNotHoldGivesNaNAndLeavesTheElement) {
  Init(tfFirstOrderLag, 1);
  Steady(0);
  Step(0.1, 1);
  const TTransferfunction* e = Element();
  const double F = e->F, Varin = e->Varin;
  tf->InputParSelectComboBoxFld->SetText("NoSuchOutput");
  EXPECT_TRUE(std::isnan(Step(0.1, 1)));
  EXPECT_EQ(tf->Oparindex, -1);
  // StepTime moved the history on; the element itself was not called.
  EXPECT_EQ(e->Fprev, F);
  EXPECT_EQ(e->Varinprev, Varin);
  EXPECT_EQ(e->F, F);
  // The NaN is posted like any result, and no message was shown.
  tf->OutputParNameStringFld->SetText("TFout");
  t.Model->CalcMode = cmTransient;
  t.Model->UpdateOutputParameterArray();
  const int i = t.Model->OutputParameterArray.GetOutputParameterArrayIndex("TFout");
  ASSERT_GE(i, 0);
  EXPECT_TRUE(std::isnan(t.Model->OutputParameterArray[i].Value));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(TransferFunction, NoTimePassingHoldsTheDerivativeAndTheRateLimiter) {
  for (int type : {tfTimeDerivative, tfRateLimiter}) {
    SCOPED_TRACE(type);
    Init(type, -2, 5);
    Steady(0);
    const double y = Step(1, 1);
    EXPECT_TRUE(std::isfinite(y));
    // A step of no time (the input standing still: 0/0 without the guard)
    // keeps the output of the step before.
    EXPECT_EQ(Step(0, 1), y);
    EXPECT_EQ(Step(0, 3), y);
  }
}

TEST_F(TransferFunction, TheOwnOutputIsNeverOfferedAsInputAndAChoiceProposesTheName) {
  tf->OutputParNameStringFld->SetText("TFout");
  tf->InitializeControlStates();
  // The store lists it (the list was filled from it) ...
  EXPECT_GE(t.Model->OutputParameterArray.GetOutputParameterArrayIndex("TFout"), 0);
  // ... the input list does not.
  TStrings* items = tf->InputParSelectComboBoxFld->Items();
  EXPECT_EQ(items->IndexOf("TFout"), -1);
  // The component's own outputs are listed, and the list keeps the choice.
  EXPECT_EQ(tf->InputParSelectComboBoxFld->Text(), InputName);

  // Choosing an input proposes its name with the component's suffix (the
  // ID "tf"), at most 23 characters; the proposal can be edited after.
  struct Case {
    const char* Input;
    std::string Proposed;
  };
  for (const Case& c :
       {Case{"N1", "N1_tf"}, Case{"AVeryLongOutputNameOfTwenty", "AVeryLongOutputNameOfTw"}}) {
    tf->InputParSelectComboBoxFld->SetText(c.Input);
    tf->InputParSelectComboBoxFldChange(nullptr);
    EXPECT_EQ(tf->OutputParNameStringFld->Text(), c.Proposed);
    EXPECT_LE(tf->OutputParNameStringFld->Text().size(), 23u);
  }
  tf->OutputParNameStringFld->SetText("Mine");
  EXPECT_EQ(tf->OutputParNameStringFld->Text(), "Mine");
  EXPECT_EQ(tf->OutputParNameStringFld->MaxLength(), 23);
  EXPECT_EQ(tf->OutputParNameStringFld->Hint(), "Limited to 23 characters");
}

TEST_F(TransferFunction, TheParameterFieldsAreShownAndLabelledByType) {
  struct Case {
    int Type;
    const char* Par1; // nullptr: hidden
    const char* Par2;
    TParType Par1Type;
  };
  const Case cases[] = {{tfFirstOrderLag, "Time constant", nullptr, ptTime},
                        {tfTimeDerivative, nullptr, nullptr, ptNone},
                        {tfTimeIntegral, "Initial value", nullptr, ptNone},
                        {tfPrevTimeStep, nullptr, nullptr, ptNone},
                        {tfRateLimiter, "Min rate", "Max rate", ptNone},
                        {tfBackLash, "Dead band", nullptr, ptNone}};
  tf->SetVisible(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    tf->TFunctionRadioGrpFld->SetItemIndex(c.Type);
    ASSERT_EQ(tf->TFpar1NumFld->Visible(), c.Par1 != nullptr);
    ASSERT_EQ(tf->TFpar2NumFld->Visible(), c.Par2 != nullptr);
    if (c.Par1) {
      EXPECT_EQ(tf->TFpar1NumFld->EditLabel()->Caption(), c.Par1);
      EXPECT_EQ(tf->TFpar1NumFld->ParType(), c.Par1Type);
    }
    if (c.Par2) {
      EXPECT_EQ(tf->TFpar2NumFld->EditLabel()->Caption(), c.Par2);
    }
  }
  tf->SetVisible(false);
}

TEST_F(TransferFunction, TheReportNamesTypeInputOutputAndTheShownParameters) {
  tf->TFunctionRadioGrpFld->SetItemIndex(tfRateLimiter);
  tf->TFpar1NumFld->SetValue(-2);
  tf->TFpar2NumFld->SetValue(5);
  tf->InitializeControlStates();
  // A person's choice from the list.
  TComboBoxFld* c = tf->InputParSelectComboBoxFld;
  c->Items()->Add("N1");
  c->UserSelect(c->Items()->IndexOf("N1"));
  TStringList lines;
  tf->GeneralDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* line : {"Rate limiter", "Input parameter: N1", "Output parameter name: N1_tf",
                           "Min rate: -2", "Max rate: 5"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("Dead band"), std::string::npos);
}

TEST_F(TransferFunction, ItsInputsRoundTripThroughTheProjectDocument) {
  tf->TFunctionRadioGrpFld->SetItemIndex(tfRateLimiter);
  tf->TFpar1NumFld->SetValue(-2);
  tf->TFpar2NumFld->SetValue(5);
  tf->InputParSelectComboBoxFld->SetText("N1");
  tf->OutputParNameStringFld->SetText("N1lim");
  tf->Otfout->SetChecked(false);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  tf->WriteToXML(node);

  auto* copy = dynamic_cast<TTransferFunctionForm*>(t.Add("TTransferFunctionForm", "Copy"));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  EXPECT_EQ(copy->TFunctionRadioGrpFld->ItemIndex(), tfRateLimiter);
  EXPECT_EQ(static_cast<double>(copy->TFpar1NumFld->Value()), -2);
  EXPECT_EQ(static_cast<double>(copy->TFpar2NumFld->Value()), 5);
  EXPECT_EQ(copy->InputParSelectComboBoxFld->Text(), "N1");
  EXPECT_EQ(copy->OutputParNameStringFld->Text(), "N1lim");
  EXPECT_FALSE(copy->Otfout->Checked());
}

} // namespace
