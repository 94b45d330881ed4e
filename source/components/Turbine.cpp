/*
 * Calculates a turbine at its design point and off design. Calc sets the speed, reads the map or a
 * nozzle flow, mixes in the vane cooling, expands the gas, adds the rotor cooling and heat, and
 * then settles the power with the shaft. A design pass also matches the pressure ratio to the
 * wanted power and fixes the scale factors and the effective area that off-design passes read.
 * DefineStatesAndErrors registers the solver's unknowns and equations, which Calc reads and fills
 * by index. The Shaft object carries speed and absorbed power between the components on it, so the
 * order of calculation matters.
 */
#include "source/components/Turbine.h"

#include <cmath>
#include <numbers>

#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/components/Inlet.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"
#include "vcl/Numerics.h"

ZOL_REGISTER_CLASS(TTurbin, TTurbcompform)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kHelpNoConvergence = 81401;

// A cooling-flow grid with one row, columns of these titles and units.
TNumGrid* CoolingGrid(TFieldForm& Form, TGroupBox* Parent, const char* Name,
                      std::initializer_list<std::pair<const char*, TParType>> Cols) {
  auto* g = new TNumGrid(&Form);
  g->SetName(Name);
  g->SetParent(Parent);
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(static_cast<int32_t>(Cols.size()));
  // Two rows are the title row 0 and one data row 1, which is why the cell code below addresses
  // row 1.
  g->SetRowCount(2);
  int c = 0;
  for (const auto& [title, pt] : Cols) {
    g->Columns()->Items(c)->Title()->SetCaption(title);
    g->Columns()->Items(c)->SetParType(pt);
    g->Columns()->Items(c)->SetMin(0);
    // The upper limit lies close to the largest double, so in practice just the lower limit of 0
    // has an effect.
    g->Columns()->Items(c)->SetMax(1.7e308);
    ++c;
  }
  g->EndUpdate();
  g->ResetTitles();
  return g;
}

void MakeNGVCoolingFlowGrid(TFieldForm& Form) {
  // The cast holds because this maker is listed in the inputs of TTurbin alone. The group box must
  // exist by now to be the parent, so its entry stands before the grid's in that table.
  auto& t = static_cast<TTurbin&>(Form);
  t.NGVCoolingFlowGrid = CoolingGrid(Form, t.NGVCoolingGBox, "NGVCoolingFlowGrid",
                                     {{".", ptCount},
                                      {"Bleed flow nr", ptCount},
                                      {"Frac. for cool.", ptFraction},
                                      {"Frac. Eff. T.flow", ptFraction}});
  t.NGVCoolingFlowGrid->SetCells(ncNr, 1, "1");
}

void MakeCoolingFlowsGrid(TFieldForm& Form) {
  auto& t = static_cast<TTurbin&>(Form);
  t.CoolingFlowsGrid = CoolingGrid(Form, t.CoolingFlowsGBox, "CoolingFlowsGrid",
                                   {{"Nr", ptCount},
                                    {"Bleed\r\nflow nr", ptCount},
                                    {"Frac. for cool.", ptFraction},
                                    {"Frac. Eff. T.flow", ptFraction},
                                    {"Press. Frac.", ptFraction},
                                    {"Exit radius", ptLength}});
  t.CoolingFlowsGrid->SetCells(ccNr, 1, "1");
}

TPropInfo NGVCellProp(const char* Name, int32_t Col) {
  // Presents a grid cell of data row 1 as a named property of type Double. The column is captured
  // by value, since the two functions live on after this call has returned.
  return {Name,
          pkFloat,
          "Double",
          0,
          [Col](const TZOLcompform& f) {
            return static_cast<double>(
                static_cast<const TTurbin&>(f).NGVCoolingFlowGrid->DValues(Col, 1));
          },
          [Col](TZOLcompform& f, double v) {
            static_cast<TTurbin&>(f).NGVCoolingFlowGrid->SetDValues(Col, 1, v);
          }};
}

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TTurbin::Inputs[] = {
    {ZOL_INPUT(TTurbin, ETAm), .Label = "spool mech. efficiency", .ParType = ptRatio,
     .Default = 0.99, .Max = 1, .Parent = "General", .Prop = "_ETAmech"},
    {ZOL_INPUT(TTurbin, Ispinert), .Label = "spool inertial moment", .ParType = ptMomInertia,
     .Default = 0.7578, .Parent = "General"},
    {ZOL_INPUT(TTurbin, FreePower), .Label = "Free Power Turbine", .Parent = "General"},
    {ZOL_INPUT(TTurbin, PTO), .Label = "External load / PTO", .ParType = ptPower, .Min = -1.7e308,
     .Parent = "General", .Prop = "_PTO", .Write = pwInsideRange},
    {ZOL_INPUT(TTurbin, TQ), .Label = "External torque", .ParType = ptTorque, .Min = -1.7e308,
     .Parent = "General", .Prop = "_TQTO", .Write = pwInsideRange},
    {ZOL_INPUT(TTurbin, PTOdes), .Label = "Design External load / PTO", .ParType = ptPower,
     .Min = -1.7e308, .Tag = 11, .Parent = "Design", .Prop = "__PTOdes", .Write = pwInsideRange,
     .Report = rsDesign, .ReportText = "design External power off-take"},
    {ZOL_INPUT(TTurbin, TQdes), .Label = "Design External torque", .ParType = ptTorque,
     .Min = -1.7e308, .Tag = 11, .Parent = "Design", .Prop = "__TQTOdes", .Write = pwInsideRange,
     .Report = rsDesign, .ReportText = "design External torque load"},
    {ZOL_INPUT(TTurbin, PdelivRadioGrpFld), .Label = "Power delivered to shaft in design point",
     .Parent = "Design",
     .Items = "All required\nPart of req. pwr.\nPower\nTorque\nPR "
              "(PtOut/PtIn)\nTR (TtOut/TtIn)"},
    {ZOL_INPUT(TTurbin, PdelivNumFld), .ParType = ptRatio, .Min = -1e9, .Max = 1e9, .Tag = 11,
     .Parent = "Design", .Prop = "__PDeliveredToShaftdes", .Write = pwInsideRange},
    {ZOL_INPUT(TTurbin, CalcDesLoad), .Label = "Calculate max. Design load", .Parent = "Design"},
    {ZOL_INPUT(TTurbin, CalcDesPWR), .Label = "Power", .Parent = "Design", .Checked = true},
    {ZOL_INPUT(TTurbin, CalcDesTQ), .Label = "Torque", .Parent = "Design"},
    {ZOL_INPUT(TTurbin, CalDesLoaddprel), .Label = "exit to ambient\r\nrel. press.drop",
     .ParType = ptRatio, .Max = 0.999, .Tag = 11, .Parent = "Design", .Prop = "__CalcDesLoadDPrel",
     .Write = pwInsideRange},
    {ZOL_INPUT(TTurbin, AddPowerBalanceErrorCheckFld), .Label = "Add power balance equation",
     .Parent = "General"},
    {ZOL_INPUT(TTurbin, HXratioNumFld), .Label = "Expansion heat loss fraction", .ParType = ptRatio,
     .Default = 0.5, .Max = 1, .Parent = "GasDynTSheet"},
    {ZOL_INPUT(TTurbin, NGVexitstationID), .Parent = "Design", .Text = "41"},
    // Cooling
    {ZOL_INPUT(TTurbin, NGVCoolingGBox),
     .Label = "Nozzle Guide Vane (NGV) cooling                     (mixed "
              "before expansion in "
              "rotor)",
     .Parent = "Design"},
    {.ID = "NGVCoolingFlowGrid", .Kind = ikCustom, .Make = MakeNGVCoolingFlowGrid},
    {ZOL_INPUT(TTurbin, CoolingFlowsGBox),
     .Label = "Additional rotor/nozzle blade cooling flows          (mixing "
              "after rotor or "
              "stator)",
     .Parent = "Design"},
    {.ID = "CoolingFlowsGrid", .Kind = ikCustom, .Make = MakeCoolingFlowsGrid},
    // Outputs
    {ZOL_INPUT(TTurbin, Opwaccel), .Label = "Accel pwr", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, OSurpluspwr), .Label = "Surplus pwr", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, ONGVflowPTdata), .Label = "NGV exit Flow, P, T", .Parent = "OFlowsGBox"},
    {ZOL_INPUT(TTurbin, OHSNGVexit), .Label = "NGV", .Parent = "OHSGBox"},
    {ZOL_INPUT(TTurbin, OCpGmRhoRngvexit), .Label = "NGVexit", .Parent = "OCpGmGBox"},
    {ZOL_INPUT(TTurbin, OGCngvexit), .Label = "NGVexit", .Parent = "OGCGBox"},
    {ZOL_INPUT(TTurbin, OPTO), .Label = "PTO", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, Oetam), .Label = "ETAm", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, Omloss), .Label = "Mech.loss", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, Ouco), .Label = "U/Co", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, Ocl), .Label = "per flow", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, ORHcl), .Label = "RH", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, Owcltot), .Label = "Total Wcl", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, Ohcloutavg), .Label = "Exit avg. Hcl", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbin, OdHWcltot), .Label = "Total dHW's", .Parent = "OCompPerfGBox"},
};
ZOL_DECLARED_INPUTS_OF(TTurbin)

