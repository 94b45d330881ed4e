// The control component base: a block whose control link carries one value,
// Input1val, that the controlled component reads during its own calculation
// (fuel controls, governors, input, schedule and equation controls,
// limiters).
//
// Value chain, per operating point and per pass:
//   commanded value Input1valstst: the design input (Input1des) in the
//     design mode; otherwise the off-design input (Input1), replaced in the
//     series and transient modes by the series/transient table interpolated
//     linearly at the model time when that table is active;
//   actual value Input1val: the first-order lag of the commanded value with
//     the time constant TimeConst1NumFld (equal to it outside transients):
//       c = exp(-dt/Tau), k = Tau/dt (1 - c),
//       F = c Fprev + (1 - k) X + (k - c) Xprev.
// Both are posted as outputs named Input1_Name + CompParID and
// Input1_Name + "cmd" + CompParID when their output boxes are checked.
//
// Descendants compute their value with the machinery offered here: a 1-D
// table (TableNumGrid, input by output name or "TIME/POINT"), a 2-D schedule
// map, and an expression over the model's output values in which "$" stands
// for "." of an output name and TABLEOUT, MAPOUT, TIME, POINT, RANDOM and
// GAUSS are special variables. RANDOM is a uniform number in (0, 1) and
// GAUSS its standard normal quantile; both are drawn once per operating point
// from the model's one seeded random-number service (ModelRandomService), so
// that all passes of a point see the same values and a run from the same
// seed repeats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"
#include "vcl/QZParser.h"
#include "vcl/TimeSeriesGrid.h"

// The messages of the expression checks and variables (each followed by the
// component's IDstr).
inline constexpr const char* ExpressionEmptyMsg = "Expression field empty in ";
inline constexpr const char* TooManyRandomMsg =
    "Cannot have more than one RANDOM function in Expression field in ";
inline constexpr const char* TooManyGaussMsg =
    "Cannot have more than one GAUSS function in Expression field in ";
inline constexpr const char* TableInputInvalidMsg = "Table input parameter invalid\r\nin ";
inline constexpr const char* MapInputInvalidMsg = "Map input parameter(s) invalid\r\nin ";

// The table input item that selects the model time (point number in series).
inline constexpr const char* TableInputTimeItem = "TIME/POINT";

class TCtrlForm : public TZOLmodelcompform, public IMapFrameOwner {
public:
  ZOL_CLASS(TCtrlForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TCtrlForm(TComponent* AOwner);
  ~TCtrlForm() override;

  // ---- form controls
  TNumFld* Input1 = nullptr;    // off-design input (Tag 22)
  TNumFld* Input1des = nullptr; // design input (Tag 11, navy)
  TCheckFld* ActiveCheckFld = nullptr;
  TTabSheet* TransTabSheet = nullptr;
  TTimeSeriesGrid* TransGrid = nullptr; // "Time/Point", "X1"
  TCheckFld* TransEnable = nullptr;
  TNumFld* TimeConst1NumFld = nullptr;
  TButton* TransGraphBtn = nullptr; // "&Graph": TransGraphBtnClick
  TTabSheet* TableTabSheet = nullptr;
  TNumGrid* TableNumGrid = nullptr; // "Input", "Result"
  TComboBoxFld* TableInputComboBox = nullptr;
  TComboBoxFld* TableInterpolType = nullptr; // "Linear", "Quadratic"
  TComboBoxFld* TableExtrapolType = nullptr; // "Fix at edge value", "Extrapolate"
  TButton* Ctrl1DScheduleGraphBtn = nullptr; // "&Graph": Ctrl1DScheduleGraphBtnClick
  TTabSheet* MapTabSheet = nullptr;
  TComboBoxFld* MapXinComboBoxFld = nullptr;
  TComboBoxFld* MapYinComboBoxFld = nullptr;
  TMapControlFrame* CtrlMapControlFrame = nullptr;
  TComboBoxFld* MapInterpolType = nullptr; // "Linear", "Quadratic"
  TGroupBox* ExpressionGroupBox = nullptr;
  TComboBoxFld* OutputParNameComboBox = nullptr;
  TStringFld* ExpressionFld = nullptr;
  TQZParser* CtrlEqParser = nullptr;
  TCheckFld* Oinput1 = nullptr;
  TCheckFld* Oinput1cmd = nullptr;
  // The table menu of TransGrid and TableNumGrid; it acts on the grid it was
  // opened on (PopupComponent).
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* EditTimeItem = nullptr; // "&Edit time" / "&Edit point value", TransGrid only
  TMenuItem* DeleteRowItem = nullptr;
  TMenuItem* InsertRowItem = nullptr;
  TMenuItem* AddRowItem = nullptr;
  TMenuItem* PasteItem = nullptr;
  TMenuItem* CopyItem = nullptr;

  // ---- fields
  std::string ExpresDisabledText = "Expression (disabled by Case control override)";
  std::string ExpresEnabledText = "Expression";
  double RandomValueForNewStateCalc = 0.5;
  double GaussValueForNewStateCalc = 0;
  std::string Input1_Name = "Input1";
  int32_t iSFxin = 1, iSFyin = 2, iSFout = 3;
  int32_t Input1FirstOrderFnr = -1;
  std::unique_ptr<TMap2in_1out> Map; // "Generic Schedule Map"
  bool ExpressionMayBeCaseControlled = true;
  double Input1val = 0;     // actual value, after the lag
  double Input1valstst = 0; // commanded value
  double Input1valdes = 0;  // design value

  // ---- properties by name
  double SFxin() const { return MapSF(iSFxin); }
  void SetSFxin(double v) { SetMapSF(iSFxin, v); }
  double SFyin() const { return MapSF(iSFyin); }
  void SetSFyin(double v) { SetMapSF(iSFyin, v); }
  double SFout() const { return MapSF(iSFout); }
  void SetSFout(double v) { SetMapSF(iSFout, v); }

  // ---- new virtual operations, in slot order
  virtual void SetTransTabSheetVisibleEnabledState();
  // A steady-state series or transient case and no case control active.
  virtual bool SeriesInputAllowed();
  virtual void SetDesignInput();
  // Value := the field's value, replaced in the series and transient modes
  // by column Col of the active series table at the model time (the field
  // then shows it, clamped to its limits).
  virtual void GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double& DesValue,
                                   TNumFld* Field);
  // The value of ExpressionFld over the current output values.
  virtual double EvaluateExpression();

