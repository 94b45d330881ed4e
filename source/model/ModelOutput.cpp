// The model output list's naming rules that the pass does not build itself,
// and the small model queries that components and dialogs use.
//
// Composition outputs: the fuel-air ratio as "FAR" at the station and one
// concentration per selected species, "[" + species + "]" + station, or with
// object-oriented names "F" + station + ".[" + species + "]" (the ambient
// station "a" without the "F"). Expression variables of the model parser:
// output names with "$" for ".", MAPOUT, TIME/POINT, RANDOM and GAUSS.
#include <algorithm>
#include <cmath>

#include "platform/ActnList.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/Turbcompform.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelForm.h"
#include "source/output/RandomService.h"
#include "vcl/ControlHelpers.h"
#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"
#include "vcl/QZParser.h"

namespace {

// Fields with this XML tag are never propagated to child nodes.
constexpr int32_t NoPropagationTagXML = 101;
// Component names are listed with at most this many characters.
constexpr size_t ComponentNameLength = 50;

// Exact, case-sensitive search. The index found also serves for AlternativeParameterNames, so both
// tables must keep the same order and length; -1 means the name has no entry.
int DefaultParameterIndex(const std::string& Name) {
  for (int i = 0; i < ParameterNameCount; ++i)
    if (Name == DefaultParameterNames[i]) return i;
  return -1;
}

} // namespace

// ---- composition ------------------------------------------------------------------------

void TModelform::AddCompositionToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                                        const std::string& CompositionIDstr,
                                        const TGasconditions& GConds, TUnitSystem AUnitSystem) {
  // Every target other than otOPreport ends up in the output arrays.
  if (OutputTarget == otOPreport)
    AddCompositionToReportLines(CompositionIDstr, GConds, AUnitSystem);
  else
    AddCompositionToArrays(aOwningForm, CompositionIDstr, GConds, AUnitSystem);
}

void TModelform::AddCompositionToArrays(TObject* aOwningForm, const std::string& CompositionIDstr,
                                        const TGasconditions& GConds, TUnitSystem AUnitSystem) {
  // The ratio has its own check and is posted before the species, so it appears even when no
  // species is selected.
  if (OutpOptions->GC_FAR->Checked())
    AddToOutput(aOwningForm, otOutpArrays, "FAR", CompositionIDstr, GConds.FARat, ptRatio,
                AUnitSystem);
  AddSpecieConcentrationsToArrays(aOwningForm, CompositionIDstr, GConds.Composition, AUnitSystem,
                                  GConds.CxHyOz_MoleMass);
}

void TModelform::AddSpecieConcentrationsToArrays(TObject* aOwningForm, const std::string& StatStr,
                                                 const TGasComposition& GC, TUnitSystem AUnitSystem,
                                                 double CxHyOzMolemass) {
  const TCompositionOutputSelection sel = OutpOptions->CompositionSelection();
  // With no species selected nothing is posted, and the station lookup and fraction conversion are
  // spared.
  if (std::none_of(sel.Species.begin(), sel.Species.end(), [](bool b) { return b; })) return;
  TOutputParameterArray& a = OutputParameterArray;
  if (!ObjectOrientedOutputNames()) {
    a.AddSpecieConcentrationsToArrays(aOwningForm, StatStr, GC, AUnitSystem, sel, CxHyOzMolemass);
    return;
  }
  // Object-oriented names put the station first; an alternative label is
  // turned back into its station.
  std::string station;
  GridLookup(OutpOptions->StationLabelNumGrid, 1, 0, StatStr, station);
  TGasComposition fractions{};
  // Relies on the order of the calculation modes: those before cmDesign count as not calculated.
  // The names are then still posted, with value 0, so the output list has its entries before there
  // is a result.
  const bool calculated = CalcMode >= cmDesign;
  if (calculated) {
    // Composition arrives as mass fractions, so volume percent needs the conversion to mole
    // fractions. A CxHyOzMolemass of zero or less means the caller has none of its own, and the
    // model's global value is used.
    if (sel.VolumePercent)
      MassToMoleFractionsGas(GC, fractions,
                             CxHyOzMolemass > 0 ? CxHyOzMolemass : GlobalCxHyOzMolemass);
    else
      fractions = GC;
  }
  const TParType pt = sel.VolumePercent ? ptConcV : ptConcM;
  const bool ambient = SameText(station, "a");
  for (int g = 0; g < GasSpecieCount; ++g) {
    if (!sel.Species[g]) continue;
    // The name buffer is a member reused for each species; without the clear, each name would be
    // appended to the one before.
    FNameBuf.clear();
    if (!ambient) FNameBuf.append("F");
    FNameBuf.append(station).append(".[").append(SpecieNames[g]).append("]");
    // Fractions are posted as percentages: 0.21 becomes 21.
    a.AddToOutputDataArrays(aOwningForm, FNameBuf, calculated ? fractions[g] * 100 : 0.0, pt,
                            AUnitSystem);
  }
}

