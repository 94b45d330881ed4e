/*
 * Implements the base form that holds a diagram block's data: it builds its pages from a declared
 * input table, answers for the component's identity, reads and writes properties by name and
 * writes the text reports. The calculation steps are hooks that here mostly do nothing and answer
 * True, so a derived form overrides just those it needs. The block is found through the form's
 * owner, and code that needs it copes with a form that has none. CompName, Nr and ID feed the
 * block's label, the error texts and the output suffixes, which are rewritten after loading and
 * when those inputs change.
 */
#include "source/framework/ZOLcompform.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/framework/ZOLcomp.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TZOLcompform, TZOLFieldForm)

std::string RuleLine(char c) {
  // Needs parentheses: with braces the string would hold two characters, the one with code 80 and
  // c.
  return std::string(80, c);
}

// ---- property tables ------------------------------------------------------------------

const TPropInfo* TPropertyTable::Find(const std::string& Name) const {
  // Searches from the derived table up to its ancestors, so a redeclared name hides the ancestor's
  // property. Letter case does not matter.
  for (const TPropertyTable* t = this; t; t = t->FParent)
    for (const TPropInfo& p : t->FProps)
      if (SameText(p.Name, Name)) return &p;
  return nullptr;
}

// Ancestors' properties come first. A redeclared name is listed twice, since nothing is filtered
// here, unlike in Find. The pointers refer into the tables and last as long as these do.
std::vector<const TPropInfo*> TPropertyTable::All() const {
  std::vector<const TPropInfo*> list;
  if (FParent) list = FParent->All();
  for (const TPropInfo& p : FProps)
    list.push_back(&p);
  return list;
}

// Wraps integer accessors in the double-valued ones that all properties share. With an empty Set
// the property is read-only, and SetPropertyValue answers False for it.
TPropInfo MakeIntProp(const char* Name, std::function<int32_t(const TZOLcompform&)> Get,
                      std::function<void(TZOLcompform&, int32_t)> Set) {
  TPropInfo p;
  p.Name = Name;
  p.Kind = pkInteger;
  p.TypeName = "Integer";
  p.Get = [Get](const TZOLcompform& f) { return static_cast<double>(Get(f)); };
  // Without this test the lambda would hide the empty function: the property would look writable
  // and throw when set.
  if (Set)
    p.Set = [Set](TZOLcompform& f, double v) {
      // Guarded by the caller: finite and inside the integer range.
      Set(f, static_cast<int32_t>(std::lround(v)));
    };
  return p;
}

// The base class publishes no Double properties.
const TPropertyTable& TZOLcompform::StaticPropertyTable() {
  static const TPropertyTable table(nullptr, {});
  return table;
}

// ---- construction ---------------------------------------------------------------------

using zolctl::Make;

