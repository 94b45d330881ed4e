/*
 * Computes a compressor from its inlet flow to its shaft power, in a design pass that fits the map
 * to the design inputs and in off-design passes that reuse what the design pass stored. Calc
 * drives the work: it settles speed and beta, reads and scales the map, compresses In1 into Out1,
 * then corrects for bleeds, heat and volume dynamics before the power is booked on the shaft.
 * DefineStatesAndErrors has to come before it, since it hands out the solver indices that Calc and
 * SetStateFromData use. The other methods build the form and its map and write outputs and report
 * lines.
 */
#include "source/components/Compressor.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"
#include "source/output/OutputOptions.h"

ZOL_REGISTER_CLASS(TComprform, TTurbcompform)

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TComprform::Inputs[] = {
    {.ID = "PRdes",
     .Slot = InputSlot(&TComprform::PRdesFld),
     .Label = "Design pressure ratio",
     .IDText = "PRdes",
     .ParType = ptPR,
     .Default = 6.92,
     // A compressor raises the pressure: a ratio below 1 (0 or negative
     // above all) is no design point, refused where it is entered or read
     // rather than failing the run on a temperature of 0 K.
     .Min = 1,
     .Decimals = 4,
     .Tag = 11,
     .Parent = "Design",
     .Prop = "__PRdes",
     .Write = pwInsideRange,
     .Report = rsDesign,
     .ReportText = "Design pressure ratio"},
    {ZOL_INPUT(TComprform, dPRperc), .Label = "Delta pressure ratio", .ParType = ptPercent,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},
    {ZOL_INPUT(TComprform, HXratioNumFld), .Label = "Heat transfer fraction", .ParType = ptRatio,
     .Default = 0.5, .Max = 1, .Decimals = 6, .Parent = "GasDynTSheet"},
    {ZOL_INPUT(TComprform, Osm), .Label = "Surge margin", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 460},
    {ZOL_INPUT(TComprform, WerrorNoteLabel),
     .Label = "NOTE: Disable massflow error equation in turbine!", .Parent = "MapTSheet",
     .Hidden = true},
};
ZOL_DECLARED_INPUTS_OF(TComprform)
ZOL_REMOTE_OUTPUT_CHECKS_OF(TComprform)

// The inlet guide vanes' pressure ratio effect and the design efficiency are
// fields of the turbomachine base.
ZOL_DECLARED_PROPERTY_TABLE(
    TComprform, TTurbcompform,
    {"_VGprEffect", pkFloat, "Double", 0,
     [](const TZOLcompform& f) {
       // The table hands over the generic form, so each accessor casts it down without a check; it
       // may only be used on a TComprform.
       return static_cast<double>(static_cast<const TComprform&>(f).VGpreffect->Value());
     },
     [](TZOLcompform& f, double v) {
       static_cast<TComprform&>(f).VGpreffect->SetValue_inside_MinMax(v);
     }},
    DoubleProp("_dPRperc", &TComprform::GetdPRperc, &TComprform::SetdPRperc),
    {"__ETAdes", pkFloat, "Double", 0,
     [](const TZOLcompform& f) {
       return static_cast<double>(static_cast<const TComprform&>(f).ETAdes->Value());
     },
     [](TZOLcompform& f, double v) {
       static_cast<TComprform&>(f).ETAdes->SetValue_inside_MinMax(v);
     }})

TComprform::TComprform(TComponent* AOwner) : TTurbcompform(AOwner) {
  SetName("Comprform");
  SetCaption("Compressor");
  SetHelpContext(41200);
  CompName->SetText("Compressor");
  ID->SetText("c");
  Nuserspec->SetValue(16540);
  ETAdes->SetValue(0.825);
  NoWErrEq->SetVisible(true);
  BleedsTSheet->SetTabVisible(true);
  OBleedsGBox->SetVisible(true);

  // Creates the controls declared in Inputs; their pointers, such as PRdesFld and dPRperc, are
  // null until then.
  BuildInputs(DeclaredInputs());
  MakeMap();
}

