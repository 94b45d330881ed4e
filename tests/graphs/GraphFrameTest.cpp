// The graph frame and its settings dialog: the pens a new graph draws with,
// what the dialog's fields do to each other (axis autoscale, marking and
// title, numbering options by line-style row), the OK checks, the legend and
// carpet lists from the output store's tags, rows of failed points, the
// scaling shown after an autoscaled paint, manual refresh, the files a user
// saves and prints through the dialogs, the model window's change state, and
// the toolbar's items as a user reaches them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "graphs/GraphFrameUnit.h"
#include "graphs/GrfSets.h"
#include "platform/Clipbrd.h"
#include "platform/CommonDialogs.h"
#include "platform/DataSource.h"
#include "platform/Forms.h"
#include "platform/Printers.h"
#include "source/model/ModelForm.h"
#include "source/options/QZReg.h"
#include "source/output/zolodmod.h"

namespace {

using zol::test::DialogScope;
using zol::test::TempDir;

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, not
// an error, which is how the cancelled print below is shown to have left nothing behind.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies four bytes in the host's own byte order, so the header values compared below presume a
// little-endian machine. A buffer too short for the read gives 0, so a file that was never written
// fails its comparison without reading past the end.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  if (b.size() >= at + 4) std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A frame on a window of its own over an in-memory table of X, Y and
// Comment; each test initialises it with or without a model window.
class GraphFrameTest : public testing::Test {
protected:
  void SetUp() override {
    // Answers are queued before the dialog they are meant for opens, so one left over from an
    // earlier test would be taken by the wrong dialog.
    zol::ClearDialogChoices();
    stores = std::make_unique<TSettingsStoreHolder>();
    // The store outlives a test: each starts from the preferences' defaults.
    Reg->WriteBool("EnhMeta", false);
    Reg->WriteBool("BlackWhitePrint", false);
    host.reset(new TForm(nullptr));
    host->SetBounds(0, 0, 700, 500);
    // The host is passed as owner and keeps the frame alive, so the fixture holds only a plain
    // pointer, which must not be used once the host is reset.
    frame = NewComponent<TGraphFrame>(host.get());
    frame->SetParent(host.get());
    frame->SetAlign(alClient);
    table.AddField("X", ftFloat);
    table.AddField("Y", ftFloat);
    table.AddField("Comment", ftString, 40);
    table.Open();
    source.SetDataSet(&table);
  }
  void TearDown() override {
    // The frame is finalized while it and its host still exist. The check covers a frame that has
    // no settings dialog, as when Init was not called.
    if (frame->GraphSetsForm) frame->FinalizeGraphFrame();
    host.reset();
    stores.reset();
    zol::ClearDialogChoices();
  }
  // Curve 1 is named by its two fields, X and then Y, of the table behind the data source. Tests
  // that need another data source initialise the frame themselves.
  void Init(TForm* model = nullptr) {
    frame->InitializeGraphFrame(model);
    frame->Graph->SetDataSource(&source);
    frame->Graph->SetLinenames(1, "X Y");
  }
  // The comment defaults to empty, which counts as a good point. Text in it can make the frame
  // leave the row out when the graph is drawn.
  void Row(double x, double y, const std::string& comment = "") {
    table.Append();
    table.FieldByName("X").SetAsFloat(x);
    table.FieldByName("Y").SetAsFloat(y);
    table.FieldByName("Comment").SetAsString(comment);
    table.Post();
  }
  TGraphSetsForm* Dialog() { return frame->GraphSetsForm; }
  // Fixed axes: X 0 .. 6, Y 0 .. 120.
  void FixedAxes() {
    TGraphSetsForm* d = Dialog();
    // Autoscale goes off so that a paint keeps these limits instead of fitting them to the data.
    // The values stand only in the dialog until the frame carries them to the graph, so a refresh
    // must follow.
    d->X.autosc->SetChecked(false);
    d->X.min->SetValue(0);
    d->X.max->SetValue(6);
    d->X.maj->SetValue(1);
    d->Y[0].autosc->SetChecked(false);
    d->Y[0].min->SetValue(0);
    d->Y[0].max->SetValue(120);
    d->Y[0].maj->SetValue(20);
  }

