// A plot control with fixed curves, standing in for the XY plot control: each
// curve definition i draws the points of Curves[i] with pen i, and the data
// range of an axis is what the test gives.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "graphs/Dbgraph.h"

class TestGraph : public TDBGraph {
public:
  explicit TestGraph(TComponent* AOwner = nullptr) : TDBGraph(AOwner) {}

  std::vector<std::pair<double, double>> Curves[MaxCurves + 1];
  bool HaveRange = true;
  double DataXmin = 0, DataXmax = 100, DataYmin = 0, DataYmax = 100;
  std::vector<std::string> Events;

  bool NoInvalidateDuringLayout = false;

  // Y of a curve definition with points: the range of its own points.
  bool GetMinMax(TAxistype Ax, double& Min, double& Max) override {
    if (!HaveRange) return false;
    if (Ax == atYaxis && !Curves[i_ypar].empty()) {
      Min = Max = Curves[i_ypar][0].second;
      for (auto [x, y] : Curves[i_ypar]) {
        Min = std::min(Min, y);
        Max = std::max(Max, y);
      }
      return true;
    }
    Min = Ax == atXaxis ? DataXmin : DataYmin;
    Max = Ax == atXaxis ? DataXmax : DataYmax;
    return true;
  }
  void SetLegItemHeight() override {
    NoInvalidateDuringLayout = NoInvalidate();
    TDBGraph::SetLegItemHeight();
  }
  void DrawLegitem() override {
    Events.push_back("legitem " + LegS);
    TheCanvas->MoveTo(Legitemx, Legitemy);
    StyledLineto(Legitemx + 10, Legitemy);
  }
  void DrawCurve(int32_t iypar) override {
    Events.push_back("curve " + std::to_string(iypar));
    SetCanvasPen(iypar);
    bool first = true;
    for (auto [x, y] : Curves[iypar]) {
      if (first)
        User_move_to(x, y);
      else
        User_line_to(x, y);
      first = false;
    }
  }
  void DrawCurves() override {
    for (int32_t i = 1; i <= MaxCurves; ++i)
      if (DeriveFldNames(Linenames(i)) >= 2) DrawCurve(i);
  }
};
