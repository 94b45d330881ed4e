// What the components' declared inputs must keep: the stored fields of every
// project fixture read and written back byte for byte, and every class's
// published properties (the lists a control offers and their values on a
// fresh instance) as recorded in tests/data/framework/PropertyTables.txt. The
// lists are compared as sets: a control looks its property up by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/framework/CompLib.h"
#include "source/components/Inlet.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "vcl/FormBuilder.h"

using namespace zol::test;

namespace {

// The project files the library and its tests keep.
const char* const ProjectFixtures[] = {
    "../../examples/turbojet.mxl",       "../api/data/InletNozzle.mxl",
    "../api/data/HostInterfaceOnly.mxl", "../api/data/HostInterfaceTables.mxl",
    "../api/data/NoHostInterface.mxl",   "projects/TwoSpool.mxl"};

// The classes a user places from the palette.
const char* const ComponentClasses[] = {"TInlet",
                                        "TComprform",
                                        "TCombustor",
                                        "TTurbin",
                                        "TTurbineStageForm",
                                        "TExhNozzleForm",
                                        "TPresExhNozzleForm",
                                        "TFuelCtrlForm",
                                        "TEqCtrlForm",
                                        "TManualCaseCtrlForm",
                                        "TMonteCarloSeriesCaseCtrlForm"};

// Where two texts part: the offset and a few characters of each from there.
std::string FirstDifference(const std::string& A, const std::string& B) {
  // The scan stops at the shorter length, so when one text is a prefix of the other the offset
  // reported is the end of the shorter one.
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i])
    ++i;
  // Up to 60 characters before the difference are shown for context. The test on i comes first
  // because size_t is unsigned and i - 60 would wrap for a small i. A difference at 100 shows both
  // texts from 40 on, one at 20 shows them from 0. Since from never exceeds i, substr stays within
  // both strings and cannot throw.
  const size_t from = i > 60 ? i - 60 : 0;
  return "at " + std::to_string(i) + ":\n  written " + A.substr(from, 160) + "\n  stored  " +
         B.substr(from, 160);
}

// Builds the text that is compared with the stored table: per class its name, one line for each of
// the two list keys, then a line per property. Any change of wording, spacing or number format
// here changes all that text, so the stored table has to change with it.
std::string PropertyTablesText() {
  std::ostringstream out;
  for (const char* cls : ComponentClasses) {
    // A model of its own for each class, so the values are those of a fresh component that no
    // earlier class can have influenced.
    TNozzleTestModel t;
    TZOLcompform* f = t.Add(cls, "C");
    // A class that cannot be added leaves a line in the text instead of stopping the run, so the
    // comparison reports it along with the other differences.
    if (!f) {
      out << cls << ": not in the palette\n";
      continue;
    }
    out << cls << "\n";
    for (const char* key : {"_", "__"}) {
      TStringList list;
      f->GetPropertyList(&list, key);
      std::vector<std::string> names;
      for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Get(i));
      // Sorting removes the order in which the form offers the names, but a name listed twice
      // still shows up twice.
      std::sort(names.begin(), names.end());
      out << "  list " << key << ":";
      for (const std::string& n : names)
        out << " [" << n << "]";
      out << "\n";
    }
    std::vector<std::string> values;
    // Get reads the live value from the form. A row without a Set function is marked read-only, so
    // gaining or losing write access also shows as a difference.
    for (const TPropInfo* p : f->PropertyTable().All())
      values.push_back("  " + p->Name + " " + p->TypeName + " = " + FloatToStr(p->Get(*f)) +
                       (p->Set ? "" : " (read-only)"));
    std::sort(values.begin(), values.end());
    for (const std::string& v : values)
      out << v << "\n";
  }
  return out.str();
}

} // namespace

