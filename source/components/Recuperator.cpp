// The recuperator (see Recuperator.h).
#include "source/components/Recuperator.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"
#include "vcl/FormBuilder.h"
#include "source/framework/GridGraphService.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"

ZOL_REGISTER_CLASS(THXForm, THeatExchangerform)
ZOL_REGISTER_CLASS(THXrecupDynForm, THXForm)

namespace {

// Builds the two-column table by hand because it is declared as ikCustom. It sits in CustomGB, so
// that box must exist first, and the constructor relies on CustomEffGrid being set when it
// attaches the pop-up menu.
void MakeCustomEffGrid(TFieldForm& F) {
  auto& d = static_cast<THXForm&>(F);
  auto* g = zolctl::Make<TNumGrid>(&d, d.CustomGB, "CustomEffGrid");
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(2);
  g->SetRowCount(2);
  g->Columns()->Items(0)->Title()->SetCaption("W/Vol");
  g->Columns()->Items(1)->Title()->SetCaption("Effectiveness");
  g->Columns()->Items(0)->SetParType(ptNone);
  g->Columns()->Items(1)->SetParType(ptRatio);
  g->EndUpdate();
  g->ResetTitles();
  d.CustomEffGrid = g;
}

} // namespace

const TInputDecl THXForm::Inputs[] = {
    {ZOL_INPUT(THXForm, HXParameterGB), .Label = "Effectiveness relation", .Parent = "General"},
    {ZOL_INPUT(THXForm, TechFactNumFld), .Label = "Technology factor",
     .Hint = "Any number between 0 and 1, where\r\n0=Old Technology, 1=New Technology",
     .ParType = ptFraction, .Max = 1, .Tag = 4, .Parent = "HXParameterGB", .Prop = "_TechFactor"},
    {ZOL_INPUT(THXForm, HXVolumeNumFld), .Label = "HX Volume", .ParType = ptVolume, .Tag = 4,
     .Parent = "HXParameterGB", .Prop = "_HXVolume"},
    {ZOL_INPUT(THXForm, HXTypeRG), .Label = "Recuperator surface type", .Tag = 4,
     .Parent = "HXParameterGB", .Items = "Primary\nSecondary"},
    {ZOL_INPUT(THXForm, CustomGB), .Label = "Custom effectiveness (ascending [0..1])",
     .Parent = "HXParameterGB"},
    {ZOL_INPUT(THXForm, VarTypeRGB), .Label = "Variable", .Tag = 4, .Parent = "CustomGB",
     .Items = "W/Vol    (Massflow/HX Volume)\nRc           (Wc*Cpc/Wh*Cph)"},
    {.ID = "CustomEffGrid", .Kind = ikCustom, .Make = MakeCustomEffGrid},
    {ZOL_INPUT(THXForm, CustomGraphButton), .Label = "&Show graph", .Parent = "CustomGB"},
};
ZOL_DECLARED_INPUTS_OF(THXForm)

ZOL_DECLARED_PROPERTY_TABLE(THXForm, THeatExchangerform)

THXForm::THXForm(TComponent* AOwner) : THeatExchangerform(AOwner) {
  SetName("HXForm");
  SetCaption("Heat Exchanger / Recuperator");
  SetHelpContext(41650);
  CompName->SetText("Recuperator");
  ID->SetText("rec");
  // These two entries must land at indexes 2 and 3, behind two options already in the list:
  // CalcEff, InitializeControlStates and the report all test for those numbers. Another entry
  // ahead of them would shift the meaning of every test.
  ModelOpt->Items()->Add("Default effectiveness relation");
  ModelOpt->Items()->Add("Custom effectiveness relation");
  BuildInputs(DeclaredInputs());
  // Changing the table variable alters which fields are enabled and the unit of the first column,
  // hence the full refresh, but only while the form is visible.
  auto refresh = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  VarTypeRGB->OnClick = refresh;
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  auto item = [this](const char* Name, const char* Caption, bool (THXForm::*Command)()) {
    auto* i = new TMenuItem(this);
    i->SetName(Name);
    i->SetCaption(Caption);
    i->OnClick = [this, Command](TObject*) { (this->*Command)(); };
    PopupMenu1->Items()->Add(i);
    return i;
  };
  PasteFromClipboard1 =
      item("PasteFromClipboard1", "&Paste from clipboard", &THXForm::PasteFromClipboard1Click);
  CopyToClipboard1 =
      item("CopyToClipboard1", "&Copy to clipboard", &THXForm::CopyToClipboard1Click);
  CustomEffGrid->SetPopupMenu(PopupMenu1);
  CustomGraphButton->OnClick = [this](TObject*) { CustomGraphButtonClick(); };
}

