#include "TurbofanModel.h"

#include "TurboTestComps.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ProjectDoc.h"

namespace zol::test {

TTurbofanModel::TTurbofanModel(const TTurbofanDesign& D) {
  Inlet = dynamic_cast<TInlet*>(Add("TInlet", "Inlet"));
  Fan = dynamic_cast<TComprform*>(Add("TComprForm", "Fan"));
  Split = dynamic_cast<TSplitter*>(Add("TSplitter", "Splitter"));
  Booster = dynamic_cast<TComprform*>(Add("TComprForm", "Booster"));
  Hpc = dynamic_cast<TComprform*>(Add("TComprForm", "HPC"));
  Comb = dynamic_cast<TCombustor*>(Add("TCombustor", "Combustor"));
  Hpt = dynamic_cast<TTurbin*>(Add("TTurbin", "HPT"));
  Lpt = dynamic_cast<TTurbin*>(Add("TTurbin", "LPT"));
  CoreNozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "CoreNozzle"));
  Duct = dynamic_cast<TDuctForm*>(Add("TDuctform", "BypassDuct"));
  BypassNozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "BypassNozzle"));
  FuelCtrl = dynamic_cast<TFuelCtrlForm*>(Add("TFuelCtrlForm", "FuelControl"));
  if (!Inlet || !Fan || !Split || !Booster || !Hpc || !Comb || !Hpt || !Lpt || !CoreNozzle ||
      !Duct || !BypassNozzle || !FuelCtrl)
    return;
  struct {
    TZOLcompform* From;
    TLinktype Out;
    TZOLcompform* To;
  } const path[] = {{Inlet, ltOut1, Fan},     {Fan, ltOut1, Split},
                    {Split, ltOut1, Booster}, {Booster, ltOut1, Hpc},
                    {Hpc, ltOut1, Comb},      {Comb, ltOut1, Hpt},
                    {Hpt, ltOut1, Lpt},       {Lpt, ltOut1, CoreNozzle},
                    {Split, ltOut2, Duct},    {Duct, ltOut1, BypassNozzle}};
  // The engine's stations, on the exits (an entry takes its partner's).
  const std::pair<TZOLcompform*, double> exits[] = {
      {Inlet, 2}, {Fan, 12}, {Booster, 25}, {Hpc, 3},        {Comb, 4},
      {Hpt, 45},  {Lpt, 5},  {Duct, 16},    {CoreNozzle, 8}, {BypassNozzle, 18}};
  for (auto [f, st] : exits)
    if (TZOLLink* l = f->Block()->GetLink(ltOut1)) l->SetStation(st);
  Split->Block()->GetLink(ltOut1)->SetStation(21);
  Split->Block()->GetLink(ltOut2)->SetStation(13);
  for (const auto& p : path)
    if (!Builder.Connect(p.From, p.Out, p.To, ltIn1)) return;
  if (!Builder.Connect(FuelCtrl, ltCtrlout, Comb, ltCtrlin) || !Builder.Link()) return;

  SetDesignFlight(0, 0);
  SetOffDesignFlight(0, 0);
  Comb->SetDesSpecOption(cpstTIT);
  const struct {
    TZOLcompform* Form;
    const char* Field;
    double Value;
  } inputs[] = {{Inlet, "Wdes", D.W},
                {Split, "SFrdes", D.SFr},
                {Fan, "Ndes", D.Nlp},
                {Fan, "PRdes", D.PRfan},
                {Fan, "ETAdes", D.EtaFan},
                {Booster, "Ndes", D.Nlp},
                {Booster, "PRdes", D.PRbooster},
                {Booster, "ETAdes", D.EtaBooster},
                {Hpc, "Ndes", D.Nhp},
                {Hpc, "PRdes", D.PRhpc},
                {Hpc, "ETAdes", D.EtaHpc},
                {Comb, "Texitdes", D.Tt4},
                {Comb, "dpreldes", D.dPrelB},
                {Comb, "DesFuelCBox", ftAvtur},
                {Comb, "FuelCBox", ftAvtur},
                {Hpt, "Ndes", D.Nhp},
                {Hpt, "ETAdes", D.EtaHpt},
                {Hpt, "ETAm", D.EtaMech},
                {Lpt, "Ndes", D.Nlp},
                {Lpt, "ETAdes", D.EtaLpt},
                {Lpt, "ETAm", D.EtaMech},
                {Hpt, "Ispinert", D.Ihp},
                {Lpt, "Ispinert", D.Ilp},
                {CoreNozzle, "Cvjet", D.Cv},
                {BypassNozzle, "Cvjet", D.Cv}};
  for (TComprform* c : {Fan, Booster})
    if (!TModelBuilder::SetText(c, "ShaftID", "1")) return;
  if (!TModelBuilder::SetText(Lpt, "ShaftID", "1")) return;
  for (TZOLcompform* f : {static_cast<TZOLcompform*>(Hpc), static_cast<TZOLcompform*>(Hpt)})
    if (!TModelBuilder::SetText(f, "ShaftID", "2")) return;
  for (TZOLcompform* f : {static_cast<TZOLcompform*>(Fan), static_cast<TZOLcompform*>(Booster),
                          static_cast<TZOLcompform*>(Hpc), static_cast<TZOLcompform*>(Hpt),
                          static_cast<TZOLcompform*>(Lpt)})
    if (!TModelBuilder::Set(f, "Betamapdes", 0.5)) return;
  for (const auto& in : inputs)
    if (!TModelBuilder::Set(in.Form, in.Field, in.Value)) return;
  Duct->dprel1des->SetValue(D.dPrelDuct);
  // Cooling air from the compressor's exit: bleed 1 to the high-pressure
  // turbine's vanes, bleed 2 to the low-pressure turbine's.
  TNumGrid* bg = Hpc->BleedsGrid;
  bg->SetRowCount(3);
  const std::pair<const char*, double> bleeds[] = {{"1", D.CoolHpt}, {"2", D.CoolLpt}};
  for (int32_t r = 1; r <= 2; ++r) {
    bg->SetCells(bcNr, r, bleeds[r - 1].first);
    bg->SetCells(bcType, r, "Fraction constant");
    bg->SetCells(bcFrac, r, std::to_string(bleeds[r - 1].second));
    bg->SetCells(bcdHFrac, r, "1");
  }
  for (auto [t, nr] : {std::pair{Hpt, "1"}, std::pair{Lpt, "2"}}) {
    t->NGVCoolingFlowGrid->SetCells(ncBleed, 1, nr);
    t->NGVCoolingFlowGrid->SetCells(ncFrac, 1, "1");
    t->NGVCoolingFlowGrid->SetCells(ncEffFrac, 1, "1");
  }
  FuelCtrl->ResetComp(); // binds the combustor, as a run does
  TModelBuilder::Set(FuelCtrl, "ModelOpt", 0);
  Ready = true;
  for (auto [f, map] : TurbofanMaps(this))
    Ready = Ready && LoadTurbMap(f, ExampleMapFile(map));
}

