// The loop case control: the point table of a series case generated from up
// to three nested parameter loops.
//
// Loop N (1..3) drives one numeric input field of one component (or of the
// flight conditions) through a list of values, filled from Start, End and
// Incr (SeriesList.h) and editable afterwards. "Generate Series" writes
// every combination of the taking-part loops' values into the point table,
// loop 1 outermost, loop 3 innermost; with AutoBreak on, a break starts
// every cycle of the innermost taking-part loop.
//
// The point table grows as the product of the list lengths, so a series is
// refused above MaxLoopSeriesPoints before the table is touched: three long
// lists would ask for more rows than memory holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "source/controls/CaseCtrlForm.h"

inline constexpr int32_t LoopCount = 3;
inline constexpr int32_t MaxLoopSeriesPoints = 100000;

inline constexpr const char* LoopSeriesGeneratedMsg = "%d series points generated";
inline constexpr const char* LoopSeriesTooLargeMsg =
    "A series of %d points is too large (at most %d).\r\nShorten the loop lists.";
inline constexpr const char* LoopRegenerateQuestion = "Input has changed. Re-regenerate series?";
inline constexpr const char* LoopNotInSeriesCfgMsg =
    "Cannot add Loop case control to a single point case cfg.";

class TLoopCaseCtrlForm : public TCaseCtrlForm {
public:
  ZOL_CLASS(TLoopCaseCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TLoopCaseCtrlForm(TComponent* AOwner);

  // ---- stored fields and widgets, by loop
  TGroupBox *Loop1GroupBox = nullptr, *Loop2GroupBox = nullptr, *Loop3GroupBox = nullptr;
  TCheckFld *Loop1Active = nullptr, *Loop2Active = nullptr, *Loop3Active = nullptr;
  TComboBoxFld *ModelComp1ComboBoxFld = nullptr, *ModelComp2ComboBoxFld = nullptr,
               *ModelComp3ComboBoxFld = nullptr;
  TComboBoxFld *InpPar1ComboBoxFld = nullptr, *InpPar2ComboBoxFld = nullptr,
               *InpPar3ComboBoxFld = nullptr;
  TNumFld *Loop1Start = nullptr, *Loop1End = nullptr, *Loop1Incr = nullptr;
  TNumFld *Loop2Start = nullptr, *Loop2End = nullptr, *Loop2Incr = nullptr;
  TNumFld *Loop3Start = nullptr, *Loop3End = nullptr, *Loop3Incr = nullptr;
  TNumGrid *Loop1NumGrid = nullptr, *Loop2NumGrid = nullptr, *Loop3NumGrid = nullptr;
  TStringFld *Par1SaveTitleStringFld = nullptr, *Par2SaveTitleStringFld = nullptr,
             *Par3SaveTitleStringFld = nullptr;
  TLabel *RefVal1StaticText = nullptr, *RefVal2StaticText = nullptr, *RefVal3StaticText = nullptr;
  TLabel* NotInSeriesModeLabel = nullptr;
  TButton* GenerateSeriesButton = nullptr;
  // Per loop: regenerate the list, delete the loop; and a copy button for
  // every ordered pair of loops (CopyLoopButtons[a - 1][b - 1], none for a = b).
  TButton* RefreshLoopButtons[3] = {};
  TButton* DeleteLoopButtons[3] = {};
  TButton* CopyLoopButtons[3][3] = {};

  // The widgets of loop N (1..3); an exception for any other N.
  struct TLoop {
    TGroupBox* Group;
    TCheckFld* Active;
    TComboBoxFld* Comp;
    TComboBoxFld* Par;
    TNumFld *Start, *End, *Incr;
    TNumGrid* List;
    TStringFld* SavedTitle;
    TLabel* RefVal;
  };
  TLoop Loop(int32_t N, const char* Accessor = "Loop");

  // ---- answers to the base
  void ClearCaseCtrlPar(int32_t i) override;
  int32_t CaseCtrlParCount() override { return LoopCount; }
  double PointValue(int32_t i) override;
  TNumFld* LoadParameterColumn(int32_t i) override;
  bool CaseControlParValidForSimulation(int32_t i, bool WarnDisabled, TNumFld*& TheNumFld) override;
  std::string CaseCtrlParCheckText(int32_t i) override;
  bool CaseCtrlParActive(int32_t i) override;
  std::string CtrlCompName(int32_t i) override;
  std::string CtrlNumFldName(int32_t i) override;

  // ---- lists and series
  // Loop N's list from its Start, End and Incr (a start that is no number
  // leaves the single row alone).
  void GenerateLoopList(int32_t N);
  // "Generate Series": False after the duplicate message or when the series
  // would be larger than MaxLoopSeriesPoints (the table stays as it was).
  bool GenerateLoopSeries();
  // Before "Run" and after OK: with InputChanged set and the series tab
  // shown, "Input has changed. Re-regenerate series?": Yes regenerates, No
  // keeps the table (True), Abort answers False. Headless: No.
  bool ConfirmSeriesRegeneration();

  // ---- choosing, copying and clearing loops
  void ComponentChanged(int32_t N);
  void ParameterChanged(int32_t N);
  void RefreshLoopControls();
  void UpdateLoopParTypes();
  void CopyLoop(int32_t From, int32_t To);
  void ClearLoop(int32_t N);

  // How the parameter box of loop N draws the item Index (-1: the edit part
  // with its text): the text and its colour.
  struct TParBoxText {
    std::string Text;
    TColor Color;
  };
  TParBoxText ParameterBoxText(int32_t N, int32_t Index, bool EditPart);

  // ---- overrides
  void InitializeControlStates() override;
  void AfterModelLoad() override;
  void GeneralDataToLines(TStrings* Lines) override;
  bool CheckAllowCompInCfg(bool Report) override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void RunCaseBitButtonClick(TObject* Sender);

private:
  // The field names of the component's drivable fields into the box.
  void FillParameterBox(int32_t N);
  bool FRefreshing = false;
};
