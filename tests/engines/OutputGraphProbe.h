// What the output table and its graph show of a case query, plotted as Y
// against X (kept apart from the model's headers, whose names clash with the
// plot control's).
#pragma once

#include <string>
#include <utility>
#include <vector>

class TOutputDataModule;

struct OutputGraphProbe {
  std::string XCaption; // the table's caption of the X column
  std::string Ylabel;   // the graph's name of curve 1
  double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
  // For each point asked for: whether the curve's pen is drawn within two
  // pixels of it.
  std::vector<bool> Drawn;
};

// Shows the store's case query in an output table with its graph (700 x 500)
// and plots Y against X, autoscaled.
OutputGraphProbe ProbeOutputGraph(TOutputDataModule& Store, const std::string& X,
                                  const std::string& Y,
                                  const std::vector<std::pair<double, double>>& Points);
