/*
 * Implements a closed-form combustor, a poster of named values and the steps of a model run. Calc
 * first settles the fuel flow, from the design option or from the linked fuel control, and then
 * derives the exit results from it. A design pass also stores the reference values, which
 * CalcListEnd needs as the scale of its error. Tests add blocks, Bind a control to its component,
 * call Init and then Point or TransientStep, which stop at the first step that fails.
 */
#include "CtrlTestComps.h"

#include <cmath>

#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"

namespace zol::test {

ZOL_REGISTER_CLASS(TTestCombustor, TZOLmodelcompform)
ZOL_REGISTER_CLASS(TTestEqCtrl, TEqCtrlForm)
ZOL_REGISTER_CLASS(TOutputSource, TZOLmodelcompform)

// ---- combustor stand-in ---------------------------------------------------------------------

TTestCombustor::TTestCombustor(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}

// Null when there is no block, no bound control or a bound form of another type; callers test for
// it.
TGenFuelCtrlForm* TTestCombustor::FuelControl() const {
  TZOLcomp* b = Block();
  return b && b->Cctrl ? dynamic_cast<TGenFuelCtrlForm*>(b->Cctrl->Compform) : nullptr;
}

double TTestCombustor::TexitOf(double AWf) const {
  return Tin + AWf * LHV / ((W + AWf) * Cp);
}

// Inverts TexitOf, counting the fuel's own mass in the heated flow. With the default fields and T
// = 1200, q is 690000 and Wf is 6.9e6 / 42.31e6, about 0.163. T = Tin gives zero, and q must stay
// below LHV.
double TTestCombustor::WfForTexit(double T) const {
  const double q = Cp * (T - Tin);
  return W * q / (LHV - q);
}

// Marks the design point changed even when the same item is set again.
void TTestCombustor::SetDesSpecOpt(int32_t Item) {
  DesSpec = static_cast<TCombustorPerfoSpecType>(Item);
  DesignPointChanged = true;
}

bool TTestCombustor::DefineStatesAndErrors(TCalcMode Mode) {
  // Cleared on every call, so an index from an earlier option or mode cannot make CalcListEnd
  // write an error that was not requested this time.
  ierror = -1;
  TGenFuelCtrlForm* fc = FuelControl();
  if (Mode != cmGenerateABCD && fc && fc->ModelOpt->ItemIndex() == TFuelCtrlForm::SOTOption)
    OwningModelForm->AddError(ierror, ShortIDstr(), "SOT-SOT req");
  return true;
}

bool TTestCombustor::Calc(TCalcMode Mode) {
  if (!TZOLmodelcompform::Calc(Mode)) return false;
  TGenFuelCtrlForm* fc = FuelControl();
  if (Mode == cmDesign) {
    switch (DesSpec) {
    case cpstWf:
      Wf = WfDesInput;
      break;
    case cpstTIT:
      Wf = WfForTexit(TtDesInput);
      break;
    case cpstFAR:
      Wf = FARDesInput * W;
      break;
    case cpstSOT:
      // SOT lies dTcool below the exit temperature, so the default 1150 is solved as 1200.
      Wf = WfForTexit(SOTDesInput + dTcool);
      break;
    }
    // Comes after the switch so that it overrides whichever option was chosen.
    if (ZeroWfDes) Wf = 0;
  } else if (fc) {
    // Without a fuel control, an off-design pass keeps the Wf of the previous pass.
    switch (fc->ModelOpt->ItemIndex()) {
    case 1:
      Wf = WfForTexit(fc->Ttexit_ctrl);
      break;
    case 2:
      Wf = fc->FARexit_ctrl * W;
      break;
    default:
      Wf = fc->Wf_ctrl;
    }
  }
  Texit = TexitOf(Wf);
  FAR = Wf / W;
  SOT = Texit - dTcool;
  if (Mode == cmDesign) {
    WfDes = Wf;
    TtexitDes = Texit;
    FARDes = FAR;
    SOTDes = SOT;
  }
  return true;
}

bool TTestCombustor::CalcListEnd(TCalcMode Mode) {
  if (!TZOLmodelcompform::CalcListEnd(Mode)) return false;
  TGenFuelCtrlForm* fc = FuelControl();
  // The error is relative to the design SOT, so a design pass must have run: SOT 1160 against an
  // input of 1150 with SOTDes 1150 gives about 0.0087.
  if (ierror > 0 && fc)
    OwningModelForm->ErrorVector()[ierror] =
        (SOT - static_cast<double>(fc->Input1->Value())) / SOTDes;
  return true;
}

void TTestCombustor::OutputDataTo(TOutputTarget OutPutTarget) {
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  if (!OwningModelForm) return;
  OwningModelForm->AddToOutput(this, OutPutTarget, "Texit", Texit, "0.0000", "K");
  OwningModelForm->AddToOutput(this, OutPutTarget, "FAR", FAR, "0.000000", "-");
}

// ---- output source ---------------------------------------------------------------------------

void TOutputSource::OutputDataTo(TOutputTarget OutPutTarget) {
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  for (const auto& [name, value] : Values)
    OwningModelForm->AddToOutput(this, OutPutTarget, name, value, "0.000000", "-");
}

// ---- model builder ---------------------------------------------------------------------------

TZOLmodelcompform*
TCtrlTestModel::AddBlock(const std::string& Name, std::initializer_list<TLinktype> Links,
                         const std::function<TZOLmodelcompform*(TComponent*)>& Make) {
  std::vector<TModelBuilder::TLinkSpec> links;
  for (TLinktype t : Links)
    links.push_back({t});
  TZOLmodelcompform* f = nullptr;
  // The form's class name is known once it is made.
  TZOLcomp* b = Builder.AddBlock(Name, "", links, ctModelComp, [&](TZOLcomp* Block) {
    f = Make(Block);
    Block->SetFormclassname(f->ClassName());
    return f;
  });
  Model->CalcList.push_back(b);
  return f;
}

// FuelControl follows the component's side of this link, so both blocks must already exist.
void TCtrlTestModel::Bind(TZOLcompform* Control, TZOLcompform* Component) {
  Control->Block()->Cctrl = Component->Block();
  Component->Block()->Cctrl = Control->Block();
}

void TCtrlTestModel::SetCase(TCaseType Type) {
  TXmlDocument& doc = Model->ProjectXmlDoc;
  TXmlNode root = doc.New("Project");
  TXmlNode base = root.NodeNew("BaseCfg");
  TXmlNode c = base.NodeNew("Case");
  c.SetAttribute("ID", "Case1");
  c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
  TProjectTree* tree = Model->XmlTree();
  // The tree is rebuilt after the case node is complete, so that NodeOf can look it up.
  tree->Rebuild(Model);
  tree->FocusedNode = tree->NodeOf(c);
}

bool TCtrlTestModel::Init(TCalcMode Mode) {
  Model->Dynamics.Clear();
  Model->ResetComp();
  return Model->CalcInitComponents() && Model->CalcStart(cmInit) && Model->CalcStart(Mode);
}

bool TCtrlTestModel::Point(TCalcMode Mode) {
  return Model->CalcNewStateStart(Mode) &&
         Model->DefineModelStatesAndErrors(Mode, Mode != cmDesign) &&
         Model->CalcNewState(Mode, false);
}

bool TCtrlTestModel::TransientStep(double t, double dt) {
  Model->dt = dt;
  Model->TransTime = t;
  // The point is solved before the dynamics advance; if it fails they do not step, though dt and
  // TransTime already hold the new values.
  if (!Point(cmTransient)) return false;
  Model->Dynamics.StepTime(dt);
  return true;
}

} // namespace zol::test
