// The main window: the owner of every model window. Inside the library it is
// never shown; it opens project files into model windows (the reading,
// deciphering, checking and focusing are the project layer's,
// source/model/Project.h; the progress box, cursor and window placement are
// this window's), creates the windows of new projects, compares program
// versions and writes the session audit file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"

class TModelform;
class TProgressBox;

class TMainFrm : public TForm {
public:
  ZOL_CLASS(TMainFrm)
  explicit TMainFrm(TComponent* AOwner);

  // The progress box of project loading, shared by all loads.
  TProgressBox* ProgressBox = nullptr;
  // The session audit file; empty: no auditing.
  std::string SessionFileName;
  // The last legacy model read broke off: its window holds a partial model.
  bool LastLegacyReadIncomplete = false;

  // Opens a project file into a new model window; nullptr when no window
  // remains (cancelled, unreadable, or not a project document).
  TModelform* OpenProject(const std::string& Filename, bool DoShow, bool DoShowProgress);
  // True when the project document was read. IsXML tells whether the file is
  // a project document; AModelForm becomes nullptr when the window was freed
  // (Cancel, failed decipherment, a file refused or no well-formed document).
  bool ReadProjectFromXMLFile(const std::string& Filename, bool& Aborted, bool& IsXML,
                              TModelform*& AModelForm, bool DoShow, bool DoShowProgress);
  // Model files of the older binary format (shell/LegacyModelReader.cpp):
  // True when the whole file was read into AModelForm, which then holds a new
  // project document of it. A refused file or Cancel frees the window
  // (AModelForm nullptr); a file that breaks off keeps what was read and sets
  // LastLegacyReadIncomplete.
  bool ReadModelFromFileStream(const std::string& Filename, bool& Aborted, TModelform*& AModelForm,
                               bool DoShow);
  // The window of a new, empty project; nullptr when the required security
  // markings were not given.
  TModelform* NewProject();
  // -1, 0 or 1 as VerStr1 is older than, equal to or newer than VerStr2
  // ("ZOL " optional, up to four numbers separated by points, missing ones
  // 0; further parts are ignored). A part that is no number raises
  // EConvertError.
  static int16_t VersionCompare(const std::string& VerStr1, const std::string& VerStr2);
  bool DecryptProjectXML(const std::string& EncryptedProjectString, std::string& DecryptedString);
  // Appends "time, user - event" to the file; nothing without a file name.
  void WriteEventToSessionFile(const std::string& AFileName, const std::string& AnEvent);

private:
  // A model window owned by this window, set up and auditing into the
  // session file.
  TModelform* CreateModelForm();
};
