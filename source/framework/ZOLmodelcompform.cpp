/*
 * Implements the edit form shared by model components: its controls, its XML data and its part in
 * a calculation. AfterLoad finds the owning model through the block, and without a model most
 * methods do nothing or fall back to a default. InitializeControlStates then enables controls by
 * case or configuration and passes on the unit system. Around a run, CalcInit and CalcStart save
 * input values as reference values and CalcFinally puts them back, with a record per field so that
 * unchanged fields cost little. While the form is open, FormShow notes the starting state that
 * OKbtnClick, CancelbtnClick and FormClose later compare with or restore.
 */
#include "source/framework/ZOLmodelcompform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/maps/maphnd.h"
#include "source/engine/CalcContext.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TZOLColorBox, TCustomComboBox)
ZOL_REGISTER_CLASS(TZOLmodelcompform, TZOLcompform)

void TZOLColorBox::SetColorValue(TColor v) {
  // An equal value stops here, without a repaint or an event, so a handler that sets the same
  // colour again cannot loop. The new value is stored before the event, so the handler already
  // reads it.
  if (v == FColorValue) return;
  FColorValue = v;
  Invalidate();
  if (OnColorChanged) OnColorChanged(this);
}

namespace {

// Fields with this Tag get neither the variable check for expressions nor the digits setting in
// FormCreate.
constexpr int32_t NoExpressionTag = 1414;
// Fields with this XML tag are left out of the write notification that FormCreate binds.
constexpr int32_t NoPropagationTagXML = 101;

// Focused-node queries: a form without a model stands for a component of a
// base configuration.
bool ModelIsCase(const TCalcContext* m) {
  return m && m->IsCase();
}
bool ModelIsConfig(const TCalcContext* m) {
  return m && m->IsConfig();
}
TSimulationType ModelSimulationType(const TCalcContext* m) {
  return m ? m->SimulationType() : stDP;
}

// Takes a pointer to a member so that the options form is looked at only after its null check. A
// missing form or checkbox reads as unchecked.
bool EnvOption(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}

// The navy font is the only mark of a design input. It decides which pair of reference copy
// methods handles a field and whether OKbtnClick counts its change as a design change, so
// recolouring a field changes its treatment.
bool IsDesignInput(const INumFld* f) {
  return const_cast<INumFld*>(f)->FontColor() == clNavy;
}

// Whether Trim would leave anything of the text: the output names ask it
// of every component in every pass, and trimming copies.
bool HasNonBlank(const std::string& s) {
  // Control characters count as blank along with the space. The cast matters where char is signed:
  // a byte above 127 would otherwise be negative and be taken for blank.
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

// Two NaNs count as equal, and a NaN against a number as different. The tolerance is absolute: 1
// and 1 + 1e-15 are the same, while 1e-13 and 2e-13 differ.
bool Differs(Extended a, Extended b) {
  const bool na = std::isnan(static_cast<double>(a)), nb = std::isnan(static_cast<double>(b));
  if (na || nb) return na != nb;
  return std::fabs(static_cast<double>(a - b)) > 1e-14;
}

} // namespace

// The form owns what is created here, so the controls appear in its component list and are freed
// with it. The event handlers are connected last, so the starting values set before them do not
// run the handlers.
TZOLmodelcompform::TZOLmodelcompform(TComponent* AOwner) : TZOLcompform(AOwner) {
  UnitSelectLabel = new TLabel(this);
  UnitSelectLabel->SetName("UnitSelectLabel");
  UnitSelectLabel->SetParent(Panel1);
  UnitSelectLabel->SetCaption("Units");
  UnitSelectLabel->SetBounds(130, 64, 30, 13);

  CompUnitsCBoxFld = new TComboBoxFld(this);
  CompUnitsCBoxFld->SetName("CompUnitsCBoxFld");
  CompUnitsCBoxFld->SetParent(Panel1);
  CompUnitsCBoxFld->SetStyle(csDropDownList);
  // The order of the items is fixed by CompUnitSystem, which reads the index: 1 is SI, 2 is
  // Imperial and anything else follows the model.
  CompUnitsCBoxFld->Items()->Add("As Model");
  CompUnitsCBoxFld->Items()->Add("SI");
  CompUnitsCBoxFld->Items()->Add("Imperial");
  CompUnitsCBoxFld->SetItemIndex(0);
  CompUnitsCBoxFld->SetCustomIDstring("Units");
  CompUnitsCBoxFld->SetHint("\"As Model\" = Unit system selected in Model Options menu, General, "
                            "Units");
  CompUnitsCBoxFld->SetShowHint(true);
  CompUnitsCBoxFld->SetBounds(165, 60, 90, 21);

  ColorPopupMenu = new TPopupMenu(this);
  ColorPopupMenu->SetName("ColorPopupMenu");
  ResetToDefaultColor = new TMenuItem(this);
  ResetToDefaultColor->SetName("ResetToDefaultColor");
  ResetToDefaultColor->SetCaption("&Reset to Default Color");
  ColorPopupMenu->Items()->Add(ResetToDefaultColor);

  ZOLcomponentColor = new TZOLColorBox(this);
  ZOLcomponentColor->SetName("ZOLcomponentColor");
  ZOLcomponentColor->SetParent(Panel1);
  ZOLcomponentColor->SetColorValue(clWhite);
  ZOLcomponentColor->SetHint("Color used to identify parameters/output data related to this "
                             "component.\r\n(table background, graph line colors etc.)");
  ZOLcomponentColor->SetShowHint(true);
  ZOLcomponentColor->SetPopupMenu(ColorPopupMenu);
  ZOLcomponentColor->SetBounds(265, 60, 90, 21);

  NoAutoDesResetCheckFld = new TCheckFld(this);
  NoAutoDesResetCheckFld->SetName("NoAutoDesResetCheckFld");
  NoAutoDesResetCheckFld->SetParent(General);
  NoAutoDesResetCheckFld->SetCaption("No Auto-reset to design");
  NoAutoDesResetCheckFld->SetBounds(8, 100, 200, 17);
  // Hidden until a component makes use of it. AutoResetToDesign ignores the check mark as long as
  // the field is not visible.
  NoAutoDesResetCheckFld->SetVisible(false);

  BackwCompatibleControlsTabSheet = new TTabSheet(this);
  BackwCompatibleControlsTabSheet->SetName("BackwCompatibleControlsTabSheet");
  BackwCompatibleControlsTabSheet->SetPageControl(PageControl1);
  BackwCompatibleControlsTabSheet->SetCaption("BackwCompatibleControls");
  // The page stays out of sight but still holds its controls. FormCreate hides it again and marks
  // the fields on it as not to be saved.
  BackwCompatibleControlsTabSheet->SetTabVisible(false);
  DeprecatedCompLabel = new TLabel(this);
  DeprecatedCompLabel->SetName("DeprecatedCompLabel");
  DeprecatedCompLabel->SetParent(BackwCompatibleControlsTabSheet);
  DeprecatedCompLabel->SetCaption("DEPRECATED COMPONENT");
  DeprecatedCompLabel->SetVisible(false);

  CompUnitsCBoxFld->OnChange = [this](TObject* Sender) { CompUnitsCBoxFldChange(Sender); };
  ResetToDefaultColor->OnClick = [this](TObject* Sender) { ResetToDefaultColorClick(Sender); };
  ZOLcomponentColor->OnColorChanged = [this](TObject* Sender) {
    ZOLcomponentColorPropertiesEditValueChanged(Sender);
  };
  Cancelbtn->OnClick = [this](TObject* Sender) { CancelbtnClick(Sender); };
}

// ---- added virtual operations --------------------------------------------------------

// The model propagates the changed element to the child nodes.
void TZOLmodelcompform::NumFldXmlWriteValueChanged(TObject* Sender, TXmlNode Node) {
  // Reached through the hook that FormCreate binds to the fields. Without a model or a node there
  // is nothing to propagate.
  if (OwningModelForm && Node)
    OwningModelForm->ComponentNumFldXmlWriteValueChanged(this, Sender, Node);
}

// FormCreate starts with this colour and the reset menu item returns to it, so an override changes
// both.
TColor TZOLmodelcompform::DefaultCompColor() {
  return clWhite;
}
// Returning true makes CalcInit call InitMaps even if the model needs no off-design maps.
bool TZOLmodelcompform::AlwaysInitMaps() {
  return false;
}
// The empty operations here are defaults to override. This one leaves its bool argument as the
// caller set it.
void TZOLmodelcompform::BeforeCheckDeleteInheritedNodesInChildCfgs(TObject*, TXmlNode, bool&,
                                                                   const std::string&) {}
void TZOLmodelcompform::AfterDeleteInheritedNodes(TObject*) {}
void TZOLmodelcompform::InitializeMapControls() {}
// False makes CalcInit fail, so the default must report success for components without maps.
bool TZOLmodelcompform::InitMaps() {
  return true;
}
void TZOLmodelcompform::OtherCompAfterLoad() {}
void TZOLmodelcompform::PostTableOutput() {}

// An index of -1, with nothing selected, also follows the model. Without a model the answer is SI.
TUnitSystem TZOLmodelcompform::CompUnitSystem() {
  switch (CompUnitsCBoxFld->ItemIndex()) {
  case 1:
    return usSI;
  case 2:
    return usImperial;
  default:
    return OwningModelForm ? OwningModelForm->ModelUnitSystem() : usSI;
  }
}

void TZOLmodelcompform::SetUnits() {
  if (!OwningModelForm) return;
  const TUnitSystem us = CompUnitSystem();
  // A copy: a field's change events may change the form's components.
  const std::vector<TOwnedEntry> entries = OwnedEntries();
  // An entry with a numeric field is finished there, and only the type ntParType takes a unit
  // system. Grids take it without a further test.
  for (const TOwnedEntry& e : entries) {
    if (e.NumFld) {
      if (e.NumFld->NumericType() == ntParType) e.NumFld->SetUnitSystem(us);
    } else if (e.Grid) {
      e.Grid->SetUnitSystem(us);
    }
  }
}

int TZOLmodelcompform::CompMessageDlg(const std::string& Msg, TMsgDlgType DlgType,
                                      TMsgDlgButtons Buttons, int32_t HelpCtx) {
  if (OwningModelForm) return OwningModelForm->ModelMessageDlg(Msg, DlgType, Buttons, HelpCtx);
  return MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

bool TZOLmodelcompform::ControlActive(TControl* AControl) {
  return TabSheetVisible(AControl);
}

// Gathers the state of the model and three user options and leaves the decision to
// InputControlActiveByTag. IncludeTag0 is passed on unchanged: enabling controls uses true, while
// GetInputNumFldList makes its own call with false.
bool TZOLmodelcompform::ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0) {
  return InputControlActiveByTag(
      AControl, IncludeTag0, ControlActive(AControl), ModelIsCase(OwningModelForm),
      EnvOption(&TEnvOptionsForm::CaseInputinConfigsCheckBox),
      EnvOption(&TEnvOptionsForm::ODInputinDPcasesCheckBox),
      EnvOption(&TEnvOptionsForm::DPInputinODPcasesCheckBox), ModelSimulationType(OwningModelForm));
}

void TZOLmodelcompform::EnableDisableControlsbyCaseTypeandCfg() {
  EnableControlsByCfgAndCase(PageControl1, true);
  bool header = ModelIsConfig(OwningModelForm);
  // In a case the header panel is open only for a component that the case itself holds or that has
  // no configuration type. One that comes from another configuration type has its header locked.
  // Without a block the type counts as ctCfgNone, so the header stays open.
  if (ModelIsCase(OwningModelForm)) {
    TZOLcomp* b = Block();
    const TCfgType t = b ? b->ModelConfigType() : ctCfgNone;
    header = t == ctCfgNone || t == ctCfgCase;
  }
  Panel1->SetEnabled(header);
}

// Walks the control tree from the top down. The enabled state of a parent is handed to its
// children, so a control inside a disabled panel is disabled whatever its own tag allows.
void TZOLmodelcompform::EnableControlsByCfgAndCase(TWinControl* AControl, bool Enable) {
  if (!AControl) return;
  for (int i = 0; i < AControl->ControlCount(); ++i) {
    TControl* child = AControl->Controls(i);
    if (child->Owner() != this) continue; // the controls of frames are theirs
    child->SetEnabled(Enable && ControlActiveForCfgAndCase(child, true));
    auto* win = dynamic_cast<TWinControl*>(child);
    // A numeric field is itself a window control, but the walk ends at it and leaves its inner
    // controls alone.
    if (win && !dynamic_cast<TNumFld*>(child)) EnableControlsByCfgAndCase(win, win->Enabled());
  }
}

// Fills the list with the inputs that can be edited now, each with its field as the object, and
// returns how many were added. The control states are refreshed first because the tests below rely
// on the enabled flags. Fields on the header panel are left out.
int32_t TZOLmodelcompform::GetInputNumFldList(TStringList* AStringList,
                                              bool EditLabelsInsteadOfNames) {
  InitializeControlStates();
  AStringList->Clear();
  AStringList->SetSorted(true);
  int32_t added = 0;
  for (TNumFld* f : NumFlds()) {
    if (Panel1->ContainsControl(f)) continue;
    if (!NumFldEnabledInPage(f, PageControl1) || f->ReadOnly()) continue;
    // The last two options are passed as false whatever the user has set, unlike in
    // ControlActiveForCfgAndCase, so this list can differ from what the form shows as enabled.
    if (!InputControlActiveByTag(f, false, ControlActive(f), ModelIsCase(OwningModelForm),
                                 EnvOption(&TEnvOptionsForm::CaseInputinConfigsCheckBox), false,
                                 false, ModelSimulationType(OwningModelForm)))
      continue;
    std::string text = f->Name();
    if (EditLabelsInsteadOfNames) {
      const std::string id = FlatTitle(f->GetIDstring());
      // A title already in the list falls back to the field name, which keeps the entries apart.
      // With two fields titled "Efficiency", the first is listed by title and the second by name.
      if (AStringList->IndexOf(id) < 0) text = id;
    }
    AStringList->AddObject(text, f);
    ++added;
  }
  return added;
}

void TZOLmodelcompform::CompCaseTypeCheck() {}

void TZOLmodelcompform::CompCaseTypeChanged(bool, bool&) {
  if (OwningModelForm) InitializeControlStates();
}

bool TZOLmodelcompform::BeforeWriteToXmlCheck() {
  return true;
}

// Minus infinity means no lower limit, since no number lies below it.
double TZOLmodelcompform::HostInputMin(const TNumFld* /*Field*/) {
  return -std::numeric_limits<double>::infinity();
}

// The caller owns the returned list and must delete it, as Assign does through unique_ptr. Each
// entry pairs the name of a frame with a pointer to its map.
TStringList* TZOLmodelcompform::GetMapList() {
  auto* list = new TStringList();
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* frame = dynamic_cast<IMapControlFrameLink*>(Components(i)))
      list->AddObject(Components(i)->Name(), frame->FrameMap());
  return list;
}

