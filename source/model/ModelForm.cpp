#include "source/model/ModelForm.h"

#include "shell/GenOptions.h"
#include "shell/IterOptions.h"
#include "shell/TransOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"

ZOL_REGISTER_CLASS(TModelform, TForm)

const char* const SimulationErrorTexts[SimulationErrorCount] = {"",
                                                                "Aborted",
                                                                "Init. Error",
                                                                "State/Error Def. Error",
                                                                "DP State/Error Def. Error",
                                                                "Set State from Comp.Data Error",
                                                                "Comp.Calc Error",
                                                                "Model Calc Error",
                                                                "Iter.Error",
                                                                "Jac.Inv.Error",
                                                                "Broyden Error",
                                                                "CalcListBegin Error",
                                                                "CalcModelGlobals Error",
                                                                "CalcListEnd Error",
                                                                "CalcEnd Error",
                                                                "Outp.Error",
                                                                "ABCD error"};

TModelform::TModelform(TComponent* AOwner) : TForm(AOwner) {
  SetName("Modelform");
  ModelBox = new TScrollBox(this);
  ModelBox->SetName("ModelBox");
  ModelBox->SetParent(this);
  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  for (int i = 0; i < 3; ++i)
    StatusBar->AddPanel();
  StatusBar->Panels(1)->Text = "Not initialized";

  IterOptions = NewComponent<TIteroptions>(this);
  TransOptions = NewComponent<TTransoptions>(this);
  GenOptions = NewComponent<TGenOptions>(this);

  ModelPerfParameters.SetOwnsObjects(true);
  CalculatedParameters.SetOwnsObjects(true);
}

TModelform::~TModelform() = default;

void TModelform::SetSimError(TSimulationError Value) {
  FSimError = Value;
  if (StatusBar && StatusBar->PanelCount() > 2)
    StatusBar->Panels(2)->Text = SimulationErrorTexts[Value];
}

std::vector<TZOLcomp*> TModelform::DiagramBlocks() const {
  std::vector<TZOLcomp*> blocks;
  for (int i = 0; i < ModelBox->ControlCount(); ++i)
    if (auto* c = dynamic_cast<TZOLcomp*>(ModelBox->Controls(i))) blocks.push_back(c);
  return blocks;
}

bool TModelform::IsModelCompform(const TZOLcompform* Form) {
  return Form->InheritsFrom("TZOLmodelcompform");
}

TUnitSystem TModelform::ModelUnitSystem() const {
  return GenOptions->UnitSystemRGrpFld->ItemIndex() == 1 ? usImperial : usSI;
}

bool TModelform::ModelAutoResetToDesign() const {
  return EnforceResetODtoDP;
}

void TModelform::ResetShaftsForPass() {}

double TModelform::ShaftPowerSurplusTotal() const {
  return 0;
}

void TModelform::ResetUsedBleedFlows() {}

void TModelform::SetModelChanged() {}

void TModelform::InitProgressBox() {}

void TModelform::HideProgressBox() {}

void TModelform::CopyCalculatedColumnValues() {}

bool TModelform::ObjectOrientedOutputNames() const {
  return false;
}

bool TModelform::LogErrorsInTextReport() const {
  return false;
}

bool TModelform::ReportAutoClear() const {
  return false;
}

void TModelform::AddGlobalDataToArrays() {}

void TModelform::AddCalcFieldsToArray() {}
