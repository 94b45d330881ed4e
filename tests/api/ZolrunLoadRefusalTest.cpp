// A project file holding what its fields cannot take, opened by zolrun:
// every such value is refused at load with its field, component (named and
// numbered as its label and its run messages number it, the host interface
// of the case first) and value (all of them, not the first
// alone), nothing runs, and the project is named as the user named it, with
// the case it opened in, never by the temporary copy that opens another case.
// Likewise a component whose own part (an embedded map) cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EmbeddedMapVariants.h"
#include "SampleProject.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";

// One stored field of a component of the base configuration, given new
// contents.
struct TEdit {
  std::string Component, Field, Inner;
};

std::string Edited(std::string Xml, const std::vector<TEdit>& Edits) {
  for (const TEdit& e : Edits) {
    const size_t comp = Xml.find("<TZOLcomp ID=\"" + e.Component + "\"");
    EXPECT_NE(comp, std::string::npos) << e.Component;
    const size_t fld = Xml.find("<INumFld ID=\"" + e.Field + "\"", comp);
    EXPECT_NE(fld, std::string::npos) << e.Field;
    const size_t begin = Xml.find('>', fld) + 1;
    const size_t end = Xml.find("</INumFld>", begin);
    Xml.replace(begin, end - begin, e.Inner);
  }
  return Xml;
}

size_t Count(const std::vector<std::string>& Lines, const std::string& Line) {
  return static_cast<size_t>(std::count(Lines.begin(), Lines.end(), Line));
}

TEST(ZolrunLoadRefusal, EveryValueAFieldCannotTakeIsRefusedWithFieldComponentAndValue) {
  TempDir dir;
  const std::string sample = ReadFileBytes(Sample);
  const std::string compressor = "Nr. 3 Component: Compressor";
  const std::string combustor = "Nr. 5 Component: Combustor";
  const std::string turbine = "Nr. 6 Component: Turbine";
  const struct {
    std::string Name;
    std::vector<TEdit> Edits;
    std::vector<std::string> Refusals; // each printed once, nothing else refused
  } cases[] = {
      // Read as no value, the turbine failed its iteration in the run.
      {"empty_efficiency",
       {{"Turbine", "ETAdes", "<Value/>"}},
       {"[Error] The field ETAdes of " + turbine +
        " holds \"\", which is refused: the field needs a number"}},
      // The rest of the form was not read: the design speed after it was
      // left at 0 and the run failed on that instead.
      {"check_maybe",
       {{"Compressor", "Voldyn", "<Value>Maybe</Value>"}},
       {"[Error] The field Voldyn of " + compressor +
        " holds \"Maybe\", which is refused: Cannot convert value to bool"}},
      // Taken as the last item (the SOT specification), which then failed
      // for a design SOT of 0.
      {"radio_index",
       {{"Combustor", "DesSpecOpt", "<ItemIndex>7</ItemIndex>"}},
       {"[Error] The field DesSpecOpt of " + combustor +
        " holds \"7\", which is refused: item index 7 is none of its 4 items (0 to 3)"}},
      // Ran with nothing said.
      {"combo_index",
       {{"Compressor", "CompUnitsCBoxFld", "<ItemIndex>99</ItemIndex><Text>As Model</Text>"}},
       {"[Error] The field CompUnitsCBoxFld of " + compressor +
        " holds \"99\", which is refused: item index 99 is none of its 3 items (0 to 2)"}},
      // The parser's exception left the load without the component. A text
      // is kept as an expression, evaluated when the load's checks read it.
      {"infinite_speed",
       {{"Compressor", "Ndes", "<Value>inf</Value>"}},
       {"[Error] The field Ndes of " + compressor +
        " holds \"inf\", which is no number: Error parsing "
        "expression: inf in Ndes"}},
      {"nan_speed",
       {{"Compressor", "Ndes", "<Value>nan</Value>"}},
       {"[Error] The field Ndes of " + compressor +
        " holds \"nan\", which is no number: Error parsing "
        "expression: nan in Ndes"}},
      // Three at once, two of them in one form (the design speed stands
      // after the check field): each is told.
      {"three",
       {{"Compressor", "Voldyn", "<Value>Maybe</Value>"},
        {"Compressor", "Ndes", "<Value>inf</Value>"},
        {"Turbine", "ETAdes", "<Value/>"}},
       {"[Error] The field Voldyn of " + compressor +
            " holds \"Maybe\", which is refused: Cannot convert value to bool",
        "[Error] The field Ndes of " + compressor +
            " holds \"inf\", which is no number: Error parsing "
            "expression: inf in Ndes",
        "[Error] The field ETAdes of " + turbine +
            " holds \"\", which is refused: the field needs a number"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = ProjectBesideMaps(dir, c.Name + ".mxl", Edited(sample, c.Edits));
    const TRun r = Zolrun(dir, {file});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    const auto lines = Lines(r.Err);
    for (const std::string& refusal : c.Refusals)
      EXPECT_EQ(Count(lines, refusal), 1u) << refusal << "\n" << r.Err;
    const size_t n = c.Refusals.size();
    const std::string summary = "[Error] The project " + file +
                                ", case 'Design', was not loaded: " + std::to_string(n) +
                                " of its values " + (n == 1 ? "was" : "were") + " refused.";
    EXPECT_EQ(Count(lines, summary), 1u) << summary << "\n" << r.Err;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "zolrun: cannot load the project " + file);
  }
}

// A series table's cell that is no number: told once, with the component,
// table and row, and the project named as given with the case it runs,
// whether the case is the one the project opens in or one --case asks for
// (which zolrun opens from a temporary copy).
TEST(ZolrunLoadRefusal, ASeriesCellThatIsNoNumberNamesProjectCaseTableAndRow) {
  TempDir dir;
  std::string xml = ReadFileBytes(Sample);
  const size_t grid = xml.find("ID=\"TransGrid\"", xml.find("<Case ID=\"Part power\""));
  ASSERT_NE(grid, std::string::npos);
  const size_t row = xml.find("<Row2>", grid);
  xml.replace(row, xml.find("</Row2>", row) - row, "<Row2>2;;abc");
  const std::string file = ProjectBesideMaps(dir, "series.mxl", xml);
  const std::string cell =
      "[Error] abc is no valid numeric input. in Nr. 1 Component: Host, table TransGrid, row 2";
  const TRun r = Zolrun(dir, {file, "--case", "Part power"});
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Out, "");
  const auto lines = Lines(r.Err);
  EXPECT_EQ(Count(lines, cell), 1u) << r.Err;
  EXPECT_EQ(Count(lines, "[Error] The project " + file +
                             ", case 'Part power', was not loaded: 1 of its values was refused."),
            1u)
      << r.Err;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "zolrun: cannot load the project " + file);
  EXPECT_EQ(r.Err.find(".zolrun-"), std::string::npos) << r.Err;
  // --list loads every case: the same words.
  const TRun list = Zolrun(dir, {file, "--list"});
  EXPECT_EQ(list.Status, 1) << list.Err;
  EXPECT_EQ(Count(Lines(list.Err), cell), 1u) << list.Err;
  EXPECT_EQ(list.Err.find(".zolrun-"), std::string::npos) << list.Err;
  // The project's other cases do not read that table.
  const TRun design = Zolrun(dir, {file});
  EXPECT_EQ(design.Status, 0) << design.Err;
  EXPECT_EQ(design.Err, "");
}

