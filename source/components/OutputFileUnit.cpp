/*
 * Turns the rows of OutputGrid into lines of a separated text file while a calculation runs.
 * CalcStart reads the separator, lets OpenForRun decide whether the file may be replaced and
 * writes the header; CalcNewStateStart ends the line before, CalcAdditionalOutputEnd adds the
 * values of a converged point, and CalcFinish or CalcFinally closes the file. Text reaches the
 * file through WriteStringToFile, which keeps OutputFile_BOL, the flag that the next text starts a
 * line. FRunOpened tells whether this run has a file at all, and CloseFile takes the stamp by
 * which a later OpenForRun knows the file again.
 */
#include "source/components/OutputFileUnit.h"

#include <cmath>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumGrid.h"
#include "vcl/QZUTIL32.h"

ZOL_REGISTER_CLASS(TOutputFileForm, TZOLmodelcompform)

namespace {

// Numbers in the file are written with "." whatever the locale.
const TFormatSettings& FileFormat() {
  static const TFormatSettings settings{};
  return settings;
}

// A time within this of an output time counts as that output time.
constexpr double OutputTimeTolerance = 0.0001;

void MakeOutputTabSheet(TFieldForm& Form) {
  auto& f = static_cast<TOutputFileForm&>(Form);
  f.OutputTabSheet = new TTabSheet(&f);
  f.OutputTabSheet->SetName("OutputTabSheet");
  f.OutputTabSheet->SetPageControl(f.PageControl1);
  f.OutputTabSheet->SetCaption("Output");
}

// Needs OutputTabSheet to exist, since both the grid and the name chooser take it as their parent.
// The grid starts with one data row below its fixed rows, and its index column is the only one
// that does not hold strings.
void MakeOutputGrid(TFieldForm& Form) {
  auto& f = static_cast<TOutputFileForm&>(Form);
  TNumGrid* g = f.OutputGrid = new TNumGrid(&f);
  g->SetName("OutputGrid");
  g->SetParent(f.OutputTabSheet);
  g->SetBounds(8, 40, 560, 200);
  g->SetTitleLineCount(2);
  g->SetColCount(5);
  g->SetRowCount(g->FixedRows() + 1);
  const char* titles[] = {"#", "Custom parameter\r\nname", "ZOL parameter", "Value", "Unit"};
  for (int32_t c = 0; c < 5; ++c) {
    TNumColumn* col = g->Columns()->Items(c);
    col->Title()->SetCaption(titles[c]);
    col->SetStringCol(c != ofcIndex);
  }
  g->Columns()->Items(ofcIndex)->SetDataType(dtInteger);
  g->InitCells();
  f.OutputNameComboBox = new TComboBox(&f);
  f.OutputNameComboBox->SetName("OutputNameComboBox");
  f.OutputNameComboBox->SetParent(f.OutputTabSheet);
  f.OutputNameComboBox->SetSorted(true);
  f.OutputNameComboBox->SetVisible(false);
}

} // namespace

// The tab sheet entry stands before the grid entry because MakeOutputGrid uses the sheet. The
// order of the unit placement items counts too: WriteHeader takes index 0 as appending the unit to
// the name.
const TInputDecl TOutputFileForm::Inputs[] = {
    {.ID = "OutputTabSheet", .Kind = ikCustom, .Make = MakeOutputTabSheet},
    {.ID = "OutputGrid", .Kind = ikCustom, .Make = MakeOutputGrid},
    {ZOL_INPUT(TOutputFileForm, OutputFileStrFld), .Label = "Output file", .Parent = "General",
     .Text = "output.txt", .Bounds = {8, 120, 300, 21}},
    {ZOL_INPUT(TOutputFileForm, BrowseButton), .Label = "Browse", .Parent = "General",
     .Bounds = {316, 120, 60, 21}},
    {ZOL_INPUT(TOutputFileForm, SepStringFld), .Label = "Separator",
     .Hint = "# followed by decimal ASCII number\r\ne.g. #9 = Tab, #32 = Space",
     .Parent = "General", .Text = "#9", .Bounds = {8, 160, 60, 21}},
    {ZOL_INPUT(TOutputFileForm, ToggleUnitStrCheckBox), .Label = "Include unit string",
     .Parent = "General", .Bounds = {8, 190, 200, 17}},
    {ZOL_INPUT(TOutputFileForm, UnitStrPlacementRadioGroup), .Label = "Unit string placement",
     .Parent = "General", .Items = "Append to parameter\nOn separate line",
     .Bounds = {8, 212, 200, 60}},
    {ZOL_INPUT(TOutputFileForm, OnOutputIntervalCheckFld), .Label = "Output on output interval",
     .Parent = "General", .Checked = true, .Bounds = {8, 280, 200, 17}},
};
ZOL_DECLARED_INPUTS_OF(TOutputFileForm)