// ---- the model parser ------------------------------------------------------------------------

TQZParser* TModelform::ModelParser() {
  // Created on first request and owned by the model, so callers must not delete the pointer. The
  // handler captures the model itself, which therefore has to outlive any use of the parser.
  if (!FModelParser) {
    FModelParser = std::make_unique<TQZParser>();
    FModelParser->SetIDstring("ModelParser");
    FModelParser->OnCheckVariable = [this](TObject* Sender, const std::string& Sname, bool& CheckOK,
                                           bool& VarIsNull) {
      ModelParserCheckVariable(Sender, Sname, CheckOK, VarIsNull);
    };
  }
  return FModelParser.get();
}

// Resolves a variable in a fixed order: MAPOUT, then the output array, then the time and random
// names, so an output called TIME would hide the transient time. Matching is done in upper case,
// and "$" stands for "." only in the first two lookups: "n$1" is sought as "N.1".
void TModelform::ModelParserCheckVariable(TObject* Sender, const std::string& Sname, bool& CheckOK,
                                          bool& VarIsNull) {
  std::string dotted = Sname;
  std::replace(dotted.begin(), dotted.end(), '$', '.');
  dotted = UpperCase(dotted);
  const std::string upper = UpperCase(Sname);
  double value = 0;
  if (dotted == "MAPOUT") {
    value = CalcColMapOutvalue;
  } else if (const int32_t i = OutputParameterArray.GetOutputParameterArrayIndex(dotted); i >= 0) {
    value = OutputParameterArray[i].Value;
  } else if (upper == "TIME" || upper == "POINT") {
    value = TransTime;
  } else if (upper == "RANDOM") {
    // A new number is drawn on every check, so checking the same expression again changes the
    // value and advances the random sequence. The same holds for GAUSS.
    value = ModelRandomService().Uniform();
  } else if (upper == "GAUSS") {
    value = ModelRandomService().Gauss();
  } else {
    // Neither flag is touched for an unknown name, so the caller's own settings stand.
    return; // left to the parser
  }
  auto* parser = dynamic_cast<TCustomParser*>(Sender);
  if (!parser) parser = ModelParser();
  // Stored under the spelling with "$" kept, since that is how the expression refers to it; the
  // dotted form serves only for the lookup.
  parser->SetVariable(upper, value);
  CheckOK = true;
  VarIsNull = false;
}

// ---- alternative names ---------------------------------------------------------------------

std::string TModelform::GetAlternativeParameterName(const std::string& DefaultName,
                                                    bool GetAlternative) const {
  // A name outside the table comes back unchanged, even when the alternative is asked for.
  const int i = DefaultParameterIndex(DefaultName);
  return GetAlternative && i >= 0 ? AlternativeParameterNames[i] : DefaultName;
}

// Object-oriented names always get their station back. Otherwise the station is returned only for
// a name in the default table, and only when GetAlternative and the alternative station option
// differ; if both are on or both are off, the result is empty.
std::string TModelform::GetAlternativeStationString(const std::string& DefaultName,
                                                    const std::string& StationString,
                                                    bool GetAlternative) const {
  if (ObjectOrientedOutputNames()) return StationString;
  if (DefaultParameterIndex(DefaultName) < 0) return "";
  return GetAlternative == OutpOptions->AltStationOutput->Checked() ? "" : StationString;
}

// ---- component names ------------------------------------------------------------------------

int32_t TModelform::GetComponentNames(TStringList* CompNames) const {
  // The list is rebuilt from scratch, with the form attached to each name as its object. Names may
  // be empty or repeated, and two long names that agree in their first 50 characters become equal
  // after the cut, so identify a component by the attached form, not by its text.
  CompNames->Clear();
  for (TZOLcomp* c : DiagramBlocks()) {
    if (c->Deleted || !c->Compform) continue;
    std::string name = c->Compform->CompName ? c->Compform->CompName->Text() : "";
    if (name.size() > ComponentNameLength) name.resize(ComponentNameLength);
    CompNames->AddObject(name, c->Compform);
  }
  return CompNames->Count();
}

