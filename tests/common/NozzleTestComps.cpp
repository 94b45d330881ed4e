#include "NozzleTestComps.h"

#include "source/framework/CompLib.h"

namespace zol::test {

TNozzleTestModel::TNozzleTestModel() {
  FlyCon = NewComponent<TModelFlyCon>(Model);
  Model->FlightConditions = FlyCon;
}

TZOLcompform* TNozzleTestModel::Place(const std::string& FormClass, const std::string& Name,
                                      int32_t Left, int32_t Top) {
  TZOLcomp* tmpl = GetZOLcompFromCompLib(FormClass);
  TZOLcomp* b = tmpl ? CopyZOLcompForModel(tmpl, Model) : nullptr;
  if (!b || !b->Compform) return nullptr;
  b->SetParent(Model->ModelBox);
  b->SetLeft(Left);
  b->SetTop(Top);
  b->Modelcopy = true;
  b->SetTag(1);
  b->Compform->CompName->SetText(Name);
  b->Compform->AfterLoad();
  return b->Compform;
}

void TNozzleTestModel::SetDesignFlight(double Zp, double Mach) {
  FlyCon->AtmosModelTypedes->SetItemIndex(0);
  FlyCon->SpeedTypedes->SetItemIndex(0);
  FlyCon->Zpdes->SetValue(Zp);
  FlyCon->Machdes->SetValue(Mach);
}

void TNozzleTestModel::SetOffDesignFlight(double Zp, double Mach) {
  FlyCon->AtmosModelType->SetItemIndex(0);
  FlyCon->SpeedType->SetItemIndex(0);
  FlyCon->Zp->SetValue(Zp);
  FlyCon->Mach->SetValue(Mach);
}

bool TNozzleTestModel::Solve(TCalcMode Mode) {
  return Model->DefineModelStatesAndErrors(Mode, true) && Model->CalcNewState(Mode, false);
}

} // namespace zol::test
