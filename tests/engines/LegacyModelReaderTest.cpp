// Reading model files of the older binary format. The files are written
// here (LegacyModelWriter.h) from model windows: the sample turbojet's design
// case read back block for block, link for link, field for field and map for
// map, and calculating the sample's design table, in this process and in a
// host that loads it through the exported functions; the reader's section
// handling on whole files, Cancel at every progress step and line links; and
// damaged or hostile files, which end in one of the reader's messages without
// crash or allocation beyond their size.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "LegacyModelWriter.h"
#include "source/model/Project.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "platform/ComponentReader.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/XmlDoc.h"
#include "platform/Menus.h"
#include "tests/api/ZolrunChild.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "source/framework/BlockGeometry.h"
#include "source/framework/CompLib.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/maps/MapControlFrame.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"

using namespace zol::test;

namespace {

const std::string Incomplete = "Cannot complete reading ZOL model\r\nfrom file ";

// Where two texts first differ, with some context, or "" when equal.
std::string Difference(const std::string& A, const std::string& B) {
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i])
    ++i;
  if (i == A.size() && i == B.size()) return "";
  const size_t from = i > 80 ? i - 80 : 0;
  return A.substr(from, 160) + "\n  <>\n" + B.substr(from, 160);
}

// The field XML of what a legacy file holds of a form: its direct fields
// (fields inside frames are not part of the binary field stream) and not
// the block colour (stored in configurations only), with the component ID
// apart: the reader makes duplicate IDs unique.
std::string StreamedFieldXml(TFieldForm* F, std::string* ID) {
  TXmlDocument doc;
  TXmlNode root = doc.New("F");
  F->WriteToXML(root);
  std::vector<TXmlNode> drop;
  for (TXmlNode n : root.ChildrenByName("INumFld")) {
    const std::string id = n.AttributeByName("ID");
    if (id == "ID") *ID = n.ReadString("Value", "");
    if (id == "ID" || id.find('.') != std::string::npos) drop.push_back(n);
  }
  if (TXmlNode c = root.NodeByName("ZOLcomponentColor")) drop.push_back(c);
  for (TXmlNode n : drop)
    root.NodeRemove(n);
  return doc.WriteToString(false);
}

std::string Options(TFieldForm* F) {
  std::string id;
  return StreamedFieldXml(F, &id);
}

// The figure of the design table in the sample's expected output.
double ExpectedDesign(const std::string& Name) {
  std::ifstream in(DataFile("../../examples/turbojet.expected"));
  std::string line;
  bool design = false;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0)
      design = line == "== Design";
    else if (design && line.rfind(Name + " ", 0) == 0)
      return StrToFloat(
          line.substr(Name.size() + 1, line.find(' ', Name.size() + 1) - Name.size() - 1));
  }
  return NAN;
}

class LegacyModelReaderTest : public ::testing::Test {
protected:
  zol::test::TempDir dir;
  DialogScope dialogs;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};

  std::string Write(const std::string& Name, const std::string& Bytes) {
    WriteFileBytes(dir.File(Name), Bytes);
    return dir.File(Name);
  }
  // The sample project, with its maps beside it, its design case loaded.
  TModelform* SampleDesign() {
    std::filesystem::create_directories(dir.File("maps"));
    for (const char* map : {"turbojet_compressor.map", "turbojet_turbine.map"})
      std::filesystem::copy_file(ExampleMapFile(map), dir.File(std::string("maps/") + map));
    std::filesystem::copy_file(DataFile("../../examples/turbojet.mxl"), dir.File("turbojet.mxl"));
    TModelform* m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
    if (!m) return nullptr;
    for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == "Design") {
        bool aborted = false;
        if (!m->LoadModelDataFromTreeNode(n, aborted, nullptr, true, {}, "")) return nullptr;
        m->XmlTree()->FocusedNode = n;
        return m;
      }
    return nullptr;
  }
  int ModelWindows() const {
    int n = 0;
    for (int i = 0; i < main->ComponentCount(); ++i)
      if (dynamic_cast<TModelform*>(main->Components(i))) ++n;
    return n;
  }
  std::vector<std::string> Messages() const { return MessageTexts(); }
};

struct TBlockView {
  std::string Class, Name;
  int32_t Left, Top, Width, Height, Rot;
  std::vector<std::pair<std::string, double>> Stations;
  std::vector<std::string> Linked;
  std::string Fields, ID;
};

std::map<std::string, TBlockView> Blocks(TModelform* m) {
  std::map<std::string, TBlockView> v;
  for (TZOLcomp* b : m->DiagramBlocks()) {
    TBlockView x{b->Formclassname(),
                 b->Compform ? b->Compform->CompName->Text() : b->Name(),
                 b->Left(),
                 b->Top(),
                 b->Width(),
                 b->Height(),
                 b->RotAngle(),
                 {},
                 {},
                 {},
                 {}};
    for (TZOLLink* l : b->Links()) {
      x.Stations.emplace_back(LinktypeName(l->Ltype()), l->Station());
      TZOLcomp* o = l->OtherComp;
      x.Linked.push_back(!o ? "-" : o->Compform ? o->Compform->CompName->Text() : o->Name());
    }
    if (b->Compform) x.Fields = StreamedFieldXml(b->Compform, &x.ID);
    v[x.Name] = x;
  }
  return v;
}

} // namespace

