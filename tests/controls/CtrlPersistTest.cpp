// Control components stored and restored, the question about unused series
// input, the scheduled value of equation controls and the parse failure of
// an expression.
#include <gtest/gtest.h>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "source/options/EnvOptions.h"

namespace zol::test {
namespace {

class CtrlPersist : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TFuelCtrlForm* fc = m.AddForm<TFuelCtrlForm>("FuelCtrl", {ltCtrlout});

  void FillTable() {
    TTimeSeriesGrid* g = fc->TransGrid;
    g->SetRowCount(3);
    g->SetDValues(0, 1, 0);
    g->SetDValues(1, 1, 0.25);
    g->SetDValues(0, 2, 2);
    g->SetDValues(1, 2, 0.5);
  }
};

TEST_F(CtrlPersist, FieldsAndTableRoundTripThroughTheProjectDocument) {
  fc->ModelOpt->SetItemIndex(2);
  fc->InitializeControlStates();
  fc->Input1->SetValue(0.021);
  fc->TimeConst1NumFld->SetValue(0.75);
  fc->Oinput1->SetChecked(true);
  FillTable();
  fc->TransEnable->SetChecked(true);
  fc->MapInterpolType->SetItemIndex(1);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  fc->WriteToXML(node);
  // No map was loaded: nothing is written for it.
  EXPECT_FALSE(node.NodeByName("TMap"));

  auto* copy = m.AddForm<TFuelCtrlForm>("Copy", {ltCtrlout});
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  EXPECT_EQ(copy->ModelOpt->ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->Input1->Value()), 0.021);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->TimeConst1NumFld->Value()), 0.75);
  EXPECT_TRUE(copy->Oinput1->Checked());
  EXPECT_TRUE(copy->TransEnable->Checked());
  ASSERT_EQ(copy->TransGrid->RowCount(), 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->TransGrid->DValues(1, 2)), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->TransGrid->DValues(0, 2)), 2);
  // The map's interpolation reaches the map frame and the map.
  EXPECT_EQ(copy->CtrlMapControlFrame->MapInterPolTypeComboBoxFld->ItemIndex(), 1);
  EXPECT_EQ(copy->Map->InterpolationType, itQuadratic);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(CtrlPersist, UnusedSeriesInputIsOfferedForDeletionAndKeptWithoutConsent) {
  // The environment options for this test only, freed however it ends.
  struct TEnvOptions {
    bool Own = EnvOptionsForm == nullptr;
    bool Was = false;
    TEnvOptions() {
      if (Own) CreateEnvOptionsForm(nullptr);
      Was = EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->Checked();
      EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->SetChecked(true);
    }
    ~TEnvOptions() {
      EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->SetChecked(Was);
      if (Own) FreeEnvOptionsForm();
    }
  } env;
  m.SetCase(ctpSteadyState);
  FillTable();
  // Headless: Cancel keeps the table and aborts the save.
  EXPECT_FALSE(fc->BeforeWriteToXmlCheck());
  EXPECT_EQ(fc->TransGrid->RowCount(), 3);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("upon saving the Case"), std::string::npos);
  EXPECT_NE(MessageTexts()[0].find("Ok to Delete; Cancel will abort."), std::string::npos);
  // With consent the table is emptied.
  QueueDialogAnswer(mrOk);
  EXPECT_TRUE(fc->BeforeWriteToXmlCheck());
  EXPECT_EQ(fc->TransGrid->RowCount(), 2);
  // A transient case uses the table: no question.
  FillTable();
  m.SetCase(ctpTransient);
  DialogScope scope;
  EXPECT_TRUE(fc->BeforeWriteToXmlCheck());
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(CtrlPersist, ScheduledValueReplacesTheInputOfAnActiveEquationControl) {
  auto* eq = m.AddForm<TTestEqCtrl>("Eq", {ltCtrlout});
  eq->Input1->SetValue(10);
  ASSERT_TRUE(m.Init(cmSteadyState));
  // NaN from the run start: the field's value.
  ASSERT_TRUE(eq->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(eq->Input1val, 10);
  eq->ScheduleValue->SetValue(12);
  ASSERT_TRUE(eq->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(eq->Input1val, 12);
  EXPECT_DOUBLE_EQ(eq->Input1valstst, 12);
  // Inactive: the chain of the control base.
  eq->ActiveCheckFld->SetChecked(false);
  ASSERT_TRUE(eq->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(eq->Input1valstst, 10);
}

TEST_F(CtrlPersist, ExpressionThatFailsToParseIsReportedOnce) {
  auto* ctrl = m.AddForm<TCtrlForm>("Ctrl", {ltCtrlout});
  ctrl->ExpressionFld->SetText("2*(3");
  ctrl->EvaluateExpression();
  ctrl->EvaluateExpression();
  EXPECT_EQ(MessageTexts().size(), 1u);
  ctrl->ExpressionFld->SetText("2*(3+1)");
  EXPECT_DOUBLE_EQ(ctrl->EvaluateExpression(), 8);
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

// An embedded schedule map: the value x + y over x = 0, 0.5 and y = 1, 2.
const char* const kCtrlMapNode =
    R"(<CompForm><TMap ID="CtrlMap" ClassName="TMap2in_1out" MapCodeStr="99">
  <Description>schedule</Description>
  <Reynolds><Count>4</Count><Values>0.1;1;1;1</Values></Reynolds>
  <CrossTable ID="Schedule" Xdim="2" Ydim="2">
    <Xvals>0;0.5</Xvals><Yvals>1;2</Yvals><Tablevals>1;1.5;2;2.5</Tablevals>
  </CrossTable></TMap></CompForm>)";

TEST_F(CtrlPersist, EmbeddedScheduleMapIsReadEvaluatedAsMapoutAndWrittenBack) {
  auto* ctrl = m.AddForm<TCtrlForm>("Ctrl", {ltCtrlout});
  auto* src = m.AddForm<TOutputSource>("Src", {});
  src->Values = {{"X", 0.25}, {"Y", 1.5}};
  ASSERT_TRUE(ctrl->CtrlMapControlFrame->IsLocal());
  TXmlDocument doc;
  doc.ReadFromString(kCtrlMapNode);
  ctrl->CustomReadFromXML(doc.Root());
  ASSERT_TRUE(ctrl->Map->MapLoaded);
  ctrl->MapXinComboBoxFld->SetText("X");
  ctrl->MapYinComboBoxFld->SetText("Y");
  ctrl->ExpressionFld->SetText("2*MAPOUT");
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(ctrl->InitMaps());
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  EXPECT_NEAR(ctrl->EvaluateExpression(), 2 * 1.75, 1e-12);
  EXPECT_TRUE(MessageTexts().empty());

  TXmlDocument out;
  TXmlNode node = out.New("CompForm");
  ctrl->CustomWriteToXML(node);
  TXmlNode map = node.NodeByName("TMap");
  ASSERT_TRUE(map);
  EXPECT_EQ(map.AttributeByName("ID"), "CtrlMap");
  auto* copy = m.AddForm<TCtrlForm>("Copy", {ltCtrlout});
  copy->CustomReadFromXML(node);
  ASSERT_TRUE(copy->Map->MapLoaded);
  double v = 0;
  ASSERT_TRUE(copy->Map->Out1(0.5, 2, "copy", v));
  EXPECT_DOUBLE_EQ(v, 2.5);
}

} // namespace
} // namespace zol::test
