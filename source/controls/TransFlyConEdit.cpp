/*
 * Runs the dialog that edits one row of ambient and flight conditions. Activation copies the
 * record TrAmbConditions into the fields, so the record has to be filled before that. Refresh
 * copies the fields back, lets the atmosphere calculation complete the record in place and shows
 * the result. The two radio groups decide which fields accept input. One shared instance is held
 * in a global pointer.
 */
#include "source/controls/TransFlyConEdit.h"

#include "platform/SysUtils.h"

ZOL_REGISTER_CLASS(TTransFlyConEditForm, TZOLFieldForm)

TTransFlyConEditForm* TransFlyConEditForm = nullptr;

namespace {
// The help page of the dialog.
constexpr int32_t TransFlyConEditHelpCtx = 21000;
} // namespace

#define ZOL_TRFLD(Member, Label_, Units, Lo, Hi, Def, Top)                                         \
  {                                                                                                \
    ZOL_INPUT(TTransFlyConEditForm, Member), .Label = Label_, .ParType = Units, .Default = Def,    \
                                             .Min = Lo, .Max = Hi, .Bounds = {                     \
                                               200,                                                \
                                               Top,                                                \
                                               120,                                                \
                                               21                                                  \
                                             }                                                     \
  }

const TInputDecl TTransFlyConEditForm::Inputs[] = {
    {ZOL_INPUT(TTransFlyConEditForm, TrAtmosModelType), .Label = "Model type",
     .Items = "ISA\nISA+\nCustom", .Bounds = {8, 8, 170, 84}},
    ZOL_TRFLD(Zptr, "Zp", ptZp, -5000, 80000, 0, 8),
    ZOL_TRFLD(Dtstr, "dTs", ptTemp, -1e30, 1e30, 0, 33),
    ZOL_TRFLD(Pstr, "Ps", ptPress, -1e30, 1e30, 101330, 58),
    ZOL_TRFLD(Tstr, "Ts", ptTemp, -1e30, 1e30, 288.15, 83),
    ZOL_TRFLD(rhotr, "Rho", ptRho, -1e30, 1e30, 1.225, 108),
    ZOL_TRFLD(Pttr, "Pt", ptPress, -1e30, 1e30, 101330, 133),
    ZOL_TRFLD(Tttr, "Tt", ptTemp, -1e30, 1e30, 288.15, 158),
    {ZOL_INPUT(TTransFlyConEditForm, TrSpeedType), .Label = "Air speed",
     .Items = "Mach\nVt  [m/s]\nVc [m/s]", .Bounds = {8, 190, 170, 84}},
    ZOL_TRFLD(Machtr, "Mach", ptRatio, 0, 1e12, 0, 190),
    ZOL_TRFLD(Vttr, "Vt", ptVelocity, 0, 1e12, 0, 215),
    ZOL_TRFLD(Vctr, "Vc", ptVelocity, 0, 1e12, 0, 240),
    {ZOL_INPUT(TTransFlyConEditForm, ApplyBtn), .Label = "Apply", .Parent = "BottomButtonsPanel",
     .Bounds = {40, 6, 93, 32}},
};
ZOL_DECLARED_INPUTS_OF(TTransFlyConEditForm)
#undef ZOL_TRFLD

TTransFlyConEditForm::TTransFlyConEditForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("TransFlyConEditForm");
  SetCaption("Transient Flight Condition Input");
  SetHelpContext(TransFlyConEditHelpCtx);
  SetClientWidth(340);
  SetClientHeight(330);
  // The control pointers are null until this call creates the controls, so everything that touches
  // a field follows it.
  BuildDeclaredInputs(this, DeclaredInputs());
  // Results of the atmosphere calculation, not inputs.
  for (TNumFld* f : {rhotr, Pttr, Tttr})
    f->SetEnabled(false);
  TrAtmosModelType->SetItemIndex(atISA);
  TrSpeedType->SetItemIndex(skMach);
  TrAtmosModelType->OnClick = [this](TObject* s) { TrAtmosModelTypeClick(s); };
  TrSpeedType->OnClick = [this](TObject* s) { TrSpeedTypeClick(s); };
  Vttr->OnUnitSystemChange = [this](TObject* s) { VttrUnitSystemChange(s); };
  Vctr->OnUnitSystemChange = [this](TObject* s) { VctrUnitSystemChange(s); };
  ApplyBtn->OnClick = [this](TObject*) { Refresh(); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  // The item indices were set before the handlers were assigned, so the handlers are called by
  // hand to enable the matching fields.
  TrAtmosModelTypeClick(nullptr);
  TrSpeedTypeClick(nullptr);
}