TEST_F(LegacyModelReaderTest, TheSampleDesignCaseReadsBackWholeAndCalculatesTheDesignTable) {
  TModelform* org = SampleDesign();
  ASSERT_NE(org, nullptr) << (Messages().empty() ? "" : Messages().front());
  ASSERT_NE(org->FindZOLcompform("Host"), nullptr);
  // Compressor and combustor of one ID, as older models have them: the
  // reader makes the later one unique.
  ASSERT_TRUE(TModelBuilder::SetText(org->FindZOLcompform("Combustor"), "ID", "c"));
  const std::string file =
      Write("turbojet.mdl",
            TLegacyModelWriter::ModelFile(org, "ZOL 9.0.0.0", true, "First line\r\nsecond line"));
  const auto orgBlocks = Blocks(org);
  const std::vector<std::string> orgOptions = {
      Options(org->FlightConditionsForm()), Options(org->IterOptions),
      Options(org->TransOptions),           Options(org->GenOptions),
      Options(org->ThermoDynOptionsForm()), Options(org->OutpOptions)};
  delete org;

  zol::ClearDialogLog();
  TModelform* m = main->OpenProject(file, false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(main->LastLegacyReadIncomplete);
  // The host interface, a case component, now stands in the base
  // configuration: asked about, answered No, kept.
  ASSERT_NE(m->FindZOLcompform("Host"), nullptr);
  const std::string hostID = m->FindZOLcompform("Host")->Block()->CompIDstr();
  const std::string question =
      "Case component " + hostID +
      " found in selected Configuration\r\nwith \"Allow Case input in configurations\" "
      "Environment option not set\r\n\r\nThis component should be removed for "
      "consistency.\r\nRemove case component " +
      hostID + " now?";
  const std::vector<std::string> asked = Messages();
  EXPECT_GE(std::count(asked.begin(), asked.end(), question), 1) << hostID;
  for (const std::string& msg : Messages())
    EXPECT_EQ(msg.find("end code"), std::string::npos) << msg;
  EXPECT_EQ(m->ProjectFileZOLversion, "ZOL 9.0.0.0");
  EXPECT_EQ(m->NotesMemo.Text(), "First line\r\nsecond line\r\n");

  const auto readBlocks = Blocks(m);
  ASSERT_EQ(readBlocks.size(), orgBlocks.size());
  for (const auto& [name, o] : orgBlocks) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(readBlocks.count(name));
    const TBlockView& r = readBlocks.at(name);
    EXPECT_EQ(r.Class, o.Class);
    EXPECT_EQ(std::tie(r.Left, r.Top, r.Width, r.Height, r.Rot),
              std::tie(o.Left, o.Top, o.Width, o.Height, o.Rot));
    EXPECT_EQ(r.Stations, o.Stations);
    EXPECT_EQ(r.Linked, o.Linked);
    EXPECT_EQ(Difference(r.Fields, o.Fields), "");
    // Compressor and combustor were given the ID "c".
    EXPECT_EQ(r.ID, name == "Combustor" ? "c1" : o.ID);
  }
  const std::vector<std::string> readOptions = {
      Options(m->FlightConditionsForm()), Options(m->IterOptions),
      Options(m->TransOptions),           Options(m->GenOptions),
      Options(m->ThermoDynOptionsForm()), Options(m->OutpOptions)};
  for (size_t i = 0; i < readOptions.size(); ++i)
    EXPECT_EQ(Difference(readOptions[i], orgOptions[i]), "") << i;
  // A new, unsaved project document holds it.
  EXPECT_NE(m->BaseCfgXmlTreeNode(), nullptr);
  EXPECT_TRUE(m->Modified || m->ProjectModified);

  // The maps are found where the original found them, without pointing
  // them again.
  for (const auto& [comp, map] :
       {std::pair<std::string, std::string>{"Compressor", "turbojet_compressor.map"},
        {"Turbine", "turbojet_turbine.map"}}) {
    SCOPED_TRACE(comp);
    auto* t = dynamic_cast<TTurbcompform*>(m->FindZOLcompform(comp));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->Map1ControlFrame->IsLocal());
    EXPECT_EQ(t->Map1ControlFrame->GetFullPathName(), dir.File("maps/" + map));
  }
  zol::ClearDialogLog();
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true))
      << (Messages().empty() ? "" : Messages().back());
  const double fn = ExpectedDesign("FN");
  ASSERT_FALSE(std::isnan(fn));
  auto* host = dynamic_cast<TAPIInterfaceCompForm*>(m->FindZOLcompform("Host"));
  ASSERT_NE(host, nullptr);
  // The first output row is FN, in kN.
  EXPECT_EQ(host->OutputControlGrid->Cells(ogcParameter, 1), "FN");
  EXPECT_NEAR(host->OutputCellValue(1), fn, 1e-6 * fn);
}

namespace {

// The Design section of the sample's regression table: name and value.
std::map<std::string, double> ExpectedDesignTable() {
  std::ifstream in(DataFile("../../examples/turbojet.expected"));
  std::map<std::string, double> v;
  bool design = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("== ", 0) == 0) {
      design = line == "== Design";
      continue;
    }
    std::istringstream w(line);
    std::string name, value;
    if (design && w >> name >> value && name[0] != '#') v[name] = StrToFloat(value);
  }
  return v;
}

} // namespace

// A host loads the legacy copy through the exported functions (the
// command-line host calls LoadModelAnsi) and calculates its design point.
TEST_F(LegacyModelReaderTest, AHostLoadsTheLegacySampleAndCalculatesTheDesignTable) {
  TModelform* org = SampleDesign();
  ASSERT_NE(org, nullptr) << (Messages().empty() ? "" : Messages().front());
  const std::string file =
      Write("turbojet.mdl", TLegacyModelWriter::ModelFile(org, "ZOL 9.0.0.0", true, "notes"));
  delete org;

  const std::string command = std::string("'") + ZOLRUN_EXE + "' '" + file + "' --design >'" +
                              dir.File("out") + "' 2>'" + dir.File("err") + "'";
  const int raw = std::system(command.c_str());
  const std::string out = ReadFileBytes(dir.File("out"));
  const std::string err = ReadFileBytes(dir.File("err"));
  // The sample's components have IDs of their own: read, they keep them,
  // and zolrun prints the design table as the project itself gives it.
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out << err;
  const std::map<std::string, double> expected = ExpectedDesignTable();
  ASSERT_TRUE(expected.count("FN"));
  // The rows below the table's header: name, value, unit.
  std::istringstream lines(out);
  bool header = false;
  std::vector<std::string> printed;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream w(line);
    std::string name, value;
    if (!(w >> name >> value)) continue;
    if (!header) {
      header = name == "name" && value == "value";
      continue;
    }
    if (name.find_first_not_of('-') == std::string::npos) continue; // the rule below the header
    SCOPED_TRACE(name);
    printed.push_back(name);
    ASSERT_TRUE(expected.count(name));
    const double e = expected.at(name);
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    ASSERT_TRUE(end && *end == 0) << out;
    EXPECT_NEAR(v, e, 1e-6 * std::fabs(e));
  }
  // Every output of the table is printed (the flight condition above it).
  for (const auto& [name, value] : expected)
    if (name != "Zp" && name != "Macha" && name != "dTsa") {
      EXPECT_NE(std::find(printed.begin(), printed.end(), name), printed.end()) << name << "\n"
                                                                                << out;
    }
}