int32_t TModelform::GetComponentNames_from_class(TStringList* CompNames, const std::string& AClass,
                                                 bool AlsoChildClasses) {
  // CNameList is a scratch list shared through the model and overwritten here. CompNames must be a
  // different list, because the Clear that follows would otherwise empty the source before it is
  // read.
  GetComponentNames(&CNameList);
  CompNames->Clear();
  for (int i = 0; i < CNameList.Count(); ++i) {
    TObject* f = CNameList.Objects(i);
    // InheritsFrom accepts the class itself as well as its descendants; without child classes the
    // class name must match, ignoring case.
    const bool fits = AlsoChildClasses ? f->InheritsFrom(AClass) : SameText(f->ClassName(), AClass);
    if (fits) CompNames->AddObject(CNameList[i], f);
  }
  return CompNames->Count();
}

// ---- calculation mode text --------------------------------------------------------------------

std::string TModelform::CalcModeString() const {
  // This flag takes precedence over the mode, and its text has no space, unlike the "Design Point"
  // of cmDesign; code comparing these strings must tell the two apart.
  if (AtDesignPoint) return "DesignPoint";
  switch (CalcMode) {
  case cmDesign:
    return "Design Point";
  case cmSteadyState:
  case cmStStSeries:
    return "Steady State";
  case cmTransient:
    return "Transient";
  case cmTransInitStSt:
    return "Trans.Init.St.St";
  default:
    return "";
  }
}

// ---- actions
// -------------------------------------------------------------------------------------

void TModelform::ActivateCtrlComponentActionExecute(const std::vector<TZOLcomp*>& SelectedBlocks) {
  // Each selected control is flipped on its own, not set to a common state: a selection of on and
  // off becomes off and on. The model is marked as changed only if at least one control was
  // flipped, so a selection without controls leaves it unmarked.
  bool changed = false;
  for (TZOLcomp* c : SelectedBlocks) {
    auto* ctrl = c ? dynamic_cast<TCtrlForm*>(c->Compform) : nullptr;
    if (!ctrl || !ctrl->ActiveCheckFld) continue;
    ctrl->ActiveCheckFld->SetChecked(!ctrl->ActiveCheckFld->Checked());
    ctrl->SetDescrLabelCaption();
    changed = true;
  }
  if (changed) SetModelChanged();
}

void TModelform::SetFldFormNumFldChangedHandler(TFieldForm* AFldForm) {
  if (!AFldForm) return;
  // Read-only state and tag are tested once, at the time of this call; a field made writable later
  // has no handler until this runs again. The handlers capture the model, so it must still exist
  // whenever a field fires.
  for (int i = 0; i < AFldForm->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<INumFld*>(AFldForm->Components(i));
        f && !f->GetReadOnly() && f->GetTagXML() != NoPropagationTagXML)
      f->AssignXmlWriteValueChanged([this](TObject* Sender, TXmlNode Node) {
        OptionFormNumFldXmlWriteValueChanged(Sender, Node);
      });
}

// ---- the output options' remote ------------------------------------------------------------

namespace {

// A check field that shows on its form: itself visible, on a visible group
// box or tab sheet. The remote reads and sets only such fields.
bool ShownOutputCheck(TCheckFld* F) {
  // Only the direct parent is examined, so a check placed on any other kind of container inside a
  // visible tab sheet does not count as shown.
  if (!F || !F->Visible()) return false;
  TWinControl* parent = F->Parent();
  return parent && parent->Visible() &&
         (dynamic_cast<TGroupBox*>(parent) || dynamic_cast<TTabSheet*>(parent));
}

// Climbs the whole parent chain, so nesting depth does not matter. The climb starts at the parent,
// which means that a page is not on itself; a null control gives false.
bool OnPage(TControl* C, TWinControl* Page) {
  for (TWinControl* p = C ? C->Parent() : nullptr; p; p = p->Parent())
    if (p == Page) return true;
  return false;
}

// A diagram block's form as the remote sees it. Only gas-path forms have
// output checks that the remote covers; every form can be named and cleared.
class TModelRemoteComponent final : public IOutputRemoteComponent {
public:
  explicit TModelRemoteComponent(TZOLcompform* AForm) : Form(AForm) {}
  // Not owned. The pointer also identifies the adapter: RemoteComponents compares it to decide
  // whether an existing adapter can be used again.
  TZOLcompform* const Form;

