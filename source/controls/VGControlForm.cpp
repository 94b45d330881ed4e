/*
 * Turns the general input control into one for an angle: the constructor relabels its input fields
 * and a grid column, and CalcAdditionalOutput sets Input1val once the base class has succeeded.
 */
#include "source/controls/VGControlForm.h"

ZOL_REGISTER_CLASS(TVGControlForm, TInpCtrlForm)

TVGControlForm::TVGControlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Variable Geometry Control");
  SetHelpContext(0);
  CompName->SetText("Var. Geom. Controller");
  for (TNumFld* f : {Input1, Input1des}) {
    f->EditLabel()->SetCaption("VG position");
    f->SetParType(ptAngle);
    f->SetNumericType(ntParType);
  }
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption("VG position");
  c->SetParType(ptAngle);
  Input1_Name = "VG_Angle";
}

void TVGControlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  // Set again after the base class's FormCreate, so the name holds whatever that call assigns.
  Input1_Name = "VG_Angle";
}

bool TVGControlForm::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!TInpCtrlForm::CalcAdditionalOutput(Mode, Converged)) return false;
  Input1val = Mode == cmDesign ? 0 : static_cast<double>(Input1->Value());
  return true;
}
