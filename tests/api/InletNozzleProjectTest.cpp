// The smallest project that calculates, for the host tests: an inlet and a
// convergent nozzle with a host-interface component. It is written by the
// library's own node writer from the model built here (run the disabled
// test InletNozzleProject.DISABLED_Write with --gtest_also_run_disabled_tests
// to write tests/api/data/InletNozzle.mxl again).
#include <gtest/gtest.h>

#include <regex>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "platform/Files.h"
#include "source/options/TransOptions.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/framework/CompLib.h"
#include "source/model/CfgTree.h"
#include "source/model/ProjectDoc.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;

namespace {

// What the host reads, in the output table's order.
const std::vector<std::string> HostOutputs = {"W2", "Pt2", "Tt2", "FG", "RD", "FN"};

struct TInletNozzleProject : TNozzleTestModel {
  TInlet* Inlet = nullptr;
  TExhNozzleForm* Nozzle = nullptr;
  TAPIInterfaceCompForm* Host = nullptr;

  bool Build() {
    Inlet = dynamic_cast<TInlet*>(Builder.Add("TInlet", "Inlet"));
    Nozzle = dynamic_cast<TExhNozzleForm*>(Builder.Add("TExhNozzleForm", "Nozzle"));
    Host = dynamic_cast<TAPIInterfaceCompForm*>(Builder.Add("TAPIInterfaceCompForm", "Host"));
    if (!Inlet || !Nozzle || !Host) return false;
    TZOLLink* entry = Nozzle->Block()->GetLink(ltIn1);
    const double entryStation = entry->Station();
    if (!Builder.Connect(Inlet, ltOut1, Nozzle, ltIn1)) return false;
    // The stored project keeps the palette's number of the nozzle entry.
    entry->SetStation(entryStation);
    Builder.PlaceBelow(Host, Nozzle);
    if (!Builder.Link() || !Prepare()) return false;
    SetDesignFlight(0, 0.5);
    SetOffDesignFlight(0, 0.5);
    Inlet->Wdes->SetValue(20);
    TOutputOptions* o = Model->OutpOptions;
    for (TCheckFld* c : {o->Ofn, o->Ofg, o->Ord})
      c->SetChecked(true);
    for (TCheckFld* c : {Inlet->Owout, Inlet->Optout, Inlet->Ottout})
      c->SetChecked(true);
    // The host's inputs are those a design case offers.
    TXmlNode root = Model->ProjectXmlDoc.New("Project");
    root.SetAttribute("ID", "InletNozzle");
    TXmlNode base = root.NodeNew("BaseCfg");
    base.SetAttribute("ID", "Base configuration");
    TXmlNode design = base.NodeNew("Case");
    design.SetAttribute("ID", "Design");
    design.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(ctpDesign)]);
    Focus(design);
    return PlaceHostInputs() && PlaceHostOutputs();
  }

  void Focus(TXmlNode Node) {
    TProjectTree* tree = Model->XmlTree();
    tree->Rebuild(Model);
    tree->FocusedNode = tree->NodeOf(Node);
    for (TZOLcomp* b : Model->DiagramBlocks())
      if (b->Compform) b->Compform->InitializeControlStates();
  }

  // The project with the library's own node writer: the components in the
  // base configuration, the case "Design" (focused when the project opens)
  // storing only what differs from it.
  bool Write(const std::string& File) {
    TXmlDocument& doc = Model->ProjectXmlDoc;
    TXmlNode root = doc.New("Project");
    root.SetAttribute("ID", "InletNozzle");
    TXmlNode base = root.NodeNew("BaseCfg");
    base.SetAttribute("ID", "Base configuration");
    Focus(base);
    Model->NotesMemo.SetText("Inlet and convergent nozzle with a host interface, Mach 0.5 at sea "
                             "level\r\n");
    Model->WriteModelDataToXmlNode(base);
    Model->NotesMemo.Clear();
    TXmlNode design = base.NodeNew("Case");
    design.SetAttribute("ID", "Design");
    design.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(ctpDesign)]);
    Focus(design);
    Model->WriteModelDataToXmlNode(design);
    Model->ReduceToDifferences(design);
    root.NodeFindOrCreate("ProjectTreeView")
        .WriteString("LastNodeIndexPath", XmlNodeIndexPath(design));
    try {
      doc.SaveToFile(File, false);
    } catch (const Exception&) {
      return false;
    }
    return true;
  }

  // Inputs chosen as a person would, component then field: the inlet's
  // design mass flow and the design flight Mach number.
  bool PlaceHostInputs() {
    struct TRow {
      std::string Comp;
      TNumFld* Fld;
    };
    const TRow rows[] = {{Inlet->CompName->Text(), Inlet->Wdes},
                         {AmbientConditionsName, FlyCon->Machdes}};
    TNumGrid* in = Host->InputControlGrid;
    int32_t r = 1;
    for (const TRow& row : rows) {
      if (r >= in->RowCount()) in->InsertRow(r);
      Host->ChooseComponent(r, row.Comp);
      Host->InputNumFldComboBox->Items()->Clear();
      Host->FillInputParameterComboBox(row.Comp, Host->InputNumFldComboBox->Items());
      Host->ChooseParameter(r, row.Fld->GetIDstring());
      if (in->Cells(igcInputName, r) != row.Fld->Name()) return false;
      in->SetDValues(igcValue, r, double(row.Fld->Value()));
      in->SetCells(igcActive, r, "TRUE");
      ++r;
    }
    return true;
  }

  bool PlaceHostOutputs() {
    TNumGrid* out = Host->OutputControlGrid;
    out->SetRowCount(out->FixedRows() + static_cast<int32_t>(HostOutputs.size()));
    int32_t r = out->FixedRows();
    for (const std::string& name : HostOutputs) {
      out->SetCells(ogcIndex, r, std::to_string(r));
      out->SetCells(ogcEnabled, r, "TRUE");
      out->SetCells(ogcParameter, r, name);
      ++r;
    }
    return true;
  }
};

} // namespace

std::string ProjectFile() {
  return DataFile("../api/data/InletNozzle.mxl");
}

TEST(InletNozzleProject, DISABLED_Write) {
  DialogScope dialogs;
  TInletNozzleProject p;
  ASSERT_TRUE(p.Build()) << ::testing::PrintToString(MessageTexts());
  // The design point sizes the nozzle, whose area the project then holds.
  ASSERT_TRUE(p.Model->CalcDesign("Design Point", false, false, true))
      << ::testing::PrintToString(MessageTexts());
  ASSERT_TRUE(p.Write(ProjectFile()));
}

// The diagram as the project stores it: every block's place and link points.
std::string StoredDiagram(const std::string& Text) {
  static const std::regex block(
      R"(<TZOLcomp ID="[^"]*"[^>]*><Left>\d+</Left><Top>\d+</Top>|<Links>.*?</Links>)");
  std::string out;
  for (auto it = std::sregex_iterator(Text.begin(), Text.end(), block);
       it != std::sregex_iterator(); ++it)
    out += it->str() + "\n";
  return out;
}

TEST(InletNozzleProject, TheBuiltModelStoresTheDiagramOfTheProject) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  TInletNozzleProject p;
  ASSERT_TRUE(p.Build()) << ::testing::PrintToString(MessageTexts());
  ASSERT_TRUE(p.Write(dir.File("built.mxl")));
  const std::string stored = StoredDiagram(ReadFileBytes(ProjectFile()));
  EXPECT_NE(stored.find("<Left>70</Left><Top>200</Top>"), std::string::npos) << stored;
  EXPECT_EQ(StoredDiagram(ReadFileBytes(dir.File("built.mxl"))), stored);
}
