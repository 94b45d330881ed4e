// The variable exhaust nozzle control: schedules a nozzle position (ENP)
// over the power lever angle of the gas generator governor, moves the
// position towards it with actuator free play, separate opening and closing
// rates and a lag on the rate, keeps it within the travel of the area
// schedule, and writes the relative throat area of that position into the
// nozzle control's Input1.
#pragma once

#include <cstdint>

#include "source/controls/NozzleCtrlForm.h"

class TNumGrid;
class TGovctrlForm;

class TVENCtrlForm : public TNozzleCtrlForm {
public:
  ZOL_CLASS(TVENCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TVENCtrlForm(TComponent* AOwner);

  // ---- fields
  TNumGrid* ENPrefGrid = nullptr;
  TNumGrid* AthroatrelGrid = nullptr;
  TNumFld* ENPfreeplay = nullptr;
  TNumFld* ENPrateopen = nullptr;
  TNumFld* ENPrateclose = nullptr;
  TNumFld* TauENPrate = nullptr;
  TCheckFld* ENPdemStSt = nullptr;
  TCheckFld* OENP = nullptr;
  TCheckFld* OENPref = nullptr;
  TCheckFld* OENPrate = nullptr;
  TCheckFld* OENPdem = nullptr;

  // ---- run-time fields
  double ENP = 0, ENPmin = 0, ENPmax = 0, ENPref = 0, ENPdem = 0, ENPstst = 0, ENPrate = 0,
         ENPratemax = 0, ENPprev = 0;
  TGovctrlForm* TheController = nullptr;
  int32_t ENPFnr = -1, ENPprevFnr = -1, ENPrateFnr = -1;

  bool CalcInit() override;
  bool Calc(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void FormCreate(TObject* Sender) override;

private:
  bool CalcENP(TCalcMode Mode);
};
