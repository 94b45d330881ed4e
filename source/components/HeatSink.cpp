// The heat sink (see HeatSink.h).
#include "source/components/HeatSink.h"

#include <cmath>
#include <numbers>

#include "platform/SysUtils.h"
#include "source/components/Inlet.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "vcl/Numerics.h"

// Models one lumped metal temperature as a solver state and closes its heat balance as the
// matching error. CalcListBegin turns the state into a temperature and clears the sums, the
// gas-path components and Calc then book heat into them, and CalcListEnd adds external and
// sink-to-sink heat and writes the error. Sinks write into each other during Calc, so all of them
// must have passed CalcListBegin before the first Calc, and all Calc calls must be over before the
// first CalcListEnd. The two input grids hold both the user's entries and the calculated results.
ZOL_REGISTER_CLASS(THeatSinkform, TZOLmodelcompform)


namespace {

// The SI value sets the units of the whole wall balance: temperatures in K, h and hc in W/(m2 K),
// areas in m2.
constexpr double Sigma = 5.67e-8; // Stefan-Boltzmann, W/(m2 K4)
constexpr int32_t HelpHeatSink = 41650;

const char* const ExprHint =
    "Enter expressions using valid numeric constants and operators and \r\nfield names. Note "
    "that any dots (decimal points) in field or parameter \r\nnames must be replaced by the $ "
    "character to distinguish from actual\r\ndecimal points in numeric constants.";

// Builds a grid with one title row and one empty data row, which is why the loops over either grid
// start at row 1. The number of titles sets the column count.
TNumGrid* NewGrid(THeatSinkform& F, const char* Name, std::initializer_list<const char*> Titles) {
  auto* g = zolctl::Make<TNumGrid>(&F, F.General, Name);
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(static_cast<int32_t>(Titles.size()));
  g->SetRowCount(2);
  int c = 0;
  for (const char* t : Titles)
    g->Columns()->Items(c++)->Title()->SetCaption(t);
  g->EndUpdate();
  return g;
}

// The titles are placed by position, so their order must match TExtHXCol; a column inserted in one
// place only would shift each later index onto the wrong data. The static_cast relies on the
// function being used from THeatSinkform's own input table.
void MakeExtGrid(TFieldForm& Form) {
  auto& f = static_cast<THeatSinkform&>(Form);
  TNumGrid* g = NewGrid(f, "ExtHXNumGrid",
                        {"External conditions",
                         "Shaft suffix",
                         "T_ambient",
                         "A_ht",
                         "D_re / L_nu",
                         "Rho_re",
                         "Mu_re",
                         "Re",
                         "k_gas",
                         "Cp_gas",
                         "Pr",
                         "Nu expression",
                         "Nu",
                         "d_mat",
                         "k_mat",
                         "h_conv",
                         "Q_conv",
                         "Eps_rad",
                         "T_wall",
                         "Q_rad",
                         "Q_total",
                         "User spec Q"});
  g->BeginUpdate();
  for (int c : {ehCond, ehShaft, ehNuExpr})
    g->Columns()->Items(c)->SetStringCol(true);
  g->Columns()->Items(ehUserQ)->SetCheckBoxCol(true);
  // Only columns with a physical unit get a parameter type here. Re, Pr, Nu and the emissivity are
  // plain numbers, and k_gas, k_mat and h_conv are left without a type too.
  const std::pair<int, TParType> types[] = {{ehTamb, ptTemp},   {ehA, ptArea},  {ehD, ptLength},
                                            {ehRho, ptRho},     {ehMu, ptMu},   {ehCp, ptCpS},
                                            {ehDmat, ptLength}, {ehQconv, ptQ}, {ehTwall, ptTemp},
                                            {ehQrad, ptQ},      {ehQ, ptQ}};
  for (auto [c, t] : types)
    g->Columns()->Items(c)->SetParType(t);
  g->EndUpdate();
  g->ResetTitles();
  g->SetHint(ExprHint);
  f.ExtHXNumGrid = g;
}

// The four titles follow TOtherHSCol in the same positional way as the external grid.
void MakeOtherGrid(TFieldForm& Form) {
  auto& f = static_cast<THeatSinkform&>(Form);
  TNumGrid* g = NewGrid(f, "OtherHSHXNumGrid", {"Other Heat Sink", "H", "Q", "User spec Q"});
  g->BeginUpdate();
  g->Columns()->Items(ohName)->SetStringCol(true);
  g->Columns()->Items(ohQ)->SetParType(ptQ);
  g->Columns()->Items(ohUserQ)->SetCheckBoxCol(true);
  g->EndUpdate();
  g->ResetTitles();
  g->SetHint(ExprHint);
  f.OtherHSHXNumGrid = g;
}

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl THeatSinkform::Inputs[] = {
    {ZOL_INPUT(THeatSinkform, EnabledCheckFld), .Label = "Enabled",
     .Hint = "When disabled (unchecked), all connected component\r\nheat transfer is disabled. "
             "Equivalent to disabling the heat\r\nsinks in all connected components.",
     .Parent = "General", .Checked = true},
    {ZOL_INPUT(THeatSinkform, TfirstguessNumFld), .Label = "Temperature 1st guess",
     .ParType = ptTemp, .Default = 500, .Max = 100000, .Parent = "General"},
    {ZOL_INPUT(THeatSinkform, QtotalNormFactorNumFld),
     .Label = "Q total error normalization factor", .ParType = ptQ, .Default = 1000, .Max = 1e9,
     .Parent = "General"},
    {ZOL_INPUT(THeatSinkform, HeatSinkCpNumFld), .Label = "Specific heat", .ParType = ptCpS,
     .Default = 8, .Max = 100000, .Parent = "General"},
    {ZOL_INPUT(THeatSinkform, HeatSinkMassNumFld), .Label = "Effective mass", .ParType = ptMass,
     .Default = 1, .Max = 1e9, .Parent = "General"},
    {ZOL_INPUT(THeatSinkform, TransInitTempNumFld), .Label = "Transient initial temperature",
     .Hint = "Specify a value larger than 0 to enforce an initial temperature at \r\nthe start of "
             "a transient simulation. When 0, the last temperature\r\nfrom the prior simulation "
             "(typically a steady-state point) is taken.",
     .ParType = ptTemp, .Max = 100000, .Parent = "General"},
    {ZOL_INPUT(THeatSinkform, ExtHXEnabledCheckFld),
     .Label = "Heat transfer to external ambient conditions enabled", .Parent = "General"},
    {.ID = "ExtHXNumGrid", .Kind = ikCustom, .Make = MakeExtGrid},
    {ZOL_INPUT(THeatSinkform, HXtoOtherHSenabledCheckFld),
     .Label = "Heat transfer to/from other Heat sinks enabled", .Parent = "General"},
    {.ID = "OtherHSHXNumGrid", .Kind = ikCustom, .Make = MakeOtherGrid},
    {.ID = "OHeatSinkGBox", .Kind = ikGroup, .Label = "Heat sink", .Parent = "OutpTSheet"},
    {ZOL_INPUT(THeatSinkform, Otheatsink), .Label = "Heat sink", .Parent = "OHeatSinkGBox"},
    {ZOL_INPUT(THeatSinkform, OTwallext), .Label = "External wall", .Parent = "OHeatSinkGBox"},
    {ZOL_INPUT(THeatSinkform, Oqext), .Label = "Q external", .Parent = "OHeatSinkGBox"},
    {ZOL_INPUT(THeatSinkform, Oqexths), .Label = "Q external heat sinks",
     .Parent = "OHeatSinkGBox"},
    {ZOL_INPUT(THeatSinkform, Oqextconvcond), .Label = "Qext conv/cond", .Parent = "OHeatSinkGBox"},
    {ZOL_INPUT(THeatSinkform, Oqextrad), .Label = "Qext radiation", .Parent = "OHeatSinkGBox"},
    {ZOL_INPUT(THeatSinkform, Oqdyn), .Label = "Q dynamic", .Parent = "OHeatSinkGBox"},
};
ZOL_DECLARED_INPUTS_OF(THeatSinkform)

ZOL_DECLARED_PROPERTY_TABLE(THeatSinkform, TZOLmodelcompform)

// ---- construction ----------------------------------------------------------------------------

THeatSinkform::THeatSinkform(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetName("HeatSinkform");
  SetCaption("Heat Sink");
  SetHelpContext(HelpHeatSink);
  CompName->SetText("Heat Sink");
  ID->SetText("hs");
  // Must run before the hooks below are attached: the grid pointers are null until MakeExtGrid and
  // MakeOtherGrid have set them.
  BuildInputs(DeclaredInputs());
  ExtCondComboBox = zolctl::Make<TComboBox>(this, General, "ExtCondComboBox");
  // ExtCellReadOnly and CalcExternalQ recognise this choice by the substring "Ambient" in the cell
  // text. Rewording the item, or using that word in the custom one, changes how a row is
  // calculated.
  ExtCondComboBox->Items()->Add("Ambient/Flight conditions");
  ExtCondComboBox->Items()->Add("Custom outside conditions");
  ExtCondComboBox->SetVisible(false);
  OtherHeatSinksComboBox = zolctl::Make<TComboBox>(this, General, "OtherHeatSinksComboBox");
  OtherHeatSinksComboBox->SetVisible(false);
  HeatSinkQextNusseltParser = new TQZParser(this);
  HeatSinkQextNusseltParser->SetName("HeatSinkQextNusseltParser");
  // Accepts just the two variables that CalcExternalQ sets before it evaluates the expression, in
  // either letter case. A new variable needs both this test and a SetVar call there.
  HeatSinkQextNusseltParser->OnCheckVariable = [](TObject*, const std::string& Name, bool& CheckOK,
                                                  bool& VarIsNull) {
    CheckOK = SameText(Name, "PR") || SameText(Name, "RE");
    VarIsNull = false;
  };
  // Lets the numeric cells hold expressions over the names GlobalConstantCheckVariable resolves,
  // instead of numbers alone.
  auto hook = [this](TObject* s, const std::string& n, bool& ok, bool& isNull) {
    GlobalConstantCheckVariable(s, n, ok, isNull);
  };
  for (int c : {ehTamb, ehA, ehD, ehRho, ehMu, ehDmat, ehKmat, ehEps, ehQ})
    ExtHXNumGrid->Columns()->Items(c)->OnExprCheckVariable = hook;
  for (int c : {ohH, ohQ})
    OtherHSHXNumGrid->Columns()->Items(c)->OnExprCheckVariable = hook;
  // Column 0 is chosen from a drop-down; read-only cells cannot be edited.
  ExtHXNumGrid->OnSelectCell = [this](TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
    CanSelect = true;
    // Read-only is a property of the column while the rule depends on the row, so it is set afresh
    // at each cell selection.
    ExtHXNumGrid->Columns()->Items(ACol)->SetReadOnly(ExtCellReadOnly(ACol, ARow));
    ShowColumn0DropDown(ExtHXNumGrid, ExtCondComboBox, ACol, ARow);
  };
  OtherHSHXNumGrid->OnSelectCell = [this](TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
    CanSelect = true;
    OtherHSHXNumGrid->Columns()->Items(ACol)->SetReadOnly(OtherCellReadOnly(ACol, ARow));
    ShowColumn0DropDown(OtherHSHXNumGrid, OtherHeatSinksComboBox, ACol, ARow);
  };
  // Copies the choice into column 0 of the current row and hides the box. The row test keeps the
  // title row from being overwritten.
  auto chosen = [](TNumGrid* g, TComboBox* Box) {
    if (g->Row() >= 1 && g->Cells(0, g->Row()) != Box->Text())
      g->SetCells(0, g->Row(), Box->Text());
    Box->SetVisible(false);
  };
  ExtCondComboBox->OnChange = [this, chosen](TObject*) { chosen(ExtHXNumGrid, ExtCondComboBox); };
  OtherHeatSinksComboBox->OnChange = [this, chosen](TObject*) {
    chosen(OtherHSHXNumGrid, OtherHeatSinksComboBox);
  };
}

void THeatSinkform::ShowColumn0DropDown(TNumGrid* Grid, TComboBox* Box, int32_t ACol,
                                        int32_t ARow) {
  const bool show = ACol == 0 && ARow >= 1;
  Box->SetVisible(show);
  if (show) Box->SetText(Grid->Cells(0, ARow));
}

TColor THeatSinkform::DefaultCompColor() {
  // TColor holds blue, green, red from the high byte down, so this is red FF, green CA, blue 94: a
  // light orange.
  return static_cast<TColor>(0x94CAFF);
}

void THeatSinkform::FormShow(TObject* Sender) {
  TZOLmodelcompform::FormShow(Sender);
  // Filled at each showing, so that heat sinks added or renamed since the last one appear in the
  // list.
  SetComboBoxList_with_CnameList_and_class(OtherHeatSinksComboBox, "THeatSinkform", true, false,
                                           false, true);
}

// Returns false in every case, so a caller can report and give up in one statement. The help
// button and its topic come only with Help set.
bool THeatSinkform::Failed(const std::string& Msg, bool Help) {
  CompMessageDlg(Msg, mtError, Help ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK},
                 Help ? HelpHeatSink : 0);
  return false;
}

