// The convergence monitor: every error and every state of the model's solver
// as a row with its value and a bar, refreshed after every convergence test
// while the monitor is visible.
//
// Error bars are centred on the left edge of the "+" column and scaled by the
// error range R (value R fills one bar column): red, with the part within the
// accuracy (+-Acrcy) overdrawn green and two red marks at +-Acrcy, so an error
// within the accuracy shows all green. State bars start at the left edge of
// the "-" column and span both bar columns for the state range R; a blue mark
// shows the design value 1. Values that are no finite number draw no bar.
//
// The two ranges are kept in the user settings store as "CM_ErrorRange" and
// "CM_StateRange".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "vcl/LinAlg.h"
#include "vcl/NumFlds.h"
#include "vcl/ZOLFldForm.h"

using TStateTexts = TVector50<std::string>;

// What the monitor shows, read from the model at every refresh. The pointers
// refer to the model's own tables (indexes 1..50), so nothing is copied.
struct TConvergenceData {
  int32_t Nstates = 0;
  int32_t Nerrors = 0;
  const Dvector* State = nullptr;
  const Dvector* Error = nullptr;
  const TStateTexts* StateCompID = nullptr;
  const TStateTexts* StateDescription = nullptr;
  const TStateTexts* ErrorCompID = nullptr;
  const TStateTexts* ErrorDescription = nullptr;
  double Acrcy = 0.001;
  double pvr = 1.0;
  double pvr_oscil = 1.0;
  double TransTime = 0.0;
  double dt = 0.0;
  bool HighDetail = true;
  std::string StatusText; // the model window's status panel 1
};

class TConvergenceForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TConvergenceForm)
  explicit TConvergenceForm(TComponent* AOwner);

  // Columns of ConvergenceGrid.
  enum : int32_t { colNr, colValue, colMinus, colPlus, colComponent, colDescription };

  TStringGrid* ConvergenceGrid = nullptr;
  TNumFld* CM_ErrorRange = nullptr;
  TNumFld* CM_StateRange = nullptr;
  TLabel* Label1 = nullptr;      // the accuracy ("Max. rel. error")
  TLabel* StaticText1 = nullptr; // PVR step size factor
  TLabel* StaticText2 = nullptr; // oscillation control factor
  TLabel* TimeStaticText = nullptr;
  TLabel* TimeStepStaticText = nullptr;
  TLabel* DetailStaticText = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TButton* ApplyBtn = nullptr;
  TButton* StatesErrorsBtn = nullptr;

  // Where the monitor reads the model's solver data.
  std::function<TConvergenceData()> OnGetData;
  // "&States and Errors": the model shows its states and errors report.
  std::function<void()> OnShowStatesAndErrors;
  // The model's show-convergence-monitor action, unchecked when the monitor
  // closes (nullptr: none; forgotten when freed).
  void SetShowAction(TAction* Action);

  // Rebuilds the rows from the registered states and errors.
  void ResetGrid();
  // Shows the current values (only while the monitor is visible).
  void ShowConvergence();

  // The value behind a data row (NaN for a row without one).
  double RowValue(int32_t ARow) const;
  // The ranges the bars use: the fields' values, or their defaults when at
  // most 1e-15.
  double ErrorRange();
  double StateRange();

  void ApplyBtnClick(TObject* Sender);
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void OKbtnClick(TObject* Sender) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DrawCell(int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
  void ReadRanges();
  void WriteRanges();
  TConvergenceData Data() const;

  std::vector<double> FValues; // per grid row; NaN where there is none
  int32_t FNerrors = 0;
  int32_t FNstates = 0;
  double FAcrcy = 0.001;
  TAction* FShowAction = nullptr;
};