// Rows stand after the row that makes their parent: General before ModelOpt, Onamesgbox before
// Ocompnrs. Panel1 and PageControl1 have no row, because the constructor makes them first. Keep
// this order when adding rows; the Remarks row, for one, reads RemarksTSheet directly.
const TInputDecl TZOLcompform::Inputs[] = {
    // The pages every component has, in their order (the deterioration page
    // shows for the components that deteriorate).
    {ZOL_INPUT(TZOLcompform, General), .Label = "General", .Parent = "PageControl1"},
    {ZOL_INPUT(TZOLcompform, Design), .Label = "Design", .Parent = "PageControl1"},
    {ZOL_INPUT(TZOLcompform, OutpTSheet), .Label = "Output", .Parent = "PageControl1"},
    {ZOL_INPUT(TZOLcompform, RemarksTSheet), .Label = "Remarks", .Parent = "PageControl1"},
    {ZOL_INPUT(TZOLcompform, DeteriorationTSheet), .Label = "Deterioration",
     .Parent = "PageControl1", .Hidden = true},
    {ZOL_INPUT(TZOLcompform, ModelOpt), .Label = "Model Options", .Default = -1,
     .Parent = "General", .Bounds = {8, 8, 250, 80}},
    {ZOL_INPUT(TZOLcompform, CompName), .IDText = "Name", .Parent = "Panel1", .Text = "Comp. Name",
     .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TZOLcompform, Onamesgbox), .Label = "Output names", .Parent = "Panel1",
     .Bounds = {220, 4, 320, 50}},
    // Heads the output options' remote list, checked, under a caption of its own.
    {ZOL_INPUT(TZOLcompform, Ocompnrs), .Label = "Add comp. nrs.", .Parent = "Onamesgbox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 10, .OutputCaption = "Comp. ID",
     .Checked = true, .Bounds = {8, 20, 110, 17}},
    {ZOL_INPUT(TZOLcompform, IDlabel), .Label = "ID string", .Parent = "Onamesgbox",
     .Bounds = {130, 22, 50, 13}},
    {ZOL_INPUT(TZOLcompform, ID),
     .Hint = "Component ID string for ouput parameters (if blank, default=Calc.Nr.)",
     .Parent = "Onamesgbox", .Text = "", .Bounds = {190, 18, 120, 21}},
    {.ID = "Remarks",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           auto& f = static_cast<TZOLcompform&>(F);
           f.Remarks = Make<TMemoFld>(&f, f.RemarksTSheet, "Remarks");
           f.Remarks->SetText("");
         }},
    {ZOL_INPUT(TZOLcompform, Deteriorated), .Label = "Apply deterioration effects",
     .Parent = "DeteriorationTSheet", .Bounds = {8, 8, 200, 17}},
    {ZOL_INPUT(TZOLcompform, Nr), .Label = "Calc.Nr.", .Hint = "Calculation list sequence number",
     .Min = -32768, .Max = 32767, .NumericType = ntGeneral, .Parent = "Panel1",
     .Bounds = {60, 60, 50, 21}},
    {ZOL_INPUT(TZOLcompform, DownStrCalcPriorityRGrpFld), .Label = "Downstream calculation",
     .Parent = "General", .Hidden = true, .Items = "Core first\nDuct first",
     .Bounds = {270, 8, 150, 60}},
};
ZOL_DECLARED_INPUTS_OF(TZOLcompform)
ZOL_REMOTE_OUTPUT_CHECKS_OF(TZOLcompform)

