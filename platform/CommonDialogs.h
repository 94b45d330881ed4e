// The common dialogs as components: saving a file, printing, printer set-up,
// picking a colour and picking a font. None of them waits for a person: each
// goes through the dialog service (platform/Dialogs.h), which records it and
// answers it with what a test or host queued, else with its default button.
// What a person would choose inside the dialog (the file type of a save
// dialog, a colour, a font) is queued the same way; unqueued, the dialog
// returns the choice it opened with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"

class TCommonDialog : public TComponent {
public:
  ZOL_CLASS(TCommonDialog)
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  int32_t HelpContext = 0;
  // Shows the dialog; true when it was answered with OK.
  virtual bool Execute() = 0;
};

class TSaveDialog : public TCommonDialog {
public:
  ZOL_CLASS(TSaveDialog)
  explicit TSaveDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  std::string Title;
  std::string FileName;
  // "Description|pattern|Description|pattern..."
  std::string Filter;
  // 1-based: the file type chosen; the dialog opens on it.
  int32_t FilterIndex = 1;
  std::string DefaultExt;
  bool OverwritePrompt = false;
  // The file type the last Execute opened on.
  int32_t ShownFilterIndex = 0;
  // The queued file name answers it (an empty one cancels, as does none);
  // a queued file type becomes FilterIndex.
  bool Execute() override;
};

class TPrintDialog : public TCommonDialog {
public:
  ZOL_CLASS(TPrintDialog)
  explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  // A modal answer (OK by default).
  bool Execute() override;
};

class TPrinterSetupDialog : public TCommonDialog {
public:
  ZOL_CLASS(TPrinterSetupDialog)
  explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
};

class TColorDialog : public TCommonDialog {
public:
  ZOL_CLASS(TColorDialog)
  explicit TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TColor Color = clBlack;
  // A modal answer; with OK a queued colour becomes Color.
  bool Execute() override;
};

class TFontDialog : public TCommonDialog {
public:
  ZOL_CLASS(TFontDialog)
  explicit TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TFont* Font() { return &FFont; }
  void SetFont(TFont* f) { FFont.Assign(f); }
  // A modal answer; with OK a queued font name and size become the font's.
  bool Execute() override;

private:
  TFont FFont;
};

namespace zol {
// What the next dialogs of these kinds choose, first come first served.
void QueueFilterIndex(int32_t Index);
void QueueColor(TColor Color);
void QueueFont(const std::string& Name, int32_t Size);
void ClearDialogChoices();
} // namespace zol
