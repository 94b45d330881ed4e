// The output table's graph frame: field lists, picks into curve definitions,
// legend placement and the marker texts from curve and group numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "graphs/GrfSets.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/DataSource.h"
#include "platform/Forms.h"
#include "source/options/QZReg.h"
#include "vcl/NumFlds.h"

namespace {

// Builds a frame on a real form and points its graph at an in-memory table. The form is the
// frame's owner, so the raw frame pointer is valid only until host is reset; table and source are
// members and outlive both.
class XYGraphFrameTest : public testing::Test {
protected:
  void SetUp() override {
    zol::ClearDialogChoices();
    stores = std::make_unique<TSettingsStoreHolder>();
    host.reset(new TForm(nullptr));
    host->SetBounds(0, 0, 700, 500);
    frame = NewComponent<TXYGraphFrame>(host.get());
    frame->SetParent(host.get());
    frame->InitializeGraphFrame(nullptr);
    frame->Graph->SetDataSource(&source);
    // ID and CASENAME are there to be left out: the lists the first test expects hold only the
    // other five fields, so even a 64-bit integer field is not offered.
    table.AddField("ID", ftLargeint);
    table.AddField("CASENAME", ftString, 40);
    table.AddField("POINTTIME", ftSingle);
    table.AddField("IDCURVE", ftInteger);
    table.AddField("IDGROUP", ftInteger);
    table.AddField("Point", ftSmallint);
    table.AddField("FN", ftFloat);
    table.Open();
    source.SetDataSet(&table);
  }
  void TearDown() override {
    // The frame must be finalized while it still exists, because resetting host destroys it with
    // the form. The settings stores were created first and so go last.
    frame->FinalizeGraphFrame();
    host.reset();
    stores.reset();
    zol::ClearDialogChoices();
  }
  void Row(int64_t curve, int64_t group, double time) {
    table.Append();
    table.FieldByName("IDCURVE").SetAsInteger(curve);
    table.FieldByName("IDGROUP").SetAsInteger(group);
    table.FieldByName("POINTTIME").SetAsFloat(time);
    table.Post();
  }
  std::string Items(TComboBox* b) { return b->Items()->CommaText(); }
  TGraphSetsForm* Dialog() { return frame->GraphSetsForm; }