// ---- grid rules --------------------------------------------------------------------------------

bool THeatSinkform::ExtCellReadOnly(int32_t ACol, int32_t ARow) {
  TNumGrid* g = ExtHXNumGrid;
  const bool empty = Trim(g->Cells(ehCond, ARow)).empty();
  const bool user = g->CheckedStatus(ehUserQ, ARow);
  switch (ACol) {
  case ehCond:
  case ehUserQ:
    return false;
  case ehTamb:
  case ehRho:
  case ehMu:
  case ehCp:
    // In an ambient row CalcExternalQ overwrites these four cells in each pass, so an edit there
    // would be lost.
    return user || empty || g->Cells(ehCond, ARow).find("Ambient") != std::string::npos;
  case ehRe:
  case ehPr:
  case ehNu:
  case ehH:
  case ehQconv:
  case ehTwall:
  case ehQrad:
    return true;
  case ehQ:
    return empty || !user;
  default:
    return user || empty;
  }
}

// H and Q are never editable together: the user flag picks which of them is the input and which is
// unused or calculated. Both stay locked until a sink is named.
bool THeatSinkform::OtherCellReadOnly(int32_t ACol, int32_t ARow) {
  TNumGrid* g = OtherHSHXNumGrid;
  const bool empty = Trim(g->Cells(ohName, ARow)).empty();
  const bool user = g->CheckedStatus(ohUserQ, ARow);
  if (ACol == ohH) return user || empty;
  if (ACol == ohQ) return empty || !user;
  return false;
}