void TComprform::FormCreate(TObject* Sender) {
  TTurbcompform::FormCreate(Sender);
  MakeMap();
}

// Called from both the constructor and FormCreate. The test for an existing map makes a repeated
// call harmless, so a map that is still there is kept rather than replaced.
void TComprform::MakeMap() {
  // The gas-path base forgets its map when the form is created.
  if (Map) return;
  // The order of the three table names is the order in which GetWcPRETAfromMap takes its outputs;
  // change both together.
  CreateTurbMap(std::make_unique<TCompressorMap>(
      mtCompressor, this, std::vector<std::string>{"Mass Flow", "Efficiency", "Pressure Ratio"}, "",
      "Compressor Map"));
}

TColor TComprform::DefaultCompColor() {
  return RGB(135, 206, 250);
}

// Can yield null, so the methods here that read the map test the result before using it.
TCompressorMap* TComprform::CompressorMap() const {
  return KindCast<TCompressorMap>(Map.get());
}

// ---- states and errors ----------------------------------------------------------------------

bool TComprform::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TTurbcompform::DefineStatesAndErrors(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  // Cleared on each definition so that no index from an earlier run survives. Calc writes its
  // error only when ierror1 is 1 or more, which makes 0 mean "no equation".
  istateBeta = 0;
  ierror1 = 0;
  // An istate of 0 means that nobody has decided yet for this shaft. Either outcome stored below
  // is nonzero, a real index or -1 for a speed that is not solved, so later components on the same
  // shaft leave the decision alone.
  if (Shaft && Shaft->istate == 0) {
    // The first component of a shaft in calculation order decides whether
    // the shaft speed is a solver state.
    if (ModelOpt->ItemIndex() == 0)
      m->AddState(istateN, ShortIDstr(), "rotor speed");
    else
      istateN = -1;
    Shaft->istate = istateN;
  }
  // Beta is solved for only with map option 0; with the other options Calc keeps it at Betamapdes.
  if (MapOption() == 0) m->AddState(istateBeta, ShortIDstr(), "map beta value");
  if (!NoWErrEq->Checked()) m->AddError(ierror1, ShortIDstr(), "W-Wmap");
  return true;
}

bool TComprform::SetStateFromData() {
  if (!TTurbcompform::SetStateFromData()) return false;
  // States are kept relative to their design value: a speed of 9000 with a design speed of 10000
  // is stored as 0.9. A design speed of zero is skipped, as it would be a division by zero.
  const double ndes = FieldValue(Ndes);
  if (istateN >= 1 && OwningModelForm && ndes > 1e-14)
    OwningModelForm->StateVector()[istateN] = N / ndes;
  if (MapOption() == 0) StateFromValue(istateBeta, Betamap, FieldValue(Betamapdes));
  return true;
}

// ---- map -------------------------------------------------------------------------------------

bool TComprform::GetWcPRETAfromMap(TCalcMode, double ANcmap, double ABetamap, double& AWcmap,
                                   double& APRmap, double& AETAmap) {
  // Out3 takes beta before speed, and efficiency before pressure ratio, the reverse of this
  // method's own parameters in both cases. Swapping them would still compile, since all are
  // doubles.
  TCompressorMap* m = CompressorMap();
  if (!m) return false;
  // Tables: mass flow, efficiency, pressure ratio.
  return m->Out3(ABetamap, ANcmap, Loc(), AWcmap, AETAmap, APRmap);
}

bool TComprform::CalcSurgeMargin(bool ODmaps) {
  // Zeroed first, so a pass without a usable map reports 0 instead of the margin of an earlier
  // pass. Having no map is not a failure here, hence the return of true.
  SurgeMargin = 0;
  TCompressorMap* m = CompressorMap();
  if (MapOption() != 0 || !OwningModelForm || !ODmaps || !m) return true;
  SurgeMargin = ScaledSurgeMargin(m, Wcmap, PRmap, SFeff(iSFpr));
  return true;
}

