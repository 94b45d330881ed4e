#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "custom/APIComponentsLibrary/TextRounding.h"
#include "source/engine/RunEnd.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

ZOL_REGISTER_CLASS(TAPIInterfaceCompForm, TManualCaseCtrlForm)

namespace {

constexpr double Huge = 1.7e308;
// Significant digits of an output value cell (the general format's).
constexpr int OutputDigits = 15;

// Numbers in the files are written and read with "." whatever the locale.
const TFormatSettings& FileFormat() {
  static const TFormatSettings settings{};
  return settings;
}

// The items of a line: TABs count as blanks, runs of blanks separate, and
// an item in double quotes may hold blanks (the quotes are dropped).
std::vector<std::string> SplitItems(const std::string& Line) {
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false, inItem = false;
  for (char ch : Line) {
    if (ch == '\t') ch = ' ';
    if (ch == '"') {
      quoted = !quoted;
      inItem = true;
    } else if (ch == ' ' && !quoted) {
      if (inItem) items.push_back(cur);
      cur.clear();
      inItem = false;
    } else {
      cur += ch;
      inItem = true;
    }
  }
  if (inItem) items.push_back(cur);
  return items;
}

// A text file read a line at a time through a block buffer, so that no more
// than one line is held: a byte order mark decides the encoding (UTF-8,
// UTF-16 LE or BE); without one a line is kept when it is valid UTF-8, else
// read as Windows-1252. CR, LF and CR LF end a line. Only a regular file is
// opened for reading; anything else is refused without waiting on it.
class TSeriesLineReader {
public:
  enum TOpen { opOk, opMissing, opNotRegular, opUnreadable };
  enum TRead { rdLine, rdEnd, rdLineTooLong, rdTooBig, rdError };
  TSeriesLineReader() = default;
  TSeriesLineReader(const TSeriesLineReader&) = delete;
  TSeriesLineReader& operator=(const TSeriesLineReader&) = delete;
  ~TSeriesLineReader() {
    if (FFd >= 0) ::close(FFd);
  }
  TOpen Open(const std::string& Name, std::string& Error) {
    const std::string path = NormalizePath(Name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      Error = std::strerror(errno);
      return errno == ENOENT || errno == ENOTDIR ? opMissing : opUnreadable;
    }
    // Looked at before opening: opening a device may already do something.
    if (!S_ISREG(st.st_mode)) return opNotRegular;
    // Never waits, should the name have become a FIFO since.
    FFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (FFd < 0) {
      Error = std::strerror(errno);
      return errno == ENOENT ? opMissing : opUnreadable;
    }
    if (::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode)) return opNotRegular;
    FSize = st.st_size;
    return opOk;
  }
  // The size the file had when opened.
  int64_t Size() const { return FSize; }
  const std::string& Error() const { return FError; }
  // The next line, without its end, as UTF-8.
  TRead Next(std::string& Line) {
    Line.clear();
    FRaw.clear();
    FWide.clear();
    if (FFirst && !Start()) return rdError;
    bool any = false;
    for (;;) {
      int32_t u = Unit();
      if (u == -2) return rdError;
      if (u == -3) return rdTooBig;
      if (u < 0) {
        if (!any) return rdEnd;
        break;
      }
      if (FSkipLF) {
        FSkipLF = false;
        if (u == '\n') continue;
      }
      any = true;
      if (u == '\r') {
        FSkipLF = true;
        break;
      }
      if (u == '\n') break;
      if (FWideText)
        FWide += static_cast<char16_t>(u);
      else
        FRaw += static_cast<char>(u);
      if (FRaw.size() + 2 * FWide.size() > static_cast<size_t>(MaxSeriesLineBytes))
        return rdLineTooLong;
    }
    Line = FWideText ? Utf16ToUtf8(FWide) : IsValidUtf8(FRaw) ? FRaw : Win1252ToUtf8(FRaw);
    return rdLine;
  }

private:
  int FFd = -1;
  int64_t FSize = 0, FRead = 0;
  char FBuf[16384];
  size_t FPos = 0, FLen = 0;
  bool FFirst = true, FEof = false, FSkipLF = false;
  bool FWideText = false, FBigEndian = false;
  std::string FRaw, FError;
  std::u16string FWide;
  // The bytes looked at for a byte order mark that were none.
  int32_t FKeptBytes[3] = {};
  int32_t FKeptCount = 0, FKept = 0;

