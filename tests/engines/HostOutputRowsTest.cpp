// What a host reads of its output rows after a point follows the rows as
// they stand at that point: a row switched off or on, or naming another
// output (in other case, with spaces around it, or no output at all),
// between two points reads as a host interface that had those rows from the
// start reads it. The host form keeps what it read of each row from one
// point to the next; this is where a kept row that no longer matches its
// cells would show.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ProgressBox.h"

using namespace zol::test;

namespace {

struct THostEngine {
  TSampleWindow W{DataFile("../../examples/turbojet.mxl")};
  TAPIInterfaceCompForm* Host = nullptr;
  double Base = 0;

  bool LoadMaps() { return LoadSampleMaps(W.Model); }
  // Loaded, without its design point.
  void Load() {
    ASSERT_TRUE(W.Load("Steady state")) << AllMessages();
    ASSERT_TRUE(LoadMaps());
    Host = W.Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(Host);
  }
  void Design() {
    ASSERT_TRUE(W.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
    Base = Host->InputControlGrid->DValues(igcValue, 1);
    ASSERT_GT(Base, 0);
  }
  void Point(double Fraction) {
    Host->InputControlGrid->SetDValues(igcValue, 1, Fraction * Base);
    ASSERT_TRUE(W.Model->CalcHostSteadyState(false, false)) << AllMessages();
  }
  TNumGrid* Rows() const { return Host->OutputControlGrid; }
  // What the host reads of every row, and the value cells' texts.
  std::vector<double> Readings() const {
    std::vector<double> v;
    for (int32_t r = Rows()->FixedRows(); r < Rows()->RowCount(); ++r)
      v.push_back(Host->OutputCellValue(r));
    return v;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> v;
    for (int32_t r = Rows()->FixedRows(); r < Rows()->RowCount(); ++r)
      v.push_back(Rows()->Cells(ogcValue, r));
    return v;
  }
};

} // namespace

TEST(HostOutputRows, RowsChangedBetweenPointsReadAsRowsThatWereSoFromTheStart) {
  DialogScope dialogs;
  // An edit of the output rows: the cells of row Row (0: none) and, when
  // SwapWith is set, the names of Row and SwapWith exchanged. Before: the
  // enabled cell of Row in both models from the start.
  struct TEdit {
    const char* What;
    int32_t Row;
    const char* Enabled;   // nullptr: as it is
    const char* Parameter; // nullptr: as it is; "@n": the name of row n
    int32_t SwapWith = 0;
    const char* Before = nullptr;
  };
  const TEdit edits[] = {
      {"row switched off", 1, "FALSE", nullptr},
      {"row switched off with a blank", 2, "", nullptr},
      {"row switched on as yes", 2, " yes", nullptr, 0, "FALSE"},
      {"row naming another output", 3, nullptr, "@4"},
      {"name in lower case with spaces", 4, nullptr, " lower "},
      {"name of no output", 5, nullptr, "NoSuchOutput"},
      {"two rows' names exchanged", 6, nullptr, nullptr, 7},
      {"nothing changed", 0, nullptr, nullptr},
  };
  for (const TEdit& e : edits) {
    SCOPED_TRACE(e.What);
    // Edited after a point was read; fresh with the edit before its first.
    THostEngine edited, fresh;
    edited.Load();
    fresh.Load();
    if (HasFatalFailure()) return;
    const int32_t first = edited.Rows()->FixedRows();
    ASSERT_GT(edited.Rows()->RowCount() - first, 7);
    if (e.Before)
      for (THostEngine* h : {&edited, &fresh})
        h->Rows()->SetCells(ogcEnabled, first + e.Row - 1, e.Before);
    auto apply = [&](THostEngine& h) {
      TNumGrid* g = h.Rows();
      if (e.Row == 0) return;
      const int32_t r = first + e.Row - 1;
      if (e.Enabled) g->SetCells(ogcEnabled, r, e.Enabled);
      if (e.Parameter) {
        std::string p = e.Parameter;
        if (p == " lower ") p = " " + LowerCase(Trim(g->Cells(ogcParameter, r))) + " ";
        if (p[0] == '@') p = g->Cells(ogcParameter, first + std::stoi(p.substr(1)) - 1);
        g->SetCells(ogcParameter, r, p);
      }
      if (e.SwapWith) {
        const int32_t s = first + e.SwapWith - 1;
        const std::string a = g->Cells(ogcParameter, r), b = g->Cells(ogcParameter, s);
        g->SetCells(ogcParameter, r, b);
        g->SetCells(ogcParameter, s, a);
      }
    };
    apply(fresh);
    edited.Design();
    fresh.Design();
    if (HasFatalFailure()) return;
    for (THostEngine* h : {&edited, &fresh})
      h->Point(0.8);
    apply(edited);
    for (THostEngine* h : {&edited, &fresh})
      h->Point(0.9);
    if (HasFatalFailure()) return;
    std::vector<double> a = edited.Readings(), b = fresh.Readings();
    std::vector<std::string> at = edited.Texts(), bt = fresh.Texts();
    if (e.Parameter && std::string(e.Parameter) == "NoSuchOutput") {
      // A row that names no output keeps the text it had, and reads as it.
      const size_t i = static_cast<size_t>(e.Row - 1);
      EXPECT_FALSE(at[i].empty());
      EXPECT_DOUBLE_EQ(a[i], static_cast<double>(StrToFloat(at[i])));
      EXPECT_TRUE(bt[i].empty());
      EXPECT_TRUE(std::isnan(b[i]));
      a.erase(a.begin() + e.Row - 1);
      b.erase(b.begin() + e.Row - 1);
      at.erase(at.begin() + e.Row - 1);
      bt.erase(bt.begin() + e.Row - 1);
    }
    ExpectSameFigures(a, b, e.What);
    EXPECT_EQ(at, bt);
  }
}

// The progress box shows the time of each host step, whether the time was
// formatted for the step before or not, and follows a change of the time's
// format or of the decimal separator between two steps.
TEST(HostOutputRows, ProgressBoxShowsEachStepsTimeAsFormattedNow) {
  DialogScope dialogs;
  THostEngine h;
  h.Load();
  if (HasFatalFailure()) return;
  TModelform* m = h.W.Model;
  m->CalcMode = cmTransient;
  TZOLsimProgrbox* box = m->ModelProgressBox();
  const TUnitSystem units = m->ModelUnitSystem();
  const std::string format = ParTypeFormats[ptTime][units];
  const char decimal = FormatSettings.DecimalSeparator;
  struct TRow {
    double Time;
    const char* Format; // nullptr: the default
    const char* Text;
    char Decimal = '.';
  };
  const TRow rows[] = {{2.5, nullptr, "Calculating transient, Time:2.500"},
                       {2.5, nullptr, "Calculating transient, Time:2.500"},
                       {2.5, "0.0", "Calculating transient, Time:2.5"},
                       {2.5, nullptr, "Calculating transient, Time:2.500"},
                       {2.75, nullptr, "Calculating transient, Time:2.750"},
                       {0.0, nullptr, "Calculating transient, Time:0.000"},
                       {0.0, nullptr, "Calculating transient, Time:0,000", ','},
                       {0.0, nullptr, "Calculating transient, Time:0.000"}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text);
    ParTypeFormats[ptTime][units] = r.Format ? r.Format : format;
    FormatSettings.DecimalSeparator = r.Decimal;
    m->TransTime = r.Time;
    m->UpdateModelProgressBox();
    EXPECT_EQ(box->Caption(), r.Text);
  }
  ParTypeFormats[ptTime][units] = format;
  FormatSettings.DecimalSeparator = decimal;
}
