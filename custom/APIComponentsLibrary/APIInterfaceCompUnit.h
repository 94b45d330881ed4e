// The host-interface component: the exchange area between a host program and
// a model.
//
// It is a manual case control with two tables. The input table names model
// inputs that the host may set (component, field, value in the field's
// display unit, active state, and a free parameter ID); the case control
// base writes them into the model, converted to SI, before every pass. The
// output table names entries of the model's output array; after every
// operating point their values (display units) are copied into it as text,
// and optionally logged to a text file:
//   line 1: the names of the enabled output rows, TAB-separated
//   line 2: their units
//   then one line of values per output time (model time / output interval
//   a whole number), every line ending in CR LF and holding exactly one
//   field per enabled row, so that columns stay aligned with the header.
// The inputs of a series can be read from a text file of blank- or
// TAB-separated numbers, one point per line ("//" starts a comment line).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "source/controls/ManualCaseCtrl.h"
#include "source/framework/TextOutputFile.h"

// The columns of the output table.
enum TOutputGridCol {
  ogcIndex = 0,
  ogcEnabled = 1,
  ogcParameter = 2,
  ogcValue = 3,
  ogcUnit = 4,
  ogcScale = 5
};

// The input table's column of the free parameter identification.
inline constexpr int32_t igcParameterID = 7;

inline constexpr const char* APIInputCountMsg =
    "Input file parameters (%d parameters) do not\r\ncorrespond to case setup (%d "
    "parameters)!\r\n\r\nPlease configure the interface component/input file accordingly!";
inline constexpr const char* APIConvertMsg =
    "Cannot convert %s to a value, please check the input file!";

class TAPIInterfaceCompForm : public TManualCaseCtrlForm {
public:
  ZOL_CLASS(TAPIInterfaceCompForm)
  ZOL_DECLARED_INPUTS
  explicit TAPIInterfaceCompForm(TComponent* AOwner);
  ~TAPIInterfaceCompForm() override;

  // ---- form controls, made from Inputs
  TTabSheet* OutputTabSheet = nullptr;
  TNumGrid* OutputControlGrid = nullptr;
  TComboBox* OutputNameComboBox = nullptr;
  TGroupBox* FileGroupBox = nullptr;
  TCheckFld* InputFromFileCheckFld = nullptr;
  TStringFld* InputFileStringFld = nullptr;
  TCheckFld* WriteToFileCheckFld = nullptr;
  TStringFld* OutputFileStringFld = nullptr;
  TButton* InputFileBrowseButton = nullptr;  // "..."
  TButton* OutputFileBrowseButton = nullptr; // "..."
  TButton* LoadButton = nullptr;
  TButton* ExportButton = nullptr;

  // ---- run-time state
  std::string Separator = "\t";
  // The project folder, taken afresh before every file access.
  std::string ModelPath;
  // The model time a run had reached when it finished, before the case
  // control may set the time back to the series' start; NaN while a run is
  // going on. A host judges by it whether a series or transient ran to its
  // end.
  double RunEndTime = NAN;

  // ---- overrides
  int32_t InputGridColCount() override { return 8; }
  void InitializeControlStates() override;
  void AfterLoad() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcNewStateEnd(TCalcMode CalcMode) override;
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  void ChooseParameter(int32_t ARow, const std::string& Title) override;
  void CancelbtnClick(TObject* Sender) override;

  // ---- own operations
  // Reads the input series file into the point table; True when the file
  // is missing (nothing changes) or was read whole, False after a message.
  bool LoadSeriesFromFile();
  bool ExportSeriesToFile() { return true; }
  // Column 4 and 5 of output row ARow from the output array entry it names.
  void UpdateOutputRow(int32_t ARow);
  // Output row ARow names Name (the output-name chooser).
  void ChooseOutputName(int32_t ARow, const std::string& Name);
  // The value the host reads from output row ARow: the display value, or
  // NaN when the cell holds no number (no dialog).
  double OutputCellValue(int32_t ARow) const;
  // A file name relative to the project folder made absolute.
  std::string FullFileName(const std::string& Name);
  // The browse button of a file name field: the chosen file, stored with
  // the project folder stripped from its front; False when cancelled.
  bool BrowseFileName(TStringFld* Field);
  // The output file is open.
  bool OutputFileOpen() const { return FOutFile.IsOpen(); }

private:
  void TakeModelPath();
  // Copies the output values into the output table and, with WriteLine,
  // writes a line when one is due; False after a file error.
  bool CaptureOutputs(bool WriteLine = true);
  // Opens the output file (anew or for appending); False after a message.
  bool OpenOutputFile(bool Append);
  // Writes Line and CR LF; reopens a closed file for appending first.
  bool WriteOutputLine(const std::string& Line);
  void CloseOutputFile();
  // The cells of column Col of the enabled output rows, TAB-joined.
  std::string EnabledRowsLine(int32_t Col) const;
  // The output array entry that output row ARow names, or -1: the entry
  // found last time while it still carries that name (names are unique in
  // the array), else found by name.
  int32_t OutputIndex(int32_t ARow, const TOutputParameterArray& Array);
  TTextOutputFile FOutFile;
  std::string FOutFileName;
  // The output file named is someone else's: this run writes none.
  bool FOutFileRefused = false;
  // Per output row: the array entry found last (-1 none).
  std::vector<int32_t> FOutputIndex;
  // Per output row: the number its value cell reads as, as CaptureOutputs
  // wrote it, while the table's cells are the ones it left
  // (FOutputValuesVersion); NaN for a cell that reads as no number.
  std::vector<double> FOutputValues;
  uint64_t FOutputValuesVersion = 0;
  bool FOutputValuesSet = false;
  // The input series file could not be read whole at the last CalcStart.
  bool FSeriesLoadFailed = false;
};
