// The splitter (see Splitter.h).
#include "source/components/Splitter.h"

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"
#include "source/framework/ZOLcomp.h"
#include "source/output/OutputOptions.h"

ZOL_REGISTER_CLASS(TSplitter, TGasiocompform)

namespace {

constexpr const char* SplitHint = "Split fraction is the fraction of Splitter entry flow that is "
                                  "diverted to\r\nthe secondary exit 2.";

} // namespace

const TInputDecl TSplitter::Inputs[] = {
    {ZOL_INPUT(TSplitter, SFrdes), .Label = "Design Split fraction", .Hint = SplitHint,
     .ParType = ptFraction, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__SFrdes",
     .Write = pwClamp},
    {ZOL_INPUT(TSplitter, SFr), .Label = "Split fraction", .Hint = SplitHint, .ParType = ptFraction,
     .Max = 1, .Tag = 22, .Parent = "General", .EnabledForOpts = 1u << 1},
    {ZOL_INPUT(TSplitter, OSplitterGBox), .Label = "Splitter", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TSplitter, OSR), .Label = "Split fraction", .Parent = "OSplitterGBox",
     .Checked = true},
};
ZOL_DECLARED_INPUTS_OF(TSplitter)

ZOL_DECLARED_PROPERTY_TABLE(TSplitter, TGasiocompform)

TSplitter::TSplitter(TComponent* AOwner) : TGasiocompform(AOwner) {
  SetName("Splitter");
  SetCaption("Splitter");
  SetHelpContext(105000);
  CompName->SetText("Splitter");
  ID->SetText("split");
  ModelOpt->SetCaption("Split fraction");
  for (const char* item :
       {"Free state", "User specified fixed", "User specified variable (use valve ctrl comp.)"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
  // SFrdes, SFr and OSR are null until this call makes them from the declared inputs, so code that
  // touches them has to come after it.
  BuildInputs(DeclaredInputs());
  Aexit2->SetVisible(true);
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    InitializeControlStates();
  };
}

// ---- states and the entry -----------------------------------------------------------------

bool TSplitter::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGasiocompform::DefineStatesAndErrors(Mode)) return false;
  // The index is cleared first, so that a splitter switched away from the free state does not keep
  // an old one. The methods below take a negative index to mean that there is no state.
  istateSFr = -1;
  if (ModelOpt->ItemIndex() == 0 && OwningModelForm)
    OwningModelForm->AddState(istateSFr, ShortIDstr(), "Split fraction");
  return true;
}

bool TSplitter::SetStateFromData() {
  if (!TGasiocompform::SetStateFromData()) return false;
  // This is the inverse of the formula in Calc and must change together with it. With SFrdes 0.25
  // and SFrcalc 0.5 the state is 1.5 / 1.25 = 1.2, and Calc turns that back into 1.25 x 1.2 - 1 =
  // 0.5.
  if (OwningModelForm && istateSFr > 0)
    OwningModelForm->StateVector()[istateSFr] = (SFrcalc + 1) / (Val(SFrdes) + 1);
  return true;
}

void TSplitter::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  TGasiocompform::GetInputConditionsFromLinkedComponents(Mode);
  if (ModelOpt->ItemIndex() != 2) return;
  // The valve control on the control link sets its Input1; without one the
  // last fraction stays.
  TZOLcomp* b = Block();
  TZOLcompform* ctrl = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
  // The control is recognised by its class name as text and its field is found by name, so
  // renaming either one would silently leave SFr at its last value.
  if (ctrl && ctrl->InheritsFrom("TValveCtrlForm"))
    if (auto* in = dynamic_cast<TNumFld*>(ctrl->FindComponent("Input1")))
      SFr->SetValue(static_cast<double>(in->Value()));
}

// ---- the calculation ------------------------------------------------------------------------

// The splitter has no map with a Reynolds factor.
bool TSplitter::UsesReynoldsIndex() {
  return false;
}

