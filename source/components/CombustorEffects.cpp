// The combustor's efficiency and pressure loss: the efficiency map over
// temperature rise and inlet pressure, the three afterburner maps, the
// pressure-loss models, and the extra effects after every reactor pass (heat
// soak, heat sinks, pressure loss, fundamental pressure loss, volume
// dynamics). Every map is scaled at the design point onto the design input.
#include <cmath>

#include "platform/SysUtils.h"
#include "source/components/Combustor.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"
#include "source/maps/MapControlFrame.h"

// Turns map readings into combustion efficiency, applies the later effects to Out1, and keeps the
// map frames, the dialog and the project file in step. The design pass stores scale factors in the
// SF slots of Map, even for the pressure-loss and afterburner maps, and later passes multiply by
// them, so a design point has to be calculated first. ModelOpt and DpOptions choose which maps
// take part: item 2 means the afterburner maps in the former and the loss map in the latter.
// AfterburnerMaps is the table that loading, reporting, display and XML storage loop over.
void TCombustor::CalcETAfromMap(TCalcMode Mode, double adT, TGasconditions& anIncond) {
  const bool need = OwningModelForm && OwningModelForm->NeedODmaps();
  auto* map = static_cast<TMap2in_1out*>(Map.get());
  // After a failed reading, ETA and the scale factor keep their previous values.
  if (need && !map->Out1(adT, anIncond.Delta, FEtaMapLoc, ETAmap)) return;
  if (Mode != cmDesign) {
    map->CheckandAbortIfNotLoadedandScaled();
  } else if (need) {
    if (!(ETAmap > 0)) return; // a map without efficiency cannot be scaled
    // With ETAdes 0.995 and a map value of 0.98 the factor is 1.0153; a later map value of 0.97
    // then gives 0.985 before the Reynolds factor.
    map->SF[iSFeta] = Val(ETAdes) / ETAmap;
    map->MapScaled = true;
  } else {
    ETAmap = Val(ETAdes);
    map->SF[iSFeta] = 1;
    map->MapScaled = false;
  }
  // The Reynolds factor is not part of the scaling, so the design ETA equals ETAdes only where
  // that factor is 1.
  ETA = map->SF[iSFeta] * map->ReynoldsFactor(anIncond.RNIrel) * ETAmap;
}

// Multiplies the relative efficiency of the FAR map by two corrections read as deviations from
// zero. ETAdes 0.9, 0.95 from the FAR map, -0.01 for Mach and 0.02 for pressure give 0.9 * 0.95 *
// 0.99 * 1.02 = 0.863 before scaling.
bool TCombustor::CalcETAAB(TCalcMode Mode, double FARrel, double Prel, double Mrel, double& ETAab) {
  const bool need = OwningModelForm && OwningModelForm->NeedODmaps();
  // The design point reads the FAR map at 1 whatever the caller passes; Mrel and Prel are used as
  // given in either mode.
  const double farrel = Mode == cmDesign ? 1.0 : FARrel;
  if (need) {
    if (!MapETAABfar->Out1(farrel, FABfarLoc, ETAfarrel)) return false;
    if (!MapETAABm->Out1(Mrel, FABmLoc, dETAmrel)) return false;
    if (!MapETAABp->Out1(Prel, FABpLoc, dETAprel)) return false;
    ETAab = Val(ETAdes) * MapETAABfar->ReynoldsFactor(In1.RNIrel) * ETAfarrel * (1 + dETAmrel) *
            (1 + dETAprel);
  } else {
    ETAab = Val(ETAdes);
  }
  if (Mode != cmDesign) {
    Map->CheckandAbortIfNotScaled();
  } else if (need) {
    if (!(std::fabs(ETAab) > 1e-14))
      return Fail("Afterburner efficiency maps give no efficiency at the design point in " + FIDstr,
                  80001);
    // Here the Reynolds factor is already inside ETAab, so, unlike in CalcETAfromMap, the scaled
    // design efficiency comes back to ETAdes.
    Map->SF[iSFeta] = Val(ETAdes) / ETAab;
    Map->MapScaled = true;
  } else {
    ETAab = Val(ETAdes);
    Map->SF[iSFeta] = 1;
    Map->MapScaled = false;
  }
  ETAab *= Map->SF[iSFeta];
  return true;
}

