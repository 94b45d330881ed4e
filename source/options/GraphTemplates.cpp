/*
 * Turns graph templates into rows of tab-separated text in the user's settings store and back, and
 * finds or replaces a single one by its ID. The reading and writing functions work on the whole
 * table, and nothing is cached, so each lookup parses the stored text again. Cells and FromCells
 * match columns by position alone, so they must change together.
 */
#include "source/options/GraphTemplates.h"

#include <algorithm>

#include "platform/SysUtils.h"
#include "source/options/QZReg.h"

std::array<std::string, 10> TGraphTemplate::Cells() const {
  return {ID,           X_FLDNAME,  Y_FLDNAME[0], Y_FLDNAME[1],         Y_FLDNAME[2],
          Y_FLDNAME[3], Z1_FLDNAME, Z2_FLDNAME,   ONEGRAPH ? "1" : "0", CARPETPLOT ? "1" : "0"};
}

TGraphTemplate TGraphTemplate::FromCells(const std::array<std::string, 10>& C) {
  TGraphTemplate t;
  t.ID = C[0];
  t.X_FLDNAME = C[1];
  for (size_t i = 0; i < 4; ++i)
    t.Y_FLDNAME[i] = C[2 + i];
  t.Z1_FLDNAME = C[6];
  t.Z2_FLDNAME = C[7];
  // Anything but "1" reads as off, including the empty cell of a short row.
  t.ONEGRAPH = C[8] == "1";
  t.CARPETPLOT = C[9] == "1";
  return t;
}

std::vector<TGraphTemplate> ReadGraphTemplates() {
  std::vector<TGraphTemplate> result;
  if (!Reg) return result;
  const std::string text = Reg->ReadString(GraphTemplatesValueName, "");
  size_t from = 0;
  while (from < text.size()) {
    size_t nl = text.find('\n', from);
    // A last row without a line break is still read; from then passes the end of the text and
    // stops the loop.
    if (nl == std::string::npos) nl = text.size();
    const std::string line = text.substr(from, nl - from);
    from = nl + 1;
    std::array<std::string, 10> cells;
    size_t c = 0, start = 0;
    // A short row leaves its remaining cells empty and cells past the tenth are dropped: "A\tN1"
    // fills cells 0 and 1 only.
    for (; c < cells.size(); ++c) {
      const size_t tab = line.find('\t', start);
      cells[c] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (!Trim(cells[0]).empty()) result.push_back(TGraphTemplate::FromCells(cells));
  }
  std::sort(result.begin(), result.end(), [](const TGraphTemplate& a, const TGraphTemplate& b) {
    return CompareText(a.ID, b.ID) < 0;
  });
  return result;
}

void WriteGraphTemplates(const std::vector<TGraphTemplate>& Templates) {
  if (!Reg) return;
  std::string text;
  for (const TGraphTemplate& t : Templates) {
    const auto cells = t.Cells();
    for (size_t c = 0; c < cells.size(); ++c)
      text += (c ? "\t" : "") + cells[c];
    text += "\n";
  }
  Reg->WriteString(GraphTemplatesValueName, text);
}

bool StoreGraphTemplate(const TGraphTemplate& Template) {
  // Rows are joined without escaping, so a tab in any cell would shift the later columns and a
  // line break would split the row.
  for (const std::string& cell : Template.Cells())
    if (cell.find_first_of("\t\r\n") != std::string::npos) return false;
  if (Trim(Template.ID).empty() || !Reg) return false;
  std::vector<TGraphTemplate> all = ReadGraphTemplates();
  auto same = std::find_if(all.begin(), all.end(),
                           [&](const TGraphTemplate& t) { return SameText(t.ID, Template.ID); });
  if (same != all.end())
    *same = Template;
  else
    all.push_back(Template);
  WriteGraphTemplates(all);
  return true;
}

// Template is left untouched when no ID matches.
bool FindGraphTemplate(const std::string& ID, TGraphTemplate& Template) {
  for (const TGraphTemplate& t : ReadGraphTemplates())
    if (SameText(t.ID, ID)) {
      Template = t;
      return true;
    }
  return false;
}
