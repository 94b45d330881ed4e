// The output-file component: writes chosen output parameters to a text
// file, a header at the start of a run and then one line per converged
// operating point, or per output interval of a transient.
//
// The file is closed at the end of every run, also a failed one, so that
// the lines of a series are on disk whatever happened; a host that steps a
// transient ends every step as a run, and the next step's point reopens the
// file for appending. Numbers are written with "." whatever the locale.
#pragma once

#include <cstdint>
#include <string>

#include "source/framework/TextOutputFile.h"
#include "source/framework/ZOLmodelcompform.h"

class TNumGrid;
class TComboBox;

// The columns of the output grid.
enum TOutputFileGridCol {
  ofcIndex = 0,
  ofcCustomName = 1,
  ofcParameter = 2,
  ofcValue = 3,
  ofcUnit = 4
};

// The header kinds (ModelOpt).
enum TOutputFileHeader {
  ofhNone = 0,
  ofhCustom = 1,
  ofhZOL = 2,
  ofhCustomTimestep = 3,
  ofhZOLTimestep = 4
};

inline constexpr const char* OutputFileNoParameterMsg =
    "No output parameter specified in\r\nOutput Component";

class TOutputFileForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TOutputFileForm)
  ZOL_DECLARED_INPUTS
  explicit TOutputFileForm(TComponent* AOwner);

  // ---- form controls
  TTabSheet* OutputTabSheet = nullptr;
  TNumGrid* OutputGrid = nullptr;
  TComboBox* OutputNameComboBox = nullptr;
  TStringFld* OutputFileStrFld = nullptr;
  TStringFld* SepStringFld = nullptr;
  TCheckFld* ToggleUnitStrCheckBox = nullptr;
  TRadioGrpFld* UnitStrPlacementRadioGroup = nullptr;
  TCheckFld* OnOutputIntervalCheckFld = nullptr;
  TButton* BrowseButton = nullptr;

  // ---- run-time fields
  bool OutputFile_Opened = false;
  bool OutputFile_BOL = true;
  std::string ModelPath;
  std::string OutputFileName;
  std::string SepString = "\t";

  // ---- own operations
  // Writes S when the file is open (reopening it for appending when this
  // run opened it and a host step closed it), ending the line when CRet;
  // False after a message naming the file.
  bool WriteStringToFile(const std::string& S, bool CRet);
  // Keeps NewFileName and the project folder; the name without the project
  // folder at its front.
  std::string SetPathName(const std::string& NewFileName);
  // Value and unit of every grid row from the output entry that column 2
  // names (letter case counts); False after a message for an unknown name.
  bool SetValueAndUnitString();
  // "Browse": the chosen file stored relative to the project folder; False
  // when cancelled.
  bool Browse();
  // Output row ARow names Name (the output-name chooser): column 2, and
  // column 1 when it is empty, then value and unit.
  void ChooseOutputName(int32_t ARow, const std::string& Name);
  // Column 0 numbered 1, 2, ...
  void RenumberRows();
  // The separator that the separator field gives.
  static std::string SeparatorOf(const std::string& Field);
  // The full name of the output file.
  std::string FullFileName();
  // The output file is open.
  bool OutputFileOpen() const { return FFile.IsOpen(); }

  // ---- overrides
  void InitializeControlStates() override;
  void AfterLoad() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool CalcAdditionalOutputEnd(TCalcMode CalcMode, bool Converged) override;
  bool OutputDataToArraysEnd() override { return true; }

private:
  void TakeModelPath();
  // The output entry named exactly Name, or -1.
  int32_t EntryIndex(const std::string& Name) const;
  // The error for an unknown output name.
  void NotFound(const std::string& Name);
  bool WriteHeader(TCalcMode CalcMode);
  TTextOutputFile FFile;
  // This run opened the file: a closed file is reopened for appending.
  bool FRunOpened = false;
};
