// Model preparation: checking the components and ordering them into the
// calculation list.
//
// The order: case controls first, then the unlinked components (each after
// its control), then the gas path walked downstream from every inlet (by
// inlet number, then outlet station). A component with two inlets joins the
// list only once both upstream components are listed, so a mixer comes after
// both branches of its splitter; a heat exchanger always joins and is listed
// once per side, each time after its control. Whatever the walk from the
// inlets did not reach is walked from the outlets of the listed components.
//
// The walk is bounded: no block is listed more than twice and the list never
// grows beyond twice the number of blocks, so a diagram whose gas path loops
// back on itself is refused with a message instead of growing without end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/SysUtils.h"
#include "source/options/GenOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "source/components/Inlet.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/Finally.h"
#include "source/model/ModelForm.h"
#include "source/output/zolodmod.h"
#include "vcl/QZParser.h"

namespace {

int CountIn(const std::vector<TZOLcomp*>& List, const TZOLcomp* c) {
  return static_cast<int>(std::count(List.begin(), List.end(), c));
}

bool Listed(const std::vector<TZOLcomp*>& List, const TZOLcomp* c) {
  return std::find(List.begin(), List.end(), c) != List.end();
}

bool FormIs(const TZOLcomp* c, const char* ClassName) {
  if (!c || !c->Compform) return false;
  // Asked for every block at every point; the answer depends on the form's
  // class alone, and a class's type record outlives every object of it.
  struct TKnown {
    const std::type_info* Type;
    std::string Ancestor;
    bool Is;
  };
  thread_local std::vector<TKnown> known;
  const std::type_info* type = &typeid(*c->Compform);
  const std::string_view ancestor(ClassName);
  for (const TKnown& k : known)
    if (k.Type == type && k.Ancestor == ancestor) return k.Is;
  const bool is = c->Compform->InheritsFrom(ClassName);
  known.push_back(TKnown{type, ClassName, is});
  return is;
}

// The inlet's number field; inlets without one count as number 0.
int32_t InletNrOf(const TZOLcomp* c) {
  // Asked at every preparation: an inlet form holds its field, found here
  // without searching the form's components by name.
  if (const auto* inlet = dynamic_cast<const TInlet*>(c->Compform);
      inlet && inlet->InletNr && inlet->InletNr->Owner() == inlet &&
      SameText(inlet->InletNr->Name(), "InletNr"))
    return static_cast<int32_t>(std::lround(static_cast<double>(inlet->InletNr->Value())));
  if (auto* f = dynamic_cast<TNumFld*>(c->Compform->FindComponent("InletNr")))
    return static_cast<int32_t>(std::lround(static_cast<double>(f->Value())));
  return 0;
}

void SetCalcNr(TZOLcomp* c, int32_t Nr) {
  if (c->Compform && c->Compform->Nr) c->Compform->Nr->SetValue(Nr);
}

// Each listed block's calculation number is its first place in the list
// (a number already right is left as it is).
void NumberAsListed(const std::vector<TZOLcomp*>& List) {
  for (size_t i = 0; i < List.size(); ++i) {
    TZOLcomp* c = List[i];
    const auto before = List.begin() + static_cast<std::ptrdiff_t>(i);
    if (std::find(List.begin(), before, c) == before && c->Compform && c->Compform->Nr &&
        c->Compform->Nr->RawValue() != static_cast<Extended>(i + 1))
      SetCalcNr(c, static_cast<int32_t>(i) + 1);
  }
}

// The station strings of the exit links that are visible and named, as a
// gas-path component lists them.
std::vector<std::string> ExitStationNames(const TZOLcomp* c) {
  std::vector<std::string> names;
  for (TLinktype lt : {ltOut1, ltOut2}) {
    TZOLLink* l = c->GetLink(lt);
    if (!l || !l->Visible()) continue;
    std::string s = Trim(c->LinkStationStr(lt));
    if (!s.empty()) names.push_back(s);
  }
  return names;
}

} // namespace

// ---- the walk ---------------------------------------------------------------------

// The calculation list under construction, with the bound on its growth.
class TCalcListBuilder {
public:
  TCalcListBuilder(std::vector<TZOLcomp*>& List, size_t BlockCount)
      : FList(List), FMaxLength(2 * BlockCount) {}

  // Appends b (after its control) unless b is listed already.
  void Append(TZOLcomp* b) {
    if (Listed(FList, b)) return;
    if (b->Cctrl) Push(b->Cctrl);
    Push(b);
  }