// ---- states and errors --------------------------------------------------------------------------

bool THeatSinkform::CalcInit() {
  if (!TZOLmodelcompform::CalcInit()) return false;
  HeatSinkTFnr = -1;
  // The number returned is the handle by which CalcListEnd and InitTransient find the time
  // derivative again. It stays -1 without a model.
  if (OwningModelForm)
    HeatSinkTFnr = OwningModelForm->Dynamics.AddTransFunction(std::make_unique<TTimederiv>());
  // Until a design point gives it, the first guess is the temperature scale.
  if (!(Tdes_heatsink > 0)) Tdes_heatsink = Val(TfirstguessNumFld);
  return true;
}

bool THeatSinkform::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TZOLmodelcompform::DefineStatesAndErrors(Mode)) return false;
  return DefineStatesAndErrorsDP(Mode);
}

// State and error are added as a pair, which keeps the number of unknowns equal to the number of
// equations. Index 0 means not registered; StateValue and CalcListEnd test for that before they
// touch the solver's vectors.
bool THeatSinkform::DefineStatesAndErrorsDP(TCalcMode) {
  istateT = ierrorQ = 0;
  if (!OwningModelForm) return true;
  OwningModelForm->AddState(istateT, ShortIDstr(), "T heatsink");
  OwningModelForm->AddError(ierrorQ, ShortIDstr(), "Q sum");
  return true;
}