TOutputFileForm::TOutputFileForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetCaption("Generic Output File Component");
  CompName->SetText("Custom Output File");
  ID->SetText("of");
  ModelOpt->SetCaption("Output File Header Options");
  // The items must stay in the order of TOutputFileHeader, because ItemIndex is compared directly
  // with its values.
  for (const char* item :
       {"None", "Custom parameters", "ZOL parameters", "Custom + Timestep", "ZOL + Timestep"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(ofhNone);
  // Makes the controls that the rest of the constructor uses, so RenumberRows and the handlers
  // below must come after it.
  BuildInputs(DeclaredInputs());
  Design->SetTabVisible(false);
  RemarksTSheet->SetTabVisible(false);
  if (Onamesgbox) Onamesgbox->SetVisible(false);
  RenumberRows();

  ModelOpt->OnClick = [this](TObject*) { InitializeControlStates(); };
  ToggleUnitStrCheckBox->OnClick = [this](TObject*) { InitializeControlStates(); };
  BrowseButton->OnClick = [this](TObject*) { Browse(); };
  OutputNameComboBox->OnChange = [this](TObject*) {
    ChooseOutputName(OutputGrid->Row(), OutputNameComboBox->Text());
  };
  OutputNameComboBox->OnExit = [this](TObject*) { OutputNameComboBox->SetVisible(false); };
  OutputGrid->OnCellChange = [this](TObject*, int32_t c, int32_t r, int32_t, int32_t) {
    // Hidden first, so that moving to a cell outside the parameter column, or to a title row,
    // leaves no chooser on screen.
    OutputNameComboBox->SetVisible(false);
    if (c != ofcParameter || r < OutputGrid->FixedRows()) return;
    const TRect rect = OutputGrid->CellRect(c, r);
    OutputNameComboBox->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    OutputNameComboBox->SetText(OutputGrid->Cells(c, r));
    OutputNameComboBox->SetVisible(true);
  };
}

// ---- form ---------------------------------------------------------------------------------

void TOutputFileForm::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  // No selection (index -1) counts as no header, just like ofhNone. The unit placement matters
  // only when there is a header and it includes units, hence the double condition below.
  const bool header = ModelOpt->ItemIndex() > ofhNone;
  ToggleUnitStrCheckBox->SetEnabled(header);
  UnitStrPlacementRadioGroup->SetEnabled(header && ToggleUnitStrCheckBox->Checked());
  if (OwningModelForm)
    OwningModelForm->OutputParameterArray.FillOutpParComboBoxFld(OutputNameComboBox);
  RenumberRows();
}

void TOutputFileForm::AfterLoad() {
  TZOLmodelcompform::AfterLoad();
  TakeModelPath();
}

void TOutputFileForm::TakeModelPath() {
  if (!OwningModelForm) return;
  const std::string project = OwningModelForm->ProjectFileName;
  // An unnamed project has no folder to offer, so ModelPath then keeps the value it had.
  if (!project.empty() && project != "Untitled") ModelPath = ExtractFilePath(project);
}

void TOutputFileForm::RenumberRows() {
  for (int32_t r = OutputGrid->FixedRows(); r < OutputGrid->RowCount(); ++r)
    OutputGrid->SetCells(ofcIndex, r, std::to_string(r - OutputGrid->FixedRows() + 1));
}

std::string TOutputFileForm::SetPathName(const std::string& NewFileName) {
  OutputFileName = NewFileName;
  TakeModelPath();
  return RemoveBasePath(ModelPath, NewFileName);
}