// The values are matched by position, so their order has to follow that of TAmbConditionFields.
TAmbConditionFields TTransFlyConEditForm::Fields() const {
  return {Zptr, Dtstr, Pstr, Tstr, rhotr, Pttr, Tttr, Machtr, Vttr, Vctr};
}

void TTransFlyConEditForm::SetUnitSystem(TUnitSystem Units) {
  for (TNumFld* f : {Zptr, Dtstr, Pstr, Tstr, rhotr, Pttr, Tttr, Machtr, Vttr, Vctr})
    f->SetUnitSystem(Units);
  // The radio items carry unit texts too and are rewritten once the fields have their new unit.
  VttrUnitSystemChange(Vttr);
  VctrUnitSystemChange(Vctr);
}

void TTransFlyConEditForm::FormActivate(TObject*) {
  // The fields are loaded before the model handler runs: with ISA selected it sets dTs to 0, which
  // a later load would overwrite.
  AmbConditionsToFields(TrAmbConditions, Fields());
  TrAtmosModelTypeClick(nullptr);
  // The row keeps no speed choice: its Mach number governs unless changed here.
  TrSpeedType->SetItemIndex(skMach);
  TrSpeedTypeClick(nullptr);
  VttrUnitSystemChange(Vttr);
  VctrUnitSystemChange(Vctr);
}

// ISA takes Zp alone and holds dTs at 0, ISA+ takes Zp and dTs, and Custom takes Ps and Ts instead
// of the altitude.
void TTransFlyConEditForm::TrAtmosModelTypeClick(TObject*) {
  const int model = TrAtmosModelType->ItemIndex();
  Zptr->SetEnabled(model != atCustom);
  Dtstr->SetEnabled(model == atISAplusC);
  if (model == atISA) Dtstr->SetValue(0);
  Pstr->SetEnabled(model == atCustom);
  Tstr->SetEnabled(model == atCustom);
}

// Just the chosen speed can be typed; Refresh shows the others as the record holds them after the
// calculation.
void TTransFlyConEditForm::TrSpeedTypeClick(TObject*) {
  const int speed = TrSpeedType->ItemIndex();
  Machtr->SetEnabled(speed == skMach);
  Vttr->SetEnabled(speed == skVt);
  Vctr->SetEnabled(speed == skVc);
}

namespace {
// Rebuilds the item from the field's caption and current unit; an index past the end of the group
// is ignored.
void RelabelSpeedItem(TRadioGrpFld* Group, int Item, TNumFld* Fld) {
  if (Item < Group->Items()->Count())
    Group->Items()->Put(Item, Fld->EditLabel()->Caption() + " " +
                                  ParTypeUnits[Fld->ParType()][Fld->UnitSystem()]);
}
} // namespace

void TTransFlyConEditForm::VttrUnitSystemChange(TObject*) {
  RelabelSpeedItem(TrSpeedType, skVt, Vttr);
}

void TTransFlyConEditForm::VctrUnitSystemChange(TObject*) {
  RelabelSpeedItem(TrSpeedType, skVc, Vctr);
}

void TTransFlyConEditForm::Refresh() {
  // A focused field takes its typed entry when it loses the focus.
  if (dynamic_cast<TNumFld*>(ActiveControl()) && OKbtn->CanFocus()) OKbtn->SetFocus();
  FieldsToAmbConditions(TrAmbConditions, Fields());
  // Outside the atmosphere's range the message has been shown; the fields
  // show what the record holds, and OK still writes the row.
  CalcAtmosphere(TrAtmosModelType->ItemIndex(), TrSpeedType->ItemIndex(), TrAmbConditions);
  AmbConditionsToFields(TrAmbConditions, Fields());
}

void TTransFlyConEditForm::OKbtnClick(TObject* Sender) {
  TZOLFieldForm::OKbtnClick(Sender);
  // Refreshing here completes the record even when Apply was never pressed; a result other than
  // mrOk leaves it alone.
  if (ModalResult() == mrOk) Refresh();
}

// A second call keeps the existing dialog and ignores its owner argument.
void CreateTransFlyConEditForm(TComponent* AOwner) {
  if (!TransFlyConEditForm) TransFlyConEditForm = new TTransFlyConEditForm(AOwner);
}

void FreeTransFlyConEditForm() {
  if (TTransFlyConEditForm* f = TransFlyConEditForm) {
    // The global is cleared before the delete, so nothing that runs during destruction can reach
    // the dying dialog through it.
    TransFlyConEditForm = nullptr;
    delete f;
  }
}