// The order of the steps matters. The heat effects act on the exit state first, the pressure loss
// then sets Out1.Pt, and the volume dynamics come last because they start from the exit
// temperature, flow and pressure the earlier steps leave. A step that fails ends the sequence with
// false.
bool TCombustor::CalcAllExtraEffects(TCalcMode Mode) {
  const bool design = Mode == cmDesign;
  // These two values stand when heat soakage is switched off.
  Thsoak = (CombustionIn.Tt + Out1.Tt) / 2;
  Qhsoak = 0;
  AverageGasconditions(In1, Out1, AvgGCFlowtemp);
  if (HeatX->Checked() &&
      !CalcHeatSoakageEffect(Mode, HeatSoakTFnr, AvgGCFlowtemp.W, AvgGCFlowtemp.Tt, Val(AGmtl),
                             Val(FCds), Val(Mmtl), Val(CPmtl), Val(Lmtl), Val(Kmtl), In1, Out1,
                             AvgGCFlowtemp, Wgashtdes, Cpgasavgdes, Thsoak, Qhsoak, Tauhsoak,
                             Uhsoak, FChsoak))
    return false;
  if (HeatSinkFlow1EnabledCheckFld->Checked()) {
    // The copies are taken before the heat is added below, so they hold the state from before the
    // heat-sink correction.
    HeatSinkAvg = AvgGCFlowtemp;
    HeatSinkOut = Out1;
    try {
      CalcQheatsink(Flow1HeatSinkNumGrid, AvgGCFlowtemp, In1, Out1, Qheatsinkflow1, false);
    } catch (const Exception& e) {
      return Fail(e.Message, 0);
    }
    // The heat is a total rate and is spread over the flow: 50000 W into 25 kg/s adds 2000 J/kg.
    // Tt is then solved from the new enthalpy so that the two agree; without flow the enthalpy
    // stays as it is.
    if (Out1.W > 0) Out1.H += Qheatsinkflow1 / Out1.W;
    if (!GetT(Out1.Composition, Out1.Tt, FIDstr, {.H = Out1.H, .Acc = Acrcy()})) return false;
  }

  switch (DpOptions->ItemIndex()) {
  case 1:
    // With automatic reset the off-design input is overwritten by the design loss, so off-design
    // work starts from the same value.
    if (design && AutoResetToDesign()) Dprel->SetValue(Val(dpreldes));
    dPtrelaerodyn = design ? Val(dpreldes) : Val(Dprel);
    break;
  case 2: {
    const bool need = OwningModelForm && OwningModelForm->NeedODmaps();
    // Wcmapdes serves both kinds of input: it is a corrected entry flow or a fuel flow, depending
    // on DpMapOptions.
    const double mapdes = Val(Wcmapdes);
    if (design && need && !(mapdes > 0))
      return Fail("Map design input of the pressure loss map must be larger than 0 in " + FIDstr,
                  80001);
    if (DpMapOptions->ItemIndex() == 0) {
      // A design Wc of 20 with a map design input of 100 gives a factor of 0.2, and an off-design
      // Wc of 18 then reads the map at 90. CombustionInDes must already hold the design entry
      // state here.
      if (design) Map->SF[iSFwc] = mapdes > 0 ? CombustionInDes.Wc / mapdes : 1;
      Wcmap = Map->SF[iSFwc] != 0 ? CombustionIn.Wc / Map->SF[iSFwc] : 0;
    } else {
      if (design) Map->SF[iSFwc] = mapdes > 0 ? Wf_desv / mapdes : 1;
      Wcmap = Map->SF[iSFwc] != 0 ? Wf / Map->SF[iSFwc] : 0;
    }
    if (need && !MapDp->Out1(Wcmap, FDpMapLoc, dPmap)) return false;
    if (design) {
      if (need) {
        if (!(std::fabs(dPmap) > 1e-14))
          return Fail("Pressure loss map gives no loss at its design point in " + FIDstr, 80001);
        // A design loss of 0.05 where the map reads 0.04 gives 1.25; a later map value of 0.032
        // then means a loss of 0.04.
        Map->SF[iSFdP] = Val(dpreldes) / dPmap;
      } else {
        Map->SF[iSFdP] = 1;
        dPmap = Val(dpreldes);
      }
    }
    dPtrelaerodyn = Map->SF[iSFdP] * dPmap;
    break;
  }
  default: {
    // The loss follows the square of the corrected flow: 0.05 at design becomes 0.032 at 80 % of
    // the design flow. Without a design flow the ratio is 1 and the design loss stands.
    const double r = CombustionInDes.Wc > 0 ? CombustionIn.Wc / CombustionInDes.Wc : 1;
    dPtrelaerodyn = Val(dpreldes) * r * r;
    break;
  }
  }
  // The loss is taken from CombustionIn, the state after any water has been mixed in, while PR
  // relates the exit to In1.
  Out1.Pt = (1 - dPtrelaerodyn) * CombustionIn.Pt;
  PR = In1.Pt > 0 ? Out1.Pt / In1.Pt : 0;
  if (CalcDpFund->Checked() && !CalcFundamentalPressureLoss(CombustionIn, Out1, Val(A)))
    return false;
  if (Voldyn->Checked()) {
    TVdynArgs a{.Vol = Val(Volume),
                .Qin = 0,
                .Tin = Out1.Tt,
                .RHin = CompositionDeltaH298(Out1.Composition, Out1.Tt),
                .Pin = In1.Pt,
                .Win = Out1.W,
                .FARin = Out1.FARat,
                .Pout = Out1.Pt,
                .FARout = Out1.FARat};
    if (!CalcVdynamics(Mode, VoldynTFnr1, VoldynTFnr2, a, Out1.Composition, Out1.Composition,
                       Out1.Tt, Out1.H, Out1.W, Mdot, false))
      return false;
    Estored = VdynEstored;
    return true;
  }
  return true;
}

