// The case control base: a control component that sets numeric input fields
// of other components (or of the ambient and flight conditions) point by
// point while a case runs.
//
// A case control has parameters numbered from 1; each names a component
// ("Ambient Conditions" for the flight conditions) and one of its numeric
// input fields, and is active or not. Descendants keep that list in their own
// tables and answer the abstract operations. The base finds the driven
// fields, keeps the point table of series cases (the series table TransGrid:
// column 0 the point number, or the time in transients; column 1 "Break";
// column 2 + i - 1 the SI value of parameter i), validates the parameters,
// writes the values into the fields before every pass with a range check,
// and arms the case table's automatic breaks.
//
// In a series case the values are the point table interpolated linearly at
// the model time (TransTime); otherwise the single-point value PointValue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/StdCtrls.h"
#include "platform/StringList.h"
#include "source/controls/CtrlForm.h"
#include "source/controls/FlyCon.h"
#include "source/engine/CalcContext.h"

// The messages of the case control base.
inline constexpr const char* CaseCtrlRangeMsg =
    "%s (=%g) outside range (%g..%g) at Point/Time %g in %s";
inline constexpr const char* CaseCtrlLoadDisabledMsg =
    "Input '%s' of control '%s' \r\nin component '%s' is disabled!";
inline constexpr const char* CaseCtrlParDisabledMsg =
    "Input '%s' of component '%s' \r\nin case control '%s' is disabled!";
inline constexpr const char* CaseCtrlNoParMsg =
    "No input parameter specified for component '%s'\r\nin case control '%s'!";
inline constexpr const char* CaseCtrlNotActiveMsg = "Case control component %s not active";
inline constexpr const char* CaseCtrlNoActiveInputsMsg = "No active case control inputs";
inline constexpr const char* CaseCtrlDuplicateMsg =
    "Case control parameter\r\n\r\n%s\r\n\r\nhas duplicates in %s.";
inline constexpr const char* AmbientConditionsName = "Ambient Conditions";

class TCaseCtrlForm : public TCtrlForm, public TCalcContext::IRunCaseControl {
public:
  ZOL_CLASS(TCaseCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TCaseCtrlForm(TComponent* AOwner);

  // ---- form controls
  TCheckFld* OWarnOnDisabledCtrlCheckFld = nullptr;
  TGroupBox* GeneralModelOptionsGroupBox = nullptr;
  TCheckBox* AutoResetToDesignCheckBox = nullptr;
  TCheckBox* InputsBackToOriginalCheckBox = nullptr;
  TGroupBox* SeriesOptionsGroupBox = nullptr;
  TNumFld* NpointIntervalsNumFld = nullptr;
  TCheckFld* AutoCfgStStSeriesOptionsCheckFld = nullptr;
  TCheckFld* AutoBreakCheckFld = nullptr;
  TNumFld* FirstPointNrNumFld = nullptr;
  TTabSheet* OptionsTabSheet = nullptr;
  TButton* RenumberButton = nullptr;
  TButton* RunCaseBitButton = nullptr;

  // ---- run-time fields
  int32_t TransGridValStarCol = 2;
  // The last point-table row for which a break was armed; -1 at run start.
  int32_t LastBreakRow = -1;
  // Drivable fields (sorted names with the field objects; the fields are
  // owned by their forms, not by the list).
  std::unique_ptr<TStringList> InputParameterStringList;
  bool InputChanged = false;
  // The next case-table row is to be preceded by a break row. The model
  // keeps no such flag yet; the case control raises it here and whoever
  // writes the case table clears it.
  bool AutoBreakPending = false;

  // ---- new virtual operations, in slot order (i counts from 1)
  virtual void UpdateSeriesColumn(int32_t i);
  virtual void UpdateSeriesColumns();
  virtual void ReadCaseOptions();
  virtual void WriteCaseOptions();
  virtual bool ApplyCaseInputsEnabled();
  // A count that changes whenever anything the inputs are read from may
  // have changed (their tables); false when the control cannot tell, and
  // every pass applies its inputs anew.
  virtual bool CaseInputsVersion(uint64_t& Version);
  virtual void ValidateAllCaseCtrlPars();
  virtual void ClearCaseCtrlPar(int32_t i) = 0;
  virtual int32_t CaseCtrlParCount() = 0;
  virtual double PointValue(int32_t i) = 0;
  virtual TNumFld* LoadParameterColumn(int32_t i);
  virtual double SeriesValueAtTime(int32_t i);
  virtual TNumFld* CtrlNumFld(int32_t i);
  virtual std::string CtrlNumFldText(int32_t i);
  virtual TNumFld* CtrlNumFldAndForm(int32_t i, TFieldForm*& AForm);
  virtual bool CaseControlParValidForSimulation(int32_t i, bool WarnDisabled, TNumFld*& TheNumFld);
  virtual bool ValidateCaseCtrlPar(int32_t i, bool Warn);
  virtual void CaseCtrlAfterModelLoad();
  virtual bool CaseCtrlParActive(int32_t i) = 0;
  virtual std::string CtrlCompName(int32_t i) = 0;
  virtual std::string CtrlNumFldName(int32_t i) = 0;
  virtual std::string CtrlNumFldTitle(int32_t i);
  // The text besides the names that tells whether parameter i is valid for
  // a run (a title the parameter was chosen by); empty when none.
  virtual std::string CaseCtrlParCheckText(int32_t i);
  bool CaseControlActiveCheck() override;
  void KeepConvergedInputs() override;
  bool InputsApproachable() override;
  void SetInputFraction(double t) override;

  // ---- overrides
  void InitializeControlStates() override;
  void AfterModelLoad() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  bool CalcNewStateEnd(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool CalcListBegin(TCalcMode Mode) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  bool CheckComponent(TCalcMode Mode) override;
  TColor DefaultCompColor() override;
  bool ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0) override;
  void CompCaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange) override;
  bool BeforeWriteToXmlCheck() override;
  bool SeriesInputAllowed() override;

