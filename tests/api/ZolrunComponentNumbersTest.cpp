// A component is named in messages as "Nr. N Component: Name", N being the
// number its label on the diagram shows: the place the calculation order
// gives it (the case's host interface first, a control before the component
// it controls). The sample stores other numbers (those of its base
// configuration, which has no host interface), and the load told what it
// refused with those: the combustor was Nr. 4 in a load message and Nr. 5 in
// a run message. The load numbers the components before it tells anything,
// so a load message, a run message, the report and the label agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SampleProject.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";

// One stored field given new contents: of the component's node, or of the
// first node holding it when Component is empty (the flight conditions).
struct TStoredEdit {
  std::string Component, Field, Inner;
};

std::string Edited(std::string Xml, const TStoredEdit& E) {
  const size_t comp = E.Component.empty() ? 0 : Xml.find("<TZOLcomp ID=\"" + E.Component + "\"");
  EXPECT_NE(comp, std::string::npos) << E.Component;
  const size_t fld = Xml.find("<INumFld ID=\"" + E.Field + "\"", comp);
  EXPECT_NE(fld, std::string::npos) << E.Field;
  if (comp == std::string::npos || fld == std::string::npos) return Xml;
  const size_t begin = Xml.find('>', fld) + 1;
  Xml.replace(begin, Xml.find("</INumFld>", begin) - begin, E.Inner);
  return Xml;
}

// The number the sample file stores for the component.
int StoredNumber(const std::string& Xml, const std::string& Component) {
  const size_t comp = Xml.find("<TZOLcomp ID=\"" + Component + "\"");
  const std::string head = "<INumFld ID=\"Nr\" ClassName=\"TNumFld\"><Value>";
  const size_t at = Xml.find(head, comp);
  if (comp == std::string::npos || at == std::string::npos) return -1;
  return std::stoi(Xml.substr(at + head.size()));
}

size_t Count(const std::vector<std::string>& Lines, const std::string& Line) {
  return static_cast<size_t>(std::count(Lines.begin(), Lines.end(), Line));
}

// Text with every "%s" replaced by ID.
std::string Naming(std::string Text, const std::string& ID) {
  for (size_t at = Text.find("%s"); at != std::string::npos; at = Text.find("%s", at + ID.size()))
    Text.replace(at, 2, ID);
  return Text;
}

} // namespace

TEST(ZolrunComponentNumbers, LoadAndRunMessagesNameAComponentByTheNumberItsLabelShows) {
  zol::test::TempDir dir;
  const std::string sample = ReadFileBytes(Sample);
  const struct {
    std::string Component;
    TStoredEdit Refused;  // a value the load refuses ...
    std::string LoadSays; // ... and its message, %s the component
    TStoredEdit Failing;  // a value the design point fails on (none: Field empty) ...
    std::string RunSays;  // ... and its message
    bool Reported;        // the operating-point report has a section of it
  } cases[] = {
      {"Compressor",
       {"Compressor", "PRdes", "<Value>0</Value>"},
       "[Error] Value of PRdes (=0.000), form Comprform must be between 1.000 and 1.7E308 in %s",
       {"Compressor", "Ndes", "<Value>0</Value>"},
       "[Error] Design rotor speed must be larger than 0 in %s",
       true},
      {"Combustor",
       {"Combustor", "LHVdes", "<Value>0</Value>"},
       "[Error] Value of LHVdes (=0.000), form Combustor must be between 1000.000 and 1.7E305 "
       "in %s",
       {"", "Machdes", "<Value>2.5</Value>"},
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the inlet is at "
       "1380.74 K already in %s",
       true},
      {"Nozzle",
       {"Nozzle", "Cvjet", "<Value>1.5</Value>"},
       "[Error] Value of Cvjet (=1.500), form ExhNozzleForm must be between 0.000 and 1.000 in %s",
       {},
       "",
       true},
      // A control: numbered before the combustor it controls.
      {"FuelControl",
       {"FuelControl", "ActiveCheckFld", "<Value>Maybe</Value>"},
       "[Error] The field ActiveCheckFld of %s holds \"Maybe\", which is refused: Cannot convert "
       "value to bool",
       {"FuelControl", "ExpressionFld", "<Value>RANDOM+RANDOM</Value>"},
       "[Error] Cannot have more than one RANDOM function in Expression field in %s",
       false},
  };

  // The labels of the sample as it opens (its design case).
  const std::string opened = ProjectBesideMaps(dir, "sample.mxl", sample);
  std::vector<int> labels;
  {
    DialogScope dialogs;
    std::unique_ptr<TMainFrm> main(new TMainFrm(nullptr));
    TModelform* m = main->OpenProject(opened, false, false);
    ASSERT_NE(m, nullptr);
    for (const auto& c : cases) {
      int label = -1;
      for (TZOLcomp* b : m->DiagramBlocks())
        if (b->Compform && b->Compform->CompName->Text() == c.Component) label = b->CalcNr();
      labels.push_back(label);
    }
    delete m;
  }
  const TRun report = Zolrun(dir, {opened, "--design", "--report", dir.File("report.txt")});
  ASSERT_EQ(report.Status, 0) << report.Err;
  const auto reportLines = Lines(ReadFileBytes(dir.File("report.txt")));

  int n = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.Component);
    const std::string id = "Nr. " + std::to_string(labels[i]) + " Component: " + c.Component;
    // The file's number is not the label's: a message naming the component
    // by the number the file holds is told apart.
    EXPECT_NE(StoredNumber(sample, c.Component), labels[i]);

    const std::string refused =
        ProjectBesideMaps(dir, "refused" + std::to_string(n++) + ".mxl", Edited(sample, c.Refused));
    for (const char* run : {"--design", "--list"}) {
      const TRun r = Zolrun(dir, {refused, run});
      EXPECT_EQ(r.Status, 1) << r.Err;
      EXPECT_EQ(Count(Lines(r.Err), Naming(c.LoadSays, id)), 1u) << Naming(c.LoadSays, id) << "\n"
                                                                 << r.Err;
    }

    if (!c.Failing.Field.empty()) {
      const std::string failing = ProjectBesideMaps(dir, "failing" + std::to_string(n++) + ".mxl",
                                                    Edited(sample, c.Failing));
      const TRun r = Zolrun(dir, {failing, "--design"});
      EXPECT_EQ(r.Status, 1) << r.Err;
      EXPECT_GE(Count(Lines(r.Err), Naming(c.RunSays, id)), 1u) << Naming(c.RunSays, id) << "\n"
                                                                << r.Err;
    }
    if (c.Reported) EXPECT_EQ(Count(reportLines, id), 1u) << id;
  }
}
