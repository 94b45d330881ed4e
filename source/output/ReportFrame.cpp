#include "source/output/ReportFrame.h"

#include "platform/Files.h"
#include "platform/SysUtils.h"

void TReportFrame::SetFileName(const std::string& FileName) {
  FFileName = FileName;
  FCaption = Format("%s - %s", {ExtractFileName(FileName), "ZOL Global Report Editor"});
}

void TReportFrame::AddStringToOPreport(const std::string& Sreport) {
  if (Lines.Count() == 0) Lines.Add("");
  std::string last = Lines[Lines.Count() - 1];
  // Columns are characters, not bytes: unit texts hold "²" and "°".
  if (static_cast<int32_t>(Utf8Length(last) + Utf8Length(Sreport)) > ReportLineWidth) {
    Lines.Add(Sreport);
  } else {
    Lines.SetStrings(Lines.Count() - 1, last + Sreport);
  }
  Modified = true;
}

void TReportFrame::AddFieldToOPreport(const std::string& Sname, const std::string& Svalue,
                                      const std::string& Sunit) {
  AddStringToOPreport(Format("%-14s=%15s %-9s", {Sname, Svalue, Sunit}));
}

void TReportFrame::Clear() {
  Lines.Clear();
  CaretLine = 0;
  Modified = false;
}

void TReportFrame::SaveToFile(const std::string& FileName) {
  WriteFileAtomically(FileName, Lines.Text());
  SetFileName(FileName);
  Modified = false;
}
