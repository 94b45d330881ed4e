// What a variable exhaust nozzle reads of the nozzle control on its control
// link (the nozzle control implements it): the throat area relative to
// design, and, for an area ratio control, the con-di exit/throat area ratio.
// Apart from both so that neither the nozzle nor the control needs the
// other's header.
#pragma once

class INozzleControl {
public:
  virtual ~INozzleControl() = default;
  virtual double NozzleThroatAreaRel() = 0;  // Input1val
  virtual bool NozzleAreaRatioControl() = 0; // ModelOpt = 1
  virtual double NozzleAreaRatio() = 0;      // Input2val
};
