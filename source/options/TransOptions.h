// The series and transient options of a model: the default start, step, end
// and output interval of series and transient runs (seconds in transients,
// point numbers in series), whether points of reduced steps are output, the
// start-point dialog, and the error handling of batch runs. One form per
// model window, stored as the option set "TransOptions" of every
// configuration and case node; a field's default is its designed value.
#pragma once

#include <string>

#include "platform/StdCtrls.h"
#include "source/options/OptionSetForm.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"

class TTransoptions : public TOptionSetForm {
public:
  ZOL_CLASS(TTransoptions)
  ZOL_DECLARED_INPUTS
  explicit TTransoptions(TComponent* AOwner);

  // "Series control"
  TNumFld* dtdef = nullptr;     // default step between calculated points
  TNumFld* Tmax = nullptr;      // last point or time of a run
  TNumFld* dtoutput = nullptr;  // interval between points written to tables and files
  TNumFld* tstartdef = nullptr; // default start point or time
  TCheckFld* ShowDecreasedTimeSteps = nullptr;
  TCheckFld* AlwaysDefStartTimeCheckFld = nullptr;
  // Enabled only while AlwaysDefStartTimeCheckFld is on; switched on while it is off.
  TCheckFld* ShowStartTimeDlgCheckFld = nullptr;
  // "Error handling"
  TCheckFld* ContinueOnError = nullptr; // batch mode
  TCheckFld* ResetDesignOnerror = nullptr;
  // "Reset state on each step"
  TCheckFld* DPstateResetCheckFld = nullptr;

  // The start-point dialog box follows "Always start at default start point/time".
  void UpdateControlStates() override;

  void FormShow(TObject* Sender) override;
};