namespace {

// A small model: an inlet linked to a nozzle.
class LegacyEdgeTest : public LegacyModelReaderTest {
protected:
  void SetUp() override {
    small = NewInletNozzleProject(main.get());
    ASSERT_NE(small, nullptr);
    zol::ClearDialogLog();
  }
  void TearDown() override { delete small; }

  // The small model's inlet and nozzle made 50x50 as by the handles (the
  // link points follow), then side by side with the joined points on each
  // other and re-linked; True when they link.
  bool JoinSmallBlocks() {
    TZOLcomp* inlet = small->FindZOLcompform("Inlet")->Block();
    TZOLcomp* noz = small->FindZOLcompform("Nozzle")->Block();
    inlet->SetBounds(100, 100, 50, 50);
    noz->SetBounds(300, 100, 50, 50);
    const TZOLLink* out = inlet->GetLink(ltOut1);
    const TZOLLink* in = noz->GetLink(ltIn1);
    noz->SetBounds(inlet->Left() + out->Left() - in->Left(), inlet->Top() + out->Top() - in->Top(),
                   50, 50);
    small->TryAlllinks();
    return out->Linked;
  }

  // A whole file of the small model, the writer's steps adjustable.
  std::string File(const std::string& Version, bool Notes, int32_t N = -1, bool Blocks = true,
                   int32_t Left = 40, uint8_t FlightCode = 0x19) {
    TLegacyModelWriter w;
    w.Header(Version, Left, 30, 900, 600);
    if (Blocks) {
      w.Components(small, N);
    } else {
      w.Int(N);
      w.W.WriteListBegin();
      w.W.WriteListEnd();
      w.Code(0x5F);
    }
    TLegacyModelWriter opts;
    opts.Options(small, Notes, "note");
    std::string rest = opts.Bytes();
    if (FlightCode != 0x19) {
      // The flight conditions' end code is the first 19191919 after their
      // form's own end code.
      const size_t p = rest.find(std::string(4, '\x19'));
      rest.replace(p, 4, std::string(4, static_cast<char>(FlightCode)));
    }
    return w.Bytes() + rest;
  }
  std::vector<std::string> EndCodeMessages() const {
    std::vector<std::string> v;
    for (const std::string& m : Messages())
      if (m.find("end code") != std::string::npos) v.push_back(m);
    return v;
  }
  TModelform* small = nullptr;
};

} // namespace

