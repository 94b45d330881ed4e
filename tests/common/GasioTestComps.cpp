/*
 * Builds small gas paths whose results a test can work out by hand. A model is assembled from
 * blocks and links, and Prepare then orders the calculation. In a pass the source puts a fixed
 * state on its outlet, and a duct turns its inlet state into that of its outlets. Both run the
 * base class's Calc first, stop if it fails, and only then overwrite the outlet states.
 */
#include "GasioTestComps.h"

#include "source/gas/GasProps.h"

namespace zol::test {

// The source is an inlet to the model's calculation order.
ZOL_REGISTER_CLASS(TGasioTestSource, TInlet)
ZOL_REGISTER_CLASS(TGasioTestDuct, TGasiocompform)
// The bleed control stays out of the class registry: the palette's class of
// that name is the real component's, which this only stands in for. The
// base finds it by class name and interface.

TGasconditions AirState(double Tt, double Pt, double W) {
  TGasconditions s;
  s.Composition = StdAirComposition;
  s.Tt = Tt;
  s.Pt = Pt;
  s.W = W;
  s.H = GetH(s.Composition, Tt);
  return s;
}

TGasioTestSource::TGasioTestSource(TComponent* AOwner) : TGasiocompform(AOwner) {
  InletNr = new TNumFld(this);
  InletNr->SetName("InletNr");
  InletNr->SetParent(General);
  InletNr->SetMax(1000);
  InletNr->SetValue(1);
  Delivered = AirState(288.15, 101325, 10);
}

bool TGasioTestSource::Calc(TCalcMode Mode) {
  if (!TGasiocompform::Calc(Mode)) return false;
  // Copying Delivered replaces the whole state, so the outlet's own area is saved and put back.
  // The corrected flow comes last, as it has to match the new state.
  const double A = Out1.A;
  Out1 = Delivered;
  Out1.A = A;
  CalcCorrectedFlow(Out1, true);
  return true;
}

bool TGasioTestDuct::Calc(TCalcMode Mode) {
  if (!TGasiocompform::Calc(Mode)) return false;
  ++CalcCount;
  // Composition and flow pass through from In1. The copied enthalpy belongs to the inlet
  // temperature, so it is computed again: with In1.Tt 300 and dT 50 it is taken at 350.
  auto rebuild = [this](TGasconditions& Out, double dT) {
    const double A = Out.A;
    Out = In1;
    Out.A = A;
    Out.Pt = In1.Pt * PRset;
    Out.Tt = In1.Tt + dT;
    Out.H = GetH(Out.Composition, Out.Tt);
  };
  rebuild(Out1, dTset);
  if (HasLink(ltOut2)) rebuild(Out2, dTset2);
  // A zero inlet pressure or temperature leaves the earlier ratios standing instead of dividing by
  // zero.
  if (In1.Pt > 0) PR = PR2 = Out1.Pt / In1.Pt;
  if (In1.Tt > 0) TR = TR2 = Out1.Tt / In1.Tt;
  dPt = dPt2 = Out1.Pt - In1.Pt;
  dTt = dTt2 = Out1.Tt - In1.Tt;
  dH = dH2 = Out1.H - In1.H;
  return true;
}

// ---- model builder ---------------------------------------------------------------------------

TGasioTestModel::TGasioTestModel() : Model(NewComponent<TModelform>(nullptr)), Builder(Model) {}

TGasioTestModel::~TGasioTestModel() {
  delete Model;
}

TZOLcomp* TGasioTestModel::NewBlock(const std::string& Name, const std::string& FormClass,
                                    std::initializer_list<TGasioTestLink> Links, TCompType Type,
                                    const std::function<TZOLcompform*(TZOLcomp*)>& Make) {
  std::vector<TModelBuilder::TLinkSpec> links;
  for (const TGasioTestLink& l : Links)
    links.push_back({l.Type, l.Station});
  return Builder.AddBlock(Name, FormClass, links, Type, Make);
}

TGasioTestSource* TGasioTestModel::Source(const std::string& Name, double OutStation) {
  return Add<TGasioTestSource>(Name, {{ltOut1, OutStation}});
}

TGasioTestDuct* TGasioTestModel::Duct(const std::string& Name, double InStation,
                                      double OutStation) {
  return Add<TGasioTestDuct>(Name, {{ltIn1, InStation}, {ltOut1, OutStation}});
}

void TGasioTestModel::Connect(TZOLcompform* From, TLinktype Out, TZOLcompform* To, TLinktype In) {
  Builder.Connect(From, Out, To, In);
}

bool TGasioTestModel::Prepare() {
  return Model->MakeCalculationCompList(false);
}

} // namespace zol::test
