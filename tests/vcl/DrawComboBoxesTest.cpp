// The pen pickers: their items and values, a user's pick, and the samples
// they draw, whose dashes, dots and gaps must have the physical lengths the
// graphs draw with (5 mm, 0.6 mm, 1.4 mm), or a picked style would not look
// like the curve it gives.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/Forms.h"
#include "vcl/DrawComboBoxes.h"

namespace {

// The dark runs along row y of a bitmap, as (first x, length).
std::vector<std::pair<int32_t, int32_t>> DarkRuns(const TBitmap& bmp, int32_t y) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  int32_t start = -1;
  for (int32_t x = 0; x <= bmp.Width(); ++x) {
    const bool dark = x < bmp.Width() && (bmp.Pixel(x, y) & 0xFF) < 0x80;
    if (dark && start < 0) start = x;
    if (!dark && start >= 0) {
      runs.emplace_back(start, x - start);
      start = -1;
    }
  }
  return runs;
}

// Draws item Index of a picker 220 pixels wide into a fresh bitmap at 96
// pixels per inch and returns the dark runs along the item's middle row.
template <typename TBox> std::vector<std::pair<int32_t, int32_t>> SampleRuns(int32_t Index) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* box = new TBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 220, 23);
  TBitmap bmp(220, 17);
  bmp.Canvas()->Brush()->SetColor(clWindow);
  box->DrawItem(bmp.Canvas(), Index, TRect{0, 0, 220, 17}, false);
  return DarkRuns(bmp, 8);
}

TEST(LineStyleComboBox, ItemsValueAndPick) {
  TLineStyleComboBox box(nullptr);
  // Solid .. dash-dot-dot: five items, the dotted style selected.
  EXPECT_EQ(box.Items()->Count(), 5);
  EXPECT_EQ(box.Items()->Strings(0), "Ancho 1");
  EXPECT_EQ(box.LineStyle(), psDot);
  EXPECT_EQ(box.ItemIndex(), 2);
  EXPECT_EQ(box.Height(), 23);
  EXPECT_EQ(box.ItemHeight(), 17);

  box.SetLineStyle(psDashDot);
  EXPECT_EQ(box.ItemIndex(), 3);
  box.SetLineStyle(psClear); // beyond the maximum: ignored
  EXPECT_EQ(box.LineStyle(), psDashDot);
  EXPECT_EQ(box.ItemIndex(), 3);

  // A smaller maximum refills and keeps the selected value.
  box.SetMaxLineStyle(psDashDot);
  EXPECT_EQ(box.Items()->Count(), 4);
  EXPECT_EQ(box.ItemIndex(), 3);

  box.UserSelect(1);
  EXPECT_EQ(box.LineStyle(), psDash);
}

TEST(LineWidthComboBox, ItemsValueAndPick) {
  TLineWidthComboBox box(nullptr);
  EXPECT_EQ(box.Items()->Count(), 5);
  EXPECT_EQ(box.LineWidth(), 1);
  EXPECT_EQ(box.ItemIndex(), 0);
  box.SetLineWidth(4);
  EXPECT_EQ(box.ItemIndex(), 3);
  box.SetMaxLineWidth(8);
  EXPECT_EQ(box.Items()->Count(), 8);
  EXPECT_EQ(box.ItemIndex(), 3);
  int clicks = 0;
  box.OnClick = [&](TObject*) { ++clicks; };
  box.UserSelect(6);
  EXPECT_EQ(box.LineWidth(), 7);
  EXPECT_EQ(clicks, 1);
}

// At 96 pixels per inch a dash is 5 mm = 18.9 pixels, a gap 1.4 mm = 5.3
// pixels and a dot 0.6 mm = 2.3 pixels; the sample starts 7 pixels inside
// the item and ends 7 pixels before its right edge.
TEST(LineStyleComboBox, SamplePiecesHaveThePhysicalLengths) {
  auto dash = SampleRuns<TLineStyleComboBox>(psDash);
  ASSERT_GE(dash.size(), 4u);
  EXPECT_NEAR(dash[0].first, 7, 1);
  for (size_t i = 0; i + 1 < dash.size(); ++i) {
    EXPECT_NEAR(dash[i].second, 18.9, 1.5) << "dash " << i;
    const int32_t gap = dash[i + 1].first - (dash[i].first + dash[i].second);
    EXPECT_NEAR(gap, 5.3, 1.5) << "gap " << i;
  }
  EXPECT_LE(dash.back().first + dash.back().second, 220 - 7 + 1);

  auto dashDot = SampleRuns<TLineStyleComboBox>(psDashDot);
  ASSERT_GE(dashDot.size(), 4u);
  EXPECT_NEAR(dashDot[0].second, 18.9, 1.5);
  EXPECT_NEAR(dashDot[1].second, 2.3, 1.5);
  EXPECT_NEAR(dashDot[2].second, 18.9, 1.5);

  // The solid style is one line across.
  auto solid = SampleRuns<TLineStyleComboBox>(psSolid);
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_NEAR(solid[0].first, 7, 1);
  EXPECT_NEAR(solid[0].second, 220 - 14, 1);
}

TEST(LineWidthComboBox, SampleIsSolidAndInsetByItsWidth) {
  // Item 3 is width 4: from 4 + 6 to 220 - 4 - 6.
  auto runs = SampleRuns<TLineWidthComboBox>(3);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0].first, 10, 1);
  EXPECT_NEAR(runs[0].first + runs[0].second, 210, 1);
}

// The closed box shows its selected item's sample.
TEST(LineStyleComboBox, ClosedBoxShowsTheSelectedSample) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* box = new TLineStyleComboBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 150, 23);
  box->SetLineStyle(psSolid);
  std::unique_ptr<TBitmap> solid = box->PaintToBitmap();
  box->SetLineStyle(psDash);
  std::unique_ptr<TBitmap> dashed = box->PaintToBitmap();
  // The solid line has more dark pixels along the middle than the dashes.
  EXPECT_GT(solid->CountPixelsNot(clWhite), dashed->CountPixelsNot(clWhite));
}

} // namespace