// Runs the THXForm constructor first and then replaces the name, caption and help context; the
// inputs, states and calculation are inherited unchanged.
THXrecupDynForm::THXrecupDynForm(TComponent* AOwner) : THXForm(AOwner) {
  SetName("HXrecupDynForm");
  SetCaption("Heat Exchanger/Recuperator with volume and heat sink dynamics");
  SetHelpContext(106000);
}

void THXForm::FormCreate(TObject* Sender) {
  THeatExchangerform::FormCreate(Sender);
  Two_separate_flows = true;
}

// Two straight lines in W/V, for old and new technology, with TechFactor interpolating between
// them. For surface 0 at W/V = 10 and TechFactor = 0.5 the lines give 0.88514 and 0.912308, so the
// result is 0.898724. Any surface other than 1 uses the primary lines.
double THXForm::DefaultEffectiveness(int32_t Surface, double WperV, double TechFactor) {
  double e0, e1;
  if (Surface == 1) {
    e0 = 0.86 - 0.0066667 * WperV;
    e1 = 0.929412 - 0.0064706 * WperV;
  } else {
    e0 = 0.93074 - 0.00456 * WperV;
    e1 = 0.958462 - 0.0046154 * WperV;
  }
  return e0 + TechFactor * (e1 - e0);
}

