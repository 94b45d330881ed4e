/*
 * Supplies the forms and diagram blocks that the framework tests build on. The property table
 * links published names to the fields of one form, so tests can reach them by name. The model form
 * makes its inputs through one helper, which parents them to the design or general page; tags and
 * font colour are then set per field. The registrations at the end sit outside the namespace and
 * therefore need the using declarations above them.
 */
#include "FrameworkTestForms.h"

namespace framework_test {

ZOL_PROPERTY_TABLE(TPropTestForm, TZOLcompform, DoubleProp("_SFeta", &TPropTestForm::SFeta),
                   DoubleProp("__Wdes", &TPropTestForm::Wdes),
                   DoubleProp("__MapDesBETA", &TPropTestForm::MapDesBETA),
                   DoubleProp("__DesGearRatio", &TPropTestForm::DesGearRatio),
                   IntProp("_Nstages", &TPropTestForm::Nstages),
                   EnumProp("_SpecOption", "TStaticSpecOption", 4, &TPropTestForm::SpecOption))

namespace {
// The form owns the field while Parent only hosts it. The limits are set before the value, so the
// value is assigned under the wide range.
TNumFld* Input(TZOLmodelcompform* Form, TWinControl* Parent, const char* Name, int32_t Top,
               Extended Value) {
  auto* f = new TNumFld(Form);
  f->SetName(Name);
  f->SetParent(Parent);
  f->SetBounds(120, Top, 80, 21);
  f->EditLabel()->SetCaption(std::string(Name) + " caption");
  f->SetMax(1e9);
  f->SetMin(-1e9);
  f->SetValue(Value);
  return f;
}
} // namespace

TModelTestForm::TModelTestForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  DesIn = Input(this, Design, "DesIn", 10, 100);
  DesIn->SetTag(11);
  DesIn->Font()->SetColor(clNavy);
  OdIn = Input(this, General, "OdIn", 130, 50);
  OdIn->SetTag(22);
  Fixed = Input(this, General, "Fixed", 160, 7);
  Fixed->SetTag(22);
  Fixed->SetTag2(1);
  NoExpr = Input(this, General, "NoExpr", 190, 1);
  NoExpr->SetTag(1414);
}

// Each link is owned and parented by its block, so its position counts from the block's corner.
TZOLcomp* MakeBlock(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t X,
                    int32_t Y, const std::vector<TLinkSpec>& Links, TCompType Kind) {
  auto* b = new TZOLcomp(Owner);
  b->SetName(Name);
  b->SetCompType(Kind);
  b->SetParent(Parent);
  b->SetBounds(X, Y, 70, Kind == ctLineLink ? 10 : 70);
  for (const TLinkSpec& s : Links) {
    auto* l = new TZOLLink(b);
    l->SetParent(b);
    l->SetBounds(s.Left, s.Top, 10, 10);
    l->SetLtype(s.Type);
    l->SetStation(s.Station);
  }
  return b;
}

} // namespace framework_test

using framework_test::TModelTestForm;
using framework_test::TPropTestForm;
ZOL_REGISTER_CLASS(TPropTestForm, TZOLcompform)
ZOL_REGISTER_CLASS(TModelTestForm, TZOLmodelcompform)