  DialogScope dialogs;
  TempDir tmp;
  std::unique_ptr<TSettingsStoreHolder> stores;
  std::unique_ptr<TForm> host;
  TGraphFrame* frame = nullptr;
  // The table and its source are members, so they are destroyed after TearDown has reset the host,
  // and the graph never outlives the data it reads.
  TDBMemTable table;
  TDataSource source;
};

TEST_F(GraphFrameTest, ANewGraphDrawsWithTheDefaultPens) {
  Init();
  // Every pen first gets a colour that is not among the defaults, so the colours checked
  // afterwards can only come from FrameActivate.
  for (int32_t i = 1; i <= 8; ++i)
    frame->Graph->Pen(i)->SetColor(0x123456);
  frame->FrameActivate(false);
  const struct {
    TColor Color;
    TPenStyle Style;
  } expected[8] = {{16711680, psSolid}, {128, psDash}, {32768, psDashDot}, {255, psDashDotDot},
                   {8388736, psDot},    {0, psSolid},  {32896, psDashDot}, {8421376, psDash}};
  // Pens count from 1 and the array from 0, hence the i - 1.
  for (int32_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(frame->Graph->Pen(i)->Color(), expected[i - 1].Color) << "pen " << i;
    EXPECT_EQ(frame->Graph->Pen(i)->Style(), expected[i - 1].Style) << "pen " << i;
    EXPECT_EQ(frame->Graph->Pen(i)->Width(), 2) << "pen " << i;
  }
}

TEST_F(GraphFrameTest, TypingAnAxisValueSwitchesItsAutoscaleOffAndRevertAllRestoresIt) {
  Init();
  struct Seen {
    // Each flag starts at the opposite of what is expected, so the test also fails if the queued
    // action never runs.
    bool Y2AfterTyping = true, Y1AfterTyping = false;
    std::string Row3StylePicked;
    bool Y2AfterRevert = false;
    std::string Row3StyleAfterRevert;
  } seen;
  // The action is only queued here. It runs while OptionsExecute shows the dialog modally, and
  // must close the dialog itself by pressing a button.
  zol::QueueModalAction([&](TCustomForm* f) {
    auto* d = static_cast<TGraphSetsForm*>(f);
    d->PageControl1->SetActivePage(d->AxesTab);
    d->Y[1].max->SetFocus();
    zol::TypeText(d->Y[1].max, "250");
    seen.Y2AfterTyping = d->Y[1].autosc->Checked();
    seen.Y1AfterTyping = d->Y[0].autosc->Checked();
    d->PageControl1->SetActivePage(d->LineStylesTab);
    d->LineStylesDrawGrid->SetRow(2); // line style 3: dash-dot
    d->LineStyleComboBox1->UserSelect(psDot);
    // The cell holds the pen style's ordinal as text: psDot reads "2", and after the revert the
    // default psDashDot of line style 3 reads "3".
    seen.Row3StylePicked = d->LineStylesNumGrid->Cells(2, 3);
    // Revert is pressed while the dialog is still open, so the restored values are seen before
    // Cancel could have any part in them.
    zol::ClickControl(d->RevertAllBtn);
    seen.Y2AfterRevert = d->Y[1].autosc->Checked();
    seen.Row3StyleAfterRevert = d->LineStylesNumGrid->Cells(2, 3);
    zol::ClickControl(d->Cancelbtn);
  });
  frame->OptionsExecute(nullptr);
  EXPECT_FALSE(seen.Y2AfterTyping);
  EXPECT_TRUE(seen.Y1AfterTyping); // only the axis typed into
  EXPECT_EQ(seen.Row3StylePicked, "2");
  EXPECT_TRUE(seen.Y2AfterRevert);
  EXPECT_EQ(seen.Row3StyleAfterRevert, "3");

  // Values the frame writes while the dialog is closed leave autoscale on.
  Dialog()->Y[1].max->SetValue(77);
  EXPECT_TRUE(Dialog()->Y[1].autosc->Checked());
}

// The picker edits the selected row; OK carries the row into the pen and
// marker of its curve, and the picker shows the new sample.
TEST_F(GraphFrameTest, ThePickerEditsTheSelectedLineStyle) {
  Init();
  std::string symbolCell, clearedCell;
  bool sampleInNewColour = false;
  zol::QueueModalAction([&](TCustomForm* f) {
    auto* d = static_cast<TGraphSetsForm*>(f);
    d->PageControl1->SetActivePage(d->LineStylesTab);
    d->LineStylesDrawGrid->SetRow(3); // line style 4
    // The argument is the item's position, not the width: item 4 is a pen 5 wide, as the check
    // after OK shows.
    d->LineWidthComboBox1->UserSelect(4);
    // The colour has to be queued before the click, because the click opens the colour dialog and
    // waits for its answer.
    zol::QueueColor(0x00FF00);
    zol::ClickControl(d->SelectColorBtn);
    d->Symbol->SetFocus();
    // The marker is a single character, so of "ab" only the "a" is kept.
    zol::TypeText(d->Symbol, "ab");
    symbolCell = d->LineStylesNumGrid->Cells(3, 4);
    // Two backspaces are sent for the one character held, so the second meets an empty field and
    // must leave the cell empty.
    zol::TypeText(d->Symbol, "\b\b");
    clearedCell = d->LineStylesNumGrid->Cells(3, 4);
    zol::TypeText(d->Symbol, "+");
    // The grid is painted before OK, so the sample has to come from the dialog's edited row and
    // not from the graph's pen.
    std::unique_ptr<TBitmap> bmp = d->LineStylesDrawGrid->PaintToBitmap();
    const TRect cell = d->LineStylesDrawGrid->CellRect(1, 3);
    // The pixel lies 10 in from the left edge and at half the cell's height, where the sample line
    // runs.
    sampleInNewColour = bmp->Pixel(cell.Left + 10, cell.Top + cell.Height() / 2) == 0x00FF00;
    zol::ClickControl(d->OKbtn);
  });
  frame->OptionsExecute(nullptr);
  EXPECT_EQ(symbolCell, "a");
  EXPECT_EQ(clearedCell, "");
  EXPECT_TRUE(sampleInNewColour);
  EXPECT_EQ(frame->Graph->Pen(4)->Color(), 0x00FF00);
  EXPECT_EQ(frame->Graph->Pen(4)->Width(), 5);
  // The style was not touched in the dialog, so pen 4 keeps its default while its colour and width
  // change.
  EXPECT_EQ(frame->Graph->Pen(4)->Style(), psDashDotDot);
  EXPECT_EQ(frame->Graph->Symbol(4), "+");
  EXPECT_EQ(frame->Graph->Symbol(3), " "); // no marker
}

TEST_F(GraphFrameTest, TheMarkingBecomesTheTopCentreTitle) {
  Init();
  // The parts are joined by single spaces. "<None>" counts as an empty classification, but the
  // space before the caveat stays, giving " NOFORN". Empty parts at the end add nothing, so
  // "SECRET" alone has no trailing space.
  const struct {
    const char* Classif;
    const char* Caveat;
    const char* Codeword;
    const char* Marking;
  } cases[] = {
      {"<None>", "NOFORN", "", " NOFORN"},
      {"SECRET", "NOFORN", "BLUE", "SECRET NOFORN BLUE"},
      {"SECRET", "", "", "SECRET"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    TGraphSetsForm* d = Dialog();
    // A typed title is put in for each case, so the row without a marking can show that the graph
    // then falls back to it.
    d->Title3->SetText("typed title");
    for (auto [field, text] : {std::pair{d->SecClassifComboBoxFld, c.Classif},
                               std::pair{d->SecCaveatComboBoxFld, c.Caveat},
                               std::pair{d->SecCodewordComboBoxFld, c.Codeword}}) {
      // Typed text would add to what the previous case left in the field, so the field is emptied
      // first.
      field->SetText("");
      zol::TypeText(field, text);
    }
    // The change handler is run once more when all three fields are filled, so the title's enabled
    // state is judged on the complete marking.
    d->SecClassifComboBoxFldChange(d);
    EXPECT_EQ(d->SecurityMarkingString(), c.Marking) << c.Classif;
    const bool marked = *c.Marking != '\0';
    EXPECT_EQ(d->Title3->Enabled(), !marked) << c.Classif;
    frame->SetGraph_from_GraphSettings();
    EXPECT_EQ(frame->Graph->Title3(), marked ? c.Marking : "typed title") << c.Classif;
  }
}

TEST_F(GraphFrameTest, NumberingOptionsChangeOnlyOnTheFirstLineStyle) {
  Init();
  TGraphSetsForm* d = Dialog();
  d->DataSetRadioBtnFld->SetChecked(true);
  // Rows are numbered from 1 here and in SelectedLineStyleRow, but from 0 in the grid's SetRow, so
  // the loop below passes row - 1: line style 2 is grid row 1.
  d->ShowLineStyleRow(1);
  EXPECT_TRUE(d->DataSetOPtionsRadioGrpFld->Enabled());
  EXPECT_TRUE(d->CustomMarkerStringFld->Enabled());
  EXPECT_FALSE(d->CurveRadioBtnFld->Checked()); // the two exclude each other
  EXPECT_FALSE(d->Symbol->Enabled());
  for (int32_t row = 2; row <= 8; ++row) {
    d->LineStylesDrawGrid->SetRow(row - 1);
    EXPECT_EQ(d->SelectedLineStyleRow(), row);
    EXPECT_FALSE(d->DataSetOPtionsRadioGrpFld->Enabled()) << row;
    EXPECT_FALSE(d->CustomMarkerStringFld->Enabled()) << row;
    EXPECT_FALSE(d->DataSetRadioBtnFld->Enabled()) << row;
    EXPECT_FALSE(d->CurveRadioBtnFld->Enabled()) << row;
  }
}

TEST_F(GraphFrameTest, OkRefusesAFixedAxisWithoutRangeAndATickStepOfZero) {
  Init();
  // An empty Step leaves the tick step alone and tests only the range. Equal limits (50, 50) are
  // refused as well as reversed ones, while 49 to 50 passes. With autoscale on, the reversed 60 to
  // 50 is accepted because the typed limits are not used.
  const struct {
    bool Autoscale;
    double Min, Max;
    const char* Step;
    bool Accepted;
  } cases[] = {
      {false, 50, 50, "", false},  {false, 60, 50, "", false}, {false, 49, 50, "", true},
      {true, 60, 50, "", true},    {false, 0, 10, "0", false}, {false, 0, 10, "-5", false},
      {false, 0, 10, "0.5", true},
  };
  for (const auto& c : cases) {
    // The log is emptied for each case, so the message checked below belongs to this case and not
    // to an earlier refusal.
    zol::ClearDialogLog();
    bool focusOnMax = false;
    zol::QueueModalAction([&](TCustomForm* f) {
      auto* d = static_cast<TGraphSetsForm*>(f);
      d->PageControl1->SetActivePage(d->AxesTab);
      d->Y[1].min->SetValue(c.Min);
      d->Y[1].max->SetValue(c.Max);
      if (*c.Step) {
        d->Y[1].maj->SetFocus();
        d->Y[1].maj->SetText(c.Step);
      }
      // Autoscale is set last because editing an axis value in the open dialog switches it off.
      // Set any earlier, the autoscaled case would turn into a fixed axis from 60 to 50 and be
      // refused.
      d->Y[1].autosc->SetChecked(c.Autoscale);
      zol::ClickControl(d->OKbtn);
      // The focus is read right after the click, inside the action, while the dialog can still
      // show where the refusal put it.
      focusOnMax = d->ActiveControl() == d->Y[1].max;
    });
    const int result = Dialog()->ShowModal();
    EXPECT_EQ(result == mrOk, c.Accepted) << c.Min << " " << c.Max << " " << c.Step;
    // The two refusals differ: a bad range names the limits and moves the focus to the maximum,
    // while a bad step is reported by the allowed range of the field.
    if (!c.Accepted && !*c.Step) {
      EXPECT_EQ(zol::LastDialogText(), "Axis minimum must be smaller than maximum");
      EXPECT_TRUE(focusOnMax);
    }
    if (!c.Accepted && *c.Step) {
      EXPECT_NE(zol::LastDialogText().find("must be between"), std::string::npos);
    }
  }
}

TEST_F(GraphFrameTest, RowsOfFailedPointsAreLeftOutUnlessAsked) {
  Init();
  // The words are matched anywhere in the comment and in either case: "Solver error" and "ERROR"
  // are both left out. Other text, such as "converged", does not reject a row.
  const struct {
    const char* Comment;
    bool Plotted;
  } cases[] = {{"", true},       {"converged", true},       {"Solver error", false},
               {"ERROR", false}, {"Invalid result", false}, {"aborted by user", false}};
  for (const auto& c : cases) {
    // The table is emptied so that First lands on the one row of this case. The handler judges the
    // current record.
    table.EmptyDataSet();
    Row(1, 1, c.Comment);
    table.First();
    bool accept = false;
    Dialog()->PlotInvalidRowsCheckFld->SetChecked(false);
    // The handler is called directly, without a paint, and gives its answer through the last
    // argument.
    frame->GraphDataRowValidate(frame->Graph, &table, accept);
    EXPECT_EQ(accept, c.Plotted) << c.Comment;
    Dialog()->PlotInvalidRowsCheckFld->SetChecked(true);
    frame->GraphDataRowValidate(frame->Graph, &table, accept);
    EXPECT_TRUE(accept) << c.Comment;
  }
}

// The rejected third point lies far above the others: drawn, the curve would
// climb to it; left out, the curve moves on from point 2 to point 4.
TEST_F(GraphFrameTest, ACurveGoesOnAfterALeftOutRowWithAMove) {
  Init();
  Row(1, 10);
  Row(2, 10);
  Row(3, 100, "calculation Error");
  Row(4, 10);
  Row(5, 10);
  // With Y fixed at 0 to 120 the axes are the same whether or not the point at 100 is plotted, so
  // both passes look at the same places.
  FixedAxes();
  TDBXYGraph* g = frame->Graph;
  auto drawn = [&](double x, double y) {
    // The graph is painted before FpixX and FpixY are asked, so the pixel positions belong to the
    // scaling of that bitmap.
    std::unique_ptr<TBitmap> bmp = g->PaintToBitmap();
    // 16711680 is the default colour of pen 1, which draws this curve.
    return bmp->Pixel(g->FpixX(x), g->FpixY(y)) == 16711680;
  };
  for (bool plotInvalid : {false, true}) {
    Dialog()->PlotInvalidRowsCheckFld->SetChecked(plotInvalid);
    // The refresh carries the fixed axes and the check box from the dialog to the graph before the
    // next paint.
    frame->RefreshGraph();
    EXPECT_TRUE(drawn(4.5, 10)) << plotInvalid;
    EXPECT_TRUE(drawn(1.5, 10)) << plotInvalid;
    // (2.5, 55) is halfway between point 2 at (2, 10) and the failed point at (3, 100): (10 + 100)
    // / 2 = 55. It is coloured only if the failed point was drawn to.
    EXPECT_EQ(drawn(2.5, 55), plotInvalid);    // up to the failed point
    // (3, 10) lies on a straight line from point 2 to point 4. It stays empty in both passes: the
    // curve either climbs to 100 or lifts the pen between those points.
    EXPECT_FALSE(drawn(3, 10)) << plotInvalid; // never straight across it
  }
}

TEST_F(GraphFrameTest, AfterAnAutoscaledPaintTheDialogShowsTheDrawnScaling) {
  Init();
  for (double x : {1.0, 2.0, 3.0, 4.0, 5.0})
    Row(x, 0.1 * x);
  frame->RefreshGraph();
  // The scaling is worked out while painting, so the dialog can show it only after this call. The
  // refresh alone would not be enough.
  frame->Graph->PaintToBitmap();
  TGraphSetsForm* d = Dialog();
  TDBXYGraph* g = frame->Graph;
  // Autoscaled from data within 1 .. 5 and 0.1 .. 0.5, not the design 0 .. 100.
  EXPECT_LT(g->Xmax(), 100);
  // The axis may end beyond the last point at a rounded value, so only a lower bound of 5 is
  // certain.
  EXPECT_GE(g->Xmax(), 5);
  EXPECT_LT(g->Ymax(), 1);
  EXPECT_EQ(d->X.min->Value(), g->Xmin());
  EXPECT_EQ(d->X.max->Value(), g->Xmax());
  EXPECT_EQ(d->X.maj->Value(), g->XMtic());
  EXPECT_EQ(d->X.dec->Value(), g->XDec());
  EXPECT_EQ(d->Y[0].min->Value(), g->Ymin());
  EXPECT_EQ(d->Y[0].max->Value(), g->Ymax());
  EXPECT_EQ(d->Y[0].maj->Value(), g->YMtic());
  EXPECT_EQ(d->Y[0].dec->Value(), g->YDec());
  EXPECT_GT(g->YDec(), 0); // tenths need decimals
  // Writing the drawn limits into the closed dialog must not count as an edit, or the next paint
  // would no longer autoscale.
  EXPECT_TRUE(d->X.autosc->Checked());
}

TEST_F(GraphFrameTest, WithoutAutoRefreshOnlyRefreshRepaints) {
  Init();
  Row(1, 1);
  Row(2, 2);
  frame->Autorefresh->Execute(); // off
  EXPECT_FALSE(Dialog()->Autorefresh->Checked());
  // The count is taken after the toggle, so any repaint the toggle itself caused is left out of
  // the comparison.
  const int64_t before = frame->Graph->InvalidateCount();
  zol::QueueModalAction([](TCustomForm* f) {
    auto* d = static_cast<TGraphSetsForm*>(f);
    d->X.autosc->SetChecked(false);
    d->X.min->SetValue(-10);
    zol::ClickControl(d->OKbtn);
  });
  frame->OptionsExecute(nullptr);
  // OK took the new minimum, yet no repaint was asked for. The -10 is checked on the graph only
  // after the refresh action.
  EXPECT_EQ(frame->Graph->InvalidateCount(), before);
  EXPECT_TRUE(frame->Graph->NoInvalidate());
  frame->RefreshAction->Execute();
  EXPECT_GT(frame->Graph->InvalidateCount(), before);
  EXPECT_EQ(frame->Graph->Xmin(), -10);
}

TEST_F(GraphFrameTest, MetafileFormatFollowsTheStoredPreferenceAndTheChosenType) {
  Init();
  Row(1, 1);
  Row(2, 3);
  // Type 1 is EMF and type 2 is WMF. The stored preference decides the type the dialog opens on,
  // and a type chosen there wins for that save: with EnhMeta false it opens on 2, and choosing 1
  // still writes an EMF.
  const struct {
    bool EnhMeta;
    int32_t Chosen; // 0: the type the dialog opened on
    int32_t OpenedOn;
    bool Emf;
  } cases[] = {{false, 0, 2, false}, {false, 1, 2, true}, {true, 0, 1, true}, {true, 2, 1, false}};
  int n = 0;
  for (const auto& c : cases) {
    Reg->WriteBool("EnhMeta", c.EnhMeta);
    // The name has no extension, so the format can follow only from the chosen type. A new number
    // for each case keeps an earlier file from being read again.
    const std::string file = tmp.File("graph" + std::to_string(++n));
    zol::QueueFileName(file);
    if (c.Chosen) zol::QueueFilterIndex(c.Chosen);
    frame->SaveMetaFile->Execute();
    EXPECT_EQ(frame->SaveDialog1->ShownFilterIndex, c.OpenedOn) << n;
    EXPECT_EQ(frame->MetaFileFilterIndex, c.Chosen ? c.Chosen : c.OpenedOn) << n;
    const std::string b = ReadFile(file);
    if (c.Emf) {
      // An EMF starts with a header record of type 1 and carries the signature " EMF" at byte 40.
      // A placeable WMF starts with the key tested in the other branch.
      EXPECT_EQ(U32(b, 0), 1u) << n;
      EXPECT_EQ(b.substr(40, 4), " EMF") << n;
    } else {
      EXPECT_EQ(U32(b, 0), 0x9AC6CDD7u) << n;
    }
  }
}

TEST_F(GraphFrameTest, AFrameOverACaseTableSavesAndPrintsThroughTheDialogs) {
  Init();
  for (double x : {1.0, 2.0, 3.0})
    Row(x, x * x);
  frame->RefreshGraph();

  zol::QueueFileName(tmp.File("graph.bmp"));
  frame->SaveBMP->Execute();
  const std::string bmp = ReadFile(tmp.File("graph.bmp"));
  // A bitmap's two headers take 14 + 40 = 54 bytes. The size is asserted because the fields at
  // bytes 2 and 18, the file size and the width, are read next.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(static_cast<int32_t>(U32(bmp, 18)), frame->Graph->Width());

  zol::QueueFileName(tmp.File("graph.emf"));
  zol::QueueFilterIndex(1);
  frame->SaveMetaFile->Execute();
  const std::string emf = ReadFile(tmp.File("graph.emf"));
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  // Byte 48 of the EMF header holds the length of the whole file, so a file cut short would not
  // match.
  EXPECT_EQ(U32(emf, 48), emf.size());

  zol::QueueFileName(tmp.File("graph.wmf"));
  // No type is queued this time, so the save uses the type the dialog opens on, which is WMF while
  // EnhMeta is false as SetUp stored it.
  frame->SaveMetaFile->Execute();
  EXPECT_EQ(U32(ReadFile(tmp.File("graph.wmf")), 0), 0x9AC6CDD7u);

  // A cancelled save writes nothing.
  zol::QueueFileName("");
  frame->SaveBMP->Execute();

  Reg->WriteBool("BlackWhitePrint", true);
  Printer()->FileName = tmp.File("graph.pdf");
  frame->Print->Execute();
  EXPECT_TRUE(frame->Graph->BWprint());
  // Searching backwards from position 0 can match only at the start, so this checks that the file
  // begins with the PDF mark.
  EXPECT_EQ(ReadFile(tmp.File("graph.pdf")).rfind("%PDF", 0), 0u);
  // The printer is shared by the whole program, so its file name is cleared or later prints would
  // go to this file.
  Printer()->FileName.clear();

  // The print dialog answered Cancel prints nothing.
  zol::QueueDialogAnswer(mrCancel);
  Printer()->FileName = tmp.File("cancelled.pdf");
  frame->Print->Execute();
  EXPECT_TRUE(ReadFile(tmp.File("cancelled.pdf")).empty());
  Printer()->FileName.clear();
}

TEST_F(GraphFrameTest, OnlyAFrameOfAModelWindowMarksItsProjectChanged) {
  std::unique_ptr<TModelform> model{NewComponent<TModelform>(nullptr)};
  model->FormCreate(nullptr); // set up as the main window sets up a model window
  // The status is set to unchanged first, so a later "Changed" can come only from the frames under
  // test.
  model->SetChangeStatus(false, TModelform::ctInput);
  auto changed = [&] { return model->StatusBar->Panels(0)->Text == "Changed"; };
  Init(); // no model window
  zol::QueueDialogAnswer(mrOk);
  frame->OptionsExecute(nullptr);
  frame->NamesChanged(frame);
  EXPECT_FALSE(changed());

  // A second frame is needed because the first was initialised without a model window. Both sit on
  // the same host, so only the model passed in differs.
  auto* other = NewComponent<TGraphFrame>(host.get());
  other->InitializeGraphFrame(model.get());
  zol::QueueDialogAnswer(mrCancel);
  other->OptionsExecute(nullptr);
  EXPECT_FALSE(changed()); // cancelled: nothing changed
  zol::QueueDialogAnswer(mrOk);
  other->OptionsExecute(nullptr);
  EXPECT_TRUE(changed());
  // TearDown finalizes only the fixture's own frame, so this one is finalized here, while the
  // model window it was given still exists.
  other->FinalizeGraphFrame();
}

// The legend and carpet lists offer the fields the output store tagged:
// a field constant along each curve, and one that repeats along the curves.
TEST_F(GraphFrameTest, TheParameterListsOfferTheTaggedFields) {
  std::unique_ptr<TModelform> model{NewComponent<TModelform>(nullptr)};
  model->FormCreate(nullptr); // set up as the main window sets up a model window
  TOutputDataModule* dm = model->Dmod;
  ASSERT_TRUE(dm->OpenOrCreateProjectDbase(tmp.File("graphs.mxl")));
  dm->CreateCaseTable("TS");
  dm->DefineCaseTableColumns("TS", {"LEG", "RISE", "WILD"}, false);
  ASSERT_TRUE(dm->DefineOutputQuery({"TS"}, false));
  dm->OpenCaseQuery();
  // Only ptOffDesign rows get values. For a ptBreak row the three numbers passed are ignored and
  // its fields stay unset.
  auto write = [&](int type, double leg, double rise, double wild) {
    dm->InitTableWrite();
    dm->qryCase.Append();
    dm->qryCase.FieldByName("POINTTYPE").SetAsInteger(type);
    if (type == ptOffDesign)
      for (auto [name, v] : {std::pair{"LEG", leg}, {"RISE", rise}, {"WILD", wild}})
        dm->WriteToFloatField(dm->qryCase, name, v, "0.000");
    dm->qryCase.Post();
  };
  // The break splits the rows into two curves. LEG is 5, 5 and then 7, 7, constant along each.
  // RISE is 1, 2 in both, so it repeats. WILD is 1, 2 and then 5, 9, does neither, and must appear
  // in neither list.
  write(ptOffDesign, 5, 1, 1);
  write(ptOffDesign, 5, 2, 2);
  write(ptBreak, 0, 0, 0);
  write(ptOffDesign, 7, 1, 5);
  write(ptOffDesign, 7, 2, 9);

  frame->InitializeGraphFrame(model.get());
  TDataSource caseSource;
  caseSource.SetDataSet(&dm->qryCase);
  frame->Graph->SetDataSource(&caseSource);
  TGraphSetsForm* d = Dialog();
  TStringList leg, carpet;
  d->RefreshFieldLists(&leg, &carpet);
  EXPECT_EQ(leg.CommaText(), "None,LEG");
  EXPECT_EQ(carpet.CommaText(), "None,RISE");

  d->LegendAllFields->SetChecked(true);
  // A null list is allowed and means that only the other one is filled.
  d->RefreshFieldLists(&leg, nullptr);
  // One entry more than the fields, for the leading "None".
  EXPECT_EQ(leg.Count(), dm->qryCase.FieldCount() + 1);
  // The check goes back off so that the dialog shown below opens with the tagged fields only.
  d->LegendAllFields->SetChecked(false);

  // The dialog's boxes offer the lists when it is shown, and again when an
  // "All fields" check is clicked; the parameter chosen stays.
  std::string shownLeg, shownCarpet, allLeg, chosen;
  zol::QueueModalAction([&](TCustomForm*) {
    shownLeg = d->Zname->Items()->CommaText();
    shownCarpet = d->Z2name->Items()->CommaText();
    d->Zname->SetText("LEG");
    d->LegendAllFields->Toggle();
    allLeg = d->Zname->Items()->CommaText();
    chosen = d->Zname->Text();
    zol::ClickControl(d->Cancelbtn);
  });
  frame->OptionsExecute(nullptr);
  EXPECT_EQ(shownLeg, "None,LEG");
  EXPECT_EQ(shownCarpet, "None,RISE");
  EXPECT_NE(allLeg.find("RISE"), std::string::npos) << allLeg;
  EXPECT_EQ(chosen, "LEG");

  // Without a model window there is nothing to offer.
  TGraphFrame* alone = NewComponent<TGraphFrame>(host.get());
  alone->InitializeGraphFrame(nullptr);
  alone->Graph->SetDataSource(&caseSource);
  alone->GraphSetsForm->RefreshFieldLists(&leg, &carpet);
  EXPECT_EQ(leg.CommaText(), "None");
  alone->FinalizeGraphFrame();
  // The frames live on the host until TearDown, but the data source is local to this test, so both
  // graphs let go of it before it is destroyed.
  frame->Graph->SetDataSource(nullptr);
  alone->Graph->SetDataSource(nullptr);
}

// Every item of the toolbar's menu, found by its caption on the window
// that shows the graph and pressed, one effect each; "Help" has no help
// file to open.
TEST_F(GraphFrameTest, EveryToolbarItemIsReachedByItsCaption) {
  Init();
  for (double x : {1.0, 2.0, 3.0})
    Row(x, x * x);
  frame->RefreshGraph();
  const std::string bmp = tmp.File("reach.bmp"), wmf = tmp.File("reach.wmf"),
                    pdf = tmp.File("reach.pdf");
  int64_t invalidated = 0;
  bool optionsShown = false;
  // Before queues what the item will ask for and may be empty; Check looks for the item's effect.
  // The rows run in order on one frame, so auto-refresh is already off when "Refresh" is pressed
  // and must repaint all the same.
  const struct {
    const char* Query;
    std::function<void()> Before;
    std::function<void()> Check;
  } rows[] = {
      {"MainTBToolbar popup > Save > Save &bitmap to file", [&] { zol::QueueFileName(bmp); },
       [&] { EXPECT_EQ(ReadFile(bmp).substr(0, 2), "BM"); }},
      {"MainTBToolbar popup > Save > Save to &Meta file", [&] { zol::QueueFileName(wmf); },
       [&] { EXPECT_EQ(U32(ReadFile(wmf), 0), 0x9AC6CDD7u); }},
      {"MainTBToolbar popup > Copy > &Copy bitmap to clipboard", [] { Clipboard()->Clear(); },
       [] { EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP)); }},
      {"MainTBToolbar popup > Copy > &Copy metafile to clipboard", [] { Clipboard()->Clear(); },
       [] { EXPECT_EQ(Clipboard()->GetBuffer(CF_ENHMETAFILE).substr(40, 4), " EMF"); }},
      {"MainTBToolbar popup > Printer > Print", [&] { Printer()->FileName = pdf; },
       [&] {
         EXPECT_EQ(ReadFile(pdf).rfind("%PDF", 0), 0u);
         // Cleared here and not after the loop, so the rows that follow run without a print file
         // set.
         Printer()->FileName.clear();
       }},
      {"MainTBToolbar popup > Printer > Printer Setup", nullptr,
       [] {
         // A failed assertion inside a lambda leaves only that lambda, which is enough to keep
         // back() from being called on an empty log.
         ASSERT_FALSE(zol::DialogLog().empty());
         EXPECT_EQ(zol::DialogLog().back().Text, "Print Setup");
       }},
      {"MainTBToolbar popup > Tools > &Options...",
       [&] {
         zol::QueueModalAction([&](TCustomForm* f) {
           optionsShown = f == Dialog();
           zol::ClickControl(Dialog()->Cancelbtn);
         });
       },
       [&] { EXPECT_TRUE(optionsShown); }},
      {"MainTBToolbar popup > Tools > Auto-&refresh", nullptr,
       [&] { EXPECT_FALSE(Dialog()->Autorefresh->Checked()); }},
      {"MainTBToolbar popup > Tools > Always on &top", nullptr,
       [&] { EXPECT_TRUE(frame->AlwaysOnTop->Checked()); }},
      {"MainTBToolbar popup > Refresh", [&] { invalidated = frame->Graph->InvalidateCount(); },
       [&] { EXPECT_GT(frame->Graph->InvalidateCount(), invalidated); }},
  };
  std::vector<std::string> named = {"MainTBToolbar popup > Help"};
  for (const auto& row : rows)
    named.push_back(row.Query);
  // The items found on the window are compared with the listed paths, so an item added to the
  // toolbar needs a row here, or a bare name as "Help" has.
  EXPECT_TRUE(zol::test::EveryPathNamed(
      zol::test::TCaptionFinder(host.get()).ButtonsAndItemsOnEveryPage(), named));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Query);
    // Calling an empty std::function throws, so rows without preparation are skipped here.
    if (row.Before) row.Before();
    ASSERT_TRUE(zol::test::TCaptionFinder(host.get()).FireOn(frame->MainTBToolbar, row.Query));
    row.Check();
  }
  // An action left unused would otherwise wait for the next modal dialog.
  zol::ClearModalActions();
}

} // namespace
