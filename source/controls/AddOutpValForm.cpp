/*
 * Computes one user-named value after a point has been calculated and places it in the model's
 * output array. OutputDataTo creates the entries by name, and CalcAdditionalOutputEnd later
 * evaluates the value and overwrites them under the same names. Calc and the design-input hooks do
 * nothing, so the control does not act on the point itself. Both output steps call UpdateNames
 * first, because the names are the only link between the entries and their values.
 */
#include "source/controls/AddOutpValForm.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TAddOutpValForm, TEqCtrlForm)

const TInputDecl TAddOutpValForm::Inputs[] = {
    {ZOL_INPUT(TAddOutpValForm, OutpParamNameStringFld), .Label = "Output parameter name",
     .Hint = "Limited to 23 characters", .Parent = "General", .Text = "AddOutputParam1",
     .Bounds = {8, 40, 160, 21}},
    {ZOL_INPUT(TAddOutpValForm, FormatStringFld), .Label = "Format",
     .Hint = "Numeric format of the expression value", .Parent = "General", .Text = "",
     .Bounds = {8, 70, 100, 21}},
    {ZOL_INPUT(TAddOutpValForm, CommentUnitStringFld), .Label = "Comment / Unit",
     .Parent = "General", .Text = "", .Bounds = {120, 70, 100, 21}},
    {ZOL_INPUT(TAddOutpValForm, ODesInput1), .Label = "AddOutputParam1des", .Parent = "OutpTSheet",
     .Bounds = {8, 28, 200, 21}},
};
ZOL_DECLARED_INPUTS_OF(TAddOutpValForm)

TAddOutpValForm::TAddOutpValForm(TComponent* AOwner) : TEqCtrlForm(AOwner) {
  SetCaption("Additional Output Parameter Specification");
  BuildInputs(DeclaredInputs());
  CompName->SetText("Add.Outp.Par");
  ID->SetText("aop");
  OutpParamNameStringFld->SetMaxLength(MaxNameLength);
  // No equation: the value is computed, not met.
  NoErrorCheckFld->SetChecked(true);
  AlwaysCreateErrorVar->SetTag(-2);
  AlwaysCreateErrorVar->SetVisible(false);
  DeactivateState->SetVisible(false);
  Design->SetTabVisible(false);
  TransTabSheet->SetTag(-2);
  TableTabSheet->SetTabVisible(true);
  MapTabSheet->SetTabVisible(true);
  ExpressionGroupBox->SetVisible(true);
  ActiveCheckFld->SetVisible(true);
  Input1->SetVisible(false);
  // NaN marks "no schedule value"; EvaluateExpression then falls back to the expression.
  ScheduleValue->SetValue(std::numeric_limits<double>::quiet_NaN());
  Oinput1->SetChecked(true);
  ExpressionMayBeCaseControlled = false;
  OutpParamNameStringFld->OnChange = [this](TObject*) {
    UpdateNames();
    // The names follow each edit, but the captions are refreshed only while the form is visible.
    if (Visible()) InitializeControlStates();
  };
  UpdateNames();
}

void TAddOutpValForm::FormCreate(TObject* Sender) {
  // The base class runs first, so that the names and the flag set below are the ones that remain.
  TEqCtrlForm::FormCreate(Sender);
  UpdateNames();
  ExpressionMayBeCaseControlled = false;
}

TColor TAddOutpValForm::DefaultCompColor() {
  return clMoneyGreen;
}

// The name "SFC " gives "SFC" and "SFCdes". Trimming keeps stray blanks out of the key used to
// find the output entries.
void TAddOutpValForm::UpdateNames() {
  Input1_Name = Trim(OutpParamNameStringFld->Text());
  DesInput1_Name = Input1_Name + "des";
}

std::string TAddOutpValForm::BracketedUnit(const std::string& Text) {
  const std::string t = Trim(Text);
  if (t.empty()) return "";
  // Looks for the first closing bracket, so only a single bracketed text passes unchanged: "[K]"
  // stays, "K" becomes "[K]", and "[a] [b]" is wrapped once more.
  if (t.front() == '[' && t.find(']') == t.size() - 1) return t;
  return "[" + t + "]";
}

