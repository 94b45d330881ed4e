/*
 * Builds the output options dialog in code and carries its settings to the model. Checks declared
 * elsewhere are registered in two lists, from which the constructor makes the remote pages; these
 * pages mirror checks that live on component forms and the flight conditions form. FormShow reads
 * the mirrored state, clicks only mark it as pending, and the Apply handlers or OK write it back.
 * Custom formats and station labels are kept in grids, and formats take effect through
 * ApplyUnitFormats. The model is reached through ModelServices, which can yield null, so its users
 * test for that.
 */
#include "source/output/OutputOptions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "platform/ExtCtrls.h"
#include "platform/TextCase.h"
#include "source/options/OptionForms.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TOutputOptions, TZOLFieldForm)

namespace {

// The parameter type names as the formats grid shows them: without "pt".
const char* const ParTypeNames[ParTypeCount] = {
    "None",   "Angle",    "Area",     "ConcM",    "ConcV",    "Count",      "CpS",
    "dB",     "Energy",   "Force",    "Fraction", "H",        "MomInertia", "Length",
    "Mass",   "Massflow", "Mu",       "Nrpm",     "Percent",  "Press",      "PR",
    "Power",  "Q",        "Ratio",    "Rho",      "SFCshaft", "Temp",       "Time",
    "Torque", "TSFC",     "Velocity", "Volume",   "Zp",       "htcoef"};

using zolctl::Make;

// The name given here is more than a label: remote checks are matched by it with the checks on
// other forms, so renaming one breaks that link.
TCheckFld* Check(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption,
                 bool Checked) {
  auto* c = Make<TCheckFld>(Owner, Parent, Name);
  c->SetCaption(Caption);
  c->SetChecked(Checked);
  return c;
}

TRadioBtnFld* RadioBtn(TComponent* Owner, TWinControl* Parent, const char* Name,
                       const char* Caption, bool Checked) {
  auto* c = Make<TRadioBtnFld>(Owner, Parent, Name);
  c->SetCaption(Caption);
  c->SetChecked(Checked);
  return c;
}

TRadioGrpFld* RadioGrp(TComponent* Owner, TWinControl* Parent, const char* Name,
                       const char* Caption, std::initializer_list<const char*> Items) {
  auto* r = Make<TRadioGrpFld>(Owner, Parent, Name);
  r->SetCaption(Caption);
  for (const char* item : Items)
    r->Items()->Add(item);
  // Item 0 is selected from the start, so a new group always has a choice; Items must therefore
  // hold at least one entry.
  r->SetItemIndex(0);
  return r;
}

TTabSheet* Tab(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  // The tab belongs to Owner, which frees it; the page control only shows it.
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetPageControl(Pages);
  t->SetCaption(Caption);
  return t;
}

// A grid with these column titles (text columns unless listed in Numeric)
// and one empty data row.
TNumGrid* Grid(TComponent* Owner, TWinControl* Parent, const char* Name,
               std::initializer_list<const char*> Titles, std::initializer_list<int> Numeric) {
  auto* g = Make<TNumGrid>(Owner, Parent, Name);
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(static_cast<int32_t>(Titles.size()));
  // Row 0 holds the titles and row 1 is the empty data row.
  g->SetRowCount(2);
  int c = 0;
  for (const char* title : Titles) {
    TNumColumn* col = g->Columns()->Items(c);
    col->Title()->SetCaption(title);
    // Numeric lists column indexes counted from 0, in the order of Titles. For the formats grid
    // {2, 5} picks the two scale factors.
    const bool numeric = std::find(Numeric.begin(), Numeric.end(), c) != Numeric.end();
    col->SetStringCol(!numeric);
    if (numeric) col->SetDigits(15);
    ++c;
  }
  g->EndUpdate();
  g->ResetTitles();
  return g;
}

std::string TrimCell(TNumGrid* g, int c, int r) {
  return Trim(g->Cells(c, r));
}

} // namespace

// ---- the components' output checks listed by the remote ------------------------------------

namespace {
// The list is created on the first call, so checks can be registered even before the static
// objects of this unit are initialized.
std::vector<TRemoteOutputCheck>& RemoteChecks() {
  static std::vector<TRemoteOutputCheck> checks;
  return checks;
}
std::vector<TRemoteOutputCheck>& FlightChecks() {
  static std::vector<TRemoteOutputCheck> checks;
  return checks;
}
// Takes a copy, so the registered list keeps its order. The stable sort leaves checks with equal
// Place in the order in which they were registered.
std::vector<TRemoteOutputCheck> ByPlace(std::vector<TRemoteOutputCheck> Checks) {
  std::stable_sort(
      Checks.begin(), Checks.end(),
      [](const TRemoteOutputCheck& a, const TRemoteOutputCheck& b) { return a.Place < b.Place; });
  return Checks;
}
} // namespace

// The first registration of a name wins and later ones are ignored, so components sharing a check
// give a single field on the remote page. Names are compared as text, not as pointers. The entries
// keep the pointers they are given, so the strings must live as long as the list.
bool RegisterRemoteOutputChecks(std::initializer_list<TRemoteOutputCheck> Checks) {
  std::vector<TRemoteOutputCheck>& all = RemoteChecks();
  for (const TRemoteOutputCheck& c : Checks)
    if (std::none_of(all.begin(), all.end(), [&](const TRemoteOutputCheck& r) {
          return std::string_view(r.Name) == c.Name;
        }))
      all.push_back(c);
  return true;
}

// Picks the declarations of the remote's group and registers them one by one, with the ID as name
// unless an output name is given. A check that starts unchecked and has no caption of its own gets
// a null caption, and the constructor then shows its name instead.
bool RegisterRemoteOutputChecks(const TInputDecls& Decls) {
  for (const TInputDecl& d : Decls)
    if (d.OutputGroup && std::string_view(d.OutputGroup) == RemoteOutputGroup)
      // A check that starts checked starts checked in the remote too, under
      // its label unless the row gives the remote a caption of its own.
      RegisterRemoteOutputChecks({{.Name = d.OutputName ? d.OutputName : d.ID,
                                   .Place = d.OutputPlace,
                                   .Caption = d.OutputCaption ? d.OutputCaption
                                              : d.Checked     ? d.Label
                                                              : nullptr,
                                   .Checked = d.Checked}});
  return true;
}

std::vector<TRemoteOutputCheck> RemoteOutputChecks() {
  return ByPlace(RemoteChecks());
}

// Replaces the earlier list, unlike the component checks, which add up over several calls. Field
// keeps the ID of the check on the flight conditions form, since the name shown on this page may
// differ; FlightFieldName uses it to get back.
bool RegisterFlightOutputChecks(const TInputDecls& Decls) {
  std::vector<TRemoteOutputCheck>& all = FlightChecks();
  all.clear();
  for (const TInputDecl& d : Decls)
    if (d.OutputGroup && std::string_view(d.OutputGroup) == FlightOutputGroup)
      all.push_back({.Name = d.OutputName ? d.OutputName : d.ID,
                     .Place = d.OutputPlace,
                     .Caption = d.OutputCaption ? d.OutputCaption : d.Label,
                     .Field = d.ID});
  return true;
}