// The design efficiency is a field of the turbomachine base; the NGV cooling
// fractions are cells of its grid.
ZOL_DECLARED_PROPERTY_TABLE(
    TTurbin, TTurbcompform, NGVCellProp("_NGVCoolFrac", ncFrac),
    NGVCellProp("_NGVCoolFracEff", ncEffFrac),
    {"__ETAdes", pkFloat, "Double", 0,
     [](const TZOLcompform& f) {
       return static_cast<double>(static_cast<const TTurbin&>(f).ETAdes->Value());
     },
     [](TZOLcompform& f, double v) { static_cast<TTurbin&>(f).ETAdes->SetValue_inside_MinMax(v); }})

TTurbin::TTurbin(TComponent* AOwner) : TTurbcompform(AOwner) {
  SetName("Turbin");
  SetCaption("Turbine");
  SetHelpContext(41400);
  CompName->SetText("Turbine");
  ID->SetText("t");
  Ndes->SetValue(16540);
  ETAdes->SetValue(0.88);
  NoNegativeMapEtaCheckFld->SetChecked(true);
  Dtip->SetVisible(true);
  NoWErrEq->SetVisible(true);
  MapOptionsRadioGrpFld->Items()->Clear();
  MapOptionsRadioGrpFld->Items()->Add("Map");
  MapOptionsRadioGrpFld->Items()->Add("No Map (nozzle expansion calc.)");
  MapOptionsRadioGrpFld->SetItemIndex(0);
  ExtVarGeomCtrlGB->SetVisible(true);

  // The fields declared in Inputs are null before this call. The lines above set fields inherited
  // from the base; those below use the new ones, so they cannot move up.
  BuildInputs(DeclaredInputs());
  SetNGVOutputNames();
  // The NGV exit is listed before the linked exits, its text as typed.
  static const TOwnStation stations[] = {
      {.Field = OwnStationField(&TTurbin::NGVexitstationID), .Trimmed = false}};
  // OwnStations keeps a pointer to this table, so the table has to outlive the constructor. Being
  // static, it is shared by all turbines, which works because it names a member and not an object.
  static const TOwnStations own{stations, std::size(stations)};
  OwnStations = &own;
  NGVexitstationID->OnChange = [this](TObject*) { SetNGVOutputNames(); };
  // All data rows are numbered again, not just the new one, so the numbers stay 1, 2, 3 without
  // gaps wherever the row was put in.
  CoolingFlowsGrid->OnNewRow = [this](TObject*, int32_t) {
    for (int32_t r = 1; r < CoolingFlowsGrid->RowCount(); ++r)
      CoolingFlowsGrid->SetCells(ccNr, r, IntToStr(r));
  };

  for (TControl* c : {static_cast<TControl*>(CalcDesLoad), static_cast<TControl*>(FreePower)})
    if (auto* k = dynamic_cast<TCheckFld*>(c))
      k->OnClick = [this](TObject*) {
        if (Visible()) InitializeControlStates();
      };
  PdelivRadioGrpFld->OnClick = [this](TObject*) { InitializeControlStates(); };
  MakeMap();
}

void TTurbin::FormCreate(TObject* Sender) {
  TTurbcompform::FormCreate(Sender);
  MakeMap();
}

void TTurbin::MakeMap() {
  // The gas-path base forgets its map when the form is created.
  if (Map) return;
  // The map names its results mass flow and efficiency. The early return above makes repeated
  // calls harmless, which matters because both the constructor and FormCreate call this method.
  CreateTurbMap(std::make_unique<TTurbineMap>(
      mtTurbine, this, std::vector<std::string>{"Mass Flow", "Efficiency"}, "", "ZOL Turbine Map"));
}

TColor TTurbin::DefaultCompColor() {
  return RGB(255, 176, 176);
}

bool TTurbin::UseStdMap() {
  return MapOption() == 0;
}

std::array<std::string, 5> TTurbin::MapFrameFieldNames() {
  const std::string id = CompParID();
  return {"Betamap" + id, "Nc" + id, "Wcompc" + id, "Eta" + id, "PR" + id};
}

double TTurbin::AmbientPs() const {
  // Standard sea level pressure, 101325 Pa, stands in when there is no model, no ambient data or a
  // static pressure that is not above zero. The design load calculation can therefore divide and
  // compare without a further check.
  const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
  return a && a->Ps > 0 ? a->Ps : 101325.0;
}

bool TTurbin::Refuse(const std::string& Msg, int32_t HelpCtx) {
  CompMessageDlg(Msg, mtError, {mbOK, mbHelp}, HelpCtx);
  // The constant false lets a caller show the message and fail in one statement, as in return
  // Refuse(...).
  return false;
}

// ---- initialisation, states and errors ---------------------------------------------------

bool TTurbin::CalcInit() {
  if (!TTurbcompform::CalcInit()) return false;
  return CheckCoolingFlows();
}

