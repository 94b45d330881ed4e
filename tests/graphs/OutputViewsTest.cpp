// The model window's output table and graph over a series that the model
// writes into its case table: the table shows the rows it stored, with the
// outputs of each component in a band of the component's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "graphs/ColCalcDlg.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/OutputViews.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "source/options/QZReg.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "tests/common/CaptionFinder.h"
#include "tests/common/CaseCtrlTestComps.h"
#include "tests/common/RunsTestComps.h"
#include "tests/common/TestSupport.h"

using namespace zol::test;

namespace {

// Posts two outputs in display units.
class TBandSource : public TTestComp {
public:
  ZOL_CLASS(TBandSource)
  using TTestComp::TTestComp;
  std::vector<std::pair<std::string, double>> Values;
  void OutputDataTo(TOutputTarget OutPutTarget) override {
    TTestComp::OutputDataTo(OutPutTarget);
    for (const auto& [name, value] : Values)
      Model()->AddToOutput(this, OutPutTarget, name, value, "0.000000", "-");
  }
};
ZOL_REGISTER_CLASS(TBandSource, TTestComp)

class OutputViews : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dm.OpenOrCreateProjectDbase(tmp.File("engine.mxl")));
    m->Dmod = &dm;
    m->RunOutput.SaveOperatingPointResults = [this](bool Confirm, const std::string& Comment,
                                                    TCalcMode Mode) {
      m->CaseTables.SaveOperatingPointResults(Confirm, Comment, Mode);
    };
    m->RunOutput.WriteCaseTablePoint = [this](const std::string& Comment, TCalcMode Mode,
                                              bool Force) {
      return m->CaseTables.WriteCaseTablePoint(Comment, Mode, Force);
    };
    for (const char* name : {"Fan", "Core"}) {
      auto* c = static_cast<TBandSource*>(t.Add<TBandSource>(name, {}, ctNoLink)->Compform);
      sources.push_back(c);
    }
    sources[0]->Values = {{"N1", 1.5}, {"WF", 0.2}};
    sources[0]->ZOLcomponentColor->SetColorValue(RGB(200, 0, 250));
    sources[1]->Values = {{"FN", 2.5}};
    sources[1]->ZOLcomponentColor->SetColorValue(clDefault);
  }
  void TearDown() override { m->Dmod = nullptr; }

  // A design point and a series of three points, stored in the case table
  // that the attached table shows.
  TOutpTableFrame* RunSeriesIntoTable() {
    AttachOutputViews(*m);
    t.FocusCase(ctpDesign);
    EXPECT_TRUE(m->CalcDesign("Design Point", true, false, false));
    TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
    ctrl->SetRows({1, 2, 3});
    TTransoptions* o = m->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(1);
    o->dtdef->SetValue(1);
    o->Tmax->SetValue(1e20);
    o->dtoutput->SetValue(1);
    m->OutpOptions->StartSeriesAddCheckFld->SetChecked(true);
    t.FocusCase(ctpStStSeries);
    m->RunSimulationExecute(false, false, false, false);
    EXPECT_EQ(dm.qryCase.RecordCount(), 5);
    return m->OutpTableFrame;
  }
  std::string BandOf(const std::string& field) const {
    for (const TOutpTableColumn& c : m->OutpTableFrame->Columns)
      if (c.FieldName == field) return m->OutpTableFrame->Bands[c.Band].Caption;
    return "<none>";
  }
  // The values of a field over the query's rows ("-" for NULL).
  std::string ValuesOf(const std::string& field) {
    const TField* f = dm.qryCase.FindField(field);
    if (!f) return "<none>";
    std::string values;
    for (int r = 0; r < dm.qryCase.RecordCount(); ++r) {
      const TDBValue& v = dm.qryCase.Row(r)[f->Index];
      values += DBValueIsNull(v) ? "-|" : FormatFloat("0.000", std::get<double>(v)) + "|";
    }
    return values;
  }

  zol::test::TempDir tmp;
  DialogScope dialogs;
  TSettingsStoreHolder stores;
  TOutputDataModule dm;
  TRunsTestModel t;
  TModelform* m = t.Model;
  std::vector<TBandSource*> sources;
};