bool TSplitter::Calc(TCalcMode Mode) {
  if (!TGasiocompform::Calc(Mode)) return false;
  if (Mode == cmDesign) {
    // With the automatic reset on, the off-design field starts from the design fraction, so a
    // following pass with a fixed fraction continues from the design split.
    if (AutoResetToDesign()) SFr->Assign(SFrdes);
    SFrcalc = Val(SFrdes);
  } else if (ModelOpt->ItemIndex() == 0) {
    // Not clamped: outside 0..1 the equations downstream bring it back.
    const double s =
        OwningModelForm && istateSFr > 0 ? OwningModelForm->StateVector()[istateSFr] : 1.0;
    SFrcalc = (Val(SFrdes) + 1) * s - 1;
  } else {
    // Both user specified options end here: for the valve control,
    // GetInputConditionsFromLinkedComponents has written the control's value into the same field.
    SFrcalc = Val(SFr);
  }
  // Both exits start as full copies of the entry, which carries over temperature, pressure and
  // composition. What differs between them, the areas and the flows, is then overwritten.
  Out1 = In1;
  Out2 = In1;
  // Off design the exits keep their design areas (the fields hold a Mach
  // number or a velocity under those exit static options).
  const bool design = Mode == cmDesign;
  Out1.A = design ? Val(Aexit1) : Aexit1des;
  Out2.A = design ? Val(Aexit2) : Aexit2des;
  // The two shares add up to 1 whatever the fraction is, so mass is kept even while the solver
  // strays. A fraction of 0.3 splits 10 kg/s into 7 and 3; a fraction of -0.1 gives 11 and -1.
  const double f1 = 1 - SFrcalc, f2 = SFrcalc;
  Out1.W = f1 * In1.W;
  Out1.Wgas = f1 * In1.Wgas;
  Out1.Wliquid = f1 * In1.Wliquid;
  // The corrected flow can be scaled like the real one because both exits have the entry's total
  // temperature and pressure.
  Out1.Wc = f1 * In1.Wc;
  Out2.W = f2 * In1.W;
  Out2.Wgas = f2 * In1.Wgas;
  Out2.Wliquid = f2 * In1.Wliquid;
  Out2.Wc = f2 * In1.Wc;
  return true;
}

// ---- the form -------------------------------------------------------------------------------

void TSplitter::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  EnableDeclaredInputs();
  const int32_t opt = ModelOpt->ItemIndex();
  TZOLcomp* b = Block();
  TZOLLink* l = b ? b->GetLink(ltCtrlin) : nullptr;
  // The links are worked through again just when the visibility really changes, as this method
  // also runs on each click of the option group.
  if (l && l->Visible() != (opt == 2)) {
    l->SetVisible(opt == 2);
    if (OwningModelForm) OwningModelForm->TryAlllinks();
  }
}

void TSplitter::SetExitStaticOptionLabels() {
  TGasiocompform::SetExitStaticOptionLabels();
  const TStaticSpecOption o = ExitStaticOption();
  const TParType pt = o == ssoMach ? ptRatio : o == ssoVelocity ? ptVelocity : ptArea;
  const char* label = o == ssoMach ? "Mach" : o == ssoVelocity ? "V" : "Area";
  Aexit1->SetParType(pt);
  Aexit2->SetParType(pt);
  Aexit1->EditLabel()->SetCaption(std::string(label) + " 1");
  Aexit2->EditLabel()->SetCaption(std::string(label) + " 2");
}

// ---- outputs and report lines ---------------------------------------------------------------

void TSplitter::OutputDataTo(TOutputTarget T) {
  TGasiocompform::OutputDataTo(T);
  // The value posted is the fraction used in the pass, which for a free state differs from what
  // the input field SFr shows.
  if (OSR->Checked() && OwningModelForm)
    OwningModelForm->AddToOutput(this, T, "SFr" + CompParID(), SFrcalc, ptFraction,
                                 CompUnitSystem());
}

void TSplitter::GeneralDataToLines(TStrings* Lines) {
  TGasiocompform::GeneralDataToLines(Lines);
  switch (ModelOpt->ItemIndex()) {
  case 0:
    Lines->Add("Free State Split fraction");
    break;
  case 1:
    TEditToLines(Lines, "User specified Split fraction",
                 "SFr " + ParTypeUnits[ptRatio][CompUnitSystem()], SFr);
    break;
  default:
    Lines->Add("User specified Split fraction through valve control");
    break;
  }
}

void TSplitter::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  Lines->Add(" ");
  Lines->Add("Design Point Data:");
  Lines->Add(RuleLine('-'));
  TEditToLines(Lines, "Design split fraction", "SFrdes", SFrdes);
  Lines->Add(RuleLine('-'));
}

void TSplitter::StateErrorInfoToLines(TStrings* Lines) {
  TGasiocompform::StateErrorInfoToLines(Lines);
  // Without the free state option there is no index to list, so the table is left out.
  if (istateSFr < 0) return;
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  Lines->Add(Format("State 1  %5d    %-s", {istateSFr, "Split fraction"}));
  Lines->Add(RuleLine('-'));
}
