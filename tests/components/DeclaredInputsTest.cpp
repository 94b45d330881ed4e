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
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"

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
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i])
    ++i;
  const size_t from = i > 60 ? i - 60 : 0;
  return "at " + std::to_string(i) + ":\n  written " + A.substr(from, 160) + "\n  stored  " +
         B.substr(from, 160);
}

std::string PropertyTablesText() {
  std::ostringstream out;
  for (const char* cls : ComponentClasses) {
    TNozzleTestModel t;
    TZOLcompform* f = t.Place(cls, "C", 0, 0);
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
      std::sort(names.begin(), names.end());
      out << "  list " << key << ":";
      for (const std::string& n : names)
        out << " [" << n << "]";
      out << "\n";
    }
    std::vector<std::string> values;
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

TEST(DeclaredInputs, EveryFixturesComponentFieldsRoundTripByteForByte) {
  DialogScope dialogs;
  int checked = 0;
  for (const char* file : ProjectFixtures) {
    const std::string text = ReadFileBytes(DataFile(file));
    ASSERT_FALSE(text.empty()) << file;
    TXmlDocument doc;
    doc.ReadFromString(text);
    TXmlNode comps = doc.Root().FindNode("BaseCfg/Components");
    if (!comps) continue;
    for (const TXmlNode& el : comps.ChildrenByName("TZOLcomp")) {
      TXmlNode stored = el.NodeByName("CompForm");
      const std::string cls = el.AttributeByName("FormClassName");
      // The host-interface component is not part of this program.
      if (!stored || !GetClass(cls)) continue;
      TNozzleTestModel t;
      TZOLcompform* f = t.Place(cls, el.AttributeByName("ID"), 0, 0);
      ASSERT_TRUE(f) << file << " " << cls;
      // Stored as the base configuration stores it.
      t.Model->ProjectXmlDoc.ReadFromString(text);
      TProjectTree* tree = t.Model->XmlTree();
      tree->Rebuild(t.Model);
      tree->FocusedNode = tree->NodeOf(t.Model->ProjectXmlDoc.Root().NodeByName("BaseCfg"));
      const std::string before = stored.WriteToString();
      f->ReadFromXML(stored, true);
      TXmlDocument out;
      f->WriteToXML(out.New("CompForm"));
      const std::string after = out.Root().WriteToString();
      EXPECT_TRUE(after == before)
          << file << " " << el.AttributeByName("ID") << " " << FirstDifference(after, before);
      ++checked;
    }
  }
  EXPECT_GE(checked, 8);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST(DeclaredInputs, PropertyTablesKeepTheirNamesAndValues) {
  DialogScope dialogs;
  const std::string expected = ReadFileBytes(DataFile("framework/PropertyTables.txt"));
  const std::string actual = PropertyTablesText();
  if (const char* dump = std::getenv("ZOL_WRITE_PROPERTY_TABLES")) {
    std::ofstream(dump, std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, expected);
}
