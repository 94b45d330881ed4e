// The convergence monitor: rows from the registered states and errors, values
// after every refresh, and the bars drawn into the grid's canvas.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ActnList.h"
#include "platform/Graphics.h"
#include "source/options/QZReg.h"
#include "source/model/ConvergenceForm.h"
#include "tests/common/CaptionFinder.h"
#include "tests/common/TestSupport.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The solver data the monitor reads: two errors and two states.
struct SolverData {
  Dvector State, Error;
  TStateTexts StateCompID, StateDescription, ErrorCompID, ErrorDescription;
  int32_t Nstates = 2, Nerrors = 2;
  double Acrcy = 0.001;
  TConvergenceData View() const {
    TConvergenceData d;
    d.Nstates = Nstates;
    d.Nerrors = Nerrors;
    d.State = &State;
    d.Error = &Error;
    d.StateCompID = &StateCompID;
    d.StateDescription = &StateDescription;
    d.ErrorCompID = &ErrorCompID;
    d.ErrorDescription = &ErrorDescription;
    d.Acrcy = Acrcy;
    d.pvr = 0.25;
    d.pvr_oscil = 1;
    d.TransTime = 1.5;
    d.dt = 0.05;
    d.HighDetail = false;
    d.StatusText = "Iteration: 3 steps;  0 Broyden;  1 Jac.Inv.";
    return d;
  }
};

class ConvergenceMonitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    data.ErrorCompID[1] = "Comp1";
    data.ErrorDescription[1] = "Flow error";
    data.ErrorCompID[2] = "Turb";
    data.ErrorDescription[2] = "Power balance";
    data.StateCompID[1] = "Comp1";
    data.StateDescription[1] = "Corrected flow";
    data.StateCompID[2] = "Turb";
    data.StateDescription[2] = "Speed";
    if (!Reg) store = std::make_unique<TSettingsStoreHolder>(nullptr);
    Reg->WriteFloat("CM_ErrorRange", 0.01);
    Reg->WriteFloat("CM_StateRange", 1.4);
    form.reset(NewComponent<TConvergenceForm>(nullptr));
    form->OnGetData = [this] { return data.View(); };
    form->ConvergenceGrid->SetColWidths(TConvergenceForm::colMinus, 100);
    form->ConvergenceGrid->SetColWidths(TConvergenceForm::colPlus, 100);
  }

  // The grid painted into an image; pixel coordinates relative to the left
  // edge of the "+" column in the middle of data row ARow.
  struct Painted {
    std::unique_ptr<TBitmap> bmp;
    int32_t plusLeft = 0;
    int32_t y = 0;
    TColor At(int32_t dx) { return bmp->Canvas()->Pixel(plusLeft + dx, y); }
  };
  Painted Paint(int32_t ARow) {
    Painted p;
    TStringGrid* g = form->ConvergenceGrid;
    g->SetBounds(0, 0, 700, 200);
    g->SetCol(TConvergenceForm::colDescription); // no focus rectangle on the bars
    TRect r = g->CellRect(TConvergenceForm::colPlus, ARow);
    p.plusLeft = r.Left;
    p.y = (r.Top + r.Bottom) / 2;
    p.bmp = g->PaintToBitmap();
    return p;
  }

  std::unique_ptr<TSettingsStoreHolder> store;
  SolverData data;
  std::unique_ptr<TConvergenceForm> form;
};

TEST_F(ConvergenceMonitorTest, RowsListErrorsThenStatesWithTheirComponents) {
  form->ResetGrid();
  TStringGrid* g = form->ConvergenceGrid;
  ASSERT_EQ(g->RowCount(), 5);
  const char* rows[][3] = {{"1", "Comp1", "Flow error"},
                           {"2", "Turb", "Power balance"},
                           {"1", "Comp1", "Corrected flow"},
                           {"2", "Turb", "Speed"}};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(g->Cells(TConvergenceForm::colNr, r), rows[r - 1][0]);
    EXPECT_EQ(g->Cells(TConvergenceForm::colComponent, r), rows[r - 1][1]);
    EXPECT_EQ(g->Cells(TConvergenceForm::colDescription, r), rows[r - 1][2]);
  }
  EXPECT_EQ(form->Label1->Caption(), "0.001");
  EXPECT_EQ(g->ColWidths(TConvergenceForm::colPlus), g->ColWidths(TConvergenceForm::colMinus));

  // Without states and errors the grid keeps one empty data row.
  data.Nstates = data.Nerrors = 0;
  form->ResetGrid();
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(TConvergenceForm::colComponent, 1), "");
}

