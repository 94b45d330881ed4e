// The About box: the program's name and version, shown modally by the host
// function About and read (without being shown) by ProgramInfo.
#pragma once

#include <string>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TAboutBox : public TForm {
public:
  ZOL_CLASS(TAboutBox)
  explicit TAboutBox(TComponent* AOwner);

  TLabel* ProductName = nullptr;      // the program title, "ZOL"
  TLabel* FileVersionTitle = nullptr; // "File Version"
  TLabel* FileVersion = nullptr;      // "12.0.0.10"
  TLabel* ProductVersion = nullptr;   // "12.0"
  TButton* OKButton = nullptr;
  TButton* HelpBtn = nullptr;

  static constexpr int32_t AboutHelpContext = 302000;
};