TEST_F(LegacyEdgeTest, VersionsSectionsAndCountsReadAsTheFileSays) {
  const struct {
    const char* name;
    std::string bytes;
    size_t blocks;
    std::string notes;
    size_t endCodeMessages;
  } cases[] = {
      {"7.0 without notes", File("ZOL 7.0", false), 2, "", 0},
      {"9.x with notes", File("ZOL 9.4.1.0", true), 2, "note\r\n", 0},
      {"11 has no notes section", File("ZOL 11.0.0.0", false), 2, "", 0},
      {"N = 0 and an empty list", File("ZOL 9.0.0.0", true, 0, false), 0, "note\r\n", 0},
      // The count only moves the progress bar: none must not divide it.
      {"N = 0 with blocks listed", File("ZOL 8.0", false, 0), 2, "", 0},
      {"N negative", File("ZOL 8.0", false, -5), 2, "", 0},
      {"one wrong end code", File("ZOL 8.0", false, -1, true, 40, 0x18), 2, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    TModelform* m = main->OpenProject(Write("m.mdl", c.bytes), false, true);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(main->LastLegacyReadIncomplete) << Messages().back();
    EXPECT_EQ(m->DiagramBlocks().size(), c.blocks);
    EXPECT_EQ(m->NotesMemo.Text(), c.notes);
    EXPECT_EQ(EndCodeMessages().size(), c.endCodeMessages);
    if (c.endCodeMessages) {
      EXPECT_EQ(EndCodeMessages().front(),
                "Error reading Flight conditions end code of\rModelform " + m->Caption());
    }
    delete m;
  }
}

TEST_F(LegacyEdgeTest, TheWindowKeepsToTheScreen) {
  // Left edge beyond screen width less window width: not applied, the width is.
  TModelform* m =
      main->OpenProject(Write("m.mdl", File("ZOL 8.0", false, -1, true, 1500)), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Width(), 900);
  EXPECT_NE(m->Left(), 1500);
  EXPECT_LE(m->Left() + m->Width(), Screen->Width());
  delete m;
  m = main->OpenProject(Write("m.mdl", File("ZOL 8.0", false, -1, true, -20)), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Left(), 0);
  delete m;
}

// Blocks stored smaller than the palette's keep the size, link points and
// links the file gives them: the window is not reloaded from the project
// document made of it (which keeps sizes of line links only).
TEST_F(LegacyEdgeTest, BlocksOfAnotherSizeKeepTheirSizeAndLinks) {
  ASSERT_TRUE(JoinSmallBlocks());
  ASSERT_TRUE(small->ComponentsOverlapCheck(false));

  TModelform* m = main->OpenProject(Write("m.mdl", File("ZOL 8.0", false)), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(main->LastLegacyReadIncomplete);
  for (const char* name : {"Inlet", "Nozzle"}) {
    TZOLcomp* b = m->FindZOLcompform(name)->Block();
    EXPECT_EQ(b->Width(), 50) << name;
    EXPECT_EQ(b->Height(), 50) << name;
    for (int i = 0; i < b->ControlCount(); ++i)
      if (auto* img = dynamic_cast<TImage*>(b->Controls(i))) {
        EXPECT_EQ(img->Width(), 30) << name;
        EXPECT_EQ(img->Height(), 30) << name;
      }
  }
  EXPECT_TRUE(m->ComponentsOverlapCheck(false));
  TZOLLink* readOut = m->FindZOLcompform("Inlet")->Block()->GetLink(ltOut1);
  ASSERT_TRUE(readOut->Linked);
  EXPECT_EQ(readOut->OtherComp, m->FindZOLcompform("Nozzle")->Block());
  // The window shows the base configuration of its new document.
  ASSERT_NE(m->BaseCfgXmlTreeNode(), nullptr);
  EXPECT_EQ(m->GetFocusedXmlNode(), m->BaseCfgXmlTreeNode()->Element);
  EXPECT_EQ(m->LastLoadedXmlNode, m->BaseCfgXmlTreeNode()->Element);
  delete m;
}

namespace {

// What the model's last point gave each gas path component: the exit's
// mass flow, total pressure and total temperature.
std::map<std::string, double> Outputs(TModelform* m) {
  std::map<std::string, double> v;
  for (const char* name : {"Inlet", "Nozzle"})
    if (auto* g = dynamic_cast<TGasiocompform*>(m->FindZOLcompform(name))) {
      v[std::string(name) + ".W"] = g->Out1.W;
      v[std::string(name) + ".Pt"] = g->Out1.Pt;
      v[std::string(name) + ".Tt"] = g->Out1.Tt;
    }
  return v;
}

// The elements of every block of the base configuration saved in File, as
// text: what the project document keeps of the blocks' shape.
std::string SavedBlockElements(const std::string& File) {
  TXmlDocument doc;
  doc.LoadFromFile(File);
  std::string s;
  std::function<void(TXmlNode)> walk = [&](TXmlNode n) {
    for (TXmlNode c : n.Children()) {
      if (c.Name() == "TZOLcomp" && c.AttributeByName("CompType") != "ctLineLink") {
        s += c.AttributeByName("ID") + ":";
        for (const char* e : {"Width", "Height"})
          if (c.NodeByName(e)) s += std::string(" ") + e + "=" + c.ReadString(e, "");
        for (TXmlNode l : c.FindNode("Links").ChildrenByName("TZOLLink"))
          for (const char* e : {"Left", "Top"})
            if (l.NodeByName(e))
              s += " " + l.AttributeByName("ID") + "." + e + "=" + l.ReadString(e, "");
        s += "\n";
      } else {
        walk(c);
      }
    }
  };
  walk(doc.Root());
  return s;
}

} // namespace

// What a legacy file gave its blocks survives a save: reopened from the
// project document, the smaller blocks keep their size and link points, are
// linked as before and calculate the same point. Blocks of the palette's
// size, turned or not, store no shape, so their files stay as they were.
TEST_F(LegacyEdgeTest, BlocksOfAnotherSizeKeepTheirShapeThroughSaveAndReopen) {
  ASSERT_TRUE(JoinSmallBlocks());
  TZOLcomp* inlet = small->FindZOLcompform("Inlet")->Block();

  TModelform* m = main->OpenProject(Write("m.mdl", File("ZOL 8.0", false)), false, false);
  ASSERT_NE(m, nullptr);
  const auto readBlocks = Blocks(m);
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << Messages().back();
  const auto readOutputs = Outputs(m);
  ASSERT_GT(readOutputs.at("Nozzle.W"), 0);
  zol::QueueFileName(dir.File("m.mxl"));
  ASSERT_TRUE(m->SaveProject(false)) << Messages().back();
  delete m;
  const std::string saved = SavedBlockElements(dir.File("m.mxl"));
  EXPECT_NE(saved.find("Inlet: Width=50 Height=50 ltOut1.Left="), std::string::npos) << saved;

  zol::ClearDialogLog();
  m = main->OpenProject(dir.File("m.mxl"), false, false);
  ASSERT_NE(m, nullptr);
  const auto reopened = Blocks(m);
  ASSERT_EQ(reopened.size(), readBlocks.size());
  for (const auto& [name, r] : readBlocks) {
    SCOPED_TRACE(name);
    const TBlockView& o = reopened.at(name);
    EXPECT_EQ(std::tie(o.Left, o.Top, o.Width, o.Height, o.Rot),
              std::tie(r.Left, r.Top, r.Width, r.Height, r.Rot));
    EXPECT_EQ(o.Linked, r.Linked);
    TZOLcomp* b = m->FindZOLcompform(name)->Block();
    for (int i = 0; i < b->ControlCount(); ++i)
      if (auto* img = dynamic_cast<TImage*>(b->Controls(i))) {
        EXPECT_EQ(img->Width(), 30);
      }
  }
  for (TZOLLink* l : m->FindZOLcompform("Inlet")->Block()->Links())
    EXPECT_EQ(std::pair(l->Left(), l->Top()),
              std::pair(inlet->GetLink(l->Ltype())->Left(), inlet->GetLink(l->Ltype())->Top()));
  EXPECT_TRUE(m->ComponentsOverlapCheck(false));
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << Messages().back();
  const auto outputs = Outputs(m);
  ASSERT_EQ(outputs.size(), readOutputs.size());
  for (const auto& [name, v] : readOutputs)
    EXPECT_EQ(outputs.at(name), v) << name;
  // Back to the palette's size (the nozzle turned): the shape goes from the
  // file again.
  for (const char* name : {"Inlet", "Nozzle"}) {
    TZOLcomp* b = m->FindZOLcompform(name)->Block();
    TZOLcomp* tmpl = m->GetZOLcompFromCompLib(b->Formclassname());
    ASSERT_NE(tmpl, nullptr);
    TakeGeometryOf(*b, *tmpl);
    EXPECT_TRUE(HasGeometryOf(*b, *tmpl)) << name;
  }
  TZOLcomp* turned = m->FindZOLcompform("Nozzle")->Block();
  turned->Rotate();
  EXPECT_TRUE(HasGeometryOf(*turned, *m->GetZOLcompFromCompLib(turned->Formclassname())));
  m->Modified = true;
  ASSERT_TRUE(m->SaveProject(false)) << Messages().back();
  EXPECT_EQ(SavedBlockElements(dir.File("m.mxl")), "Inlet:\nNozzle:\n");
  delete m;
}

// A child configuration keeps only what differs from its parent: blocks of
// another size than the palette's, moved there, keep the size and the link
// points the parent stores when the node is read again, and after a save and
// reopen, and calculate the same point. A block turned back to the palette's
// size in the child keeps that size too, though the parent stores another.
TEST_F(LegacyEdgeTest, BlocksOfAnotherSizeMovedInAChildConfigurationKeepTheirShape) {
  ASSERT_TRUE(JoinSmallBlocks());
  TModelform* m = main->OpenProject(Write("m.mdl", File("ZOL 8.0", false)), false, false);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << Messages().back();
  const auto readOutputs = Outputs(m);
  zol::QueueFileName(dir.File("m.mxl"));
  ASSERT_TRUE(m->SaveProject(false)) << Messages().back();
  ASSERT_TRUE(m->AddConfig_or_Case(false, true));
  const std::string child = m->GetFocusedXmlNode().AttributeByName("ID");
  ASSERT_FALSE(child.empty());
  const auto base = Blocks(m);
  for (const char* name : {"Inlet", "Nozzle"}) {
    TZOLcomp* b = m->FindZOLcompform(name)->Block();
    b->SetBounds(b->Left() + 40, b->Top() + 20, b->Width(), b->Height());
  }
  ASSERT_TRUE(m->SaveNodeData());
  const auto moved = Blocks(m);

  auto focus = [&](TModelform* w, const std::string& ID) {
    for (TXmlTreeNode* n : w->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == ID) {
        w->Modified = false;
        w->FocusXmlTreeNode(n, 0);
        return w->LastLoadedXmlNode == n->Element;
      }
    return false;
  };
  auto expectShape = [&](TModelform* w, const std::map<std::string, TBlockView>& want) {
    const auto got = Blocks(w);
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, r] : want) {
      SCOPED_TRACE(name);
      const TBlockView& o = got.at(name);
      EXPECT_EQ(std::tie(o.Left, o.Top, o.Width, o.Height, o.Rot),
                std::tie(r.Left, r.Top, r.Width, r.Height, r.Rot));
      EXPECT_EQ(o.Linked, r.Linked);
    }
  };
  const std::string baseID = m->BaseCfgXmlTreeNode()->Element.AttributeByName("ID");
  {
    SCOPED_TRACE("read again");
    ASSERT_TRUE(focus(m, baseID));
    expectShape(m, base);
    ASSERT_TRUE(focus(m, child));
    expectShape(m, moved);
  }
  m->Modified = true;
  ASSERT_TRUE(m->SaveProject(false)) << Messages().back();
  delete m;
  m = main->OpenProject(dir.File("m.mxl"), false, false);
  ASSERT_NE(m, nullptr);
  {
    SCOPED_TRACE("saved and reopened");
    ASSERT_TRUE(focus(m, child));
    expectShape(m, moved);
    ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << Messages().back();
    EXPECT_EQ(Outputs(m), readOutputs);
  }

  // The inlet back to the palette's size in the child, whose parent stores
  // another size: the child stores its own, and keeps it (with the link
  // points of the palette's block) when read again and after a save and
  // reopen; the parent keeps its size.
  TZOLcomp* inlet = m->FindZOLcompform("Inlet")->Block();
  const TZOLcomp* tmpl = m->GetZOLcompFromCompLib(inlet->Formclassname());
  ASSERT_NE(tmpl, nullptr);
  TakeGeometryOf(*inlet, *tmpl);
  // (its points no longer meet the nozzle's)
  m->TryAlllinks();
  ASSERT_TRUE(m->SaveNodeData());
  const auto palette = Blocks(m);
  auto expectPaletteInlet = [&](TModelform* w) {
    ASSERT_TRUE(focus(w, baseID));
    EXPECT_EQ(w->FindZOLcompform("Inlet")->Block()->Width(), 50);
    ASSERT_TRUE(focus(w, child));
    TZOLcomp* b = w->FindZOLcompform("Inlet")->Block();
    EXPECT_TRUE(HasGeometryOf(*b, *w->GetZOLcompFromCompLib(b->Formclassname())));
    expectShape(w, palette);
  };
  {
    SCOPED_TRACE("palette size read again");
    expectPaletteInlet(m);
  }
  m->Modified = true;
  ASSERT_TRUE(m->SaveProject(false)) << Messages().back();
  delete m;
  m = main->OpenProject(dir.File("m.mxl"), false, false);
  ASSERT_NE(m, nullptr);
  {
    SCOPED_TRACE("palette size saved and reopened");
    expectPaletteInlet(m);
  }
  delete m;
}