// The neutral value 1 leaves the temperature at its scale when there is no solver state.
double THeatSinkform::StateValue() const {
  return OwningModelForm && istateT > 0 ? OwningModelForm->StateVector()[istateT] : 1.0;
}

// ---- the pass
// ------------------------------------------------------------------------------------

bool THeatSinkform::CalcListBegin(TCalcMode Mode) {
  const bool ok = TZOLmodelcompform::CalcListBegin(Mode);
  if (!(Tdes_heatsink > 0)) Tdes_heatsink = Val(TfirstguessNumFld);
  if (EnabledCheckFld->Checked()) {
    const double s = StateValue();
    if (Mode == cmDesign && OwningModelForm && OwningModelForm->DesignPointStateCount() > 0) {
      // In a design iteration the first guess is the scale and the result becomes the new
      // reference. With a guess of 500 and a state of 1.3, Tdes_heatsink becomes 650; off design a
      // state of 1 then gives 650 again and 1.1 gives 715. Scaling by Tdes_heatsink here would
      // compound the state from one iteration to the next.
      Tdes_heatsink = Val(TfirstguessNumFld) * s;
      T_heatsink = Tdes_heatsink;
    } else {
      T_heatsink = Tdes_heatsink * s;
    }
  } else {
    T_heatsink = 0;
  }
  Qtotal = Qext_total = Qext_conv = Qext_rad = Q_to_otherhs_total = Q_from_otherhs_total = Qdyn = 0;
  Heatfluxcount = 0;
  // Without external rows the wall output thus shows the sink's own temperature.
  Twall_ext = T_heatsink;
  return ok;
}

// The cast gives nullptr for a component of another class, so a name that exists but is no heat
// sink counts as invalid too.
THeatSinkform* THeatSinkform::OtherSink(const std::string& Name) const {
  if (!OwningModelForm) return nullptr;
  return dynamic_cast<THeatSinkform*>(OwningModelForm->FindZOLcompform(Name, this));
}

