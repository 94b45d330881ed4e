// Graph settings kept in the project tree: "Copy to parent" writes a graph's
// dialog into the parent node, a graph opens with the settings stored
// nearest to the focused node, "Revert to parent" drops the node's own, and
// stored line styles are read against their ranges (they come from a file);
// and every button of the dialog, as a user reaches it from the graph.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "graphs/Dbgraph.h"
#include "graphs/GraphFrameUnit.h"
#include "graphs/GrfSets.h"
#include "platform/CommonDialogs.h"
#include "platform/Forms.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"

namespace {

// Base "Base"; configuration "A" with cases "A1" and "A2"; configuration "B".
const char* const Project =
    "<Project><BaseCfg ID=\"Base\"><Config ID=\"A\"><Case ID=\"A1\" Mode=\"Design\"/>"
    "<Case ID=\"A2\" Mode=\"Design\"/></Config><Config ID=\"B\"/></BaseCfg></Project>";

struct EnvOptionsScope {
  bool made = !EnvOptionsForm;
  EnvOptionsScope() {
    if (made) CreateEnvOptionsForm(nullptr);
  }
  ~EnvOptionsScope() {
    if (made) FreeEnvOptionsForm();
  }
};

// A graph frame on a window of its own, opened for the model window.
struct TOpenGraph {
  std::unique_ptr<TForm> Host{new TForm(nullptr)};
  TGraphFrame* Frame = nullptr;
  explicit TOpenGraph(TModelform* Model) {
    Host->SetBounds(0, 0, 600, 400);
    Frame = NewComponent<TGraphFrame>(Host.get());
    Frame->SetParent(Host.get());
    Frame->InitializeGraphFrame(Model);
  }
  ~TOpenGraph() { Frame->FinalizeGraphFrame(); }
  TGraphSetsForm* Dialog() const { return Frame->GraphSetsForm; }
  double Xmax() const { return static_cast<double>(Dialog()->X.max->Value()); }
};

class GraphSettingsStore : public ::testing::Test {
protected:
  zol::test::DialogScope dialogs;
  EnvOptionsScope env;
  // A model window on the project (its tree only: nothing is loaded).
  struct TProject {
    TModelform* Model = new TModelform(nullptr);
    TProject() {
      Model->ProjectXmlDoc.ReadFromString(Project);
      Model->RegenerateXmlTree();
    }
    ~TProject() { delete Model; }
    TXmlTreeNode* Node(const std::string& ID) const {
      for (TXmlTreeNode* n : Model->XmlTree()->AllNodes())
        if (n->Element.AttributeByName("ID") == ID) return n;
      return nullptr;
    }
  } p;
  TXmlNode El(const std::string& id) { return p.Node(id)->Element; }
  void Focus(const std::string& id) {
    p.Model->FocusXmlTreeNode(p.Node(id), 0);
    ASSERT_EQ(p.Model->GetFocusedXmlNode(), El(id));
  }
  // Fixed X axis up to Xmax, line style 3 in Color.
  static void Edit(TGraphSetsForm* d, double Xmax, TColor Color) {
    d->X.autosc->SetChecked(false);
    d->X.max->SetValue(Xmax);
    d->LineStylesNumGrid->SetCells(0, 3, std::to_string(Color));
  }
  // The dialog's settings as the node's own.
  void Store(TGraphSetsForm* d, const std::string& id) {
    d->WriteToXML(El(id).NodeFindOrCreate("Options").NodeFindOrCreate("XYGraphSets"));
  }
};

TEST_F(GraphSettingsStore, CopiedToTheParentTheyOpenEveryGraphOfItsChain) {
  Focus("A1");
  {
    TOpenGraph g(p.Model);
    Edit(g.Dialog(), 42, 255);
    // "A" has two cases: asked first (headless No leaves the document).
    g.Dialog()->CopyToParentBtn->Click();
    EXPECT_FALSE(El("A").FindNode("Options/XYGraphSets"));
    zol::QueueDialogAnswer(mrYes);
    g.Dialog()->CopyToParentBtn->Click();
    ASSERT_TRUE(El("A").FindNode("Options/XYGraphSets"));
    EXPECT_FALSE(El("A1").FindNode("Options/XYGraphSets"));
    EXPECT_TRUE(p.Model->ProjectModified);
  }
  // A sibling case opens with them, in the dialog and in the graph's pens;
  // a node outside the chain does not.
  const struct {
    const char* Node;
    bool Stored;
  } cases[] = {{"A2", true}, {"A", true}, {"B", false}, {"Base", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Node);
    Focus(c.Node);
    TOpenGraph g(p.Model);
    EXPECT_EQ(g.Xmax() == 42, c.Stored);
    EXPECT_EQ(g.Frame->Graph->Pen(3)->Color() == 255, c.Stored);
  }
}

TEST_F(GraphSettingsStore, RevertingDropsTheNodesOwnAndShowsTheNearestAbove) {
  Focus("A1");
  {
    TOpenGraph g(p.Model);
    Edit(g.Dialog(), 42, 255);
    Store(g.Dialog(), "A");
    Edit(g.Dialog(), 7, 128);
    Store(g.Dialog(), "A1");
  }
  TOpenGraph g(p.Model);
  // The node's own are the nearest.
  EXPECT_EQ(g.Xmax(), 7);
  g.Dialog()->RevertToParentBtn->Click();
  EXPECT_FALSE(El("A1").FindNode("Options/XYGraphSets"));
  EXPECT_EQ(g.Xmax(), 42);
  EXPECT_EQ(g.Dialog()->LineStylesNumGrid->Cells(0, 3), "255");
  // With nothing stored above, reverting gives the defaults.
  Focus("B");
  TOpenGraph b(p.Model);
  Edit(b.Dialog(), 9, 128);
  b.Dialog()->RevertToParentBtn->Click();
  EXPECT_TRUE(b.Dialog()->X.autosc->Checked());
  EXPECT_EQ(b.Dialog()->LineStylesNumGrid->Cells(0, 3), "32768");
}

TEST_F(GraphSettingsStore, StoredLineStylesAreReadAgainstTheirRanges) {
  // Row 1's defaults: blue (16711680), width 2, solid.
  const struct {
    const char *Color, *Width, *Style;
    TColor WantColor;
    int32_t WantWidth;
    TPenStyle WantStyle;
  } cases[] = {
      {"255", "3", "2", 255, 3, psDot},
      {"nan", "nan", "nan", 16711680, 2, psSolid},
      {"-1", "0", "8", 16711680, 1, psSolid},
      {"16777216", "1e300", "-1", 16711680, 5, psSolid},
      {"1e300", "-1e300", "5", 16711680, 1, psSolid},
      {"65280.4", "2.6", "3.2", 65280, 3, psDashDot},
      {"text", "inf", "1e10", 16711680, 2, psSolid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Color) + " " + c.Width + " " + c.Style);
    Focus("Base");
    {
      TOpenGraph g(p.Model);
      TNumGrid* grid = g.Dialog()->LineStylesNumGrid;
      grid->SetCells(0, 1, c.Color);
      grid->SetCells(1, 1, c.Width);
      grid->SetCells(2, 1, c.Style);
      Store(g.Dialog(), "Base");
    }
    TOpenGraph g(p.Model);
    ASSERT_EQ(g.Dialog()->LineStylesNumGrid->Cells(2, 1), c.Style);
    const TPen* pen = g.Frame->Graph->Pen(1);
    EXPECT_EQ(pen->Color(), c.WantColor);
    EXPECT_EQ(pen->Width(), c.WantWidth);
    EXPECT_EQ(pen->Style(), c.WantStyle);
    // The dialog's editors and sample read the row the same way.
    g.Dialog()->ShowLineStyleRow(1);
    const TGraphSetsForm::TLineStyle l =
        TGraphSetsForm::LineStyleOfRow(g.Dialog()->LineStylesNumGrid, 1);
    EXPECT_EQ(l.Color, c.WantColor);
    EXPECT_EQ(l.Width, c.WantWidth);
    EXPECT_EQ(l.Style, c.WantStyle);
  }
}

