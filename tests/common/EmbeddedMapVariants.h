// The sample turbojet with a map embedded in a component's node, as a
// project stores a map whose source is "Local": one that reads, and ones
// damaged as a file edited by hand or cut short is. Shared by the tests that
// open such projects in the model window, through zolrun and through the
// host functions.
#pragma once

#include <string>
#include <vector>

namespace zol::test {

// A "TMap" element with the ID MapID: the header attributes Head, then Body.
inline std::string EmbeddedMap(const std::string& MapID, const std::string& Head,
                               const std::string& Body) {
  return "<TMap ID=\"" + MapID + "\" ClassName=\"TMap2in_1out\" NoMSND=\"\" " + Head +
         "><Description>Embedded</Description>" + Body + "</TMap>";
}

// A 2 x 2 cross table Keyword with the given value lists.
inline std::string CrossTable(const std::string& Keyword, const std::string& Xvals,
                              const std::string& Yvals, const std::string& Values) {
  return "<CrossTable ID=\"" + Keyword + "\" Xdim=\"2\" Ydim=\"2\"><Xvals>" + Xvals +
         "</Xvals><Yvals>" + Yvals + "</Yvals><Tablevals>" + Values + "</Tablevals></CrossTable>";
}

struct TEmbeddedMapCase {
  std::string Name;
  std::string Map; // the TMap element
  bool Readable;   // whether the map reads
};

// The inlet's ram recovery map ("Ram Recovery Factor"), readable and damaged.
inline std::vector<TEmbeddedMapCase> InletMapCases() {
  const std::string k = "Ram Recovery Factor";
  const std::string reynolds = "<Reynolds><Count>4</Count><Values>0.1;1;1;1</Values></Reynolds>";
  return {
      {"readable",
       EmbeddedMap("Map", "MapCodeStr=\"99\"", reynolds + CrossTable(k, "0;1", "0;1", "1;1;1;1")),
       true},
      {"wrong map code",
       EmbeddedMap("Map", "MapCodeStr=\"98\"", CrossTable(k, "0;1", "0;1", "1;1;1;1")), false},
      {"values missing",
       EmbeddedMap("Map", "MapCodeStr=\"99\"", CrossTable(k, "0;1", "0;1", "1;1;1")), false},
      {"value no number",
       EmbeddedMap("Map", "MapCodeStr=\"99\"", CrossTable(k, "0;1", "0;1", "1;x;1;1")), false},
      {"argument no number",
       EmbeddedMap("Map", "MapCodeStr=\"99\"", CrossTable(k, "0;one", "0;1", "1;1;1;1")), false},
      {"reynolds cut short",
       EmbeddedMap("Map", "MapCodeStr=\"99\"",
                   "<Reynolds><Count>4</Count><Values>0.1;1;1</Values></Reynolds>" +
                       CrossTable(k, "0;1", "0;1", "1;1;1;1")),
       false},
  };
}

// TurbojetXml with the map frame Frame of the first component ID Component
// after the text After (the base configuration's when empty) switched to
// "Local" and MapXml put into that component's form. Empty when the project
// is not as expected.
inline std::string WithEmbeddedMap(std::string TurbojetXml, const std::string& Component,
                                   const std::string& Frame, const std::string& MapXml,
                                   const std::string& After = std::string()) {
  const size_t from = After.empty() ? 0 : TurbojetXml.find(After);
  if (from == std::string::npos) return std::string();
  const size_t comp = TurbojetXml.find("<TZOLcomp ID=\"" + Component + "\"", from);
  const size_t end = comp == std::string::npos ? comp : TurbojetXml.find("</CompForm>", comp);
  if (end == std::string::npos) return std::string();
  std::string form = TurbojetXml.substr(comp, end - comp);
  for (const auto& [field, value] :
       {std::pair<std::string, std::string>{"MapFileRadioBtnFld", "False"},
        {"MapLocalRadioBtnFld", "True"}}) {
    const std::string open =
        "<INumFld ID=\"" + Frame + "." + field + "\" ClassName=\"TRadioBtnFld\"><Value>";
    const size_t at = form.find(open);
    if (at == std::string::npos) return std::string();
    const size_t v = at + open.size();
    form.replace(v, form.find('<', v) - v, value);
  }
  TurbojetXml.replace(comp, end - comp, form + MapXml);
  return TurbojetXml;
}

} // namespace zol::test
