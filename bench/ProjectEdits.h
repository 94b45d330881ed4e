// Edits of a sample project's text for the benchmarks that need a longer
// run than the sample stores.
#pragma once

#include <cstdio>
#include <string>

// Replaces the text between Open and Close after From; false when not there.
inline bool ReplaceBetween(std::string& Xml, size_t From, const std::string& Open,
                           const std::string& Close, const std::string& Text) {
  const size_t a = Xml.find(Open, From);
  if (a == std::string::npos) return false;
  const size_t b = Xml.find(Close, a + Open.size());
  if (b == std::string::npos) return false;
  Xml.replace(a + Open.size(), b - a - Open.size(), Text);
  return true;
}

// The turbojet's "Part power" series with Points points, fuel flow falling
// from the design value to 70 % of it.
inline bool LengthenSeries(std::string& Xml, int Points, double Wfdes) {
  const size_t at = Xml.find("<Case ID=\"Part power\"");
  if (at == std::string::npos) return false;
  const size_t grid = Xml.find("<INumFld ID=\"TransGrid\"", at);
  if (grid == std::string::npos) return false;
  const std::string title = "<Row0>Point;Break;FuelControl&amp;#13;&amp;#10;Wf&amp;#13;&amp;#10;"
                            "[kg/s]</Row0>";
  const size_t t = Xml.find(title, grid);
  if (t == std::string::npos) return false;
  const std::string header = Xml.substr(t + 6, title.size() - 13);
  const int width = static_cast<int>(std::to_string(Points).size());
  std::string rows;
  auto name = [&](int r) {
    std::string n = std::to_string(r);
    return "Row" + std::string(static_cast<size_t>(width) - n.size(), '0') + n;
  };
  rows += "<" + name(0) + ">" + header + "</" + name(0) + ">";
  for (int p = 1; p <= Points; ++p) {
    char v[64];
    std::snprintf(v, sizeof v, "%.15g",
                  Wfdes * (1 - 0.3 * (p - 1) / (Points > 1 ? Points - 1 : 1)));
    rows += "<" + name(p) + ">" + std::to_string(p) + ";;" + v + "</" + name(p) + ">";
  }
  return ReplaceBetween(Xml, grid, "<Rowcount>", "</Rowcount>", std::to_string(Points + 1)) &&
         ReplaceBetween(Xml, grid, "<Rows>", "</Rows>", rows) &&
         ReplaceBetween(Xml, grid, "<INumFld ID=\"Tmax\" ClassName=\"TNumFld\"><Value>", "</Value>",
                        std::to_string(Points));
}
