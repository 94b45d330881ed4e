// The operating-point report: a plain-text account of the current point in
// 80-column lines, written into the report editor. In order: the header (or,
// when the editor already holds a report, a separator), the ambient and
// flight conditions, the global performance with the rotor speeds, the
// station tables of the gas path, every component's outputs, the calculated
// expressions and the project's security marking. Every value comes from the
// output array, as the pass left it; components write their part through
// the same posting calls as the array, with the report as target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "source/engine/OutputArray.h"
#include "source/output/ReportFrame.h"

class TOutputOptions;

// One rotor shaft as the report lists it.
struct TReportShaft {
  std::string Name;
  double Nt = 0;    // rpm
  double Nperc = 0; // % of design
};

// What the report needs of the model window.
class IOPReportModel {
public:
  virtual ~IOPReportModel() = default;
  virtual TCalcMode ReportCalcMode() = 0;
  // The heading text of the calculation mode.
  virtual std::string CalcModeString() = 0;
  virtual TUnitSystem ModelUnitSystem() = 0;
  // Rebuilds the output array from the current point.
  virtual void UpdateOutputParameterArray() = 0;
  virtual void SetGlobalComment(const std::string& Comment) = 0;
  virtual std::vector<TReportShaft> ReportShafts() = 0;
  // The gas-path station numbers, and the ambient station's string.
  virtual std::vector<std::string> StationNrs() = 0;
  virtual std::string AmbientStationString() = 0;
  // The components in calculation order; for each, its identification,
  // whether any of its outputs is selected, and its report part (it posts
  // through the report's AddDataToOPreport).
  virtual int32_t ReportComponentCount() = 0;
  virtual std::string ReportComponentID(int32_t i) = 0;
  virtual bool ReportComponentHasOutputs(int32_t i) = 0;
  virtual void ReportComponentOutput(int32_t i) = 0;
  // The project's security marking ("" for none).
  virtual std::string SecurityMarkingString() = 0;
  // Header items: the program's version text, the model file, the time.
  virtual std::string ProgramVersionText() = 0;
  virtual std::string ModelFileName() = 0;
  virtual TDateTime ReportTime() = 0;
  // The store's list of output names missing from the case table.
  virtual void ClearFieldsNotFound() {}
  // The model window shows its report pane.
  virtual void ShowReportEditor() {}
};

// The text of a value that is not output, and of one that was not calculated
// (NaN: a station's static values where the station has none).
inline constexpr const char* ReportValueNotOutput = "*********";

inline constexpr const char* NoSteadyStateDataMsg = "No Steady-State Data calculated since reset!";
inline constexpr int32_t NoSteadyStateDataHelpCtx = 81317;

// The order of the station tables: by the number a station label starts
// with ("2" before "12"), then as text; labels without a number last.
bool StationNumberLess(const std::string& A, const std::string& B);

class TOPReportGenerator {
public:
  TOPReportGenerator(IOPReportModel& Model, TOutputParameterArray& Array, TOutputOptions& Options,
                     TReportFrame& Frame)
      : FModel(Model), FArray(Array), FOptions(Options), FFrame(Frame) {}

  // Writes the report of the current point; false, after the error, when no
  // point has been calculated since reset.
  bool GenerateOPreport();
  // Optionally clears Lines, then the marking box, the header line,
  // HeaderString and 80 "=".
  void AddReportHeader(TStringList& Lines, const std::string& HeaderString, bool ClearFirst);
  // The security marking boxed in 80 columns (an empty line first with
  // InsertLF); nothing when the marking is blank.
  void AddReportSecurityMarkingToLines(TStringList& Lines, bool InsertLF);

  // Fields: an SI value by parameter type, or a display value with its format.
  void AddDataToOPreport(const std::string& Sname, double AValue, TParType APartype,
                         TUnitSystem AUnitSystem);
  void AddDataToOPreport(const std::string& Sname, double AValue, const std::string& AFormat,
                         const std::string& AUnitstr);
  // The fuel-air ratio and the selected species of a gas state, as fields.
  void AddCompositionToOutputLines(const std::string& CompositionIDstr,
                                   const TGasconditions& GCcond, TUnitSystem AUnitSystem);
  void AddSpecieConcentrationsToOutputLines(const std::string& CompositionIDstr,
                                            const TGasComposition& GC, TUnitSystem AUnitSystem,
                                            double CxHyOzMolemass = 0);
  // The same fields written into any report frame with the composition
  // choices of Options: the model window's own report lines use these.
  static void AddCompositionToFrame(TReportFrame& Frame, TOutputOptions& Options,
                                    const std::string& CompositionIDstr,
                                    const TGasconditions& GCcond, TUnitSystem AUnitSystem);
  static void AddSpecieConcentrationsToFrame(TReportFrame& Frame, TOutputOptions& Options,
                                             const std::string& CompositionIDstr,
                                             const TGasComposition& GC, TUnitSystem AUnitSystem,
                                             double CxHyOzMolemass = 0);

  // The text of one station value in the tables: "*********" when the output
  // is absent or was not calculated; a format that drops optional decimals is widened to a fixed
  // one ("0.###" prints 2.5 as "2.5000").
  std::string StationValueText(const std::string& Param, const std::string& Station,
                               TParType ParType);

private:
  void AddStationTables(const std::string& AmbientStation);
  std::string StationOutputName(const std::string& Param, const std::string& Station);
  void AddArrayFields(int32_t First, int32_t Last);

  IOPReportModel& FModel;
  TOutputParameterArray& FArray;
  TOutputOptions& FOptions;
  TReportFrame& FFrame;
  std::string FAmbientStation;
};