void TComprform::SetDeterioration(TCalcMode CalcMode) {
  TTurbcompform::SetDeterioration(CalcMode);
  if (!Map) return;
  // The percentage becomes a factor around 1: -3 % gives 0.97. In a design pass, or with
  // deterioration switched off, the whole set of factors is reset, not just this one, so nothing
  // lingers from an earlier off-design pass.
  if (Deteriorated->Checked() && CalcMode > cmDesign)
    Map->SFdeter[iSFpr] = 1 + FieldValue(dPRperc) / 100;
  else
    Map->SFdeter = UnitScaleFactors;
}

void TComprform::SaveDeterioration() {
  TTurbcompform::SaveDeterioration();
  // Inverse of SetDeterioration: a factor of 0.97 is written back as -3 %.
  if (Map) dPRperc->SetValue((Map->SFdeter[iSFpr] - 1) * 100);
}

double TComprform::GetdPRperc() const {
  return const_cast<TComprform*>(this)->GetMapModPercentage(Map.get(), iSFpr, dPRperc);
}

void TComprform::SetdPRperc(double v) {
  dPRperc->SetValue_inside_MinMax(v);
}

// ---- calculation ------------------------------------------------------------------------------

bool TComprform::UsesReynoldsIndex() {
  // The off-design efficiency takes the map's Reynolds factor; with one
  // factor over the whole range the index changes nothing.
  return !Map || Map->ReynoldsFactorVaries();
}