// ---- overrides ------------------------------------------------------------------------

void TZOLmodelcompform::Assign(TPersistent* Source) {
  TZOLcompform::Assign(Source);
  auto* src = dynamic_cast<TZOLmodelcompform*>(Source);
  if (!src) return;
  // Maps are paired by the name of their frame, not by position, so forms with different sets of
  // frames copy just the maps they share. A frame without a partner in the source keeps its map.
  std::unique_ptr<TStringList> mine(GetMapList()), theirs(src->GetMapList());
  for (int i = 0; i < mine->Count(); ++i) {
    const int j = theirs->IndexOf(mine->Get(i));
    if (j < 0) continue;
    auto* map = dynamic_cast<TPersistent*>(mine->Objects(i));
    auto* srcMap = dynamic_cast<TPersistent*>(theirs->Objects(j));
    if (map && srcMap) map->Assign(srcMap);
  }
}

void TZOLmodelcompform::CustomReadFromXML(TXmlNode Node) {
  TZOLcompform::CustomReadFromXML(Node);
  if (!Node) return;
  if (TXmlNode c = Node.NodeByName("ZOLcomponentColor")) {
    // A value that is no number keeps the current colour.
    const int64_t v = StrToInt64Def(Trim(c.Value()), INT64_MIN);
    // INT64_MIN can stand for "no number" because it lies far outside the range of a colour.
    // Negative values are still accepted.
    if (v != INT64_MIN) ZOLcomponentColor->SetColorValue(static_cast<TColor>(v));
  }
}