  std::string RemoteCompName() override { return Form->CompName ? Form->CompName->Text() : ""; }
  bool RemoteIsGasPath() override { return GasPath() != nullptr; }
  bool RemoteIsTurbo() override { return Turbo() != nullptr; }
  void RemoteRefreshFromLinkedComponents() override {
    if (TGasiocompform* g = GasPath()) g->GetOutputOptionsFromLinkedComponents();
  }
  TCheckFld* RemoteOutputCheckFld(const std::string& Name) override {
    // The result is null for an unknown name, for a component of another type and for a check that
    // is not shown, so the caller needs just one test.
    auto* f = dynamic_cast<TCheckFld*>(Form->FindComponent(Name));
    return ShownOutputCheck(f) ? f : nullptr;
  }
  void RemoteSetOutputOptionsFromList(TStrings* List, bool MapParms) override {
    if (TGasiocompform* g = GasPath()) g->SetOutputOptionsFromList(List, MapParms);
  }
  void RemoteAlignLinkedOutputs() override {
    if (TGasiocompform* g = GasPath()) g->SetINOutputOptionsInLinkedComps();
  }
  std::string RemoteShaftID() override {
    TTurbcompform* t = Turbo();
    return t && t->ShaftID ? t->ShaftID->Text() : "";
  }
  // Goes by position on the output tab sheet at any depth, not by visibility, so hidden checks are
  // cleared too, and it applies to forms outside the gas path as well.
  void RemoteClearOutputChecks() override {
    if (!Form->OutpTSheet) return;
    for (int i = 0; i < Form->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TCheckFld*>(Form->Components(i)); f && OnPage(f, Form->OutpTSheet))
        f->SetChecked(false);
  }

private:
  TGasiocompform* GasPath() const { return dynamic_cast<TGasiocompform*>(Form); }
  TTurbcompform* Turbo() const { return dynamic_cast<TTurbcompform*>(Form); }
};

} // namespace

std::vector<IOutputRemoteComponent*> TModelform::RemoteComponents() {
  // An adapter lives as long as its form is on the diagram, so that the
  // remote may hold the list while it works through it.
  std::vector<std::unique_ptr<IOutputRemoteComponent>> kept;
  std::vector<IOutputRemoteComponent*> list;
  for (TZOLcomp* c : DiagramBlocks()) {
    if (c->Deleted || !c->Compform) continue;
    std::unique_ptr<IOutputRemoteComponent> a;
    // An adapter taken over leaves a null slot behind, hence the test of old before its use. The
    // static_cast holds because this method, which fills the list, creates only
    // TModelRemoteComponent objects.
    for (auto& old : FRemoteComponents)
      if (old && static_cast<TModelRemoteComponent*>(old.get())->Form == c->Compform) {
        a = std::move(old);
        break;
      }
    if (!a) a = std::make_unique<TModelRemoteComponent>(c->Compform);
    list.push_back(a.get());
    kept.push_back(std::move(a));
  }
  // Replacing the list destroys the adapters that were not taken over. If A, B and C were listed
  // and B has since been deleted, A and C keep their addresses, while a pointer to B from an
  // earlier call is no longer valid.
  FRemoteComponents = std::move(kept);
  return list;
}

// Lets every gas-path form still on the diagram pass its output options on to its linked
// components. Blocks without a form drop out because the cast of a null pointer gives null.
void TModelform::SetOutputInTZOLcompForms() {
  for (TZOLcomp* c : DiagramBlocks())
    if (auto* g = dynamic_cast<TGasiocompform*>(c->Compform); g && !c->Deleted)
      g->SetINOutputOptionsInLinkedComps();
}

// An unknown component name, or a form without a block, is ignored without any message.
void TModelform::OpenEditComp(const std::string& CompName, const std::string& FocusName) {
  // Through the editing of the diagram, so that the case-type rule and the
  // change marks apply as for a double click.
  if (TZOLcompform* f = FindZOLcompform(CompName))
    if (TZOLcomp* b = f->Block()) EditZOLcomp(b, FocusName);
}

// ---- the window's output actions ---------------------------------------------------------

TModelform::TOutputListActionsMaker::TOutputListActionsMaker(TModelform& M) {
  // The model window is passed as owner and frees both the list and the action, so the raw
  // pointers kept in it need no delete.
  M.OutputListActions = new TActionList(&M);
  M.OutputListActions->SetName("OutputListActions");
  auto* drop = new TAction(&M);
  drop->SetName("DropOutputTableAction");
  drop->SetCaption("&Drop Output Table");
  drop->SetActionList(M.OutputListActions);
  // The handler holds a reference to the model, which is valid as long as the action is, since the
  // model owns it. CaseTables is reached only when the action runs, not while it is being set up.
  drop->OnExecute = [&M](TObject*) { M.CaseTables.DropOutputTableActionExecute(); };
  M.DropOutputTableAction = drop;
}
