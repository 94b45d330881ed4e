/*
 * Builds the dialog in code and runs it modally over a record that the caller keeps. The
 * constructor creates the controls and wires the field combo and the operator buttons to
 * InsertIntoExpression, so a pick lands in the expression where the caret stands.
 * ShowColCalcDialog copies the record into the controls, shows the form and copies the controls
 * back only after OK, so a cancelled dialog leaves the record as it was.
 */
#include "graphs/ColCalcDlg.h"

#include <memory>

#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TColCalcDlgForm, TForm)

TColCalcDlgForm::TColCalcDlgForm(TComponent* AOwner) : TForm(AOwner) {
  using zolctl::Make;
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  SetCaption(DialogCaption);
  SetHelpContext(HelpCtx);
  SetBounds(0, 0, 420, 260);
  auto edit = [this](const char* Name, int32_t Top) {
    auto* e = Make<TEdit>(this, this, Name);
    e->SetBounds(110, Top, 290, 21);
    return e;
  };
  NewNameEdit = edit("NewNameEdit", 12);
  NewNameEdit->SetMaxLength(CalcColNameMaxLength);
  NewNameEdit->SetHint("Limited to " + std::to_string(CalcColNameMaxLength) + " characters");
  ExpressionEdit = edit("ExpressionEdit", 40);
  CommentUnitEdit = edit("CommentUnitEdit", 130);
  FormatEdit = edit("FormatEdit", 158);

  DataFieldComboBox = Make<TComboBox>(this, this, "DataFieldComboBox");
  DataFieldComboBox->SetBounds(110, 100, 290, 21);
  DataFieldComboBox->OnSelect = [this](TObject*) {
    const int i = DataFieldComboBox->ItemIndex();
    // An index outside the list, such as -1 for no selection, inserts nothing.
    if (i < 0 || i >= DataFieldComboBox->Items()->Count()) return;
    // Station numbers hold decimal points that expressions write as "$".
    std::string name = DataFieldComboBox->Items()->Strings(i);
    // Only this copy changes and the list keeps its points: "12.5" goes into the expression as
    // "12$5".
    for (char& c : name)
      if (c == '.') c = '$';
    InsertIntoExpression(name);
  };

  static const char* const ops[7] = {"+", "-", "*", "/", "^", "(", ")"};
  for (int i = 0; i < 7; ++i) {
    auto* b =
        Make<TButton>(this, this, (std::string("OperatorButton") + std::to_string(i)).c_str());
    b->SetCaption(ops[i]);
    b->SetBounds(110 + i * 30, 70, 26, 22);
    // The handler holds its own copy of the operator, as i is gone when the button is clicked.
    b->OnClick = [this, op = std::string(ops[i])](TObject*) { InsertIntoExpression(op); };
    OperatorButtons[i] = b;
  }

  NoteLabel = Make<TLabel>(this, this, "NoteLabel");
  NoteLabel->SetCaption("Note: \"$\"s in expression represent decimal points in station numbers");
  NoteLabel->SetBounds(12, 186, 390, 13);

  auto button = [this](const char* Name, const char* Caption, int32_t Left, TModalResult Result) {
    auto* b = Make<TButton>(this, this, Name);
    b->SetCaption(Caption);
    b->ModalResult = Result;
    b->SetBounds(Left, 206, 75, 25);
    return b;
  };
  OKBtn = button("OKBtn", "OK", 160, mrOk);
  OKBtn->Default = true;
  CancelBtn = button("CancelBtn", "Cancel", 242, mrCancel);
  // With mrNone the button does not end the modal loop, so the dialog stays open.
  HelpBtn = button("HelpBtn", "Help", 324, mrNone);

  StatusBar = Make<TStatusBar>(this, this, "StatusBar");
  StatusBar->SimplePanel = true;
  StatusBar->SetSimpleText(DialogCaption);
}

void TColCalcDlgForm::InsertIntoExpression(const std::string& Text) {
  ExpressionEdit->SetSelText(Text);
}

bool ShowColCalcDialog(TColCalcDlgValues& Values) {
  // The form has no owner, so the unique_ptr frees it on every return path.
  auto form = std::make_unique<TColCalcDlgForm>(nullptr);
  form->NewNameEdit->SetText(Values.NewName);
  form->ExpressionEdit->SetText(Values.Expression);
  // The caret behind the prefilled expression, where a person goes on typing.
  form->ExpressionEdit->SetSelStart(static_cast<int32_t>(Values.Expression.size()));
  form->CommentUnitEdit->SetText(Values.CommentUnit);
  form->FormatEdit->SetText(Values.Format);
  for (const std::string& f : Values.DataFields)
    form->DataFieldComboBox->Items()->Add(f);
  // The index refers to the items, so it is set after they are added; without fields nothing is
  // selected.
  if (!Values.DataFields.empty()) form->DataFieldComboBox->SetItemIndex(Values.DataFieldIndex);
  // Any result but mrOk returns before the first write to Values.
  if (form->ShowModal() != mrOk) return false;
  Values.NewName = form->NewNameEdit->Text();
  Values.Expression = form->ExpressionEdit->Text();
  Values.CommentUnit = form->CommentUnitEdit->Text();
  Values.Format = form->FormatEdit->Text();
  Values.DataFieldIndex = form->DataFieldComboBox->ItemIndex();
  return true;
}
