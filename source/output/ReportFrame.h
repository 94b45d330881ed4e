// The report editor's text: the lines of the operating-point reports and the
// model's error log, in 80-column lines. Reports append field after field:
// two fields of 40 characters share a line, a third starts the next one.
// The editor's screen (caret, find, print, file dialogs) is not here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/StringList.h"

inline constexpr int32_t ReportLineWidth = 80;

class TReportFrame {
public:
  // The editor's lines.
  TStringList Lines;
  // Set by a report when the editor held fewer than 2 lines before it wrote.
  bool GotoTopWhenReady = false;
  // The text differs from the file it belongs to.
  bool Modified = false;
  // The caret line: 0 at the top, the line count at the end.
  int32_t CaretLine = 0;

  const std::string& FileName() const { return FFileName; }
  // Keeps the name; the caption names the file without its folder.
  void SetFileName(const std::string& FileName);
  const std::string& Caption() const { return FCaption; }

  // Appends S to the last line (an empty editor first gets one empty line);
  // a new line is started first when the last line would grow beyond 80.
  void AddStringToOPreport(const std::string& Sreport);
  // One field: Format("%-14s=%15s %-9s", name, value, unit).
  void AddFieldToOPreport(const std::string& Sname, const std::string& Svalue,
                          const std::string& Sunit);
  void Clear();
  void GoBackToTop() { CaretLine = 0; }
  void GoToEnd() { CaretLine = Lines.Count(); }
  // Writes the text to FileName (through a temporary file, so a failure
  // leaves an existing file as it was); the name becomes the editor's.
  void SaveToFile(const std::string& FileName);

private:
  std::string FFileName = "Untitled";
  std::string FCaption;
};