  // The next byte, -1 at the end, -2 after a read error, -3 past the bound.
  int32_t Byte() {
    if (FKept < FKeptCount) return FKeptBytes[FKept++];
    if (FPos == FLen) {
      if (FEof) return -1;
      ssize_t n;
      do
        n = ::read(FFd, FBuf, sizeof FBuf);
      while (n < 0 && errno == EINTR);
      if (n < 0) {
        FError = std::strerror(errno);
        return -2;
      }
      if (n == 0) {
        FEof = true;
        return -1;
      }
      FRead += n;
      if (FRead > MaxSeriesFileBytes) return -3;
      FPos = 0;
      FLen = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(FBuf[FPos++]);
  }
  // The byte order mark read and dropped.
  bool Start() {
    FFirst = false;
    int32_t b[3] = {Byte(), -1, -1};
    if (b[0] == 0xEF || b[0] == 0xFF || b[0] == 0xFE) b[1] = Byte();
    if (b[0] == 0xEF && b[1] == 0xBB) b[2] = Byte();
    if (b[0] < -1 || b[1] < -1 || b[2] < -1) return false;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
    if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)) {
      FWideText = true;
      FBigEndian = b[0] == 0xFE;
      return true;
    }
    // No mark: the bytes looked at are the text's first.
    for (int32_t i : b)
      if (i >= 0) FKeptBytes[FKeptCount++] = i;
    return true;
  }
  // The next code unit: a byte, or a UTF-16 unit after its mark.
  int32_t Unit() {
    const int32_t a = Byte();
    if (a < 0 || !FWideText) return a;
    const int32_t b = Byte();
    if (b == -1) return -1; // an odd last byte is dropped
    if (b < 0) return b;
    return FBigEndian ? (a << 8 | b) : (b << 8 | a);
  }
};

// The project file of the model when the model keeps one (the window's
// saving code may not be part of the build yet).
template <class M> std::string ProjectFileOf(M* m) {
  if constexpr (requires { m->ProjectFileName; })
    return m ? m->ProjectFileName : std::string();
  else
    return std::string();
}

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

namespace {

// The output page and its table: the enabled state, name, value, unit and
// scale of every output row, with the chooser of output names over the name
// cell being edited.
void MakeOutputTabSheet(TFieldForm& Form) {
  auto& f = static_cast<TAPIInterfaceCompForm&>(Form);
  f.OutputTabSheet = new TTabSheet(&f);
  f.OutputTabSheet->SetName("OutputTabSheet");
  f.OutputTabSheet->SetPageControl(f.PageControl1);
  f.OutputTabSheet->SetCaption("Output");
}

void MakeOutputControlGrid(TFieldForm& Form) {
  auto& f = static_cast<TAPIInterfaceCompForm&>(Form);
  TNumGrid* g = f.OutputControlGrid = new TNumGrid(&f);
  g->SetName("OutputControlGrid");
  g->SetParent(f.OutputTabSheet);
  g->SetBounds(8, 40, 500, 200);
  g->SetTitleLineCount(3);
  g->InsertCopyRow = true;
  g->SetColCount(6);
  g->SetRowCount(g->FixedRows() + 1);
  const char* titles[] = {"Index", "Enabled", "Parameter", "Value", "Unit", "Scale"};
  for (int32_t c = 0; c < 6; ++c) {
    TNumColumn* col = g->Columns()->Items(c);
    col->Title()->SetCaption(titles[c]);
    col->SetMin(-Huge);
    col->SetMax(Huge);
  }
  g->Columns()->Items(ogcIndex)->SetDataType(dtInteger);
  g->Columns()->Items(ogcIndex)->SetVisible(false);
  g->Columns()->Items(ogcEnabled)->SetCheckBoxCol(true);
  for (int32_t c : {ogcEnabled, ogcParameter, ogcValue, ogcUnit})
    g->Columns()->Items(c)->SetStringCol(true);
  g->Columns()->Items(ogcValue)->SetMin(-1e20);
  g->Columns()->Items(ogcValue)->SetMax(1e20);
  g->Columns()->Items(ogcScale)->SetVisible(false);
  g->InitCells();
  f.OutputNameComboBox = new TComboBox(&f);
  f.OutputNameComboBox->SetName("OutputNameComboBox");
  f.OutputNameComboBox->SetParent(f.OutputTabSheet);
  f.OutputNameComboBox->SetSorted(true);
  f.OutputNameComboBox->SetVisible(false);
  g->SetDefaultRowHeight(f.OutputNameComboBox->Height());
}

} // namespace

