// What the host-interface component's own fields must keep: every stored
// host-interface component of every project fixture read and written back
// byte for byte (in the node that stores it, so that a case's copy is
// written as a case writes it), and the widgets the component adds to the
// manual case control: their order (the stored order), places, captions and
// states.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "platform/Files.h"
#include "source/model/CfgTree.h"
#include "source/model/ProjectDoc.h"

namespace zol::test {
namespace {

const char* const ProjectFixtures[] = {
    "../../examples/turbojet.mxl",       "../api/data/InletNozzle.mxl",
    "../api/data/HostInterfaceOnly.mxl", "../api/data/HostInterfaceTables.mxl",
    "../api/data/NoHostInterface.mxl",   "projects/TwoSpool.mxl"};

// Where two texts part: the offset and a few characters of each from there.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i])
    ++i;
  const size_t from = i > 60 ? i - 60 : 0;
  return "at " + std::to_string(i) + ":\n  written " + A.substr(from, 160) + "\n  stored  " +
         B.substr(from, 160);
}

// The series table's titles name the model's components and inputs, which
// the small model here does not hold: the case control writes them anew.
std::string WithoutSeriesTable(const std::string& Text) {
  static const std::regex series(R"(<INumFld ID="TransGrid".*?</INumFld>)");
  return std::regex_replace(Text, series, "");
}

// Every stored host-interface component below Node, with the configuration
// or case node that stores it.
void CollectHostComponents(TXmlNode Node, TXmlNode Owner,
                           std::vector<std::pair<TXmlNode, TXmlNode>>& Found) {
  for (const TXmlNode& child : Node.Children()) {
    const std::string name = child.Name();
    if (name == "BaseCfg" || name == "Cfg" || name == "Case")
      CollectHostComponents(child, child, Found);
    else if (name == "TZOLcomp" &&
             child.AttributeByName("FormClassName") == "TAPIInterfaceCompForm")
      Found.emplace_back(child, Owner);
    else
      CollectHostComponents(child, Owner, Found);
  }
}

TEST(APIInterfaceFields, EveryStoredHostComponentRoundTripsByteForByte) {
  DialogScope dialogs;
  int checked = 0;
  for (const char* file : ProjectFixtures) {
    const std::string text = ReadFileBytes(DataFile(file));
    ASSERT_FALSE(text.empty()) << file;
    TXmlDocument doc;
    doc.ReadFromString(text);
    std::vector<std::pair<TXmlNode, TXmlNode>> found;
    CollectHostComponents(doc.Root(), doc.Root(), found);
    for (const auto& [el, owner] : found) {
      // A case may store the block alone (its place), and a hand-written
      // fixture a few fields in a short form: only what the program wrote
      // (every field) comes back byte for byte.
      TXmlNode stored = el.NodeByName("CompForm");
      if (!stored || !stored.NodeByAttribute("INumFld", "ID", "ModelOpt")) continue;
      TCtrlTestModel m;
      auto* api = m.AddForm<TAPIInterfaceCompForm>(el.AttributeByName("ID"), {});
      m.Model->ProjectXmlDoc.ReadFromString(text);
      TProjectTree* tree = m.Model->XmlTree();
      tree->Rebuild(m.Model);
      // The same node in the model's own copy of the document.
      tree->FocusedNode = tree->NodeOf(
          FindXmlNodeByIndexPath(m.Model->ProjectXmlDoc.Root(), XmlNodeIndexPath(owner)));
      ASSERT_TRUE(tree->FocusedNode) << file << " " << owner.AttributeByName("ID");
      api->ReadFromXML(stored, true);
      TXmlDocument out;
      api->WriteToXML(out.New("CompForm"));
      const std::string before = WithoutSeriesTable(stored.WriteToString());
      const std::string after = WithoutSeriesTable(out.Root().WriteToString());
      EXPECT_TRUE(after == before)
          << file << " " << owner.AttributeByName("ID") << " " << FirstDifference(after, before);
      ++checked;
    }
  }
  // The sample's four cases and the host-API project's base configuration.
  EXPECT_GE(checked, 5);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

std::string WidgetLine(TComponent* C) {
  std::ostringstream s;
  s << C->Name() << " " << C->ClassName();
  if (auto* ctl = dynamic_cast<TControl*>(C)) {
    s << " in " << (ctl->Parent() ? ctl->Parent()->Name() : "-") << " " << ctl->Left() << ","
      << ctl->Top() << "," << ctl->Width() << "," << ctl->Height();
    if (!ctl->Caption().empty()) s << " '" << ctl->Caption() << "'";
    if (!ctl->Hint().empty()) s << " hint '" << ctl->Hint() << "'";
    if (!ctl->Visible()) s << " hidden";
    if (!ctl->Enabled()) s << " disabled";
  }
  if (auto* f = dynamic_cast<TCheckFld*>(C)) s << (f->Checked() ? " checked" : " unchecked");
  if (auto* t = dynamic_cast<TTabSheet*>(C))
    s << " page " << (t->PageControl() ? t->PageControl()->Name() : "-") << " '" << t->Caption()
      << "'";
  return s.str();
}

TEST(APIInterfaceFields, TheComponentAddsItsWidgetsInStoredOrder) {
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* manual = m.AddForm<TManualCaseCtrlForm>("Manual", {});
  auto* api = m.AddForm<TAPIInterfaceCompForm>("API", {});
  std::set<std::string> inherited;
  for (int i = 0; i < manual->ComponentCount(); ++i)
    inherited.insert(manual->Components(i)->Name());
  std::string added;
  for (int i = 0; i < api->ComponentCount(); ++i)
    if (TComponent* c = api->Components(i); !inherited.count(c->Name()))
      added += WidgetLine(c) + "\n";
  EXPECT_EQ(added,
            "OutputTabSheet TTabSheet in PageControl1 4,29,550,311 'Output' hidden page "
            "PageControl1 'Output'\n"
            "OutputControlGrid TNumGrid in OutputTabSheet 8,40,500,200\n"
            "OutputNameComboBox TComboBox in OutputTabSheet 0,0,145,21 hidden\n"
            "FileGroupBox TGroupBox in OptionsTabSheet 8,200,400,140\n"
            "InputFromFileCheckFld TCheckFld in FileGroupBox 8,16,300,17 'Get input data from "
            "file during simulation' unchecked\n"
            "InputFileStringFld TStringFld in FileGroupBox 8,36,300,21 'ZOLinput.txt'\n"
            "WriteToFileCheckFld TCheckFld in FileGroupBox 8,64,300,17 'Write output to file "
            "during simulation' unchecked\n"
            "OutputFileStringFld TStringFld in FileGroupBox 8,84,300,21 'ZOLoutput.txt'\n"
            "InputFileBrowseButton TButton in FileGroupBox 312,36,21,21 '...'\n"
            "OutputFileBrowseButton TButton in FileGroupBox 312,84,21,21 '...'\n"
            "LoadButton TButton in FileGroupBox 340,36,60,21 'Load' hint 'Manually load the "
            "input data from file'\n"
            "ExportButton TButton in FileGroupBox 340,84,60,21 'Export' hidden\n");
  // The buttons act on their own field.
  TempDir dir;
  api->ModelPath = dir.Path();
  zol::QueueFileName(dir.File("in.txt"));
  api->InputFileBrowseButton->Click();
  EXPECT_EQ(api->InputFileStringFld->Text(), "in.txt");
  zol::QueueFileName(dir.File("out.txt"));
  api->OutputFileBrowseButton->Click();
  EXPECT_EQ(api->OutputFileStringFld->Text(), "out.txt");
  EXPECT_EQ(api->InputFileStringFld->Text(), "in.txt");
}

} // namespace
} // namespace zol::test
