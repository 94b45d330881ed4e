// The iteration options of a model: the numbers that steer the solver of
// every operating point (accuracy, Jacobian perturbation, iteration limits,
// Broyden updates, step size control, oscillation control and the transient
// step halving). One form per model window, stored as the option set
// "IterOptions" of every configuration and case node; a field's default is
// its designed value. The count limits are held as numbers and rounded by the
// solver.
#pragma once

#include <string>

#include "platform/StdCtrls.h"
#include "source/options/OptionSetForm.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"

class TIteroptions : public TOptionSetForm {
public:
  ZOL_CLASS(TIteroptions)
  ZOL_DECLARED_INPUTS
  explicit TIteroptions(TComponent* AOwner);

  // "Accuracy"
  TNumFld* Acrcy = nullptr;  // a point has converged when every error is within +-Acrcy
  TNumFld* JACdev = nullptr; // relative state perturbation of the numerical Jacobian
  // "Iteration limits"
  TNumFld* Njacmax = nullptr;     // Jacobian calculations per point
  TNumFld* Fnstepmax = nullptr;   // step limit = Fnstepmax (rounded) * number of states
  TNumFld* NBroydenmax = nullptr; // Broyden updates between Jacobians
  // "Convergence and state step size control (PVR factor)"
  TNumFld* Fconvtest = nullptr;
  TNumFld* PVRco = nullptr;
  TNumFld* StateCorrLimit = nullptr;
  TNumFld* ijac_pvrdecrease = nullptr;
  // "Oscillation control"
  TCheckFld* OscilCtrl = nullptr;
  TCheckFld* OscilCtrlMS = nullptr; // enabled only while OscilCtrl is on
  // "Transient timestep"
  TNumFld* Halvedtjacobians = nullptr;
  TNumFld* HalvedTimestepmaintaintime = nullptr;
  // "Indication"
  TCheckFld* cfShowProgrBox = nullptr;

  // OscilCtrlMS follows OscilCtrl.
  void UpdateControlStates() override;

  void FormShow(TObject* Sender) override;
  // The field form's OK, then the model's convergence monitor rebuilds its grid.
  void OKbtnClick(TObject* Sender) override;
  // Every field back to its designed value, hidden ones included.
  void RevertToDefaultBtnClick(TObject* Sender) override;
};
