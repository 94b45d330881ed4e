// What a graph writes into the picture zolrun saves, read on the graph's
// side (its headers and the components' name different enumerators alike).
#pragma once

#include <string>
#include <vector>

class TDBXYGraph;

namespace zol::test {

struct TDrawnLabels {
  // The picture was painted.
  bool Painted = false;
  // The pairs of texts that cover each other, each as "text" (box) /
  // "text" (box); markers are left out, and so are two tick numbers (those
  // of two axes meet at their corner) and two parts of one label.
  std::vector<std::string> Covered;
  // The labels (titles, axis titles, scale factors, the values and names
  // written beside curves), in drawing order.
  std::vector<std::string> Labels;
};

// G painted into a picture, as zolrun writes a PNG, and its texts read.
TDrawnLabels PaintAndReadLabels(TDBXYGraph* G);

} // namespace zol::test