TEST_F(LegacyEdgeTest, AnUnregisteredClassIsDroppedWithItsDataAndTheNextBlockReads) {
  TLegacyModelWriter w;
  w.Header("ZOL 8.0", 0, 0, 900, 600);
  w.Int(3);
  w.W.WriteListBegin();
  std::vector<TZOLcomp*> blocks = small->DiagramBlocks();
  // The inlet's record, claiming a class nobody registered.
  TLegacyModelWriter bad;
  bad.Block(blocks[0]);
  std::string rec = bad.Bytes();
  const std::string cls = "\x06TInlet";
  const size_t p = rec.find(cls);
  ASSERT_NE(p, std::string::npos);
  rec.replace(p, cls.size(), "\x06TNoSch");
  w.S.WriteBuffer(rec.data(), static_cast<int64_t>(rec.size()));
  for (TZOLcomp* b : blocks)
    w.Block(b);
  w.W.WriteListEnd();
  w.Code(0x5F);
  w.Options(small, false);
  TModelform* m = main->OpenProject(Write("m.mdl", w.Bytes()), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(main->LastLegacyReadIncomplete);
  ASSERT_EQ(m->DiagramBlocks().size(), 2u);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().front().find("\"TNoSch\""), std::string::npos) << Messages().front();
  EXPECT_TRUE(EndCodeMessages().empty());
  EXPECT_NE(m->FindZOLcompform("Nozzle"), nullptr);
  delete m;
}