bool THeatSinkform::CalcOtherHeatSinksQ() {
  Q_to_otherhs_total = 0;
  if (!HXtoOtherHSenabledCheckFld->Checked()) return true;
  TNumGrid* g = OtherHSHXNumGrid;
  for (int32_t r = 1; r < g->RowCount(); ++r) {
    const std::string name = Trim(g->Cells(ohName, r));
    if (name.empty()) continue;
    THeatSinkform* other = OtherSink(name);
    if (!other)
      return Failed(Format("Invalid heat sink component ('%s') specified in other heat "
                           "sink\r\nheat transfer table, row %d in %s",
                           {name, r, IDstr()}));
    try {
      // Positive when the other sink is hotter. With H = 10, this sink at 500 and the other at
      // 600, Q is 1000 into this one. Both temperatures must already belong to the current pass.
      double Q = static_cast<double>(g->DValues(ohH, r)) * (other->T_heatsink - T_heatsink);
      if (g->CheckedStatus(ohUserQ, r))
        Q = static_cast<double>(g->DValues(ohQ, r));
      else
        g->SetDValues(ohQ, r, Q);
      // A NaN or infinity is turned into an exception before it is booked, as it would otherwise
      // spread through both sinks' sums into the solver's errors.
      if (!std::isfinite(Q)) throw Exception("not a number");
      // The other sink takes exactly what this one books, with the sign
      // turned, so that no heat appears or vanishes between them.
      other->Q_from_otherhs_total -= Q;
      Q_to_otherhs_total += Q;
    } catch (const EAbort&) {
      // EAbort is the silent exception that stops an operation, so it is passed on and not
      // reported as a calculation error.
      throw;
    } catch (const Exception&) {
      Failed(Format("Cannot calculate Q to other heat sinks\r\nin %s", {IDstr()}));
    }
  }
  return true;
}

bool THeatSinkform::Calc(TCalcMode Mode) {
  // The exchange is booked here and not in CalcListEnd, because the other sink may close its
  // balance before this one does and would then miss its share.
  if (!TZOLmodelcompform::Calc(Mode)) return false;
  return CalcOtherHeatSinksQ();
}