// The entries follow the member order of TABmap, so a new member needs a value in all three. The
// Node text is the id under which the map is stored in the project; changing it would leave maps
// in existing projects unfound. The map pointers do not own their maps.
std::array<TCombustor::TABmap, 3> TCombustor::AfterburnerMaps() const {
  return {{{"ETAab-FAR map", EtaABFARMapControlFrame, MapETAABfar.get(), "MapETAABfar",
            "EtaAB-FAR map", "FAR/FARdes", "ETA/ETAdes", "FARoutrel", "ETAfarrel",
            ETAABfarMapFileNameFld, ETAABfarMapLocalRadioBtnFld},
           {"ETAab-Mach map", EtaABMachMapControlFrame, MapETAABm.get(), "MapETAABm",
            "EtaAB-Mach map", "Ma/Mades", "dETArel", "Minrel", "dETAmrel", ETAABmMapFileNameFld,
            ETAABmrelMapLocalRadioBtnFld},
           {"ETAab-Pressure map", EtaABPressMapControlFrame, MapETAABp.get(), "MapETAABp",
            "EtaAB-P map", "P/Pdes", "dETArel", "Ptinrel", "dETAprel", ETAABpMapFileNameFld,
            ETAABprelMapLocalRadioBtnFld}}};
}

// Only the maps the chosen options use are loaded, so a missing file for an unused map does not
// stop the calculation. The first failure ends the loading.
bool TCombustor::InitMaps() {
  if (!TGasiocompform::InitMaps()) return false;
  if (ModelOpt->ItemIndex() == 2)
    for (const TABmap& m : AfterburnerMaps()) {
      // The map reader's own message would not say which of the three it is.
      if (!m.Frame->IsLocal() && Trim(m.Frame->MapFileNameFld->Text()).empty()) {
        MessageDlg("No Map Text File name specified for the " + std::string(m.Name) + " in\r\n" +
                       IDstr(),
                   mtError, {mbOK, mbHelp}, 81202);
        return false;
      }
      if (!m.Frame->InitMap(this, m.Map)) return false;
    }
  return DpOptions->ItemIndex() != 2 || dPlossMapControlFrame->InitMap(this, MapDp.get());
}

void TCombustor::MapDataToLines(TStrings* Lines) {
  TGasiocompform::MapDataToLines(Lines); // the efficiency map's, while its tab shows
  // The tab's visibility decides what is reported, so ShowMapTabs must have run for the current
  // ModelOpt.
  if (!ABmapTSheet->TabVisible()) return;
  Lines->Add(" ");
  Lines->Add("Afterburner Efficiency Maps:");
  Lines->Add(RuleLine('-'));
  for (const TABmap& m : AfterburnerMaps())
    Lines->Add(m.Frame->IsLocal()
                   ? Format("%-40s %s", {std::string(m.Name), std::string("stored in the project")})
                   : Format("%-40s %s", {std::string(m.Name) + " text file name",
                                         m.Frame->MapFileNameFld->Text()}));
}

