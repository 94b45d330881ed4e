#include "TurbofanModel.h"

#include "TurboTestComps.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ProjectDoc.h"
#include "platform/Files.h"
#include "source/options/GenOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

namespace zol::test {

namespace {

// A line link of the diagram at (Left, Top), horizontal (70 wide) or
// vertical (70 high), with its two points at its ends as a loaded project
// puts them.
TZOLcomp* AddLineLink(TModelform* M, const std::string& Name, int32_t Left, int32_t Top,
                      bool Vertical) {
  TZOLcomp* b = CopyZOLcompForModel(GetZOLcompFromCompLib("Linkbar"), M);
  if (!b) return nullptr;
  b->SetName(Name);
  b->SetParent(M->ModelBox);
  b->SetBounds(Left, Top, Vertical ? 10 : 70, Vertical ? 70 : 10);
  const std::vector<TZOLLink*> links = b->Links();
  if (links.size() != 2) return nullptr;
  links[0]->SetLeft(0);
  links[0]->SetTop(0);
  links[1]->SetLeft(Vertical ? 0 : 60);
  links[1]->SetTop(Vertical ? 60 : 0);
  M->AttachZOLcompEvents(b);
  return b;
}

// Moves the blocks so that the first one's entry point lies at At.
void MoveEntryTo(const std::vector<TZOLcompform*>& Blocks, TPoint64 At) {
  const TPoint64 p = Blocks.front()->Block()->GetLink(ltIn1)->DiagramPos();
  for (TZOLcompform* f : Blocks) {
    TZOLcomp* b = f->Block();
    b->SetLeft(b->Left() + At.X - p.X);
    b->SetTop(b->Top() + At.Y - p.Y);
  }
}

} // namespace

// The splitter's two exits lie closer than a block is high: the core path
// leaves the upper exit through a line link, the bypass path the lower one
// through three (right, down, right), so that no two blocks overlap.
bool TTurbofanModel::ConnectSplitterExits() {
  TZOLcompform* divider = FanC ? static_cast<TZOLcompform*>(FanC) : Split;
  TZOLLink* core = divider->Block()->GetLink(ltOut1);
  TZOLLink* byp = divider->Block()->GetLink(ltOut2);
  core->SetStation(21);
  byp->SetStation(13);
  const TPoint64 c = core->DiagramPos(), b = byp->DiagramPos();
  TZOLcomp* l1 = AddLineLink(Model, "CoreLink", c.X + 10, c.Y, false);
  TZOLcomp* l2 = AddLineLink(Model, "BypassLink1", b.X + 10, b.Y, false);
  TZOLcomp* l3 = AddLineLink(Model, "BypassLink2", b.X + 70, b.Y + 10, true);
  TZOLcomp* l4 = AddLineLink(Model, "BypassLink3", b.X + 80, b.Y + 70, false);
  if (!l1 || !l2 || !l3 || !l4) return false;
  MoveEntryTo({Booster, Hpc, Comb, Hpt, Lpt, CoreNozzle, FuelCtrl}, {c.X + 80, c.Y});
  MoveEntryTo({Duct, BypassNozzle}, {b.X + 150, b.Y + 70});
  Booster->Block()->GetLink(ltIn1)->SetStation(21);
  Duct->Block()->GetLink(ltIn1)->SetStation(13);
  return true;
}

bool TTurbofanModel::Relink() {
  Model->TryAlllinks();
  // Every gas path entry and the fuel control's link are linked.
  for (TZOLcompform* f :
       {FanC ? static_cast<TZOLcompform*>(FanC) : Fan,
        FanC ? static_cast<TZOLcompform*>(FanC) : Split, static_cast<TZOLcompform*>(Booster),
        static_cast<TZOLcompform*>(Hpc), static_cast<TZOLcompform*>(Comb),
        static_cast<TZOLcompform*>(Hpt), static_cast<TZOLcompform*>(Lpt),
        static_cast<TZOLcompform*>(CoreNozzle), static_cast<TZOLcompform*>(Duct),
        static_cast<TZOLcompform*>(BypassNozzle)})
    if (!f->Block()->GetLink(ltIn1)->Linked) return false;
  if (!Comb->Block()->GetLink(ltCtrlin)->Linked) return false;
  return Model->MakeCalculationCompList(false);
}

TTurbofanModel::TTurbofanModel(const TTurbofanDesign& D) {
  Inlet = dynamic_cast<TInlet*>(Add("TInlet", "Inlet"));
  if (D.FanComponent) {
    FanC = dynamic_cast<TFan*>(Add("TFan", "Fan"));
  } else {
    Fan = dynamic_cast<TComprform*>(Add("TComprForm", "Fan"));
    Split = dynamic_cast<TSplitter*>(Add("TSplitter", "Splitter"));
  }
  Booster = dynamic_cast<TComprform*>(Add("TComprForm", "Booster"));
  Hpc = dynamic_cast<TComprform*>(Add("TComprForm", "HPC"));
  Comb = dynamic_cast<TCombustor*>(Add("TCombustor", "Combustor"));
  Hpt = dynamic_cast<TTurbin*>(Add("TTurbin", "HPT"));
  Lpt = dynamic_cast<TTurbin*>(Add("TTurbin", "LPT"));
  CoreNozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "CoreNozzle"));
  Duct = dynamic_cast<TDuctForm*>(Add("TDuctform", "BypassDuct"));
  BypassNozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "BypassNozzle"));
  FuelCtrl = dynamic_cast<TFuelCtrlForm*>(Add("TFuelCtrlForm", "FuelControl"));
  if (!Inlet || (D.FanComponent ? !FanC : !Fan || !Split) || !Booster || !Hpc || !Comb || !Hpt ||
      !Lpt || !CoreNozzle || !Duct || !BypassNozzle || !FuelCtrl)
    return;
  // The engine's stations, on the exits (an entry takes its partner's).
  const std::pair<TZOLcompform*, double> exits[] = {
      {Inlet, 2}, {Fan, 12}, {Booster, 25}, {Hpc, 3},        {Comb, 4},
      {Hpt, 45},  {Lpt, 5},  {Duct, 16},    {CoreNozzle, 8}, {BypassNozzle, 18}};
  for (auto [f, st] : exits)
    if (TZOLLink* l = f ? f->Block()->GetLink(ltOut1) : nullptr) l->SetStation(st);
  // The core path from the booster on and the bypass path, each connected
  // in a row; the fuel control on top of the combustor.
  if (!ConnectInRow({Booster, Hpc, Comb, Hpt, Lpt, CoreNozzle}) ||
      !ConnectInRow({Duct, BypassNozzle}))
    return;
  if (FanC ? !Builder.Connect(Inlet, ltOut1, FanC, ltIn1)
           : !Builder.Connect(Inlet, ltOut1, Fan, ltIn1) ||
                 !Builder.Connect(Fan, ltOut1, Split, ltIn1))
    return;
  if (!Builder.Connect(FuelCtrl, ltCtrlout, Comb, ltCtrlin)) return;
  if (!ConnectSplitterExits()) return;
  if (!Relink()) return;

  SetDesignFlight(0, 0);
  SetOffDesignFlight(0, 0);
  Comb->SetDesSpecOption(cpstTIT);
  TZOLcompform* lowFan = FanC ? static_cast<TZOLcompform*>(FanC) : Fan;
  const TInput inputs[] = {{lowFan, "Betamapdes", 0.5},
                           {Booster, "Betamapdes", 0.5},
                           {Hpc, "Betamapdes", 0.5},
                           {Hpt, "Betamapdes", 0.5},
                           {Lpt, "Betamapdes", 0.5},
                           {Inlet, "Wdes", D.W},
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
  if (!SetShafts({{lowFan, "1"}, {Booster, "1"}, {Lpt, "1"}, {Hpc, "2"}, {Hpt, "2"}}) ||
      !SetInputs(inputs))
    return;
  if (FanC) {
    const struct {
      TNumFld* Field;
      double Value;
    } fan[] = {{FanC->Ndes, D.Nlp},
               {FanC->PRdescore, D.PRfan},
               {FanC->ETAdes, D.EtaFan},
               {FanC->PRdesduct, D.PRfan},
               {FanC->ETAdesduct, D.EtaFan},
               {FanC->BPRdes, D.SFr / (1 - D.SFr)},
               {FanC->CF, 1},
               {FanC->Betamapdesduct, 0.5}};
    for (const auto& f : fan)
      f.Field->SetValue(f.Value);
  }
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
  // IDs and stations of their own, so that no output of one hides another's.
  for (auto [f, id] : {std::pair<TZOLcompform*, const char*>{Booster, "lpc"},
                       {Hpc, "hpc"},
                       {Comb, "cc"},
                       {Hpt, "hpt"},
                       {Lpt, "lpt"},
                       {CoreNozzle, "core"},
                       {BypassNozzle, "byp"}})
    TModelBuilder::SetText(f, "ID", id);
  if (Fan) TModelBuilder::SetText(Fan, "ID", "fan");
  TModelBuilder::SetText(Lpt, "NGVexitstationID", "46");
  TModelBuilder::SetText(BypassNozzle, "ExhaustThroatStationStringFld", "18");
  TModelBuilder::SetText(BypassNozzle, "ExhaustExitStationStringFld", "19");
  // The bypass ratio as a calculated column.
  Bpr = dynamic_cast<TAddOutpValForm*>(Add("TAddOutpValForm", "BPR"));
  if (!Bpr) return;
  Builder.PlaceBelow(Bpr, Comb);
  if (!Relink()) return;
  TModelBuilder::SetText(Bpr, "OutpParamNameStringFld", "BPR");
  Bpr->ExpressionFld->SetText("SFr_split/(1-SFr_split)");
  TModelBuilder::SetText(Bpr, "CommentUnitStringFld", "-");
  FuelCtrl->ResetComp(); // binds the combustor, as a run does
  TModelBuilder::Set(FuelCtrl, "ModelOpt", 0);
  Ready = LoadMaps(TurbofanMaps(this));
  if (FanC) {
    // The fan map on the duct side too.
    TCompressorMap* m = FanC->DuctMap();
    const std::string file = ExampleMapFile("turbofan_fan.map");
    FanC->DuctMapControlFrame->MapFileRadioBtnFld->SetChecked(true);
    FanC->DuctMapControlFrame->MapFileNameFld->SetText(file);
    m->MapFilename = file;
    Ready = Ready && m->ReadFromTextFile(FanC->IDstr()) && m->MapLoaded;
  }
}