bool TTurbin::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TTurbcompform::DefineStatesAndErrors(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m || !Shaft) return false;
  const std::string sid = ShortIDstr();
  const std::string shaft = Shaft->ID;
  const std::string id = Loc();
  m->AddState(istateBeta, sid, "map beta value");
  // Both error indices are reset before they are registered. Calc writes an error just when its
  // index is at least 1, so an equation that is switched off stays out of the error vector.
  ierror1 = -1;
  if (!NoWErrEq->Checked()) m->AddError(ierror1, sid, "W-Wmap");
  ierror2 = -1;
  const bool free = FreePower->Checked();
  const bool allRequired = PdelivRadioGrpFld->ItemIndex() == 0;
  // Turns the shaft into a free power shaft: its speed is no solver state, either on the shaft or
  // here, and its inertia is taken from this turbine.
  auto freePowerShaft = [&]() {
    Shaft->istate = -1;
    istateN = -1;
    Shaft->Iinert = FieldValue(Ispinert);
    Shaft->FreePwr = true;
  };
  switch (ModelOpt->ItemIndex()) {
  case 0:
    // The shaft's istate has three meanings here: below 0 the speed is set elsewhere, 0 means that
    // nothing has defined the shaft yet, and above 0 it is a solver state. The refusals below
    // follow from these three cases.
    if (Shaft->istate < 0) {
      // Another component sets this shaft's speed: a turbine on it cannot
      // make the speed a free state.
      return Refuse("Free state rotor speed shaft " + shaft + " in " + id + "\r" +
                        " is driven at a speed set by another component" + "\r" +
                        "(use user spec./extern.controlled speed or a new shaft)",
                    85604);
    }
    if (Shaft->istate != 0) {
      if (Shaft->TurbineDrive)
        return Refuse("Shaft " + shaft + " in " + id + "\r" + " already driven by a turbine ",
                      85601);
      if (free)
        return Refuse("Free Power shaft " + shaft + " already defined in " + id + "\r" +
                          "Must be new shaft!",
                      85602);
      Shaft->Iinert = FieldValue(Ispinert);
      // The power equation belongs to the turbine that must cover all the power. One that delivers
      // a set part adds no equation here, as its output is not what closes the balance.
      if (allRequired) m->AddError(ierror2, sid, "Preq-Pdeliv");
    } else {
      if (!free)
        return Refuse("Undefined shaft " + shaft + " in " + id + "\r" +
                          " must be free power turbine shaft",
                      85603);
      freePowerShaft();
    }
    break;
  case 1:
    // With a given speed, a free power turbine sets up its own shaft. Otherwise the shaft must
    // already have its speed set elsewhere and have no turbine that covers its whole demand.
    if (free) {
      freePowerShaft();
    } else if (Shaft->istate >= 0 || Shaft->TurbineDrive) {
      return Refuse("User specified/Externally controlled\rspeed shaft " + shaft + " in " + id +
                        "\r" + " must either be free power shaft or drive" + "\r" +
                        "compressor with user spec./extern.controlled speed",
                    85604);
    }
    break;
  default:
    break;
  }
  if (ModelOpt->ItemIndex() != 0 && AddPowerBalanceErrorCheckFld->Checked())
    m->AddError(ierror2, sid, "Preq-Pdeliv");
  // The flag is set at the end, after the checks that read it. Turbines giving a part of the power
  // leave it alone, so others may follow them on the shaft; a turbine that comes after the one
  // covering all the power is refused in the checks above.
  if (allRequired) Shaft->TurbineDrive = true;
  (void)Mode;
  return true;
}

bool TTurbin::SetStateFromData() {
  if (!TTurbcompform::SetStateFromData()) return false;
  // One solver state serves two purposes: the map beta value with a map, the pressure ratio
  // without one. Calc makes the same choice when it reads the state back, so the two have to
  // agree.
  if (MapOption() == 0)
    StateFromValue(istateBeta, Betamap, FieldValue(Betamapdes));
  else
    StateFromValue(istateBeta, PR, PRdes);
  return true;
}

bool TTurbin::CalcListBegin(TCalcMode Mode) {
  if (!TTurbcompform::CalcListBegin(Mode)) return false;
  if (ModelOpt->ItemIndex() == 1 && Shaft) {
    N = FieldValue(Nuserspec);
    // The gear ratio is turbine speed over shaft speed: 30000 rpm with a ratio of 2 puts the shaft
    // at 15000 rpm. Setting it at the start of the list lets components calculated before this
    // turbine find the speed on the shaft.
    Shaft->Nt = N / GearRatio;
    if (Shaft->Ntdes > 1e-14) Shaft->Nperc = 100 * Shaft->Nt / Shaft->Ntdes;
  }
  return true;
}

bool TTurbin::GetWcPRETAfromMap(TCalcMode, double ANcmap, double ABetamap, double& AWcmap,
                                double& APRmap, double& AETAmap) {
  auto* m = KindCast<TTurbineMap>(Map.get());
  if (!m) return false;
  if (!m->Out3(ABetamap, ANcmap, Loc(), AWcmap, AETAmap, APRmap)) return false;
  // The negated comparison also catches a NaN, so with the option on, the efficiency that leaves
  // here is zero or more.
  if (NoNegativeMapEtaCheckFld->Checked() && !(AETAmap >= 0)) AETAmap = 0;
  return true;
}

// ---- calculation -----------------------------------------------------------------------------

bool TTurbin::Expand(TCalcMode Mode, double APR) {
  // In a design pass the user's efficiency is either polytropic or isentropic. The flag tells
  // CalcExpansion which of the two is given, and both members are then stored from its result.
  const bool polyDes = Mode == cmDesign && PolytropicCheckFld->Checked();
  TEfficiencies eta{ETA, ETApoly};
  if (Mode == cmDesign) {
    if (polyDes)
      eta.Polytropic = FieldValue(ETAdes);
    else
      eta.Isentropic = FieldValue(ETAdes);
  }
  if (!CalcExpansion(NGVexit, polyDes, Loc(), {.PR = APR, .Acc = Acrcy()}, eta, Out1)) return false;
  ETA = eta.Isentropic;
  ETApoly = eta.Polytropic;
  return true;
}

bool TTurbin::NozzleFlow(double APR, double A, double& W) {
  TStaticState s;
  // Gives the flow that a convergent nozzle of area A passes from the entry state to the back
  // pressure In1.Pt / APR. Calc uses it in both directions: in design with an area of 1 to get the
  // flow per unit area, off design with the effective area to get the flow itself.
  if (!ConvergentDuctExit(In1.Composition,
                          {.Ht = In1.H,
                           .Pt = In1.Pt,
                           .Tt = In1.Tt,
                           .Pback = In1.Pt / APR,
                           .A = A,
                           .CV = 1,
                           .Acc = Acrcy()},
                          s, Loc()))
    return false;
  W = s.W;
  return std::isfinite(W);
}