// Every button of the dialog, found by its caption once "Tools > &Options..."
// has opened it from the graph and pressed, one effect each, checked while
// the dialog is open; the dialog then closes with Cancel (which keeps what
// went into the project tree). "&Help" has no help file to open.
TEST_F(GraphSettingsStore, EveryButtonOfTheDialogIsReachedByItsCaption) {
  using zol::test::TCaptionFinder;
  Focus("A1");
  TOpenGraph g(p.Model);
  const struct {
    const char* Caption;
    TButton* TGraphSetsForm::*Button;
    std::function<void(TGraphSetsForm*)> Before, Check;
  } rows[] = {
      // Only the visible tab's options: the axes, not the titles.
      {"BottomButtonsPanel > Revert To Default", &TGraphSetsForm::RevertToDefaultBtn,
       [](TGraphSetsForm* d) {
         d->Title3->SetText("kept");
         d->PageControl1->SetActivePage(d->AxesTab);
         d->X.autosc->SetChecked(false);
       },
       [](TGraphSetsForm* d) {
         EXPECT_TRUE(d->X.autosc->Checked());
         EXPECT_EQ(d->Title3->Text(), "kept");
       }},
      {"BottomButtonsPanel > Revert All", &TGraphSetsForm::RevertAllBtn,
       [](TGraphSetsForm* d) {
         d->Title3->SetText("gone");
         d->LineStylesNumGrid->SetCells(0, 3, "255");
       },
       [](TGraphSetsForm* d) {
         EXPECT_EQ(d->Title3->Text(), "");
         EXPECT_EQ(d->LineStylesNumGrid->Cells(0, 3), "32768");
       }},
      // The colour of the selected line style.
      {"PageControl1 > LineStylesTab > &Select Color", &TGraphSetsForm::SelectColorBtn,
       [](TGraphSetsForm* d) {
         d->PageControl1->SetActivePage(d->LineStylesTab);
         d->LineStylesDrawGrid->SetRow(1);
         d->ShowLineStyleRow(2);
         zol::QueueColor(0x00FF00);
       },
       [](TGraphSetsForm* d) {
         EXPECT_EQ(d->LineStylesNumGrid->Cells(0, 2), std::to_string(0x00FF00));
       }},
      {"PageControl1 > GeneralTab > &Font...", &TGraphSetsForm::FontButton,
       [](TGraphSetsForm* d) {
         d->PageControl1->SetActivePage(d->GeneralTab);
         zol::QueueFont("DejaVu Sans", 17);
       },
       [](TGraphSetsForm* d) { EXPECT_EQ(d->FontSampleMemo->Font()->Size(), 17); }},
      // "A" has two cases: the question is answered Yes.
      {"BottomButtonsPanel > Copy to parent case/configuration", &TGraphSetsForm::CopyToParentBtn,
       [](TGraphSetsForm*) { zol::QueueDialogAnswer(mrYes); },
       [&](TGraphSetsForm*) { EXPECT_TRUE(El("A").FindNode("Options/XYGraphSets")); }},
      {"BottomButtonsPanel > Revert to parent case/configuration",
       &TGraphSetsForm::RevertToParentBtn, [&](TGraphSetsForm* d) { Store(d, "A1"); },
       [&](TGraphSetsForm*) { EXPECT_FALSE(El("A1").FindNode("Options/XYGraphSets")); }},
      {"BottomButtonsPanel > OK", &TGraphSetsForm::OKbtn, nullptr,
       [](TGraphSetsForm* d) { EXPECT_EQ(d->ModalResult(), mrOk); }},
      {"BottomButtonsPanel > Cancel", &TGraphSetsForm::Cancelbtn, nullptr,
       [](TGraphSetsForm* d) { EXPECT_EQ(d->ModalResult(), mrCancel); }},
  };
  std::vector<std::string> named = {"BottomButtonsPanel > &Help"};
  for (const auto& row : rows)
    named.push_back(row.Caption);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    bool shown = false;
    zol::QueueModalAction([&](TCustomForm* f) {
      auto* d = dynamic_cast<TGraphSetsForm*>(f);
      ASSERT_EQ(d, g.Dialog());
      shown = true;
      if (&row == &rows[0]) {
        EXPECT_TRUE(
            zol::test::EveryPathNamed(TCaptionFinder(d).ButtonsAndItemsOnEveryPage(), named));
      }
      if (row.Before) row.Before(d);
      EXPECT_TRUE(TCaptionFinder(d).FireOn(d->*row.Button, row.Caption));
      row.Check(d);
      if (d->ModalResult() == mrNone) zol::ClickControl(d->Cancelbtn);
    });
    ASSERT_TRUE(TCaptionFinder(g.Host.get()).FireOn(g.Frame->MainTBToolbar, "Tools > &Options..."));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(zol::ModalActionQueued());
  }
  zol::ClearModalActions();
}

} // namespace
