// The sample turbojet with ducts added until its base configuration holds a
// given number of components: unlinked ones piled on one spot (70 bytes each
// in the file), the project of as many components as a configuration may
// hold; or ducts laid out in linked chains with line links at their joints,
// where three link points meet, so that which two link depends on the order
// in which blocks are tried; or a chain of linked ducts inside its gas path,
// for a model of many outputs. Shared by the tests that open them and the
// benchmarks that time them.
#pragma once

#include <cstdint>
#include <cstdlib>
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

// TurbojetXml with Count ducts in a chain between its inlet and compressor
// (the compressor and everything after it moved right to make room), each a
// copy of DuctXml (a duct block as a project stores it, e.g. the sample
// turbofan's bypass duct) with an ID of its own ("d0", "d1", ...) and the
// stations 2, 100, 101, ...: every duct adds the outputs of its exit
// station, so a few dozen give a model of more than a thousand outputs.
// Empty when either is not as expected.
inline std::string WithDuctsBeforeCompressor(std::string TurbojetXml, const std::string& DuctXml,
                                             int Count) {
  const std::string count = "<NrOfModelComponents>6</NrOfModelComponents>";
  const size_t c = TurbojetXml.find(count);
  if (c == std::string::npos || DuctXml.find("<Links>") == std::string::npos) return std::string();
  // A field's text between its tag's end and "</Value>", replaced.
  auto setValue = [](std::string& Xml, const std::string& Field, const std::string& Value) {
    const size_t f = Xml.find("<INumFld ID=\"" + Field + "\"");
    const size_t v = f == std::string::npos ? f : Xml.find("<Value>", f);
    const size_t e = v == std::string::npos ? v : Xml.find("</Value>", v);
    if (e == std::string::npos) return false;
    Xml.replace(v + 7, e - v - 7, Value);
    return true;
  };
  auto setBetween = [](std::string& Xml, const std::string& Open, const std::string& Close,
                       const std::string& Text, size_t From = 0) {
    const size_t a = Xml.find(Open, From);
    const size_t b = a == std::string::npos ? a : Xml.find(Close, a);
    if (b == std::string::npos) return false;
    Xml.replace(a + Open.size(), b - a - Open.size(), Text);
    return true;
  };
  for (const char* id : {"Compressor", "Combustor", "Turbine", "Nozzle", "FuelControl"}) {
    const size_t at = TurbojetXml.find("<TZOLcomp ID=\"" + std::string(id) + "\"");
    const size_t left = at == std::string::npos ? at : TurbojetXml.find("<Left>", at);
    if (left == std::string::npos) return std::string();
    const long x = std::strtol(TurbojetXml.c_str() + left + 6, nullptr, 10);
    setBetween(TurbojetXml, "<Left>", "</Left>", std::to_string(x + 70L * Count), at);
  }
  const std::string in = "<TZOLLink ID=\"ltIn1\"><Station>2</Station>";
  const size_t comp = TurbojetXml.find(in, TurbojetXml.find("<TZOLcomp ID=\"Compressor\""));
  if (comp == std::string::npos) return std::string();
  TurbojetXml.replace(comp, in.size(),
                      "<TZOLLink ID=\"ltIn1\"><Station>" + std::to_string(99 + Count) +
                          "</Station>");
  const size_t head = DuctXml.find('>');
  std::string ducts;
  for (int i = 0; i < Count; ++i) {
    std::string d = "<TZOLcomp ID=\"D" + std::to_string(i) +
                    "\" CompType=\"ctModelComp\" FormClassName=\"TDuctForm\">" +
                    DuctXml.substr(head + 1);
    if (!setBetween(d, "<Left>", "</Left>", std::to_string(70 * (i + 1))) ||
        !setBetween(d, "<Top>", "</Top>", "100") || !setValue(d, "ID", "d" + std::to_string(i)) ||
        !setValue(d, "CompName", "D" + std::to_string(i)) ||
        !setBetween(d, "<Links>", "</Links>",
                    "<TZOLLink ID=\"ltIn1\"><Station>" + std::to_string(i == 0 ? 2 : 99 + i) +
                        "</Station></TZOLLink><TZOLLink ID=\"ltOut1\"><Station>" +
                        std::to_string(100 + i) + "</Station></TZOLLink>"))
      return std::string();
    ducts += d;
  }
  TurbojetXml.insert(TurbojetXml.find("</Components>"), ducts);
  TurbojetXml.replace(TurbojetXml.find(count), count.size(),
                      "<NrOfModelComponents>" + std::to_string(6 + Count) +
                          "</NrOfModelComponents>");
  return TurbojetXml;
}

} // namespace zol::test
