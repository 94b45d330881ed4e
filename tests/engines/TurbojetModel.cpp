#include "TurbojetModel.h"

#include "TurboTestComps.h"
#include "source/model/CfgTree.h"

namespace zol::test {

TTurbojetModel::TTurbojetModel(const TTurbojetDesign& D) {
  Inlet = Add<TInlet>("Inlet", {{ltOut1, 2}});
  Comp = Add<TComprform>("Compressor", {{ltIn1, 2}, {ltOut1, 3}});
  Comb = Add<TCombustor>("Combustor", {{ltIn1, 3}, {ltOut1, 4}, {ltCtrlin}});
  Turb = Add<TTurbin>("Turbine", {{ltIn1, 4}, {ltOut1, 5}});
  Nozzle = Add<TExhNozzleForm>("Nozzle", {{ltIn1, 5}});
  FuelCtrl = Add<TFuelCtrlForm>("FuelControl", {{ltCtrlout}});
  Connect(Inlet, ltOut1, Comp, ltIn1);
  Connect(Comp, ltOut1, Comb, ltIn1);
  Connect(Comb, ltOut1, Turb, ltIn1);
  Connect(Turb, ltOut1, Nozzle, ltIn1);
  Connect(FuelCtrl, ltCtrlout, Comb, ltCtrlin);
  if (!Prepare()) return;

  SetDesignFlight(0, 0);
  SetOffDesignFlight(0, 0);
  Inlet->Wdes->SetValue(D.W);
  for (TTurbcompform* f : {static_cast<TTurbcompform*>(Comp), static_cast<TTurbcompform*>(Turb)}) {
    f->ShaftID->SetText("1");
    f->Ndes->SetValue(D.N);
    f->Betamapdes->SetValue(0.5);
  }
  Comp->PRdesFld->SetValue(D.PR);
  Comp->ETAdes->SetValue(D.EtaC);
  Comb->SetDesSpecOption(cpstTIT);
  Comb->Texitdes->SetValue(D.Tt4);
  Comb->dpreldes->SetValue(D.dPrelB);
  Comb->DesFuelCBox->SetItemIndex(ftAvtur);
  Comb->FuelCBox->SetItemIndex(ftAvtur);
  Turb->ETAdes->SetValue(D.EtaT);
  Turb->ETAm->SetValue(D.EtaMech);
  Nozzle->Cvjet->SetValue(D.Cv);
  FuelCtrl->ResetComp();               // binds the combustor, as a run does
  FuelCtrl->ModelOpt->SetItemIndex(0); // fuel flow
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

} // namespace zol::test
