// The model window's side of the operating-point report: what the report
// generator asks of the model (its point, shafts, stations, components and
// header items), with the report written into the window's report editor.
#pragma once

#include <memory>

#include "source/output/ReportGenerator.h"

class TModelform;

class TModelOPReport : public IOPReportModel {
public:
  explicit TModelOPReport(TModelform& AModel);
  ~TModelOPReport() override;

  // "Operating Point &Report": the report of the current point appended to
  // the report editor; false, after the error, before any point.
  bool GenerateOPreport();

  TCalcMode ReportCalcMode() override;
  std::string CalcModeString() override;
  TUnitSystem ModelUnitSystem() override;
  void UpdateOutputParameterArray() override;
  void SetGlobalComment(const std::string& Comment) override;
  std::vector<TReportShaft> ReportShafts() override;
  std::vector<std::string> StationNrs() override;
  std::string AmbientStationString() override;
  int32_t ReportComponentCount() override;
  std::string ReportComponentID(int32_t i) override;
  bool ReportComponentHasOutputs(int32_t i) override;
  void ReportComponentOutput(int32_t i) override;
  std::string SecurityMarkingString() override;
  std::string ProgramVersionText() override;
  std::string ModelFileName() override;
  TDateTime ReportTime() override;
  void ShowReportEditor() override;

private:
  class TZOLcompform* ComponentForm(int32_t i);
  TModelform& M;
  // The calculation list's forms at the start of the report, each once.
  std::vector<class TZOLcompform*> FForms;
};