  // ---- overrides
  bool CalcInit() override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  bool CalcListBegin(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  bool CheckComponent(TCalcMode Mode) override;
  bool InitMaps() override;
  void InitializeMapControls() override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void InitializeControlStates() override;
  void SetDescrLabelCaption() override;
  bool ControlActive(TControl* AControl) override;
  bool ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0) override;
  void EnableDisableControlsbyCaseTypeandCfg() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void TransientDataToLines(TStrings* Lines) override;
  void AfterModelLoad() override;
  bool BeforeWriteToXmlCheck() override;
  void CompCaseTypeCheck() override;
  void CompCaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange) override;
  void BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                  bool& AllowDelete,
                                                  const std::string& ANodeCfgIDPath) override;

  // ---- other operations
  bool DesignEnabled();
  void WarnIfOperatingEnvelopeCaseControlled();
  // Sets the parser variable Name (as the parser found it) from the model;
  // False when the name is none of the known ones.
  bool ResolveExpressionVariable(const std::string& Name, double& Value);
  // Inserts Text ("." read as "$") at the cursor of ExpressionFld.
  void InsertIntoExpression(const std::string& Text);
  // Offers to clear the series table that the case does not use (through
  // the model); DeleteAborted tells that the user refused.
  void DeleteUnusedTransientInput(bool AlwaysEnforceXMLchanged, const std::string& EventDescription,
                                  const std::string& LastMsgLine, bool& DeleteAborted);
  // The component is driven by an active case control.
  bool CaseControlled();
  // An active case control drives this component's field FldName.
  bool FieldCaseControlled(const std::string& FldName);
  // The model holds an active case control.
  bool ModelCaseControlActive();
  // The table output at the table input (TABLEOUT); False after a message.
  bool TableOut(double& Value);
  // The map output at the map inputs (MAPOUT); False after a message.
  bool MapOut(double& Value);

  // ---- form events
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  virtual void TransEnableClick(TObject* Sender);
  virtual void ActiveCheckFldClick(TObject* Sender);
  // The series table in the transient input graph; the 1-D table in a
  // schedule graph window of its own, freed when closed.
  void TransGraphBtnClick(TObject* Sender);
  void Ctrl1DScheduleGraphBtnClick(TObject* Sender);
  // The series grid's cursor to its first cell; its row deletion asks as the
  // general option says.
  virtual void FormActivate(TObject* Sender);
  // The table menu: the grid it was opened on, and its items' actions.
  TNumGrid* PopupGrid() const;
  void PopupMenuItemClick(TMenuItem* Item);

protected:
  // The lag of the input whose element has index Fnr, or the input itself
  // without one.
  double Lag(int32_t Fnr, TCalcMode Mode, double Tau, double Xin) const;
  // Updates the output entry Name with the SI value when it exists.
  void UpdateOutputEntry(const std::string& Name, double SIValue);
  // The design or series step of input 1 for the mode.
  void CommandedInput1(TCalcMode Mode);
  // One report line of a numeric field: its label, its name and its value.
  static void NumFldToLines(TStrings* Lines, TNumFld* Fld);
  // Mode is a series or transient mode in which tables apply.
  static bool TableMode(TCalcMode Mode);
  // Names of the outputs, built once per pass.
  std::string FOutName1, FOutName1cmd;
  // The control states as a calculation's start sets them: the lists of
  // output names of a form nobody sees are left to its showing, which fills
  // them again (each list rebuilds the model's outputs).
  void InitializeControlStatesForCalc();

private:
  bool FOutputListsOnShow = false;
  double MapSF(int32_t i) const;
  void SetMapSF(int32_t i, double v);
  // What a parser variable stands for.
  enum TVarKind { vkOutput, vkTableOut, vkMapOut, vkTime, vkRandom, vkGauss };
  struct TBinding {
    std::string OutputName; // vkOutput: the output's name ("$" read as ".")
    TVarKind Kind;
    PParserFloat Cell;
  };
  std::vector<TBinding> FBindings;
  std::string FParsedExpression;
  bool FParsed = false;
  bool FParseTried = false;
};