bool THXForm::CalcEff(TCalcMode aMode) {
  const int32_t opt = ModelOpt->ItemIndex();
  // The check follows the field's enabled state: InitializeControlStates leaves the volume
  // disabled for a table over Rc, which never divides by it. For the W/V relations a zero volume
  // must stop here, before the divisions below.
  if ((opt == 2 || opt == 3) && HXVolumeNumFld->Enabled() && Val(HXVolumeNumFld) < 1e-14) {
    CompMessageDlg("Heat exchanger volume\r\ncannot be " + HXVolumeNumFld->Text(), mtError,
                   TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (!THeatExchangerform::CalcEff(aMode)) return false;
  if (opt != 2 && opt != 3) return true;
  const double V = Val(HXVolumeNumFld);
  if (opt == 2) {
    EffMap = DefaultEffectiveness(HXTypeRG->ItemIndex(), In1.W / V, Val(TechFactNumFld));
  } else {
    const double x = VarTypeRGB->ItemIndex() == 0 ? In1.W / V : Rc;
    int32_t row2 = 0;
    double f = 0;
    // The first column is searched for x, giving a row and a fraction, and the same pair then
    // reads the effectiveness from the second column. If no usable row is found the calculation
    // fails instead of going on with an old EffMap.
    if (!CustomEffGrid->GetInterpPars(0, true, x, row2, f) || row2 < 1) return false;
    if (!CustomEffGrid->GetInterpVal(1, row2, f, EffMap)) return false;
  }
  // The design point fixes the scale factor and off-design applies it, so a design calculation has
  // to come first. With EffDes = 0.85 and a relation value of 0.90 the factor is 0.9444; a later
  // value of 0.92 then gives Eff = 0.869. A relation value near zero sets the factor to 1 to avoid
  // the division.
  if (aMode == cmDesign) {
    Eff = EffDes;
    SetSFeffness(std::fabs(EffMap) > 1e-14 ? EffDes / EffMap : 1);
  } else {
    Eff = GetSFeffness() * EffMap;
  }
  return true;
}

// ---- the calculation ---------------------------------------------------------------------

bool THXForm::CalcInit() {
  // The base initialisation runs once and is repeated only after ResetComp clears the flag; a
  // failed attempt leaves it cleared, so the next call tries again.
  if (!Initialized) {
    if (!THeatExchangerform::CalcInit()) return false;
    Initialized = true;
  }
  // Zeroed on every call, outside the Initialized test. Calc uses these flows as error scales only
  // when they are above zero.
  In1des.W = 0;
  In2des.W = 0;
  return true;
}

void THXForm::ResetComp() {
  THeatExchangerform::ResetComp();
  // Index 0 means not registered: every use of istate2 and ierror2 tests for at least 1 before
  // touching the model's vectors.
  istate2 = ierror2 = 0;
  Initialized = false;
}

// Has to run before each new pass. With the flags still set, Calc would skip both flows and keep
// the exits of the previous pass.
void THXForm::CalculationReset() {
  THeatExchangerform::CalculationReset();
  Out1Defined = Out2Defined = false;
}

bool THXForm::DefineStatesAndErrors(TCalcMode Mode) {
  // Listed once per flow: the second visit of a definition finds the states
  // registered. (The indexes of an earlier definition tell nothing: a new
  // definition of the model's states does not reset the components.)
  TCalcContext* m = OwningModelForm;
  if (m && m->StateRegisteredAs(istate1, ShortIDstr(), "Q1")) return true;
  // Calls the TGasioductform version directly, not the one of THeatExchangerform; the heat-flow
  // pairs are then added here, Q1 through AddQ1StateAndError and Q2 by hand.
  if (!TGasioductform::DefineStatesAndErrors(Mode)) return false;
  AddQ1StateAndError();
  if (m) {
    m->AddState(istate2, ShortIDstr(), "Q2");
    m->AddError(ierror2, ShortIDstr(), "Q2-Qstate2");
  }
  return true;
}

bool THXForm::SetStateFromData() {
  if (!THeatExchangerform::SetStateFromData()) return false;
  // The inverse of the conversion in Calc, so the two formulas must be changed together. With
  // Qdesinit and Qdescalc both 200 kW, a Qstate2 of 210 kW is stored as 1.05, which Calc turns
  // back into 210 kW. Without an initial design heat flow the state is left as it was.
  if (istate2 >= 1 && OwningModelForm && std::fabs(Qdesinit) > 1e-14)
    OwningModelForm->StateVector()[istate2] = (Qstate2 - Qdescalc) / Qdesinit + 1;
  return true;
}

// Uses the heat flow of the state, not a computed flux, because the flux depends on both flows and
// the first one has to be finished before the second is known.
bool THXForm::CalcRecupFlow(TCalcMode Mode, int32_t Flow) {
  return CalcFlowOf(Mode, Flow, Flow == 2 ? Qstate2 : Qstate1);
}

// May be entered twice in a pass. Each visit handles whichever flows have their upstream component
// done and are not yet marked; if both are ready at once, one visit does everything.
bool THXForm::Calc(TCalcMode Mode) {
  if (!THeatExchangerform::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  // In a design calculation, or with no registered state, there is no solver value to read, so the
  // design heat flow is used directly.
  if (Mode == cmDesign || istate2 < 1 || !m)
    Qstate2 = Qdescalc;
  else
    Qstate2 = (m->StateVector()[istate2] - 1) * Qdesinit + Qdescalc;
  if (UpstreamDone(1) && !Out1Defined) {
    if (!CalcRecupFlow(Mode, 1)) return false;
    Out1Defined = true;
  }
  if (UpstreamDone(2) && !Out2Defined) {
    if (!CalcRecupFlow(Mode, 2)) return false;
    Out2Defined = true;
  }
  // Success with only one exit made: the heat fluxes, errors, exit equilibrium and differences
  // below need both inlets, and CalcEnd holds back in the same way.
  if (!Out1Defined || !Out2Defined) return true; // the other flow follows
  In1.Cp = GetCp(In1.Composition, In1.Tt);
  In2.Cp = GetCp(In2.Composition, In2.Tt);
  // The exits took the heat of the states, which converge to Q1 and Q2 with
  // the wall's share of a transient in them: the heat-flux step's own
  // correction of the exits for that share would take it a second time (and
  // lose it), so the exits stay as the flows made them.
  const TGasconditions exit1 = Out1, exit2 = Out2;
  if (!CalcHeatFluxes(Mode, HeatX_internal->Checked(), Val(AeffhxFld), Val(FChxratiodesFld),
                      Val(MhxwallFld), Val(CphxwallFld), Val(DwallhxFld), Val(KhxwallFld),
                      Val(TauFactorFld)))
    return false;
  Out1 = exit1;
  Out2 = exit2;
  // Each error is the state's heat flow minus the computed one, so it vanishes when the two agree.
  // Scaled by Qdescalc, 210 kW against 200 kW with a design value of 200 kW gives 0.05. When
  // Qdescalc is practically zero, design mass flow times 500000 takes its place, and a flow
  // without design mass flow leaves its error unwritten.
  if (Mode > cmDesign && m) {
    if (std::fabs(Qdescalc) < 1e-14) {
      if (ierror1 >= 1 && In1des.W > 0)
        m->ErrorVector()[ierror1] = (Qstate1 - Q1) / (500000 * In1des.W);
      if (ierror2 >= 1 && In2des.W > 0)
        m->ErrorVector()[ierror2] = (Qstate2 - Q2) / (500000 * In2des.W);
    } else {
      if (ierror1 >= 1) m->ErrorVector()[ierror1] = (Qstate1 - Q1) / Qdescalc;
      if (ierror2 >= 1) m->ErrorVector()[ierror2] = (Qstate2 - Q2) / Qdescalc;
    }
  }
  const std::string& loc = PassIDstr();
  // When the model continues on error no message is shown, but a failure is still logged and still
  // ends the calculation with False.
  const bool show = !(m && m->ContinueOnError());
  TNumFld* areas[] = {Aexit1, Aexit2};
  TGasconditions* exits[] = {&Out1, &Out2};
  // Must follow the restoring of Out1 and Out2, so that the equilibrium at each exit area belongs
  // to the exits that are kept.
  for (int i = 0; i < 2; ++i) {
    std::string msg;
    int help = 0;
    if (!SetEquilibrium(loc,
                        {.Mode = Mode,
                         .Option = ExitStaticOption(),
                         .SpecValue = Val(areas[i]),
                         .Acc = Acrcy()},
                        *exits[i], show, msg, help)) {
      ErrorWarningText = msg;
      ErrorWarningHelpContext = help;
      if (m) m->LogErrorMessage(msg, help, false);
      return false;
    }
  }
  dTt = Out1.Tt - In1.Tt;
  dPt = Out1.Pt - In1.Pt;
  dH = Out1.H - In1.H;
  dTt2 = Out2.Tt - In2.Tt;
  dPt2 = Out2.Pt - In2.Pt;
  dH2 = Out2.H - In2.H;
  PR = In1.Pt > 0 ? Out1.Pt / In1.Pt : 0;
  PR2 = In2.Pt > 0 ? Out2.Pt / In2.Pt : 0;
  TR = In1.Tt > 0 ? Out1.Tt / In1.Tt : 0;
  TR2 = In2.Tt > 0 ? Out2.Tt / In2.Tt : 0;
  return true;
}

// After the first visit one exit is still undefined, so the base's closing step waits and True
// lets the pass continue.
bool THXForm::CalcEnd(TCalcMode Mode) {
  if (!Out1Defined || !Out2Defined) return true;
  return THeatExchangerform::CalcEnd(Mode);
}

bool THXForm::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!THeatExchangerform::CalcAdditionalOutput(Mode, Converged)) return false;
  dS2 = GetS(Out2.Composition, {.T = Out2.Tt, .P = Out2.Pt}) -
        GetS(In2.Composition, {.T = In2.Tt, .P = In2.Pt});
  return true;
}

void THXForm::AfterLoad() {
  THeatExchangerform::AfterLoad();
  const int32_t o = ModelOpt->ItemIndex();
  // Valid options are 0 to 3; any other index, such as -1 for no selection, falls back to 1.
  if (o < 0 || o > 3) ModelOpt->SetItemIndex(1);
}

// ---- form --------------------------------------------------------------------------------

void THXForm::CustomEffGridColumns0UnitSystemChange() {
  auto* c = CustomEffGrid->Columns()->Items(0);
  if (VarTypeRGB->ItemIndex() == 0) {
    const bool imperial = CompUnitSystem() == usImperial;
    c->Title()->SetCaption("W/Vol");
    c->SetParType(ptNone);
    c->SetCustomUnitStr(imperial ? "[lb/ft³s]" : "[kg/m³s]");
    // One lb/ft³ is 16.018 kg/m³ and the second is common to both units, so 2 lb/ft³s corresponds
    // to 32.04 kg/m³s. The Rc column is a ratio and keeps scale 1.
    c->SetCustomScale(imperial ? 16.0184633739 : 1);
  } else {
    c->Title()->SetCaption("Wc*Cpc/Wh*Cph");
    c->SetParType(ptRatio);
    c->SetCustomUnitStr("");
    c->SetCustomScale(1);
  }
}

void THXForm::SetUnits() {
  THeatExchangerform::SetUnits();
  CustomEffGridColumns0UnitSystemChange();
}

// More than appearance: CalcEff and GeneralDataToLines read the enabled states set here, so a
// change to these conditions also changes the volume check and the report.
void THXForm::InitializeControlStates() {
  THeatExchangerform::InitializeControlStates();
  const int32_t opt = ModelOpt->ItemIndex();
  const int32_t des = QdesspecRGrpFld->ItemIndex();
  Qdes->SetEnabled(des == 0 || des == 3);
  EffNumFld->SetEnabled(opt == 0);
  HXParameterGB->SetEnabled(opt > 1);
  TechFactNumFld->SetEnabled(opt == 2);
  HXTypeRG->SetEnabled(opt == 2);
  CustomGB->SetEnabled(opt == 3);
  VarTypeRGB->SetEnabled(opt == 3);
  CustomEffGrid->SetEnabled(opt == 3);
  CustomGraphButton->SetEnabled(opt == 3);
  // The volume matters only where W/V is formed: in the default relation, and in the custom table
  // when its variable is the first choice.
  HXVolumeNumFld->SetEnabled(opt == 2 || (opt == 3 && VarTypeRGB->ItemIndex() == 0));
  CustomEffGridColumns0UnitSystemChange();
}

bool THXForm::PasteFromClipboard1Click() {
  return CustomEffGrid->PasteFromClipboard();
}

bool THXForm::CopyToClipboard1Click() {
  return CustomEffGrid->CopyToClipboard();
}

bool THXForm::CustomGraphButtonClick() {
  return ShowGridGraph(ggkHXEffectiveness, this, CustomEffGrid);
}

// ---- report --------------------------------------------------------------------------------

void THXForm::GeneralDataToLines(TStrings* Lines) {
  THeatExchangerform::GeneralDataToLines(Lines);
  const int32_t opt = ModelOpt->ItemIndex();
  if (opt != 2 && opt != 3) return;
  Lines->Add(ModelOpt->Items()->Get(opt));
  // The enabled state picks the lines: a custom table over Rc prints no volume, and technology
  // factor and surface type appear for the default relation only.
  if (HXVolumeNumFld->Enabled()) TEditToLines(Lines, "HX Volume", "Volhx", HXVolumeNumFld);
  if (TechFactNumFld->Enabled())
    TEditToLines(Lines, "Technology factor", "Fhxtech", TechFactNumFld);
  if (HXTypeRG->Enabled())
    Lines->Add("Recuperator surface type: " + HXTypeRG->Items()->Get(HXTypeRG->ItemIndex()));
  if (opt != 3) return;
  Lines->Add(RuleLine('-'));
  Lines->Add(" ");
  Lines->Add("Custom effectiveness tabel:");
  Lines->Add(RuleLine('-'));
  CustomEffGrid->AddToLines(Lines, {0, 1}, "   ", 25, false);
  Lines->Add(RuleLine('-'));
}

void THXForm::MapDataToLines(TStrings* Lines) {
  THeatExchangerform::MapDataToLines(Lines);
  Lines->Add(RuleLine('-'));
}

void THXForm::StateErrorInfoToLines(TStrings* Lines) {
  THeatExchangerform::StateErrorInfoToLines(Lines);
  StateErrorTableToLines(Lines,
                         {{"State 1", istate1, "Heat flux Q1"},
                          {"State 2", istate2, "Heat flux Q2"},
                          {"Error 1", ierror1, "Q1 - Qstate1"},
                          {"Error 2", ierror2, "Q2 - Qstate2"}},
                         " ");
}