TEST_F(LegacyEdgeTest, RefusedAndBrokenFilesEndInTheReadersMessages) {
  // Version and signature.
  Write("old.mdl", File("ZOL 6.9", false));
  EXPECT_EQ(main->OpenProject(dir.File("old.mdl"), false, false), nullptr);
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Text,
            "ZOL Model version ID: ZOL 6.9\rnot valid or invalid file " + dir.File("old.mdl"));
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 81303);
  EXPECT_EQ(ModelWindows(), 1); // the small model's only

  // Hostile files: refused at once, never allocating what they announce.
  std::string hugeString("TPF0\x0C\xFF\xFF\xFF\x7F", 9);
  hugeString.resize(100, 'x');
  TLegacyModelWriter deep;
  deep.Header("ZOL 8.0", 0, 0, 900, 600);
  deep.Int(1);
  deep.W.WriteListBegin();
  deep.W.WriteSignature();
  for (int i = 0; i < 1000000; ++i) {
    deep.Short("TZOLcomp");
    deep.Short("x");
    deep.Value(vaNull);
  }
  const struct {
    const char* name;
    std::string bytes;
  } hostile[] = {{"string of 2^31 bytes", hugeString}, {"a million nested children", deep.Bytes()}};
  for (const auto& c : hostile) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    const std::string file = Write("h.mdl", c.bytes);
    TModelform* m = main->OpenProject(file, false, false);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(main->LastLegacyReadIncomplete);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), Incomplete + file);
    EXPECT_EQ(zol::DialogLog().back().HelpContext, 81304);
    delete m;
  }
}

TEST_F(LegacyEdgeTest, AFileOfMoreBlocksThanAModelMayHoldIsRefused) {
  // The small model's blocks over and over: at the bound the model opens,
  // one more and the file is refused with its own message.
  auto many = [&](size_t Blocks) {
    TLegacyModelWriter w;
    w.Header("ZOL 8.0", 0, 0, 900, 600);
    w.Int(static_cast<int32_t>(Blocks));
    w.W.WriteListBegin();
    const std::vector<TZOLcomp*> blocks = small->DiagramBlocks();
    for (size_t i = 0; i < Blocks; ++i)
      w.Block(blocks[i % blocks.size()]);
    w.W.WriteListEnd();
    w.Code(0x5F);
    w.Options(small, false);
    return Write("many.mdl", w.Bytes());
  };
  TModelform* m = main->OpenProject(many(MaxComponentsPerCfg), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->DiagramBlocks().size(), MaxComponentsPerCfg);
  delete m;

  zol::ClearDialogLog();
  const std::string file = many(MaxComponentsPerCfg + 1);
  EXPECT_EQ(main->OpenProject(file, false, false), nullptr);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Cannot open \"" + file + "\": the model holds more than " +
                                     std::to_string(MaxComponentsPerCfg) + " components."});
  EXPECT_EQ(ModelWindows(), 1); // the small model's only
}

TEST_F(LegacyEdgeTest, ATruncatedFileNeverCrashesAndEndsInAMessage) {
  const std::string whole = File("ZOL 9.0.0.0", true);
  // Every offset through the header and the first block's record (up to its
  // form's stream), then strides through the forms, which are field streams
  // read by the field forms' own reader.
  const size_t recordEnd = whole.find("TPF0", whole.find("TPF0", 4) + 4);
  const size_t blocksEnd = whole.find(std::string(4, '\x5F')) + 4;
  for (size_t n = 0; n < whole.size(); n += n < recordEnd ? 1 : n < blocksEnd ? 23 : 997) {
    SCOPED_TRACE(n);
    zol::ClearDialogLog();
    const std::string file = Write("t.mdl", whole.substr(0, n));
    TModelform* m = main->OpenProject(file, false, false);
    if (!m) {
      // Only a version that cannot be told from what is left is refused.
      ASSERT_FALSE(Messages().empty());
      continue;
    }
    EXPECT_TRUE(main->LastLegacyReadIncomplete);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().rfind(Incomplete + file, 0), 0u) << Messages().back();
    delete m;
    if (HasFailure()) break;
  }
}