// The input table's parameter ID column is set up by the constructor; the
// rows here are what the component adds to the manual case control.
const TInputDecl TAPIInterfaceCompForm::Inputs[] = {
    {.ID = "OutputTabSheet", .Kind = ikCustom, .Make = MakeOutputTabSheet},
    {.ID = "OutputControlGrid", .Kind = ikCustom, .Make = MakeOutputControlGrid},
    // The files of a series: inputs read at the start, outputs written at
    // every output time.
    {ZOL_INPUT(TAPIInterfaceCompForm, FileGroupBox), .Parent = "OptionsTabSheet",
     .Bounds = {8, 200, 400, 140}},
    {ZOL_INPUT(TAPIInterfaceCompForm, InputFromFileCheckFld),
     .Label = "Get input data from file during simulation", .Parent = "FileGroupBox",
     .Bounds = {8, 16, 300, 17}},
    {ZOL_INPUT(TAPIInterfaceCompForm, InputFileStringFld), .Parent = "FileGroupBox",
     .Text = "ZOLinput.txt", .Bounds = {8, 36, 300, 21}},
    {ZOL_INPUT(TAPIInterfaceCompForm, WriteToFileCheckFld),
     .Label = "Write output to file during simulation", .Parent = "FileGroupBox",
     .Bounds = {8, 64, 300, 17}},
    {ZOL_INPUT(TAPIInterfaceCompForm, OutputFileStringFld), .Parent = "FileGroupBox",
     .Text = "ZOLoutput.txt", .Bounds = {8, 84, 300, 21}},
    {ZOL_INPUT(TAPIInterfaceCompForm, InputFileBrowseButton), .Label = "...",
     .Parent = "FileGroupBox", .Bounds = {312, 36, 21, 21}},
    {ZOL_INPUT(TAPIInterfaceCompForm, OutputFileBrowseButton), .Label = "...",
     .Parent = "FileGroupBox", .Bounds = {312, 84, 21, 21}},
    {ZOL_INPUT(TAPIInterfaceCompForm, LoadButton), .Label = "Load",
     .Hint = "Manually load the input data from file", .Parent = "FileGroupBox",
     .Bounds = {340, 36, 60, 21}},
    {ZOL_INPUT(TAPIInterfaceCompForm, ExportButton), .Label = "Export", .Parent = "FileGroupBox",
     .Hidden = true, .Bounds = {340, 84, 60, 21}},
};
ZOL_DECLARED_INPUTS_OF(TAPIInterfaceCompForm)

// ---- creation --------------------------------------------------------------------------

TAPIInterfaceCompForm::TAPIInterfaceCompForm(TComponent* AOwner) : TManualCaseCtrlForm(AOwner) {
  SetCaption("API interface window");
  ID->SetText("api");
  CompName->SetText("API case control");
  ActiveCheckFld->SetVisible(false);
  OWarnOnDisabledCtrlCheckFld->SetChecked(false);
  OWarnOnDisabledCtrlCheckFld->SetEnabled(false);
  RunCaseBitButton->SetVisible(false);
  SeriesOptionsGroupBox->SetEnabled(false);

  const int32_t old = InputControlGrid->ColCount();
  InputControlGrid->SetColCount(InputGridColCount());
  DefineInputColumns(old);
  TNumColumn* id = InputControlGrid->Columns()->Items(igcParameterID);
  id->Title()->SetCaption("Parameter\r\nID");
  id->SetStringCol(true);
  id->SetAlignment(taLeftJustify);
  id->SetWidth(140);
  TNumColumn* value = InputControlGrid->Columns()->Items(igcValue);
  value->SetNumericType(ntGeneral);
  value->SetDigits(12);
  InputControlGrid->InitCells();
  InputControlGrid->SetCells(igcIndex, 1, "1");

  BuildInputs(DeclaredInputs());
  OutputNameComboBox->OnChange = [this](TObject*) {
    ChooseOutputName(OutputControlGrid->Row(), OutputNameComboBox->Text());
  };
  OutputNameComboBox->OnExit = [this](TObject*) { OutputNameComboBox->SetVisible(false); };
  OutputControlGrid->OnCellChange = [this](TObject*, int32_t c, int32_t r, int32_t, int32_t) {
    OutputNameComboBox->SetVisible(false);
    if (c != ogcParameter || r < OutputControlGrid->FixedRows()) return;
    const TRect rect = OutputControlGrid->CellRect(c, r);
    OutputNameComboBox->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    OutputNameComboBox->SetText(OutputControlGrid->Cells(c, r));
    OutputNameComboBox->SetVisible(true);
  };
  InputFileBrowseButton->OnClick = [this](TObject*) { BrowseFileName(InputFileStringFld); };
  OutputFileBrowseButton->OnClick = [this](TObject*) { BrowseFileName(OutputFileStringFld); };
  LoadButton->OnClick = [this](TObject*) { LoadSeriesFromFile(); };
}

TAPIInterfaceCompForm::~TAPIInterfaceCompForm() {
  // The waiting texts would be written into a form being taken down.
  if (OutputControlGrid) OutputControlGrid->DeferColumnTexts(ogcValue, nullptr);
  CloseOutputFile();
}

// ---- files -----------------------------------------------------------------------------------

void TAPIInterfaceCompForm::TakeModelPath() {
  const std::string project = ProjectFileOf(OwningModelForm);
  if (!project.empty() && project != "Untitled") ModelPath = ExtractFilePath(project);
}

