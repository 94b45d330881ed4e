// A text file that a component writes during a calculation, point by point.
//
// The components close their file at the end of every run, also a failed
// one, so that what a series wrote is on disk whatever happened. A host that
// steps a transient ends every step as a run of its own; the next step's
// point then finds the file closed and reopens it for appending. Errors are
// returned as a message naming the file, never raised.
//
// The file is opened without blocking: a FIFO that nobody reads fails to
// open (Error() says so) instead of holding the run, and a reader that
// stops reading fails the write that would wait for it.
#pragma once

#include <string>

class TTextOutputFile {
public:
  ~TTextOutputFile() { Close(); }
  // Opens FileName anew (replacing its content) or for appending; False
  // with Error() set when it cannot be opened.
  bool Open(const std::string& FileName, bool Append);
  // Writes Text, and CR LF after it when EndLine; reopens the file last
  // opened for appending when it was closed since. False with Error() set
  // (and the file closed) after an error.
  bool Write(const std::string& Text, bool EndLine);
  void Close();
  bool IsOpen() const { return FFd >= 0; }
  // The file last opened (empty before the first Open).
  const std::string& FileName() const { return FFileName; }
  // The message of the last error: "Cannot open output file " or "Cannot
  // write to output file " and the file name (with the reason for a pipe
  // that has no reader).
  const std::string& Error() const { return FError; }

private:
  int FFd = -1;
  std::string FFileName;
  std::string FError;
};