std::string TOutputFileForm::FullFileName() {
  // The folder is taken anew at each call, so a project saved elsewhere in the meantime moves a
  // relative output name with it. Without any project folder the name is returned as typed.
  TakeModelPath();
  const std::string name = Trim(OutputFileStrFld->Text());
  return ModelPath.empty() ? name : AddBasePath(IncludeTrailingPathDelimiter(ModelPath), name);
}

bool TOutputFileForm::Browse() {
  std::string name = FullFileName();
  if (!zol::ExecuteFileDialog(zol::dkSaveFile, "", "All files|*.*", name)) return false;
  // The dialog has put the chosen name into name; a cancelled dialog returns above and leaves the
  // field as it was.
  OutputFileStrFld->SetText(SetPathName(name));
  return true;
}

int32_t TOutputFileForm::EntryIndex(const std::string& Name) const {
  if (!OwningModelForm) return -1;
  const TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
  const int32_t i = a.GetOutputParameterArrayIndex(Name);
  // The lookup result is checked against the exact name, so "fn" does not pass for an entry "FN".
  // Without a model the result is -1 as well, which is why callers may use OwningModelForm
  // unchecked once the index is 0 or more.
  return i >= 0 && a[i].S_name == Name ? i : -1;
}

void TOutputFileForm::NotFound(const std::string& Name) {
  CompMessageDlg("Current output parameter " + Name + " NOT found in" + "\r\n" +
                     "actual parameter array. Remedy: Run Design" + "\r\n" +
                     "Point calculation, and then redefine the" + "\r\n" +
                     "output parameters, or add the missing parameter on" + "\r\n" +
                     "the output tab sheet of the specific component",
                 mtError, TMsgDlgButtons{mbOK}, 0);
}

bool TOutputFileForm::SetValueAndUnitString() {
  // Stops at the first unknown name; the rows above it have already received their new values and
  // units.
  for (int32_t r = OutputGrid->FixedRows(); r < OutputGrid->RowCount(); ++r) {
    const std::string name = OutputGrid->Cells(ofcParameter, r);
    const int32_t i = EntryIndex(name);
    if (i < 0) {
      NotFound(name);
      return false;
    }
    const TOutputParameter& e = OwningModelForm->OutputParameterArray[i];
    OutputGrid->SetCells(ofcValue, r, FloatToStr(e.Value, FileFormat()));
    OutputGrid->SetCells(ofcUnit, r, e.S_unit);
  }
  return true;
}

void TOutputFileForm::ChooseOutputName(int32_t ARow, const std::string& Name) {
  if (ARow < OutputGrid->FixedRows() || ARow >= OutputGrid->RowCount()) return;
  OutputGrid->SetCells(ofcParameter, ARow, Name);
  // Only a blank custom name is filled in, so a name that the user typed survives a change of
  // parameter.
  if (Trim(OutputGrid->Cells(ofcCustomName, ARow)).empty())
    OutputGrid->SetCells(ofcCustomName, ARow, Name);
  const int32_t i = EntryIndex(Name);
  if (i < 0) return;
  const TOutputParameter& e = OwningModelForm->OutputParameterArray[i];
  OutputGrid->SetCells(ofcValue, ARow, FloatToStr(e.Value, FileFormat()));
  OutputGrid->SetCells(ofcUnit, ARow, e.S_unit);
}

// ---- file ---------------------------------------------------------------------------------

std::string TOutputFileForm::SeparatorOf(const std::string& Field) {
  // An empty field gives a tab, and text without a leading # is used literally, also when it is
  // longer than one character. With #, the number is a character code: "#32" gives a space, while
  // "#", "#abc" and "#300" are no valid codes and fall back to 9, the tab.
  if (Field.empty()) return "\t";
  if (Field[0] != '#') return Field;
  int32_t code = 0;
  if (!TryStrToInt(Trim(Field.substr(1, 9)), code) || code < 0 || code > 255) code = 9;
  return std::string(1, static_cast<char>(code));
}