std::string TAPIInterfaceCompForm::FullFileName(const std::string& Name) {
  TakeModelPath();
  std::string name = Trim(Name);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (IsAbsolutePath(name) || ModelPath.empty()) return name;
  const std::string folder = IncludeTrailingPathDelimiter(ModelPath);
  if (name.rfind(folder, 0) == 0) return name;
  return folder + name;
}

bool TAPIInterfaceCompForm::BrowseFileName(TStringFld* Field) {
  std::string name = FullFileName(Field->Text());
  if (!zol::ExecuteFileDialog(Field == OutputFileStringFld ? zol::dkSaveFile : zol::dkOpenFile, "",
                              "All files|*.*", name))
    return false;
  TakeModelPath();
  const std::string folder =
      ModelPath.empty() ? std::string() : IncludeTrailingPathDelimiter(ModelPath);
  if (!folder.empty() && name.rfind(folder, 0) == 0) name = name.substr(folder.size());
  Field->SetText(name);
  return true;
}

bool TAPIInterfaceCompForm::OpenOutputFile(bool Append) {
  CloseOutputFile();
  if (!Append) FOutFileRefused = false;
  if (FOutFileRefused) return true;
  FOutFileName = FullFileName(OutputFileStringFld->Text());
  // A project may name any file: one that this component did not write is
  // never truncated, and the run goes on without an output file.
  if (!Append && !OutputFileMayBeReplaced(FOutFileName, EnabledRowsLine(ogcParameter))) {
    FOutFileRefused = true;
    CompMessageDlg("Output file " + FOutFileName +
                       " was not written by ZOL (its first line is not the output header):\r\n"
                       "it is left as it is, and no output file is written",
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
    return true;
  }
  if (FOutFile.Open(FOutFileName, Append)) return true;
  CompMessageDlg(FOutFile.Error(), mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

bool TAPIInterfaceCompForm::WriteOutputLine(const std::string& Line) {
  if (FOutFileRefused) return true;
  // A host that steps a transient closes the file after every step.
  if (!FOutFile.IsOpen() && !OpenOutputFile(true)) return false;
  if (FOutFile.Write(Line, true)) return true;
  CompMessageDlg(FOutFile.Error(), mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

void TAPIInterfaceCompForm::CloseOutputFile() {
  FOutFile.Close();
}

std::string TAPIInterfaceCompForm::EnabledRowsLine(int32_t Col) const {
  std::string line;
  bool first = true;
  for (int32_t r = OutputControlGrid->FixedRows(); r < OutputControlGrid->RowCount(); ++r) {
    if (!TNumGrid::StringCheckedStatus(OutputControlGrid->Cells(ogcEnabled, r))) continue;
    if (!first) line += Separator;
    line += OutputControlGrid->Cells(Col, r);
    first = false;
  }
  return line;
}

TSeriesInputCheck TAPIInterfaceCompForm::ReadSeriesFile(std::vector<double>& Values,
                                                        std::vector<std::string>* BadItems) {
  TSeriesInputCheck c;
  c.CaseType = CaseType();
  c.FromFile = InputFromFileCheckFld->Checked() && FocusedSeriesCase();
  c.FileName = FullFileName(InputFileStringFld->Text());
  Values.clear();
  auto fault = [&](TSeriesInputCheck::TFault F, const std::string& Message) {
    c.Fault = F;
    c.Message = Message;
    return c;
  };
  c.Params = CaseCtrlParCount();
  TSeriesLineReader reader;
  std::string error;
  switch (reader.Open(c.FileName, error)) {
  case TSeriesLineReader::opOk:
    break;
  case TSeriesLineReader::opMissing:
    return fault(TSeriesInputCheck::sfMissing, Format(APISeriesMissingMsg, {c.FileName}));
  case TSeriesLineReader::opNotRegular:
    return fault(TSeriesInputCheck::sfNotRegular, Format(APISeriesNotRegularMsg, {c.FileName}));
  case TSeriesLineReader::opUnreadable:
    return fault(TSeriesInputCheck::sfUnreadable,
                 "Cannot open file \"" + c.FileName + "\". " + error);
  }
  // Where a bound is passed: the row that would come next and its line.
  auto bound = [&](TSeriesInputCheck::TFault F, const char* Msg, int64_t Limit, int32_t Line) {
    Values.clear();
    c.Row = c.Rows + 1;
    c.Line = Line;
    c.Rows = 0;
    if (BadItems) BadItems->clear();
    return fault(F, Format(Msg, {c.FileName, Limit, c.Row, c.Line}));
  };
  if (reader.Size() > MaxSeriesFileBytes)
    return bound(TSeriesInputCheck::sfTooBig, APISeriesTooBigMsg, MaxSeriesFileBytes, 1);
  std::string raw;
  for (int32_t l = 0;; ++l) {
    using R = TSeriesLineReader;
    const R::TRead read = reader.Next(raw);
    if (read == R::rdEnd) break;
    if (read == R::rdLineTooLong)
      return bound(TSeriesInputCheck::sfLineTooLong, APISeriesLineTooLongMsg, MaxSeriesLineBytes,
                   l + 1);
    if (read == R::rdTooBig)
      return bound(TSeriesInputCheck::sfTooBig, APISeriesTooBigMsg, MaxSeriesFileBytes, l + 1);
    if (read == R::rdError) {
      Values.clear();
      c.Rows = 0;
      return fault(TSeriesInputCheck::sfUnreadable,
                   "Cannot read file \"" + c.FileName + "\". " + reader.Error());
    }
    if (l >= MaxSeriesFileLines)
      return bound(TSeriesInputCheck::sfTooManyLines, APISeriesTooManyLinesMsg, MaxSeriesFileLines,
                   l + 1);
    const std::string line = TrimLeft(raw);
    if (line.rfind("//", 0) == 0 || Trim(line).empty()) continue;
    if (c.Rows >= MaxSeriesFileRows) {
      Values.clear();
      c.Rows = 0;
      return fault(TSeriesInputCheck::sfTooLong,
                   Format(APISeriesTooLongMsg, {c.FileName, int64_t{MaxSeriesFileRows}}));
    }
    const std::vector<std::string> items = SplitItems(line);
    if (static_cast<int32_t>(items.size()) != c.Params) {
      c.Row = c.Rows + 1;
      c.Line = l + 1;
      c.Items = static_cast<int32_t>(items.size());
      return fault(TSeriesInputCheck::sfItemCount,
                   Format(APIInputCountMsg, {c.Items, c.Params}) +
                       Format("\r\n(%s, row %d, line %d)", {c.FileName, c.Row, c.Line}));
    }
    ++c.Rows;
    for (const std::string& item : items) {
      double v = 0;
      if (!TryStrToFloat(item, v, FileFormat())) {
        v = 0;
        if (BadItems) BadItems->push_back(item);
        if (c.Fault == TSeriesInputCheck::sfNone) {
          c.Row = c.Rows;
          c.Line = l + 1;
          c.Item = item;
          fault(TSeriesInputCheck::sfBadItem,
                Format(APISeriesBadItemMsg, {c.FileName, c.Row, c.Line, item}));
        }
      }
      Values.push_back(v);
    }
  }
  if (c.Rows == 0 && c.Fault == TSeriesInputCheck::sfNone)
    fault(TSeriesInputCheck::sfNoRows, Format(APISeriesNoRowsMsg, {c.FileName}));
  const double first = static_cast<double>(FirstPointNrNumFld->Value());
  c.FirstPoint = first;
  c.LastPoint = first + std::max(c.Rows, 1) - 1;
  return c;
}

TSeriesInputCheck TAPIInterfaceCompForm::CheckSeriesInput() {
  TSeriesInputCheck c;
  // Off, or a case that runs no point table: nothing the file can spoil.
  if (!InputFromFileCheckFld->Checked() || !FocusedSeriesCase()) {
    c.CaseType = CaseType();
    c.FileName = FullFileName(InputFileStringFld->Text());
    return c;
  }
  std::vector<double> values;
  c = ReadSeriesFile(values);
  if (auto* m = dynamic_cast<TModelform*>(OwningModelForm); m && m->TransOptions)
    c.CaseEnd = static_cast<double>(m->TransOptions->Tmax->Value());
  // A row runs while the row before it lies before the end: the last row
  // used is the first at or past the end, as the run's last point is.
  if (c.Ok() && (c.CaseType == ctpStStSeries || c.CaseType == ctpTransient) &&
      !std::isnan(c.CaseEnd) && !PointBeforeEnd(c.LastPoint - 1, c.CaseEnd, 1)) {
    c.Fault = TSeriesInputCheck::sfRowsPastEnd;
    c.Row = PointBeforeEnd(c.FirstPoint - 1, c.CaseEnd, 1)
                ? static_cast<int32_t>(PointsToEnd(c.FirstPoint, c.CaseEnd, 1)) + 1
                : 1;
    c.Message = Format(APISeriesPastEndMsg, {c.FileName, c.Rows, FloatToStr(c.CaseEnd), c.Row});
  }
  return c;
}

bool TAPIInterfaceCompForm::LoadSeriesFromFile(bool Strict) {
  std::vector<double> values;
  std::vector<std::string> badItems;
  const TSeriesInputCheck c = ReadSeriesFile(values, &badItems);
  using F = TSeriesInputCheck;
  const bool refused =
      c.Fault == F::sfUnreadable || c.Fault == F::sfTooLong || c.Fault == F::sfNotRegular ||
      c.Fault == F::sfLineTooLong || c.Fault == F::sfTooBig || c.Fault == F::sfTooManyLines ||
      (Strict && (c.Fault == F::sfMissing || c.Fault == F::sfBadItem || c.Fault == F::sfNoRows));
  if (c.Fault == F::sfMissing && !refused) return true;
  if (refused) {
    // The point table stays as it was.
    CompMessageDlg(c.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // The table sized once for the rows read (one empty row when none), the
  // rows filled and numbered once: growing it a row at a time checks and
  // renumbers every row again for every line.
  const int32_t first = TransGrid->FixedRows();
  UpdateSeriesColumns();
  TransGrid->BeginUpdate();
  try {
    TransGrid->SetRowCount(first + 1);
    TransGrid->InitRow(first);
    TransGrid->SetRowCount(first + std::max(c.Rows, 1));
    for (int32_t r = 0; r < c.Rows; ++r)
      for (int32_t k = 0; k < c.Params; ++k)
        TransGrid->SetDValues(TransGridValStarCol + k, first + r,
                              values[static_cast<size_t>(r) * c.Params + k]);
    RenumberPoints();
  } catch (...) {
    TransGrid->EndUpdate();
    throw;
  }
  TransGrid->EndUpdate();
  for (const std::string& item : badItems)
    CompMessageDlg(Format(APIConvertMsg, {item}), mtError, TMsgDlgButtons{mbOK}, 0);
  if (c.Fault == F::sfItemCount) {
    CompMessageDlg(c.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

TSeriesInputCheck CheckHostSeriesInput(TModelform* Model) {
  if (!Model) return {};
  for (TZOLcomp* block : Model->DiagramBlocks())
    if (auto* api = dynamic_cast<TAPIInterfaceCompForm*>(block ? block->Compform : nullptr))
      return api->CheckSeriesInput();
  return {};
}

// ---- outputs ---------------------------------------------------------------------------------

void TAPIInterfaceCompForm::UpdateOutputRow(int32_t ARow) {
  if (!OwningModelForm || ARow < OutputControlGrid->FixedRows() ||
      ARow >= OutputControlGrid->RowCount())
    return;
  const TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
  const int32_t i =
      a.GetOutputParameterArrayIndex(Trim(OutputControlGrid->Cells(ogcParameter, ARow)));
  if (i < 0) return;
  OutputControlGrid->SetCells(ogcUnit, ARow, a[i].S_unit);
  OutputControlGrid->SetCells(ogcScale, ARow, FloatToStr(a[i].Scale, FileFormat()));
}

void TAPIInterfaceCompForm::ChooseOutputName(int32_t ARow, const std::string& Name) {
  if (ARow < OutputControlGrid->FixedRows() || ARow >= OutputControlGrid->RowCount()) return;
  if (Name == OutputControlGrid->Cells(ogcParameter, ARow)) return;
  OutputControlGrid->SetCells(ogcParameter, ARow, Name);
  UpdateOutputRow(ARow);
}

void TAPIInterfaceCompForm::WritePendingOutputTexts() {
  FTextsPending = false;
  for (size_t r = 0; r < FPendingTexts.size(); ++r) {
    TPendingText& p = FPendingTexts[r];
    if (!p.Set) continue;
    OutputControlGrid->SetCells(ogcValue, static_cast<int32_t>(r),
                                p.Empty ? std::string() : FloatToStr(p.Value, FileFormat()));
    p = TPendingText{};
  }
  // The texts now say what the kept values say.
  FOutputValuesVersion = OutputControlGrid->CellsVersion();
}

double TAPIInterfaceCompForm::OutputCellValue(int32_t ARow) const {
  if (ARow < OutputControlGrid->FixedRows() || ARow >= OutputControlGrid->RowCount()) return NAN;
  // While the texts wait, nothing has written the value column since they
  // were kept (a write there writes them first).
  if (FOutputValuesSet && ARow < static_cast<int32_t>(FOutputValues.size()) &&
      (FTextsPending || FOutputValuesVersion == OutputControlGrid->CellsVersion())) {
    double& v = FOutputValues[static_cast<size_t>(ARow)];
    if (FOutputUnrounded[static_cast<size_t>(ARow)]) {
      v = RoundAsText(v, OutputDigits, FileFormat());
      FOutputUnrounded[static_cast<size_t>(ARow)] = 0;
    }
    return v;
  }
  double v = 0;
  if (!TryStrToFloat(Trim(OutputControlGrid->Cells(ogcValue, ARow)), v, FileFormat())) return NAN;
  return v;
}

bool TAPIInterfaceCompForm::OutputRowsCurrent() const {
  const int32_t deferred = OutputControlGrid->DeferredTextsColumn();
  return FOutputRowsRead.Valid && deferred != ogcEnabled && deferred != ogcParameter &&
         FOutputRowsRead.Version == OutputControlGrid->CellsVersionHeld() &&
         FOutputRowsRead.FixedRows == OutputControlGrid->FixedRows() &&
         static_cast<int32_t>(FOutputRows.size()) == OutputControlGrid->RowCount();
}

bool TAPIInterfaceCompForm::ReadOutputRow(int32_t ARow, TOutputRowKept*& Kept) {
  if (static_cast<int32_t>(FOutputRows.size()) != OutputControlGrid->RowCount())
    FOutputRows.assign(static_cast<size_t>(OutputControlGrid->RowCount()), TOutputRowKept{});
  TOutputRowKept& k = FOutputRows[static_cast<size_t>(ARow)];
  Kept = &k;
  std::string enabled = OutputControlGrid->Cells(ogcEnabled, ARow);
  std::string name = OutputControlGrid->Cells(ogcParameter, ARow);
  if (!k.Read || enabled != k.EnabledCell) {
    k.Enabled = TNumGrid::StringCheckedStatus(enabled);
    k.EnabledCell = std::move(enabled);
  }
  if (!k.Read || name != k.NameCell) {
    k.Name = Trim(name);
    k.NameCell = std::move(name);
  }
  k.Read = true;
  return k.Enabled;
}

int32_t TAPIInterfaceCompForm::OutputIndex(TOutputRowKept& Row,
                                           const TOutputParameterArray& Array) {
  int32_t& i = Row.Index;
  if (i >= 0 && i < Array.Length() &&
      (Array[i].S_name == Row.Name || zol::SameTextAscii(Array[i].S_name, Row.Name)))
    return i;
  i = Array.GetOutputParameterArrayIndex(Row.Name);
  return i;
}

bool TAPIInterfaceCompForm::CaptureOutputs(bool WriteLine) {
  TCalcContext* m = OwningModelForm;
  const int32_t rows = OutputControlGrid->RowCount();
  // What the value cells read as, kept beside them for the host: the value
  // of a cell written here is the number its text reads as, rounded from the
  // value without reading the text; any other cell is read from its text.
  // The texts themselves are written when someone reads or writes the value
  // column (a table, a file line, the window): a host's point formats none.
  // Texts still waiting from the point before stay waiting where this one
  // writes no new text.
  if (!FTextsPending || static_cast<int32_t>(FPendingTexts.size()) != rows)
    FPendingTexts.assign(static_cast<size_t>(rows), TPendingText{});
  FOutputValues.assign(static_cast<size_t>(rows), NAN);
  FOutputUnrounded.assign(static_cast<size_t>(rows), 0);
  FUnwrittenRows.clear();
  // A host's points find the rows as the point before read them.
  const bool rowsCurrent = OutputRowsCurrent();
  FOutputRowsRead.Valid = false;
  for (int32_t r = OutputControlGrid->FixedRows(); r < rows; ++r) {
    TPendingText& p = FPendingTexts[static_cast<size_t>(r)];
    TOutputRowKept* k = nullptr;
    if (rowsCurrent) {
      k = &FOutputRows[static_cast<size_t>(r)];
      if (!k->Enabled) {
        p = {true, true, 0};
        continue;
      }
    } else if (!ReadOutputRow(r, k)) {
      p = {true, true, 0};
      continue;
    }
    // A point that was not solved leaves every output empty: a host must
    // not read the last point's figures as this one's.
    if (m && !m->PointSolved) {
      p = {true, true, 0};
      continue;
    }
    const int32_t i = m ? OutputIndex(*k, m->OutputParameterArray) : -1;
    if (i < 0) {
      FUnwrittenRows.push_back(r);
      continue;
    }
    const double value = m->OutputParameterArray[i].Value;
    p = {true, false, value};
    FOutputValues[static_cast<size_t>(r)] = value;
    FOutputUnrounded[static_cast<size_t>(r)] = 1;
  }
  // Nothing wrote a cell while they were read (the value column's texts
  // wait until after this).
  FOutputRowsRead.Version = OutputControlGrid->CellsVersionHeld();
  FOutputRowsRead.FixedRows = OutputControlGrid->FixedRows();
  FOutputRowsRead.Valid = static_cast<int32_t>(FOutputRows.size()) == rows;
  FOutputValuesSet = false;
  FTextsPending = true;
  OutputControlGrid->DeferColumnTexts(ogcValue, [this] { WritePendingOutputTexts(); });
  // A cell left as it was reads as its text (when waiting, as the text it
  // will get); reading a text writes the waiting ones first.
  for (int32_t r : FUnwrittenRows) {
    const TPendingText& p = FPendingTexts[static_cast<size_t>(r)];
    double v = 0;
    if (FTextsPending && p.Set)
      v = p.Empty ? NAN : RoundAsText(p.Value, OutputDigits, FileFormat());
    else if (!TryStrToFloat(Trim(OutputControlGrid->Cells(ogcValue, r)), v, FileFormat()))
      v = NAN;
    FOutputValues[static_cast<size_t>(r)] = v;
  }
  if (!FTextsPending) FOutputValuesVersion = OutputControlGrid->CellsVersion();
  FOutputValuesSet = true;
  if (!WriteLine || !WriteToFileCheckFld->Checked()) return true;
  // Model time is accumulated step by step, so an output time lands a few
  // ulps off the whole multiple of the interval: the nearest whole number
  // decides, not the fractional part.
  double interval = NAN;
  if (m) interval = m->OptionValues().dtoutput;
  const double q = m ? m->TransTime / interval : NAN;
  if (!std::isnan(q) && !(std::fabs(q - std::round(q)) < 1e-6)) return true;
  return WriteOutputLine(EnabledRowsLine(ogcValue));
}

// ---- protocol ----------------------------------------------------------------------------------

bool TAPIInterfaceCompForm::CalcStart(TCalcMode CalcMode) {
  RunEndTime = NAN;
  if (!Active()) return true;
  Separator = "\t";
  FSeriesLoadFailed = false;
  if (CalcMode > cmInit) {
    if (WriteToFileCheckFld->Checked()) {
      if (!OpenOutputFile(false)) return false;
      if (!WriteOutputLine(EnabledRowsLine(ogcParameter)) ||
          !WriteOutputLine(EnabledRowsLine(ogcUnit)))
        return false;
    }
    // A series cut short by a bad line must not run as if it were whole; a
    // host's run of a series case takes nothing in place of what the file
    // should have said.
    if (InputFromFileCheckFld->Checked() &&
        !LoadSeriesFromFile(OpenedByHost && FocusedSeriesCase())) {
      FSeriesLoadFailed = true;
      return false;
    }
  }
  return TManualCaseCtrlForm::CalcStart(CalcMode);
}

bool TAPIInterfaceCompForm::CalcNewStateEnd(TCalcMode CalcMode) {
  if (!Active()) return true;
  if (!TManualCaseCtrlForm::CalcNewStateEnd(CalcMode)) return false;
  return CaptureOutputs();
}

bool TAPIInterfaceCompForm::CalcFinish(TCalcMode CalcMode) {
  const TCaseType t = CaseType();
  if (CalcMode != cmDesign) return true;
  if (!Active()) return true;
  // A design point in an off-design case is that case's starting point, not
  // one of its points: no file line, but a host reading the outputs after it
  // reads its values (the output array is complete only after the design
  // point's last pass).
  if (t != ctpDesign && t != ctpDesSeries) return CaptureOutputs(false);
  if (!TManualCaseCtrlForm::CalcFinish(CalcMode)) return false;
  return CaptureOutputs();
}

bool TAPIInterfaceCompForm::CalcFinally(TCalcMode CalcMode) {
  if (OwningModelForm) RunEndTime = OwningModelForm->TransTime;
  if (!Active()) return true;
  if (WriteToFileCheckFld->Checked()) CloseOutputFile();
  return TManualCaseCtrlForm::CalcFinally(CalcMode);
}

void TAPIInterfaceCompForm::AfterLoad() {
  TManualCaseCtrlForm::AfterLoad();
  // A model with a host interface writes no case tables unless the user
  // switches them on again.
  if (OwningModelForm && OwningModelForm->OutpOptions)
    OwningModelForm->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(false);
}

void TAPIInterfaceCompForm::InitializeControlStates() {
  TManualCaseCtrlForm::InitializeControlStates();
  if (!OwningModelForm) return;
  OwningModelForm->FillOutputNames(OutputNameComboBox->Items());
  for (int32_t r = OutputControlGrid->FixedRows(); r < OutputControlGrid->RowCount(); ++r)
    UpdateOutputRow(r);
}

void TAPIInterfaceCompForm::CancelbtnClick(TObject* Sender) {
  TManualCaseCtrlForm::CancelbtnClick(Sender);
  OutputNameComboBox->Items()->Clear();
}

void TAPIInterfaceCompForm::ChooseParameter(int32_t ARow, const std::string& Title) {
  TManualCaseCtrlForm::ChooseParameter(ARow, Title);
  if (ARow < 1 || ARow > CaseCtrlParCount()) return;
  std::string id = InputControlGrid->Cells(igcInputName, ARow);
  if (OwningModelForm)
    if (TZOLcompform* f = OwningModelForm->FindZOLcompform(CtrlCompName(ARow)))
      id += "_" + f->ID->Text();
  InputControlGrid->SetCells(igcParameterID, ARow, id);
}
