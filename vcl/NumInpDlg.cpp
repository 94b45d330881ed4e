#include "vcl/NumInpDlg.h"

#include <memory>

#include "vcl/ControlHelpers.h"

TNumInpDlgForm::TNumInpDlgForm(TComponent* AOwner) : TFieldForm(AOwner) {
  SetName("NumInpDlgForm");
  SetCaption("Enter Numerical Value");
  Position = poScreenCenter;
  SetClientWidth(330);
  SetClientHeight(130);

  NumFld1 = new TNumFld(this);
  NumFld1->SetName("NumFld1");
  NumFld1->SetParent(this);
  NumFld1->SetBounds(120, 30, 140, 21);
  NumFld1->SetDigits(16);
  NumFld1->EditLabel()->SetCaption("Enter value");
}

void TNumInpDlgForm::Activate() {
  TFieldForm::Activate();
  NumFld1->SetFocus();
}

bool InputNumber(const std::string& Caption, const std::string& Prompt, int32_t HelpContext,
                 TNumericType NumericType, uint16_t Decimals, Extended Min, Extended Max,
                 Extended& Value, const TFormatSettings&, TModalResult Unanswered) {
  std::unique_ptr<TNumInpDlgForm> dlg(NewComponent<TNumInpDlgForm>(nullptr));
  if (!Caption.empty()) dlg->SetCaption(Caption);
  if (!Prompt.empty()) dlg->NumFld1->EditLabel()->SetCaption(Prompt);
  dlg->SetHelpContext(HelpContext);
  dlg->HelpBtn->SetVisible(HelpContext != 0);

  TNumFld* f = dlg->NumFld1;
  f->SetNumericType(NumericType);
  f->SetDecimals(Decimals);
  SetNumFldRange(f, Min, Max);
  if (!(Value <= f->Max())) Value = f->Max();
  if (Value < f->Min()) Value = f->Min();
  f->SetValue(Value);

  if (Unanswered != mrOk && !zol::ModalActionQueued() && !zol::DialogAnswerQueued())
    zol::QueueDialogAnswer(Unanswered);
  if (dlg->ShowModal() != mrOk) return false;
  Value = f->Value();
  return true;
}
