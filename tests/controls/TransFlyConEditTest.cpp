// The row editor of the conditions table, opened by the conditions form on
// its current row and acted on headless as a person would: the row's
// conditions completed by the standard atmosphere and written back on OK,
// left alone on Cancel, the enabling by model and speed type, the caption
// and the units of the conditions form.
#include "CaptionFinder.h"
#include "FlyConTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "source/controls/TransFlyConEdit.h"

namespace flycon_test {
namespace {

struct TransFlyConEditTest : FlyConFixture {
  void SetUp() override {
    model->CaseType = ctpTransient;
    f->InitializeControlStates();
    CreateTransFlyConEditForm(nullptr);
    ASSERT_TRUE(TransFlyConEditForm);
  }
  void TearDown() override { FreeTransFlyConEditForm(); }

  TTransFlyConEditForm* e() { return TransFlyConEditForm; }
  // Row 1: time 0.5, the given conditions and type text.
  void Row(const char* Type, double Zp, double dTs, double Ps, double Ts, double Mach) {
    TTimeSeriesGrid* g = f->TransGrid;
    g->SetDValues(fcTime, 1, 0.5);
    g->SetDValues(fcZp, 1, Zp);
    g->SetDValues(fcdTs, 1, dTs);
    g->SetDValues(fcPs, 1, Ps);
    g->SetDValues(fcTs, 1, Ts);
    g->SetDValues(fcMach, 1, Mach);
    g->SetCells(fcType, 1, Type);
  }
  // Opens the editor on row 1 as "&Edit" does, acting on it with Act.
  void Edit(const std::function<void(TTransFlyConEditForm*)>& Act) {
    f->TransGrid->SetRow(1);
    f->TransGrid->SetCol(fcZp);
    bool acted = false;
    zol::QueueModalAction([&](TCustomForm* Form) {
      ASSERT_EQ(Form, e());
      acted = true;
      Act(e());
    });
    f->EditTransRow();
    EXPECT_TRUE(acted);
    zol::ClearModalActions();
  }
  double Cell(int Col) { return double(f->TransGrid->DValues(Col, 1)); }
  std::vector<std::string> Cells() {
    std::vector<std::string> c;
    for (int col = 0; col < FlyConTableColCount; ++col)
      c.push_back(f->TransGrid->Cells(col, 1));
    return c;
  }
  // Types Text into the field as a person does: focused, typed, left later.
  static void Type(TNumFld* Fld, const std::string& Text) {
    Fld->SetFocus();
    Fld->SetText(Text);
  }
};

TEST_F(TransFlyConEditTest, ACustomRowIsCompletedFromItsStaticConditionsOnOK) {
  Row("Custom", 1000, 0, 50000, 250, 0.5);
  Edit([&](TTransFlyConEditForm* d) {
    EXPECT_EQ(d->Caption(), "Transient Flight Condition Input at : 0.5 [sec]");
    EXPECT_EQ(d->TrAtmosModelType->ItemIndex(), atCustom);
    EXPECT_TRUE(d->Pstr->Enabled() && d->Tstr->Enabled());
    EXPECT_FALSE(d->Zptr->Enabled() || d->Dtstr->Enabled());
    EXPECT_EQ(d->TrSpeedType->ItemIndex(), skMach);
    EXPECT_TRUE(d->Machtr->Enabled());
    EXPECT_FALSE(d->Vttr->Enabled() || d->Vctr->Enabled());
    d->OKbtn->Click();
  });
  EXPECT_EQ(f->TransGrid->Cells(fcType, 1), "Custom");
  EXPECT_EQ(Cell(fcZp), 0);
  EXPECT_NEAR(Cell(fcRho), 0.696742, 1e-6);
  EXPECT_NEAR(Cell(fcTt), 262.5, 1e-9);
  EXPECT_NEAR(Cell(fcPt), 59310.63, 0.01);
  EXPECT_NEAR(Cell(fcMach), 0.5, 1e-12);
}

TEST_F(TransFlyConEditTest, ATypedTrueAirspeedGovernsWhenChosen) {
  Row("ISA", 6000, 0, 0, 0, 0.3);
  Edit([&](TTransFlyConEditForm* d) {
    d->TrSpeedType->SetItemIndex(skVt);
    EXPECT_TRUE(d->Vttr->Enabled());
    EXPECT_FALSE(d->Machtr->Enabled() || d->Vctr->Enabled());
    Type(d->Vttr, "200"); // still focused when OK is pressed
    d->OKbtn->Click();
  });
  EXPECT_EQ(f->TransGrid->Cells(fcType, 1), "ISA");
  const double rel = 1e-5;
  EXPECT_NEAR(Cell(fcVt), 200, 1e-9);
  EXPECT_NEAR(Cell(fcMach), 0.632007, rel * 0.632007);
  EXPECT_NEAR(Cell(fcVc), 150.497, rel * 150.497);
  EXPECT_NEAR(Cell(fcTt), 269.054, rel * 269.054);
  EXPECT_NEAR(Cell(fcPt), 61743.4, rel * 61743.4);
  EXPECT_NEAR(Cell(fcTs), 249.15, 1e-6);
}

TEST_F(TransFlyConEditTest, ApplyCompletesTheFieldsAndCancelLeavesTheRow) {
  Row("ISA+C", 2000, 10, 0, 0, 0.4);
  const std::vector<std::string> before = Cells();
  Edit([&](TTransFlyConEditForm* d) {
    EXPECT_TRUE(d->Dtstr->Enabled());
    EXPECT_EQ(double(d->Dtstr->Value()), 10);
    Type(d->Zptr, "3000");
    d->ApplyBtn->Click();
    EXPECT_EQ(d->ModalResult(), mrNone); // Apply does not close
    EXPECT_EQ(double(d->Zptr->Value()), 3000);
    EXPECT_NEAR(double(d->Tstr->Value()), IsaT(3000) + 10, 1e-6);
    EXPECT_NEAR(double(d->Tttr->Value()), TtOf(IsaT(3000) + 10, 0.4), 1e-6);
    // Choosing ISA drops the deviation at once.
    d->TrAtmosModelType->SetItemIndex(atISA);
    EXPECT_EQ(double(d->Dtstr->Value()), 0);
    EXPECT_FALSE(d->Dtstr->Enabled());
    d->Cancelbtn->Click();
  });
  EXPECT_EQ(Cells(), before);
}

TEST_F(TransFlyConEditTest, AnUnknownRowTypeKeepsTheDialogsModelType) {
  Row("Custom", 0, 0, 90000, 280, 0.2);
  Edit([](TTransFlyConEditForm* d) { d->Cancelbtn->Click(); });
  ASSERT_EQ(e()->TrAtmosModelType->ItemIndex(), atCustom);
  Row("unknown", 0, 0, 90000, 280, 0.2);
  Edit([](TTransFlyConEditForm* d) {
    EXPECT_EQ(d->TrAtmosModelType->ItemIndex(), atCustom);
    d->OKbtn->Click();
  });
  // Written back as the dialog's type, completed as such.
  EXPECT_EQ(f->TransGrid->Cells(fcType, 1), "Custom");
  EXPECT_NEAR(Cell(fcTt), TtOf(280, 0.2), 1e-9);
}

TEST_F(TransFlyConEditTest, TheFieldsAreInTheConditionsFormsUnits) {
  f->UnitsCBoxFld->SetItemIndex(2); // imperial
  Row("ISA", 0, 0, 0, 0, 0);
  Edit([](TTransFlyConEditForm* d) {
    for (TNumFld* fld : {d->Zptr, d->Pstr, d->Tstr, d->Vttr, d->Vctr})
      EXPECT_EQ(fld->UnitSystem(), usImperial) << fld->Name();
    EXPECT_EQ(d->TrSpeedType->Items()->Get(skVt), "Vt [ft/s]");
    EXPECT_EQ(d->TrSpeedType->Items()->Get(skVc), "Vc [ft/s]");
    d->Cancelbtn->Click();
  });
}

TEST_F(TransFlyConEditTest, WithoutTheEditorNothingOpens) {
  FreeTransFlyConEditForm();
  Row("ISA", 0, 0, 0, 0, 0);
  const std::vector<std::string> before = Cells();
  f->TransGrid->SetRow(1);
  f->TransGrid->SetCol(fcZp);
  f->EditTransRow();
  EXPECT_EQ(Cells(), before);
}

// The editor opened as a user opens it, by a double click on a cell of the
// row, and answered by its buttons: "Apply" completes the fields and keeps
// the dialog open, "OK" writes the row, "Cancel" leaves it; no other button
// but help is offered.
TEST_F(TransFlyConEditTest, ADoubleClickOpensTheEditorWhoseButtonsDoTheirWork) {
  const struct {
    const char* Caption;
    TButton* TTransFlyConEditForm::*Button;
    double Zp; // the row's altitude afterwards
  } rows[] = {{"BottomButtonsPanel > Apply", &TTransFlyConEditForm::ApplyBtn, 1000},
              {"BottomButtonsPanel > OK", &TTransFlyConEditForm::OKbtn, 3000},
              {"BottomButtonsPanel > Cancel", &TTransFlyConEditForm::Cancelbtn, 1000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption);
    Row("ISA", 1000, 0, 0, 0, 0.4);
    f->TransGrid->SetRow(1);
    f->TransGrid->SetCol(fcZp);
    bool acted = false;
    zol::QueueModalAction([&](TCustomForm*) {
      acted = true;
      // The three are all the editor offers, but for "&Help" (no help file).
      EXPECT_TRUE(
          zol::test::EveryPathNamed(zol::test::TCaptionFinder(e()).ButtonsAndItemsOnEveryPage(),
                                    {"BottomButtonsPanel > Apply", "BottomButtonsPanel > OK",
                                     "BottomButtonsPanel > Cancel", "BottomButtonsPanel > &Help"}));
      Type(e()->Zptr, "3000");
      ASSERT_TRUE(zol::test::TCaptionFinder(e()).FireOn(e()->*r.Button, r.Caption));
      if (std::string(r.Caption) == "BottomButtonsPanel > Apply") {
        // Completed and still open: Cancel then leaves the row.
        EXPECT_EQ(e()->ModalResult(), mrNone);
        EXPECT_NEAR(double(e()->Tstr->Value()), IsaT(3000), 1e-6);
        ASSERT_TRUE(zol::test::TCaptionFinder(e()).FireOn(e()->Cancelbtn, "Cancel"));
      }
    });
    zol::test::ShowPagesOf(f->TransGrid);
    ASSERT_TRUE(DoubleClickCell(f->TransGrid, fcZp, 1));
    EXPECT_TRUE(acted);
    zol::ClearModalActions();
    EXPECT_EQ(Cell(fcZp), r.Zp);
  }
}

} // namespace
} // namespace flycon_test