void TZOLmodelcompform::ReadLocalMapFromXml(TMap* AMap, TXmlNode Node,
                                            const std::string& MapXmlName) {
  // A missing map or node is passed over silently. Only a read that was tried and failed is
  // reported, under the map's own name or as "map" if it has none.
  if (!AMap || !Node || AMap->ReadMapFromXml(Node, MapXmlName)) return;
  CustomPartUnread(
      Format("its %s stored in the project as \"%s\" could not be read",
             {AMap->NameStr.empty() ? std::string("map") : AMap->NameStr, MapXmlName}));
}

void TZOLmodelcompform::CustomWriteToXML(TXmlNode Node) {
  TZOLcompform::CustomWriteToXML(Node);
  // A case never stores a component colour.
  if (Node && ModelIsConfig(OwningModelForm))
    Node.WriteString("ZOLcomponentColor", IntToStr(ZOLcomponentColor->ColorValue()));
}

void TZOLmodelcompform::InitializeControlStates() {
  TZOLcompform::InitializeControlStates();
  // Enabling is skipped while the form is hidden, but the units are set either way, because
  // calculations use hidden forms too.
  if (Visible()) EnableDisableControlsbyCaseTypeandCfg();
  SetUnits();
}

void TZOLmodelcompform::EnableDeclaredInputs() {
  const int32_t opt = ModelOpt->ItemIndex();
  for (const TInputDecls* decls : FDeclaredInputs)
    for (const TInputDecl& d : *decls) {
      // EnabledForOpts is a bit mask with bit n standing for item n of ModelOpt. A mask of 0 means
      // the declaration has no say, and its control is left as it is.
      if (!d.EnabledForOpts) continue;
      auto* w = dynamic_cast<TControl*>(DeclaredWidget(this, d));
      if (!w) continue;
      // For example, mask 5 (binary 101) allows options 0 and 2: for option 1, 5 >> 1 is 2 and its
      // lowest bit is 0. The range test comes first because a shift by -1 or by 32 is undefined,
      // and such an index disables the control.
      const bool forOpt = opt >= 0 && opt < 32 && (d.EnabledForOpts >> opt & 1u);
      w->SetEnabled(forOpt && ControlActiveForCfgAndCase(w, true));
    }
}