std::vector<std::pair<TTurbcompform*, std::string>> TurbofanMaps(TTurbofanModel* E) {
  return {{E->Fan, "turbofan_fan.map"},
          {E->Booster, "turbofan_booster.map"},
          {E->Hpc, "turbofan_hpc.map"},
          {E->Hpt, "turbofan_hpt.map"},
          {E->Lpt, "turbofan_lpt.map"}};
}

bool TTurbofanModel::SolveDesign() {
  return Model->CalcDesignPoint("", false, false, true, true);
}

bool TTurbofanModel::SolveSteady(double Wf) {
  FuelCtrl->Input1->SetValue(Wf);
  return Model->CalcSteadyState(false, false);
}

void TTurbofanModel::FocusCase(TCaseType Type) {
  TXmlNode root = Model->ProjectXmlDoc.New("Project");
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", "Base configuration");
  TXmlNode c = base.NodeNew("Case");
  c.SetAttribute("ID", "Case");
  c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
  TProjectTree* tree = Model->XmlTree();
  tree->Rebuild(Model);
  tree->FocusedNode = tree->NodeOf(c);
  for (TZOLcomp* b : Model->DiagramBlocks())
    if (b->Compform) b->Compform->InitializeControlStates();
}

void TTurbofanModel::SetFuelTable(const std::vector<std::pair<double, double>>& Rows) {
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

double TTurbofanModel::FN() const {
  return Model->FGtotal - Model->RDtotal;
}

} // namespace zol::test
