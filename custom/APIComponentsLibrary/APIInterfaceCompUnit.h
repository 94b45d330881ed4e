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
// An input series file is read whole before the point table is sized, so
// its data rows are bounded as a generated series is (MaxLoopSeriesPoints).
inline constexpr int32_t MaxSeriesFileRows = 100000;
inline constexpr const char* APISeriesTooLongMsg =
    "Input file %s has more than %d data rows: it is not read.";
// The file is read as a stream, a line at a time, and refused as soon as it
// passes one of these bounds: a file of one endless line or of nothing but
// blank lines costs no more than a long series would.
inline constexpr int32_t MaxSeriesLineBytes = 64 * 1024;
inline constexpr int64_t MaxSeriesFileBytes = int64_t{64} * 1024 * 1024;
// Blank and comment lines count here, data rows too.
inline constexpr int32_t MaxSeriesFileLines = 4 * MaxSeriesFileRows;
inline constexpr const char* APISeriesLineTooLongMsg =
    "Input file %s has a line longer than %d bytes (row %d, line %d): it is not read.";
inline constexpr const char* APISeriesTooBigMsg =
    "Input file %s is larger than %d bytes (row %d, line %d): it is not read.";
inline constexpr const char* APISeriesTooManyLinesMsg =
    "Input file %s has more than %d lines (blank and comment lines included; row %d, line %d): "
    "it is not read.";
// A folder, FIFO, device or socket is never read (a FIFO would wait for a
// writer, a device may never end).
inline constexpr const char* APISeriesNotRegularMsg =
    "Input file %s is not a regular file: it is not read.";
// What a run through the host functions refuses, where the application
// goes on (a person sees the series table before running it).
inline constexpr const char* APISeriesMissingMsg =
    "Input file %s not found: the series is not run.";
inline constexpr const char* APISeriesBadItemMsg =
    "Input file %s, row %d (line %d): cannot convert %s to a value: the series is not run.";
inline constexpr const char* APISeriesPastEndMsg =
    "Input file %s has %d data rows, but the case ends at %s: rows from row %d on would not run.";
inline constexpr const char* APISeriesNoRowsMsg =
    "Input file %s holds no data rows: the series is not run.";