bool TTurbin::CorrectExpansion_with_Q(double Q) {
  try {
    const double hout = CompositionHsens(Out1.Composition, Out1.Tt);
    const double hin = CompositionHsens(In1.Composition, In1.Tt);
    // A part of the heat turns into work during the expansion. With hout / hin 0.75, Q 100 kW,
    // efficiency 0.88 and a loss fraction of 0.5, the extra work is 0.25 x 100 x 0.88 x 0.5 = 11
    // kW.
    dHWht = (1 - hout / hin) * Q * ETA * FieldValue(HXratioNumFld);
    dHWadiab += dHWht;
    // The exit gas keeps the heat that did not become work: with the 100 kW and 11 kW above, its
    // enthalpy rises by 89 kW divided by the exit flow. The temperature is then found from that
    // enthalpy.
    Out1.H = Out1.H - (dHWht - Q) / Out1.W;
    return GetT(Out1.Composition, Out1.Tt, Loc(), {.H = Out1.H, .Acc = Acrcy()});
  } catch (const std::exception&) {
    const TUnitSystem us = CompUnitSystem();
    CompMessageDlg(Format("Error correcting Q (%s %s) effect\r\non expansion on expansion in "
                          "%s.\r\n(Q too high/low?)",
                          {FormatFloat("0.000", Q / ParTypeFactors[ptPower][us]),
                           ParTypeUnits[ptPower][us], Loc()}),
                   mtError, {mbOK}, 0);
    return false;
  }
}

bool TTurbin::HeatSinkCorrectionA() {
  // A disabled heat sink counts as success, so the design match simply goes on. An enabled one
  // takes its heat at the mean gas state between entry and exit, and so needs the expansion to be
  // done.
  if (!HeatSinkFlow1EnabledCheckFld->Checked()) return true;
  AverageGasconditions(In1, Out1, AvgGCFlowtemp);
  CalcQheatsink(Flow1HeatSinkNumGrid, AvgGCFlowtemp, In1, Out1, Qheatsinkflow1, false);
  return CorrectExpansion_with_Q(Qheatsinkflow1);
}

bool TTurbin::DesignPowerMatch(TCalcMode Mode) {
  const std::string& loc = Loc();
  const double acc = Acrcy();
  const double etam = FieldValue(ETAm);
  const int32_t option = PdelivRadioGrpFld->ItemIndex();
  const double absorbed = Shaft ? Shaft->Pabsorbed : 0.0;
  DesignMatchRounds = 0;
  // One trial of a pressure ratio. The order is fixed: the cooling flows and the heat sink add to
  // the dHWadiab of the plain expansion, which therefore has to be set afresh in each round.
  auto expandAndCool = [&](double APR) {
    if (!Expand(Mode, APR)) return false;
    dHWadiab = (NGVexit.H - Out1.H) * NGVexit.W;
    PR = APR;
    if (!CalcCoolingFlows(Mode)) return false;
    dHWadiab += dHWcltot - dHWkincltot;
    return HeatSinkCorrectionA();
  };

  if (CalcDesLoad->Checked()) {
    // Here the exit pressure is known and the load is the result. With ambient 101325 Pa and a
    // relative drop of 0.05, the exit total pressure is 101325 / 0.95 = 106658 Pa.
    Out1.Pt = AmbientPs() / (1 - FieldValue(CalDesLoaddprel));
    PRdes = NGVexit.Pt / Out1.Pt;
    if (!expandAndCool(PRdes)) return false;
    dhshft = etam * dHWadiab;
    const double omega = N * 2 * kPi / 60;
    if (CalcDesTQ->Checked()) {
      PTOdes->SetValue(0);
      // What the shaft does not absorb becomes the design load, as a torque or as a power, and the
      // other field is set to zero so that the load is not counted twice. With 10 MW delivered and
      // 6 MW absorbed, 4 MW is left. At standstill the torque is set to 0 to avoid a division by
      // zero.
      TQdes->SetValue(omega > 1e-14 ? (dhshft - absorbed) / omega : 0.0);
    } else {
      TQdes->SetValue(0);
      PTOdes->SetValue(dhshft - absorbed);
    }
    PWexternalload = FieldValue(TQdes) * omega + FieldValue(PTOdes);
    return true;
  }

  if (option == 4) {
    // With a given pressure ratio there is nothing to iterate: one expansion gives the power, and
    // the shaft power follows from it.
    if (!expandAndCool(PRdes)) return false;
    dhshft = etam * dHWadiab;
  } else {
    // The match runs on the shared one-variable iteration; nothing called
    // inside the loop uses it.
    const bool tr = option == 5;
    if (tr) {
      Out1.Tt = In1.Tt * TRdes;
      Out1.H = GetH(NGVexit.Composition, Out1.Tt);
    }
    PRdes = 2.5;
    // The iteration keeps its history in shared state, so the history of an earlier use must be
    // cleared before the first round.
    ResetAFQUIR();
    while (true) {
      // The counter is raised before the test, so 40 rounds are tried and the 41st ends with the
      // message.
      if (++DesignMatchRounds > 40) {
        CompMessageDlg(std::string(tr ? "Turbine TR iteration not converging\r"
                                      : "Turbine power iteration not converging\r") +
                           loc,
                       mtError, {mbOK, mbHelp}, kHelpNoConvergence);
        return false;
      }
      if (!expandAndCool(PRdes)) return false;
      double err, dirf;
      if (tr) {
        err = (In1.Tt * TRdes - Out1.Tt) / In1.Tt;
        dirf = In1.Tt * TRdes / Out1.Tt;
      } else {
        // The error is relative to the wanted power. If 10 MW is wanted and the trial gives 8 MW
        // after the mechanical loss, err is 0.2 and dirf 1.25. Calc has refused a dhshft that is
        // not positive before this point, so the division is defined.
        err = (dhshft - etam * dHWadiab) / dhshft;
        dirf = dhshft / (etam * dHWadiab);
      }
      Err = err;
      dir = dirf;
      AFQcode = DoAFQUIR(PRdes, Err, 0, 0.001 * acc, dir, 15, loc, PRh);
      if (AFQcode == afqConverged) break;
      if (AFQcode == afqFailed) return false;
      // A proposal below 1 would be a compression, so the next trial starts just above 1 instead.
      PRdes = PRh < 1 ? 1.00001 : PRh;
    }
    // For a given temperature ratio the power is a result and is taken from the last expansion. In
    // the power options dhshft is the target and stays as Calc set it.
    if (tr) dhshft = etam * dHWadiab;
  }
  const double dprel = 1 - AmbientPs() / Out1.Pt;
  // Shows the pressure drop to ambient that the matched exit pressure leaves, in the same field
  // that is an input when the maximum load is calculated. An exit below ambient would give a
  // negative drop and is shown as 0.
  CalDesLoaddprel->SetValue(dprel < 0 ? 0.0 : dprel);
  return true;
}

bool TTurbin::UsesReynoldsIndex() {
  // The off-design efficiency takes the map's Reynolds factor; with one
  // factor over the whole range the index changes nothing.
  return !Map || Map->ReynoldsFactorVaries();
}

