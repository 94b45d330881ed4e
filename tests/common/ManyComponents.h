// The sample turbojet with ducts added until its base configuration holds a
// given number of components: unlinked ones piled on one spot (70 bytes each
// in the file), the project of as many components as a configuration may
// hold; or ducts laid out in linked chains with line links at their joints,
// where three link points meet, so that which two link depends on the order
// in which blocks are tried. Shared by the tests that open them and the
// benchmarks that time them.
#pragma once

#include <cstdint>
#include <string>

namespace zol::test {

// The components a configuration may hold, as the library bounds them; the
// benchmark links only the library's exported functions, so the figure is
// repeated here and the test checks that the two agree.
inline constexpr int ComponentsBound = 300;

// TurbojetXml with ducts added up to Count components; empty when the
// turbojet is not as expected or Count is below its own components.
inline std::string WithUnlinkedDucts(std::string TurbojetXml, int Count) {
  const std::string count = "<NrOfModelComponents>6</NrOfModelComponents>";
  const size_t at = TurbojetXml.find("</Components>");
  const size_t c = TurbojetXml.find(count);
  // The turbojet's six engine components and its host-interface component.
  const int own = 7;
  if (at == std::string::npos || c == std::string::npos || Count < own) return std::string();
  std::string ducts;
  for (int i = 0; i < Count - own; ++i)
    ducts += "<TZOLcomp ID=\"D" + std::to_string(i) +
             "\" CompType=\"ctModelComp\" FormClassName=\"TDuctForm\"/>";
  TurbojetXml.insert(at, ducts);
  TurbojetXml.replace(c, count.size(),
                      "<NrOfModelComponents>" + std::to_string(Count - 1) +
                          "</NrOfModelComponents>");
  return TurbojetXml;
}

// TurbojetXml with blocks added below the engine up to Count components, in
// rows of groups: five ducts in a chain (70 px apart, each outlet on the next
// one's inlet), then a horizontal line link whose left end lies on the last
// duct's outlet and whose right end on the next group's first inlet, and a
// vertical line link hanging from that same outlet, 8 px lower. Empty when the
// turbojet is not as expected or Count is below its own components.
inline std::string WithPlacedDucts(std::string TurbojetXml, int Count) {
  const std::string count = "<NrOfModelComponents>6</NrOfModelComponents>";
  const size_t at = TurbojetXml.find("</Components>");
  const size_t c = TurbojetXml.find(count);
  const int own = 7;
  if (at == std::string::npos || c == std::string::npos || Count < own) return std::string();
  auto block = [](const std::string& Head, int64_t Left, int64_t Top, const char* Size) {
    return Head + "<Left>" + std::to_string(Left) + "</Left><Top>" + std::to_string(Top) +
           "</Top><RotAngle>0</RotAngle>" + Size + "</TZOLcomp>";
  };
  std::string blocks;
  const int groupsPerRow = 3;
  for (int i = 0; i < Count - own; ++i) {
    const int group = i / 7, inGroup = i % 7;
    const int64_t left = (group % groupsPerRow) * 420, top = 400 + (group / groupsPerRow) * 140;
    const std::string id = std::to_string(i);
    if (inGroup < 5)
      blocks += block("<TZOLcomp ID=\"D" + id +
                          "\" CompType=\"ctModelComp\" FormClassName=\"TDuctForm\">",
                      left + 70 * inGroup, top, "");
    else if (inGroup == 5)
      blocks += block("<TZOLcomp ID=\"H" + id + "\" CompType=\"ctLineLink\">", left + 350, top + 30,
                      "<Width>70</Width><Height>10</Height>");
    else
      blocks += block("<TZOLcomp ID=\"V" + id + "\" CompType=\"ctLineLink\">", left + 350, top + 38,
                      "<Width>10</Width><Height>70</Height>");
  }
  TurbojetXml.insert(at, blocks);
  TurbojetXml.replace(c, count.size(),
                      "<NrOfModelComponents>" + std::to_string(Count - 1) +
                          "</NrOfModelComponents>");
  return TurbojetXml;
}

} // namespace zol::test