  // ---- other operations
  // The first parameter whose component name is CompName exactly; 0 when none.
  int32_t ComponentCaseControlIndex(const std::string& CompName);
  // Writes the active parameters' values into their fields; False when one
  // fails (missing field, value out of range, no interpolation).
  bool ApplyCaseInputs();
  // Writes parameter i's value into its field; False (after a message and a
  // note in the point comment) when the field is missing or the value is
  // outside its range or no number.
  bool ApplyCaseInput(int32_t i);
  // Two parameters drive the same field: an error and False.
  bool CheckDuplicates();
  // The series options set from the case control (see the source).
  void ApplySeriesStepOptions();
  void SyncPointIntervals();
  // Point column of data row r := first point number + r - 1.
  void RenumberPoints();
  // The point table cleared to one row (point 0 in transients, else 1).
  void ClearPointTable();
  // The "Run" action.
  void RunCaseBitButtonClick(TObject* Sender);
  // The focused node is a series case (design series, steady-state series
  // or transient).
  bool FocusedSeriesCase() const;
  // "Ambient Conditions" and every other model component, alphabetically.
  void FillComponentComboBox(TStrings* Items);
  // The drivable fields of the named component (titles, with the fields).
  void FillInputParameterComboBox(const std::string& CompName, TStrings* Items);

  // ---- form events
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;

protected:
  TCaseType CaseType() const;
  bool Active() const { return ActiveCheckFld->Checked(); }
  // The driven field of parameter i without any message; nullptr when none.
  TNumFld* QuietNumFld(int32_t i, TFieldForm*& AForm);
  // Set while fields are looked up without messages.
  bool FQuiet = false;
  // A value of the Transient, Design Series or St.St. Series case types.
  static bool IsSeriesType(TCaseType T) {
    return T == ctpDesSeries || T == ctpStStSeries || T == ctpTransient;
  }

private:
  // Parameter i's value written into its field; Series tells the case
  // type, Known (when not null) is the value the caller has already taken.
  // Used, when given, receives the field the value went to.
  bool ApplyCaseInput(int32_t i, bool Series, const double* Known, TNumFld** Used = nullptr);
  // The driven fields found while a point runs, by parameter with the names
  // they were found by: every pass applies the inputs, and finding a
  // component and its field by name is slow. Kept from the start of a point
  // to the end of the run, when no component can come or go or be renamed,
  // and used only to apply the inputs.
  struct TKeptField {
    std::string Comp, Field;
    TFieldForm* Form = nullptr;
    TNumFld* Fld = nullptr;
  };
  std::vector<TKeptField> FKeptFields;
  bool FKeepFields = false;
  bool FApplying = false;
  // The kept field of parameter i found by these names; nullptr when none.
  TNumFld* KeptField(int32_t i, const std::string& Comp, const std::string& Field,
                     TFieldForm*& AForm) const;
  void KeepField(int32_t i, const std::string& Comp, const std::string& Field, TFieldForm* AForm,
                 TNumFld* Fld);
  // What the first pass of a point applied: the passes after it apply the
  // same values to the same fields, which is nothing while every field and
  // the point table's time row still hold what was applied.
  struct TAppliedInput {
    TNumFld* Fld = nullptr;
    Extended Value = 0;  // the field's value as left
    uint64_t Stamp = 0;  // its text stamp as left
    int32_t Col = -1;    // the time row's column written, or -1
    double RowValue = 0; // what was written there
  };
  std::vector<TAppliedInput> FApplied;
  bool FAppliedValid = false;
  // CheckComponent found the active parameters valid for a run in this mode:
  // the run's CalcStart, which comes right after the check, need not search
  // the model for them again. Taken by that CalcStart, dropped by CalcFinally.
  bool FParsChecked = false;
  TCalcMode FParsCheckedMode = cmNone;
  // What the parameters' check for a run depends on, as it was at the last
  // check that passed: the mode, case and options, and each parameter's
  // names, field and its enabled state. A check that finds it unchanged has
  // passed already; one that does not pass drops it.
  struct TParsCheckKey {
    std::vector<uint64_t> Words;
    std::vector<std::string> Texts;
    bool operator==(const TParsCheckKey&) const = default;
  };
  TParsCheckKey FParsCheckKey;
  bool FParsCheckKeyValid = false;
  // The key made anew at every check, in storage kept between checks.
  TParsCheckKey FParsCheckScratch;
  void MakeParsCheckKey(TCalcMode Mode, TParsCheckKey& Key);
  double FAppliedTime = 0;
  uint64_t FAppliedVersion = 0;
  // The single-point values (SI) the last application of the inputs used,
  // by parameter (NaN for one not applied as a single point); those of the
  // last converged point; and the fraction of the way from the kept ones
  // the passes apply (1: the inputs as they stand).
  std::vector<double> FPointInputs, FConvergedInputs;
  std::vector<const TNumFld*> FPointFields, FConvergedFields; // the fields they went to
  double FInputFraction = 1;
  double FAppliedFraction = 1;
  // The inputs as the point's first pass left them, nothing changed since.
  bool AppliedInputsHold();
};