// Works through the rows from gas data over Re, Pr and Nu to the film coefficient, then solves the
// wall temperature and adds up the heat. Intermediate results are written back to the grid for
// display. The first failing row ends the pass; the totals then hold just the rows before it.
bool THeatSinkform::CalcExternalQ() {
  TNumGrid* g = ExtHXNumGrid;
  // Falls back to 0.001 when the model is absent or its accuracy is zero, negative or not finite,
  // so the wall iteration gets a usable tolerance.
  const double acc = [this] {
    const double a = OwningModelForm ? OwningModelForm->IterAccuracy() : NAN;
    return std::isfinite(a) && a > 0 ? a : 0.001;
  }();
  auto val = [g](int c, int r) { return static_cast<double>(g->DValues(c, r)); };
  const std::string compID = Block() ? Block()->CompIDstr() : CompName->Text();
  for (int32_t r = 1; r < g->RowCount(); ++r) {
    const std::string cond = g->Cells(ehCond, r);
    if (Trim(cond).empty()) continue;
    const bool user = g->CheckedStatus(ehUserQ, r);
    const std::string suffix = Trim(g->Cells(ehShaft, r));
    const TShaft* shaft = OwningModelForm && !suffix.empty()
                              ? OwningModelForm->Dynamics.GetShaftbyID(suffix)
                              : nullptr;
    // An empty suffix is valid and means no rotation; only a suffix that names no shaft is an
    // error.
    if (!shaft && !suffix.empty())
      return Failed(Format("No or invalid shaft nr. or suffix (%s) specified in\r\nexternal heat "
                           "transfer row %d in %s\r\n(for no shaft, no rotation, make Shaft nr. "
                           "cell empty\r\n and use (natural convection) Nusselt expression "
                           "without Re)",
                           {suffix, r, IDstr()}),
                    true);
    double Q = 0, Qconv = 0, Qrad = 0;
    try {
      double Tamb, Rho, Mu, Cp;
      if (cond.find("Ambient") != std::string::npos) {
        const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
        TAmbConditions none;
        if (!a) a = &none;
        TGasComposition c = a->Composition;
        // An empty composition has no gas constant or heat capacity to work with, so standard air
        // stands in.
        if (CompositionEmpty(c)) c = StdAirComposition;
        Tamb = a->Ts;
        // Ideal-gas density: 101325 Pa, R = 287 and 288.15 K give about 1.225 kg/m3.
        Rho = a->Ps / (GetR(c) * Tamb);
        Mu = GetViscosity(c, Tamb);
        Cp = GetCp(c, Tamb);
        g->SetDValues(ehTamb, r, Tamb);
        g->SetDValues(ehRho, r, Rho);
        g->SetDValues(ehMu, r, Mu);
        g->SetDValues(ehCp, r, Cp);
      } else {
        Tamb = val(ehTamb, r);
        Rho = val(ehRho, r);
        Mu = val(ehMu, r);
        Cp = val(ehCp, r);
      }
      const double D = val(ehD, r), kgas = val(ehKgas, r);
      const bool noLength = std::fabs(D) <= 1e-14;
      if (user && noLength) {
        Re_ext = 0;
      } else {
        // Rim speed from the shaft speed in rev/min: D = 0.5 m at 6000 rpm gives 628.3 rad/s and U
        // = 157.1 m/s. Without a shaft U and Re are 0, so the Nusselt expression has to describe
        // natural convection.
        const double U = shaft ? D * (shaft->Nt * 2 * std::numbers::pi / 60) / 2 : 0.0;
        Re_ext = std::fabs(Mu) <= 1e-14 ? 0.0 : D * U / Mu * Rho;
      }
      g->SetDValues(ehRe, r, Re_ext);
      if (user && std::fabs(kgas) <= 1e-14) {
        Pr_ext = 0;
      } else {
        Pr_ext = Mu * Cp / kgas;
      }
      g->SetDValues(ehPr, r, Pr_ext);
      // Both variables belong to the current row and must be set before Value is called, even when
      // the expression itself is not parsed again.
      HeatSinkQextNusseltParser->SetVar("PR", Pr_ext);
      HeatSinkQextNusseltParser->SetVar("RE", Re_ext);
      // Parsed again only when the text changed.
      const std::string text = Trim(g->Cells(ehNuExpr, r));
      if (!FNuParsed || text != FParsedNuExpr) {
        // Cleared first, so that an expression that fails to parse is tried again in the next pass
        // instead of being taken for the one the parser holds.
        FNuParsed = false;
        HeatSinkQextNusseltParser->ParseExpression(text);
        FParsedNuExpr = text;
        FNuParsed = true;
      }
      const double Nu = static_cast<double>(HeatSinkQextNusseltParser->Value());
      g->SetDValues(ehNu, r, Nu);
      double h = 0;
      // The length divides in h = k Nu / D. A calculated row cannot do without it, while a user
      // row carries on with h = 0.
      if (noLength) {
        if (!user)
          return Failed(Format("Characteristic length for Re or Nu (D_re/L_nu column)\r\nfor "
                               "External heat transfer must be >0\r\nin %s",
                               {IDstr()}));
      } else {
        h = kgas * Nu / D;
      }
      const double dmat = val(ehDmat, r), kmat = val(ehKmat, r);
      double hc = 0;
      // Conductance of the wall: k_mat = 20 and d_mat = 0.005 give hc = 4000. A user row may leave
      // out the thickness or the film data, and hc then stays 0.
      if (!(user && (std::fabs(dmat) <= 1e-14 || std::fabs(h) <= 1e-14))) {
        if (std::fabs(dmat) > 1e-14 && std::fabs(kmat) > 1e-14)
          hc = kmat / dmat;
        else
          return Failed(Format("Wall thickness and material conductivity (d_mat and k_mat "
                               "columns)\r\nfor External heat transfer must both be >0\r\nin %s",
                               {IDstr()}));
      }
      g->SetDValues(ehH, r, h);
      // The outer wall between the sink (through the wall) and the outside
      // (convection and radiation). A user row without either has no wall:
      // its heat is the user's.
      const double eps = val(ehEps, r);
      double Tw = T_heatsink;
      if (std::fabs(hc + h) > 1e-14) {
        // The wall balance solved for Tw reads Tw = Tw0 - X Tw^4, with radiation to the outside
        // held in X. Without radiation, hc = 90, h = 10, a sink at 800 and an ambient of 300 give
        // Tw = 750; the convection of -4500 per m2 then equals the conduction, -90 x 50.
        const double Tw0 =
            (eps * Sigma * std::pow(Tamb, 4) + hc * T_heatsink + h * Tamb) / (hc + h);
        const double X = eps * Sigma / (hc + h);
        Tw = Tw0;
        // With no noticeable radiation the equation is linear and Tw0 is already the answer.
        if (X >= 1e-14) {
          // The wall lies between the sink and ambient temperatures, but the fourth power can
          // throw an iterate far outside. With hc = h = 5, eps = 1, a sink at 1000 and an ambient
          // of 300, the first guess of 650 gives about -316, which the clamp lifts to 300.
          const double lo = std::min(Tamb, T_heatsink), hi = std::max(Tamb, T_heatsink);
          double x = (T_heatsink + Tamb) / 2;
          // The iteration keeps its state outside this function, so it is reset for each row;
          // otherwise a row would start from the history of the one before.
          ResetAFQUIR();
          for (;;) {
            Tw = std::clamp(Tw0 - std::pow(x, 4) * X, lo, hi);
            // Relative to the sink's temperature, so the demand on accuracy does not depend on the
            // temperature level.
            const double res = (Tw - x) / T_heatsink;
            double xnew = x;
            const int32_t code =
                DoAFQUIR(Tw, res, 0, 0.01 * acc, 0.95, 40, compID + " Heat sink iteration", xnew);
            if (code == afqConverged) break;
            if (code == afqFailed) return false;
            x = xnew;
          }
        }
        // Uses the outer wall temperature and not the sink's, so the heat passing to the outside
        // matches what the wall conducts. Negative values mean the sink loses heat.
        Qconv = val(ehA, r) * (Tamb - Tw) * h;
        Qrad = val(ehA, r) * (std::pow(Tamb, 4) - std::pow(Tw, 4)) * Sigma * eps;
      }
      // Each filled row overwrites this, so the output shows the wall of the last one.
      Twall_ext = Tw;
      g->SetDValues(ehQconv, r, Qconv);
      g->SetDValues(ehTwall, r, Tw);
      g->SetDValues(ehQrad, r, Qrad);
      Q = Qconv + Qrad;
      // The user's value replaces the total only; the convection and radiation parts remain those
      // of the wall balance.
      if (user)
        Q = val(ehQ, r);
      else
        g->SetDValues(ehQ, r, Q);
      if (!std::isfinite(Q)) throw Exception("not a number");
    } catch (const EAbort&) {
      throw;
    } catch (const Exception&) {
      return Failed(Format("Cannot calculate Q heat sink from expression %s\r\nin %s",
                           {g->Cells(ehNuExpr, r), IDstr()}));
    }
    Qext_total += Q;
    Qext_conv += Qconv;
    Qext_rad += Qrad;
  }
  return true;
}