TEST_F(OutputViews, TheTableOfASeriesShowsItsRowsInBandsOfTheComponentsColours) {
  AttachOutputViews(*m);
  TOutpTableFrame* table = m->OutpTableFrame;
  ASSERT_NE(table, nullptr);
  ASSERT_NE(m->XYGraphFrame, nullptr);
  EXPECT_EQ(table->XYGraphFrame, m->XYGraphFrame);
  AttachOutputViews(*m); // a second call keeps the frames
  EXPECT_EQ(m->OutpTableFrame, table);

  m->OutpOptions->AddCalcColToGrid("FN_PER_N1", "FN/N1", "-", "0.000");
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  TTransoptions* o = m->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(1);
  o->dtdef->SetValue(1);
  o->Tmax->SetValue(1e20);
  o->dtoutput->SetValue(1);
  m->OutpOptions->StartSeriesAddCheckFld->SetChecked(true);
  t.FocusCase(ctpStStSeries);
  m->RunSimulationExecute(false, false, false, false);

  // design point, auto-break, three series points; the columns were rebuilt
  // when the run defined the case query
  ASSERT_TRUE(dm.qryCase.Active());
  EXPECT_EQ(dm.qryCase.RecordCount(), 5);
  table->UpdateStatusBar(true);
  EXPECT_EQ(table->TableStatusBar->Panels(0)->Text, "5 records");

  std::string bands;
  for (const TOutpTableBand& b : table->Bands)
    bands += b.Caption + "=" + std::to_string(b.Color) + "|";
  EXPECT_NE(bands.find("Fan=" + std::to_string(RGB(230, 30, 255)) + "|"), std::string::npos)
      << bands;
  EXPECT_NE(bands.find("Core=" + std::to_string(clDefault) + "|"), std::string::npos) << bands;
  auto bandOf = [&](const std::string& field) -> std::string {
    for (const TOutpTableColumn& c : table->Columns)
      if (c.FieldName == field) return table->Bands[c.Band].Caption;
    return "<none>";
  };
  EXPECT_EQ(bandOf("N1"), "Fan");
  EXPECT_EQ(bandOf("WF"), "Fan");
  EXPECT_EQ(bandOf("FN"), "Core");
  EXPECT_EQ(bandOf("POINTTIME"), "General");

  // The calculated expression is a column that the query computes from each
  // row (NULL in the break row), in a band of the calculated colour.
  EXPECT_NE(bands.find("Calculated=15780518|"), std::string::npos) << bands;
  EXPECT_EQ(bandOf("FN_PER_N1"), "Calculated");
  const TField& calc = dm.qryCase.FieldByName("FN_PER_N1");
  EXPECT_EQ(calc.FieldKind, fkInternalCalc);
  std::string values;
  for (int r = 0; r < dm.qryCase.RecordCount(); ++r) {
    const TDBValue& v = dm.qryCase.Row(r)[calc.Index];
    values += DBValueIsNull(v) ? "-|" : FormatFloat("0.000", std::get<double>(v)) + "|";
  }
  EXPECT_EQ(values, "1.667|-|1.667|1.667|1.667|");
  const auto stored = dm.OutputColumnsOf(m->CaseTables.GetFocusedCaseOutputTableName());
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "FN"), 1);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "FN_PER_N1"), 0);
}

TEST_F(OutputViews, AColumnAddedFromTheTableIsCalculatedForEveryRow) {
  TOutpTableFrame* table = RunSeriesIntoTable();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->OnAddCalcColumn);
  table->FocusColumn("FN");
  dm.qryCase.Last();
  TColCalcDlgValues shown;
  zol::QueueModalAction([&](TCustomForm* form) {
    auto* d = dynamic_cast<TColCalcDlgForm*>(form);
    ASSERT_NE(d, nullptr);
    shown.NewName = d->NewNameEdit->Text();
    shown.Expression = d->ExpressionEdit->Text();
    shown.CommentUnit = d->CommentUnitEdit->Text();
    for (int i = 0; i < d->DataFieldComboBox->Items()->Count(); ++i)
      shown.DataFields.push_back(d->DataFieldComboBox->Items()->Strings(i));
    shown.DataFieldIndex = d->DataFieldComboBox->ItemIndex();
    EXPECT_EQ(d->Caption(), "Specify New Calculated Column");
    // "FN" then "*", a field picked from the combo and "/ 2" typed behind it
    d->OperatorButtons[2]->Click();
    const auto& items = shown.DataFields;
    const auto n1 = std::find(items.begin(), items.end(), "N1");
    ASSERT_NE(n1, items.end());
    d->DataFieldComboBox->UserSelect(static_cast<int>(n1 - items.begin()));
    d->OperatorButtons[3]->Click();
    d->ExpressionEdit->SetSelText("2");
    d->CommentUnitEdit->SetText(" kN ");
    d->FormatEdit->SetText("0.000");
    d->OKBtn->Click();
  });
  table->OnAddCalcColumn();
  EXPECT_FALSE(zol::ModalActionQueued());

  EXPECT_EQ(shown.NewName, "F_FN_1");
  EXPECT_EQ(shown.Expression, "FN");
  EXPECT_EQ(shown.CommentUnit, "");
  ASSERT_FALSE(shown.DataFields.empty());
  EXPECT_EQ(shown.DataFields[shown.DataFieldIndex], "FN");
  for (const char* excluded : {"Time", "Point", "COMMENT", "CASENAME"})
    EXPECT_EQ(std::count(shown.DataFields.begin(), shown.DataFields.end(), excluded), 0)
        << excluded;

  // The definition went into the output options; the query computes it for
  // each row (NULL in the break row) in the "Calculated" band, and the query
  // stands on its first row again.
  TNumGrid* g = m->OutpOptions->CalcColGrid;
  bool defined = false;
  for (int r = g->FixedRows(); r < g->RowCount(); ++r)
    defined =
        defined || (g->Cells(ccName, r) == "F_FN_1" && g->Cells(ccExpression, r) == "FN*N1/2");
  EXPECT_TRUE(defined);
  EXPECT_EQ(BandOf("F_FN_1"), "Calculated");
  EXPECT_EQ(ValuesOf("F_FN_1"), "1.875|-|1.875|1.875|1.875|");
  EXPECT_EQ(dm.qryCase.FieldByName("F_FN_1").DisplayLabel, "F_FN_1\r\nkN");
  EXPECT_EQ(dm.qryCase.RecNo(), 0);
  const auto stored = dm.OutputColumnsOf(m->CaseTables.GetFocusedCaseOutputTableName());
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "F_FN_1"), 0);
}