// A map embedded in a component's node that cannot be read leaves the
// component without what the file holds: the load fails, naming the
// component and the map, nothing runs. One that reads runs as before.
TEST(ZolrunLoadRefusal, AComponentWhoseEmbeddedMapCannotBeReadIsNotLoaded) {
  TempDir dir;
  const std::string sample = ReadFileBytes(Sample);
  const std::string inlet = "Nr. 2 Component: Inlet";
  const std::string inletMap = "its ZOL Inlet Ram Recovery Map stored in the project as \"Map\" "
                               "could not be read";
  const std::string fuel = "Nr. 4 Component: FuelControl";
  const std::string ctrlMap = "its Generic Schedule Map stored in the project as \"CtrlMap\" "
                              "could not be read";
  const std::string badCtrlMap = EmbeddedMap("CtrlMap", "MapCodeStr=\"98\"", "");
  struct TCase {
    std::string Name, Xml;
    std::vector<std::pair<std::string, std::string>> Unread; // component, what
  };
  std::vector<TCase> cases;
  for (const TEmbeddedMapCase& c : InletMapCases()) {
    TCase t{"inlet, " + c.Name, WithEmbeddedMap(sample, "Inlet", "Map1ControlFrame", c.Map), {}};
    if (!c.Readable) t.Unread.push_back({inlet, inletMap});
    cases.push_back(t);
  }
  // A control's map, in the base configuration and in the case it runs.
  cases.push_back({"fuel control",
                   WithEmbeddedMap(sample, "FuelControl", "CtrlMapControlFrame", badCtrlMap),
                   {{fuel, ctrlMap}}});
  cases.push_back(
      {"host interface in the case",
       WithEmbeddedMap(sample, "Host", "CtrlMapControlFrame", badCtrlMap, "<Case ID=\"Design\""),
       {{"Nr. 1 Component: Host", ctrlMap}}});
  // Two components: each is told, the other forms are read all the same.
  cases.push_back(
      {"two components",
       WithEmbeddedMap(WithEmbeddedMap(sample, "FuelControl", "CtrlMapControlFrame", badCtrlMap),
                       "Inlet", "Map1ControlFrame", InletMapCases()[1].Map),
       {{inlet, inletMap}, {fuel, ctrlMap}}});
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(c.Xml.empty());
    const std::string file =
        ProjectBesideMaps(dir, "embedded" + std::to_string(n++) + ".mxl", c.Xml);
    const TRun r = Zolrun(dir, {file});
    const auto lines = Lines(r.Err);
    if (c.Unread.empty()) {
      EXPECT_EQ(r.Status, 0) << r.Err;
      EXPECT_EQ(r.Err, "");
      EXPECT_NE(r.Out, "");
      continue;
    }
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    for (const auto& [component, what] : c.Unread) {
      // Told as the form was read, and again as the reason the load failed.
      const std::string told =
          "[Error] Error in CustomReadFromXML in FieldForm " + component + " " + what;
      const std::string failed = "[Error] The project " + file +
                                 ", case 'Design', was not loaded: " + component +
                                 " could not be read in full: " + what + ".";
      EXPECT_EQ(Count(lines, told), 1u) << told << "\n" << r.Err;
      EXPECT_EQ(Count(lines, failed), 1u) << failed << "\n" << r.Err;
    }
    EXPECT_EQ(r.Err.find("of its values"), std::string::npos) << r.Err; // nothing refused
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "zolrun: cannot load the project " + file);
  }
}

} // namespace