bool TComprform::Calc(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  const int32_t mapOpt = MapOption();
  // Without a map there is nothing to find an off-design point with, so only the design pass may
  // go on. The refusal comes before the base calculation, so no result has been changed yet.
  if (mapOpt == 2 && Mode > cmDesign) {
    CompMessageDlg("\"No map\" option selected in " + Loc() + "\r\n" + "!" +
                       "Running model in Steady State, -Series or Transient" + "\r\n" +
                       "is prohibited!",
                   mtError, {mbOK, mbHelp}, 0);
    return false;
  }
  if (!TTurbcompform::Calc(Mode)) return false;
  const std::string& loc = Loc();
  const double acc = Acrcy();
  const double ndes = FieldValue(Ndes);
  const bool odMaps = m->NeedODmaps();
  const bool mapUsed = mapOpt == 0 || mapOpt == 1;

  // Has to come before N is first read below. A design pass then overwrites N with the design
  // speed.
  SetRotorSpeedFromOption();

  const double rscf = In1.RotorspeedCorrectionFactor;
  if (Mode == cmDesign) {
    N = ndes;
    // The shaft turns at the component speed divided by the gear ratio: 10000 with a ratio of 2
    // gives 5000.
    if (Shaft) Shaft->Nt = ndes / GearRatio;
    Ncmap = FieldValue(Ncmapdes);
    // With a design speed of 10000, Ncmapdes 1 and a correction factor of 1, the factor is 10000;
    // an off-design speed of 9000 then reads the map at 0.9. It stays 1 when the model needs no
    // maps.
    SF()[iSFnc] = odMaps ? ndes / (Ncmap * rscf) : 1.0;
  } else {
    Ncmap = N / (SF()[iSFnc] * rscf);
  }
  Nc = N / rscf;
  // Stored in the design pass only, because off-design passes divide by it for Ncperc. At the
  // design point Ncperc is therefore 100.
  if (Mode == cmDesign) Ncdes = Nc;
  Ncperc = 100 * Nc / Ncdes;
  Nperc = FieldValue(Npercdes) * N / ndes;
  // Converts revolutions per minute to radians per second: 3000 becomes about 314.16.
  Omega = N * std::numbers::pi / 30;

  const double betades = FieldValue(Betamapdes);
  Betamap = mapOpt == 0 ? ValueFromState(istateBeta, betades) : betades;

  if (mapUsed && odMaps) {
    if (!GetWcPRETAfromMap(Mode, Ncmap, Betamap, Wcmap, PRmap, ETAmap)) return false;
    // Written as a negated comparison so that a NaN from the map also becomes 0, not just a
    // negative efficiency.
    if (NoNegativeMapEtaCheckFld->Checked() && !(ETAmap >= 0)) ETAmap = 0;
  }

  const double prdes = FieldValue(PRdesFld);
  if (Mode == cmDesign) {
    if (mapUsed && odMaps) {
      Wcmapdes = Wcmap;
      PRmapdes = PRmap;
      Etamapdes = ETAmap;
      // The three map values become divisors, so a value too close to zero stops the design pass
      // with a message naming the factor. The negated tests catch NaN as well.
      if (!(std::fabs(PRmapdes - 1) > 1e-15))
        return RefuseMapScaleFactor("SFpr", "PR - 1", Ncmap, Betamap);
      if (!(std::fabs(Wcmapdes) > 1e-15))
        return RefuseMapScaleFactor("SFwc", "corrected flow", Ncmap, Betamap);
      if (!(std::fabs(Etamapdes) > 1e-15))
        return RefuseMapScaleFactor("SFeta", "efficiency", Ncmap, Betamap);
      // Scales the rise above 1, so a map value of 1 always stays 1. With a design ratio of 6.92
      // and a map value of 5 the factor is 5.92 / 4 = 1.48, and without deterioration a later map
      // reading of 3 gives 1.48 * 2 + 1 = 3.96.
      SF()[iSFpr] = (prdes - 1) / (PRmapdes - 1);
      SF()[iSFwc] = In1des.Wc / Wcmapdes;
      Map->MapScaled = true;
    } else {
      // With no map in play the design values stand in for the map readings and the factors are 1,
      // so the common formulas below need no special case.
      PRmap = prdes;
      Wcmap = In1.Wc;
      ETAmap = FieldValue(ETAdes);
      PRmapdes = PRmap;
      Wcmapdes = Wcmap;
      Etamapdes = ETAmap;
      SF()[iSFpr] = 1;
      SF()[iSFwc] = 1;
      // Marks the map as unscaled, for the check that off-design passes make before they rely on
      // the scale factors.
      Map->MapScaled = false;
    }
  } else if (mapUsed) {
    Map->CheckandAbortIfNotLoadedandScaled();
  }

  // Must come after the scale factors are set and before SFeff is first read below.
  SetDeterioration(Mode);
  if (!SetVariableGeom(Mode)) return false;

  PR = SFeff(iSFpr) * (PRmap - 1) + 1;
  // Keeps the ratio positive, also when it came out as NaN, before it enters the compression
  // calculation.
  if (!(PR >= 1e-14)) PR = 1e-14;
  Wcompc = SFeff(iSFwc) * Wcmap;

  const bool polyDes = Mode == cmDesign && PolytropicCheckFld->Checked();
  // One entry is filled in as the given efficiency, polyDes says which, and both are read back
  // after CalcCompression.
  TEfficiencies eta{0, 0};
  if (Mode == cmDesign) {
    if (polyDes)
      eta.Polytropic = FieldValue(ETAdes);
    else
      eta.Isentropic = FieldValue(ETAdes);
  } else {
    eta.Isentropic = SFeff(iSFeta) * Map->ReynoldsFactor(In1.RNIrel) * ETAmap;
  }

  if (!CalcSurgeMargin(odMaps)) return false;

  if (!CalcCompression(In1, polyDes, loc, {.PR = PR, .Acc = acc}, eta, Out1)) return false;
  ETA = eta.Isentropic;
  ETApoly = eta.Polytropic;
  if (Mode == cmDesign) {
    // Repeated here because without a map Etamapdes is the entered design efficiency, which the
    // test further up does not cover.
    if (!(std::fabs(Etamapdes) > 1e-15))
      return RefuseMapScaleFactor("SFeta", "efficiency", Ncmap, Betamap);
    // Set only after the compression, since a polytropic input has to be turned into its
    // isentropic value first. Off-design efficiency is isentropic, so the factor must be too:
    // 0.825 against a map value of 0.8 gives 1.03125.
    SF()[iSFeta] = ETA / Etamapdes;
  }

  // Turns corrected flow back into actual flow. The map covers the gas only, so liquid carried by
  // the inlet is added for the total.
  Wcompgas = Wcompc / In1.FlowCorrectionFactor;
  Wcomp = Wcompgas + In1.Wliquid;
  dH = Out1.H - In1.H;
  Out1.W = Wcomp;
  Out1.Wgas = Wcompgas;
  Out1.A = Mode == cmDesign ? FieldValue(Aexit1) : Aexit1des;
  dHWadiab = Wcomp * dH;

  {
    std::string msg;
    int help = 0;
    if (!SetEquilibrium(loc,
                        {.Mode = Mode,
                         .Option = ExitStaticOption(),
                         .SpecValue = FieldValue(Aexit1),
                         .Acc = acc},
                        Out1, true, msg, help)) {
      m->LogErrorMessage(msg, help, false);
      return false;
    }
  }

  // The bleed calculation needs the enthalpy and pressure rise of the full compression, so both
  // are settled first. The work and flow of the bleeds are then taken off the totals.
  dPt = Out1.Pt - In1.Pt;
  if (!CalcBleedFlows(Mode, dH, dPt, ETApoly)) return false;
  dHWadiab -= dWHbleed;
  Out1.W -= Wtotbleed;
  Out1.Wgas -= Wtotbleed;

  if (In1des.Wgas < 1e-14) throw Exception("Design mass flow 0");
  // Relative to the design flow: 100 arriving, 98 by the map and a design flow of 100 give 0.02.
  // It compares the flow before bleeds are taken off.
  Werror = (In1.Wgas - Wcompgas) / In1des.Wgas;
  if (Mode > cmDesign && ierror1 >= 1) m->ErrorVector()[ierror1] = Werror;

  // Heat
  bool heated = false;
  if (!CalcFlow1HeatInput(Mode, heated)) return false;
  if (heated && !CorrectCompression_with_Q(Qtotal)) return false;

  if (Voldyn->Checked()) {
    // The volume receives what is left after the bleeds. Its specific inlet enthalpy is the
    // inlet's enthalpy flow less the bleeds' share, divided by that remaining flow.
    Winvoldyn = Wcomp - Wtotbleed;
    RHinvoldyn = (CompositionDeltaH298(In1.Composition, In1.Tt) * Wcomp - WRHbleed) / Winvoldyn;
    double mdot = 0;
    if (!CalcVdynamics(Mode, VoldynTFnr1, VoldynTFnr2,
                       {.Vol = FieldValue(Volume),
                        .Qin = dHWadiab + Qtotal,
                        .Tin = In1.Tt,
                        .RHin = RHinvoldyn,
                        .Pin = In1.Pt,
                        .Win = Winvoldyn,
                        .FARin = In1.FARat,
                        .Pout = Out1.Pt,
                        .FARout = Out1.FARat},
                       In1.Composition, Out1.Composition, Out1.Tt, Out1.H, Out1.W, mdot, false))
      return false;
    Mdot = mdot;
    Estored = VdynEstored;
  }

  // Differences are taken again because the heat correction may have changed Out1 since the
  // compression.
  dTt = Out1.Tt - In1.Tt;
  dH = Out1.H - In1.H;
  TR = Out1.Tt / In1.Tt;
  // Torque is power over angular speed; a shaft at rest gives 0 instead of a division by zero.
  TQshaft = N >= 1e-14 ? dHWadiab / (std::numbers::pi * N / 30) : 0.0;
  if (Mode == cmDesign) dHWadiab_des = dHWadiab;

  // Stays last, when bleed and heat corrections to dHWadiab are complete.
  BookPowerOnShaft();
  return true;
}

