/*
 * Makes four numeric fields on the General tab and copies two of them from the control on the
 * block's control link, looked up by name at each call.
 */
#include "PVesselStandIn.h"

#include "source/framework/ZOLcomp.h"

ZOL_REGISTER_CLASS(TPVesselForm, TZOLmodelcompform)

TPVesselForm::TPVesselForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  auto field = [this](const char* Name, double Max) {
    auto* f = new TNumFld(this);
    f->SetName(Name);
    f->SetParent(General);
    f->SetMax(Max);
    return f;
  };
  Pvesseldes = field("Pvesseldes", 1e12);
  Tvesseldes = field("Tvesseldes", 1e5);
  Pvessel = field("Pvessel", 1e12);
  Tvessel = field("Tvessel", 1e5);
}

void TPVesselForm::ReadControl() {
  TZOLcomp* b = Block();
  TZOLcompform* ctrl = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
  // Without a linked control of this class the fields keep their values.
  if (!ctrl || !ctrl->InheritsFrom("TPressTempctrlForm")) return;
  // An input that is not found leaves its target unchanged.
  for (auto [from, to] : {std::pair{"Input1", Pvessel}, {"Input2", Tvessel}})
    if (auto* in = dynamic_cast<TNumFld*>(ctrl->FindComponent(from)))
      to->SetValue(static_cast<double>(in->Value()));
}