TEST_F(OutputViews, EditingCalcExpressionsAndResettingTheLayoutReachTheModelWindow) {
  TOutpTableFrame* table = RunSeriesIntoTable();
  ASSERT_NE(table, nullptr);
  // The layout of the first column build is the one a reset restores.
  ASSERT_NE(table->DefaultTabelLayout, nullptr);
  auto visible = [&](const std::string& field) {
    for (const TOutpTableColumn& c : table->Columns)
      if (c.FieldName == field) return c.Visible;
    return false;
  };
  ASSERT_TRUE(visible("FN"));
  for (TOutpTableColumn& c : table->Columns)
    if (c.FieldName == "FN") c.Visible = false;
  table->ResetTableLayoutAction->Execute();
  EXPECT_TRUE(visible("FN"));

  // "&Edit Calc Expressions" opens the output options on their page of
  // calculated expressions and tells whether they were accepted.
  ASSERT_TRUE(table->OnEditCalcExpressions);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    std::string page;
    int shown = 0;
    zol::QueueModalAction([&](TCustomForm* f) {
      ++shown;
      auto* o = dynamic_cast<TOutputOptions*>(f);
      ASSERT_NE(o, nullptr);
      page = o->Pages->ActivePage() ? o->Pages->ActivePage()->Caption() : "";
      zol::ClickControl(ok ? static_cast<TControl*>(o->OKbtn) : o->Cancelbtn);
    });
    EXPECT_EQ(table->OnEditCalcExpressions(), ok);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(page, "Calculated Expressions");
  }
}

TEST_F(OutputViews, AddingAColumnFromATextFieldOrWithoutFocusedColumnOnlyTellsWhy) {
  TOutpTableFrame* table = RunSeriesIntoTable();
  ASSERT_NE(table, nullptr);
  const int rows = m->OutpOptions->CalcColGrid->RowCount();
  for (const char* field : {"COMMENT", ""}) {
    SCOPED_TRACE(field);
    DialogScope scope;
    table->FocusColumn(field);
    table->OnAddCalcColumn();
    EXPECT_TRUE(
        AnyMessageContains("Cannot build calc expression with fields other that of type Float"));
    for (const auto& d : scope.Log())
      EXPECT_NE(d.Title, TColCalcDlgForm::DialogCaption);
    EXPECT_EQ(m->OutpOptions->CalcColGrid->RowCount(), rows);
  }
}

