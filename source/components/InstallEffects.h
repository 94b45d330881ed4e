// Installation effects: two drags of the installed engine, taken off the
// model's net thrust in every evaluation.
//
//  - The inlet spill drag: highlight area A1 x Cd x dynamic pressure, with
//    Cd from a map over the capture ratio A0 / A1 (column argument) and the
//    flight Mach number (row argument). A1 is a value, the inlets' total
//    entry area or an output parameter; A0 the inlets' total free-stream
//    area or an output parameter.
//  - The afterbody drag: reference area S x Cd x dynamic pressure, with Cd
//    from a map over the flight Mach number (column argument) and the nozzle
//    pressure ratio (row argument), the NPR being a named exhaust nozzle's
//    exit total pressure over the ambient static pressure or an output
//    parameter.
// Output parameters are read in SI whatever the model's units. The drags
// join the model totals TotalDSpill and TotalDAftbody, from which the model
// forms its installed thrust. A drag that is not active reads no map and
// initialises none.
#pragma once

#include <memory>
#include <string>

#include "source/framework/ZOLmodelcompform.h"
#include "vcl/FormBuilder.h"

class TMap2in_1out;
class TMapControlFrame;

class TInstallEffectsForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TInstallEffectsForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TInstallEffectsForm(TComponent* AOwner);
  ~TInstallEffectsForm() override;

  // ---- input fields, made from Inputs
  TTabSheet *SpillTSheet = nullptr, *AftBodyTSheet = nullptr;
  TCheckFld* SpillDragActiveCheckFld = nullptr;
  TGroupBox* HighlightAreaGBox = nullptr;
  TRadioBtnFld *HighlightAreaRadioBtnFld1 = nullptr, *HighlightAreaRadioBtnFld2 = nullptr,
               *HighlightAreaRadioBtnFld3 = nullptr;
  TNumFld* HighlightArea = nullptr;
  TComboBoxFld* SpillOutpParamComboBoxFld = nullptr;
  TGroupBox* FreeStreamAreaGBox = nullptr;
  TRadioBtnFld *TotalFreeStreamAreaRBF1 = nullptr, *TotalFreeStreamAreaRBF2 = nullptr;
  TComboBoxFld* CaptureIntakeComboBoxFld = nullptr;
  TMapControlFrame* SpillCoeffMapControlFrame = nullptr;
  TCheckFld* AftBodyActiveCheckFld = nullptr;
  TGroupBox* NPRGBox = nullptr;
  TRadioBtnFld *NPRparamRadioBtnFld1 = nullptr, *NPRparamRadioBtnFld2 = nullptr;
  TComboBoxFld* ExhaustNPRComboBoxFld = nullptr;
  TComboBoxFld* ExhaustNPROutpParamComboBoxFld = nullptr;
  TNumFld* RefArea = nullptr;
  TGroupBox* ExhaustAreaGBox = nullptr; // kept with the component; no drag reads it
  TRadioBtnFld *ExhaustAreaRadioBtnFld1 = nullptr, *ExhaustAreaRadioBtnFld2 = nullptr,
               *ExhaustAreaRadioBtnFld3 = nullptr;
  TNumFld* ExhaustArea = nullptr;
  TComboBoxFld* AftBodyOutpParamComboBoxFld = nullptr;
  TMapControlFrame* AftBodyCoeffMapControlFrame = nullptr;
  TGroupBox *OSpillGBox = nullptr, *OAftbodyGBox = nullptr;
  TCheckFld *OSpillDrag = nullptr, *OSpillDragCoeff = nullptr, *OHighlightArea = nullptr,
            *OFreeStreamArea = nullptr, *OCaptureRatio = nullptr, *SpillMapParsCheckFld = nullptr;
  TCheckFld *OAftbodyDrag = nullptr, *OCdAftBody = nullptr, *OAref = nullptr, *ONPR = nullptr,
            *AftbMapParsCheckFld = nullptr;

  // ---- the maps (made with the form)
  std::unique_ptr<TMap2in_1out> SpillCoeffMap, AftBodyCoeffMap;

  // ---- run-time fields, SI
  double HighlightAreaUsed = 0; // A1 of the last evaluation
  double CaptureRatio = 0, A0 = 0, NPR = 0;
  double SpillDrag = 0, AftBodyDrag = 0, CdSpill = 0, CdAftBody = 0;

  // ---- virtual operations added, in slot order
  virtual bool CalcAftBodyCoeff();
  virtual void WriteAftEndDragMapsToXML(TXmlNode ParentXmlNode);

  // ---- the two drags of an evaluation
  bool CalcSpillDrag();
  bool CalcAftBodyDrag();

  // ---- overrides
  void InitializeControlStates() override;
  bool CalcModelGlobalParameterSums(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void InitializeMapControls() override;
  bool InitMaps() override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void CancelbtnClick(TObject* Sender) override;

private:
  // The SI value of the output parameter named in Combo; False after the
  // message NotSetMsg (nothing named) or a missing-parameter message.
  bool ReadOutputParameter(TComboBoxFld* Combo, const char* NotSetMsg, double& Value);
  double FlightDynamicPressure() const;
  double FlightMach() const;
  bool Fail(const std::string& Msg);
};