bool TTurbin::Calc(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  if (!TTurbcompform::Calc(Mode)) return false;
  const std::string& loc = Loc();
  const double acc = Acrcy();
  const double ndes = FieldValue(Ndes);
  const bool odMaps = m->NeedODmaps();
  const bool mapUsed = MapOption() == 0;
  const int32_t opt = ModelOpt->ItemIndex();
  const double rscf = In1.RotorspeedCorrectionFactor;
  double pto, tq;

  if (Mode > cmDesign) {
    // ValueFromState is given the design value as its reference, the same one that
    // SetStateFromData uses when it fills the state.
    if (mapUsed)
      Betamap = ValueFromState(istateBeta, FieldValue(Betamapdes));
    else
      PR = ValueFromState(istateBeta, PRdes);
    const double shaftN = Shaft ? Shaft->Nt * GearRatio : ndes;
    if (opt == 1)
      N = FieldValue(Nuserspec);
    else if (opt == 2 || FreePower->Checked() || istateN < 1)
      N = shaftN; // no state below 1 is read: the shaft's own speed
    else
      N = ndes * m->StateVector()[istateN];
    // A speed that has been marked as set on the shaft is left alone; otherwise this turbine
    // passes its own speed on, divided by the gear ratio.
    if (Shaft && !Shaft->Speed_is_Set) Shaft->Nt = N / GearRatio;
    Ncmap = N / (SF()[iSFnc] * rscf);
    pto = FieldValue(PTO);
    tq = FieldValue(TQ);
  } else {
    N = ndes;
    if (Shaft && !Shaft->Speed_is_Set) Shaft->Nt = N / GearRatio;
    if (mapUsed && odMaps) {
      Ncmap = FieldValue(Ncmapdes);
      Betamap = FieldValue(Betamapdes);
    } else {
      Ncmap = 1;
      Betamap = 0;
    }
    // Fixes the speed scale so that the design speed falls on the map's design speed line. With
    // 16540 rpm, a map speed of 1 and a correction factor of 2 the scale is 8270; off design,
    // 14886 rpm at the same entry condition then reads the map at 0.9.
    SF()[iSFnc] = ndes / (Ncmap * rscf);
    if (AutoResetToDesign()) {
      PTO->SetValue(PTOdes->Value());
      TQ->SetValue(TQdes->Value());
    }
    pto = FieldValue(PTOdes);
    tq = FieldValue(TQdes);
  }
  Nc = N / rscf;
  // The design value must be stored before the next line divides by it, which makes the design
  // pass come out at 100 percent.
  if (Mode == cmDesign) Ncdes = Nc;
  Ncperc = 100 * Nc / Ncdes;
  Nperc = FieldValue(Npercdes) * N / ndes;
  Omega = N * kPi / 30;
  PWexternalload = tq * N * 2 * kPi / 60 + pto;
  // The demand is what the other components on the shaft have booked so far plus the external
  // load, so those that absorb power have to be calculated before this turbine.
  dhshft = (Shaft ? Shaft->Pabsorbed : 0.0) + PWexternalload;

  if (Mode == cmDesign) {
    const double etam = FieldValue(ETAm);
    const double pdeliv = FieldValue(PdelivNumFld);
    const double shaftN = Shaft ? Shaft->Nt : N;
    switch (PdelivRadioGrpFld->ItemIndex()) {
    case 1:
      dhshft = pdeliv * dhshft;
      break;
    case 2:
      // The match solves etam x dHWadiab = dhshft, so multiplying by the efficiency here makes the
      // number typed in the power of the gas, before the mechanical loss. The torque case below
      // works the same way, using the shaft's speed.
      dhshft = pdeliv * etam;
      break;
    case 3:
      dhshft = pdeliv * (shaftN * 2 * kPi / 60) * etam;
      break;
    case 4:
      PRdes = pdeliv;
      break;
    case 5:
      TRdes = pdeliv;
      break;
    default:
      break;
    }
    // The power match divides by dhshft, so zero, negative and NaN values are stopped here. The
    // maximum load calculation is exempt because it produces dhshft instead of using it.
    if (!CalcDesLoad->Checked() && !(dhshft >= 1e-14))
      return Refuse(Format("Design point shaft power absorbed (%g) cannot be <=0 in ", {dhshft}) +
                        loc + "\r\n" + "(you may want to use the \"Calc. Max design load option\")",
                    85605);
  }

  // Map values
  if (mapUsed && odMaps) {
    if (!GetWcPRETAfromMap(Mode, Ncmap, Betamap, Wcmap, PRmap, ETAmap)) return false;
  } else if (mapUsed) {
    ETAmap = FieldValue(ETAdes);
    Wcmap = In1.Wc;
  } else {
    ETAmap = FieldValue(ETAdes);
    // A design pass has no effective area yet; it is set further down from the design flow. Off
    // design, the nozzle flow takes the place of the flow read from a map.
    if (Mode > cmDesign) {
      double w = 0;
      if (!NozzleFlow(PR, Adeseff, w)) return false;
      Wcmap = In1.FlowCorrectionFactor * w;
    }
  }

  // The vane cooling is mixed in before the rotor, so NGVexit, where the expansion starts, has to
  // be complete before anything below uses it.
  if (!CalcNGVCoolingFlow()) return false;
  Out1 = NGVexit;
  // The copy above brought along the vane exit's area, so the turbine's own exit area is put back.
  Out1.A = Aexit1des;

  if (Mode > cmDesign) {
    if (mapUsed) Map->CheckandAbortIfNotLoadedandScaled();
  } else {
    // If the component linked to the entry accepts a temperature target and has none specified, it
    // is given the temperature found after the vane cooling. A target that has been specified is
    // left as it is.
    if (TZOLcomp* b = Block(); b && b->Cin1 && b->Cin1->Compform)
      if (auto* sot = dynamic_cast<ITurbineSOTTarget*>(b->Cin1->Compform);
          sot && !sot->SOTSpecified())
        sot->SetSOTdes(NGVexit.Tt);
    Wcmapdes = Wcmap;
    Etamapdes = ETAmap;
    if (PolytropicCheckFld->Checked())
      ETApoly = FieldValue(ETAdes);
    else
      ETA = FieldValue(ETAdes);
    if (!DesignPowerMatch(Mode)) return false;

    // Design scaling
    const bool scale = mapUsed && odMaps;
    auto refuse = [&](const char* Factor, const char* What) {
      CompMessageDlg(Format("Cannot calculate map scale factor %s in %s:\r\n"
                            "map %s is 0 at the map design point (Nc %g, Beta %g)",
                            {std::string(Factor), loc, std::string(What), Ncmap, Betamap}),
                     mtError, {mbOK}, 0);
      return false;
    };
    if (scale) {
      if (!(std::fabs(PRmap - 1) > 1e-15)) return refuse("SFpr", "PR - 1");
      // The scale acts on PR - 1, so a pressure ratio of 1 on the map stays 1 after scaling. With
      // PRdes 3 and a map value of 5 the factor is 2 / 4 = 0.5, and a map value of 4.2 later gives
      // 0.5 x 3.2 + 1 = 2.6.
      SF()[iSFpr] = (PRdes - 1) / (PRmap - 1);
    } else {
      SF()[iSFpr] = 1;
      PRmap = PRdes;
    }
    PR = PRdes;
    // The effective part of the cooling flows counts as flow through the turbine. An entry flow of
    // 20 with effective parts of 0.5 and 0.3 makes 20.8, and the same parts are taken off again
    // when Wcomp is found from the map flow.
    Wdeseff = In1des.W + Wcl_NGVeff + Wclefftot;
    Wcdeseff = Wdeseff * In1.FlowCorrectionFactor;
    if (scale) {
      if (!(std::fabs(Wcmapdes) > 1e-15)) return refuse("SFwc", "corrected flow");
      if (!(std::fabs(Etamapdes) > 1e-15)) return refuse("SFeta", "efficiency");
      SF()[iSFwc] = Wcdeseff / Wcmapdes;
      // ETA is the isentropic value that the design match left behind, also when the user gave a
      // polytropic efficiency.
      SF()[iSFeta] = ETA / Etamapdes;
      Map->MapScaled = true;
    } else {
      // Without scaling, the design values themselves become the map values and the factors stay
      // 1, so the common formulas below need no separate case.
      Wcmapdes = Wcdeseff;
      Wcmap = Wcmapdes;
      SF()[iSFwc] = 1;
      SF()[iSFeta] = 1;
      Map->MapScaled = false;
    }
    double w1 = 0;
    if (!NozzleFlow(PR, 1.0, w1) || !(w1 > 0)) return false;
    // If the nozzle passes 400 kg/s per m2 at the design pressure ratio and the effective flow is
    // 20 kg/s, the area is 20 / 400 = 0.05 m2.
    Adeseff = Wdeseff / w1;
  }

  SetDeterioration(Mode);
  if (!SetVariableGeom(Mode)) return false;
  // Without a map PR has come straight from the solver state and must not be scaled. The next line
  // raises a ratio below 1, or a NaN, to 1.
  if (Mode > cmDesign && mapUsed) PR = SF()[iSFpr] * (PRmap - 1) + 1;
  if (!(PR >= 1)) PR = 1;
  Wcompc = SFeff(iSFwc) * Wcmap;
  // In a design pass without a map this is skipped, so the efficiency found by the match stays in
  // use.
  if (Mode > cmDesign || mapUsed) ETA = SFeff(iSFeta) * Map->ReynoldsFactor(In1.RNIrel) * ETAmap;

  if (!Expand(Mode, PR)) return false;
  Wcompgas = Wcompc / In1.FlowCorrectionFactor - Wcl_NGVeff;
  // The map flow is gas, so the liquid that comes in with the entry flow is added here and left
  // out of Wcompgas above.
  Wcomp = Wcompc / In1.FlowCorrectionFactor + In1.Wliquid - Wcl_NGVeff;
  // Starts the work afresh from the final expansion. This drops the cooling and heat terms that
  // the design match had added, so the same terms added below are counted once.
  dHWadiab = (NGVexit.H - Out1.H) * NGVexit.W;

  if (!CalcCoolingFlows(Mode)) return false;
  // A NaN cooling flow also takes this branch, so it shows up in the exit state instead of being
  // treated as no cooling.
  if (Wcltot > 1e-14 || std::isnan(Wcltot)) {
    MixCompositions(NGVexit.Composition, OverallCoolingFlowGasComposition, Out1.Composition,
                    NGVexit.W, Wcltot);
    // The effective cooling part is already within the map flow, so it is removed before the full
    // cooling flows are added. A map flow of 20.8 with parts 0.5 and 0.3 gives 20; full flows of
    // 0.8 and 1 then make an exit flow of 21.8.
    Wcomp -= Wclefftot;
    Wcompgas -= Wclefftot;
    Out1.W = Wcomp + Wcltot + Wcl_NGV;
    dHWadiab += dHWcltot - dHWkincltot;
    // Dilution by cooling air without fuel: the fuel stays the same while the air grows. With 20
    // kg/s at a ratio of 0.02 and 1 kg/s of cooling, the result is 0.4 / (20 + 1.02) = 0.0190.
    Out1.FARat = NGVexit.W * NGVexit.FARat / (NGVexit.W + (NGVexit.FARat + 1) * Wcltot);
    // The pumping work that WHclintot holds comes from the rotor, and so is
    // already in dHWadiab: the cooling air enters as its bleeds deliver it.
    Out1.H = (NGVexit.W * NGVexit.H + (WHclintot - dHWkincltot) - dHWadiab) / Out1.W;
    if (!GetT(Out1.Composition, Out1.Tt, loc, {.H = Out1.H, .Acc = acc})) return false;
  } else {
    Out1.W = Wcomp + Wcl_NGV;
    Out1.FARat = NGVexit.FARat;
    Out1.Composition = NGVexit.Composition;
  }
  // The liquid is taken to pass through unchanged, so what came in at the entry is subtracted from
  // the total to leave the gas.
  Out1.Wgas = Out1.W - In1.Wliquid;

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

  // Heat
  bool heated = false;
  if (!CalcFlow1HeatInput(Mode, heated)) return false;
  // Heat is applied after the cooling flows are mixed, since the correction divides by the full
  // exit flow and works on the mixed composition.
  if (heated && !CorrectExpansion_with_Q(Qtotal)) return false;

  if (Voldyn->Checked()) {
    // The volume takes the flow delivered to the NGV (with the cooling flows)
    // where the exit without it takes the map's: the two differ by exactly
    // Werror x In1des.Wgas (In1.W - Wcomp = In1.Wgas - Wcompgas), the mass
    // flow error the solver drives to zero. At a converged point they are
    // the same flow and no mass is made or lost; in between the difference is
    // the error equation's, as without volume dynamics.
    // What that flow brings is what the exit without storage would carry
    // before the power (in Qin) is taken: the NGV exit's enthalpy and the
    // cooling flows' as their bleeds deliver them, for their pumping and
    // expansion work are part of dHWadiab. Referred to the NGV exit gas's
    // enthalpy at 298.15 K, so that the volume sees the cooling air's and the
    // recombining gas's formation enthalpy too.
    const double Winvoldyn = NGVexit.W + Wcltot;
    RHinvoldyn = (NGVexit.W * NGVexit.H + (WHclintot - dHWkincltot)) / Winvoldyn -
                 GetH(NGVexit.Composition, 298.15);
    double mdot = 0;
    if (!CalcVdynamics(Mode, VoldynTFnr1, VoldynTFnr2,
                       {.Vol = FieldValue(Volume),
                        .Qin = Qtotal - dHWadiab,
                        .Tin = NGVexit.Tt,
                        .RHin = RHinvoldyn,
                        .Pin = NGVexit.Pt,
                        .Win = Winvoldyn,
                        .FARin = NGVexit.FARat,
                        .Pout = Out1.Pt,
                        .FARout = Out1.FARat},
                       NGVexit.Composition, Out1.Composition, Out1.Tt, Out1.H, Out1.W, mdot, false))
      return false;
    Mdot = mdot;
    Estored = VdynEstored;
  }

  dTt = Out1.Tt - In1.Tt;
  dPt = Out1.Pt - In1.Pt;
  dH = Out1.H - In1.H;
  // This is entry over exit temperature, the inverse of the TRdes used as a design input. With
  // 1400 K in and 1000 K out, TR is 1.4 while the matching TRdes is 0.714.
  TR = In1.Tt / Out1.Tt;
  const double shaftOmega = Shaft ? Shaft->Nt * kPi / 30 : Omega;
  // The torque belongs to the shaft's own speed when there is a shaft, not to the geared speed of
  // the turbine. Near standstill it is set to 0, as the quotient would grow without limit.
  TQshaft = std::fabs(shaftOmega) >= 1e-14 * kPi / 30 ? dHWadiab / shaftOmega : 0.0;
  if (Mode == cmDesign) dHWadiab_des = dHWadiab;

  if (Shaft && !Shaft->Speed_is_Set) {
    Shaft->Ncperc = Ncperc / GearRatio;
    Shaft->Nperc = Nperc / GearRatio;
    Shaft->Tcorr = In1.Tt;
    Shaft->Nt = N / GearRatio;
  }

  if (In1des.Wgas < 1e-14) throw Exception("Design mass flow 0");
  // With 20.2 kg/s arriving, 20 kg/s accepted by the turbine and 20 kg/s in design, the error is
  // 0.01. Dividing by the design flow keeps the size of the error comparable between operating
  // points.
  Werror = (In1.Wgas - Wcompgas) / In1des.Wgas;
  if (Mode > cmDesign && ierror1 >= 1) m->ErrorVector()[ierror1] = Werror;

  // Power balance
  const double etam = FieldValue(ETAm);
  if (PdelivRadioGrpFld->ItemIndex() != 0) {
    // A turbine that does not have to cover the whole demand books what it makes and reports no
    // surplus; the rest of the demand stays on the shaft.
    dhshft = etam * dHWadiab;
    SurplusPower = 0;
    dhad = 0;
  } else {
    dhad = 0;
    // In a transient a free power turbine turns its excess over the load into acceleration.
    // Otherwise the shaft states the power needed for its change of speed, and that is added to
    // the demand below.
    if (Shaft && (Mode == cmTransient || Mode == cmGenerateABCD))
      dhad = FreePower->Checked() ? etam * dHWadiab - dhshft : Shaft->PWaccel(m->dt, Mode);
    if (opt == 0) {
      if (FreePower->Checked()) {
        if (Shaft)
          Shaft->SetTQaccFP(Shaft->Nt > 1e-14 ? dhad / (Shaft->Nt * kPi / 30) : FieldValue(TQ));
      } else if (Mode > cmDesign && ierror2 >= 1) {
        // With 10 MW required, 0.5 MW for acceleration, 10.2 MW delivered and 10 MW in design, the
        // error is 0.03. The solver changes the speed and the other states until it vanishes.
        m->ErrorVector()[ierror2] = (dhshft + dhad - etam * dHWadiab) / dHWadiab_des;
      }
      SurplusPower = 0;
    } else {
      dhad = 0;
      // At a given speed nothing has to balance the power, so the excess is reported. If the
      // balance equation was added, the solver closes the gap through other unknowns and the
      // surplus is set to 0.
      SurplusPower = etam * dHWadiab - dhshft;
      if (AddPowerBalanceErrorCheckFld->Checked()) {
        if (Mode > cmDesign && ierror2 >= 1)
          m->ErrorVector()[ierror2] = (dhad + dhshft - etam * dHWadiab) / dHWadiab_des;
        SurplusPower = 0;
      } else {
        dhshft = etam * dHWadiab - dhad;
      }
    }
  }
  if (Shaft) {
    if (Mode == cmDesign) Shaft->Pdes = dHWadiab;
    Shaft->PWsurplus = SurplusPower;
    // Takes the delivered power off the shaft's demand, so a later turbine on the same shaft sees
    // the remainder: 10 MW absorbed less 4 MW leaves 6 MW. In a design pass Pdes is the gas power
    // before the mechanical loss.
    Shaft->Pabsorbed -= dhshft;
  }
  return true;
}