TEST_F(LegacyEdgeTest, CancelAtAnyProgressStepLeavesNoWindow) {
  const std::string file = Write("m.mdl", File("ZOL 9.0.0.0", true));
  int reports = 0, cancelAt = 0;
  main->ProgressBox->OnProgress = [&](TProgressBox& Box) {
    if (++reports == cancelAt) Box.CancelBtnClick(nullptr);
  };
  TModelform* whole = main->OpenProject(file, false, true);
  ASSERT_NE(whole, nullptr);
  delete whole;
  const int all = reports;
  // The fixed steps and one per block.
  ASSERT_GE(all, 4 + 2);
  for (cancelAt = 1; cancelAt <= all; ++cancelAt) {
    SCOPED_TRACE(cancelAt);
    reports = 0;
    zol::ClearDialogLog();
    EXPECT_EQ(main->OpenProject(file, false, true), nullptr);
    EXPECT_EQ(ModelWindows(), 1); // the small model's only
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_FALSE(main->LastLegacyReadIncomplete);
  }
  main->ProgressBox->OnProgress = nullptr;
}

TEST_F(LegacyEdgeTest, ALineLinkKeepsItsNameAndCannotBeEdited) {
  TZOLcomp* line = CopyZOLcompForModel(GetZOLcompFromCompLib("Linkbar"), small);
  ASSERT_NE(line, nullptr);
  line->SetParent(small->ModelBox);
  line->SetName("Bend7");
  TModelform* m = main->OpenProject(Write("m.mdl", File("ZOL 8.0", false)), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(main->LastLegacyReadIncomplete);
  TZOLcomp* read = dynamic_cast<TZOLcomp*>(m->FindComponent("Bend7"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->CompType(), ctLineLink);
  ASSERT_NE(read->PopupMenu(), nullptr);
  ASSERT_GT(read->PopupMenu()->Items()->Count(), 0);
  EXPECT_FALSE(read->PopupMenu()->Items()->Items(0)->Enabled());
  delete m;
}

// A session in one process: a project saved (its output database made),
// then a while of legacy files that are refused, broken or cancelled, then
// another save and the first project's database opened again. The engine's
// module is unloaded a minute after its last connection closes, and an
// engine unloaded so refused every connection after ("connection shutdown"):
// the output of every later run was lost.
TEST_F(LegacyEdgeTest, TheOutputDatabaseOpensAfterAMinuteOfRefusedBrokenAndCancelledLoads) {
  // Saved, a legacy model becomes a project beside it, with its database.
  const std::string legacy = Write("m.mdl", File("ZOL 8.0", false));
  TModelform* m = main->OpenProject(legacy, false, false);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->SaveProject(false));
  ASSERT_TRUE(m->Dmod->Connected()) << m->Dmod->DatabaseMessage();
  delete m; // the last connection closes
  const auto closed = std::chrono::steady_clock::now();
  ASSERT_TRUE(FileExists(dir.File("m.fdb")));

  Write("old.mdl", File("ZOL 6.9", false));
  EXPECT_EQ(main->OpenProject(dir.File("old.mdl"), false, false), nullptr);
  const std::string whole = File("ZOL 9.0.0.0", true);
  m = main->OpenProject(Write("t.mdl", whole.substr(0, whole.size() / 2)), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(main->LastLegacyReadIncomplete);
  delete m;
  main->ProgressBox->OnProgress = [](TProgressBox& Box) { Box.CancelBtnClick(nullptr); };
  EXPECT_EQ(main->OpenProject(legacy, false, true), nullptr);
  main->ProgressBox->OnProgress = nullptr;
  // The rest of the minute, and some.
  std::this_thread::sleep_until(closed + std::chrono::seconds(70));

  // A new database, written to; the first one opened again.
  zol::ClearDialogLog();
  m = main->OpenProject(Write("n.mdl", File("ZOL 8.0", false)), false, false);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->SaveProject(false));
  EXPECT_TRUE(m->Dmod->Connected()) << m->Dmod->DatabaseMessage();
  if (m->Dmod->Connected()) {
    m->Dmod->CreateCaseTable("AFTERIDLE");
    EXPECT_TRUE(m->Dmod->ZOLtableExists("AFTERIDLE"));
  }
  delete m;
  EXPECT_TRUE(FileExists(dir.File("n.fdb")));
  TOutputDataModule again;
  EXPECT_TRUE(again.OpenOrCreateProjectDbase(dir.File("m.mxl"))) << again.DatabaseMessage();
  for (const std::string& msg : Messages())
    EXPECT_EQ(msg.find("database"), std::string::npos) << msg;
}

namespace {

// Where a form's stream is damaged: the value of a field, the entry after a
// field, or the form's own part after its fields.
enum TDamage { dmValue, dmNextEntry, dmCustomPart };

struct TFormDamage {
  std::string Form; // a component's name, or an option form's
  TDamage Where;
  std::string Field; // for dmValue and dmNextEntry
};

// The byte at which a value of Bytes begins, as the damage asks: a value
// type no reader knows is written there. npos when the stream does not hold
// what the damage expects.
size_t DamagedByte(TFieldForm& F, const std::string& Bytes, const TFormDamage& D) {
  auto entry = [](const std::string& Text) {
    return std::string(1, static_cast<char>(vaString)) + static_cast<char>(Text.size()) + Text;
  };
  if (D.Where == dmCustomPart) {
    // The marker the form writes before its own part.
    const std::string marker = entry("CustomWriteToStream");
    const size_t at = Bytes.find(marker);
    return at == std::string::npos ? at : at + marker.size();
  }
  TComponent* field = F.FindNumFld(D.Field);
  if (!field) return std::string::npos;
  const std::string head = entry(field->ClassName()) + entry(D.Field);
  const size_t at = Bytes.find(head);
  if (at == std::string::npos) return at;
  const size_t value = at + head.size();
  if (D.Where == dmValue) return value;
  // A number field's value: an extended float, then visible and enabled.
  if (Bytes[value] != vaExtended) return std::string::npos;
  return value + 1 + 10 + 2;
}

} // namespace

// A form whose stream in a legacy file breaks off keeps what it had for the
// rest of it. The application reads on and tells it, as it tells a form of
// a project document whose own part cannot be read; a host's load through
// the exported functions, and zolrun's, fails on it, naming the form and
// where its stream broke off. The other forms are read as the file holds them.
// The components are named by the numbers the calculation order gives them
// (the host interface first), as their labels and run messages name them.
TEST_F(LegacyModelReaderTest, AFormWhoseStreamBreaksOffFailsAHostsLoad) {
  TModelform* org = SampleDesign();
  ASSERT_NE(org, nullptr) << (Messages().empty() ? "" : Messages().front());
  const auto orgBlocks = Blocks(org);
  const std::string iterOptions = Options(org->IterOptions);
  const std::string good =
      Write("good.mdl", TLegacyModelWriter::ModelFile(org, "ZOL 9.0.0.0", true, "notes"));

  const std::string bad = "Invalid property value";
  struct TTold {
    std::string Form, Message, What;
  };
  const struct {
    std::string Name;
    std::vector<TFormDamage> Damage;
    std::vector<TTold> Told; // in reading order
  } cases[] = {
      {"a field's value",
       {{"Inlet", dmValue, "Wdes"}},
       {{"Nr. 2 Component: Inlet",
         "Error reading Class TNumFld of Field Wdes\r\nfrom FieldForm Nr. 2 Component: Inlet",
         "what it stores from its field Wdes on could not be read: " + bad}}},
      {"the entry after a field",
       {{"Compressor", dmNextEntry, "ETAdes"}},
       {{"Nr. 3 Component: Compressor", "Error reading FieldForm Nr. 3 Component: Compressor",
         "what it stores after its field ETAdes could not be read: " + bad}}},
      {"the form's own part",
       {{"Turbine", dmCustomPart, ""}},
       {{"Nr. 6 Component: Turbine",
         "Error in CustomReadFromStream in\r\nFieldForm Nr. 6 Component: Turbine",
         "what it stores after its fields could not be read: " + bad}}},
      // An option form, and two forms at once: each is told.
      {"an option form and a component",
       {{"Inlet", dmValue, "Wdes"}, {"Iteroptions", dmValue, "Acrcy"}},
       {{"Nr. 2 Component: Inlet",
         "Error reading Class TNumFld of Field Wdes\r\nfrom FieldForm Nr. 2 Component: Inlet",
         "what it stores from its field Wdes on could not be read: " + bad},
        {"Iteration Control Options",
         "Error reading Class TNumFld of Field Acrcy\r\nfrom FieldForm Iteration Control Options",
         "what it stores from its field Acrcy on could not be read: " + bad}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> damaged;
    const std::string file =
        Write("damaged" + std::to_string(n++) + ".mdl",
              TLegacyModelWriter::ModelFile(
                  org, "ZOL 9.0.0.0", true, "notes", [&](TFieldForm& F, std::string& Bytes) {
                    auto* comp = dynamic_cast<TZOLcompform*>(&F);
                    const std::string name = comp ? comp->CompName->Text() : F.Name();
                    for (const TFormDamage& d : c.Damage)
                      if (name == d.Form) {
                        const size_t at = DamagedByte(F, Bytes, d);
                        ASSERT_LT(at, Bytes.size()) << d.Form << " " << d.Field;
                        Bytes[at] = '\x7F';
                        damaged.push_back(d.Form);
                      }
                  }));
    ASSERT_EQ(damaged.size(), c.Damage.size());

    // The application: the window with every other form read, each broken
    // form told once and kept.
    zol::ClearDialogLog();
    TModelform* m = main->OpenProject(file, false, false);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(main->LastLegacyReadIncomplete);
    std::vector<TModelform::TUnreadFormPart> unread;
    for (const TTold& t : c.Told) {
      unread.push_back({t.Form, t.What});
      const auto messages = Messages();
      EXPECT_EQ(std::count(messages.begin(), messages.end(), t.Message), 1) << t.Message;
    }
    EXPECT_EQ(m->UnreadFormParts, unread);
    const auto readBlocks = Blocks(m);
    for (const auto& [name, o] : orgBlocks)
      if (std::find(damaged.begin(), damaged.end(), name) == damaged.end()) {
        ASSERT_TRUE(readBlocks.count(name)) << name;
        EXPECT_EQ(Difference(readBlocks.at(name).Fields, o.Fields), "") << name;
      }
    if (std::find(damaged.begin(), damaged.end(), "Iteroptions") == damaged.end()) {
      EXPECT_EQ(Difference(Options(m->IterOptions), iterOptions), "");
    }
    delete m;

    // zolrun: told as read, then as the reason the load failed; nothing runs.
    const TRun r = Zolrun(dir, {file, "--design"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    const auto lines = Lines(r.Err);
    std::vector<std::string> hostSays;
    for (const TTold& t : c.Told) {
      std::string told = "[Error] " + t.Message;
      if (const size_t br = told.find("\r\n"); br != std::string::npos) told.replace(br, 2, " ");
      hostSays.push_back("was not loaded: " + t.Form + " could not be read in full: " + t.What +
                         ".");
      const std::string failed = "[Error] The project " + file + " " + hostSays.back();
      EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << told << "\n" << r.Err;
      EXPECT_EQ(std::count(lines.begin(), lines.end(), failed), 1) << failed << "\n" << r.Err;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "zolrun: cannot load the project " + file);

    // A host of its own, through LoadModelAnsi and LoadModel: the sound
    // file loads before and after.
    std::string command = ShellWord(ZOL_HOST_LOAD_FAILS) + " " + ShellWord(ZOL_LIBRARY) + " " +
                          ShellWord(good) + " " + ShellWord(file);
    for (const std::string& s : hostSays)
      command += " " + ShellWord(s);
    command += " >" + ShellWord(dir.File("host.out")) + " 2>&1";
    const int raw = std::system(command.c_str());
    const std::string out = ReadFileBytes(dir.File("host.out"));
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_EQ(out, "0 failed checks\n");
  }
  delete org;
}
