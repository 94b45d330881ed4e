// Stands in for the pressure vessel until it is built: its design pressure
// and temperature fields, and the pressure and temperature it takes from
// the pressure/temperature control on its control link (the control's
// fields "Input1" and "Input2").
#pragma once

#include "source/framework/ZOLmodelcompform.h"
#include "vcl/NumFlds.h"

class TPVesselForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TPVesselForm)
  explicit TPVesselForm(TComponent* AOwner);
  TNumFld *Pvesseldes = nullptr, *Tvesseldes = nullptr, *Pvessel = nullptr, *Tvessel = nullptr;
  // The control's values into Pvessel and Tvessel.
  void ReadControl();
};