bool TOutputFileForm::WriteStringToFile(const std::string& S, bool CRet) {
  if (!FFile.IsOpen()) {
    // A run that has no file, because it was refused or failed earlier, drops its text and reports
    // success, so callers need no check of their own.
    if (!FRunOpened) return true;
    // A host stepping a transient ends every step as a run of its own.
    if (!FFile.Open(FFile.FileName(), true)) {
      // Clearing the flag makes later writes of this run return quietly instead of trying again
      // and repeating the message.
      FRunOpened = false;
      CompMessageDlg(FFile.Error(), mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // Appending changes size and time, so the file needs a new record at the next close. With the
    // old one, the next run would take the file for a foreign one and refuse it.
    FUnrecorded = FRunRegular;
  }
  if (!FFile.Write(S, CRet)) {
    FRunOpened = false;
    CompMessageDlg(FFile.Error(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // Text written without a line end leaves the line open, even when the text is empty.
  OutputFile_BOL = CRet;
  return true;
}

// Leaves its last line open for CalcStart to end. For example, with separator ";" and rows FN in
// kN and T4 in K, appended units give "FN_kN;T4_K"; units on a separate line give "FN;T4" and then
// "kN;K".
bool TOutputFileForm::WriteHeader(TCalcMode CalcMode) {
  const int32_t opt = ModelOpt->ItemIndex();
  const bool timestep = opt == ofhCustomTimestep || opt == ofhZOLTimestep;
  const bool units = ToggleUnitStrCheckBox->Checked();
  const bool appendUnits = units && UnitStrPlacementRadioGroup->ItemIndex() == 0;
  const TUnitSystem us = OwningModelForm ? OwningModelForm->ModelUnitSystem() : usSI;
  const std::string firstUnit =
      ParTypeUnits[CalcMode == cmTransient ? ptTime : ptRatio][static_cast<int>(us)];
  if (timestep) {
    std::string s = CalcMode == cmTransient ? "Time" : "Point";
    if (appendUnits) s += "_" + firstUnit;
    if (!WriteStringToFile(s, false)) return false;
  }
  if (opt == ofhNone) return true;
  const int32_t nameCol =
      opt == ofhCustom || opt == ofhCustomTimestep ? ofcCustomName : ofcParameter;
  for (int32_t r = OutputGrid->FixedRows(); r < OutputGrid->RowCount(); ++r) {
    // The separator goes before a field, unless the field starts the line. This serves headers
    // with and without a leading time column alike.
    std::string s = OutputFile_BOL ? "" : SepString;
    s += OutputGrid->Cells(nameCol, r);
    if (appendUnits) s += "_" + OutputGrid->Cells(ofcUnit, r);
    if (!WriteStringToFile(s, false)) return false;
  }
  if (units && !appendUnits) {
    // Ending the line of names sets OutputFile_BOL again, so the first unit gets no separator in
    // front.
    if (!WriteStringToFile("", true)) return false;
    if (timestep && !WriteStringToFile(firstUnit, false)) return false;
    for (int32_t r = OutputGrid->FixedRows(); r < OutputGrid->RowCount(); ++r) {
      // Blanks inside a unit become underscores, since with a space as separator "lb ft" would
      // otherwise read as two columns.
      std::string unit = OutputGrid->Cells(ofcUnit, r);
      for (char& c : unit)
        if (c == ' ') c = '_';
      if (!WriteStringToFile((OutputFile_BOL ? "" : SepString) + unit, false)) return false;
    }
  }
  return true;
}

// ---- calculation --------------------------------------------------------------------------

namespace {

// The record of the written file in a component's field element (replacing
// an earlier one); none when Written names no file.
void WriteRecord(TXmlNode CompForm, const TOutputFileForm::TWrittenFile& Written) {
  if (TXmlNode old = CompForm.NodeByName("WrittenFile")) CompForm.NodeRemove(old);
  if (Written.Path.empty()) return;
  TXmlNode n = CompForm.NodeNew("WrittenFile");
  n.SetAttribute("Path", Written.Path);
  n.SetAttribute("Size", std::to_string(Written.Stamp.Size));
  n.SetAttribute("Time", std::to_string(Written.Stamp.Time));
}

} // namespace

bool TOutputFileForm::OpenForRun() {
  const std::string name = FullFileName();
  TFileStamp stamp;
  const TOutputPathKind kind = OutputPathKind(name, &stamp);
  // A file counts as this component's when full name, size and time all equal one of the two
  // records. The test for an empty name is needed because a blank record has an empty Path and
  // could match it. Names are compared as text, so another spelling of the same path does not
  // match.
  const bool ours =
      !name.empty() && ((FWritten.Path == name && FWritten.Stamp == stamp) ||
                        (FSessionWritten.Path == name && FSessionWritten.Stamp == stamp));
  std::string refusal;
  if (kind == opkRegular && !ours)
    refusal = " was not written by this output file component (or was changed since)";
  else if (kind == opkOther)
    refusal = " is not a regular file";
  if (!refusal.empty()) {
    CompMessageDlg("Output file " + name + refusal +
                       ":\r\nit is left as it is, and no output file is written",
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
    // True lets the calculation go on; FRunOpened is still false, so nothing gets written.
    return true;
  }
  if (!FFile.Open(name, false)) {
    // A FIFO that nobody reads: the run goes on without it.
    const bool stream = kind == opkStream;
    CompMessageDlg(stream ? FFile.Error() + ":\r\nno output file is written" : FFile.Error(),
                   stream ? mtWarning : mtError, TMsgDlgButtons{mbOK}, 0);
    return stream;
  }
  // FUnrecorded makes the next CloseFile take a stamp. Streams are left out, having no lasting
  // size and time to compare.
  FRunRegular = FUnrecorded = kind != opkStream;
  FRunOpened = OutputFile_Opened = true;
  return true;
}

void TOutputFileForm::CloseFile() {
  // The close comes before the stamp is read, so that the record describes the finished file.
  FFile.Close();
  // Recorded once after each opening (a write error closes the file too):
  // a change made by somebody else after the close is never taken over.
  if (!FUnrecorded) return;
  // Cleared at once, so the second of two closes, as from CalcFinish and then CalcFinally, records
  // nothing.
  FUnrecorded = false;
  TFileStamp stamp;
  const TOutputPathKind kind = OutputPathKind(FFile.FileName(), &stamp);
  // If something else now stands at the path, or nothing at all, the earlier records are kept.
  if (kind != opkRegular && kind != opkEmpty) return;
  FWritten = FSessionWritten = {FFile.FileName(), stamp};
  // Into the project document at once, beside the component's fields in the
  // focused configuration or case, so that it is saved with the project
  // whatever else changed, and read again with the component.
  if (TXmlNode field = GetNumFldXmlNode(OutputFileStrFld))
    if (TXmlNode compForm = field.Parent()) WriteRecord(compForm, FWritten);
}

void TOutputFileForm::CustomReadFromXML(TXmlNode Node) {
  TZOLmodelcompform::CustomReadFromXML(Node);
  // Reset before reading, so that a case without a record does not inherit that of the case shown
  // before. FSessionWritten is left alone, and a file written in this session is still recognised.
  FWritten = {};
  const TXmlNode n = Node ? Node.NodeByName("WrittenFile") : TXmlNode();
  if (!n) return;
  // A damaged record names no file: nothing is taken for this component's.
  TWrittenFile w{n.AttributeByName("Path"), {}};
  if (!w.Path.empty() && TryStrToInt64(n.AttributeByName("Size"), w.Stamp.Size) &&
      TryStrToInt64(n.AttributeByName("Time"), w.Stamp.Time) && w.Stamp.Size >= 0)
    FWritten = w;
}

void TOutputFileForm::CustomWriteToXML(TXmlNode Node) {
  TZOLmodelcompform::CustomWriteToXML(Node);
  if (Node) WriteRecord(Node, FWritten);
}

bool TOutputFileForm::CalcStart(TCalcMode CalcMode) {
  if (!TZOLmodelcompform::CalcStart(CalcMode)) return false;
  SepString = SeparatorOf(SepStringFld->Text());
  // A file still open from an earlier run is closed and recorded before the run flags are reset.
  // FRunOpened must be false from here on, or WriteStringToFile would reopen that earlier file for
  // appending.
  CloseFile();
  FRunOpened = FRunRegular = false;
  OutputFile_Opened = false;
  OutputFile_BOL = true;
  // These modes return before the file is opened, so whatever they try to write is dropped.
  if (CalcMode == cmNone || CalcMode == cmCheck || CalcMode == cmInit) return true;
  RenumberRows();
  if (!OpenForRun()) return false;
  if (!FRunOpened) return true;
  if (!WriteHeader(CalcMode)) return false;
  // Without a header nothing has been written and the flag is still true, so the file does not
  // begin with an empty line.
  if (!OutputFile_BOL) return WriteStringToFile("", true);
  return true;
}

bool TOutputFileForm::CalcNewStateStart(TCalcMode CalcMode) {
  if (!TZOLmodelcompform::CalcNewStateStart(CalcMode)) return false;
  // A point's line is ended here, when the next point starts, and not after its last value.
  // OutputFile_BOL outlives a close of the file, so this also works when the write has to reopen
  // it for appending.
  if (!OutputFile_BOL) return WriteStringToFile("", true);
  return true;
}

bool TOutputFileForm::CalcAdditionalOutputEnd(TCalcMode CalcMode, bool Converged) {
  if (!TZOLmodelcompform::CalcAdditionalOutputEnd(CalcMode, Converged)) return false;
  // Points that did not converge leave no line, and the run is not failed for them.
  if (!Converged || !FRunOpened || !OwningModelForm) return true;
  const double t = OwningModelForm->TransTime;
  if (CalcMode == cmTransient && OnOutputIntervalCheckFld->Checked()) {
    // A time a little short of an output time (model time is added up step
    // by step) counts as that output time; an interval of 0 or less writes
    // every point.
    const double interval = OwningModelForm->OptionValues().dtoutput;
    if (interval > 0) {
      // Example with an interval of 0.1: at t = 0.99995, x is 9.9995 and n is 10, so the
      // difference is negative and the point is written. At t = 1.05, x is 10.5 and n is 10, and
      // 0.5 is over the limit, so the point is skipped. The negated test also skips a time that is
      // not a number.
      const double x = t / interval;
      const double n = std::floor((t + OutputTimeTolerance) / interval);
      if (!(x - n <= 1e-6)) return true;
    }
  }
  const int32_t opt = ModelOpt->ItemIndex();
  if (opt == ofhCustomTimestep || opt == ofhZOLTimestep) {
    // The time brings its own separator, and below each value but the last does so too. With ";" a
    // time of 0.5 and values 1 and 2 give "0.5;1;2".
    if (!WriteStringToFile(FloatToStr(t, FileFormat()) + SepString, false)) return false;
  }
  const int32_t first = OutputGrid->FixedRows(), last = OutputGrid->RowCount() - 1;
  for (int32_t r = first; r <= last; ++r) {
    const std::string name = OutputGrid->Cells(ofcParameter, r);
    if (Trim(name).empty()) {
      CompMessageDlg(OutputFileNoParameterMsg, mtWarning, TMsgDlgButtons{mbOK}, 0);
      // Ends the line begun for this point, so that it is not left open when the calculation fails
      // here.
      WriteStringToFile("", true);
      return false;
    }
    const int32_t i = EntryIndex(name);
    if (i < 0) {
      NotFound(name);
      return false;
    }
    const TOutputParameter& e = OwningModelForm->OutputParameterArray[i];
    const std::string value = FloatToStr(e.Value, FileFormat());
    // The grid shows the same text that goes into the file.
    OutputGrid->SetCells(ofcValue, r, value);
    OutputGrid->SetCells(ofcUnit, r, e.S_unit);
    if (!WriteStringToFile(r < last ? value + SepString : value, false)) return false;
  }
  return true;
}

bool TOutputFileForm::CalcFinish(TCalcMode CalcMode) {
  if (!TZOLmodelcompform::CalcFinish(CalcMode)) return false;
  CloseFile();
  return true;
}

bool TOutputFileForm::CalcFinally(TCalcMode CalcMode) {
  // Closes before the inherited call and whatever that returns, which covers runs where CalcFinish
  // stopped early or was not reached.
  CloseFile();
  return TZOLmodelcompform::CalcFinally(CalcMode);
}
