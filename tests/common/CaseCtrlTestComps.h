// Test components for the case controls: a component with driven inputs
// that records what each pass saw and posts outputs from them, and helpers
// that fill a manual case control's input table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CtrlTestComps.h"
#include "source/controls/ManualCaseCtrl.h"

namespace zol::test {

// Off-design inputs P (pressure, 1e4..1e7 Pa) and T (temperature, 200..2000
// K) and the design input Pdes (pressure). Every Calc records the values of
// P and T it sees; the outputs are "Pout" (= P, pressure) and "Tout" (= T,
// temperature).
class TCaseDrivenComp : public TZOLmodelcompform {
public:
  ZOL_CLASS(TCaseDrivenComp)
  explicit TCaseDrivenComp(TComponent* AOwner);
  TNumFld* P = nullptr;
  TNumFld* T = nullptr;
  TNumFld* Pdes = nullptr;
  std::vector<double> SeenP, SeenT;
  bool Calc(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
};

// A block without link points holding a new form of class T named Name,
// placed apart from the others on Model's diagram (for models built by
// other test builders).
TZOLcomp* AddUnlinkedBlock(TModelform* Model, const std::string& Name,
                           const std::function<TZOLmodelcompform*(TZOLcomp*)>& Make);
template <class T> T* AddUnlinkedForm(TModelform* Model, const std::string& Name) {
  return static_cast<T*>(AddUnlinkedBlock(Model, Name, [](TZOLcomp* b) -> TZOLmodelcompform* {
                           return new T(b);
                         })->Compform);
}

// Fills input row Row of the control: component, field (title and name),
// value text in display units and the Active cell.
void SetInputRow(TManualCaseCtrlForm* Ctrl, int32_t Row, const std::string& Comp, TNumFld* Field,
                 const std::string& Value, bool Active = true);

} // namespace zol::test
