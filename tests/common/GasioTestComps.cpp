#include "GasioTestComps.h"

#include "source/gas/GasProps.h"

namespace zol::test {

// The source is an inlet to the model's calculation order.
ZOL_REGISTER_CLASS(TGasioTestSource, TInlet)
ZOL_REGISTER_CLASS(TGasioTestDuct, TGasiocompform)
// The heat sink and the bleed control stay out of the class registry: the
// palette's classes of those names are the real components', which these
// only stand in for. The base finds them by class name and interface.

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
  const double A = Out1.A;
  Out1 = Delivered;
  Out1.A = A;
  CalcCorrectedFlow(Out1, true);
  return true;
}

bool TGasioTestDuct::Calc(TCalcMode Mode) {
  if (!TGasiocompform::Calc(Mode)) return false;
  ++CalcCount;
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
  if (In1.Pt > 0) PR = PR2 = Out1.Pt / In1.Pt;
  if (In1.Tt > 0) TR = TR2 = Out1.Tt / In1.Tt;
  dPt = dPt2 = Out1.Pt - In1.Pt;
  dTt = dTt2 = Out1.Tt - In1.Tt;
  dH = dH2 = Out1.H - In1.H;
  return true;
}

THeatSinkform::THeatSinkform(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  EnabledCheckFld = new TCheckFld(this);
  EnabledCheckFld->SetName("EnabledCheckFld");
  EnabledCheckFld->SetParent(General);
  EnabledCheckFld->SetCaption("Enabled");
  EnabledCheckFld->SetChecked(true);
}

TBldCtrlForm::TBldCtrlForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  BleedNr = new TNumFld(this);
  BleedNr->SetName("BleedNr");
  BleedNr->SetParent(General);
  BleedNr->SetMax(1000);
  BleedNr->SetValue(0);
}

// ---- model builder ---------------------------------------------------------------------------

TGasioTestModel::TGasioTestModel() {
  Model = NewComponent<TModelform>(nullptr);
}

TGasioTestModel::~TGasioTestModel() {
  delete Model;
}

TZOLcomp* TGasioTestModel::NewBlock(const std::string& Name, const std::string& FormClass,
                                    std::initializer_list<TGasioTestLink> Links, TCompType Type) {
  auto* b = new TZOLcomp(Model);
  b->SetName(Name);
  b->SetParent(Model->ModelBox);
  // Side by side, apart: blocks that overlap would not link.
  b->SetLeft(100 * FBlockCount++);
  b->SetTop(0);
  b->SetCompType(Type);
  b->SetFormclassname(FormClass);
  int32_t top = 0;
  for (const TGasioTestLink& l : Links) {
    auto* p = new TZOLLink(b);
    p->SetParent(b);
    p->SetTop(top);
    top += 12;
    p->SetLtype(l.Type);
    p->SetStation(l.Station);
  }
  return b;
}

void TGasioTestModel::Attach(TZOLcomp* Block, TZOLcompform* Form, const std::string& Name) {
  Block->Compform = Form;
  Block->Formclass = GetClass(Form->ClassName());
  Form->CompName->SetText(Name);
  Form->AfterLoad();
}

TGasioTestSource* TGasioTestModel::Source(const std::string& Name, double OutStation) {
  return Add<TGasioTestSource>(Name, {{ltOut1, OutStation}});
}

TGasioTestDuct* TGasioTestModel::Duct(const std::string& Name, double InStation,
                                      double OutStation) {
  return Add<TGasioTestDuct>(Name, {{ltIn1, InStation}, {ltOut1, OutStation}});
}

void TGasioTestModel::Connect(TZOLcompform* From, TLinktype Out, TZOLcompform* To, TLinktype In) {
  TZOLLink* o = From->Block()->GetLink(Out);
  TZOLLink* i = To->Block()->GetLink(In);
  // The inlet point goes where the outlet point is, so that re-linking the
  // diagram by position links the two again.
  const TPoint p = o->DiagramPos();
  i->SetLeft(p.X - To->Block()->Left());
  i->SetTop(p.Y - To->Block()->Top());
  bool changed = false;
  i->SetLinked(o, changed);
}

bool TGasioTestModel::Prepare() {
  return Model->MakeCalculationCompList(false);
}

} // namespace zol::test