std::vector<TRemoteOutputCheck> FlightOutputChecks() {
  return ByPlace(FlightChecks());
}

// Creates the pages and their fields with the values they start from. The registered checks are
// read once, here, so a check registered after the form is made does not appear on it. The control
// states are set at the end, when the fields they depend on exist.
TOutputOptions::TOutputOptions(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("OutpOptions");
  SetCaption("Output Options");
  SetHelpContext(25044);

  Pages = new TPageControl(this);
  Pages->SetName("OutputOptionsPageControl");
  Pages->SetParent(this);

  // ---- Output Parameters
  TTabSheet* params = Tab(this, Pages, "OutputParamsTabSheet", "Output Parameters");
  auto* sub = new TPageControl(this);
  sub->SetName("OutputParamsPageControl");
  sub->SetParent(params);
  TTabSheet* comps = Tab(this, sub, "ComponentsTabSheet", "Components");
  // The three radio buttons share this parent, which makes them exclusive; ClearOutputSelections
  // tests them in turn to see what to clear.
  auto* clearGroup = Make<TGroupBox>(this, comps, "ClearGroupBox");
  AllMdlCompsRadioButtonFld =
      RadioBtn(this, clearGroup, "AllMdlCompsRadioButtonFld", "All Model Components", true);
  FlAmbCondRadioButtonFld =
      RadioBtn(this, clearGroup, "FlAmbCondRadioButtonFld", "Flight/Amb. Conditions", false);
  GlobalRadioButtonFld = RadioBtn(this, clearGroup, "GlobalRadioButtonFld", "System Perf.", false);
  ComponentsComboBoxFld = Make<TComboBoxFld>(this, comps, "ComponentsComboBoxFld");
  ComponentsComboBoxFld->SetStyle(csDropDownList);
  ComponentsComboBoxFld->OnChange = [this](TObject*) { ComponentsComboBoxChange(); };
  ApplyCompChangesBtn = Make<TButton>(this, comps, "ApplyCompChangesBtn");
  ApplyCompChangesBtn->SetCaption("Apply Changes");
  ApplyCompChangesBtn->OnClick = [this](TObject*) { ApplyComponentChanges(); };
  ClearBtn = Make<TButton>(this, comps, "ClearBtn");
  ClearBtn->SetCaption("&Clear");
  ClearBtn->SetHint("This will clear selected output parameters.\r\nThis process is irreversible!");
  ClearBtn->OnClick = [this](TObject*) { ClearOutputSelections(); };
  EditCompBtn = Make<TButton>(this, comps, "EditCompBtn");
  EditCompBtn->SetCaption("Edit");
  EditCompBtn->OnClick = [this](TObject*) { EditComponent(); };
  // One check per registered entry. Its name is the key by which ComponentsComboBoxChange and
  // ApplyComponentChanges address the matching check of a component.
  for (const TRemoteOutputCheck& r : RemoteOutputChecks())
    ComponentRemoteFlds.push_back(
        Check(this, comps, r.Name, r.Caption ? r.Caption : r.Name, r.Checked));
  for (TCheckFld* f : ComponentRemoteFlds) {
    // The grayed state means that the covered components differ. Applying leaves such a check out,
    // so each component keeps its own setting.
    f->AllowGrayed = true;
    f->OnClick = [this, f](TObject*) { RemoteFieldClicked(f); };
  }
  TTabSheet* flight = Tab(this, sub, "FlightCondTabSheet", "Flight/Ambient Conditions");
  // These checks have two states only, as they mirror one form and cannot disagree among several.
  for (const TRemoteOutputCheck& f : FlightOutputChecks()) {
    TCheckFld* c = Check(this, flight, f.Name, f.Caption, f.Checked);
    c->OnClick = [this](TObject*) { FlightFieldClicked(); };
    FlightRemoteFlds.push_back(c);
  }
  ApplyFlightChangesBtn = Make<TButton>(this, flight, "ApplyFlightChangesBtn");
  ApplyFlightChangesBtn->SetCaption("Apply Changes");
  ApplyFlightChangesBtn->OnClick = [this](TObject*) { ApplyFlightConditionChanges(); };
  RefreshFlightBtn = Make<TButton>(this, flight, "RefreshFlightBtn");
  RefreshFlightBtn->SetCaption("Refresh");
  RefreshFlightBtn->OnClick = [this](TObject*) { ReadFlightConditionFields(); };

  // ---- System Performance
  TTabSheet* perf = Tab(this, Pages, "SystemPerfTabSheet", "System Performance");
  // The checks of this page select what AddGlobalDataToArrays posts.
  Owf = Check(this, perf, "Owf", "WF (fuel flow)", false);
  Ow = Check(this, perf, "Ow", "W   (air flow)", false);
  Oatot = Check(this, perf, "Oatot", "A9  (total exit area)", false);
  Oopr = Check(this, perf, "Oopr", "OPR   (Overall Press. Ratio)", false);
  Oa0 = Check(this, perf, "Oa0", "A0  (total FS capture area)", false);
  Oa1 = Check(this, perf, "Oa1", "A1  (total inlet area)", false);
  // The gap before the closing bracket is where FormShow puts the unit of the active unit system;
  // the same holds for Opwshaftsfc.
  Otsfc = Check(this, perf, "Otsfc", "TSFC  (thrust specific fuel consumption,  )", false);
  Ofn = Check(this, perf, "Ofn", "FN      (total net thrust = FG - RD)", false);
  Ofg = Check(this, perf, "Ofg", "FG      (total gross thrust)", false);
  Ord = Check(this, perf, "Ord", "RD      (total ram drag)", false);
  Oinstalled = Check(this, perf, "Oinstalled", "include installed data", false);
  ODspill = Check(this, perf, "ODspill", "Dspill  (total spillage drag)", false);
  ODaftbody = Check(this, perf, "ODaftbody", "Daftbody (total afterbody drag)", false);
  Opwshaft = Check(this, perf, "Opwshaft", "PW   (total shaft power output)", false);
  Opwshaftsfc =
      Check(this, perf, "Opwshaftsfc", "SFC  (shaft power specific fuel consumption,  )", false);

  // ---- Output Tables
  TTabSheet* tables = Tab(this, Pages, "OutputTablesTabSheet", "Output Tables");
  // DesignOutput and StStOutput each govern the confirm and pop-up checks of their kind through
  // UpdateControlStates.
  DesignOutput = Check(this, tables, "DesignOutput", "Output to table", true);
  DPTableOutConfirm =
      Check(this, tables, "DPTableOutConfirm", "Confirm single point DP table output", false);
  InitDPTableOutConfirm =
      Check(this, tables, "InitDPTableOutConfirm", "Confirm initialization DP table output", false);
  DtableAuto = Check(this, tables, "DtableAuto", "Automatic table pop-up", true);
  AddBreakAfterInitDesignBeforeStSt = Check(this, tables, "AddBreakAfterInitDesignBeforeStSt",
                                            "Add break between Init. Design and St.St.", false);
  StStOutput = Check(this, tables, "StStOutput", "Output to table", true);
  SSTabOutConfirm =
      Check(this, tables, "SSTabOutConfirm", "Confirm single point table output", false);
  SStableAuto = Check(this, tables, "SStableAuto", "Automatic table pop-up", true);
  TransTableAuto = Check(this, tables, "TransTableAuto", "Automatic table pop-up", true);
  StartSeriesAddCheckFld =
      Check(this, tables, "StartSeriesAddCheckFld", "Add break before new series", false);
  StStComment = Check(this, tables, "StStComment", "Steady State", false);
  StStSeriesComment = Check(this, tables, "StStSeriesComment", "St.St. Series", false);
  DesignComment = Check(this, tables, "DesignComment", "Design", true);
  TransientComment = Check(this, tables, "TransientComment", "Transient", false);
  CaseNodeNumberToCommentCheckFld = Check(this, tables, "CaseNodeNumberToCommentCheckFld",
                                          "Add case node number/name to comment", false);
  UserdefinedTextToCommentCheckFld = Check(this, tables, "UserdefinedTextToCommentCheckFld",
                                           "Add user specified text to comment", false);
  // Item 0 has no caption: it is the choice under which the text field below is enabled. Item 1
  // disables that field.
  UserSpecCommentRadioGrpFld = RadioGrp(this, tables, "UserSpecCommentRadioGrpFld",
                                        "User specified comment", {"", "Simulation timestamp"});
  UserSpecCommentStringFld = Make<TStringFld>(this, tables, "UserSpecCommentStringFld");
  UserSpecCommentStringFld->SetText("");
  CaseBreakIsGroupBreakCheckFld = Check(this, tables, "CaseBreakIsGroupBreakCheckFld",
                                        "Treat <case-break> as <group> in renumbering", true);
  RestartCurveNrOnGroupBreakCheckFld =
      Check(this, tables, "RestartCurveNrOnGroupBreakCheckFld",
            "Restart curve number counting on <group> break", false);
  OutputToDbaseTablesActiveCheckFld = Check(this, tables, "OutputToDbaseTablesActiveCheckFld",
                                            "Output to case tables active", true);

  // ---- Output Standards
  TTabSheet* standards = Tab(this, Pages, "OutputStandardsTabSheet", "Output Standards");
  // Column 0 holds the model's station and column 1 the label used for it. AlternativeStation
  // reads from left to right and CurrentStation from right to left, so the order of the titles
  // must stay.
  StationLabelNumGrid =
      Grid(this, standards, "StationLabelNumGrid", {"Current", "Alternative"}, {});
  // The grid's refresh, as a plain button: the dialog is made with every
  // model window, and a glyph navigator would draw its glyphs at once.
  StationLabelNumGrid->OnRefresh = [this](TObject*, int32_t) { StationLabelNumGridRefresh(); };
  StationLabelRefreshBtn =
      zolctl::AddButton(this, standards, "StationLabelRefreshBtn", "Refresh", 36, 4, 60,
                        [this](TObject*) { StationLabelNumGridRefresh(); });
  ClearStationLabelsBtn = zolctl::AddButton(this, standards, "ClearStationLabelsBtn", "X", 8, 4, 25,
                                            [this](TObject*) { ClearStationLabels(); });
  AltStationOutput =
      Check(this, standards, "AltStationOutput", "Alternative station output", false);
  AltStationOutput->SetHint("Alternate Numbering System for Reduced Ambiguity");
  OOParamOutput =
      Check(this, standards, "OOParamOutput", "Object oriented parameter output", false);
  RenameParamsCheckFld =
      Check(this, standards, "RenameParamsCheckFld", "Rename parameters to recommended", false);

  // ---- Oper.Point report
  TTabSheet* report = Tab(this, Pages, "OPReportTabSheet", "Oper.Point report");
  auto* clearOrAppend = Make<TGroupBox>(this, report, "ReportClearGroupBox");
  ReportAutoClear = RadioBtn(this, clearOrAppend, "ReportAutoClear",
                             "Auto clear existing text/oper. point report", true);
  ReportAppend = RadioBtn(this, clearOrAppend, "ReportAppend",
                          "Append oper. point report to existing text", false);
  NoEmptyComps =
      Check(this, report, "NoEmptyComps", "Omit no-output components in oper. point report", true);
  AutoReport = Check(this, report, "AutoReport", "Automatic oper. point report pop-up", false);
  ConfirmSaveOnexitCheckFld = Check(this, report, "ConfirmSaveOnexitCheckFld",
                                    "Confirm saving oper. point report on exit", true);
  StationTableCheckFld = Check(this, report, "StationTableCheckFld", "Station table", true);
  CompOutputCheckFld = Check(this, report, "CompOutputCheckFld", "Component output", false);
  CalcExprCheckFld = Check(this, report, "CalcExprCheckFld", "Calculated expressions", true);
  GlobalPerfCheckFld = Check(this, report, "GlobalPerfCheckFld", "Global performance", true);
  AmbCondCheckFld = Check(this, report, "AmbCondCheckFld", "Ambient/Flight conditions", true);

  // ---- Output Identification
  TTabSheet* ident = Tab(this, Pages, "OutputIDTabSheet", "Output Identification");
  OutpParamIDRadioGrpFld = RadioGrp(this, ident, "OutpParamIDRadioGrpFld",
                                    "Derive parameter ID from", {"Component ID", "Component name"});
  WarnDuplParNameCheckFld = Check(this, ident, "WarnDuplParNameCheckFld",
                                  "Warn on duplicate output parameter ID's", true);

  // ---- Formats
  TTabSheet* formats = Tab(this, Pages, "FormatsTabSheet", "Formats");
  UseCustomFormatsCheckFld =
      Check(this, formats, "UseCustomFormatsCheckFld", "Use custom formats", false);
  // The column order is fixed: ResetFormatsGridToStandard writes and SetParFormatsFromGrid reads
  // by index, with columns 1 to 3 for SI and 4 to 6 for Imperial.
  FormatsNumGrid =
      Grid(this, formats, "FormatsNumGrid",
           {"Parameter\r\nType", "SI\r\nFormat", "SI\r\nScale factor", "SI\r\nUnit string",
            "Imperial\r\nFormat", "Imperial\r\nScale factor", "Imperial\r\nUnit string"},
           {2, 5});
  ResetFormatsBtn = Make<TButton>(this, formats, "ResetFormatsBtn");
  ResetFormatsBtn->SetCaption("Reset to standard");
  ResetFormatsBtn->OnClick = [this](TObject*) { ResetFormatsGridToStandard(); };

  // ---- Gas Composition
  TTabSheet* gas = Tab(this, Pages, "GasCompositionTabSheet", "Gas Composition");
  GC_FAR = Check(this, gas, "GC_FAR", "add FAR (Fuel Air Ratio)", false);
  M_or_V = RadioGrp(this, gas, "M_or_V", "Specify concentration in", {"Mass%", "Vol%"});
  GCoutputlist = Make<TCheckListBoxFld>(this, gas, "GCoutputlist");
  // The items have to follow the order of SpecieNames, because SpecieSelected uses a species'
  // number directly as the index of its check.
  for (const char* s : SpecieNames)
    GCoutputlist->Items()->Add(s);

  // ---- Calculated Expressions
  TTabSheet* calc = Tab(this, Pages, "CalcExprTabSheet", "Calculated Expressions");
  // The titles have to stay in the order of the cc column constants, by which the code addresses
  // the cells.
  CalcColGrid = Grid(this, calc, "CalcColGrid",
                     {"Status", "Parameter name", "Expression", "Comment / Unit", "Format",
                      "Map/Table", "Xmap_in par", "Ymap_in par", "Value"},
                     {ccValue});
  CalcColGrid->Columns()->Items(ccValue)->SetVisible(false);
  // The flag makes OKbtnClick check the definitions; without a change the check is skipped. Code
  // that edits rows on the user's behalf, such as InsertIntoExpression, sets it as well.
  CalcColGrid->OnCellTxtChange = [this](TObject*, int32_t, int32_t, const std::string&) {
    CalcColGridModified = true;
  };
  DataFieldComboBox = Make<TComboBox>(this, calc, "DataFieldComboBox");
  DataFieldComboBox->OnSelect = [this](TObject*) {
    const int32_t i = DataFieldComboBox->ItemIndex();
    // Nothing is selected, so there is no name to insert.
    if (i < 0) return;
    std::string name = DataFieldComboBox->Items()->Strings(i);
    // Output names contain dots, which an expression writes as "$": choosing T.4 inserts T$4.
    std::replace(name.begin(), name.end(), '.', '$');
    InsertIntoExpression(name);
  };
  {
    int32_t i = 0;
    for (const char* op : {"+", "-", "*", "/", "^", "(", ")"}) {
      // Captured by value in the handler, which runs long after this loop has ended. The buttons
      // are named InsertOperator0Btn for "+" up to InsertOperator6Btn for ")".
      const std::string text = op;
      zolctl::AddButton(this, calc, ("InsertOperator" + std::to_string(i) + "Btn").c_str(), text,
                        8 + 28 * i, 4, 25, [this, text](TObject*) { InsertIntoExpression(text); });
      ++i;
    }
  }
  CalcColPopupMenu = new TPopupMenu(this);
  CalcColPopupMenu->SetName("CalcColPopupMenu");
  zolctl::AddMenuItem(this, CalcColPopupMenu->Items(), "CalcColCopyItem", "Copy to clipboard",
                      [this](TObject*) { CalcColGrid->CopyToClipboard(); });
  // The order of the rows is the order of calculation, so moving rows is how a user settles a
  // complaint from CheckCalcColOrder.
  zolctl::AddMenuItem(this, CalcColPopupMenu->Items(), "CalcColMoveUpItem", "Move row up",
                      [this](TObject*) { MoveCalcColRow(-1); });
  zolctl::AddMenuItem(this, CalcColPopupMenu->Items(), "CalcColMoveDownItem", "Move row down",
                      [this](TObject*) { MoveCalcColRow(1); });
  CalcColGrid->SetPopupMenu(CalcColPopupMenu);

  // ---- Debug
  TTabSheet* debug = Tab(this, Pages, "DebugTabSheet", "Debug");
  DebugOutputConfirm = Check(this, debug, "DebugOutputConfirm", "Confirm Debug output", false);
  DebugOutput = Check(this, debug, "DebugOutput", "Debug output after error", false);
  StatesDebug = Check(this, debug, "StatesDebug", "States, Errors during iteration", false);
  JacobianDebug = Check(this, debug, "JacobianDebug", "Jacobians during iteration", false);
  AutoErrorLogPopup = Check(this, debug, "AutoErrorLogPopup", "Automatic error log pop-up", true);
  LogErrorsinTextReport =
      Check(this, debug, "LogErrorsinTextReport", "Log errors in model text report", true);
  ChemEqCalcCheckFld =
      Check(this, debug, "ChemEqCalcCheckFld", "Chem. Equilibrium calc. errors ", true);

  // The option set's own buttons, under the pages.
  auto* setButtons = Make<TPanel>(this, this, "OptionSetButtonsPanel");
  setButtons->SetCaption("");
  setButtons->SetAlign(alBottom);
  setButtons->SetHeight(31);
  // Passes false, which limits the reset of the grids to visible ones; Revert All passes true and
  // includes the pages not shown.
  RevertToDefaultBtn =
      zolctl::AddButton(this, setButtons, "RevertToDefaultBtn", "Revert To Default", 6, 3, 110,
                        [this](TObject*) { ResetToCreateFormState(false); });
  RevertAllBtn = zolctl::AddButton(this, setButtons, "RevertAllBtn", "Revert All", 120, 3, 80,
                                   [this](TObject*) { ResetToCreateFormState(true); });
  // Does nothing when the form has no option services to ask.
  RevertToParentBtn =
      zolctl::AddButton(this, setButtons, "RevertToParentBtn",
                        "Revert to parent case/configuration", 204, 3, 210, [this](TObject*) {
                          if (IModelOptionServices* m = OptionServicesOf(this))
                            m->RevertOptionsSetToParent(this);
                        });
  CopyToParentBtn =
      zolctl::AddButton(this, setButtons, "CopyToParentBtn", "Copy to parent case/configuration",
                        418, 3, 210, [this](TObject*) {
                          if (IModelOptionServices* m = OptionServicesOf(this))
                            m->CopyOptionsSetToParent(this);
                        });

  // The state rules follow the fields they depend on.
  for (TCheckFld* f : {StStOutput, DesignOutput, Oinstalled, OutputToDbaseTablesActiveCheckFld,
                       UserdefinedTextToCommentCheckFld, DebugOutput})
    f->OnClick = [this](TObject*) { UpdateControlStates(); };
  // Choosing between own text and timestamp decides whether the text field can be edited.
  UserSpecCommentRadioGrpFld->OnClick = [this](TObject*) { UpdateControlStates(); };
  // The handlers run only on later clicks, so the starting states have to be set once here.
  UpdateControlStates();
}