TEST_F(ConvergenceMonitorTest, ShowConvergenceFillsValuesOnlyWhileVisible) {
  data.Error[1] = 0.0005;
  data.Error[2] = -0.02;
  data.State[1] = 1.0;
  data.State[2] = 0.95;
  form->ResetGrid();
  form->ShowConvergence();
  EXPECT_EQ(form->ConvergenceGrid->Cells(TConvergenceForm::colValue, 1), "");

  form->Show(); // showing rebuilds and refreshes
  TStringGrid* g = form->ConvergenceGrid;
  EXPECT_EQ(g->Cells(TConvergenceForm::colValue, 1), "+5.000E-04");
  EXPECT_EQ(g->Cells(TConvergenceForm::colValue, 2), "-2.000E-02");
  EXPECT_EQ(g->Cells(TConvergenceForm::colValue, 3), "+1.000E+00");
  EXPECT_EQ(g->Cells(TConvergenceForm::colValue, 4), "+9.500E-01");
  EXPECT_EQ(form->StaticText1->Caption(), "0.250000");
  EXPECT_EQ(form->StaticText2->Caption(), "1.000000");
  EXPECT_EQ(form->TimeStaticText->Caption(), "1.5");
  EXPECT_EQ(form->TimeStepStaticText->Caption(), "0.050000");
  EXPECT_EQ(form->DetailStaticText->Caption(), "Low");
  EXPECT_EQ(form->StatusBar1->SimpleText(), "Iteration: 3 steps;  0 Broyden;  1 Jac.Inv.");
}

// With W = 100 and error range 0.01, the accuracy 0.001 marks a = 10 pixels.
TEST_F(ConvergenceMonitorTest, ErrorBarsAreGreenWithinTheAccuracyAndRedBeyond) {
  struct Case {
    double error;
    int32_t inside;  // a pixel expected green
    int32_t outside; // a pixel expected red (0: none)
  } cases[] = {
      {0.0005, 3, 0},    // half the accuracy: green 5 pixels, no red
      {0.002, 8, 15},    // twice the accuracy: green to the mark, red beyond
      {-0.002, -8, -15}, // to the left into the "-" column
  };
  form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    data.Error[1] = c.error;
    form->ShowConvergence();
    Painted p = Paint(1);
    EXPECT_EQ(p.At(c.inside), clGreen);
    if (c.outside) {
      EXPECT_EQ(p.At(c.outside), clRed);
    }
  }
  // Half the accuracy ends at a/2 = 5 pixels.
  data.Error[1] = 0.0005;
  form->ShowConvergence();
  Painted p = Paint(1);
  EXPECT_EQ(p.At(4), clGreen);
  EXPECT_NE(p.At(6), clGreen);
  EXPECT_EQ(p.At(10), clRed); // the +Acrcy mark
}

TEST_F(ConvergenceMonitorTest, StateBarsSpanBothColumnsForTheFullRange) {
  form->Show();
  data.State[1] = 1.4;
  data.State[2] = 0.7;
  form->ShowConvergence();
  Painted full = Paint(3);
  EXPECT_EQ(full.At(-95), clBlue);
  EXPECT_EQ(full.At(-1), clBlue); // the grid line between the columns is covered
  EXPECT_EQ(full.At(95), clBlue);
  Painted half = Paint(4);
  EXPECT_EQ(half.At(-60), clBlue);
  EXPECT_NE(half.At(10), clBlue);
}

