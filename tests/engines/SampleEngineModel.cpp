/*
 * Builds an engine model in code, solves it and writes it out as a sample project. Blocks are
 * placed, connected and given inputs through Model and Builder, and a case must be focused before
 * a run that depends on its type. The host interface kept in Host is a second way to set the fuel
 * flow, so the methods that fill its grids need it placed first. Project writing reuses the one
 * live model for every case: it sets the case's values, writes the node, then puts the base values
 * back. Most steps report failure by returning false and leave what was already changed as it is.
 */
#include "SampleEngineModel.h"

#include "TurboTestComps.h"
#include "platform/Files.h"
#include "source/controls/PropertyCtrlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ProjectDoc.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

namespace zol::test {

bool TSampleEngineModel::SolveDesign() {
  return Model->CalcDesignPoint("", false, false, true, true);
}

bool TSampleEngineModel::SolveSteady(double Wf) {
  FuelCtrl->Input1->SetValue(Wf);
  return Model->CalcSteadyState(false, false);
}

// Stops at the first input that is refused, so the inputs before it stay set and those after it
// are untouched.
bool TSampleEngineModel::SetInputs(std::span<const TInput> Inputs) {
  for (const TInput& in : Inputs)
    if (in.Form && !TModelBuilder::Set(in.Form, in.Field, in.Value)) return false;
  return true;
}

bool TSampleEngineModel::SetShafts(
    std::initializer_list<std::pair<TZOLcompform*, const char*>> Shafts) {
  for (auto [f, id] : Shafts)
    if (!TModelBuilder::SetText(f, "ShaftID", id)) return false;
  return true;
}

// Three blocks a, b, c give two links, a to b and b to c. An empty list or a single block connects
// nothing and still returns true.
bool TSampleEngineModel::ConnectInRow(std::initializer_list<TZOLcompform*> Blocks) {
  TZOLcompform* const* b = Blocks.begin();
  for (size_t i = 1; i < Blocks.size(); ++i)
    if (!Builder.Connect(b[i - 1], ltOut1, b[i], ltIn1)) return false;
  return true;
}

void TSampleEngineModel::SwitchOnOutputs(std::initializer_list<TCheckFld*> Checks) {
  for (TCheckFld* c : Checks)
    c->SetChecked(true);
  for (TCheckFld* c : {FlyCon->Ozp, FlyCon->Omach, FlyCon->Odts})
    c->SetChecked(true);
}

// Unlike in SetInputs, a null form here is a failure and is not skipped.
bool TSampleEngineModel::LoadMaps(const std::vector<std::pair<TTurbcompform*, std::string>>& Maps) {
  for (auto [f, map] : Maps)
    if (!f || !LoadTurbMap(f, ExampleMapFile(map))) return false;
  return true;
}

void TSampleEngineModel::FocusCase(TCaseType Type) {
  TXmlDocument& doc = Model->ProjectXmlDoc;
  TXmlNode root = doc.New("Project");
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", "Base configuration");
  TXmlNode c = base.NodeNew("Case");
  c.SetAttribute("ID", "Case");
  c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
  TProjectTree* tree = Model->XmlTree();
  // The tree is rebuilt after the case node is added, since NodeOf looks up the tree node that
  // belongs to it.
  tree->Rebuild(Model);
  tree->FocusedNode = tree->NodeOf(c);
  // As loading the case would: the forms show what the case type allows
  // (the series tables only in series cases).
  for (TZOLcomp* b : Model->DiagramBlocks())
    if (b->Compform) b->Compform->InitializeControlStates();
}

void TSampleEngineModel::SetFuelTable(const std::vector<std::pair<double, double>>& Rows) {
  TTimeSeriesGrid* g = FuelCtrl->TransGrid;
  // Row 0 is left alone and data start at row 1, so three points need a row count of 4.
  g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
  int32_t r = 1;
  for (auto [t, wf] : Rows) {
    g->SetDValues(0, r, t);
    g->SetDValues(1, r, wf);
    ++r;
  }
  FuelCtrl->TransEnable->SetChecked(true);
}

bool TSampleEngineModel::PlaceHost(TZOLcompform* Below, const std::vector<std::string>& Outputs) {
  Host = dynamic_cast<TAPIInterfaceCompForm*>(Add("TAPIInterfaceCompForm", "Host"));
  if (!Host) return false;
  Builder.PlaceBelow(Host, Below);
  TNumGrid* out = Host->OutputControlGrid;
  // The fixed rows come on top of the outputs: with one fixed row and six outputs the grid has 7
  // rows, and r runs from 1 to 6.
  out->SetRowCount(out->FixedRows() + static_cast<int32_t>(Outputs.size()));
  int32_t r = out->FixedRows();
  for (const std::string& name : Outputs) {
    out->SetCells(ogcIndex, r, std::to_string(r));
    out->SetCells(ogcEnabled, r, "TRUE");
    out->SetCells(ogcParameter, r, name);
    ++r;
  }
  return true;
}

bool TSampleEngineModel::SetHostFuelInput(double Wf) {
  // Chosen as a person would: component, then field.
  Host->ChooseComponent(1, FuelCtrl->CompName->Text());
  Host->ChooseParameter(1, FuelCtrl->Input1->GetIDstring());
  TNumGrid* in = Host->InputControlGrid;
  // The choice itself reports nothing here, so the name cell is read back: if it does not hold the
  // fuel field's name, the field was not taken and no value is written.
  if (in->Cells(igcInputName, 1) != FuelCtrl->Input1->Name()) return false;
  in->SetDValues(igcValue, 1, Wf);
  in->SetCells(igcActive, 1, "TRUE");
  return Host->RowValid(1);
}

bool TSampleEngineModel::SolveSampleDesign(TCaseType Type) {
  // Accuracy and focused case are both set before the solve, because the run uses them.
  Model->IterOptions->Acrcy->SetValue(SampleAccuracy);
  FocusCase(Type);
  return SolveDesign();
}

void TSampleEngineModel::ReferMapsBesideProject(
    const std::vector<std::pair<TTurbcompform*, std::string>>& Maps) {
  // Only the file name field changes, for example to "maps/turbojet_turbine.map"; no map is read
  // here. The forms must not be null.
  for (const auto& [f, map] : Maps)
    f->Map1ControlFrame->MapFileNameFld->SetText("maps/" + map);
}

bool TSampleEngineModel::WriteProject(const std::string& File, double Wfdes,
                                      const std::string& Notes,
                                      const std::vector<TSampleCase>& Cases) {
  // Off design the manual control holds the design fuel flow until a case
  // changes it; the series' fuel flows are fractions of it.
  return WriteProject(File, Notes, Cases,
                      {[&] { FuelCtrl->Input1->SetValue(Wfdes); },
                       [&](const TSampleCase& c) { return SetHostFuelInput(c.HostFuel * Wfdes); },
                       [&](double f) { return f * Wfdes; }});
}

// Writes the base configuration first, then each case against it. A false return from within the
// loop comes before the file is saved and skips the resetting at the loop's end, so the model
// keeps that case's values.
bool TSampleEngineModel::WriteProject(const std::string& File, const std::string& Notes,
                                      const std::vector<TSampleCase>& Cases,
                                      const TProjectInput& Input) {
  TModelform* m = Model;
  TXmlDocument& doc = m->ProjectXmlDoc;
  TXmlNode root = doc.New("Project");
  root.SetAttribute("ID", ChangeFileExt(ExtractFileName(File), ""));
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", "Base configuration");
  TProjectTree* tree = m->XmlTree();
  // Each new node needs a rebuild before it can be focused, as the tree does not yet hold it.
  auto focus = [&](TXmlNode Node) {
    tree->Rebuild(m);
    tree->FocusedNode = tree->NodeOf(Node);
  };
  focus(base);
  Input.SetBase();
  // A host may ask for off-design points in the design case too: their
  // maps are scaled at its design point.
  m->GenOptions->CalcMapSFsinDPcases->SetChecked(true);
  // The memo holds the notes only while the base configuration is written; it is empty again
  // before the cases are.
  m->NotesMemo.SetText(Notes);
  m->WriteModelDataToXmlNode(base);
  m->NotesMemo.Clear();

  // The base time settings are read once, before a case can change them, and put back after each
  // case.
  TTransoptions* o = m->TransOptions;
  const double t0 = double(o->tstartdef->Value()), dt = double(o->dtdef->Value()),
               tmax = double(o->Tmax->Value());
  const bool defStart = o->AlwaysDefStartTimeCheckFld->Checked();
  for (const TSampleCase& c : Cases) {
    TXmlNode node = base.NodeNew("Case");
    node.SetAttribute("ID", c.ID);
    node.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(c.Type)]);
    focus(node);
    // The host interface is a case component, placed in the first case (its
    // inputs are chosen among those a case offers): the base configuration
    // is written without it, every case holds it.
    if (!Host && !PlaceHostInterface()) return false;
    // The host's input is an off-design input: a design case offers none.
    if (c.Type == ctpDesign)
      Host->ClearInputTable();
    else if (!Input.SetHost(c))
      return false;
    // Runs after the host's input is set and before the node is written, so its changes are stored
    // with the case. The call with false at the end of the loop undoes them.
    if (c.Setup) c.Setup(true);
    // The series' inputs, SI, in the host interface's point table.
    TTimeSeriesGrid* g = Host->TransGrid;
    // Read inside the loop because Host may be null until the first case has placed it.
    const int32_t wfCol = Host->TransGridValStarCol;
    if (!c.Fuel.empty()) {
      g->SetRowCount(static_cast<int32_t>(c.Fuel.size()) + 1);
      int32_t r = 1;
      for (auto [t, f] : c.Fuel) {
        g->SetDValues(0, r, t);
        // The row value goes through Input: with the fuel flow as input and a design flow of 0.5,
        // a fraction of 0.8 is entered as 0.4.
        g->SetDValues(wfCol, r, Input.RowValue(f));
        ++r;
      }
    }
    // A case with Step 0 keeps the base configuration's time settings.
    if (c.Step > 0) {
      o->AlwaysDefStartTimeCheckFld->SetChecked(true);
      o->tstartdef->SetValue(c.Start);
      o->dtdef->SetValue(c.Step);
      o->Tmax->SetValue(c.End);
    }
    m->WriteModelDataToXmlNode(node);
    // The node must be written in full first; the reduction then works on what it holds.
    m->ReduceToDifferences(node);
    // Back to the base configuration's inputs for the next case.
    g->SetRowCount(2);
    g->SetDValues(0, 1, 0);
    g->SetDValues(wfCol, 1, 0);
    o->AlwaysDefStartTimeCheckFld->SetChecked(defStart);
    o->tstartdef->SetValue(t0);
    o->dtdef->SetValue(dt);
    o->Tmax->SetValue(tmax);
    if (c.Setup) c.Setup(false);
  }
  // The design case is focused when the project opens.
  root.NodeFindOrCreate("ProjectTreeView")
      .WriteString("LastNodeIndexPath", XmlNodeIndexPath(base.NodeByName("Case")));
  try {
    // A failed save is turned into a false result and does not reach the caller as an exception.
    doc.SaveToFile(File, false);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

void SetHostFlightInputs(TAPIInterfaceCompForm* Host,
                         std::span<const std::pair<int32_t, TNumFld*>> Rows) {
  TNumGrid* in = Host->InputControlGrid;
  for (auto [r, f] : Rows) {
    // The row is initialised before anything is entered in it. The component is chosen next, and
    // the parameter only while the editor over its cell is open.
    in->InitRow(r);
    in->SetCells(igcIndex, r, std::to_string(r));
    Host->UpdateSeriesColumns();
    Host->ChooseComponent(r, PropertyCtrlAmbientName);
    Host->ShowCellEditor(2, r);
    Host->ChooseParameter(r, f->GetIDstring());
    Host->HideCellEditors();
    // The cell takes the field's present value, so the row starts from the flight condition
    // already set.
    in->SetDValues(igcValue, r, f->Value());
    in->SetCells(igcActive, r, "TRUE");
  }
}

} // namespace zol::test