// Each component is read from its stored node into a fresh form and written out again, and the two
// XML texts must be identical. Even a changed number format, field order or attribute fails,
// because such a change would alter users' project files on the next save.
TEST(DeclaredInputs, EveryFixturesComponentFieldsRoundTripByteForByte) {
  DialogScope dialogs;
  int checked = 0;
  for (const char* file : ProjectFixtures) {
    const std::string text = ReadFileBytes(DataFile(file));
    ASSERT_FALSE(text.empty()) << file;
    TXmlDocument doc;
    doc.ReadFromString(text);
    TXmlNode comps = doc.Root().FindNode("BaseCfg/Components");
    // A project without a component list in its base configuration has nothing to compare. The
    // count at the end guards against too many files being skipped this way.
    if (!comps) continue;
    for (const TXmlNode& el : comps.ChildrenByName("TZOLcomp")) {
      TXmlNode stored = el.NodeByName("CompForm");
      const std::string cls = el.AttributeByName("FormClassName");
      // The host-interface component is not part of this program.
      if (!stored || !GetClass(cls)) continue;
      TNozzleTestModel t;
      TZOLcompform* f = t.Add(cls, el.AttributeByName("ID"));
      ASSERT_TRUE(f) << file << " " << cls;
      // Stored as the base configuration stores it.
      t.Model->ProjectXmlDoc.ReadFromString(text);
      TProjectTree* tree = t.Model->XmlTree();
      tree->Rebuild(t.Model);
      // The model holds its own parse of the same text, separate from doc. Its tree is rebuilt
      // first, then focused on the base configuration node, before the form reads or writes
      // anything.
      tree->FocusedNode = tree->NodeOf(t.Model->ProjectXmlDoc.Root().NodeByName("BaseCfg"));
      // Taken before the form reads the node, so the reference text cannot be affected by the
      // read.
      const std::string before = stored.WriteToString();
      f->ReadFromXML(stored, true);
      TXmlDocument out;
      f->WriteToXML(out.New("CompForm"));
      const std::string after = out.Root().WriteToString();
      // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a failure to the short excerpt from
      // FirstDifference instead of printing both XML texts in full.
      EXPECT_TRUE(after == before)
          << file << " " << el.AttributeByName("ID") << " " << FirstDifference(after, before);
      ++checked;
    }
  }
  // Without a minimum the test would pass even if every component had been skipped by the
  // conditions above.
  EXPECT_GE(checked, 8);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST(DeclaredInputs, PropertyTablesKeepTheirNamesAndValues) {
  DialogScope dialogs;
  const std::string expected = ReadFileBytes(DataFile("framework/PropertyTables.txt"));
  const std::string actual = PropertyTablesText();
  // With this variable set, the text is also written to the file it names. That happens before the
  // comparison, so a failing run still delivers the new table. Binary mode keeps the line ends as
  // they were built.
  if (const char* dump = std::getenv("ZOL_WRITE_PROPERTY_TABLES")) {
    std::ofstream(dump, std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, expected);
}

TEST(DeclaredInputs, PropertyWritesFollowTheirRows) {
  DialogScope dialogs;
  struct {
    const char* Class;
    const char* Prop;
    // Written goes in through the property's Set, Read is what its Get must return afterwards.
    double Written, Read;
  } const cases[] = {
      // Clamped into the field's range.
      {"TInlet", "__PRdes", 1.5, 1},
      {"TInlet", "__Wdes", -3, 0},
      {"TCombustor", "__ETAdes", 2, 1},
      {"TCombustor", "__dPreldes", -4, -1},
      // Taken as given; outside the range the field keeps its value.
      {"TInlet", "_RR", 0.95, 0.95},
      {"TInlet", "_RR", 1.5, 1},
      {"TCombustor", "_dPrel", -0.5, -0.5},
      {"TCombustor", "_dPrel", 3, 0},
      {"TTurbin", "_ETAmech", 1.2, 0.99},
      // Outside the range: the nearer limit.
      {"TTurbin", "__CalcDesLoadDPrel", 2, 0.999},
      {"TComprform", "__PRdes", 12.5, 12.5},
      {"TExhNozzleForm", "__ConDiRatio", -1, 0},
      {"TExhNozzleForm", "_CV", 0.97, 0.97},
  };
  for (const auto& c : cases) {
    // A new model per case matters where a property appears twice: _RR written as 1.5 must read 1,
    // the value of an untouched form, and not the 0.95 left by the case before.
    TNozzleTestModel t;
    TZOLcompform* f = t.Add(c.Class, "C");
    ASSERT_TRUE(f) << c.Class;
    const TPropInfo* p = f->GetProperty(c.Prop);
    // Set is null for a read-only property, so it is checked before the call below.
    ASSERT_TRUE(p && p->Set) << c.Class << " " << c.Prop;
    p->Set(*f, c.Written);
    EXPECT_DOUBLE_EQ(p->Get(*f), c.Read) << c.Class << " " << c.Prop;
  }
}

TEST(DeclaredInputs, TheModelOptionEnablesTheInputsTiedToIt) {
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* inlet = dynamic_cast<TInlet*>(t.Add("TInlet", "Inlet"));
  ASSERT_TRUE(inlet);
  // The cases run in order on one inlet. The last goes back from 3 to 0 to show that the map
  // inputs are disabled again and not merely disabled at the start.
  struct {
    int32_t Option;
    bool MapInputs;
  } const cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {0, false}};
  for (const auto& c : cases) {
    inlet->ModelOpt->SetItemIndex(c.Option);
    inlet->InitializeControlStates();
    // The off-design value is an input of off-design cases only; never
    // for another option.
    if (c.Option != 1) {
      EXPECT_FALSE(inlet->RRuser->Enabled()) << c.Option;
    }
    EXPECT_EQ(inlet->Wcmapdes->Enabled(), c.MapInputs) << c.Option;
    EXPECT_EQ(inlet->Minmapdes->Enabled(), c.MapInputs) << c.Option;
    // Information only, whatever the option.
    EXPECT_FALSE(inlet->MILStdRR->Enabled()) << c.Option;
  }
}

namespace {

// The pointers start as null and are filled by the builder through the ZOL_INPUT rows, so a null
// after the build means that a row did not reach its field.
class TBuilderTestForm : public TFieldForm {
public:
  explicit TBuilderTestForm(TComponent* AOwner) : TFieldForm(AOwner) {}
  TGroupBox* Box = nullptr;
  TNumFld* Speed = nullptr;
  TCheckFld* OSpeed = nullptr;
  TRadioGrpFld* Mode = nullptr;
};

} // namespace

TEST(DeclaredInputs, TheBuilderMakesEachRowInItsContainerInRowOrder) {
  // The last row has only an ID and no field in the form class, so its check box can be found by
  // name only. Box stands before the rows that name it as their parent.
  static const TInputDecl rows[] = {
      {ZOL_INPUT(TBuilderTestForm, Box), .Label = "Shaft"},
      {ZOL_INPUT(TBuilderTestForm, Speed), .Label = "N", .IDText = "Shaft speed", .ParType = ptNrpm,
       .Default = 9000, .Min = 100, .Max = 20000, .Tag = 11, .Parent = "Box", .Report = rsDesign,
       .ReportText = "Design speed"},
      {ZOL_INPUT(TBuilderTestForm, OSpeed), .Label = "Speed", .Parent = "Box",
       .OutputGroup = "Shaft"},
      {ZOL_INPUT(TBuilderTestForm, Mode), .Label = "Mode", .Default = 1, .Items = "A\nB\nC"},
      {.ID = "OTorque",
       .Kind = ikCheck,
       .Label = "Torque",
       .Parent = "Box",
       .OutputGroup = "Shaft"},
  };
  TBuilderTestForm form(nullptr);
  // Components the form already owned are left out of the name list, which starts at this count.
  const int before = form.ComponentCount();
  BuildDeclaredInputs(&form, {rows, std::size(rows)});
  ASSERT_TRUE(form.Box && form.Speed && form.OSpeed && form.Mode);
  std::vector<std::string> names;
  for (int i = before; i < form.ComponentCount(); ++i)
    names.push_back(form.Components(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Box", "Speed", "OSpeed", "Mode", "OTorque"}));
  EXPECT_EQ(form.Speed->Parent(), form.Box);
  EXPECT_EQ(form.Mode->Parent(), &form);
  EXPECT_DOUBLE_EQ(static_cast<double>(form.Speed->Value()), 9000);
  EXPECT_EQ(form.Speed->GetIDstring(), "Shaft speed");
  EXPECT_EQ(form.Speed->Font()->Color(), clNavy);
  EXPECT_EQ(form.Mode->ItemIndex(), 1);
  EXPECT_EQ(form.Mode->Items()->Count(), 3);
  // The group is read from the table alone, in row order, and includes OTorque although no field
  // points to it.
  EXPECT_EQ(OutputCheckGroup({rows, std::size(rows)}, "Shaft"),
            (std::vector<std::string>{"OSpeed", "OTorque"}));
  TStringList lines;
  // Speed is the only row with a Report section, so exactly one line is expected. It opens with
  // the row's ReportText, whose length is the 12 characters compared below.
  DeclaredInputsToLines(&form, {rows, std::size(rows)}, rsDesign, &lines);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Get(0).substr(0, 12), "Design speed");
  EXPECT_NE(lines.Get(0).find("Speed = "), std::string::npos) << lines.Get(0);

  // A container the form does not have is a fault of the table, not a
  // widget quietly shown on the form.
  static const TInputDecl misplaced[] = {{.ID = "Lost", .Kind = ikNum, .Parent = "NoSuchBox"}};
  TBuilderTestForm other(nullptr);
  EXPECT_THROW(BuildDeclaredInputs(&other, {misplaced, std::size(misplaced)}), Exception);
}