void TZOLmodelcompform::AfterLoad() {
  TZOLcompform::AfterLoad();
  if (TZOLcomp* b = Block()) {
    // The model is the owner of the block or else the form the block sits on. It must be known
    // before InitializeControlStates, since SetUnits returns at once without it.
    OwningModelForm = dynamic_cast<TCalcContext*>(b->Owner());
    if (!OwningModelForm) OwningModelForm = dynamic_cast<TCalcContext*>(GetParentForm(b));
  }
  InitializeControlStates();
  // A map control frame is one of the form's frames (a copy of the list:
  // setting a path may run events of the form).
  const std::vector<TOwnedEntry> entries = OwnedEntries();
  for (const TOwnedEntry& e : entries)
    if (auto* frame = e.Frame ? KindCast<IMapControlFrameLink>(e.Frame) : nullptr)
      frame->SetMapPathName();
  TZOLcomp* b = Block();
  if (b && b->DeprecatedComp()) {
    // The message needs a recommended replacement, the user option and a flag not yet set. The
    // flag is set afterwards, so loading again does not repeat the warning.
    if (!DeprecatedCompString.empty() && !IgnoreDeprecatedCompMessage &&
        EnvOption(&TEnvOptionsForm::WarnForDeprecatedCompsCheckFld)) {
      MessageDlg(IDstr() + " is a deprecated component!\r\nRecommended to use " +
                     DeprecatedCompString,
                 mtWarning, TMsgDlgButtons{mbOK}, 335000);
      IgnoreDeprecatedCompMessage = true;
    }
    // The caption is marked whether or not the message was shown. The search keeps a repeated load
    // from adding the suffix twice.
    if (Caption().find("DEPRECATED COMPONENT!") == std::string::npos)
      SetCaption(Caption() + "  -  DEPRECATED COMPONENT!");
  }
}

void TZOLmodelcompform::AfterModelLoad() {
  TZOLcompform::AfterModelLoad();
  SetCopyValues();
  SetUnits();
}

// A filled-in ID is answered by the base, and so is a form without a model or output options.
// Otherwise option item 1 gives the component name, and any other item gives an underscore and the
// number: Nr "3" becomes "_3".
std::string TZOLmodelcompform::CompParID() {
  // Asked several times per component in every pass: the ID is looked at
  // without a trimmed copy, and the base's answer made only when it is used.
  if (HasNonBlank(ID->Text()) || !OwningModelForm || !OwningModelForm->OutpOptions)
    return TZOLcompform::CompParID();
  // Without an ID the output option "Derive parameter ID from" decides.
  if (OwningModelForm->OutpOptions->OutpParamIDRadioGrpFld->ItemIndex() == 1)
    return CompName->Text();
  return "_" + Nr->Text();
}

// Without a model the names count as needed, so nothing is left out by mistake.
bool TZOLmodelcompform::OutputNamesNeeded(TOutputTarget T) const {
  return !OwningModelForm || OwningModelForm->OutputNamesNeeded(T);
}

// Joins the parts in a buffer that belongs to the form: "T", "3" and "_c" give "T3_c". The
// returned reference changes with the next call, so a caller that keeps the name must copy it. The
// arguments must not point into the buffer, as it is cleared first. The result is empty if the
// target needs no names.
const std::string& TZOLmodelcompform::OutputName(TOutputTarget T, std::string_view Name,
                                                 std::string_view Suffix, std::string_view Tail) {
  FOutputNameBuf.clear();
  if (OutputNamesNeeded(T)) FOutputNameBuf.append(Name).append(Suffix).append(Tail);
  return FOutputNameBuf;
}

// The ID is built only when the target wants names; otherwise the caller gets an empty string.
std::string TZOLmodelcompform::OutputParID(TOutputTarget T) {
  return OutputNamesNeeded(T) ? CompParID() : std::string();
}

// CalcInit, CalcStart and CalcFinally share this test, so that saving and restoring are switched
// on by the same conditions.
bool TZOLmodelcompform::RefValuesActive() const {
  const TCalcContext* m = OwningModelForm;
  return m && m->RunTimeCaseControlActive && !m->EnforceResetODtoDP && m->PreserveOrgInputData();
}

bool TZOLmodelcompform::CalcInit() {
  if (!TZOLcompform::CalcInit()) return false;
  if (AlwaysInitMaps() || (OwningModelForm && OwningModelForm->NeedODmaps())) {
    try {
      if (!InitMaps()) return false;
    } catch (const EAbort&) {
      // An abort must reach the caller without a message. This handler stands before the one for
      // Exception, which would otherwise catch it as its base class.
      throw;
    } catch (const Exception&) {
      MessageDlg("Exception in InitMaps method\r\n" + IDstr(), mtError,
                 TMsgDlgButtons{mbOK, mbHelp}, 81216);
      return false;
    }
  }
  // A design run saves the design inputs and any other run saves the remaining fields. CalcFinally
  // makes the same split when it puts them back.
  if (RefValuesActive()) {
    if (ModelSimulationType(OwningModelForm) == stDP)
      CopyDesignValuesToRefValues();
    else
      CopyValuesToRefValues();
  }
  return true;
}

bool TZOLmodelcompform::CalcStart(TCalcMode CalcMode) {
  if (!TZOLcompform::CalcStart(CalcMode)) return false;
  // The reference values are taken again at the start of an off-design calculation, so input
  // changed since CalcInit becomes the value that CalcFinally restores.
  if (RefValuesActive() && ModelSimulationType(OwningModelForm) == stOD) CopyValuesToRefValues();
  return true;
}

bool TZOLmodelcompform::CalcFinally(TCalcMode CalcMode) {
  if (!TZOLcompform::CalcFinally(CalcMode)) return false;
  // This has to mirror the choice in CalcInit: restoring the other group would write reference
  // values that this run did not save.
  if (RefValuesActive()) {
    if (ModelSimulationType(OwningModelForm) == stDP)
      CopyDesignRefValuesToValues();
    else
      CopyRefValuesToValues();
  }
  return true;
}