bool TTurbin::CalcModelGlobalParameterSums(TCalcMode Mode) {
  if (!TTurbcompform::CalcModelGlobalParameterSums(Mode)) return false;
  if (OwningModelForm) OwningModelForm->ShaftPowerOutTotal += PWexternalload;
  return true;
}

bool TTurbin::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  const bool ok = TTurbcompform::CalcAdditionalOutput(Mode, Converged);
  Utip = FieldValue(Dtip) * kPi * N / 60;
  const double dh = NGVexit.H - Out1.His;
  // Co is the speed the gas would reach if the whole isentropic enthalpy drop became velocity:
  // 320000 J/kg gives the root of 640000, 800 m/s. A tip speed of 400 m/s then makes UCo 0.5. A
  // drop that is not positive gives 0 for both.
  Co = dh > 0 ? std::sqrt(2 * dh) : 0.0;
  UCo = Co > 1e-14 ? Utip / Co : 0.0;
  return ok;
}

// ---- outputs, control states, report ---------------------------------------------------------

void TTurbin::SetNGVOutputNames() {
  static constexpr const char* Pars[ngvCount] = {
      "PT", "TT", "W", "H", "S", "Cp", "Gamma", "Rho", "R", "Mu", "PS", "TS", "A", "Mach", "V"};
  const std::string station = NGVexitstationID->Text();
  for (int i = 0; i < ngvCount; ++i)
    NGVOutputNames[i] = Pars[i] + station;
}

