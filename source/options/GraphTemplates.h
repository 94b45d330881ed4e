// Graph templates: named sets of the output graph's picks (X field, four Y
// fields, the legend field Z1 and the carpet field Z2, single-graph and
// carpet modes) that any model's output graph can store and load again.
//
// The templates are the user's, not a project's: they are kept as one table
// in the user's settings store, the value "GraphTemplates", one row per
// template and the columns below separated by tabs. The environment options
// show the table; a template stored under an existing ID (any letter case)
// replaces it.
#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr std::array<const char*, 10> GraphTemplateColumns = {
    "ID",         "X_FLDNAME",  "Y1_FLDNAME", "Y2_FLDNAME", "Y3_FLDNAME",
    "Y4_FLDNAME", "Z1_FLDNAME", "Z2_FLDNAME", "ONEGRAPH",   "CARPETPLOT"};
inline constexpr const char* GraphTemplatesValueName = "GraphTemplates";

struct TGraphTemplate {
  std::string ID;
  std::string X_FLDNAME;
  std::array<std::string, 4> Y_FLDNAME;
  std::string Z1_FLDNAME;
  std::string Z2_FLDNAME;
  bool ONEGRAPH = false;
  bool CARPETPLOT = false;

  // The cells of the table's row, in column order ("1"/"0" for the modes).
  std::array<std::string, 10> Cells() const;
  static TGraphTemplate FromCells(const std::array<std::string, 10>& Cells);
};

// The stored templates, sorted by ID; none without a settings store.
std::vector<TGraphTemplate> ReadGraphTemplates();
// Replaces the stored table.
void WriteGraphTemplates(const std::vector<TGraphTemplate>& Templates);
// Adds the template, or replaces the one with its ID. False (nothing
// stored) for an ID that is empty or holds a tab or line break.
bool StoreGraphTemplate(const TGraphTemplate& Template);
// The template of that ID (any letter case); false when there is none.
bool FindGraphTemplate(const std::string& ID, TGraphTemplate& Template);
