/*
 * Paints a graph, then checks its drawn texts pair by pair for overlapping boxes; a null graph
 * gives an empty, unpainted result.
 */
#include "DrawnLabels.h"

#include <sstream>

#include "graphs/Dbxygrf.h"

namespace zol::test {

namespace {

bool Overlap(const TRect& A, const TRect& B) {
  // Strict comparisons: boxes that only share an edge, such as Right 10 against Left 10, do not
  // overlap.
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

std::string Describe(const TDBGraph::TDrawnText& T) {
  std::ostringstream s;
  s << "\"" << T.Text << "\" (" << T.Box.Left << "," << T.Box.Top << ")-(" << T.Box.Right << ","
    << T.Box.Bottom << ")";
  return s.str();
}

} // namespace

TDrawnLabels PaintAndReadLabels(TDBXYGraph* G) {
  TDrawnLabels r;
  if (!G) return r;
  r.Painted = G->PaintToBitmap() != nullptr;
  const std::vector<TDBGraph::TDrawnText>& t = G->DrawnTexts();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Kind == TDBGraph::tkLabel) r.Labels.push_back(t[i].Text);
    for (size_t j = i + 1; j < t.size(); ++j) {
      if (t[i].Kind == TDBGraph::tkMarker || t[j].Kind == TDBGraph::tkMarker) continue;
      if (t[i].Kind == TDBGraph::tkTick && t[j].Kind == TDBGraph::tkTick) continue;
      // Label 0 marks no common label, so two texts that both carry 0 are still compared.
      if (t[i].Label != 0 && t[i].Label == t[j].Label) continue;
      if (Overlap(t[i].Box, t[j].Box)) r.Covered.push_back(Describe(t[i]) + " / " + Describe(t[j]));
    }
  }
  return r;
}

} // namespace zol::test
