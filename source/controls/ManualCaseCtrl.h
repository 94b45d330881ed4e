// The manual case control and the Monte Carlo series.
//
// The manual case control keeps its parameters in an input table, one data
// row per parameter (row i is parameter i): the component ("Ambient
// Conditions" for the flight conditions), the driven field's title, the
// single-point value in the field's display unit, the field's name (its
// key, hidden), its unit label and the Active check box. Series cases take
// their values from the point table of the case control base instead, one
// column per input row.
//
// The Monte Carlo series fills that point table itself: point p, input i
// holds the SI value of
//   x = Value(i) + Sigma(i) z,   z = InvCumNorm(u),  u uniform in (0, 1),
// with Value and Sigma in the row's display unit. The uniform numbers come
// from the model's seeded random service, so a series made from the same
// seed repeats.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/CaseCtrlForm.h"

// The columns of the input table.
enum TInputGridCol {
  igcIndex = 0,
  igcComponent = 1,
  igcParameter = 2,
  igcValue = 3,
  igcInputName = 4,
  igcUnit = 5,
  igcActive = 6,
  igcSigma = 7, // Monte Carlo; the host-interface component's parameter ID
  igcProbability = 8
};

inline constexpr const char* ManualCaseCtrlInvalidMsg =
    "Input '%s' of component '%s' \r\nin case control '%s' is invalid!\r\nRe-select input "
    "parameter.";

class TManualCaseCtrlForm : public TCaseCtrlForm {
public:
  ZOL_CLASS(TManualCaseCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TManualCaseCtrlForm(TComponent* AOwner);

  // ---- form controls
  TTabSheet* InputTabSheet = nullptr;
  TNumGrid* InputControlGrid = nullptr;
  TComboBox* ModelCompComboBox = nullptr;   // editable
  TComboBox* InputNumFldComboBox = nullptr; // list only
  TButton* AddPointButton = nullptr;        // "&Add point"

  // ---- new virtual operation
  virtual int32_t InputGridColCount();

  // ---- answers to the base
  void ClearCaseCtrlPar(int32_t i) override;
  int32_t CaseCtrlParCount() override;
  double PointValue(int32_t i) override;
  // The same for row i's field F, found already (nullptr: none).
  double PointValueOf(int32_t i, const TNumFld* F);
  // The input table's and the point table's texts.
  bool CaseInputsVersion(uint64_t& Version) override;
  TNumFld* LoadParameterColumn(int32_t i) override;
  bool CaseControlParValidForSimulation(int32_t i, bool WarnDisabled, TNumFld*& TheNumFld) override;
  std::string CaseCtrlParCheckText(int32_t i) override;
  bool CaseCtrlParActive(int32_t i) override;
  std::string CtrlCompName(int32_t i) override;
  std::string CtrlNumFldName(int32_t i) override;

  // ---- overrides
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void CancelbtnClick(TObject* Sender) override;

  // ---- choosing parameters
  // The chooser boxes over the current cell (component box over column 1,
  // parameter box over column 2 of a data row), filled for that row.
  void ShowCellEditor(int32_t ACol, int32_t ARow);
  void HideCellEditors();
  // Component Name chosen for row ARow.
  void ChooseComponent(int32_t ARow, const std::string& Name);
  // The parameter of that title chosen for row ARow (from the parameter
  // box's items, which carry their fields).
  virtual void ChooseParameter(int32_t ARow, const std::string& Title);
  // The row's parameter is valid and its field's title still reads as the
  // row says; otherwise the row is drawn red.
  bool RowValid(int32_t ARow);

  // ---- rows of the input table
  // A new input row at ARow: its point-table column and the Index cells.
  void InputRowInserted(int32_t ARow);
  // Input row ARow deleted: its point-table column goes.
  void InputRowDeleted(int32_t ARow);
  // Clears the input table to row 1 with Index 1.
  void ClearInputTable();
  // "Add point": a point-table row with the driven fields' current texts.
  void AddPointButtonClick(TObject* Sender);

protected:
  // Defines the input-table columns from From to InputGridColCount() - 1.
  void DefineInputColumns(int32_t From);
  void RenumberIndex();
};

class TMonteCarloSeriesCaseCtrlForm : public TManualCaseCtrlForm {
public:
  ZOL_CLASS(TMonteCarloSeriesCaseCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TMonteCarloSeriesCaseCtrlForm(TComponent* AOwner);

  TNumFld* NrOfSimulations = nullptr; // "#", default 1000
  TButton* GenerateButton = nullptr;  // "Generate # Series"

  int32_t InputGridColCount() override { return 9; }
  bool CalcStart(TCalcMode CalcMode) override;
  void InitializeControlStates() override;
  void FormShow(TObject* Sender) override;

  // "Generate # Series": False when the count is no number or below 1
  // (after the warning), True when the table was generated.
  bool GenerateSeries();
};
