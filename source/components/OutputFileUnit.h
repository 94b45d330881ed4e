// The output-file component: writes chosen output parameters to a text
// file, a header at the start of a run and then one line per converged
// operating point, or per output interval of a transient.
//
// The file is closed at the end of every run, also a failed one, so that
// the lines of a series are on disk whatever happened; a host that steps a
// transient ends every step as a run, and the next step's point reopens the
// file for appending. Numbers are written with "." whatever the locale.
//
// A project may name any file. A run replaces only a file that does not
// exist, an empty one, or the one that this component wrote last: the
// component records the full name, size and modification time of what it
// wrote (kept with its fields in the project), and a file that no longer
// matches the record is somebody else's. Anything else is left as it is,
// with a warning, and the run goes on without an output file. A FIFO or a
// character device is written directly, opened without blocking.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Files.h"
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
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;

  // What this component wrote last: the file's full name, size and time.
  struct TWrittenFile {
    std::string Path;
    TFileStamp Stamp;
    bool operator==(const TWrittenFile&) const = default;
  };
  // The record kept in the project (read from it, or of this session's
  // last run).
  const TWrittenFile& WrittenFile() const { return FWritten; }

private:
  void TakeModelPath();
  // The output entry named exactly Name, or -1.
  int32_t EntryIndex(const std::string& Name) const;
  // The error for an unknown output name.
  void NotFound(const std::string& Name);
  bool WriteHeader(TCalcMode CalcMode);
  // Opens the file for a new run when it may be written (see above); False
  // only for an error that fails the run.
  bool OpenForRun();
  // Closes the file; a regular file is recorded as this component's.
  void CloseFile();
  TTextOutputFile FFile;
  // This run opened the file: a closed file is reopened for appending.
  bool FRunOpened = false;
  // This run's file is a regular one (its record is kept).
  bool FRunRegular = false;
  // The file was opened since its record was last taken.
  bool FUnrecorded = false;
  TWrittenFile FWritten;
  // What a run of this session wrote last, kept also when another case or
  // configuration read into the form carries an older record or none.
  TWrittenFile FSessionWritten;
};