bool TComprform::CorrectCompression_with_Q(double Q) {
  const double hout = CompositionHsens(Out1.Composition, Out1.Tt);
  const double hin = CompositionHsens(In1.Composition, In1.Tt);
  // Extra work caused by the heat. With a fraction of 0.5, sensible enthalpies of 600 out and 300
  // in, Q of 10 and an efficiency of 0.8 it is 0.5 * 1 * 10 / 0.8 = 6.25. A fraction of 0 leaves
  // the work unchanged, and the heat only warms the outflow.
  dHWht = FieldValue(HXratioNumFld) * (hout / hin - 1) * Q / ETA;
  dHWadiab += dHWht;
  // Energy balance over the component: heat, inflow and work less what the bleeds carry off,
  // spread over the outflow. Out1.W must already be without the bleeds, and dHWadiab must already
  // hold the extra work.
  Out1.H = (Q + Wcomp * In1.H - WHbleed + dHWadiab) / Out1.W;
  return GetT(Out1.Composition, Out1.Tt, Loc(), {.H = Out1.H, .Acc = Acrcy()});
}

// ---- outputs and report -----------------------------------------------------------------------

void TComprform::AddMeasurementsAndConditions() {
  TTurbcompform::AddMeasurementsAndConditions();
  if (!Map || !Conditions) return;
  const TUnitSystem us = CompUnitSystem();
  auto cond = [&](const char* Name, int32_t Index) {
    Conditions->AddObject(Name, new TParameter(Name, Map->SFdeter[Index], ptFraction, us, "", ""));
  };
  cond("Eta_is", iSFeta);
  cond("Wc", iSFwc);
  cond("PR", iSFpr);
}