bool TZOLmodelcompform::Calc(TCalcMode Mode) {
  if (!TZOLcompform::Calc(Mode)) return false;
  // After a successful design calculation the deterioration setting is switched off, unless the
  // model or this component inhibits the reset.
  if (Mode == cmDesign && AutoResetToDesign()) Deteriorated->SetChecked(false);
  return true;
}

void TZOLmodelcompform::GeneralDataToLines(TStrings* Lines) {
  TZOLcompform::GeneralDataToLines(Lines);
  if (NoAutoDesResetCheckFld->Checked()) Lines->Add("No Autoreset to design (inhibited)");
}

// ---- other operations --------------------------------------------------------------------

bool TZOLmodelcompform::AutoResetToDesign() {
  if (!OwningModelForm || !OwningModelForm->ModelAutoResetToDesign()) return false;
  // The check mark counts only while its field is visible, so a component that does not offer the
  // option cannot be inhibited by it.
  return !(NoAutoDesResetCheckFld->Visible() && NoAutoDesResetCheckFld->Checked());
}

// Refills the list with the names of matching components in the model while trying to keep the
// user's choice. AClass matches exactly or, with AlsoChildClasses, descendants as well.
void TZOLmodelcompform::SetComboBoxList_with_CnameList_and_class(TCustomComboBox* AComboBox,
                                                                 const std::string& AClass,
                                                                 bool AlsoChildClasses,
                                                                 bool IfSingleItemMakeDefault,
                                                                 bool AddToList, bool OmitSelf) {
  if (!AComboBox) return;
  auto* fld = dynamic_cast<TComboBoxFld*>(AComboBox);
  // The choice is read before the items are replaced. A TComboBoxFld remembers it in SavedText,
  // which also holds a name that is not in the list at present.
  const std::string current = fld ? fld->SavedText : AComboBox->Text();
  TStringList names;
  names.SetSorted(true);
  if (OwningModelForm)
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks()) {
      TZOLcompform* f = b->Compform;
      if (!f) continue;
      const bool fits =
          AlsoChildClasses ? f->InheritsFrom(AClass) : SameText(f->ClassName(), AClass);
      if (!fits || (OmitSelf && f == this)) continue;
      names.Add(f->CompName->Text());
    }
  // Keeps the items that were there before, adding only those not yet among the names.
  if (AddToList)
    for (int i = 0; i < AComboBox->Items()->Count(); ++i)
      if (names.IndexOf(AComboBox->Items()->Get(i)) < 0) names.Add(AComboBox->Items()->Get(i));
  AComboBox->Items()->Assign(&names);
  const int index = AComboBox->Items()->IndexOf(current);
  if (index >= 0) {
    AComboBox->SetItemIndex(index);
  } else if (IfSingleItemMakeDefault && AComboBox->Items()->Count() == 1) {
    AComboBox->SetItemIndex(0);
    // Returns early, since the lines below would put the old text back over the new default.
    return;
  } else {
    if (AComboBox->Style() == csDropDownList) AComboBox->SetItemIndex(-1);
  }
  // A pure drop-down list can show nothing but its items, so a name it lacks is not written to it.
  // Other styles keep the typed text.
  if (index >= 0 || AComboBox->Style() != csDropDownList) AComboBox->SetText(current);
  // The name is kept even when it was not found, so a later call can select it once such a
  // component exists.
  if (fld) fld->SavedText = current;
}

// Looks up a field by component and field name. Blank names give null without a message, while a
// failed lookup tells the user what is missing. AnInputForm stays set when the form was found but
// the field was not, so callers must test the returned field.
TNumFld* TZOLmodelcompform::GetNumFldFromModelForm(const std::string& CompName,
                                                   const std::string& NumInpName,
                                                   TFieldForm*& AnInputForm) {
  AnInputForm = nullptr;
  const std::string comp = Trim(CompName), field = Trim(NumInpName);
  if (comp.empty() || field.empty()) return nullptr;
  std::string location;
  // This reserved name leads to the flight conditions form of the model instead of a component.
  if (comp == "Ambient Conditions") {
    location = "Ambient/Flight conditions";
    if (OwningModelForm) AnInputForm = dynamic_cast<TFieldForm*>(OwningModelForm->FlightConditions);
  } else {
    location = comp;
    if (OwningModelForm) {
      TZOLcompform* f = OwningModelForm->FindZOLcompform(comp);
      AnInputForm = f;
      if (f) location = f->IDstr();
    }
  }
  if (!AnInputForm) {
    MessageDlg(IDstr() + " cannot find input form: " + location, mtError, TMsgDlgButtons{mbOK}, 0);
    return nullptr;
  }
  TComponent* c = AnInputForm->FindNumFld(field);
  if (!c) {
    MessageDlg(IDstr() + " cannot find input field " + field + " in " + location, mtError,
               TMsgDlgButtons{mbOK}, 0);
    return nullptr;
  }
  auto* nf = dynamic_cast<TNumFld*>(c);
  if (!nf) {
    MessageDlg("Input field " + field + " not of class TNumFld in " + location, mtError,
               TMsgDlgButtons{mbOK}, 0);
    return nullptr;
  }
  return nf;
}

std::string TZOLmodelcompform::GetNumFldIDstring(const std::string& CompName,
                                                 const std::string& NumInpName) {
  TFieldForm* form = nullptr;
  TNumFld* f = GetNumFldFromModelForm(CompName, NumInpName, form);
  return f ? f->GetIDstring() : std::string();
}

TFieldVariant TZOLmodelcompform::GetInputFldValue(TCalcMode Mode, INumFld* DPfld, INumFld* ODfld) {
  // Design and design series calculations read the design field and other modes the off-design
  // field. A null field gives an empty value.
  INumFld* f = (Mode == cmDesign || Mode == cmDesSeries) ? DPfld : ODfld;
  return f ? f->GetVariantValue() : TFieldVariant{};
}

// For component "Cmp" and field "PR" the path is "/Components/TZOLcomp:Cmp/CompForm/INumFld:PR". A
// null field leaves the last part without a name.
std::string TZOLmodelcompform::GetNumFldCfgXmlPath(TComponent* ANumFld) {
  return "/Components/TZOLcomp:" + CompName->Text() +
         "/CompForm/INumFld:" + (ANumFld ? ANumFld->Name() : std::string());
}