TZOLcompform::TZOLcompform(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("ZOLcompform");
  SetCaption("ZOL component form");
  SetClientWidth(560);
  SetClientHeight(480);

  // These containers must exist before BuildInputs, as the rows name Panel1 and PageControl1 as
  // parents.
  Panel1 = Make<TPanel>(this, this, "Panel1");
  Panel1->SetAlign(alTop);
  Panel1->SetHeight(90);
  Panel1->SetCaption("");
  Panel3 = Make<TPanel>(this, this, "Panel3");
  Panel3->SetAlign(alClient);
  Panel3->SetCaption("");
  PageControl1 = Make<TPageControl>(this, Panel3, "PageControl1");
  PageControl1->SetAlign(alClient);

  // The fields and pages used from here on, such as Remarks, Nr and General, are made by this
  // call.
  BuildInputs(DeclaredInputs());
  Remarks->SetAlign(alClient);
  Nr->SetDataType(dtSmallInt);
  Nr->SetReadOnly(true);
  for (TControl* c : std::initializer_list<TControl*>{ID, Nr})
    c->SetShowHint(true);

  PageControl1->SetActivePage(General);

  // Both lists free their objects. AddMeasurement relies on this: it adds a new TParameter and
  // keeps no pointer to it.
  CompPerfParameters = new TStringList();
  CompPerfParameters->SetOwnsObjects(true);
  Conditions = new TStringList();
  Conditions->SetOwnsObjects(true);

  // Handlers are attached once all fields exist, because NrChange reads both Nr and CompName and
  // would otherwise meet half-built controls.
  ModelOpt->OnClick = [this](TObject* Sender) { ModelOptClick(Sender); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  PageControl1->OnChanging = [this](TObject* Sender, bool& AllowChange) {
    PageControl1Changing(Sender, AllowChange);
  };
  PageControl1->OwnerDraw = true;
  PageControl1->OnDrawTab = [this](TObject* Control, int TabIndex, const TRect& Rect, bool Active) {
    PageControl1DrawTab(Control, TabIndex, Rect, Active);
  };
  ID->OnChange = [this](TObject* Sender) { IDChange(Sender); };
  Nr->OnChange = [this](TObject* Sender) { NrChange(Sender); };
}

// In a destructor the call reaches this class's FormDestroy, even if a derived class has its own.
TZOLcompform::~TZOLcompform() {
  FormDestroy(this);
}

// Setting the pointers to nullptr lets this run more than once, since deleting a null pointer does
// nothing. AddMeasurement must not be called afterwards.
void TZOLcompform::FormDestroy(TObject*) {
  delete CompPerfParameters; // the lists own their parameters
  CompPerfParameters = nullptr;
  delete Conditions;
  Conditions = nullptr;
}

// ---- identity ---------------------------------------------------------------------------

TZOLcomp* TZOLcompform::Block() const {
  // The cast's answer depends on the owner and its dynamic type alone (the
  // type changes while the owner is being destroyed).
  TComponent* owner = Owner();
  // Leaves the kept answer as it is; it is compared with the owner again at the next call.
  if (!owner) return nullptr;
  // Taken from the object, not the pointer, so it is the dynamic type. The addresses are compared
  // below; if one type had two, the cost would be one more cast.
  const std::type_info* type = &typeid(*owner);
  if (owner != FBlockOwner || type != FBlockOwnerType) {
    // A failed cast is kept too, so an owner that is no TZOLcomp is not cast again at each call.
    FBlockKept = dynamic_cast<TZOLcomp*>(owner);
    FBlockOwner = owner;
    FBlockOwnerType = type;
  }
  return FBlockKept;
}

namespace {
// A number that is not finite counts as 0, since rounding it would give no meaningful integer.
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t CalcNumber(TNumFld* Nr) {
  const Extended v = Nr->GetFValue();
  if (!std::isfinite(static_cast<double>(v))) return 0;
  return static_cast<int32_t>(std::llround(static_cast<double>(v)));
}
} // namespace

// Tells whether the identity texts may have changed since the last call. Asking also stores the
// new key, so a second call right after a True answers False if nothing changed; two independent
// callers would take each other's answers.
bool TZOLcompform::IDTextsChanged() {
  TZOLcomp* b = Block();
  // Another form's texts, or a number read through a handler, are not
  // followed by this form's count.
  const bool followed = (!b || b->Compform == this) && Nr && Nr->Owner() == this &&
                        !Nr->OnGetNumValue && CompName && CompName->Owner() == this;
  // The block is part of the key because the form's own change count need not show a new owner.
  const TIDTextsKey k{followed, OwnedChanges(), b};
  // Equal keys prove nothing when the texts are not followed, so that case answers True each time.
  if (followed && k == FIDTextsKey) return false;
  FIDTextsKey = k;
  return true;
}

// With Nr 3 and the name Fan the result is "Nr. 3 Component: Fan".
std::string TZOLcompform::IDstr() {
  return "Nr. " + IntToStr(CalcNumber(Nr)) + " Component: " + CompName->Text();
}

// The block's own short text wins; the name field serves a form without a block.
std::string TZOLcompform::ShortIDstr() const {
  if (TZOLcomp* b = Block()) return b->ShortIDstr();
  return CompName->Text();
}

// Suffix for output names: the ID text if not blank, else the calculation number if Ocompnrs is
// checked, else nothing. An ID of " HP " gives "_HP"; a blank one with Nr 4 gives "_4", or "" when
// unchecked.
std::string TZOLcompform::CompParID() {
  // Asked several times per component in every pass: no trimmed copy.
  const std::string_view id = TrimmedView(ID->Text());
  if (!id.empty()) return std::string("_").append(id);
  if (Ocompnrs->Checked()) return "_" + IntToStr(CalcNumber(Nr));
  return "";
}

// Copies the component's name and number into each field's error text, so these go stale until
// this runs again.
void TZOLcompform::SetNumFldErrorIDstrings() {
  const std::string where = IDstr();
  // Written into each text's own storage, which the second setting (after
  // loading) finds large enough.
  for (TNumFld* f : NumFlds())
    f->ErrorIDstring.assign(f->IDstring()).append(" in ").append(where);
}

const std::vector<TNumFld*>& TZOLcompform::NumFlds() const {
  return OwnedNumFlds();
}

// ---- protocol: base behaviour -------------------------------------------------------------

void TZOLcompform::InitializeControlStates() {}

// Writes the name to the first child label of the block whose Tag is 1 and stops there; further
// labels with that Tag stay as they are.
void TZOLcompform::SetDescrLabelCaption() {
  TZOLcomp* b = Block();
  if (!b) return;
  for (int i = 0; i < b->ControlCount(); ++i)
    if (auto* l = dynamic_cast<TCustomLabel*>(b->Controls(i)); l && l->Tag() == 1) {
      l->SetCaption(CompName->Text());
      return;
    }
}

bool TZOLcompform::PropActive(const std::string&) {
  return true;
}
void TZOLcompform::SetDeterioration(TCalcMode) {}
// Checking the box also makes DeteriorationDataToLines write its section.
void TZOLcompform::SaveDeterioration() {
  Deteriorated->SetChecked(true);
}
void TZOLcompform::SetAltDescrLabelCaption() {}

void TZOLcompform::AfterLoad() {
  SetDescrLabelCaption();
  SetNumFldErrorIDstrings();
}

void TZOLcompform::AfterModelLoad() {}
void TZOLcompform::ResetComp() {}

// Calc sets the flag again, so it tells whether Calc has run since the last reset.
void TZOLcompform::CalculationReset() {
  Calculated = false;
}

bool TZOLcompform::CalcInit() {
  ComponentCalcMode = cmInit;
  return true;
}

bool TZOLcompform::DefineStatesAndErrors(TCalcMode) {
  return true;
}
bool TZOLcompform::DefineStatesAndErrorsDP(TCalcMode) {
  return true;
}
bool TZOLcompform::SetStateFromData() {
  return true;
}
void TZOLcompform::BeforeRunSimulation() {}
bool TZOLcompform::CalcStart(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcNewStateStart(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcNewStateBegin(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcNewStateEnd(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcFinish(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcFinally(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcSimulationFinish() {
  return true;
}

// An override that does not call this version must set both fields itself, or Calculated stays
// False and the mode stays that of an earlier step.
bool TZOLcompform::Calc(TCalcMode Mode) {
  Calculated = true;
  ComponentCalcMode = Mode;
  return true;
}

bool TZOLcompform::CalcEnd(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcListBegin(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcListEnd(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcModelGlobalParameterSums(TCalcMode) {
  return true;
}
bool TZOLcompform::CalcAdditionalOutput(TCalcMode, bool) {
  return true;
}
bool TZOLcompform::CalcAdditionalOutputEnd(TCalcMode, bool) {
  return true;
}
bool TZOLcompform::CalcAdditionalParsEnd(TCalcMode, bool) {
  return true;
}
void TZOLcompform::OutputDataTo(TOutputTarget) {}
bool TZOLcompform::OutputDataToArraysEnd() {
  return true;
}

// The heading alone makes the section count as filled, so FormDataToLines closes it with a rule.
void TZOLcompform::GeneralDataToLines(TStrings* Lines) {
  Lines->Add("General Data:");
  Lines->Add(RuleLine('-'));
}

void TZOLcompform::DesignDataToLines(TStrings* Lines) {
  Lines->Add(" ");
  Lines->Add("Design Point Data:");
  Lines->Add(RuleLine('-'));
}

// Returns before adding a line, so an unchecked form shows neither heading nor closing rule.
void TZOLcompform::DeteriorationDataToLines(TStrings* Lines) {
  if (!Deteriorated->Checked()) return;
  Lines->Add(" ");
  Lines->Add("Deterioration Data:");
  Lines->Add(RuleLine('-'));
}

void TZOLcompform::TransientDataToLines(TStrings*) {}

void TZOLcompform::FormDataToLines(TStrings* Lines) {
  std::string head = IDstr();
  if (TZOLcomp* b = Block()) head += "  " + b->AllStationNrsStr();
  Lines->Add(head);
  Lines->Add(RuleLine('='));
  if (Remarks->Lines()->Count() > 0) {
    Lines->Add(" ");
    Lines->Add("Remarks:");
    Lines->Add(RuleLine('-'));
    for (int i = 0; i < Remarks->Lines()->Count(); ++i)
      Lines->Add(Remarks->Lines()->Get(i));
    Lines->Add(RuleLine('-'));
  }
  using TSection = void (TZOLcompform::*)(TStrings*);
  // Calls through member pointers still reach a derived form's override of a virtual section, so
  // the list here fixes just the order.
  for (TSection section :
       {&TZOLcompform::GeneralDataToLines, &TZOLcompform::DesignDataToLines,
        &TZOLcompform::DeteriorationDataToLines, &TZOLcompform::TransientDataToLines}) {
    // The line count shows whether the section wrote anything. The general section adds at least
    // its two heading lines here and gets a rule; the empty transient one adds none and gets none.
    const int before = Lines->Count();
    (this->*section)(Lines);
    if (Lines->Count() > before) Lines->Add(RuleLine('-'));
  }
}

// Carries the user's choice over to the block's two outlets, as their calculation-order priority.
bool TZOLcompform::CheckComponent(TCalcMode) {
  // The group is declared hidden, so a form that does not show it leaves the link points'
  // priorities untouched.
  if (DownStrCalcPriorityRGrpFld->Visible()) {
    if (TZOLcomp* b = Block()) {
      const bool coreFirst = DownStrCalcPriorityRGrpFld->ItemIndex() == 0;
      const bool ductFirst = DownStrCalcPriorityRGrpFld->ItemIndex() == 1;
      // With no item selected (index -1) the priorities stay. Index 0 makes ltOut1 first and
      // ltOut2 last, index 1 the reverse; an outlet the block lacks is skipped.
      if (coreFirst || ductFirst) {
        if (TZOLLink* l = b->GetLink(ltOut1))
          l->SetCalcOrderPriority(coreFirst ? copFirst : copLast);
        if (TZOLLink* l = b->GetLink(ltOut2))
          l->SetCalcOrderPriority(coreFirst ? copLast : copFirst);
      }
    }
  }
  return true;
}

void TZOLcompform::StateErrorInfoToLines(TStrings*) {}
void TZOLcompform::StateErrorDPInfoToLines(TStrings*) {}
void TZOLcompform::AddMeasurementsAndConditions() {}
void TZOLcompform::WriteOPointText(TCalcMode) {}

void TZOLcompform::UpdateZOLcomponentState() {
  InitializeControlStates();
}

void TZOLcompform::GetProperties_into_ComboBox(TCustomComboBox* AComboBox,
                                               const std::string& PropKeyStr) {
  if (!AComboBox) return;
  TStringList list;
  GetPropertyList(&list, PropKeyStr);
  RefillComboBox(AComboBox, &list);
  if (auto* fld = dynamic_cast<TComboBoxFld*>(AComboBox)) {
    // A copy, taken before the selection is set, so that the text restored below is the saved one
    // even if selecting an item changes SavedText.
    const std::string saved = fld->SavedText;
    // The index is -1 when the saved property is no longer listed. The text is put back all the
    // same, so the earlier choice stays visible.
    fld->SetItemIndex(fld->Items()->IndexOf(saved));
    fld->SetText(saved);
  }
}

bool TZOLcompform::ValidateInputData() {
  return true;
}
bool TZOLcompform::CheckAllowCompInCfg(bool) {
  return true;
}

// Tells that the block has such a link point, not that it is linked.
bool TZOLcompform::HasLink(TLinktype ALinkType) {
  TZOLcomp* b = Block();
  return b && b->GetLink(ALinkType) != nullptr;
}

// The base answer ignores the requested parameter; a form that can give only some of them
// overrides this.
bool TZOLcompform::CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar) {
  return HasLink(ALinkType);
}

bool TZOLcompform::StepTime(double) {
  return true;
}
bool TZOLcompform::InitTransient() {
  return true;
}

// ---- other operations -------------------------------------------------------------------

void TZOLcompform::AddMeasurement(const std::string& AName, double& AValue, TParType APartype,
                                  TUnitSystem AUnitSystem) {
  CompPerfParameters->AddObject(AName,
                                new TParameter(AName, AValue, APartype, AUnitSystem, "", ""));
}

// Counts checked boxes lying directly on the Output page or in a group named Onamesgbox on that
// page. Boxes inside other groups do not count.
bool TZOLcompform::OutPutSelected() {
  auto anyChecked = [](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* c = dynamic_cast<TCheckFld*>(parent->Controls(i)); c && c->Checked()) return true;
    return false;
  };
  if (anyChecked(OutpTSheet)) return true;
  for (int i = 0; i < OutpTSheet->ControlCount(); ++i) {
    auto* g = dynamic_cast<TWinControl*>(OutpTSheet->Controls(i));
    if (g && SameText(g->Name(), "Onamesgbox") && anyChecked(g)) return true;
  }
  return false;
}

// Reads the neighbours last resolved for the block, so the answer is no fresher than that step.
// Both control types share Cctrl; any other type outside the list gives nullptr.
TZOLcompform* TZOLcompform::OtherModelCompform(TLinktype OtherMLink) const {
  TZOLcomp* b = Block();
  if (!b) return nullptr;
  TZOLcomp* other = nullptr;
  switch (OtherMLink) {
  case ltIn1:
    other = b->Cin1;
    break;
  case ltIn2:
    other = b->Cin2;
    break;
  case ltOut1:
    other = b->Cout1;
    break;
  case ltOut2:
    other = b->Cout2;
    break;
  case ltCtrlin:
  case ltCtrlout:
    other = b->Cctrl;
    break;
  default:
    break;
  }
  return other ? other->Compform : nullptr;
}

// The caption must match exactly, letter case included. The first match wins, and fields without a
// label are passed over.
TNumFld* TZOLcompform::FindNumFldByCaption(const std::string& ACaption) const {
  for (TNumFld* f : NumFlds())
    if (f->EditLabel() && f->EditLabel()->Caption() == ACaption) return f;
  return nullptr;
}

// ---- properties by name ------------------------------------------------------------------

void TZOLcompform::GetPropertyList(TStrings* AList, const std::string& PropKeyStr) {
  // Serves to leave out names that carry the key twice. With the key "_", "_FN" is listed as "FN :
  // Double" while "__Wdes" is skipped; the key "__" lists the latter as "Wdes : Double".
  const std::string twice = PropKeyStr + PropKeyStr;
  for (const TPropInfo* p : PropertyTable().All()) {
    if (!StartsText(PropKeyStr, p->Name)) continue;
    // An empty key doubled is still empty and starts every name, so without the first test nothing
    // would be listed.
    if (!PropKeyStr.empty() && StartsText(twice, p->Name)) continue;
    if (!PropActive(p->Name)) continue;
    AList->Add(p->Name.substr(PropKeyStr.size()) + " : " + p->TypeName);
  }
}

const TPropInfo* TZOLcompform::GetProperty(const std::string& PropName) const {
  const std::string name = Trim(PropName);
  if (name.empty()) return nullptr;
  return PropertyTable().Find(name);
}

// Turns a list entry from GetPropertyList back into a property name: the type is cut off at the
// first blank, then the underscores return. "FN : Double" becomes "_FN", and "Wdes : Double"
// becomes "__Wdes". The search for "des" ignores case and position, so a name like "Modes" also
// gets the second underscore.
std::string TZOLcompform::GetPropNameFromStr(const std::string& APropNameStr) {
  std::string s = APropNameStr;
  if (const size_t blank = s.find(' '); blank != std::string::npos) s.resize(blank);
  if (!s.empty() && s[0] != '-') s = "_" + s;
  if (ContainsText(s, "des")) s = "_" + s;
  return s;
}

// An unknown name gives 0, which the caller cannot tell from a property whose value is 0.
double TZOLcompform::GetPropertyValue(const std::string& PropName) {
  const TPropInfo* p = GetProperty(GetPropNameFromStr(PropName));
  return p && p->Get ? p->Get(*this) : 0.0;
}

// Answers False, with nothing changed, for an unknown or read-only property and for a whole-number
// property whose value does not fit. Doubles are handed on unchecked.
bool TZOLcompform::SetPropertyValue(const std::string& PropName, double Value) {
  const TPropInfo* p = GetProperty(GetPropNameFromStr(PropName));
  if (!p || !p->Set) return false;
  if (p->Kind != pkFloat) {
    // An integer or enumeration takes the nearest whole value it can hold.
    if (!std::isfinite(Value)) return false;
    double lo = -2147483648.0, hi = 2147483647.0;
    if (p->Kind == pkEnumeration) {
      lo = 0;
      // The highest index is one below the count: 3 names allow 0 to 2. Without a count just 0 is
      // accepted.
      hi = p->EnumCount > 0 ? p->EnumCount - 1 : 0;
    }
    // Rounded before the range test, so the test sees the value that will be stored. With 3 names,
    // 2.4 is taken as 2, but 2.5 becomes 3 and is refused. The integer setter relies on this test
    // for its cast.
    Value = std::round(Value);
    if (Value < lo || Value > hi) return false;
  }
  p->Set(*this, Value);
  return true;
}

// ---- form events --------------------------------------------------------------------------

void TZOLcompform::FormCreate(TObject* Sender) {
  TZOLFieldForm::FormCreate(Sender);
  Design->Font()->SetColor(clNavy);
  // A form that added no model options does not show the empty group, and selects nothing in it.
  ModelOpt->SetVisible(ModelOpt->Items()->Count() > 0);
  if (ModelOpt->Items()->Count() > 0) ModelOpt->SetItemIndex(0);
  if (General->TabVisible()) PageControl1->SetActivePage(General);
  // Moves Remarks to the end first and then Output just before it, behind pages a derived form has
  // added. With six pages they land at 5 and 4.
  const int last = PageControl1->PageCount() - 1;
  RemarksTSheet->SetPageIndex(last);
  OutpTSheet->SetPageIndex(last - 1);
  // The tab order is renumbered after the moves, to follow the new page order.
  for (int i = 0; i < PageControl1->PageCount(); ++i)
    PageControl1->Pages(i)->SetTabOrder(i);
  // An empty name stays empty instead of turning into the bare folder.
  if (!HelpFile.empty()) HelpFile = AppDir + HelpFile;
}

void TZOLcompform::FormShow(TObject* Sender) {
  TZOLFieldForm::FormShow(Sender);
  ModelOptClick(Sender);
}

// Skipped while the form is hidden; FormShow calls this to catch up on choices made meanwhile.
void TZOLcompform::ModelOptClick(TObject*) {
  if (Visible()) InitializeControlStates();
}

// The label is written after the inherited handler, so it takes the name as that handler leaves
// it.
void TZOLcompform::OKbtnClick(TObject* Sender) {
  TZOLFieldForm::OKbtnClick(Sender);
  SetDescrLabelCaption();
}

// Input is checked for OK alone. Other results leave CanClose as it came, so a user can cancel
// with invalid values in the fields.
void TZOLcompform::FormCloseQuery(TObject*, bool& CanClose) {
  if (ModalResult() == mrOk) CanClose = ValidateInputData();
}

// Settles the number being edited before its page disappears. A value that is refused, found
// invalid or raises an exception keeps the user on the page; other controls do not hold up the
// change.
void TZOLcompform::PageControl1Changing(TObject*, bool& AllowChange) {
  AllowChange = true;
  if (auto* nf = dynamic_cast<TNumFld*>(ActiveControl())) {
    try {
      AllowChange = nf->UpdateValue(true) && nf->IsValid;
    } catch (const Exception&) {
      AllowChange = false;
    }
  }
}

void TZOLcompform::PageControl1DrawTab(TObject*, int TabIndex, const TRect& Rect, bool Active) {
  // The tab index counts visible tabs only.
  TTabSheet* page = nullptr;
  // A hidden page fails the first test and is not counted. With General, Design, a hidden
  // Deterioration and Output, index 2 therefore finds Output.
  for (int i = 0, visible = 0; i < PageControl1->PageCount(); ++i)
    if (PageControl1->Pages(i)->TabVisible() && visible++ == TabIndex)
      page = PageControl1->Pages(i);
  if (!page) return;
  TCanvas* cv = PageControl1->Canvas();
  // Set again for each tab, because drawing the previous one left the brush clear.
  cv->Brush()->SetStyle(bsSolid);
  cv->Brush()->SetColor(clMenuBar);
  cv->FillRect(Rect);
  cv->Font()->SetColor(Active ? clMenuHighlight : clWindowText);
  // A clear brush lets the caption be drawn without a filled box behind the letters.
  cv->Brush()->SetStyle(bsClear);
  cv->TextOut(Rect.Left + (Active ? 7 : 3), Rect.Top + (Active ? 4 : 2), page->Caption());
}

void TZOLcompform::IDChange(TObject*) {
  if (Visible()) SetNumFldErrorIDstrings();
}

// Nr is read-only to the user, so its changes come from code, possibly while the form is hidden.
// Unlike IDChange, this does not wait for the form to be visible.
void TZOLcompform::NrChange(TObject*) {
  SetNumFldErrorIDstrings();
}

// ---- declared inputs ------------------------------------------------------------------------

std::vector<TPropInfo> DeclaredProps(const TInputDecls& Decls, std::vector<TPropInfo> Extra) {
  std::vector<TPropInfo> props;
  for (const TInputDecl& d : Decls) {
    if (!d.Prop) continue;
    // The accessors keep this pointer, so the declarations must outlive the returned properties; a
    // static table does.
    const TInputDecl* row = &d;
    props.push_back({d.Prop, pkFloat, "Double", 0,
                     [row](const TZOLcompform& f) {
                       return DeclaredValue(const_cast<TZOLcompform*>(&f), *row);
                     },
                     [row](TZOLcompform& f, double v) { SetDeclaredValue(&f, *row, v); }});
  }
  // Extra properties follow the declared ones, so Find prefers a declared property of the same
  // name.
  for (TPropInfo& p : Extra)
    props.push_back(std::move(p));
  return props;
}

// Keeps the table's address, not a copy, so Decls must live as long as the form. Tables add up,
// and a derived form can build its own after this one.
void TZOLcompform::BuildInputs(const TInputDecls& Decls) {
  BuildDeclaredInputs(this, Decls);
  FDeclaredInputs.push_back(&Decls);
}

// The leading :: selects the free function; the plain name would find this member instead.
void TZOLcompform::DeclaredInputsToLines(TStrings* Lines, const TInputDecls& Decls,
                                         TReportSection Section) {
  ::DeclaredInputsToLines(this, Decls, Section, Lines);
}

// The heading and both rules are written even when no row is shown. Names are not padded, so the
// index column lines up just for names of equal length.
void TZOLcompform::StateErrorTableToLines(TStrings* Lines,
                                          std::initializer_list<TStateErrorLine> Rows,
                                          const char* Lead) {
  Lines->Add(Lead);
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  for (const TStateErrorLine& r : Rows)
    if (r.Shown)
      Lines->Add(Format("%s  %5d    %-s", {std::string(r.Name), r.Index, r.Description}));
  Lines->Add(RuleLine('-'));
}
