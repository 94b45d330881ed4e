#include "TurbojetModel.h"

#include "TurboTestComps.h"
#include "platform/Files.h"
#include "source/model/ProjectDoc.h"
#include "source/options/GenOptions.h"
#include "source/options/TransOptions.h"
#include "source/framework/CompLib.h"
#include "source/model/CfgTree.h"
#include "source/output/OutputOptions.h"

namespace zol::test {

TTurbojetModel::TTurbojetModel(const TTurbojetDesign& D) {
  Inlet = dynamic_cast<TInlet*>(Add("TInlet", "Inlet"));
  Comp = dynamic_cast<TComprform*>(Add("TComprForm", "Compressor"));
  Comb = dynamic_cast<TCombustor*>(Add("TCombustor", "Combustor"));
  Turb = dynamic_cast<TTurbin*>(Add("TTurbin", "Turbine"));
  Nozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "Nozzle"));
  FuelCtrl = dynamic_cast<TFuelCtrlForm*>(Add("TFuelCtrlForm", "FuelControl"));
  if (!Inlet || !Comp || !Comb || !Turb || !Nozzle || !FuelCtrl) return;
  // The gas path in a row, the fuel control on top of the combustor; the
  // nozzle takes the turbine exit's station number.
  const std::pair<TZOLcompform*, TZOLcompform*> path[] = {
      {Inlet, Comp}, {Comp, Comb}, {Comb, Turb}, {Turb, Nozzle}};
  for (auto [from, to] : path)
    if (!Builder.Connect(from, ltOut1, to, ltIn1)) return;
  if (!Builder.Connect(FuelCtrl, ltCtrlout, Comb, ltCtrlin) || !Builder.Link()) return;

  SetDesignFlight(0, 0);
  SetOffDesignFlight(0, 0);
  Comb->SetDesSpecOption(cpstTIT);
  const struct {
    TZOLcompform* Form;
    const char* Field;
    double Value;
  } inputs[] = {{Inlet, "Wdes", D.W},         {Comp, "Ndes", D.N},
                {Comp, "Betamapdes", 0.5},    {Turb, "Ndes", D.N},
                {Turb, "Betamapdes", 0.5},    {Comp, "PRdes", D.PR},
                {Comp, "ETAdes", D.EtaC},     {Comb, "Texitdes", D.Tt4},
                {Comb, "dpreldes", D.dPrelB}, {Comb, "DesFuelCBox", ftAvtur},
                {Comb, "FuelCBox", ftAvtur},  {Turb, "ETAdes", D.EtaT},
                {Turb, "ETAm", D.EtaMech},    {Nozzle, "Cvjet", D.Cv}};
  for (TZOLcompform* f : {static_cast<TZOLcompform*>(Comp), static_cast<TZOLcompform*>(Turb)})
    if (!TModelBuilder::SetText(f, "ShaftID", "1")) return;
  for (const auto& in : inputs)
    if (!TModelBuilder::Set(in.Form, in.Field, in.Value)) return;
  FuelCtrl->ResetComp();                       // binds the combustor, as a run does
  TModelBuilder::Set(FuelCtrl, "ModelOpt", 0); // fuel flow
  Ready = LoadTurbMap(Comp, ExampleMapFile("turbojet_compressor.map")) &&
          LoadTurbMap(Turb, ExampleMapFile("turbojet_turbine.map"));
}

bool TTurbojetModel::SolveDesign() {
  return Model->CalcDesignPoint("", false, false, true, true);
}

bool TTurbojetModel::SolveSteady(double Wf) {
  FuelCtrl->Input1->SetValue(Wf);
  return Model->CalcSteadyState(false, false);
}

void TTurbojetModel::FocusCase(TCaseType Type) {
  TXmlDocument& doc = Model->ProjectXmlDoc;
  TXmlNode root = doc.New("Project");
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", "Base configuration");
  TXmlNode c = base.NodeNew("Case");
  c.SetAttribute("ID", "Case");
  c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
  TProjectTree* tree = Model->XmlTree();
  tree->Rebuild(Model);
  tree->FocusedNode = tree->NodeOf(c);
  // As loading the case would: the forms show what the case type allows
  // (the series tables only in series cases).
  for (TZOLcomp* b : Model->DiagramBlocks())
    if (b->Compform) b->Compform->InitializeControlStates();
}

void TTurbojetModel::SetFuelTable(std::initializer_list<std::pair<double, double>> Rows) {
  TTimeSeriesGrid* g = FuelCtrl->TransGrid;
  g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
  int32_t r = 1;
  for (auto [t, wf] : Rows) {
    g->SetDValues(0, r, t);
    g->SetDValues(1, r, wf);
    ++r;
  }
  FuelCtrl->TransEnable->SetChecked(true);
}

void TTurbojetModel::SwitchOnHostOutputs() {
  TOutputOptions* o = Model->OutpOptions;
  for (TCheckFld* c : {o->Ofn, o->Otsfc, o->Owf, o->Oopr})
    c->SetChecked(true);
  for (TCheckFld* c : {Inlet->Owin, Comp->Ottout, Comp->Onrpm, Comb->Ottout, Comb->Owf, Turb->Opr})
    c->SetChecked(true);
  for (TCheckFld* c : {FlyCon->Ozp, FlyCon->Omach, FlyCon->Odts})
    c->SetChecked(true);
}