TXmlNode TZOLmodelcompform::GetNumFldXmlNode(TComponent* ANumFld) {
  return OwningModelForm ? OwningModelForm->GetNumFldXmlNode(this, ANumFld) : TXmlNode();
}

void TZOLmodelcompform::CheckDeleteDependentNumFld(TControl* ACheckNumFld,
                                                   TControl* ADependOnNumFld, TXmlNode ACfgNode,
                                                   bool& AllowDelete) {
  // A deletion that an earlier check refused stays refused; the model is not asked again.
  if (!OwningModelForm || !AllowDelete || !ACfgNode) return;
  OwningModelForm->CheckDeleteDependentNumFld(this, ACheckNumFld, ADependOnNumFld, ACfgNode,
                                              AllowDelete);
}

void TZOLmodelcompform::CopyDesignValuesToRefValues() {
  if (Visible()) return;
  // A Tag2 of 1 keeps a field out of the saving and restoring, here and in the three methods like
  // it.
  for (TNumFld* f : NumFlds())
    if (IsDesignInput(f) && f->Tag2() != 1) f->SetRefValue(f->Value());
}

std::vector<TZOLmodelcompform::TRefSeen>& TZOLmodelcompform::RefSeen() {
  const std::vector<TNumFld*>& flds = NumFlds();
  // The records are rebuilt only when the list of fields has changed. A rebuild forgets what was
  // seen, so the next pass reads the fields afresh. References to records from before the rebuild
  // are then invalid.
  if (flds != FRefFields) {
    // A field's colour, which marks a design input, is given when its form
    // is built.
    FRefFields = flds;
    FRefSeen.clear();
    FRefSeen.reserve(flds.size());
    for (TNumFld* f : flds)
      if (!IsDesignInput(f)) FRefSeen.push_back(TRefSeen{.Fld = f});
  }
  return FRefSeen;
}

namespace {

// The 80 bits of an extended value, for telling whether a value is the one
// seen before (bit for bit, so a NaN matches itself).
struct TExtBits {
  uint64_t Lo = 0;
  uint16_t Hi = 0;
};

TExtBits BitsOf(Extended x) {
  // An extended value has 8 bytes of mantissa and 2 of sign and exponent. Where the type takes up
  // 12 or 16 bytes the rest is padding with no defined content, so just the first 10 are compared.
  static_assert(sizeof(Extended) >= 10);
  TExtBits b;
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &x, sizeof x);
  std::memcpy(&b.Lo, bytes, 8);
  std::memcpy(&b.Hi, bytes + 8, 2);
  return b;
}

} // namespace

// On success the value comes from the record and the field need not be read. On false, Value is
// untouched and the caller has to read the field.
bool TZOLmodelcompform::SeenValue(const TRefSeen& E, Extended& Value) {
  if (!E.Known || !E.Clean) return false;
  TNumFld* f = E.Fld;
  // A field reads its value from its text: with the text, the stored value
  // and the reference as they were, and nothing that could answer
  // differently (a value hook, a focused edit), it reads what it read then.
  const TExtBits raw = BitsOf(f->RawValue()), ref = BitsOf(f->RefValue());
  if (f->TextStamp() != E.Stamp || raw.Lo != E.RawLo || raw.Hi != E.RawHi || ref.Lo != E.RefLo ||
      ref.Hi != E.RefHi || f->OnGetNumValue || f->Focused())
    return false;
  Value = E.Value;
  return true;
}

// Records the field as it is at this moment, so it must be called after the reference or the value
// has been set, not before.
void TZOLmodelcompform::See(TRefSeen& E, Extended Value) {
  TNumFld* f = E.Fld;
  const Extended raw = f->RawValue();
  const TExtBits rawBits = BitsOf(raw), refBits = BitsOf(f->RefValue());
  E.Known = true;
  E.Stamp = f->TextStamp();
  E.RawLo = rawBits.Lo;
  E.RawHi = rawBits.Hi;
  E.RefLo = refBits.Lo;
  E.RefHi = refBits.Hi;
  E.Value = Value;
  const TExtBits valueBits = BitsOf(Value);
  // Clean means that the value read is bit for bit the stored one. If the text reads 0.333 while
  // the stored value is 1/3, the record is not clean and the field is read again in the next pass.
  E.Clean = valueBits.Lo == rawBits.Lo && valueBits.Hi == rawBits.Hi;
}

namespace {
// The common case, told quickly: the field as it was last seen, holding its
// reference value (a NaN takes the longer way).
template <class TSeen> bool HoldsItsReferenceAsSeen(const TSeen& e, TNumFld* f) {
  // The record must show value and reference with equal bits, and the field must still agree with
  // it. Since NaN is not equal to itself, such a field fails here and is handled by the caller's
  // slower steps.
  return e.Known && e.Clean && e.RawLo == e.RefLo && e.RawHi == e.RefHi &&
         f->TextStamp() == e.Stamp && f->RawValue() == e.Value && f->RefValue() == e.Value &&
         !f->OnGetNumValue && !f->Focused();
}
} // namespace

bool TZOLmodelcompform::RefFieldsStillHeld() const {
  // A whole walk can be skipped if the last one found the fields holding their references and the
  // stamp of the owned controls is still the same.
  return FRefHeld.All && FRefHeld.Seen == zol::TOwnedControlsStamp::Of(*this);
}

void TZOLmodelcompform::NoteRefWalk(bool AllHeld) {
  // The stamp is taken after the walk, so changes made by the walk itself are already included in
  // it.
  FRefHeld = {AllHeld, zol::TOwnedControlsStamp::Of(*this)};
}

// Say a field goes from 1 to 2. The first walk reads it, sets the reference to 2 and records both,
// but notes that not all fields held. The second walk finds nothing to do and notes that they did.
// From then on the call returns at once until the stamp changes.
void TZOLmodelcompform::CopyValuesToRefValues() {
  if (Visible() || RefFieldsStillHeld()) return;
  bool allHeld = true;
  for (TRefSeen& e : RefSeen()) {
    TNumFld* f = e.Fld;
    if (f->Tag2() == 1) continue;
    if (HoldsItsReferenceAsSeen(e, f)) continue;
    allHeld = false;
    // Seen clean, the value is the stored value; seen with the reference it
    // set, the two are one.
    Extended seen = 0;
    if (SeenValue(e, seen) && e.RefLo == e.RawLo && e.RefHi == e.RawHi) continue;
    const Extended value = f->Value();
    f->SetRefValue(value);
    See(e, value);
  }
  NoteRefWalk(allHeld);
}