void TTurbin::OutputDataTo(TOutputTarget T) {
  TTurbcompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = OutputParID(T);
  const auto& ngv = NGVOutputNames;
  auto post = [&](const std::string& Name, double V, TParType Pt) {
    m->AddToOutput(this, T, Name, V, Pt, us);
  };
  if (Obetamap->Checked()) post(OutputName(T, "Betamap", id), Betamap, ptFraction);
  if (Opwaccel->Checked()) post(OutputName(T, "PWacc", id), dhad, ptPower);
  if (OSurpluspwr->Checked()) post(OutputName(T, "PWsurplus", id), SurplusPower, ptPower);
  if (ONGVflowPTdata->Checked()) {
    post(ngv[ngvPT], NGVexit.Pt, ptPress);
    post(ngv[ngvTT], NGVexit.Tt, ptTemp);
    post(OutputName(T, "WclNGV", id), Wcl_NGV, ptMassflow);
    post(ngv[ngvW], NGVexit.W, ptMassflow);
  }
  // The vane exit's entropy and heat capacity are its own, from its own
  // temperature, pressure and composition: without vane cooling nothing sets
  // them in the pass, and the state holds what it was copied from.
  TGasconditions ngvOwn = NGVexit;
  if ((OHSNGVexit->Checked() || OCpGmRhoRngvexit->Checked()) && m->CalcMode >= cmDesign &&
      HasGasState(ngvOwn))
    SetSCp(ngvOwn);
  if (OHSNGVexit->Checked()) {
    post(ngv[ngvH], NGVexit.H, ptH);
    post(ngv[ngvS], ngvOwn.S, ptCpS);
    if (ORH->Checked())
      post(OutputName(T, "RH", id), CompositionDeltaH298(NGVexit.Composition, NGVexit.Tt), ptH);
  }
  if (OCpGmRhoRngvexit->Checked()) {
    post(ngv[ngvCp], ngvOwn.Cp, ptCpS);
    post(ngv[ngvGamma], GetStationGamma(NGVexit), ptRatio);
    post(ngv[ngvRho], StationStaticValue(GetStationRho(NGVexit), NGVexit), ptRho);
    post(ngv[ngvR], GetR(NGVexit.Composition), ptCpS);
    post(ngv[ngvMu], StationStaticValue(GetStationMu(NGVexit), NGVexit), ptMu);
  }
  CoolingOutputsTo(T);
  if (Omappars->Checked()) post(OutputName(T, "Wcompc", id), Wcompc, ptMassflow);
  if (OPTO->Checked()) post(OutputName(T, "PTO", id), PWexternalload, ptPower);
  if (Oetam->Checked()) post(OutputName(T, "Etam", id), FieldValue(ETAm), ptRatio);
  // The loss is the share of the gas power that does not reach the shaft: with an efficiency of
  // 0.99 and 10 MW it is 0.1 MW.
  if (Omloss->Checked())
    post(OutputName(T, "PWmloss", id), (1 - FieldValue(ETAm)) * dHWadiab, ptPower);
  if (Ouco->Checked()) {
    post(OutputName(T, "Utip", id), Utip, ptVelocity);
    post(OutputName(T, "Co", id), Co, ptVelocity);
    post(OutputName(T, "UCo", id), UCo, ptRatio);
  }
}