  zol::test::DialogScope dialogs;
  std::unique_ptr<TSettingsStoreHolder> stores;
  std::unique_ptr<TForm> host;
  TXYGraphFrame* frame = nullptr;
  TDBMemTable table;
  TDataSource source;
};

TEST_F(XYGraphFrameTest, OffersNumericFieldsOnlyAndFallsBackForMissingPicks) {
  Dialog()->X.name->SetText("GONE");
  frame->ResetFieldComboBoxes(&source);
  // X has no None entry, while the Y and Z lists have one. The order ignores case: Point comes
  // before POINTTIME, which a plain byte comparison would reverse.
  EXPECT_EQ(Items(frame->Xname), "FN,IDCURVE,IDGROUP,Point,POINTTIME");
  for (TComboBox* b : {frame->Yname[0], frame->Yname[3], frame->Zname, frame->Z2name})
    EXPECT_EQ(Items(b), "FN,IDCURVE,IDGROUP,None,Point,POINTTIME");
  EXPECT_EQ(frame->Xname->Text(), "Point");
  EXPECT_EQ(frame->Yname[0]->Text(), "None");
  // The dialog takes the lists and picks back.
  EXPECT_EQ(Dialog()->X.name->Text(), "Point");
  // Five numeric fields plus None.
  EXPECT_EQ(Dialog()->Y[1].name->Items()->Count(), 6);

  frame->SetItemIndices("GONE", "FN", "", "", "", "", "");
  EXPECT_EQ(frame->Xname->Text(), "Point");
  // Without a field called Point the fallback for X is the head of the sorted list, so B is added
  // first to tell sorted order from field order.
  TDBMemTable plain;
  plain.AddField("B", ftFloat);
  plain.AddField("A", ftFloat);
  plain.Open();
  TDataSource ps;
  ps.SetDataSet(&plain);
  frame->ResetFieldComboBoxes(&ps);
  EXPECT_EQ(frame->Xname->Text(), "A"); // the first in sorted order
}

TEST_F(XYGraphFrameTest, PicksBecomeQuotedCurveDefinitionsAndNoneEmptiesOne) {
  frame->ResetFieldComboBoxes(&source);
  frame->Graph->SetLinenames(5, "X Y");
  frame->SetItemIndices("POINTTIME", "FN", "Point", "None", "None", "IDGROUP", "");
  // Xname is the sender, yet the definitions of all the Y pickers are expected to be up to date
  // afterwards.
  frame->NamesChanged(frame->Xname);
  // A definition is X, Y, Z and Z2, each in quotes, with an empty pair for a pick that is not set.
  // A Y of None gives no definition at all, as for curve 3.
  EXPECT_EQ(frame->Graph->Linenames(1), "\"POINTTIME\" \"FN\" \"IDGROUP\" \"\"");
  EXPECT_EQ(frame->Graph->Linenames(2), "\"POINTTIME\" \"Point\" \"IDGROUP\" \"\"");
  EXPECT_EQ(frame->Graph->Linenames(3), "");
  EXPECT_EQ(frame->Graph->Linenames(5), "X Y"); // beyond the four pickers
  // No model window: the legend formats stay as designed.
  EXPECT_EQ(frame->Graph->Zformat(), "#0.###");

  // The two keys reach the combo box by different events, a key code in OnKeyDown and a character
  // in OnKeyPress, so each handler is run once. The picks are set again each round because the
  // round before cleared the second Y.
  for (bool byDelete : {true, false}) {
    frame->SetItemIndices("POINTTIME", "FN", "Point", "None", "None", "", "");
    frame->NamesChanged(frame->Xname);
    ASSERT_NE(frame->Graph->Linenames(2), "");
    if (byDelete) {
      uint16_t key = 46;
      frame->Yname[1]->OnKeyDown(frame->Yname[1], key, {});
    } else {
      char32_t key = 8;
      frame->Yname[1]->OnKeyPress(frame->Yname[1], key);
    }
    EXPECT_EQ(frame->Yname[1]->Text(), "None");
    EXPECT_EQ(frame->Graph->Linenames(2), "") << byDelete;
    EXPECT_EQ(frame->Graph->Linenames(1), "\"POINTTIME\" \"FN\" \"\" \"\"");
    // The dialog's Y[1] pairs with Yname[1]; the first Y still holds FN, so None can only come
    // from the cleared picker.
    EXPECT_EQ(Dialog()->Y[1].name->Text(), "None");
  }
}

TEST_F(XYGraphFrameTest, LegendBelowOnlyForTwoCurvesInOneGraph) {
  frame->ResetFieldComboBoxes(&source);
  const struct {
    bool Single;
    const char* Y2;
    TLegOption Leg;
  } cases[] = {{true, "None", loNone}, {true, "Point", loBelow}, {false, "Point", loNone}};
  for (const auto& c : cases) {
    frame->AllCurvesInSingleGraphAction->SetChecked(c.Single);
    frame->AllCurvesInSingleGraphExecute(nullptr);
    EXPECT_EQ(Dialog()->AllCurvesInSingleGraphCheckFld->Checked(), c.Single);
    frame->SetItemIndices("POINTTIME", "FN", c.Y2, "None", "None", "", "");
    frame->NamesChanged(frame->Xname);
    // Nothing is painted here, so the handler is called directly before the legend option is read.
    frame->GraphBeforePaint(nullptr);
    EXPECT_EQ(frame->Graph->LegOption(), c.Leg) << c.Single << c.Y2;
    EXPECT_EQ(frame->Graph->MultiGraph(), !c.Single);
  }
  frame->CarpetAction->SetChecked(true);
  frame->CarpetExecute(nullptr);
  EXPECT_TRUE(frame->Graph->Carpet());
  EXPECT_TRUE(Dialog()->CarpetLinesCBox->Checked());
}

TEST_F(XYGraphFrameTest, MarkersShowCurveAndGroupNumbers) {
  Row(3, 2, 1.25);
  table.First();
  std::string s = "$";
  frame->GraphDrawSymbol(nullptr, &table, s);
  EXPECT_EQ(s, "3 (2)");
  // Only the "$" marker is replaced by the numbers; another symbol passes through unchanged.
  s = "*";
  frame->GraphDrawSymbol(nullptr, &table, s);
  EXPECT_EQ(s, "*");

  Dialog()->DataSetRadioBtnFld->SetChecked(true);
  // Row values are curve 3 and group 2, and the incoming id is 7. Option 0 keeps the id, 1 gives
  // the curve, 2 adds the group and 3 fills in the custom text. In the last case the lower-case
  // "$c$" is found, and then "$C$" is replaced along with it.
  const struct {
    int Option;
    const char* Custom;
    const char* Expected;
  } cases[] = {
      {0, "", "7"},
      {1, "", "3"},
      {2, "", "3 (2)"},
      {3, "C$c$-G$g$", "C3-G2"},
      {3, "C$C$-G", "C$C$-G"}, // the curve placeholder is searched case-sensitively
      {3, "$c$/$C$", "3/3"},
  };
  for (const auto& c : cases) {
    Dialog()->DataSetOPtionsRadioGrpFld->SetItemIndex(c.Option);
    Dialog()->CustomMarkerStringFld->SetText(c.Custom);
    std::string id = "7";
    frame->GraphGetCurveID(nullptr, &table, id);
    EXPECT_EQ(id, c.Expected) << c.Option << " " << c.Custom;
  }
  // With the curve button checked the id stays 7, although the custom option of the last case is
  // still selected.
  Dialog()->CurveRadioBtnFld->SetChecked(true);
  std::string id = "7";
  frame->GraphGetCurveID(nullptr, &table, id);
  EXPECT_EQ(id, "7");
}

} // namespace