std::vector<std::pair<TTurbcompform*, std::string>> TurbofanMaps(TTurbofanModel* E) {
  return {{E->FanC ? static_cast<TTurbcompform*>(E->FanC) : E->Fan, "turbofan_fan.map"},
          {E->Booster, "turbofan_booster.map"},
          {E->Hpc, "turbofan_hpc.map"},
          {E->Hpt, "turbofan_hpt.map"},
          {E->Lpt, "turbofan_lpt.map"}};
}

void TTurbofanModel::SwitchOnHostOutputs() {
  TOutputOptions* o = Model->OutpOptions;
  SwitchOnOutputs({o->Ofn, o->Otsfc, o->Owf, o->Oopr, Inlet->Owin, Comb->Ottout, Fan->Onrpm,
                   Hpc->Onrpm, Split->OSR, CoreNozzle->OFg, BypassNozzle->OFg, Bpr->Oinput1});
}

bool TTurbofanModel::PlaceHostInterface() {
  return PlaceHost(Bpr, TurbofanHostOutputs);
}

void TTurbofanModel::SetAltitudeSeries(bool On) {
  TNumGrid* in = Host->InputControlGrid;
  if (!On) {
    // Back to the fuel flow alone.
    in->SetRowCount(2);
    Host->UpdateSeriesColumns();
    return;
  }
  // The host interface is the case's case control: a series takes every
  // input it drives from its point table (the tables of the flight
  // condition and of the fuel control are not consulted). Its inputs: the
  // fuel flow, then the altitude and Mach number of the flight condition.
  SetHostFuelInput(AltitudeFuel[0]);
  in->SetRowCount(4);
  const std::pair<int32_t, TNumFld*> flight[] = {{2, FlyCon->Zp}, {3, FlyCon->Mach}};
  SetHostFlightInputs(Host, flight);
  TTimeSeriesGrid* g = Host->TransGrid;
  const int32_t wf = Host->TransGridValStarCol;
  g->SetRowCount(6);
  for (int32_t r = 1; r <= 5; ++r) {
    g->SetDValues(0, r, r);
    g->SetDValues(wf, r, AltitudeFuel[r - 1]);
    g->SetDValues(wf + 1, r, AltitudeTop * (r - 1) / 4);
    g->SetDValues(wf + 2, r, MachTop * (r - 1) / 4);
  }
}

bool TTurbofanModel::WriteSampleProject(const std::string& File, double Wfdes) {
  return WriteProject(
      File, Wfdes, "Two-spool separate-flow turbofan, sea-level static ISA design point\r\n",
      {{"Design", ctpDesign, {}, 0, 0, 0},
       {"Part power", ctpStStSeries, {{1, 1.0}, {2, 0.85}, {3, 0.7}, {4, 0.6}}, 1, 1, 4},
       {"Altitude", ctpStStSeries, {}, 1, 1, 5, 1, [this](bool On) { SetAltitudeSeries(On); }},
       {"Fuel step", ctpTransient, {{0, 1.0}, {0.02, 0.85}, {3, 0.85}}, 0, 0.02, 3},
       {"Steady state", ctpSteadyState, {}, 0, 0, 0}});
}

} // namespace zol::test