// Item 1 of DpOptions opens the Dprel field, item 2 the loss map and the choice of its input, and
// item 0 neither of them.
void TCombustor::InitializeMapControls() {
  const bool effMap = ModelOpt->ItemIndex() == 1, abMaps = ModelOpt->ItemIndex() == 2,
             dpMap = DpOptions->ItemIndex() == 2;
  Map1ControlFrame->EnableDisableMapControl(effMap);
  Map1ControlFrame->SetNoScalingOptionEnabled(effMap);
  Map1ControlFrame->SetInterpolationOptionEnabled(effMap);
  dPlossMapControlFrame->EnableDisableMapControl(dpMap);
  dPlossMapControlFrame->SetInterpolationOptionEnabled(dpMap);
  for (const TABmap& m : AfterburnerMaps())
    m.Frame->EnableDisableMapControl(abMaps);
  DpMapOptions->SetEnabled(dpMap);
  Dprel->SetEnabled(DpOptions->ItemIndex() == 1);
}

void TCombustor::ShowMapTabs() {
  MapTSheet->SetTabVisible(ModelOpt->ItemIndex() == 1);
  ABmapTSheet->SetTabVisible(ModelOpt->ItemIndex() == 2);
}

// Labels, output name and title follow DpMapOptions, so this has to run again when that choice
// changes. The unit type is mass flow for either input.
void TCombustor::InitDpMapFrame(bool DoLoadMap) {
  const std::string input = DpMapOptions->ItemIndex() == 0 ? "Wc" : "Wf";
  dPlossMapControlFrame->InitializeMapControlFrame(
      this, MapDp.get(), {input + InStatstr1, "dPtrelaerodyn" + CompParID(), "", "", ""},
      {input, "dPtrel", "", "", ""}, "dP-" + input + " map",
      {ptMassflow, ptRatio, ptNone, ptNone, ptNone}, Wcmapdes, nullptr, true, DoLoadMap);
}

void TCombustor::FormShow(TObject* Sender) {
  TGasiocompform::FormShow(Sender);
  // The totals, the columns' kinds and the user species' boxes as the
  // values read from the project stand.
  DesFuel.Composition.Refresh();
  ODFuel.Composition.Refresh();
  const std::string id = CompParID();
  const bool effMap = ModelOpt->ItemIndex() == 1, abMaps = ModelOpt->ItemIndex() == 2;
  Map1ControlFrame->InitializeMapControlFrame(
      this, Map.get(), {"dTt" + RatioStr1, "Delta" + InStatstr1, "Eta" + id, "", ""},
      {"dT", "Delta", "Eta", "", ""}, "Etac map", {ptTemp, ptRatio, ptFraction, ptNone, ptNone},
      nullptr, nullptr, true, effMap);
  // The efficiency map's design point is where the last design point put
  // it; the user cannot drag it.
  auto* eff = static_cast<TMap2in_1out*>(Map.get());
  TCalcContext* m = OwningModelForm;
  // This relies on the order of the calculation modes: one that sorts before cmDesign counts as
  // not designed, and dTtdes and In1des are then not used.
  const bool designed = m && m->CalcMode >= cmDesign;
  if (designed) {
    eff->Xindesign = dTtdes;
    eff->Yindesign = In1des.Delta;
  }
  eff->ShowDesignPointShape(designed);
  eff->EnableDisableDesignPointShapeMove(false);
  InitDpMapFrame(DpOptions->ItemIndex() == 2);
  for (const TABmap& a : AfterburnerMaps()) {
    a.Frame->InitializeMapControlFrame(
        this, a.Map, {a.InOutput + id, a.OutOutput + id, "", "", ""}, {a.In, a.Out, "", "", ""},
        a.Title, {ptRatio, ptRatio, ptNone, ptNone, ptNone}, nullptr, nullptr, true, abMaps);
    a.Map->EnableDisableDesignPointShapeMove(false);
  }
  InitializeControlStates();
}

