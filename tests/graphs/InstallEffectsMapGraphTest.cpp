// The installation effects' coefficient maps in the map graph view: each
// opens from its map control frame with the contour menu of a two-in-one-out
// map, its axes named in the order the drag reads its arguments, and no
// design-point marker (the coefficients have no design point of their own).
#include <gtest/gtest.h>

#include <string>

#include "InstallEffectsModel.h"
#include "TestSupport.h"
#include "graphs/MapGraph.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "source/components/InstallEffects.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"

using namespace zol::test;

TEST(InstallEffectsMapGraph, EachCoefficientMapShowsItsContoursWithoutADesignPoint) {
  DialogScope dialogs;
  TInstallEffectsModel model;
  ASSERT_TRUE(model.Ok) << model.Messages;
  TInstallEffectsForm* ie = model.IE;
  struct {
    TMapControlFrame* Frame;
    TMap* Map;
    const char* Name;
    const char* X; // column argument
    const char* Y; // row argument
  } const cases[] = {
      {ie->SpillCoeffMapControlFrame, ie->SpillCoeffMap.get(), "Spill Coefficient Map",
       "Capture Ratio", "Mach"},
      {ie->AftBodyCoeffMapControlFrame, ie->AftBodyCoeffMap.get(), "Afterbody Coefficient Map",
       "Mach", "Nozzle Pressure Ratio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    bool shown = false;
    zol::QueueModalAction([&](TCustomForm* Form) {
      auto* w = dynamic_cast<TMapGraphForm*>(Form);
      ASSERT_NE(w, nullptr);
      TMapGraphFrame* f = w->MapGraphFrame;
      EXPECT_EQ(f->TheMap, c.Map);
      EXPECT_EQ(Form->Caption().rfind(c.Name, 0), 0u) << Form->Caption();
      // The menu of a two-in-one-out map: contours or tables, nothing of
      // turbomachinery.
      EXPECT_TRUE(f->StdMap->Visible());
      EXPECT_EQ(f->StdMap->Caption(), "C&ontour map");
      EXPECT_FALSE(f->StdMap->Checked());
      EXPECT_TRUE(f->SwapXY->Visible());
      EXPECT_TRUE(f->DrawCurveValues->Visible());
      for (TAction* a : {f->DrawEffyCurves, f->DrawBetalines, f->DrawBetaValues, f->DrawLimits,
                         f->DrawOutsideLimits, f->P1plot})
        EXPECT_FALSE(a->Visible()) << a->Caption();
      EXPECT_FALSE(f->Yparameter->Visible());
      // The contours over the map's two arguments, with no marker and no
      // design-point texts.
      f->StdMap->SetChecked(true);
      Form->SetBounds(0, 0, 800, 600);
      f->RefreshGraph();
      f->Graph->PaintToBitmap();
      EXPECT_EQ(f->Graph->Xlabel(), c.X);
      EXPECT_EQ(f->Graph->Ylabel(), c.Y);
      EXPECT_FALSE(f->DesignpointShape->Visible());
      EXPECT_EQ(Trim(f->StatusBar1->Panels(0)->Text), "");
      shown = true;
    });
    c.Frame->ShowMapGraphTBItem->Execute();
    EXPECT_TRUE(shown) << ::testing::PrintToString(MessageTexts());
  }
}