  // Walks the gas path from c; False when the walk had to be stopped because
  // the path loops back on itself (LoopBlock tells where).
  bool Walk(TZOLcomp* c, bool UpstreamTest) {
    while (c) {
      const bool recuperator = FormIs(c, "THXForm");
      if (UpstreamTest && !recuperator) {
        if (c->Cin1 && !Listed(FList, c->Cin1)) return true;
        if (c->Cin2 && !Listed(FList, c->Cin2)) return true;
      }
      if (CountIn(FList, c) >= 2 || FList.size() + 2 > FMaxLength) {
        LoopBlock = c;
        return false;
      }
      if (c->Cctrl) Push(c->Cctrl);
      Push(c);

      if (c->Cout1 && !c->Cout2) {
        c = c->Cout1;
      } else if (!c->Cout1 && c->Cout2) {
        c = c->Cout2;
      } else if (!c->Cout1 && !c->Cout2) {
        return true;
      } else if (c->Cin1 && c->Cin2) {
        // A heat exchanger leaves on the side it was entered: the entry
        // before it (its control when it has one) tells which.
        const bool fromCin1 = FList.size() >= 2 && FList[FList.size() - 2] == c->Cin1;
        c = fromCin1 ? c->Cout1 : c->Cout2;
      } else {
        // A split: the branch of higher priority first, completely; on equal
        // priority the one with the lower station number.
        TZOLLink* l1 = c->GetLink(ltOut1);
        TZOLLink* l2 = c->GetLink(ltOut2);
        const TCalcOrderPriority p1 = l1 ? l1->CalcOrderPriority() : copNone;
        const TCalcOrderPriority p2 = l2 ? l2->CalcOrderPriority() : copNone;
        bool out1First = p1 > p2;
        if (p1 == p2) out1First = c->LinkStationNr(ltOut1) <= c->LinkStationNr(ltOut2);
        TZOLcomp* first = out1First ? c->Cout1 : c->Cout2;
        TZOLcomp* second = out1First ? c->Cout2 : c->Cout1;
        if (!Walk(first, UpstreamTest)) return false;
        if (Listed(FList, second)) return true;
        c = second;
      }
    }
    return true;
  }

  TZOLcomp* LoopBlock = nullptr;

private:
  void Push(TZOLcomp* b) { FList.push_back(b); }

  std::vector<TZOLcomp*>& FList;
  size_t FMaxLength;
};

// ---- preparation ------------------------------------------------------------------

bool TModelform::Check_and_Prepare_Model(TCalcMode Mode, bool Warnings, bool ForceTableRedefine) {
  Ignore255PlusOutputParamWarnings = false;
  Last255PlusOutputParameter.clear();
  // The output names given twice are not warned about again here: every
  // host point passes through, and the warnings come again only when the
  // output set changes (the output array finds that).
  // A host's point configured as the host's last one (nothing but input
  // values and points asked for since, no window shown) finds the diagram
  // as the last complete preparation left it: its links settled, its list,
  // station check and station labels stand. The components still check
  // their inputs, which a host may have set.
  FDiagramHeld = HostConfigurationHeld && FPreparationComplete && FLinksSettled;
  FPreparationComplete = false;
  TFinally heldReset([this] { FDiagramHeld = false; });
  if (!FDiagramHeld) TryAlllinks(); // does nothing while a configuration or case loads
  ODinit = false;
  if (!PrepareModel(Mode, Warnings)) return false;
  RefreshCompLabs();
  if (!FDiagramHeld) SetStationLabels();
  StatusBar->Panels(1)->Text = "Checked";
  FirstSeriesPoint = true;
  // The focused case's table gets the columns of the outputs just defined.
  // Without a database this says nothing: the failure to open one was said
  // when it happened, and a host switches table output off.
  if (IsCase() && OutpOptions->OutputToDbaseTablesActiveCheckFld &&
      OutpOptions->OutputToDbaseTablesActiveCheckFld->Checked()) {
    if (Dmod) Dmod->ResetNameWarnings();
    CaseTables.SetupCaseTable(ForceTableRedefine);
  }
  FPreparationComplete = true;
  return true;
}