// Closes the pass and writes the sink's one error. Without a registered error there is nothing to
// close.
bool THeatSinkform::CalcListEnd(TCalcMode Mode) {
  if (!TZOLmodelcompform::CalcListEnd(Mode)) return false;
  if (ierrorQ <= 0 || !OwningModelForm) return true;
  Dvector& err = OwningModelForm->ErrorVector();
  const double s = StateValue();
  if (!EnabledCheckFld->Checked()) {
    // A disabled sink still owns a state and an error. This equation has the solution s = 1, so
    // the solver's system stays determined without any heat balance.
    err[ierrorQ] = 1 - s;
    FLast = {.Twall = T_heatsink};
    return true;
  }
  if (ExtHXEnabledCheckFld->Checked()) {
    if (!CalcExternalQ()) return false;
    Qtotal += Qext_total;
    Heatfluxcount += 1;
  }
  if (HXtoOtherHSenabledCheckFld->Checked()) {
    Qtotal += Q_to_otherhs_total;
    Heatfluxcount += 1;
  }
  // Heat booked by other sinks counts even when this sink's own table is switched off.
  if (std::fabs(Q_from_otherhs_total) > 1e-14) {
    Qtotal += Q_from_otherhs_total;
    Heatfluxcount += 1;
  }
  T_heatsinkdot = 0;
  // Without a time-derivative function the rate stays 0 and the balance is the steady one.
  if (auto* d = OwningModelForm->Dynamics.TransFunction<TTimederiv>(HeatSinkTFnr))
    T_heatsinkdot = d->FTimederiv(Mode, OwningModelForm->dt, T_heatsink);
  Qdyn = Val(HeatSinkCpNumFld) * T_heatsinkdot * Val(HeatSinkMassNumFld);
  if (Heatfluxcount == 0) {
    // Nothing exchanges heat with the sink: its temperature stays at its scale.
    err[ierrorQ] = 1 - s;
  } else {
    const double norm = Val(QtotalNormFactorNumFld);
    // Brings the balance to the order of the other solver errors: Qtotal = 2500, Qdyn = 500 and a
    // factor of 1000 give 2. A factor of zero leaves the heat unscaled and avoids the division.
    err[ierrorQ] = norm > 1e-14 ? (Qtotal - Qdyn) / norm : Qtotal - Qdyn;
  }
  FLast = {.Twall = Twall_ext,
           .Qext = Qext_total,
           .Qexths = Q_to_otherhs_total + Q_from_otherhs_total,
           .Qconv = Qext_conv,
           .Qrad = Qext_rad,
           .Qdyn = Qdyn};
  return true;
}

