#include "source/framework/TextOutputFile.h"

bool TTextOutputFile::Open(const std::string& FileName, bool Append) {
  Close();
  FFileName = FileName;
  FError.clear();
  FFile.open(FFileName, std::ios::binary | (Append ? std::ios::app : std::ios::trunc));
  if (FFile.is_open()) return true;
  FFile.clear();
  FError = "Cannot open output file " + FFileName;
  return false;
}

bool TTextOutputFile::Write(const std::string& Text, bool EndLine) {
  if (!FFile.is_open()) {
    if (FFileName.empty()) {
      FError = "Cannot write to output file: no file was opened";
      return false;
    }
    if (!Open(FFileName, true)) return false;
  }
  FFile << Text;
  if (EndLine) FFile << "\r\n";
  FFile.flush();
  if (FFile.good()) return true;
  FError = "Cannot write to output file " + FFileName;
  Close();
  return false;
}

void TTextOutputFile::Close() {
  if (FFile.is_open()) FFile.close();
  FFile.clear();
}