void TZOLmodelcompform::CopyDesignRefValuesToValues() {
  if (Visible()) return;
  for (TNumFld* f : NumFlds())
    if (IsDesignInput(f) && f->Tag2() != 1 && f->RefValueSet()) {
      if (Differs(f->Value(), f->RefValue())) f->SetValueToRefValue();
    }
}

void TZOLmodelcompform::CopyRefValuesToValues() {
  if (Visible() || RefFieldsStillHeld()) return;
  bool allHeld = true;
  for (TRefSeen& e : RefSeen()) {
    TNumFld* f = e.Fld;
    if (f->Tag2() == 1) continue;
    if (HoldsItsReferenceAsSeen(e, f)) continue;
    allHeld = false;
    Extended value = 0;
    const bool seen = SeenValue(e, value);
    // Most fields hold the value their reference was taken from.
    if (seen && e.RefLo == e.RawLo && e.RefHi == e.RawHi) continue;
    // Without a reference there is nothing to restore. No record is made, so the field is looked
    // at again next time.
    if (!f->RefValueSet()) continue;
    if (!seen) value = f->Value();
    const Extended ref = f->RefValue();
    // With a NaN on either side the value stays as it is. CopyDesignRefValuesToValues differs
    // here: it restores when just one of the two is NaN.
    if (std::isnan(static_cast<double>(value)) || std::isnan(static_cast<double>(ref))) {
      if (!seen) See(e, value);
      continue;
    }
    // A value moved from 5 to 5.2 during the run is set back to 5, while 5 + 1e-15 is kept. After
    // a restore the value is read again, so that the record describes the field as it now stands.
    if (Differs(value, ref)) {
      f->SetValueToRefValue();
      See(e, f->Value());
    } else if (!seen) {
      See(e, value);
    }
  }
  NoteRefWalk(allHeld);
}

// The unnamed integer argument has no effect, as the number of levels is fixed. UserFunc is called
// 65 times. Swapped limits give the result with the opposite sign.
void TZOLmodelcompform::TrapIntegral(double t_start, double t_stop, int32_t,
                                     const std::function<double(double)>& UserFunc,
                                     double& IntegralResult) {
  // Seven levels of the extended trapezoid rule: 64 intervals in the end.
  const double span = t_stop - t_start;
  // The first level is a single trapezoid over the whole range. For f(t) = t * t from 0 to 1 it
  // gives (0 + 1) / 2 = 0.5.
  double result = span * (UserFunc(t_start) + UserFunc(t_stop)) / 2;
  int32_t k = 1;
  for (int level = 2; level <= 7; ++level) {
    // Each level adds only the midpoints of the k intervals of the level before, so no point is
    // evaluated twice.
    const double delta = span / k;
    double t = t_start + delta / 2, sum = 0;
    for (int32_t j = 0; j < k; ++j, t += delta)
      sum += UserFunc(t);
    // The mean of the old result and the midpoint sum is the trapezoid rule with twice the
    // intervals. In the example the second level gives (0.5 + 0.25) / 2 = 0.375 and the third
    // (0.375 + 0.3125) / 2 = 0.34375, nearing 1/3.
    result = (result + span * sum / k) / 2;
    k *= 2;
  }
  IntegralResult = result;
}

void TZOLmodelcompform::GlobalConstantCheckVariable(TObject* Sender, const std::string& Sname,
                                                    bool& CheckOK, bool& VarIsNull) {
  // Without a model both flags stay as the caller set them.
  if (!OwningModelForm) return;
  // A constant of the model's constant-expressions components.
  double value = 0;
  if (auto* parser = dynamic_cast<TCustomParser*>(Sender);
      parser && OwningModelForm->GetGlobalConstantValue(Sname, value)) {
    try {
      // The flags are set only after the parser has taken the value, so an exception here leads to
      // the answer for an unknown name.
      parser->SetVariable(Sname, value);
      CheckOK = true;
      VarIsNull = false;
      return;
    } catch (const Exception&) {
      // Not a name the parser accepts: unknown, as below.
    }
  }
  // Not known: accepted as a variable without a value.
  CheckOK = true;
  VarIsNull = true;
}

// Marks the fields at any depth inside the given control, but not the control itself.
void TZOLmodelcompform::SetNoSaveWrite(TWinControl* AControl) {
  if (!AControl) return;
  for (const TOwnedEntry& e : OwnedEntries())
    if (auto* ctl = e.Field ? AsControl(e.Component) : nullptr;
        ctl && ctl != AControl && AControl->ContainsControl(ctl))
      e.Field->SetNoSaveWrite(true);
}

// ---- form events ----------------------------------------------------------------------------

void TZOLmodelcompform::FormCreate(TObject* Sender) {
  TZOLcompform::FormCreate(Sender);
  // Set here rather than in the constructor, where a virtual call would not reach an override in a
  // derived form. The colour event this may raise does not count as a user change while the form
  // is hidden.
  ZOLcomponentColor->SetColorValue(DefaultCompColor());
  auto hook = [this](TObject* s, TXmlNode n) { NumFldXmlWriteValueChanged(s, n); };
  // Only the fields and frames matter (a copy: the settings below run the
  // fields' change events).
  const std::vector<TOwnedEntry> entries = OwnedEntries();
  for (const TOwnedEntry& e : entries) {
    if (TNumFld* f = e.NumFld; f && f->Tag() != NoExpressionTag) {
      f->OnExprCheckVariable = [this](TObject* s, const std::string& n, bool& ok, bool& isNull) {
        GlobalConstantCheckVariable(s, n, ok, isNull);
      };
      f->SetDigits(50);
    }
    if (TNumGrid* g = e.Grid) {
      // The title font in one step: each change sets the titles again.
      TFont title;
      title.Assign(*g->TitleFont());
      title.SetSize(8);
      title.SetStyle(TFontStyles{fsBold});
      g->TitleFont()->Assign(title);
      g->Font()->SetSize(8);
      g->SetDefaultRowHeight(18);
    }
    auto bind = [&](INumFld* nf) {
      // The test is made once, when the form is created: a field that is read-only now gets no
      // hook, even if it becomes editable later.
      if (nf && nf->GetTagXML() != NoPropagationTagXML && !nf->GetReadOnly())
        nf->AssignXmlWriteValueChanged(hook);
    };
    bind(e.Field);
    // The components of a frame belong to the frame and not to the form, so they are visited
    // separately.
    if (TCustomFrame* frame = e.Frame)
      for (int j = 0; j < frame->ComponentCount(); ++j)
        bind(KindCast<INumFld>(frame->Components(j)));
  }
  BackwCompatibleControlsTabSheet->SetTabVisible(false);
  SetNoSaveWrite(BackwCompatibleControlsTabSheet);
  IgnoreDeprecatedCompMessage = false;
  // A derived form that names a replacement must do so after calling this method, or the text is
  // lost.
  DeprecatedCompString.clear();
}