// What the input series file of a host-interface component holds for the
// focused case, checked without running and without touching the point
// table (see TAPIInterfaceCompForm::CheckSeriesInput).
struct TSeriesInputCheck {
  enum TFault {
    sfNone,         // nothing to refuse (or input from file is off)
    sfMissing,      // the file does not exist
    sfUnreadable,   // it exists but cannot be read
    sfTooLong,      // more than MaxSeriesFileRows data rows
    sfNotRegular,   // it exists but is a folder, FIFO, device or socket
    sfLineTooLong,  // a line of more than MaxSeriesLineBytes bytes
    sfTooBig,       // more than MaxSeriesFileBytes bytes
    sfTooManyLines, // more than MaxSeriesFileLines lines
    sfItemCount,    // a row whose item count is not the number of parameters
    sfBadItem,      // a row with an item that is no number
    sfNoRows,       // no data row at all
    sfRowsPastEnd   // rows whose point or time lies past the case's end
  };
  // Input from file is on, and the focused case is a series case (the only
  // cases that run the point table).
  bool FromFile = false;
  TCaseType CaseType = ctpNone;
  std::string FileName; // the full file name
  TFault Fault = sfNone;
  int32_t Params = 0; // parameter columns of the point table
  int32_t Rows = 0;   // data rows read (up to the fault)
  // The row at fault (from 1), its line in the file (from 1) and, for
  // sfItemCount, its number of items; for sfBadItem the item. A bound
  // passed names the row and line being read when it was.
  int32_t Row = 0, Line = 0, Items = 0;
  std::string Item;
  // The point number (steady-state series) or time (transient) that row 1
  // and the last row get in the point table; every row in between one more.
  double FirstPoint = 0, LastPoint = 0;
  // The case's end (the series/transient option Tmax; NaN without one): a
  // steady-state series or transient stops at the first point at or past
  // it, so rows after that one would never run (sfRowsPastEnd, found by the
  // check alone: a run takes what the end lets it).
  double CaseEnd = NAN;
  std::string Message; // names the file and row; empty without a fault
  bool Ok() const { return Fault == sfNone; }
};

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
  // It makes no additional outputs, and reads the outputs of a point only
  // once it is solved.
  bool AdditionalOutputMayWait() const override { return true; }
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  void ChooseParameter(int32_t ARow, const std::string& Title) override;
  void CancelbtnClick(TObject* Sender) override;

  // Set by the host functions' project load: no one is there to see a
  // message and mend the file, so a run of a series case refuses an input
  // file that is missing or has a row that is no numbers.
  bool OpenedByHost = false;

  // ---- own operations
  // Reads the input series file into the point table; True when the file
  // is missing (nothing changes) or was read whole, False after a message.
  // An item that is no number stores 0 after its message and reading goes
  // on. With Strict (a host's run) a missing file, such an item or a file
  // without data rows is refused with a message naming file and row instead.
  bool LoadSeriesFromFile(bool Strict = false);
  // The input file of the focused case checked as a run would read it,
  // nothing changed and no message shown.
  TSeriesInputCheck CheckSeriesInput();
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
  // The field that input row ARow drives, found without a message; nullptr
  // when the row names none.
  TNumFld* DrivenField(int32_t ARow) {
    TFieldForm* form = nullptr;
    return QuietNumFld(ARow, form);
  }
  // The same, with the form that holds the field.
  TNumFld* DrivenField(int32_t ARow, TFieldForm*& AForm) { return QuietNumFld(ARow, AForm); }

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
  TTextOutputFile FOutFile;
  std::string FOutFileName;
  // The output file named is someone else's: this run writes none.
  bool FOutFileRefused = false;
  // Per output row: its enabled and parameter cells as last read, what
  // they read as, and the array entry found last (-1 none). A point reads
  // every row, and the cells seldom change between points.
  struct TOutputRowKept {
    bool Read = false;
    std::string EnabledCell;
    bool Enabled = false;
    std::string NameCell;
    std::string Name; // trimmed
    int32_t Index = -1;
  };
  std::vector<TOutputRowKept> FOutputRows;
  // The grid's cell count (CellsVersionHeld) when the rows were last read:
  // while it holds, so do the enabled and name cells of every row.
  struct {
    bool Valid = false;
    uint64_t Version = 0;
    int32_t FixedRows = 0;
  } FOutputRowsRead;
  // Whether FOutputRows holds the enabled and name cells as they are.
  bool OutputRowsCurrent() const;
  // Row ARow's entry, the cells read again; false for a disabled row.
  bool ReadOutputRow(int32_t ARow, TOutputRowKept*& Kept);
  // The output array entry that Row names, or -1: the entry
  // found last time while it still carries that name (names are unique in
  // the array), else found by name.
  int32_t OutputIndex(TOutputRowKept& Row, const TOutputParameterArray& Array);
  // Per output row: the number its value cell reads as, as CaptureOutputs
  // wrote it, while the table's cells are the ones it left
  // (FOutputValuesVersion); NaN for a cell that reads as no number.
  // A value written here is rounded as its text reads only when it is read
  // (FOutputUnrounded): a point's host reads few of its outputs, if any.
  mutable std::vector<double> FOutputValues;
  mutable std::vector<uint8_t> FOutputUnrounded;
  uint64_t FOutputValuesVersion = 0;
  bool FOutputValuesSet = false;
  // Per output row: the text CaptureOutputs left for its value cell, written
  // when the grid's value column is next touched (FTextsPending): empty, or
  // the value as FloatToStr writes it.
  struct TPendingText {
    bool Set = false;
    bool Empty = false;
    double Value = 0;
  };
  std::vector<TPendingText> FPendingTexts;
  bool FTextsPending = false;
  std::vector<int32_t> FUnwrittenRows;
  // Writes the waiting texts into the value column.
  void WritePendingOutputTexts();
  // The input series file could not be read whole at the last CalcStart.
  bool FSeriesLoadFailed = false;
  // Reads the input series file into Values (Rows x Params, row by row;
  // an item that is no number reads as 0, the first one recorded in the
  // check) without touching the point table; the check says what was found.
  // BadItems (when given) gets every item that is no number, in order.
  TSeriesInputCheck ReadSeriesFile(std::vector<double>& Values,
                                   std::vector<std::string>* BadItems = nullptr);
};

// The check of the first host-interface component on the model's diagram
// (the one the host functions use); FromFile False when there is none.
class TModelform;
TSeriesInputCheck CheckHostSeriesInput(TModelform* Model);
