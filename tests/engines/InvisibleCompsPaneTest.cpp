// The model window's pane of what the diagram does not show, on whole
// engines: the shafts of the sample turbojet, and the bleeds of the engine
// built in code with compressor bleeds and a turbine cooling flow, whose
// renumbering must leave the design point as it was.
#include <gtest/gtest.h>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "platform/ListView.h"
#include "source/components/Duct.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelBuilder.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/options/IterOptions.h"
#include "vcl/NumGrid.h"

using namespace zol::test;

namespace {

using TRow = std::vector<std::string>;

// Every row of a tree as its shown texts, the image index first.
std::vector<TRow> Shown(const TInvisibleCompsFrame& Pane, bool Bleeds) {
  std::vector<TRow> out;
  const TInvisibleCompsFrame::TTree& tree = Bleeds ? Pane.BleedsXmlTree : Pane.ShaftsXMLTree;
  for (const TInvisibleCompsFrame::TTreeNode* n : tree.Rows()) {
    TRow row{IntToStr(Bleeds ? Pane.BleedsXmlTreeGetImageIndex(*n)
                             : Pane.ShaftsXMLTreeGetImageIndex(*n))};
    for (int32_t c = 0; c < static_cast<int32_t>(tree.Columns.size()); ++c)
      row.push_back(Bleeds ? Pane.BleedsXmlTreeGetText(*n, c) : Pane.ShaftsXMLTreeGetText(*n, c));
    out.push_back(row);
  }
  return out;
}

} // namespace

TEST(InvisibleCompsPane, TheSampleTurbojetShowsItsShaftAfterLoading) {
  DialogScope dialogs;
  TNozzleTestModel w;
  w.Model->ProjectXmlDoc.LoadFromFile(DataFile("../../examples/turbojet.mxl"));
  w.Model->RegenerateXmlTree();
  TXmlTreeNode* base = nullptr;
  for (TXmlTreeNode* n : w.Model->XmlTree()->AllNodes())
    if (n->Element.AttributeByName("ID") == "Base configuration") base = n;
  ASSERT_TRUE(base);
  bool aborted = false;
  ASSERT_TRUE(w.Model->LoadModelDataFromTreeNode(base, aborted, nullptr, true, {}, ""));
  // Loading the node refreshed the pane: the combustor's own shaft field
  // is no turbomachine's, and the sample has no bleeds.
  TInvisibleCompsFrame* pane = w.Model->InvisibleCompsFrame();
  EXPECT_EQ(Shown(*pane, false), (std::vector<TRow>{{"1", "Shaft", "1"},
                                                    {"2", "Compressor", "Compressor"},
                                                    {"2", "Turbine", "Turbine"}}));
  EXPECT_TRUE(pane->BleedsXmlTree.Roots.empty());
  EXPECT_EQ(pane->ModelShaftsXmlDoc->Root().Name(), "ShaftsInfo");
  EXPECT_EQ(pane->ModelBleedsXmlDoc->Root().Name(), "BleedsInfo");
  // The output list's action shows the pane.
  EXPECT_EQ(w.Model->ListInVisCompsAction->Caption(), "Show Invisible Components");
  w.Model->ListInVisCompsAction->Execute();
  EXPECT_TRUE(pane->Visible);
}

TEST(InvisibleCompsPane, ComponentsWithoutAShaftGatherUnderOneNotSetShaft) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  TInvisibleCompsFrame* pane = e.Model->InvisibleCompsFrame();
  struct Case {
    const char *comp, *turb;
    std::vector<TRow> rows;
  };
  const Case cases[] = {
      {"1",
       "2",
       {{"1", "Shaft", "1"},
        {"2", "Compressor", "Compressor"},
        {"1", "Shaft", "2"},
        {"2", "Turbine", "Turbine"}}},
      {"",
       " ",
       {{"1", "Shaft", "<not set>"},
        {"2", "Compressor", "Compressor"},
        {"2", "Turbine", "Turbine"}}},
  };
  for (const Case& c : cases) {
    e.Comp->ShaftID->SetText(c.comp);
    e.Turb->ShaftID->SetText(c.turb);
    pane->ShowItems();
    EXPECT_EQ(Shown(*pane, false), c.rows) << c.comp << "/" << c.turb;
  }
}

