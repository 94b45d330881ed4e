/*
 * Puts the flight conditions form into a gas-path model, so that values set through FlyCon are
 * those of the form the model holds. Design and off-design conditions go to separate fields, and
 * setting one leaves the other alone.
 */
#include "NozzleTestComps.h"

namespace zol::test {

TNozzleTestModel::TNozzleTestModel() {
  FlyCon = NewComponent<TModelFlyCon>(Model);
  Model->FlightConditions = FlyCon;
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
  // A failed definition ends here with false, and the solver is not started.
  return Model->DefineModelStatesAndErrors(Mode, true) && Model->CalcNewState(Mode, false);
}

std::string MapNode(const char* Id, const char* Keyword, const char* Xvals, const char* Yvals,
                    const char* Values) {
  // The texts go in unescaped. Both dimensions are fixed at 2, so Xvals and Yvals need two numbers
  // each and Values four.
  return std::string("<TMap ID=\"") + Id + "\" ClassName=\"TMap2in_1out\" MapCodeStr=\"99\">" +
         "<Description>coefficients</Description><CrossTable ID=\"" + Keyword +
         "\" Xdim=\"2\" Ydim=\"2\"><Xvals>" + Xvals + "</Xvals><Yvals>" + Yvals +
         "</Yvals><Tablevals>" + Values + "</Tablevals></CrossTable></TMap>";
}

} // namespace zol::test
