/*
 * Feeds a report generator with data read live from the model window and starts that generator on
 * the window's output array, options and report frame. GenerateOPreport passes this object along
 * as the generator's source, so the other methods serve as callbacks, and most simply forward to
 * the model. Components are addressed by index into FForms, a list filled on first use from the
 * calculation list. It is emptied at the start of a report and at each count, so an index holds
 * only until the next count.
 */
#include "source/model/ModelOPReport.h"

#include <algorithm>

#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectOptions.h"
#include "source/output/OutputOptions.h"

TModelOPReport::TModelOPReport(TModelform& AModel) : M(AModel) {}

TModelOPReport::~TModelOPReport() = default;

// Returns false without output options, because the generator takes them by reference. FForms is
// emptied first so that form pointers kept from an earlier report are not used after the
// calculation list has changed.
bool TModelOPReport::GenerateOPreport() {
  if (!M.OutpOptions) return false;
  FForms.clear();
  TOPReportGenerator gen(*this, M.OutputParameterArray, *M.OutpOptions, M.ReportFrame1);
  return gen.GenerateOPreport();
}

TCalcMode TModelOPReport::ReportCalcMode() {
  return M.CalcMode;
}

std::string TModelOPReport::CalcModeString() {
  return M.CalcModeString();
}

TUnitSystem TModelOPReport::ModelUnitSystem() {
  return M.ModelUnitSystem();
}

void TModelOPReport::UpdateOutputParameterArray() {
  M.UpdateOutputParameterArray();
}

void TModelOPReport::SetGlobalComment(const std::string& Comment) {
  M.GlobalComment = Comment;
}

std::vector<TReportShaft> TModelOPReport::ReportShafts() {
  std::vector<TReportShaft> shafts;
  // Empty shaft slots are skipped, so a position in the result need not match the position in
  // Dynamics.Shafts; use the ID to identify a shaft.
  for (const auto& s : M.Dynamics.Shafts)
    if (s) shafts.push_back({s->ID, s->Nt, s->Nperc});
  return shafts;
}

std::vector<std::string> TModelOPReport::StationNrs() {
  // Every gas-path station, entries included, one a line.
  std::vector<std::string> nrs;
  const std::string list = M.GetStationNrsList();
  size_t from = 0;
  while (from < list.size()) {
    size_t end = list.find_first_of("\r\n", from);
    if (end == std::string::npos) end = list.size();
    const std::string nr = Trim(list.substr(from, end - from));
    if (!nr.empty() && std::find(nrs.begin(), nrs.end(), nr) == nrs.end()) nrs.push_back(nr);
    // With "a\r\n2" the first piece ends at 1, the next search starts at 2 and gives an empty
    // piece between CR and LF, which the test above drops, and then "2" is read from 3.
    from = end + 1;
  }
  return nrs;
}

std::string TModelOPReport::AmbientStationString() {
  auto* fly = dynamic_cast<TFormFlyCon*>(M.FlightConditions);
  return fly ? fly->getAmbCondString() : "0";
}

TZOLcompform* TModelOPReport::ComponentForm(int32_t i) {
  if (FForms.empty()) {
    // A block listed twice (a control and its parent) reports once.
    for (TZOLcomp* c : M.CalcList) {
      TZOLcompform* f = TModelform::ModelComponentForm(c);
      if (f && std::find(FForms.begin(), FForms.end(), f) == FForms.end()) FForms.push_back(f);
    }
  }
  // Any index outside the list gives nullptr, which the callers turn into an empty ID, no outputs
  // or no action.
  return i >= 0 && i < static_cast<int32_t>(FForms.size()) ? FForms[i] : nullptr;
}

int32_t TModelOPReport::ReportComponentCount() {
  FForms.clear();
  // The index is irrelevant here: the call is made to refill the list just emptied, so that the
  // count reflects the current calculation list.
  ComponentForm(0);
  return static_cast<int32_t>(FForms.size());
}

std::string TModelOPReport::ReportComponentID(int32_t i) {
  TZOLcompform* f = ComponentForm(i);
  return f ? f->IDstr() : "";
}

bool TModelOPReport::ReportComponentHasOutputs(int32_t i) {
  // The output array was just rebuilt with each form's range recorded.
  TZOLcompform* f = ComponentForm(i);
  // The range is inclusive: first 5 and last 5 is one output, while first 5 and last 4 is an empty
  // range.
  return f && f->OutputDataArrayLast >= f->OutputDataArrayFirst;
}

void TModelOPReport::ReportComponentOutput(int32_t i) {
  // The component posts as for the array; with the report as target the
  // model writes each value as a field into the report editor.
  if (TZOLcompform* f = ComponentForm(i)) f->OutputDataTo(otOPreport);
}

std::string TModelOPReport::SecurityMarkingString() {
  return M.ProjectOptions ? M.ProjectOptions->SecurityMarkingString() : "";
}

std::string TModelOPReport::ProgramVersionText() {
  return AppTitleVersion;
}

std::string TModelOPReport::ModelFileName() {
  return M.ProjectFileName;
}

TDateTime TModelOPReport::ReportTime() {
  return M.OnReportClock ? M.OnReportClock() : Now();
}

void TModelOPReport::ShowReportEditor() {
  M.ReportPaneShown = true;
  M.ShowPaneActionExecute(M.ReportEditorDockingControl);
}