TEST_F(OutputViews, AnExistingDefinitionIsRecalculatedOnlyWhenTheWarningIsConfirmed) {
  m->OutpOptions->AddCalcColToGrid("FN_PER_N1", "FN/N1", "-", "0.000");
  TOutpTableFrame* table = RunSeriesIntoTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(ValuesOf("FN_PER_N1"), "1.667|-|1.667|1.667|1.667|");
  table->FocusColumn("N1");
  // Cancel keeps the definition, OK replaces its expression.
  struct Case {
    int Answer;
    const char* Values;
  };
  for (const Case& c :
       {Case{mrCancel, "1.667|-|1.667|1.667|1.667|"}, Case{mrOk, "3.750|-|3.750|3.750|3.750|"}}) {
    SCOPED_TRACE(c.Answer);
    DialogScope scope;
    zol::QueueModalAction([](TCustomForm* form) {
      auto* d = static_cast<TColCalcDlgForm*>(form);
      d->NewNameEdit->SetText("FN_PER_N1");
      d->ExpressionEdit->SetText("FN*N1");
      d->OKBtn->Click();
    });
    zol::QueueDialogAnswer(c.Answer);
    table->OnAddCalcColumn();
    EXPECT_TRUE(AnyMessageContains("Field name FN_PER_N1 already exists!"));
    EXPECT_EQ(ValuesOf("FN_PER_N1"), c.Values);
    EXPECT_EQ(BandOf("FN_PER_N1"), "Calculated");
  }
  EXPECT_EQ(std::count_if(table->Columns.begin(), table->Columns.end(),
                          [](const TOutpTableColumn& c) { return c.FieldName == "FN_PER_N1"; }),
            1);
}

// Every button of "Specify New Calculated Column", found by its caption on
// the dialog that "&Add Calc Column" opens over the focused column "FN" and
// pressed, one effect each: an operator goes in behind the caret of the
// expression, OK adds the definition, Cancel adds nothing. "Help" has no
// help file to open.
TEST_F(OutputViews, EveryButtonOfTheNewColumnDialogIsReachedByItsCaption) {
  TOutpTableFrame* table = RunSeriesIntoTable();
  ASSERT_NE(table, nullptr);
  table->FocusColumn("FN");
  TNumGrid* g = m->OutpOptions->CalcColGrid;
  auto defined = [&](const std::string& Name) {
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
      if (g->Cells(ccName, r) == Name) return true;
    return false;
  };
  struct Row {
    std::string Caption;
    TButton* TColCalcDlgForm::*Button;
    int Operator; // the operator button's index, or -1
    std::function<void(TColCalcDlgForm*)> Check;
  };
  std::vector<Row> rows;
  const char* const ops[] = {"+", "-", "*", "/", "^", "(", ")"};
  for (int i = 0; i < 7; ++i)
    rows.push_back({ops[i], nullptr, i, [op = std::string(ops[i])](TColCalcDlgForm* d) {
                      EXPECT_EQ(d->ExpressionEdit->Text(), "FN" + op);
                      EXPECT_EQ(d->ExpressionEdit->SelStart(), 3);
                    }});
  rows.push_back({"OK", &TColCalcDlgForm::OKBtn, -1,
                  [](TColCalcDlgForm* d) { EXPECT_EQ(d->ModalResult(), mrOk); }});
  rows.push_back({"Cancel", &TColCalcDlgForm::CancelBtn, -1,
                  [](TColCalcDlgForm* d) { EXPECT_EQ(d->ModalResult(), mrCancel); }});
  std::vector<std::string> named = {"Help"};
  for (const Row& row : rows)
    named.push_back(row.Caption);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Caption);
    const std::string name = "C_" + std::to_string(&row - rows.data());
    bool shown = false;
    zol::QueueModalAction([&](TCustomForm* form) {
      auto* d = dynamic_cast<TColCalcDlgForm*>(form);
      ASSERT_NE(d, nullptr);
      shown = true;
      if (&row == rows.data()) {
        EXPECT_TRUE(EveryPathNamed(TCaptionFinder(d).ButtonsAndItemsOnEveryPage(), named));
      }
      d->NewNameEdit->SetText(name);
      TButton* b = row.Operator >= 0 ? d->OperatorButtons[row.Operator] : d->*row.Button;
      EXPECT_TRUE(TCaptionFinder(d).FireOn(b, row.Caption));
      row.Check(d);
      if (d->ModalResult() == mrNone) zol::ClickControl(d->CancelBtn);
    });
    // The table's pop-up item that calls this is a row of the table's own
    // reach test.
    table->OnAddCalcColumn();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(zol::ModalActionQueued());
    EXPECT_EQ(defined(name), row.Caption == "OK");
  }
  zol::ClearModalActions();
}

} // namespace

TEST(OutputViewsClose, ClosingTheWindowFinishesTheViews) {
  zol::test::TempDir tmp;
  DialogScope dialogs;
  TSettingsStoreHolder stores;
  TRunsTestModel t;
  TModelform* m = t.Model;
  // As the main window makes a model window.
  m->FormCreate(m);
  AttachOutputViews(*m);
  TOutpTableFrame* table = m->OutpTableFrame;
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->GridColstream, nullptr);
  TCloseAction action = caNone;
  ASSERT_TRUE(m->OnClose);
  m->OnClose(m, action);
  EXPECT_EQ(action, caFree); // the window's own handler ran too
  EXPECT_EQ(table->GridColstream, nullptr);
}
