// The row editor on the sample project: a row of the transient case's
// conditions table edited headless, and the row as edited after the project
// is saved and opened again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "shell/MainFrm.h"
#include "source/controls/FlyConModel.h"
#include "source/controls/TransFlyConEdit.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "vcl/TimeSeriesGrid.h"

using namespace zol::test;

namespace {

TModelFlyCon* FlyCon(TModelform* m) {
  return dynamic_cast<TModelFlyCon*>(m->FlightConditions);
}

// Focuses and loads the node with that ID as a person picking it would.
bool LoadNode(TModelform* m, const std::string& ID) {
  for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
    if (n->Element.AttributeByName("ID") == ID) {
      bool aborted = false;
      if (!m->LoadModelDataFromTreeNode(n, aborted, nullptr, true, {}, "")) return false;
      m->XmlTree()->FocusedNode = n;
      return true;
    }
  return false;
}

TEST(TransFlyConEditSample, AnEditedRowOfTheSampleSurvivesSaveAndReopen) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  const std::string file = dir.File("turbojet.mxl");
  WriteFileBytes(file, ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
  CreateTransFlyConEditForm(nullptr);
  struct TFree {
    ~TFree() { FreeTransFlyConEditForm(); }
  } freeEditor;

  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  TModelform* m = main->OpenProject(file, false, false);
  ASSERT_TRUE(m && FlyCon(m)) << AllMessages();
  ASSERT_TRUE(LoadNode(m, "Fuel step")) << AllMessages();
  // A second row after the first (a one-row table is the off-design
  // conditions, which the form writes into it), edited in the dialog.
  TTimeSeriesGrid* g = FlyCon(m)->TransGrid;
  ASSERT_EQ(g->RowCount(), 2);
  g->SetRowCount(3);
  for (int c = 0; c < FlyConTableColCount; ++c)
    g->SetCells(c, 2, g->Cells(c, 1));
  g->SetDValues(fcTime, 2, 1);
  g->SetRow(2);
  g->SetCol(fcZp);
  zol::QueueModalAction([](TCustomForm*) {
    TTransFlyConEditForm* d = TransFlyConEditForm;
    d->TrAtmosModelType->SetItemIndex(atISAplusC);
    d->Zptr->SetValue(2000);
    d->Dtstr->SetValue(5);
    d->Machtr->SetValue(0.4);
    d->OKbtn->Click();
  });
  FlyCon(m)->EditTransRow();
  EXPECT_EQ(g->Cells(fcType, 2), "ISA+C");
  const double Tt = double(g->DValues(fcTt, 2)), Pt = double(g->DValues(fcPt, 2));
  EXPECT_NEAR(double(g->DValues(fcTs, 2)), 288.15 - 0.0065 * 2000 + 5, 1e-6);
  EXPECT_NEAR(Tt, double(g->DValues(fcTs, 2)) * (1 + 0.2 * 0.16), 1e-3);
  ASSERT_TRUE(m->SaveNodeData()) << AllMessages();
  ASSERT_TRUE(m->SaveProject(false)) << AllMessages();

  std::unique_ptr<TMainFrm> again{new TMainFrm(nullptr)};
  TModelform* r = again->OpenProject(file, false, false);
  ASSERT_TRUE(r && FlyCon(r)) << AllMessages();
  ASSERT_TRUE(LoadNode(r, "Fuel step")) << AllMessages();
  TTimeSeriesGrid* h = FlyCon(r)->TransGrid;
  ASSERT_EQ(h->RowCount(), 3);
  EXPECT_EQ(h->Cells(fcType, 2), "ISA+C");
  EXPECT_DOUBLE_EQ(double(h->DValues(fcZp, 2)), 2000);
  EXPECT_DOUBLE_EQ(double(h->DValues(fcdTs, 2)), 5);
  EXPECT_DOUBLE_EQ(double(h->DValues(fcMach, 2)), 0.4);
  EXPECT_NEAR(double(h->DValues(fcTt, 2)), Tt, 1e-6 * Tt);
  EXPECT_NEAR(double(h->DValues(fcPt, 2)), Pt, 1e-6 * Pt);
}

} // namespace
