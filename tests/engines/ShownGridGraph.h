// What a modal table graph window showed, painted with fixed axes (kept
// apart from the model's headers, whose names clash with the plot
// control's).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Forms.h"
#include "platform/Graphics.h"

struct ShownGridGraph {
  bool Shown = false;
  std::unique_ptr<TBitmap> Bitmap;
  TColor Pen = 0;
  std::string Xlabel, Ylabel;
  // Pixels of the user points asked for.
  std::vector<TPoint> Pixels;
};

// Paints the graph of a table graph window (the first plot area with X
// x0 .. x1 and Y y0 .. y1, pen 1 solid) and the pixels of Points.
void PaintShownGridGraph(TCustomForm* Form, double x0, double x1, double y0, double y1,
                         const std::vector<std::pair<double, double>>& Points, ShownGridGraph& Out);
