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
#include "vcl/NumFlds.h"
#include "vcl/ZOLFldForm.h"

class TIteroptions : public TZOLFieldForm {
public:
  ZOL_CLASS(TIteroptions)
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

  TButton* RevertToDefaultBtn = nullptr;
  TButton* RevertToParentBtn = nullptr;
  TButton* CopyToParentBtn = nullptr;

  // The form names itself by its caption.
  std::string IDstr() override { return Caption(); }
  // OscilCtrlMS follows OscilCtrl.
  void UpdateControlStates();

  void FormShow(TObject* Sender) override;
  // The field form's OK, then the model's convergence monitor rebuilds its grid.
  void OKbtnClick(TObject* Sender) override;
  void RevertToDefaultBtnClick(TObject* Sender);
  void RevertToParentBtnClick(TObject* Sender);
  void CopyToParentBtnClick(TObject* Sender);
};