void TComprform::OutputDataTo(TOutputTarget T) {
  TTurbcompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  if (Obetamap->Checked())
    m->AddToOutput(this, T, OutputName(T, "Betamap", OutputParID(T)), Betamap, ptFraction, us);
  if (Osm->Checked())
    m->AddToOutput(this, T, CompName->Text(), "SM", OutputParID(T), SurgeMargin, ptPercent, us);
  // Reports the effective percentage from GetdPRperc, which can depend on the map and not just on
  // the input field.
  if (Odeterioration->Checked())
    m->AddToOutput(this, T, CompName->Text(), "dPR_det", RatioStr1, GetdPRperc(), ptPercent, us);
}

void TComprform::DesignDataToLines(TStrings* Lines) {
  TTurbcompform::DesignDataToLines(Lines);
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsDesign);
}

void TComprform::DeteriorationDataToLines(TStrings* Lines) {
  TTurbcompform::DeteriorationDataToLines(Lines);
  if (Deteriorated->Checked()) TEditToLines(Lines, "Delta Pressure Ratio", "dPR [%]", dPRperc);
}

void TComprform::FormDataToLines(TStrings* Lines) {
  TTurbcompform::FormDataToLines(Lines);
  // Row 0 holds the titles. A single row whose type is none counts as no bleeds, and the section
  // is then left out.
  const int32_t rows = BleedsGrid->RowCount() - 1;
  const bool hasBleed =
      rows > 1 || (rows == 1 && BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, 1))) != btNone);
  if (!hasBleed) return;
  Lines->Add(" ");
  Lines->Add("Compressor Bleed flows:");
  Lines->Add(RuleLine('-'));
  TColIndexSet cols;
  for (int32_t c = 0; c < BleedsGrid->ColCount(); ++c)
    cols.insert(c);
  // Collected in a separate list first, so that each line can be indented as it is copied to the
  // report.
  TStringList rowsText;
  BleedsGrid->AddToLines(&rowsText, cols, "   ", 25, false);
  for (int32_t i = 0; i < rowsText.Count(); ++i)
    Lines->Add("   " + rowsText[i]);
}

void TComprform::StateErrorInfoToLines(TStrings* Lines) {
  TTurbcompform::StateErrorInfoToLines(Lines);
  // The last value of each row tells whether the entry is in use; the beta and flow error
  // conditions mirror those in DefineStatesAndErrors and should change with them.
  StateErrorTableToLines(Lines,
                         {{"State 1", istateN, "rotor speed", istateN >= 1},
                          {"State 2", istateBeta, "map beta value", MapOption() == 0},
                          {"Error 1", ierror1, "mass flow - map mass flow", !NoWErrEq->Checked()}},
                         " ");
}

void TComprform::InitializeMapControls() {
  TTurbcompform::InitializeMapControls();
  // With any map option but 0 there is no beta state to pair with the flow error, so the note is
  // shown.
  WerrorNoteLabel->SetVisible(MapOption() != 0);
}