// ---- calculation -------------------------------------------------------------------------

bool TAddOutpValForm::Calc(TCalcMode) {
  // Succeeds without calling the base class; the value is computed in CalcAdditionalOutputEnd,
  // when the point's other outputs exist.
  return true;
}

void TAddOutpValForm::SetDesignInput() {}

// Leaves both reference arguments as the caller set them.
void TAddOutpValForm::GetSeriesInputValue(TCalcMode, int32_t, double&, double&, TNumFld*) {}

// A number in ScheduleValue takes precedence over the expression.
double TAddOutpValForm::EvaluateExpression() {
  const double s = static_cast<double>(ScheduleValue->Value());
  return std::isnan(s) ? TEqCtrlForm::EvaluateExpression() : s;
}

bool TAddOutpValForm::CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) {
  if (!TEqCtrlForm::CalcAdditionalOutputEnd(Mode, Converged)) return false;
  if (!ActiveCheckFld->Checked()) {
    // An inactive parameter reports 0 for both values, so no result from an earlier point lingers
    // in the outputs.
    Input1val = Input1valdes = 0;
  } else {
    Input1val = EvaluateExpression();
    // Only a design calculation renews the design twin. After 0.50 at design, an off-design point
    // with 0.60 posts 0.60 and keeps 0.50 under the "des" name.
    if (Mode == cmDesign) Input1valdes = Input1val;
  }
  // What the next pass posts, through the base's lag, before it has its own.
  Input1valstst = Input1val;
  // The entries posted at the start of the pass hold the value of the point
  // before: this point's value goes over them.
  if (TCalcContext* m = OwningModelForm) {
    UpdateNames();
    if (Oinput1->Checked())
      m->OutputParameterArray.UpdateOutputParameterArrayValue(Input1_Name, Input1val);
    if (ODesInput1->Checked())
      m->OutputParameterArray.UpdateOutputParameterArrayValue(DesInput1_Name, Input1valdes);
  }
  return true;
}

void TAddOutpValForm::OutputDataTo(TOutputTarget OutPutTarget) {
  // Skips the direct base class's output and posts just the two entries below, with the user's own
  // format and unit text in place of a parameter type.
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  UpdateNames();
  const std::string format = Trim(FormatStringFld->Text());
  const std::string unit = Trim(CommentUnitStringFld->Text());
  if (Oinput1->Checked()) m->AddToOutput(this, OutPutTarget, Input1_Name, Input1val, format, unit);
  if (ODesInput1->Checked())
    m->AddToOutput(this, OutPutTarget, DesInput1_Name, Input1valdes, format, unit);
}

// ---- form and reports --------------------------------------------------------------------

void TAddOutpValForm::InitializeControlStates() {
  TEqCtrlForm::InitializeControlStates();
  // The names must be current before the captions below are taken from them.
  UpdateNames();
  Oinput1->SetCaption(Input1_Name);
  ODesInput1->SetCaption(DesInput1_Name);
  SetScheduleValueCaption();
  SetDescrLabelCaption();
}

void TAddOutpValForm::SetScheduleValueCaption() {
  TEqCtrlForm::SetScheduleValueCaption();
  ScheduleValue->EditLabel()->SetCaption(Input1_Name);
  // Brackets the unit for display only; OutputDataTo passes the unit text on without adding any.
  ScheduleValue->SetCustomUnitStr(BracketedUnit(CommentUnitStringFld->Text()));
}

void TAddOutpValForm::GeneralDataToLines(TStrings* Lines) {
  Lines->Add("General Data:");
  Lines->Add(RuleLine('-'));
  TEditToLines(Lines, "Output parameter name", OutpParamNameStringFld->Name(),
               OutpParamNameStringFld);
  Lines->Add("Expression: " + ExpressionFld->Text());
  TEditToLines(Lines, "Format", FormatStringFld->Name(), FormatStringFld);
  TEditToLines(Lines, "Comment/Unit", CommentUnitStringFld->Name(), CommentUnitStringFld);
  ScheduleTableAndMapToLines(Lines);
}

// Left empty so that the report gets no design section: the control has no design input of its
// own.
void TAddOutpValForm::DesignDataToLines(TStrings*) {}