TEST(InvisibleCompsPane, RenumberedBleedsKeepEveryCoolingFlowOnItsBleed) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.Model->IterOptions->Acrcy->SetValue(SampleAccuracy);
  // Bleeds 9 and 5 off the compressor; the turbine's rotor is cooled by 9.
  TNumGrid* bg = e.Comp->BleedsGrid;
  bg->SetRowCount(3);
  const char* bleeds[2][5] = {{"9", "Fraction constant", "0", "0.02", "1"},
                              {"5", "Fraction constant", "0", "0.01", "1"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c)
      bg->SetCells(c, r + 1, bleeds[r][c]);
  TNumGrid* cg = e.Turb->CoolingFlowsGrid;
  const char* cooling[6] = {"1", "9", "0.5", "0.5", "0.5", "0"};
  for (int c = 0; c < 6; ++c)
    cg->SetCells(c, 1, cooling[c]);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double FN = e.FN();
  const double Tt4 = e.Comb->Out1.Tt;

  TInvisibleCompsFrame* pane = e.Model->InvisibleCompsFrame();
  pane->ShowItems();
  const TRow outGroup{"6", "Bleed Outflow", "", "", "", "", ""};
  const TRow inGroup{"7", "Bleed Inflow", "", "", "", "", ""};
  auto out = [](const char* nr) {
    const bool nine = std::string(nr) == "9";
    return TRow{"2", "Compressor", nr, "Fraction constant", "0", nine ? "0.02" : "0.01", "1"};
  };
  // (the grid shows the fraction in its own format once solved)
  auto in = [](const char* nr, const char* bleed) {
    return TRow{"2", "Turbine", nr, bleed, "-", "0.5000", "-"};
  };
  // Sorted by number; the inflow shows the bleed it takes.
  EXPECT_EQ(Shown(*pane, true),
            (std::vector<TRow>{outGroup, out("5"), out("9"), inGroup, in("1", "9")}));
  // As a user reaches them: the pane shown by the output list's action, a
  // click on a column's header, the item of the list's pop-up menu.
  e.Model->ListInVisCompsAction->Execute();
  TListView* view = pane->BleedsView;
  auto header = [view](int32_t Column) {
    const TPoint p = view->HeaderPoint(Column);
    return zol::ClickControlAt(view, mbLeft, p.X, p.Y);
  };
  ASSERT_TRUE(header(0)); // by component and grid row
  EXPECT_EQ(Shown(*pane, true)[1], out("9"));
  EXPECT_EQ(view->Text(1, 1), "9"); // the list shows what the tree holds
  ASSERT_TRUE(header(3));           // nothing
  EXPECT_EQ(Shown(*pane, true)[1], out("9"));
  ASSERT_TRUE(header(1)); // by number
  EXPECT_EQ(Shown(*pane, true)[1], out("5"));

  e.Model->SetChangeStatus(false, TModelform::ctModel);
  ASSERT_TRUE(TCaptionFinder(e.Model)
                  .WithPanes(e.Model->ProjectDockingManager.get())
                  .Fire("BleedsXmlTree popup > &Renumber bleeds"));
  EXPECT_EQ(Shown(*pane, true)[1][2], "1");
  EXPECT_EQ(Shown(*pane, true)[2][2], "2");
  EXPECT_EQ(Shown(*pane, true)[4], in("1", "2"));
  // Written back: the grid keeps its rows, the cooling flow follows bleed 9.
  EXPECT_EQ(bg->Cells(bcNr, 1), "2");
  EXPECT_EQ(bg->Cells(bcNr, 2), "1");
  EXPECT_EQ(cg->Cells(ccBleed, 1), "2");
  EXPECT_TRUE(e.Model->Modified);
  pane->ShowItems();
  EXPECT_EQ(Shown(*pane, true),
            (std::vector<TRow>{outGroup,
                               TRow{"2", "Compressor", "1", "Fraction constant", "0", "0.01", "1"},
                               TRow{"2", "Compressor", "2", "Fraction constant", "0", "0.02", "1"},
                               inGroup, in("1", "2")}));
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_NEAR(e.FN(), FN, 1e-9 * FN);
  EXPECT_NEAR(e.Comb->Out1.Tt, Tt4, 1e-9 * Tt4);

  // Renumbered again, nothing changes.
  e.Model->SetChangeStatus(false, TModelform::ctModel);
  pane->miRenumberBleedsClick();
  EXPECT_FALSE(e.Model->Modified);

  // A cooling flow that takes a bleed nobody has (7) would take bleed 2
  // after a renumbering from 5 and 9: refused, grids and overview kept.
  bg->SetCells(bcNr, 1, "9");
  bg->SetCells(bcNr, 2, "5");
  cg->SetCells(ccBleed, 1, "9");
  cg->SetRowCount(3);
  const char* stray[6] = {"2", "7", "0.5", "0.5", "0.5", "0"};
  for (int c = 0; c < 6; ++c)
    cg->SetCells(c, 2, stray[c]);
  pane->ShowItems();
  const std::vector<TRow> before = Shown(*pane, true);
  zol::ClearDialogLog();
  e.Model->SetChangeStatus(false, TModelform::ctModel);
  pane->miRenumberBleedsClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Cannot renumber bleeds:\r\nTurbine takes "
                                                     "bleed nr. 7, which does not exist."});
  EXPECT_EQ(Shown(*pane, true), before);
  EXPECT_EQ(bg->Cells(bcNr, 1), "9");
  EXPECT_EQ(cg->Cells(ccBleed, 1), "9");
  EXPECT_EQ(cg->Cells(ccBleed, 2), "7");
  EXPECT_FALSE(e.Model->Modified);
}