// ---- species ---------------------------------------------------------------------------

bool TOutputOptions::SpecieSelected(TGas ig) {
  TStrings* items = GCoutputlist->Items();
  // The bounds test comes before Checked, so a number outside the list counts as not selected and
  // never reaches the control.
  if (ig < 0 || ig >= items->Count() || !GCoutputlist->Checked(ig)) return false;
  // Asked for every species at every station a pass posts: the list holds
  // the species in their own order, so item ig names the species as a rule
  // and the search without regard to case is left for a list that differs.
  return items->Get(ig) == SpecieNames[ig] || items->IndexOf(SpecieNames[ig]) >= 0;
}

// Holds nest: while at least one is open, the first call of CompositionSelection is remembered and
// later calls return the same answer without reading the controls. A check changed meanwhile is
// not seen until the last hold is released. Each hold needs its own release.
void TOutputOptions::HoldCompositionSelection() {
  ++FSelectionHolds;
}

void TOutputOptions::ReleaseCompositionSelection() {
  // A release without a hold is ignored, so the count cannot go below zero. Only the step from 1
  // to 0 drops the remembered selection.
  if (FSelectionHolds > 0 && --FSelectionHolds == 0) FSelectionHeld = false;
}

TCompositionOutputSelection TOutputOptions::CompositionSelection() {
  if (FSelectionHeld) return FHeldSelection;
  TCompositionOutputSelection s;
  s.FAR = GC_FAR->Checked();
  // Item 1 of the group is Vol%; Mass%, or no selection, gives false.
  s.VolumePercent = M_or_V->ItemIndex() == 1;
  for (int g = 0; g < GasSpecieCount; ++g)
    s.Species[g] = SpecieSelected(TGas(g));
  // Remembered only inside a hold. Outside one, the controls are read on every call and a change
  // shows at once.
  if (FSelectionHolds > 0) {
    FHeldSelection = s;
    FSelectionHeld = true;
  }
  return s;
}

