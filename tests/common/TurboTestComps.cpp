/*
 * Runs single passes on a turbomachinery model and loads its maps, each step stopping at the first
 * failure.
 */
#include "TurboTestComps.h"

#include "TestSupport.h"
#include "source/model/ModelForm.h"

namespace zol::test {

std::string ExampleMapFile(const std::string& Name) {
  return DataFile("../../examples/maps/" + Name);
}

bool LoadTurbMap(TTurbcompform* Comp, const std::string& File) {
  TTurbCompMap* m = Comp->TurbMap();
  if (!m) return false;
  // As the user picks it: a file map, which every initialisation reads again.
  Comp->Map1ControlFrame->MapFileRadioBtnFld->SetChecked(true);
  Comp->Map1ControlFrame->MapFileNameFld->SetText(File);
  // Set on the map too, because the read below works on the map and not on the frame's fields.
  m->MapFilename = File;
  return m->ReadFromTextFile(Comp->IDstr()) && m->MapLoaded;
}

// Initialisation comes before the states and errors are defined, and both before the pass.
bool RunDesignPass(TModelform* Model) {
  Model->ODinit = true;
  Model->Dynamics.Clear();
  if (!Model->CalcInitComponents()) return false;
  if (!Model->DefineModelStatesAndErrors(cmDesign, false)) return false;
  return Model->Calc(cmDesign);
}

// Does not initialise the components, so it builds on an earlier RunDesignPass.
bool RunOffDesignPass(TModelform* Model, TCalcMode Mode) {
  if (!Model->DefineModelStatesAndErrors(Mode, true)) return false;
  return Model->Calc(Mode);
}

std::string AllMessages() {
  std::string all;
  for (const std::string& m : MessageTexts())
    all += m + "\n";
  return all;
}

} // namespace zol::test
