// The general options of a model: how it is initialised, which unit system
// it shows, how case controls leave inputs after a run, which confirmation
// and save dialogs appear, and whether a configuration or case is locked.
// One form per model window, stored as the option set "GenOptions" of every
// configuration and case node; other units read its fields directly. Its
// "Input" tab stores nothing: it shows and switches the series inputs and
// the deterioration inputs of all components of the model.
//
// Two fields start from the environment options rather than from their
// designed values: AutoDesReset (the opposite of case management, so off)
// and CalcMapSFsinDPcases (the project default of the environment options).
// "Revert To Default" still returns the designed values.
#pragma once

#include <string>

#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "source/options/OptionSetForm.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"

class TGenOptions : public TOptionSetForm {
public:
  ZOL_CLASS(TGenOptions)
  ZOL_DECLARED_INPUTS
  explicit TGenOptions(TComponent* AOwner);

  TPageControl* PageControl = nullptr;
  // The tabs and their fields are made from Inputs.

  // "Model"
  TTabSheet* ModelTab = nullptr;
  TCheckFld* ShowAlternativeStation = nullptr; // enabled by the output option AltStationOutput
  // "Output"
  TTabSheet* OutputTab = nullptr;
  TCheckFld* ConfirmGridRowDel = nullptr;
  TCheckFld* ConfirmTableRowDel = nullptr;
  TCheckFld* ShowStStTableSaveDlg = nullptr;
  TCheckFld* ShowTransTableSaveDlg = nullptr;
  TCheckFld* ShowZOLReportEditorSaveDlg = nullptr;
  // "Units"
  TTabSheet* UnitsTab = nullptr;
  TRadioGrpFld* UnitSystemRGrpFld = nullptr; // item 0 "SI", 1 "Imperial"
  // "Initialization"
  TTabSheet* InitializationTab = nullptr;
  TCheckFld* DPresetCheckFld = nullptr;
  // Enabled only while DPresetCheckFld is on; switched on while disabled.
  TCheckFld* DPresetConfirmCheckFld = nullptr;
  TCheckFld* AutoInitODCheckFld = nullptr;
  TCheckFld* CalcMapSFsinDPcases = nullptr;
  TCheckFld* AutoDesReset = nullptr;
  TCheckFld* ConfirmDPpriortoDP = nullptr;
  TCheckFld* ReinitModelCaseTypeChangedCheckFld = nullptr;
  TCheckFld* WarnIfNotLinkedCheckFld = nullptr;
  TCheckFld* WarnForDeprecatedCompsCheckFld = nullptr; // hidden
  // "Case Management"
  TTabSheet* CaseMgmntTab = nullptr;
  TCheckFld* PreserveOrgInputDataCheckFld = nullptr;
  TCheckFld* EnforceXmlMapNameCheckFld = nullptr; // hidden
  TCheckFld* WarnOnDeleteEmbedMapCheckFld = nullptr;
  TCheckFld* NoMdlSaveDlgCheckFld = nullptr; // hidden
  // Every write to this configuration or case is refused. Kept out of the
  // propagation of changed options into child nodes (TagXML 101).
  TCheckFld* ReadOnlyCheckFld = nullptr;
  // "Input"
  TTabSheet* InputTab = nullptr;
  TGroupBox* SeriesInputGroupBox = nullptr;
  TLabel* SeriesInputStatusLabel = nullptr;
  TButton* ActivateAllSeriesInputBtn = nullptr;
  TButton* DeactivateAllSeriesInputBtn = nullptr;
  TGroupBox* DeteriorationGroupBox = nullptr;
  TLabel* DeteriorationStatusLabel = nullptr;
  TButton* ActivateDeteriorationBtn = nullptr;
  TButton* DeactivateDeteriorationBtn = nullptr;
  TButton* ClearDeteriorationBtn = nullptr;

  TButton* RevertAllBtn = nullptr;

  // Brings the enabled states, the Input tab's texts and its status lines up
  // to date with the model.
  void UpdateControlStates() override;

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // The field form's OK; a changed unit system is put to the model, which may
  // send the user back to the form; then the station labels are redrawn.
  void OKbtnClick(TObject* Sender) override;
  void RevertAllBtnClick(TObject* Sender);

private:
  bool FUpdatingStates = false;
};