TEST_F(ConvergenceMonitorTest, ValuesThatAreNoNumberDrawNoBar) {
  form->Show();
  data.Error[1] = NaN;
  data.State[1] = std::numeric_limits<double>::infinity();
  form->ShowConvergence();
  Painted e = Paint(1);
  EXPECT_NE(e.At(2), clGreen);
  EXPECT_NE(e.At(2), clRed);
  Painted s = Paint(3);
  EXPECT_NE(s.At(-50), clBlue);
}

TEST_F(ConvergenceMonitorTest, RangesAreKeptInTheSettingsStore) {
  form->CM_ErrorRange->SetValue(0.05);
  form->CM_StateRange->SetValue(2);
  zol::ClickControl(form->ApplyBtn);
  EXPECT_DOUBLE_EQ(Reg->ReadFloat("CM_ErrorRange", 0), 0.05);
  EXPECT_DOUBLE_EQ(Reg->ReadFloat("CM_StateRange", 0), 2);
  std::unique_ptr<TConvergenceForm> next(NewComponent<TConvergenceForm>(nullptr));
  EXPECT_DOUBLE_EQ(static_cast<double>(next->CM_ErrorRange->Value()), 0.05);
  EXPECT_DOUBLE_EQ(static_cast<double>(next->CM_StateRange->Value()), 2);
  // A range of 0 draws with the default range.
  form->CM_ErrorRange->SetValue(0);
  EXPECT_DOUBLE_EQ(form->ErrorRange(), 0.01);
}

TEST_F(ConvergenceMonitorTest, ClosingUnchecksTheModelsActionAndWritesTheRanges) {
  auto action = std::make_unique<TAction>(nullptr);
  action->SetChecked(true);
  form->SetShowAction(action.get());
  form->Show();
  form->CM_StateRange->SetValue(3);
  zol::ClickControl(form->OKbtn);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(action->Checked());
  EXPECT_DOUBLE_EQ(Reg->ReadFloat("CM_StateRange", 0), 3);
}

TEST_F(ConvergenceMonitorTest, TheMonitorCanBeSavedAsAPicture) {
  zol::test::TempDir dir;
  data.Error[1] = 0.002;
  data.State[1] = 1.0;
  form->Show();
  form->PaintToPngFile(dir.File("monitor.png"));
  TPicture pic;
  pic.LoadFromFile(dir.File("monitor.png"));
  EXPECT_EQ(pic.Width(), form->Width());
}

} // namespace

namespace {

// What a user can press on the monitor, found by its caption, one effect
// each; "&Help" is left out with the help files (see the README), and
// nothing else is offered.
TEST_F(ConvergenceMonitorTest, EveryButtonIsFoundByItsCaptionAndPressed) {
  auto action = std::make_unique<TAction>(nullptr);
  action->SetChecked(true);
  form->SetShowAction(action.get());
  bool report = false;
  form->OnShowStatesAndErrors = [&] { report = true; };
  form->Show();
  zol::test::TCaptionFinder finder(form.get());
  const std::vector<std::string> named = {"TopPanel > &Apply", "TopPanel > &States and Errors",
                                          "BottomButtonsPanel > OK", "BottomButtonsPanel > Cancel",
                                          "BottomButtonsPanel > &Help"};
  EXPECT_TRUE(zol::test::EveryPathNamed(finder.ButtonsAndItemsOnEveryPage(), named));
  form->CM_ErrorRange->SetValue(0.04);
  ASSERT_TRUE(finder.FireOn(form->ApplyBtn, "&Apply"));
  EXPECT_DOUBLE_EQ(Reg->ReadFloat("CM_ErrorRange", 0), 0.04);
  ASSERT_TRUE(finder.FireOn(form->StatesErrorsBtn, "&States and Errors"));
  EXPECT_TRUE(report);
  ASSERT_TRUE(finder.FireOn(form->OKbtn, "OK"));
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(action->Checked());
  form->Show();
  ASSERT_TRUE(finder.FireOn(form->Cancelbtn, "Cancel"));
  EXPECT_EQ(form->ModalResult(), mrCancel);
}

} // namespace