// Looks for two sinks that name each other. Each row already books both sides, so with H = 10 and
// temperatures of 500 and 600 the cooler sink would get 1000 from its own row and another 1000
// from the other's.
bool THeatSinkform::CheckComponent(TCalcMode Mode) {
  if (!TZOLmodelcompform::CheckComponent(Mode)) return false;
  if (!EnabledCheckFld->Checked() || !HXtoOtherHSenabledCheckFld->Checked()) return true;
  const std::string own = Trim(CompName->Text());
  TNumGrid* g = OtherHSHXNumGrid;
  for (int32_t r = 1; r < g->RowCount(); ++r) {
    THeatSinkform* other = OtherSink(Trim(g->Cells(ohName, r)));
    // Names that lead to no sink are passed over here; CalcOtherHeatSinksQ reports them when it
    // runs.
    if (!other || !other->EnabledCheckFld->Checked() ||
        !other->HXtoOtherHSenabledCheckFld->Checked())
      continue;
    TNumGrid* og = other->OtherHSHXNumGrid;
    for (int32_t k = 1; k < og->RowCount(); ++k)
      if (SameText(Trim(og->Cells(ohName, k)), own))
        return Failed(Format(
            "Heat sinks %s\r\n       and %s\r\n\r\nare cross-linked with External heat transfer "
            "to other heat sink\" connections.\r\nThis is inconsistent (causes doubling of heat "
            "flux)).\r\nDisable one of the links and model the inter-heat sink\r\nheat transfer "
            "with a single connection specified in one of the two\r\nconnecting heat sinks.",
            {IDstr(), other->IDstr()}));
  }
  return true;
}

bool THeatSinkform::InitTransient() {
  if (!TZOLmodelcompform::InitTransient()) return false;
  const double T0 = Val(TransInitTempNumFld);
  if (T0 > 1 && OwningModelForm) {
    T_heatsink = T0;
    // The solver works with the scaled state, so the temperature is divided by its scale: 600 on a
    // scale of 500 starts at 1.2. The next CalcListBegin multiplies it back.
    if (istateT > 0 && Tdes_heatsink > 0)
      OwningModelForm->SetInitialState(istateT, T_heatsink / Tdes_heatsink);
    if (auto* d = OwningModelForm->Dynamics.TransFunction<TTimederiv>(HeatSinkTFnr)) {
      d->F = 0;
      // Present and previous value are both set to the new temperature. A leftover earlier value
      // would look like a jump within the first time step and produce a false Qdyn.
      d->Varin = d->Varinprev = T_heatsink;
      d->SetSteadyState();
    }
  }
  return true;
}

// ---- outputs and report lines -------------------------------------------------------------

void THeatSinkform::OutputDataTo(TOutputTarget T) {
  TZOLmodelcompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  const std::pair<TCheckFld*, std::tuple<const char*, double, TParType>> outs[] = {
      {Otheatsink, {"Theatsink", T_heatsink, ptTemp}},
      {OTwallext, {"Twall_ext", FLast.Twall, ptTemp}},
      {Oqext, {"Qext_total", FLast.Qext, ptQ}},
      {Oqexths, {"Qexths_total", FLast.Qexths, ptQ}},
      {Oqextconvcond, {"Qext_conv", FLast.Qconv, ptQ}},
      {Oqextrad, {"Qext_rad", FLast.Qrad, ptQ}},
      {Oqdyn, {"Qdynamic", FLast.Qdyn, ptQ}}};
  for (const auto& [check, o] : outs)
    if (check->Checked())
      m->AddToOutput(this, T, std::get<0>(o) + id, std::get<1>(o), std::get<2>(o), us);
}

void THeatSinkform::SetDescrLabelCaption() {
  TZOLmodelcompform::SetDescrLabelCaption();
  TZOLcomp* b = Block();
  if (!b) return;
  // Labels with Tag 2 on the component's block serve as the disabled mark: an X while the sink is
  // switched off, empty otherwise.
  for (int i = 0; i < b->ControlCount(); ++i)
    if (auto* l = dynamic_cast<TLabel*>(b->Controls(i)); l && l->Tag() == 2)
      l->SetCaption(!EnabledCheckFld->Checked() && EnabledCheckFld->Visible() ? "X" : "");
}

void THeatSinkform::StateErrorInfoToLines(TStrings* Lines) {
  TZOLmodelcompform::StateErrorInfoToLines(Lines);
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  Lines->Add(Format("State    %5d    %-s", {istateT, std::string("Heat sink Temperature")}));
  Lines->Add(Format("Error    %5d    %-s", {ierrorQ, std::string("Heat sink Q sum")}));
  Lines->Add(RuleLine('-'));
}

// Prints the same two indices as the off-design list, because DefineStatesAndErrors registers
// through the design-point version.
void THeatSinkform::StateErrorDPInfoToLines(TStrings* Lines) {
  TZOLmodelcompform::StateErrorDPInfoToLines(Lines);
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  Lines->Add(Format("StateDP  %5d    %-s", {istateT, std::string("Heat sink Temperature")}));
  Lines->Add(Format("ErrorDP  %5d    %-s", {ierrorQ, std::string("Heat sink Q sum")}));
  Lines->Add(RuleLine('-'));
}
