// Cells that hold their column's default text read the value the default
// reads, for as long as the column reads the same way; a changed definition,
// range or unit table makes them read anew, and any other text reads its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "vcl/NumGrid.h"

namespace {

class TDefaultsForm : public TForm {
public:
  ZOL_CLASS(TDefaultsForm)
  explicit TDefaultsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("DefaultsForm");
    Grid = new TNumGrid(this);
    Grid->SetName("Grid1");
    Grid->SetParent(this);
    Grid->SetRowCount(6);
  }
  TNumGrid* Grid;
};

struct NumGridDefaults : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TDefaultsForm> form{NewComponent<TDefaultsForm>(nullptr)};
  TNumGrid* g = form->Grid;
  TNumColumn* c = g->Columns()->Items(1);
  std::vector<std::string> Messages() { return zol::test::MessageTexts(); }

  // A pressure column whose rows all hold the default 1.5 bar.
  void SetUp() override {
    c->SetParType(ptPress);
    c->SetUnitSystem(usSI);
    c->SetDefaultStr("150000");
    g->InitCol(1);
  }
  void ExpectEveryRow(const std::string& text, Extended value) {
    for (int r = 1; r < g->RowCount(); ++r) {
      EXPECT_EQ(g->DValues(1, r), value) << "row " << r;
      EXPECT_EQ(g->Cells(1, r), text) << "row " << r;
    }
  }
};

TEST_F(NumGridDefaults, DefaultRowsReadTheDefaultAndOtherTextsTheirOwn) {
  ExpectEveryRow("1.500", 150000);
  EXPECT_TRUE(g->CheckAllRows());
  // The default typed anew, other numbers, and text that is no number.
  g->SetCells(1, 2, "2.000");
  g->SetCells(1, 3, "1.5");
  EXPECT_EQ(g->DValues(1, 1), 150000);
  EXPECT_EQ(g->DValues(1, 2), 200000);
  EXPECT_EQ(g->DValues(1, 3), 150000);
  EXPECT_EQ(g->Cells(1, 3), "1.500");
  EXPECT_EQ(g->DValues(1, 4), 150000);
  EXPECT_TRUE(Messages().empty());
  g->SetCells(1, 5, "abc");
  EXPECT_FALSE(g->CheckCell(1, 5));
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(g->Cells(1, 5), "abc");
}

// Every change of what the default text means reaches the rows that hold it,
// however many of them have been read before.
TEST_F(NumGridDefaults, DefaultRowsFollowEveryChangeOfHowTheColumnReads) {
  struct Case {
    const char* what;
    std::function<void()> change, undo;
    Extended value;
    const char* text;
  };
  const double factor = ParTypeFactors[ptPress][usSI];
  const Case cases[] = {
      {"custom scale", [&] { c->SetCustomScale(2); }, [&] { c->SetCustomScale(1); }, 300000,
       "1.500"},
      {"scale offset", [&] { c->SetScaleOffset(50000); }, [&] { c->SetScaleOffset(0); }, 100000,
       "1.500"},
      {"unit table", [&] { ParTypeFactors[ptPress][usSI] = 2 * factor; },
       [&] { ParTypeFactors[ptPress][usSI] = factor; }, 300000, "1.500"},
      // A range that leaves out the default: the check shows its limit.
      {"range",
       [&] {
         c->SetMax(300000);
         c->SetMin(200000);
       },
       [&] {
         c->SetMin(0);
         c->SetMax(0);
       },
       200000, "2.000"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    g->InitCol(1);
    ExpectEveryRow("1.500", 150000);
    k.change();
    for (int r = 1; r < g->RowCount(); ++r)
      EXPECT_EQ(g->DValues(1, r), k.value) << "row " << r;
    EXPECT_EQ(g->Cells(1, g->RowCount() - 1), k.text);
    k.undo();
    g->InitCol(1);
    ExpectEveryRow("1.500", 150000);
  }
  EXPECT_TRUE(Messages().empty());
}

// A column whose values a form computes reads every cell itself.
TEST_F(NumGridDefaults, ValueEventSeesEveryDefaultRow) {
  std::set<int32_t> seen;
  c->OnSetNumValue = [&](TObject*, int32_t ARow, const std::string&, Extended& AValue) {
    seen.insert(ARow);
    AValue += ARow;
  };
  for (int r = 1; r < g->RowCount(); ++r)
    EXPECT_EQ(g->DValues(1, r), 150000 + r) << "row " << r;
  EXPECT_EQ(seen.size(), static_cast<size_t>(g->RowCount() - 1));
}

} // namespace
