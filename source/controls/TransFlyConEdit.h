// The row editor of the series/transient table of the ambient and flight
// conditions: one modal dialog, shared by every model's conditions form, in
// which a row is edited as a complete set of conditions (atmosphere model,
// altitude or static conditions, one given air speed) and completed by the
// atmosphere calculation before it goes back into the row.
//
// The speed choice starts at "Mach" at every opening, so the row's Mach
// number governs unless the user picks Vt or Vc; the row itself keeps all
// three speeds and no choice of its own.
#pragma once

#include "source/gas/Atmosphere.h"
#include "vcl/FormBuilder.h"
#include "vcl/ZOLFldForm.h"

class TTransFlyConEditForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TTransFlyConEditForm)
  ZOL_DECLARED_INPUTS
  explicit TTransFlyConEditForm(TComponent* AOwner);

  // The row being edited.
  TAmbConditions TrAmbConditions;

  // ---- form controls
  TRadioGrpFld* TrAtmosModelType = nullptr; // "ISA", "ISA+", "Custom"
  TNumFld* Zptr = nullptr;
  TNumFld* Dtstr = nullptr;
  TNumFld* Pstr = nullptr;
  TNumFld* Tstr = nullptr;
  TNumFld* rhotr = nullptr;
  TNumFld* Pttr = nullptr;
  TNumFld* Tttr = nullptr;
  TRadioGrpFld* TrSpeedType = nullptr; // "Mach", "Vt", "Vc"
  TNumFld* Machtr = nullptr;
  TNumFld* Vttr = nullptr;
  TNumFld* Vctr = nullptr;
  TButton* ApplyBtn = nullptr;

  // Every numeric field in that unit system.
  void SetUnitSystem(TUnitSystem Units);
  // The fields into the record, the record completed by the atmosphere
  // calculation with the chosen model and speed, and back into the fields.
  // A focused field takes its typed entry first.
  void Refresh();

  // ---- events
  void FormActivate(TObject* Sender);
  void OKbtnClick(TObject* Sender) override;
  void TrAtmosModelTypeClick(TObject* Sender);
  void TrSpeedTypeClick(TObject* Sender);
  void VttrUnitSystemChange(TObject* Sender);
  void VctrUnitSystemChange(TObject* Sender);

private:
  TAmbConditionFields Fields() const;
};

// The one row editor of the library (created with the start-up windows).
extern TTransFlyConEditForm* TransFlyConEditForm;
void CreateTransFlyConEditForm(TComponent* AOwner);
void FreeTransFlyConEditForm();