void TZOLmodelcompform::FormShow(TObject* Sender) {
  TZOLcompform::FormShow(Sender);
  // The starting state for this session: Cancel returns to this colour, OK compares the units
  // item, and the change flag begins clear.
  OutputColorOnShow = ZOLcomponentColor->ColorValue();
  DesignPointInputChanged = false;
  FUnitsItemOnShow = CompUnitsCBoxFld->ItemIndex();
  TZOLcomp* b = Block();
  // An inherited component keeps its name.
  if (OwningModelForm && b)
    CompName->SetReadOnly(
        OwningModelForm->FocusedCfgChainHasComp(Trim(CompName->Text()), b->CompType()));
  // The colour can be picked in a configuration or, in a case, for a component that the case
  // itself holds.
  ZOLcomponentColor->ShowButtons =
      ModelIsConfig(OwningModelForm) || (b && b->ModelConfigType() == ctCfgCase);
}

void TZOLmodelcompform::FormClose(TObject* Sender, TCloseAction& Action) {
  // The question comes up only if all of this is true: closed with OK, calculated beyond
  // initialization, an off-design case, and a design input changed. Otherwise the form closes
  // without asking.
  if (ModalResult() == mrOk && ComponentCalcMode > cmInit && ModelIsCase(OwningModelForm) &&
      ModelSimulationType(OwningModelForm) == stOD && DesignPointInputChanged) {
    const int r =
        MessageDlg("Design point input changed !\r\rPress Ok, if you want the model to be "
                   "reset\r(and Design point will have to be recalculated)\r\rPress "
                   "Cancel to go back to " +
                       CompName->Text() + " edit form.",
                   mtWarning, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 81326);
    if (r == mrCancel) {
      // Back in the form, the flag starts clear and the next OK sets it again if design fields
      // still count as changed. caNone keeps the form open.
      DesignPointInputChanged = false;
      Action = caNone;
      return;
    }
    // Accepting the reset marks the component as not calculated.
    ComponentCalcMode = cmNone;
  }
  TZOLcompform::FormClose(Sender, Action);
}

// The checks run in order, and a failing one sets the modal result to mrNone, which keeps the form
// open for correction. Changes are noted before the checks, so the flag may already be set when
// one of them fails.
void TZOLmodelcompform::OKbtnClick(TObject* Sender) {
  TZOLcompform::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return; // a field refused its input
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* f = dynamic_cast<INumFld*>(Components(i)); f && IsDesignInput(f) && f->HasChanged())
      DesignPointInputChanged = true;
  // The model is asked only if the units item differs from the one FormShow noted, so changing it
  // and changing it back does not count.
  if (OwningModelForm && CompUnitsCBoxFld->ItemIndex() != FUnitsItemOnShow) {
    if (OwningModelForm->ModelUnitsChangedAction(IDstr()) == mrCancel) {
      SetModalResult(mrNone);
      return;
    }
  }
  if (!OwningModelForm) return;
  // The search leaves out this form, which would otherwise find its own name.
  if (OwningModelForm->FindZOLcompform(Trim(CompName->Text()), this)) {
    MessageDlg("Component name \"" + Trim(CompName->Text()) +
                   "\" already used by other component.\r\nPlease adapt component model name.",
               mtError, TMsgDlgButtons{mbOK}, 0);
    SetActiveControl(CompName);
    SetModalResult(mrNone);
    return;
  }
  const std::string id = Trim(ID->Text());
  // A blank ID is not compared, so several components may go without one; CompParID then derives
  // an ID from the name or number.
  if (!id.empty() && OwningModelForm->FindZOLcompform_by_Fld_Value("ID", id, this)) {
    MessageDlg("Component ID \"" + id +
                   "\" already used by other component.\r\nPlease adapt component model ID.",
               mtError, TMsgDlgButtons{mbOK}, 0);
    SetActiveControl(ID);
    SetModalResult(mrNone);
    return;
  }
  // Reached only after the name and ID have been accepted, so the labels are not built from
  // refused input.
  OwningModelForm->SetStationLabels();
}

void TZOLmodelcompform::CancelbtnClick(TObject*) {
  // Undoes the colour, which takes effect as soon as it is picked. The change event may set the
  // design flag again, but FormClose looks at it only after OK.
  ZOLcomponentColor->SetColorValue(OutputColorOnShow);
}

void TZOLmodelcompform::CompUnitsCBoxFldChange(TObject*) {
  // Changes made while the form is hidden, such as during loading, do not refresh the controls
  // here.
  if (Visible()) InitializeControlStates();
}

void TZOLmodelcompform::ResetToDefaultColorClick(TObject*) {
  const TColor def = DefaultCompColor();
  if (Visible() && ZOLcomponentColor->ColorValue() != def) DesignPointInputChanged = true;
  ZOLcomponentColor->SetColorValue(def);
}

void TZOLmodelcompform::ZOLcomponentColorPropertiesEditValueChanged(TObject*) {
  // Colours set by FormCreate or by reading the project on a hidden form are no user changes and
  // must not lead to the reset question.
  if (Visible()) DesignPointInputChanged = true;
}