void TCombustor::CancelbtnClick(TObject* Sender) {
  // If the loss map cannot be reverted, mrNone keeps the dialog open and the base class's cancel
  // step is skipped.
  if (!dPlossMapControlFrame->RevertMapDataFromModel()) {
    SetModalResult(mrNone);
    return;
  }
  TGasiocompform::CancelbtnClick(Sender);
}

// Carries map settings from the older fields into the frames. A choice stored by the frame itself
// wins, then the older local button, then the presence of an embedded map, which means local. If
// none is found, the frame's buttons stay as they are.
void TCombustor::TakeOlderMapStorage(TXmlNode Node) {
  auto take = [&](TMapControlFrame* Frame, TStringFld* FileName, TRadioBtnFld* Local,
                  const char* MapNode) {
    // Only what the document itself holds: the older fields' defaults are
    // no choice of the user's.
    if (Node.NodeByAttribute("INumFld", "ID", FileName->Name()) && !Trim(FileName->Text()).empty())
      Frame->MapFileNameFld->SetText(FileName->Text());
    if (Node.NodeByAttribute("INumFld", "ID", Frame->Name() + ".MapLocalRadioBtnFld")) return;
    bool local = false;
    if (Node.NodeByAttribute("INumFld", "ID", Local->Name()))
      local = Local->Checked();
    else if (Node.NodeByAttribute("TMap", "ID", MapNode))
      local = true; // embedded before the frames held the choice
    else
      return;
    Frame->MapLocalRadioBtnFld->SetChecked(local);
    Frame->MapFileRadioBtnFld->SetChecked(!local);
  };
  take(dPlossMapControlFrame, DpMapFilenameFld, DpMapLocalRadioBtnFld, "MapDp");
  for (const TABmap& m : AfterburnerMaps())
    take(m.Frame, m.OlderFileName, m.OlderLocal, m.Node);
}

void TCombustor::CustomReadFromXML(TXmlNode Node) {
  TGasiocompform::CustomReadFromXML(Node);
  if (!Node) return;
  // This has to come after the base class's reading, whose field values it copies, and before the
  // IsLocal tests below, whose answer it can change.
  TakeOlderMapStorage(Node);
  if (dPlossMapControlFrame->IsLocal()) ReadLocalMapFromXml(MapDp.get(), Node, "MapDp");
  for (const TABmap& m : AfterburnerMaps())
    if (m.Frame->IsLocal()) ReadLocalMapFromXml(m.Map, Node, m.Node);
  LastDesSpecItem = DesSpecOpt->ItemIndex();
}

void TCombustor::CustomWriteToXML(TXmlNode Node) {
  TGasiocompform::CustomWriteToXML(Node);
  if (!Node) return;
  // The node ids here must match those in CustomReadFromXML, or a stored map will not be found
  // again.
  MapDp->WriteMapToXml(Node, "MapDp", dPlossMapControlFrame->IsLocal());
  for (const TABmap& m : AfterburnerMaps())
    m.Map->WriteMapToXml(Node, m.Node, m.Frame->IsLocal());
  LastDesSpecItem = DesSpecOpt->ItemIndex();
}

void TCombustor::FormDataToLines(TStrings* Lines) {
  TGasiocompform::FormDataToLines(Lines);
  Lines->Add(" ");
  Lines->Add("Pressure Loss Data:");
  Lines->Add(RuleLine('-'));
  if (CalcDpFund->Checked())
    Lines->Add("Extra Fundamental Pressure loss calculated based on Burner Duct cross area");
  if (DpOptions->ItemIndex() == 2) {
    const std::string input =
        DpMapOptions->ItemIndex() == 0 ? "corrected entry mass flow" : "fuel mass flow";
    if (DpMapFileRadioBtnFld->Checked())
      TEditToLines(Lines, "Pressure loss map used", "", DpMapFilenameFld);
    Lines->Add("Rel.Press.Loss as function of " + input);
    TEditToLines(Lines, "Map design " + input, "Wcmapdes", Wcmapdes);
  } else {
    TEditToLines(Lines, "User specified rel. pressure loss", "Dprel", Dprel);
  }
  Lines->Add(RuleLine('-'));
  // A form without the emissions tab (the fuel mixer) has no emission model.
  if (EmissionsTabSheet->TabVisible()) EmissionsToLines(Lines);
}