void TTurbin::AddMeasurementsAndConditions() {
  TTurbcompform::AddMeasurementsAndConditions();
  if (!Map || !Conditions) return;
  const TUnitSystem us = CompUnitSystem();
  Conditions->AddObject("Eta_is",
                        new TParameter("Eta_is", Map->SFdeter[iSFeta], ptFraction, us, "", ""));
  Conditions->AddObject("Wc", new TParameter("Wc", Map->SFdeter[iSFwc], ptFraction, us, "", ""));
}

void TTurbin::InitializeControlStates() {
  TTurbcompform::InitializeControlStates();
  const bool desLoad = CalcDesLoad->Checked();
  CalcDesPWR->SetEnabled(desLoad);
  CalcDesTQ->SetEnabled(desLoad);
  CalDesLoaddprel->SetEnabled(desLoad);
  const int32_t o = PdelivRadioGrpFld->ItemIndex();
  // The first option, all required power, needs no number. For the others one field serves as
  // power, torque or ratio, so its caption and unit type have to follow the option chosen.
  PdelivNumFld->SetEnabled(o > 0);
  if (o >= 0 && o < PdelivRadioGrpFld->Items()->Count())
    PdelivNumFld->EditLabel()->SetCaption(PdelivRadioGrpFld->Items()->Strings(o));
  PdelivNumFld->SetParType(o == 2 ? ptPower : o == 3 ? ptTorque : ptRatio);
  const bool notFree = ModelOpt->ItemIndex() != 0;
  AddPowerBalanceErrorCheckFld->SetEnabled(notFree);
  // With a free state speed the power equation is registered through the delivery option instead,
  // so the tick is cleared along with the control.
  if (!notFree) AddPowerBalanceErrorCheckFld->SetChecked(false);
}

void TTurbin::InitializeMapControls() {
  const bool map = MapOption() == 0;
  Map1ControlFrame->EnableDisableMapControl(map);
  Map1ControlFrame->SetNoScalingOptionEnabled(map);
  Map1ControlFrame->SetInterpolationOptionEnabled(map);
  const bool betaActive = ControlActiveForCfgAndCase(Betamapdes, false);
  // Without a map the beta value has no meaning, as the state then holds the pressure ratio, so
  // the field is put at a neutral 1.
  if (MapOptionsRadioGrpFld->Enabled() && !map) Betamapdes->SetValue(1.0);
  Betamapdes->SetEnabled(map && betaActive);
  Ncmapdes->SetEnabled(map && betaActive);
}

void TTurbin::GeneralDataToLines(TStrings* Lines) {
  TTurbcompform::GeneralDataToLines(Lines);
  if (FreePower->Checked()) Lines->Add("Free Power Turbine !");
  TEditToLines(Lines, "Spool inertial moment", "Ispinert", Ispinert);
  TEditToLines(Lines, "Spool mechanical efficiency", "ETAm", ETAm);
  if (ModelOpt->ItemIndex() != 0) {
    TEditToLines(Lines, "External power off-take", "PTO", PTO);
    TEditToLines(Lines, "External torque load", "TQ", TQ);
  }
}

void TTurbin::DesignDataToLines(TStrings* Lines) {
  TTurbcompform::DesignDataToLines(Lines);
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsDesign);
}

void TTurbin::FormDataToLines(TStrings* Lines) {
  TTurbcompform::FormDataToLines(Lines);
  const int32_t rows = CoolingFlowsGrid->RowCount() - 1;
  const double frac1 = static_cast<double>(CoolingFlowsGrid->DValues(ccFrac, 1));
  // The grid has a data row even when nothing was entered, so a single row with a zero fraction
  // counts as no cooling flows and the section is left out.
  if (!(rows > 1 || (rows == 1 && frac1 > 1e-14))) return;
  Lines->Add(RuleLine('-'));
  Lines->Add(" ");
  Lines->Add("Cooling flows:");
  Lines->Add(RuleLine('-'));
  TColIndexSet cols;
  for (int32_t c = 0; c < CoolingFlowsGrid->ColCount(); ++c)
    cols.insert(c);
  TStringList text;
  CoolingFlowsGrid->AddToLines(&text, cols, " ", 22, false);
  for (int32_t i = 0; i < text.Count(); ++i)
    Lines->Add(" " + text[i]);
}

void TTurbin::StateErrorInfoToLines(TStrings* Lines) {
  TTurbcompform::StateErrorInfoToLines(Lines);
  // The last item of a row tells whether it applies. State 2 and error 2 show when their index is
  // at least 1, and error 1 follows the same check box that decides whether it is registered.
  StateErrorTableToLines(
      Lines,
      {{"State 1", istateBeta, "map beta value"},
       {"State 2", istateN, "rotor speed (obtained from shaft object)", istateN >= 1},
       {"Error 1", ierror1, "mass flow - map mass flow", !NoWErrEq->Checked()},
       {"Error 2", ierror2, "shaft power, required - delivered(delta H.W)", ierror2 >= 1}},
      " ");
}

void TTurbin::OKbtnClick(TObject* Sender) {
  TTurbcompform::OKbtnClick(Sender);
  // Passes an edited inertia on to the shaft at once, without waiting for DefineStatesAndErrors to
  // run again.
  if (Shaft) Shaft->Iinert = FieldValue(Ispinert);
}