bool TModelform::PrepareModel(TCalcMode Mode, bool Warnings) {
  // The key of the list in place is dropped first: whatever fails below
  // leaves the next preparation to make the list anew.
  std::vector<uint64_t> kept;
  kept.swap(FPreparedKey);
  // The calculation order comes first: it numbers the blocks, and the
  // components' checks below name them by that number (the one their
  // labels show and every later message gives), not by the one the project
  // was saved with.
  // (A diagram held as the last preparation left it passed the link check
  // then and has the key it had.)
  const bool held = FDiagramHeld && !kept.empty() && Warnings == FPreparedWarnings;
  if (!held && !CheckModelLinks(GenOptions->WarnIfNotLinkedCheckFld->Checked())) return false;
  // The list and the station check follow from the diagram's blocks, their
  // neighbours, links, stations and inlet numbers alone: with all of these
  // as they were at the last successful preparation the list in place is
  // the one a new walk would make, and the stations passed their check.
  std::vector<uint64_t> key;
  if (held)
    key.swap(kept);
  else
    key = PreparedKey(Warnings);
  // (A list someone else put in place since, e.g. for a report, is made anew.)
  const bool listStands = (held || (!kept.empty() && key == kept)) && CalcList == FPreparedList &&
                          InletList == FPreparedInlets;
  if (listStands) {
    NumberAsListed(CalcList);
  } else if (!MakeCalculationCompList(Warnings)) {
    return false;
  }
  // Every component checks its inputs at every preparation: a value a host
  // or a person set since the last point may be refused.
  for (TZOLcomp* c : DiagramBlocks()) {
    if (c->Deleted || c->CompType() == ctLineLink) continue;
    if (!c->Compform) {
      MessageDlg("Component has no form !", mtError, TMsgDlgButtons{mbOK, mbHelp}, 81322);
      return false;
    }
    // An input whose stored text is an expression that cannot be evaluated
    // fails here first: the parser's message names the field and the text,
    // not the component.
    try {
      if (!c->Compform->CheckComponent(Mode)) return false;
    } catch (const EMathParserError& e) {
      MessageDlg(e.Message + "\r\nin " + c->Compform->IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  }
  if (Mode <= cmInit) ResetMeasurementsAndConditions();
  if (listStands) {
    FPreparedKey.swap(key);
    return true;
  }
  if (Warnings) {
    // A block listed twice (a heat exchanger) is checked once.
    std::vector<std::string> seenComps, stations;
    for (TZOLcomp* c : CalcList) {
      if (!FormIs(c, "TGasiocompform")) continue;
      const std::string name = c->Compform->CompName->Text();
      if (std::find(seenComps.begin(), seenComps.end(), name) != seenComps.end()) continue;
      seenComps.push_back(name);
      for (const std::string& s : ExitStationNames(c)) {
        if (std::find(stations.begin(), stations.end(), s) != stations.end()) {
          MessageDlg(Format("Duplicate station \"%s\" found\r\nin component \"%s\",\r\nplease "
                            "modify the station name.",
                            {s, name}),
                     mtWarning, TMsgDlgButtons{mbOK}, 0);
          return false;
        }
        stations.push_back(s);
      }
    }
  }
  FPreparedKey.swap(key);
  FPreparedWarnings = Warnings;
  FPreparedList = CalcList;
  FPreparedInlets = InletList;
  return true;
}

std::vector<uint64_t> TModelform::PreparedKey(bool Warnings) const {
  std::vector<uint64_t> k;
  const std::vector<TZOLcomp*> blocks = DiagramBlocks();
  k.reserve(16 + 24 * blocks.size());
  auto word = [&k](auto v) {
    if constexpr (std::is_pointer_v<decltype(v)>)
      k.push_back(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(v)));
    else if constexpr (std::is_floating_point_v<decltype(v)>) {
      const double d = static_cast<double>(v);
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      k.push_back(bits);
    } else
      k.push_back(static_cast<uint64_t>(v));
  };
  word(Warnings);
  word(blocks.size());
  for (TZOLcomp* c : blocks) {
    word(c);
    word(c->Deleted);
    word(static_cast<int64_t>(c->CompType()));
    word(static_cast<int64_t>(c->CalcOrderPriority()));
    word(c->Compform);
    word(c->Compform ? &typeid(*c->Compform) : nullptr);
    for (const TZOLcomp* n : {c->Cin1, c->Cin2, c->Cout1, c->Cout2, c->Cctrl})
      word(n);
    for (TLinktype lt : {ltOut1, ltOut2}) {
      const TZOLLink* l = c->GetLink(lt);
      word(l);
      if (!l) continue;
      word(l->Visible());
      word(static_cast<int64_t>(l->CalcOrderPriority()));
      word(l->Station());
    }
    if (!c->Deleted && c->Compform && FormIs(c, "TInlet")) word(static_cast<int64_t>(InletNrOf(c)));
  }
  return k;
}

bool TModelform::CheckModelLinks(bool WarnIfNotLinked) {
  for (TZOLcomp* c : DiagramBlocks()) {
    if (c->Deleted) continue;
    if (c->CompType() != ctModelComp && c->CompType() != ctNoGpLink) continue;
    if (!c->SetModelLinks(WarnIfNotLinked)) return false;
  }
  return true;
}

bool TModelform::OrderForCalculation(std::vector<TZOLcomp*>& List, std::vector<TZOLcomp*>& Inlets,
                                     TZOLcomp*& LoopBlock) {
  List.clear();
  Inlets.clear();
  LoopBlock = nullptr;
  const std::vector<TZOLcomp*> blocks = DiagramBlocks();
  TCalcListBuilder list(List, blocks.size());

  for (TZOLcomp* c : blocks)
    if (!c->Deleted && c->CalcOrderPriority() == copFirst && c->Compform) list.Append(c);
  for (TZOLcomp* c : blocks)
    if (!c->Deleted && (c->CompType() == ctNoLink || c->CompType() == ctNoGpLink) && c->Compform)
      list.Append(c);

  for (TZOLcomp* c : blocks) {
    if (c->Deleted || !FormIs(c, "TInlet")) continue;
    const int32_t nr = InletNrOf(c);
    const double station = c->LinkStationNr(ltOut1);
    auto at = std::find_if(Inlets.begin(), Inlets.end(), [&](TZOLcomp* i) {
      const int32_t inr = InletNrOf(i);
      return inr > nr || (inr == nr && i->LinkStationNr(ltOut1) >= station);
    });
    Inlets.insert(at, c);
  }

  bool ok = true;
  for (TZOLcomp* inlet : Inlets)
    if (ok) ok = list.Walk(inlet, true);
  // Whatever the inlets did not reach, from the outlets of what is listed.
  const size_t listed = List.size();
  for (size_t i = 0; ok && i < listed; ++i) {
    TZOLcomp* e = List[i];
    for (TZOLcomp* next : {e->Cout1, e->Cout2})
      if (ok && next && !Listed(List, next)) ok = list.Walk(next, false);
  }
  LoopBlock = list.LoopBlock;
  return ok;
}

bool TModelform::MakeCalculationCompList(bool InletWarning) {
  if (!CheckModelLinks(GenOptions->WarnIfNotLinkedCheckFld->Checked())) return false;
  TZOLcomp* loop = nullptr;
  const bool ordered = OrderForCalculation(CalcList, InletList, loop);
  if (InletWarning && InletList.empty()) {
    NumberAsListed(CalcList);
    MessageDlg("No Inlet component found!", mtError, TMsgDlgButtons{mbOK, mbHelp}, 81325);
    return false;
  }
  if (!ordered) {
    MessageDlg("The gas path could not be put in calculation order: it loops back on itself "
               "at\r\n" +
                   loop->CompIDstr() + "\r\nPlease check the links of the model.",
               mtError, TMsgDlgButtons{mbOK}, 0);
    CalcList.clear();
    InletList.clear();
    return false;
  }
  NumberAsListed(CalcList);
  return true;
}

void TModelform::NumberInCalcOrder() {
  // Unlinked points are told by the run; here they only end a walk.
  if (!CheckModelLinks(false)) return;
  std::vector<TZOLcomp*> list, inlets;
  TZOLcomp* loop = nullptr;
  if (!OrderForCalculation(list, inlets, loop)) return;
  NumberAsListed(list);
  RefreshCompLabs();
}

void TModelform::ResetMeasurementsAndConditions() {
  for (TZOLcomp* c : CalcList) {
    TZOLcompform* f = c->Compform;
    if (!f) continue;
    if (f->CompPerfParameters) f->CompPerfParameters->Clear();
    if (f->Conditions) f->Conditions->Clear();
    // The measurement names are those of the output array.
    if (auto* g = dynamic_cast<TGasiocompform*>(f)) {
      g->Set_Station_and_Par_NumberStrings(otOutpArrays);
      g->SetStationAndCompositionParIDs(otOutpArrays);
    }
    f->AddMeasurementsAndConditions();
  }
  const TUnitSystem us = ModelUnitSystem();
  ModelPerfParameters.Clear();
  ModelPerfParameters.AddObject("Wftotal",
                                new TParameter("Wftotal", Wftotal, ptMassflow, us, "", ""));
  ModelPerfParameters.AddObject("FN", new TParameter("FN", FNtotal, ptForce, us, "", ""));
  ModelPerfParameters.AddObject("PWshaft",
                                new TParameter("PWshaft", ShaftPowerOutTotal, ptPower, us, "", ""));
  CalculatedParameters.Clear();
  TNumGrid* grid = OutpOptions->CalcColGrid;
  for (int32_t r = 1; r < grid->RowCount() && r <= CalcColValueCount; ++r) {
    const std::string name = Trim(grid->Cells(ccName, r));
    if (name.empty()) continue;
    CalculatedParameters.AddObject(name, new TParameter(name, CalcColValues[r], ptNone, us,
                                                        Trim(grid->Cells(ccUnit, r)),
                                                        Trim(grid->Cells(ccFormat, r))));
  }
}

bool TModelform::NeedODmaps() {
  return ODinit || GetCaseType() > ctpDesSeries || GenOptions->CalcMapSFsinDPcases->Checked();
}

void TModelform::RefreshCompLabs() {
  for (TZOLcomp* c : DiagramBlocks())
    c->Invalidate();
}

void TModelform::SetStationLabels() {
  const bool alternative =
      OutpOptions->AltStationOutput->Checked() && GenOptions->ShowAlternativeStation->Checked();
  for (TZOLcomp* c : DiagramBlocks()) {
    if (c->Compform) c->Compform->SetAltDescrLabelCaption();
    // Setting the string shows it on the point's label.
    for (TZOLLink* l : c->KeptLinks())
      l->SetStationString(alternative && l->HasStation()
                              ? OutpOptions->AlternativeStation(StationNrToStr(l->Station()))
                              : std::string());
  }
}

std::string TModelform::GetStationNrsList() const {
  // A gas-path form gives its own list (a turbine adds its vane exit
  // station); a form that is only registered as one gives its exit stations.
  std::string list;
  for (TZOLcomp* c : DiagramBlocks()) {
    if (!c->Compform) continue;
    if (auto* f = dynamic_cast<TGasiocompform*>(c->Compform))
      list += f->GasPathStationNrList();
    else if (FormIs(c, "TGasiocompform"))
      for (const std::string& s : ExitStationNames(c))
        list += s + "\r\n";
  }
  return list;
}

std::vector<std::string> TModelform::OutputStationNrs() {
  std::vector<std::string> nrs;
  for (TZOLcomp* c : DiagramBlocks())
    if (FormIs(c, "TGasiocompform"))
      for (const std::string& s : ExitStationNames(c))
        nrs.push_back(s);
  return nrs;
}

TModalResult TModelform::ModelUnitsChangedAction(const std::string& GoBackString) {
  return MessageDlg(Format("Unit system changed with existing output tables.\r\nTo avoid "
                           "inconsistent units in tables, you are advised to\r\nre-define output "
                           "tables.\r\n\r\nPress \"Ok\" to re-define output tables,\r\npress "
                           "\"Cancel\" to go back to %s window,\r\npress \"Ignore\" to continue "
                           "the table with different units.",
                           {GoBackString}),
                    mtWarning, TMsgDlgButtons{mbOK, mbCancel, mbIgnore}, 0);
}

// ---- resets -------------------------------------------------------------------------

void TModelform::ResetModel() {
  IgnoreDuplicateOutputParamWarnings = !OutpOptions->WarnDuplParNameCheckFld->Checked();
  ClearStatesAndErrors();
  Dynamics.Clear();
  ResetDesign(); // solver and model time back to the design point
  CalcMode = cmNone;
  ResetComp();
  StatusBar->Panels(1)->Text = "Reset / Not initialized";
  SetSimError(seNone);
}

bool TModelform::ResetODinputtoDP(bool DoConfirm) {
  // Every component resets its off-design input to the design values during
  // the design-point passes of this call only.
  struct TEnforceScope {
    bool& Flag;
    explicit TEnforceScope(bool& AFlag) : Flag(AFlag) { Flag = true; }
    ~TEnforceScope() { Flag = false; }
  } enforce(EnforceResetODtoDP);
  // Headless answer Cancel: the single-point off-design input is kept.
  if (DoConfirm &&
      MessageDlg("Are you sure you want to reset all OD input to DP values?\r\n(Note that all "
                 "single point OD input will be lost)",
                 mtConfirmation, mbOKCancel, 0, mbCancel) != mrOk)
    return false;
  if (!InitModel(true)) return false;
  ResetModel();
  return CalcDesign("Design Point", false, false, false);
}

bool TModelform::ResetDeteriorationValues() {
  for (TZOLcomp* c : DiagramBlocks()) {
    TZOLcompform* f = c->Compform;
    if (!f || !f->DeteriorationTSheet || !FormIs(c, "TGasiocompform")) continue;
    TTabSheet* sheet = f->DeteriorationTSheet;
    for (int i = 0; i < sheet->ControlCount(); ++i)
      if (auto* n = dynamic_cast<TNumFld*>(sheet->Controls(i))) n->SetValue(0);
  }
  return true;
}
