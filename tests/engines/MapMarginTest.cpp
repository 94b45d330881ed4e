// A converged state may read a map only so far beyond its lines: the lookups
// extend a table's end intervals without bound, and a state far out is a
// root of that extension, not of the map. The sample turbojet at its design
// inputs reads its compressor map where the map's design point is set: a
// row just inside the margin (its speed lines run from 0.5 to 1.1, a width
// of 0.6) converges without a word, one just beyond fails with a message
// naming the component, the map and the argument, and the model goes on
// from the next design point as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "source/maps/maphnd.h"

using namespace zol::test;

TEST(AConvergedState, ReadsAMapOnlyWithinTheMarginBeyondItsLines) {
  const double lo = 0.5, hi = 1.1, width = hi - lo, margin = TMapReadRecord::FarBeyondWidths;
  struct TRow {
    double Ncmapdes;
    bool Converges;
    const char* Said; // the argument as the message gives it
  };
  const std::vector<TRow> table = {
      {hi + (margin - 0.1) * width, true, nullptr},
      {lo - (margin - 0.1) * width, true, nullptr},
      {hi + (margin + 0.1) * width, false,
       "Nc 2.96 is 3.1 map widths above its lines (0.5 to 1.1)"},
      {lo - (margin + 0.1) * width, false,
       "Nc -1.36 is 3.1 map widths below its lines (0.5 to 1.1)"},
  };
  DialogScope dialogs;
  TSampleWindow w(DataFile("../../examples/turbojet.mxl"));
  TAPIInterfaceCompForm* host = nullptr;
  w.OpenDesignedTurbojet("Steady state", host);
  if (HasFatalFailure()) return;
  auto* compressor = w.Form<TTurbcompform>("Compressor");
  ASSERT_TRUE(compressor);
  const double kept = static_cast<double>(compressor->Ncmapdes->Value());
  for (const TRow& r : table) {
    const std::string where = " at map design speed " + std::to_string(r.Ncmapdes);
    compressor->Ncmapdes->SetValue(r.Ncmapdes);
    zol::ClearDialogLog();
    // The design point sets the map's scale there; the point after it, at
    // the design inputs, reads the map where the design point put it.
    ASSERT_TRUE(w.Model->CalcDesign("Design Point", false, false, true)) << where << AllMessages();
    zol::ClearDialogLog();
    EXPECT_EQ(w.Model->CalcHostSteadyState(false, false), r.Converges) << where << AllMessages();
    if (r.Converges) {
      EXPECT_TRUE(zol::DialogLog().empty()) << where << AllMessages();
      continue;
    }
    EXPECT_TRUE(AnyMessageContains("Converged state of Nr. 3 Component: Compressor reads map "))
        << where << AllMessages();
    EXPECT_TRUE(AnyMessageContains("turbojet_compressor.map beyond its range")) << where;
    EXPECT_TRUE(AnyMessageContains(r.Said)) << where << AllMessages();
  }
  // Back on the map: the design point and a point after it converge.
  compressor->Ncmapdes->SetValue(kept);
  zol::ClearDialogLog();
  ASSERT_TRUE(w.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
  host->InputControlGrid->SetDValues(igcValue, 1,
                                     0.8 * host->InputControlGrid->DValues(igcValue, 1));
  EXPECT_TRUE(w.Model->CalcHostSteadyState(false, false)) << AllMessages();
  EXPECT_TRUE(zol::DialogLog().empty()) << AllMessages();
}