TEST(InvisibleCompsPane, ACompressorWithoutBleedsAddsNothing) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  TInvisibleCompsFrame* pane = e.Model->InvisibleCompsFrame();
  // One row of type "None" (any case) is no bleed; a turbine without
  // cooling takes none.
  e.Comp->BleedsGrid->SetCells(bcType, 1, "NONE");
  pane->ShowItems();
  EXPECT_TRUE(pane->BleedsXmlTree.Roots.empty());
  pane->miRenumberBleedsClick();
  EXPECT_EQ(e.Comp->BleedsGrid->Cells(bcNr, 1), "1");
}

TEST(InvisibleCompsPane, RenumberedBleedsKeepEveryDuctInflowOnItsBleed) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  // Bleeds 9 and 5 off the compressor; a duct takes both, 9 in its first row.
  TNumGrid* bg = e.Comp->BleedsGrid;
  bg->SetRowCount(3);
  const char* bleeds[2][5] = {{"9", "Fraction constant", "0", "0.02", "1"},
                              {"5", "Fraction constant", "0", "0.01", "1"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c)
      bg->SetCells(c, r + 1, bleeds[r][c]);
  TModelBuilder builder(e.Model);
  auto* duct = dynamic_cast<TDuctForm*>(builder.Add("TDuctform", "Duct"));
  ASSERT_TRUE(duct);
  TNumGrid* ig = duct->BleedinFlowGrid;
  ig->SetRowCount(4);
  const char* inflows[3][3] = {{"4", "9", "1"}, {"3", "5", "1"}, {"7", "0", "1"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      ig->SetCells(c, r + 1, inflows[r][c]);

  TInvisibleCompsFrame* pane = e.Model->InvisibleCompsFrame();
  pane->ShowItems();
  // The row that takes no bleed (0) is no inflow; the others sorted by number.
  std::vector<TRow> ins;
  bool inGroup = false;
  for (const TRow& r : Shown(*pane, true)) {
    if (r[1] == "Bleed Inflow")
      inGroup = true;
    else if (inGroup)
      ins.push_back({r[1], r[2], r[3]});
  }
  EXPECT_EQ(ins, (std::vector<TRow>{{"Duct", "3", "5"}, {"Duct", "4", "9"}}));

  e.Model->SetChangeStatus(false, TModelform::ctModel);
  pane->miRenumberBleedsClick();
  // Inflows numbered in order (3 -> 1, 4 -> 2), and each follows its bleed
  // (5 -> 1, 9 -> 2) in the duct's own grid.
  EXPECT_EQ(bg->Cells(bcNr, 1), "2");
  EXPECT_EQ(bg->Cells(bcNr, 2), "1");
  const std::vector<TRow> grid{{ig->Cells(bicNr, 1), ig->Cells(bicBleedNr, 1)},
                               {ig->Cells(bicNr, 2), ig->Cells(bicBleedNr, 2)},
                               {ig->Cells(bicNr, 3), ig->Cells(bicBleedNr, 3)}};
  EXPECT_EQ(grid, (std::vector<TRow>{{"2", "2"}, {"1", "1"}, {"7", "0"}}));
  EXPECT_TRUE(e.Model->Modified);
}
