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

#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/ZOLcomp.h"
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
  if (OutputTarget == otOPreport)
    AddCompositionToReportLines(CompositionIDstr, GConds, AUnitSystem);
  else
    AddCompositionToArrays(aOwningForm, CompositionIDstr, GConds, AUnitSystem);
}

void TModelform::AddCompositionToArrays(TObject* aOwningForm, const std::string& CompositionIDstr,
                                        const TGasconditions& GConds, TUnitSystem AUnitSystem) {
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
  const bool calculated = CalcMode >= cmDesign;
  if (calculated) {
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
    FNameBuf.clear();
    if (!ambient) FNameBuf.append("F");
    FNameBuf.append(station).append(".[").append(SpecieNames[g]).append("]");
    a.AddToOutputDataArrays(aOwningForm, FNameBuf, calculated ? fractions[g] * 100 : 0.0, pt,
                            AUnitSystem);
  }
}

// ---- the model parser ------------------------------------------------------------------------

TQZParser* TModelform::ModelParser() {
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
    value = ModelRandomService().Uniform();
  } else if (upper == "GAUSS") {
    value = ModelRandomService().Gauss();
  } else {
    return; // left to the parser
  }
  auto* parser = dynamic_cast<TCustomParser*>(Sender);
  if (!parser) parser = ModelParser();
  parser->SetVariable(upper, value);
  CheckOK = true;
  VarIsNull = false;
}

// ---- alternative names ---------------------------------------------------------------------

std::string TModelform::GetAlternativeParameterName(const std::string& DefaultName,
                                                    bool GetAlternative) const {
  const int i = DefaultParameterIndex(DefaultName);
  return GetAlternative && i >= 0 ? AlternativeParameterNames[i] : DefaultName;
}

std::string TModelform::GetAlternativeStationString(const std::string& DefaultName,
                                                    const std::string& StationString,
                                                    bool GetAlternative) const {
  if (ObjectOrientedOutputNames()) return StationString;
  if (DefaultParameterIndex(DefaultName) < 0) return "";
  return GetAlternative == OutpOptions->AltStationOutput->Checked() ? "" : StationString;
}

// ---- component names ------------------------------------------------------------------------

int32_t TModelform::GetComponentNames(TStringList* CompNames) const {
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
  GetComponentNames(&CNameList);
  CompNames->Clear();
  for (int i = 0; i < CNameList.Count(); ++i) {
    TObject* f = CNameList.Objects(i);
    const bool fits = AlsoChildClasses ? f->InheritsFrom(AClass) : SameText(f->ClassName(), AClass);
    if (fits) CompNames->AddObject(CNameList[i], f);
  }
  return CompNames->Count();
}

// ---- calculation mode text --------------------------------------------------------------------

std::string TModelform::CalcModeString() const {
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
  for (int i = 0; i < AFldForm->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<INumFld*>(AFldForm->Components(i));
        f && !f->GetReadOnly() && f->GetTagXML() != NoPropagationTagXML)
      f->AssignXmlWriteValueChanged([this](TObject* Sender, TXmlNode Node) {
        OptionFormNumFldXmlWriteValueChanged(Sender, Node);
      });
}
