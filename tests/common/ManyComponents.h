// The sample turbojet with unlinked ducts added until its base configuration
// holds a given number of components (70 bytes each in the file): the project
// of as many components as a configuration may hold, shared by the test that
// opens it and the benchmark that times it.
#pragma once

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

} // namespace zol::test