// ---- units and formats -------------------------------------------------------------------

void TOutputOptions::ResetFormatsGridToStandard() {
  TNumGrid* g = FormatsNumGrid;
  g->BeginUpdate();
  // One more than the parameter types, for the title row: type p goes to row p + 1.
  g->SetRowCount(ParTypeCount + 1);
  for (int p = 0; p < ParTypeCount; ++p) {
    const int r = p + 1;
    g->SetCells(0, r, ParTypeNames[p]);
    // Filled from the built-in defaults, not from the tables in use. Only the grid changes here;
    // the tables follow when ApplyUnitFormats runs.
    g->SetCells(1, r, DefaultParTypeFormats[p][usSI]);
    g->SetDValues(2, r, DefaultParTypeFactors[p][usSI]);
    g->SetCells(3, r, DefaultParTypeUnits[p][usSI]);
    g->SetCells(4, r, DefaultParTypeFormats[p][usImperial]);
    g->SetDValues(5, r, DefaultParTypeFactors[p][usImperial]);
    g->SetCells(6, r, DefaultParTypeUnits[p][usImperial]);
  }
  g->EndUpdate();
}

// Copies the usable rows into the shared parameter type tables. Rows are matched by name and not
// by position, so their order is free, and of two rows with the same name the lower one counts. A
// row that fails a check is skipped whole.
void TOutputOptions::SetParFormatsFromGrid() {
  TNumGrid* g = FormatsNumGrid;
  for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
    const std::string name = "pt" + TrimCell(g, 0, r);
    int p = -1;
    // Compares without regard to case: the cell temp becomes pttemp and matches ptTemp. A name
    // that fits no type leaves p at -1 and the row is passed over.
    for (int i = 0; i < ParTypeCount; ++i)
      if (zol::SameTextAscii(name, std::string("pt") + ParTypeNames[i])) p = i;
    if (p < 0) continue;
    // A factor that cannot convert would divide every posting and field
    // display by zero or worse: the row is left out, the built-in row stays.
    Extended si = 0, imperial = 0;
    // StrToFloat raises an exception on text that is no number, an empty cell included.
    try {
      si = StrToFloat(TrimCell(g, 2, r));
      imperial = StrToFloat(TrimCell(g, 5, r));
    } catch (const Exception&) {
      continue;
    }
    // Both factors must pass before either is stored, so a row never changes one unit system
    // alone. A factor of 0, a negative one, infinity and NaN are all turned down.
    if (!(std::isfinite(si) && si > 0 && std::isfinite(imperial) && imperial > 0)) continue;
    ParTypeFormats[p][usSI] = g->Cells(1, r);
    ParTypeFactors[p][usSI] = static_cast<double>(si);
    ParTypeUnits[p][usSI] = g->Cells(3, r);
    ParTypeFormats[p][usImperial] = g->Cells(4, r);
    ParTypeFactors[p][usImperial] = static_cast<double>(imperial);
    ParTypeUnits[p][usImperial] = g->Cells(6, r);
  }
}

