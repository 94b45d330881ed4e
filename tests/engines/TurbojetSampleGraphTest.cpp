// The sample project's "Part power" series, as its host-interface component
// shows it in the transient input graph: the four points stand at their
// point numbers and fuel flows, the text column "Break" is passed over.
#include <gtest/gtest.h>

#include "NozzleTestComps.h"
#include "ShownGridGraph.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

TEST(TurbojetSampleGraph, PartPowerPointsLieAtTheirFuelFlowsPixels) {
  DialogScope dialogs;
  TNozzleTestModel w;
  w.Model->ProjectXmlDoc.LoadFromFile(DataFile("../../examples/turbojet.mxl"));
  w.Model->RegenerateXmlTree();
  TXmlTreeNode* node = nullptr;
  for (TXmlTreeNode* n : w.Model->XmlTree()->AllNodes())
    if (n->Element.AttributeByName("ID") == "Part power") node = n;
  ASSERT_NE(node, nullptr);
  bool aborted = false;
  ASSERT_TRUE(w.Model->LoadModelDataFromTreeNode(node, aborted, nullptr, true, {}, ""))
      << AllMessages();
  auto* host = dynamic_cast<TAPIInterfaceCompForm*>(w.Model->FindZOLcompform("Host"));
  ASSERT_NE(host, nullptr);

  // Points 1 .. 4 at 100, 90, 80 and 70 % of the design fuel flow: on the
  // curve the points and the middles between them; off it the points of
  // the reversed order at points 1 and 4.
  const double wf[] = {1.24498, 1.12048, 0.99599, 0.87149};
  std::vector<std::pair<double, double>> on, off{{1, wf[3]}, {4, wf[0]}};
  for (int i = 0; i < 4; ++i)
    on.push_back({i + 1, wf[i]});
  for (int i = 0; i < 3; ++i)
    on.push_back({i + 1.5, (wf[i] + wf[i + 1]) / 2});
  std::vector<std::pair<double, double>> all = on;
  all.insert(all.end(), off.begin(), off.end());
  ShownGridGraph shown;
  zol::QueueModalAction(
      [&](TCustomForm* form) { PaintShownGridGraph(form, 0, 5, 0.8, 1.3, all, shown); });
  host->TransGraphBtnClick(nullptr);
  ASSERT_TRUE(shown.Shown);
  ASSERT_TRUE(shown.Bitmap);
  EXPECT_EQ(shown.Xlabel, "Point");
  EXPECT_EQ(shown.Ylabel, "FuelControl Wf [kg/s]");
  auto near = [&](TPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (shown.Bitmap->Pixel(p.X + dx, p.Y + dy) == shown.Pen) return true;
    return false;
  };
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(near(shown.Pixels[i]), i < on.size()) << all[i].first << ", " << all[i].second;
}
