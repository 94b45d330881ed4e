/*
 * Drives a nozzle's throat area and, in a second mode, its exit/throat area ratio through the two
 * inputs inherited from the general input control. The constructor turns the inherited fields and
 * table columns into ratios. CalcInit looks up the nozzle over the control link, and
 * SetDesignInput reads the design area ratio from it, so the link has to be resolved before that
 * ratio can be picked up. The choice in ModelOpt decides whether the second input is open.
 */
#include "source/controls/NozzleCtrlForm.h"

#include "platform/Dialogs.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"

ZOL_REGISTER_CLASS(TNozzleCtrlForm, TInpCtrlForm)

namespace {
constexpr int32_t NotLinkedHelpCtx = 86101;
}

TNozzleCtrlForm::TNozzleCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Exhaust nozzle control");
  SetHelpContext(42200);
  CompName->SetText("Con/Con-Di Nozzle control");
  ID->SetText("nc");
  ModelOpt->Items()->Clear();
  for (const char* item :
       {"Only throat area control", "Con-Di nozzle: also exit/throat area ratio control"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetTag(4);
  ModelOpt->SetVisible(true);
  for (TNumFld* f : {Input1, Input1des}) {
    f->EditLabel()->SetCaption("A throat relative to design   Athr_rel");
    f->SetParType(ptRatio);
    f->SetNumericType(ntParType);
    f->SetMin(0);
    f->SetValue(1);
  }
  // The design throat area is the nozzle's own: relative to it, always 1.
  Input1des->EditLabel()->SetCaption("A throat relative to design Athr_rel  (always 1)");
  Input1des->SetTag(-1);
  Input1des->SetEnabled(false);
  // The design area ratio is the nozzle's: Input2des stays hidden.
  for (TNumFld* f : {Input2, Input2des}) {
    f->EditLabel()->SetCaption("Con-Di (exit/throat) area ratio   Aratio");
    f->SetParType(ptRatio);
    f->SetNumericType(ntParType);
    f->SetValue(1);
  }
  Input2->SetVisible(true);
  Input2StateOpt->SetVisible(true);
  Oinput2->SetVisible(true);
  TNumColumn* c1 = TransGrid->Columns()->Items(1);
  c1->Title()->SetCaption("Athr_rel");
  c1->SetParType(ptRatio);
  TNumColumn* c2 = TransGrid->Columns()->Items(2);
  c2->Title()->SetCaption("Aratio");
  c2->SetParType(ptRatio);
  Input1_Name = "Arel";
  Input2_Name = "Aratio";
}

void TNozzleCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "Arel";
  Input2_Name = "Aratio";
  TheNozzle = nullptr;
}

void TNozzleCtrlForm::FormActivate(TObject* Sender) {
  TInpCtrlForm::FormActivate(Sender);
  // Two rows are the heading and a single point. That one point follows the first input; a longer
  // table is left as it is.
  if (TransGrid->RowCount() == 2) TransGrid->SetDValues(1, 1, Input1->Value());
}

void TNozzleCtrlForm::SetDesignInput() {
  Input1des->SetValue(1);
  // Input2valdes is in place before the base method runs. With no nozzle, or no numeric field of
  // that name on it, the earlier value stays.
  if (TheNozzle)
    if (auto* f = dynamic_cast<TNumFld*>(TheNozzle->FindComponent("Aratiodes")))
      Input2valdes = static_cast<double>(f->Value());
  TInpCtrlForm::SetDesignInput();
}

bool TNozzleCtrlForm::CalcInit() {
  if (!TInpCtrlForm::CalcInit()) return false;
  // Beyond cmDesign the nozzle found earlier is kept and the link is not checked again.
  if (!OwningModelForm || OwningModelForm->CalcMode > cmDesign) return true;
  TZOLcomp* b = Block();
  TZOLcompform* f = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
  TheNozzle =
      f && f->InheritsFrom("TExhNozzleForm") ? dynamic_cast<TZOLmodelcompform*>(f) : nullptr;
  if (TheNozzle) return true;
  MessageDlg("Cannot find Nozzle component\rManual Nozzle control " + IDstr() +
                 " not properly linked to Exh.Nozzle",
             mtError, TMsgDlgButtons{mbOK, mbHelp}, NotLinkedHelpCtx);
  return false;
}

void TNozzleCtrlForm::InitializeControlStates() {
  TInpCtrlForm::InitializeControlStates();
  const bool ratio = ModelOpt->ItemIndex() == 1;
  // Only narrows what the base class decided: an input it has disabled stays disabled even in
  // ratio mode.
  Input2->SetEnabled(Input2->Enabled() && ratio);
  Input2StateOpt->SetEnabled(Input2StateOpt->Enabled() && ratio);
  if (TransTabSheet->TabVisible() && !ratio) TransGrid->Columns()->Items(2)->SetVisible(false);
}

void TNozzleCtrlForm::ModelOptClick(TObject* Sender) {
  TInpCtrlForm::ModelOptClick(Sender);
  // A disabled second input cannot stay a free state.
  if (Visible() && ModelOpt->Focused() && !Input2StateOpt->Enabled())
    Input2StateOpt->SetItemIndex(0);
}
