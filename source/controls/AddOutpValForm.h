// The additional output parameter: a named output whose value the control's
// expression, 1-D table or 2-D map computes from the other outputs of the
// converged point (a specific fuel consumption of one's own definition, a
// ratio of two temperatures, ...). It takes part in no equation; it adds one
// entry (and, when asked, its design twin, the name + "des") to the model's
// output array, written over once the point is converged so that the point's
// table row holds the value of that point.
#pragma once

#include <string>

#include "source/controls/EqCtrlForm.h"

class TAddOutpValForm : public TEqCtrlForm {
public:
  ZOL_CLASS(TAddOutpValForm)
  ZOL_DECLARED_INPUTS
  explicit TAddOutpValForm(TComponent* AOwner);

  static constexpr int32_t MaxNameLength = 23;

  // ---- form controls
  TStringFld* OutpParamNameStringFld = nullptr;
  TStringFld* FormatStringFld = nullptr;
  TStringFld* CommentUnitStringFld = nullptr;
  TCheckFld* ODesInput1 = nullptr;

  // ---- run-time fields
  std::string DesInput1_Name;

  // The unit text as shown: "[" + text + "]", or the text itself when it is
  // bracketed already; empty for an empty text.
  static std::string BracketedUnit(const std::string& Text);

  // ---- overrides
  bool Calc(TCalcMode Mode) override;
  void SetDesignInput() override;
  void GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double& DesValue,
                           TNumFld* Field) override;
  double EvaluateExpression() override;
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) override;
  // Its value goes to the output array alone.
  bool AdditionalOutputMayWait() const override { return true; }
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void InitializeControlStates() override;
  void SetScheduleValueCaption() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;
  void FormCreate(TObject* Sender) override;

private:
  // The two names from the name field.
  void UpdateNames();
};