// Starts from the built-in tables each time, so switching custom formats off, or removing a row,
// brings the standard values back. Calling it repeatedly gives the same result.
void TOutputOptions::ApplyUnitFormats() {
  // The grid's rows change only some types: the others are the built-in ones.
  InitParTypeTables();
  if (UseCustomFormatsCheckFld->Checked()) SetParFormatsFromGrid();
}

// ---- stations ------------------------------------------------------------------------------

void TOutputOptions::StationLabelNumGridRefresh() {
  TNumGrid* g = StationLabelNumGrid;
  std::map<std::string, std::string> labels;
  // The labels are saved by station before the rows are rewritten, since a station may land in
  // another row. Labels of stations the model no longer has are dropped with the old rows.
  for (int r = g->FixedRows(); r < g->RowCount(); ++r)
    if (!TrimCell(g, 0, r).empty()) labels[TrimCell(g, 0, r)] = g->Cells(1, r);
  IOutputOptionsModel* model = ModelServices();
  std::vector<std::string> stations =
      model ? model->OutputStationNrs() : std::vector<std::string>();
  // Sorts as text without regard to case, so station 10 comes before station 2.
  std::sort(stations.begin(), stations.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // Inserted after the sort, so that it stays in the first data row. Without a model it is the
  // only station.
  stations.insert(stations.begin(), "a");
  g->BeginUpdate();
  g->SetRowCount(static_cast<int32_t>(stations.size()) + 1);
  for (size_t i = 0; i < stations.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    auto it = labels.find(stations[i]);
    g->SetCells(0, r, stations[i]);
    // A blank label is replaced by the station's own name: clearing the labels and refreshing
    // gives station 3 the label 3.
    g->SetCells(1, r, it != labels.end() && !Trim(it->second).empty() ? it->second : stations[i]);
  }
  g->EndUpdate();
}

void TOutputOptions::InsertIntoExpression(const std::string& Text) {
  TNumGrid* g = CalcColGrid;
  const int32_t r = g->Row();
  // The focused row can be the title row or lie outside the grid; nothing is inserted then.
  if (r < g->FixedRows() || r >= g->RowCount()) return;
  // The text goes to the end of the expression, not to the cursor: "W$2" followed by the button
  // "*" gives "W$2*".
  g->SetCells(ccExpression, r, g->Cells(ccExpression, r) + Text);
  CalcColGridModified = true;
}

// Delta is -1 for up and 1 for down. Both the row and its target must be data rows, so the first
// row cannot move up into the titles nor the last one out of the grid.
void TOutputOptions::MoveCalcColRow(int32_t Delta) {
  TNumGrid* g = CalcColGrid;
  const int32_t r = g->Row();
  const int32_t to = r + Delta;
  if (r < g->FixedRows() || r >= g->RowCount() || to < g->FixedRows() || to >= g->RowCount())
    return;
  g->MoveRow(r, to);
  // Keeps the focus on the moved definition, so a repeated command moves the same one further.
  g->SetRow(to);
  CalcColGridModified = true;
}

void TOutputOptions::ClearStationLabels() {
  // Only the labels go; the stations in column 0 stay, and a refresh fills the labels with the
  // station names again.
  for (int r = StationLabelNumGrid->FixedRows(); r < StationLabelNumGrid->RowCount(); ++r)
    StationLabelNumGrid->SetCells(1, r, "");
}

std::string TOutputOptions::AlternativeStation(const std::string& Station) {
  std::string result;
  // The arguments 0 and 1 are the column to search and the column to read; CurrentStation swaps
  // them. The result starts out as an empty string.
  GridLookup(StationLabelNumGrid, 0, 1, Station, result);
  return result;
}

std::string TOutputOptions::CurrentStation(const std::string& Label) {
  std::string result;
  GridLookup(StationLabelNumGrid, 1, 0, Label, result);
  return result;
}

// ---- global output selection -------------------------------------------------------------

void TOutputOptions::AddGlobalDataToArrays(TOutputParameterArray& Array, TObject* aOwningForm,
                                           const TGlobalPerformance& t, TUnitSystem UnitSystem) {
  // With object oriented output the names flagged as perf get a prefix: FN is posted as Perf.FN,
  // while OPR keeps its name.
  const bool oo = OOParamOutput->Checked();
  const bool installed = Oinstalled->Checked();
  auto post = [&](bool on, const char* name, bool perf, double value, TParType pt) {
    if (!on) return;
    if (perf && oo) {
      std::string n = "Perf.";
      n += name;
      Array.AddToOutputDataArrays(aOwningForm, n, value, pt, UnitSystem);
    } else {
      Array.AddToOutputDataArrays(aOwningForm, name, value, pt, UnitSystem);
    }
  };
  // The order of these calls is the order in which the values are offered to the array.
  post(Ofg->Checked(), "FG", true, t.FGtotal, ptForce);
  post(Ord->Checked(), "RD", true, t.RDtotal, ptForce);
  post(Ofn->Checked(), "FN", true, t.FNtotal, ptForce);
  post(Owf->Checked(), "WF", true, t.Wftotal, ptMassflow);
  post(Ow->Checked(), "W", false, t.Wtotal, ptMassflow);
  post(Oopr->Checked(), "OPR", false, t.OPRtotal, ptRatio);
  post(Oa0->Checked(), "A0tot", false, t.A0total, ptArea);
  post(Oa1->Checked(), "A1tot", false, t.A1total, ptArea);
  post(Oatot->Checked(), "A9tot", false, t.Aexittotal, ptArea);
  post(Otsfc->Checked(), "TSFC", true, t.TSFCtotal, ptTSFC);
  // The installed values need two checks. ODspill and ODaftbody are only disabled, not unchecked,
  // when Oinstalled is off, so their own state alone would not be enough.
  post(installed && Ofn->Checked(), "FNinst", false, t.FNtotalInstalled, ptForce);
  post(installed && Otsfc->Checked(), "TSFCinst", false, t.TSFCtotalInstalled, ptTSFC);
  post(installed && ODspill->Checked(), "DSpill", false, t.TotalDSpill, ptForce);
  post(installed && ODaftbody->Checked(), "DAfterBody", false, t.TotalDAftbody, ptForce);
  post(Opwshaft->Checked(), "PWshaft", false, t.ShaftPowerOutTotal, ptPower);
  post(Opwshaftsfc->Checked(), "SFCshaft", false, t.SFCshafttotal, ptSFCshaft);
}

// ---- control states and persistence --------------------------------------------------------

void TOutputOptions::UpdateControlStates() {
  const bool tables = OutputToDbaseTablesActiveCheckFld->Checked();
  for (TControl* c : std::initializer_list<TControl*>{DesignOutput,
                                                      DPTableOutConfirm,
                                                      InitDPTableOutConfirm,
                                                      DtableAuto,
                                                      AddBreakAfterInitDesignBeforeStSt,
                                                      StStOutput,
                                                      SSTabOutConfirm,
                                                      SStableAuto,
                                                      TransTableAuto,
                                                      StartSeriesAddCheckFld,
                                                      StStComment,
                                                      StStSeriesComment,
                                                      DesignComment,
                                                      TransientComment,
                                                      CaseNodeNumberToCommentCheckFld,
                                                      UserdefinedTextToCommentCheckFld,
                                                      UserSpecCommentRadioGrpFld,
                                                      UserSpecCommentStringFld,
                                                      CaseBreakIsGroupBreakCheckFld,
                                                      RestartCurveNrOnGroupBreakCheckFld})
    c->SetEnabled(tables);
  // With the case tables off everything stays disabled and the checks keep their values, so
  // switching them on again brings back the user's choices.
  if (tables) {
    const bool stst = StStOutput->Checked();
    SSTabOutConfirm->SetEnabled(stst);
    SStableAuto->SetEnabled(stst);
    // Here the check is cleared as well as disabled. Checking StStOutput again enables the pop-up
    // option but does not set it again; DtableAuto behaves the same way with DesignOutput.
    if (!stst) SStableAuto->SetChecked(false);
    const bool design = DesignOutput->Checked();
    DPTableOutConfirm->SetEnabled(design);
    InitDPTableOutConfirm->SetEnabled(design);
    DtableAuto->SetEnabled(design);
    if (!design) DtableAuto->SetChecked(false);
    const bool userText = UserdefinedTextToCommentCheckFld->Checked();
    UserSpecCommentRadioGrpFld->SetEnabled(userText);
    // The text is open for editing only when user text is wanted and item 0, the free text, is
    // chosen.
    UserSpecCommentStringFld->SetEnabled(userText && UserSpecCommentRadioGrpFld->ItemIndex() == 0);
  }
  ODspill->SetEnabled(Oinstalled->Checked());
  ODaftbody->SetEnabled(Oinstalled->Checked());
  DebugOutputConfirm->SetEnabled(DebugOutput->Checked());
}

void TOutputOptions::FormCreate(TObject* Sender) {
  // The grids take their cells when the form's controls are loaded: the
  // standard rows go in after that.
  ResetFormatsGridToStandard();
  // Runs after the rows are filled, so the inherited step finds the formats grid complete.
  TZOLFieldForm::FormCreate(Sender);
}

void TOutputOptions::FormShow(TObject* Sender) {
  TZOLFieldForm::FormShow(Sender);
  // Showing the form starts a new round of editing, so nothing counts as pending any more,
  // whatever an earlier round left behind.
  OutputOptionsChanged = false;
  FlAmbOutputOptionsChanged = false;
  CalcColGridModified = false;
  IOutputOptionsModel* model = ModelServices();
  if (model) {
    DataFieldComboBox->Items()->Clear();
    model->FillOutputNames(DataFieldComboBox->Items());
  }
  // Without a model the captions show the SI units.
  const TUnitSystem us = model ? model->OutputUnitSystem() : usSI;
  Otsfc->SetCaption("TSFC  (thrust specific fuel consumption,  " + ParTypeUnits[ptTSFC][us] + " )");
  Opwshaftsfc->SetCaption("SFC  (shaft power specific fuel consumption,  " +
                          ParTypeUnits[ptSFCshaft][us] + " )");
  UpdateControlStates();
  ApplyCompChangesBtn->SetEnabled(false);
  ApplyFlightChangesBtn->SetEnabled(false);
  // The list must be filled before the next line reads the checks, as it also restores the
  // selected entry. Setting the index in code does not fire OnChange, hence the direct call.
  FillComponentsComboBox();
  ComponentsComboBoxChange();
  ReadFlightConditionFields();
}

// The inherited handler decides first, and unless it sets mrOk nothing else happens. Then come
// pending remote changes, the check of the calculated expressions, the notice to the model and the
// unit formats. Remote changes that were confirmed have already been applied when a refused
// definition stops the sequence.
void TOutputOptions::OKbtnClick(TObject* Sender) {
  TZOLFieldForm::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return;
  // Pending remote changes; the headless answer is the default Yes, which
  // applies what the user set.
  if (OutputOptionsChanged &&
      MessageDlg(Format("Apply output option changes to \r\ncomponent '%s'?",
                        {ComponentsComboBoxFld->Text()}),
                 mtConfirmation, mbYesNo, 0) == mrYes)
    ApplyComponentChanges();
  if (FlAmbOutputOptionsChanged &&
      MessageDlg("Apply output option changes to \r\nthe Flight/Ambient Conditions?",
                 mtConfirmation, mbYesNo, 0) == mrYes)
    ApplyFlightConditionChanges();
  // Refused definitions keep the dialog open with their message.
  if (CalcColGridModified && !CheckCalcColOrder()) {
    SetModalResult(mrNone);
    return;
  }
  CalcColGridModified = false;
  IOutputOptionsModel* model = ModelServices();
  if (model) {
    // One such field is enough: the model is told once, and the loop ends there.
    for (INumFld* f : Fields(true))
      if (f->FontColor() == clNavy && f->HasChanged()) {
        model->OutputOptionsModelChanged();
        break;
      }
  }
  ApplyUnitFormats();
  // ClearOutputSelections may have disabled Cancel; accepting the dialog ends that state.
  Cancelbtn->SetEnabled(true);
  if (model) model->SetStationLabels();
}

// ---- the model's services ---------------------------------------------------------------------

IOutputOptionsModel* TOutputOptions::ModelServices() {
  // A model set explicitly comes first, otherwise the owner serves if it implements the interface.
  // The cast yields null for any other owner and for none, and callers have to allow for that.
  return Model ? Model : dynamic_cast<IOutputOptionsModel*>(Owner());
}

void TOutputOptions::OptionsChanged() {
  if (IOutputOptionsModel* model = ModelServices()) model->OutputOptionsModified();
}

// ---- component remote -------------------------------------------------------------------------

namespace {
const char* const AllGasPathEntry = "All Gas Path Components";
const char* const AllTurboEntry = "All Turbo Components";
} // namespace

void TOutputOptions::FillComponentsComboBox() {
  IOutputOptionsModel* model = ModelServices();
  if (!model) return;
  // Read before the list is cleared. If the component no longer exists, IndexOf returns -1 and the
  // box ends up with no selection.
  const std::string current = ComponentsComboBoxFld->Text();
  TStrings* items = ComponentsComboBoxFld->Items();
  items->Clear();
  for (IOutputRemoteComponent* c : model->RemoteComponents())
    items->Add(c->RemoteCompName());
  items->Add(AllGasPathEntry);
  items->Add(AllTurboEntry);
  ComponentsComboBoxFld->SetItemIndex(items->IndexOf(current));
}

std::vector<IOutputRemoteComponent*> TOutputOptions::CoveredComponents() {
  std::vector<IOutputRemoteComponent*> covered;
  IOutputOptionsModel* model = ModelServices();
  const std::string entry = ComponentsComboBoxFld->Text();
  if (!model || entry.empty()) return covered;
  for (IOutputRemoteComponent* c : model->RemoteComponents()) {
    // Applies before the name is looked at, so a component outside the gas path is not covered
    // even when its name is the one chosen.
    if (!c->RemoteIsGasPath()) continue;
    if (entry == AllGasPathEntry || (entry == AllTurboEntry && c->RemoteIsTurbo()) ||
        c->RemoteCompName() == entry)
      covered.push_back(c);
  }
  return covered;
}

// Shows the checks of the chosen component, or the common state of a group. In a group the first
// component that has a check sets it and marks it with Tag 3; a later one that differs turns it
// gray. With values on, on, off the check is set, kept and then grayed. A check that no covered
// component has stays off.
void TOutputOptions::ComponentsComboBoxChange() {
  // Setting a check in code fires its OnClick too; the flag keeps RemoteFieldClicked from taking
  // that for a change by the user.
  FReadingRemote = true;
  for (TCheckFld* f : ComponentRemoteFlds) {
    // The marks of the previous selection have to go, or its values would be taken for those of
    // the first component.
    f->SetTag(0);
    f->SetChecked(false);
  }
  const std::string entry = ComponentsComboBoxFld->Text();
  const bool group = entry == AllGasPathEntry || entry == AllTurboEntry;
  for (IOutputRemoteComponent* c : CoveredComponents()) {
    // Must come before the checks are read, so that they already reflect the linked components.
    c->RemoteRefreshFromLinkedComponents();
    for (TCheckFld* f : ComponentRemoteFlds) {
      TCheckFld* own = c->RemoteOutputCheckFld(f->Name());
      if (!own) continue;
      if (!group) {
        f->SetChecked(own->Checked());
      } else if (f->Tag() != 3) {
        f->SetChecked(own->Checked());
        f->SetTag(3);
      } else if (f->State() != cbGrayed && f->Checked() != own->Checked()) {
        f->SetState(cbGrayed);
      }
    }
  }
  FReadingRemote = false;
  OutputOptionsChanged = false;
  ApplyCompChangesBtn->SetEnabled(false);
  // A group has no single form to edit.
  EditCompBtn->SetEnabled(!entry.empty() && !group);
}

void TOutputOptions::RemoteFieldClicked(TCheckFld*) {
  if (FReadingRemote) return;
  // With no entry chosen there is no component to apply the click to.
  if (ComponentsComboBoxFld->Text().empty()) return;
  OutputOptionsChanged = true;
  ApplyCompChangesBtn->SetEnabled(true);
}

void TOutputOptions::ApplyComponentChanges() {
  const std::string entry = ComponentsComboBoxFld->Text();
  if (entry.empty()) {
    MessageDlg("No component has been set!", mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  IOutputOptionsModel* model = ModelServices();
  TStrings* central = model ? model->CentralOutputOptions() : nullptr;
  TStringList local;
  // The model's central list is used when there is one. The local list takes its place otherwise
  // and lives until the end of this call.
  TStrings* list = central ? central : &local;
  list->Clear();
  // Writes lines of the form Name=True or Name=False. Grayed checks are left out, so the
  // components keep their differing values.
  for (TCheckFld* f : ComponentRemoteFlds)
    if (f->State() != cbGrayed) list->Add(f->Name() + "=" + (f->Checked() ? "True" : "False"));
  // Filled only for the duration of this call: it collects the shaft IDs of the turbo components
  // below and is emptied again before returning.
  ShaftIDList.Clear();
  const std::vector<IOutputRemoteComponent*> covered = CoveredComponents();
  for (IOutputRemoteComponent* c : covered) {
    c->RemoteSetOutputOptionsFromList(list, DoSetMapParms);
    if (c->RemoteIsTurbo()) ShaftIDList.Add(c->RemoteShaftID());
  }
  // For the whole gas path the model sets the outputs of the component forms in one call;
  // otherwise each covered component aligns its linked ones. Both come after all covered
  // components have received the list.
  if (entry == AllGasPathEntry) {
    if (model) model->SetOutputInTZOLcompForms();
  } else {
    for (IOutputRemoteComponent* c : covered)
      if (entry != AllTurboEntry || c->RemoteIsTurbo()) c->RemoteAlignLinkedOutputs();
  }
  ShaftIDList.Clear();
  OutputOptionsChanged = false;
  // The request to set map parameters holds for one application only.
  DoSetMapParms = false;
  ApplyCompChangesBtn->SetEnabled(false);
}

// Clears the group picked by the radio buttons directly in the components, the flight conditions
// or this form, without waiting for Apply or OK. Cancel therefore stays disabled until OKbtnClick
// enables it again.
void TOutputOptions::ClearOutputSelections() {
  IOutputOptionsModel* model = ModelServices();
  if (AllMdlCompsRadioButtonFld->Checked()) {
    if (model)
      for (IOutputRemoteComponent* c : model->RemoteComponents())
        c->RemoteClearOutputChecks();
    // Reads the cleared checks back, so that the remote page shows the new state and nothing is
    // left pending.
    ComponentsComboBoxChange();
  } else if (FlAmbCondRadioButtonFld->Checked()) {
    if (TFieldForm* fc = model ? model->FlightConditionsForm() : nullptr)
      for (int i = 0; i < fc->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TCheckFld*>(fc->Components(i))) c->SetChecked(false);
  } else if (GlobalRadioButtonFld->Checked()) {
    for (TCheckFld* f : {Owf, Ow, Oatot, Oopr, Oa0, Oa1, Otsfc, Ofn, Ofg, Ord, Oinstalled, ODspill,
                         ODaftbody, Opwshaft, Opwshaftsfc})
      f->SetChecked(false);
  }
  // What was cleared cannot be restored by Cancel.
  Cancelbtn->SetEnabled(false);
}

void TOutputOptions::EditComponent() {
  IOutputOptionsModel* model = ModelServices();
  const std::string entry = ComponentsComboBoxFld->Text();
  // Only a single component can be opened, so the two group entries are turned away here as well
  // as by the disabled button.
  if (!model || entry.empty() || entry == AllGasPathEntry || entry == AllTurboEntry) return;
  model->OpenEditComp(entry, "Ocompnrs");
}

// ---- flight-condition remote -------------------------------------------------------------------

namespace {
// The check of the flight conditions that a check of the flight page mirrors
// (the page names some of them differently).
std::string FlightFieldName(const std::string& RemoteName) {
  // An entry without a field, and a name that is not registered, fall back to the name itself, so
  // a check named alike on both forms needs no mapping.
  for (const TRemoteOutputCheck& c : FlightChecks())
    if (RemoteName == c.Name) return c.Field ? c.Field : c.Name;
  return RemoteName;
}
} // namespace

void TOutputOptions::FlightFieldClicked() {
  if (FReadingRemote || ComponentsComboBoxFld->Text().empty()) return;
  FlAmbOutputOptionsChanged = true;
  ApplyFlightChangesBtn->SetEnabled(true);
}

void TOutputOptions::ApplyFlightConditionChanges() {
  IOutputOptionsModel* model = ModelServices();
  TFieldForm* fc = model ? model->FlightConditionsForm() : nullptr;
  if (fc)
    for (TCheckFld* f : FlightRemoteFlds)
      if (auto* target = dynamic_cast<TCheckFld*>(fc->FindComponent(FlightFieldName(f->Name()))))
        target->SetChecked(f->Checked());
  FlAmbOutputOptionsChanged = false;
  ApplyFlightChangesBtn->SetEnabled(false);
}

// Takes the flight form's present state, so the Refresh button also discards clicks that were not
// applied. Without that form the page is left as it is.
void TOutputOptions::ReadFlightConditionFields() {
  IOutputOptionsModel* model = ModelServices();
  TFieldForm* fc = model ? model->FlightConditionsForm() : nullptr;
  if (!fc) return;
  // Keeps FlightFieldClicked from marking the values set below as changes by the user.
  FReadingRemote = true;
  for (TCheckFld* f : FlightRemoteFlds)
    if (auto* source = dynamic_cast<TCheckFld*>(fc->FindComponent(FlightFieldName(f->Name()))))
      f->SetChecked(source->Checked());
  FReadingRemote = false;
  FlAmbOutputOptionsChanged = false;
}

void TOutputOptions::ResetToCreateFormState(bool AlsoIfInvisible) {
  TZOLFieldForm::ResetToCreateFormState(AlsoIfInvisible);
  // The formats grid returns to its standard rows and not to an empty one, which is why it is
  // handled apart from the two grids below.
  if (AlsoIfInvisible || ControlIsVisible(FormatsNumGrid)) ResetFormatsGridToStandard();
  for (TNumGrid* g : {CalcColGrid, StationLabelNumGrid})
    if (AlsoIfInvisible || ControlIsVisible(g)) {
      // Back to the title row and one data row, which is then initialized, as the grids were when
      // made.
      g->SetRowCount(2);
      g->InitRow(1);
    }
  // The inherited reset may have changed the checks on which other controls depend.
  UpdateControlStates();
}

void TOutputOptions::CustomReadFromXML(TXmlNode Node) {
  TZOLFieldForm::CustomReadFromXML(Node);
  // The loaded settings may include the custom formats, so the shared tables are rebuilt only
  // after the inherited read has filled the fields and grids.
  ApplyUnitFormats();
  UpdateControlStates();
}

void TOutputOptions::CustomReadFromStream(TReader* Reader) {
  TZOLFieldForm::CustomReadFromStream(Reader);
  // The same order as for XML: first the fields, then the tables and control states derived from
  // them.
  ApplyUnitFormats();
  UpdateControlStates();
}