bool TTurbojetModel::PlaceHostInterface() {
  Host = dynamic_cast<TAPIInterfaceCompForm*>(Add("TAPIInterfaceCompForm", "Host"));
  if (!Host) return false;
  Builder.PlaceBelow(Host, Comb);
  TNumGrid* out = Host->OutputControlGrid;
  out->SetRowCount(out->FixedRows() + static_cast<int32_t>(SampleHostOutputs.size()));
  int32_t r = out->FixedRows();
  for (const std::string& name : SampleHostOutputs) {
    out->SetCells(ogcIndex, r, std::to_string(r));
    out->SetCells(ogcEnabled, r, "TRUE");
    out->SetCells(ogcParameter, r, name);
    ++r;
  }
  return true;
}

bool TTurbojetModel::SetHostFuelInput(double Wf) {
  // Chosen as a person would: component, then field.
  Host->ChooseComponent(1, FuelCtrl->CompName->Text());
  Host->ChooseParameter(1, FuelCtrl->Input1->GetIDstring());
  TNumGrid* in = Host->InputControlGrid;
  if (in->Cells(igcInputName, 1) != FuelCtrl->Input1->Name()) return false;
  in->SetDValues(igcValue, 1, Wf);
  in->SetCells(igcActive, 1, "TRUE");
  return Host->RowValid(1);
}

bool TTurbojetModel::WriteSampleProject(const std::string& File, double Wfdes) {
  TModelform* m = Model;
  TXmlDocument& doc = m->ProjectXmlDoc;
  TXmlNode root = doc.New("Project");
  root.SetAttribute("ID", ChangeFileExt(ExtractFileName(File), ""));
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", "Base configuration");
  TProjectTree* tree = m->XmlTree();
  auto focus = [&](TXmlNode Node) {
    tree->Rebuild(m);
    tree->FocusedNode = tree->NodeOf(Node);
  };
  focus(base);
  // Off design the manual control holds the design fuel flow until a case
  // changes it.
  FuelCtrl->Input1->SetValue(Wfdes);
  // A host may ask for off-design points in the design case too: their
  // maps are scaled at its design point.
  m->GenOptions->CalcMapSFsinDPcases->SetChecked(true);
  m->NotesMemo.SetText("Single-spool turbojet, sea-level static ISA design point\r\n");
  m->WriteModelDataToXmlNode(base);
  m->NotesMemo.Clear();

  TTransoptions* o = m->TransOptions;
  const double t0 = double(o->tstartdef->Value()), dt = double(o->dtdef->Value()),
               tmax = double(o->Tmax->Value());
  const bool defStart = o->AlwaysDefStartTimeCheckFld->Checked();
  struct TCaseDef {
    const char* ID;
    TCaseType Type;
    std::vector<std::pair<double, double>> Fuel; // (time or point, fraction of Wfdes)
    double Start, Step, End;
  };
  const TCaseDef cases[] = {
      {"Design", ctpDesign, {}, 0, 0, 0},
      {"Part power", ctpStStSeries, {{1, 1.0}, {2, 0.9}, {3, 0.8}, {4, 0.7}}, 1, 1, 4},
      {"Fuel step", ctpTransient, {{0, 1.0}, {0.02, 0.8}, {5, 0.8}}, 0, 0.02, 5},
      {"Steady state", ctpSteadyState, {}, 0, 0, 0}};
  for (const TCaseDef& c : cases) {
    TXmlNode node = base.NodeNew("Case");
    node.SetAttribute("ID", c.ID);
    node.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(c.Type)]);
    focus(node);
    // The host interface is a case component, placed in the first case (its
    // inputs are chosen among those a case offers): the base configuration
    // is written without it, every case holds it.
    if (!Host && !PlaceHostInterface()) return false;
    // The fuel flow is an off-design input: a design case offers none.
    if (c.Type == ctpDesign)
      Host->ClearInputTable();
    else if (!SetHostFuelInput(Wfdes))
      return false;
    // The series' fuel flows, SI, in the host interface's point table.
    TTimeSeriesGrid* g = Host->TransGrid;
    const int32_t wfCol = Host->TransGridValStarCol;
    if (!c.Fuel.empty()) {
      g->SetRowCount(static_cast<int32_t>(c.Fuel.size()) + 1);
      int32_t r = 1;
      for (auto [t, f] : c.Fuel) {
        g->SetDValues(0, r, t);
        g->SetDValues(wfCol, r, f * Wfdes);
        ++r;
      }
      o->AlwaysDefStartTimeCheckFld->SetChecked(true);
      o->tstartdef->SetValue(c.Start);
      o->dtdef->SetValue(c.Step);
      o->Tmax->SetValue(c.End);
    }
    m->WriteModelDataToXmlNode(node);
    m->ReduceToDifferences(node);
    // Back to the base configuration's inputs for the next case.
    g->SetRowCount(2);
    g->SetDValues(0, 1, 0);
    g->SetDValues(wfCol, 1, 0);
    o->AlwaysDefStartTimeCheckFld->SetChecked(defStart);
    o->tstartdef->SetValue(t0);
    o->dtdef->SetValue(dt);
    o->Tmax->SetValue(tmax);
  }
  // The design case is focused when the project opens.
  root.NodeFindOrCreate("ProjectTreeView")
      .WriteString("LastNodeIndexPath", XmlNodeIndexPath(base.NodeByName("Case")));
  try {
    doc.SaveToFile(File, false);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

} // namespace zol::test
