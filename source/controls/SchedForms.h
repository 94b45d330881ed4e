// The schedule equation control in three forms that show only what they
// use: an expression (TEqSchedForm), a 2-D map (TMapSchedForm) and a 1-D
// table (TTable1DSchedForm). They calculate as the schedule equation control
// does.
#pragma once

#include "source/controls/SchedEqCtrlForm.h"

class TEqSchedForm : public TSchedEqCtrlForm {
public:
  ZOL_CLASS(TEqSchedForm)
  explicit TEqSchedForm(TComponent* AOwner);
  void InitializeControlStates() override;
  void SchedOutParRadioBtnFldClick(TObject* Sender) override;
  void SchedCompSelectComboBoxFldChange(TObject* Sender) override;
  void SchedParChange(TObject* Sender) override;

private:
  // The series table's value column is titled after the scheduled parameter.
  void UpdateSeriesColumnTitle();
};

class TMapSchedForm : public TSchedEqCtrlForm {
public:
  ZOL_CLASS(TMapSchedForm)
  explicit TMapSchedForm(TComponent* AOwner);
};

class TTable1DSchedForm : public TSchedEqCtrlForm {
public:
  ZOL_CLASS(TTable1DSchedForm)
  explicit TTable1DSchedForm(TComponent* AOwner);
};
