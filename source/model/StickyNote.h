// The sticky note: a diagram block without links that shows a coloured text
// note on the model diagram, with an optional one-line header. It takes part
// in no calculation, posts no output and writes no report lines.
//
// The block's look is laid out from the form: its size in 70-pixel units (a
// size button, or the custom X by Y), the note label (tag 9999) below a
// 16-pixel header band, the header label (tag 9998) showing the component
// name, the user name of the environment options or a custom string. The
// chosen size, colour and font are kept in hidden stored fields ("__NONE__"
// or -1 while nothing has been stored, so that older projects keep the
// defaults). The font text keeps the names as stored (for instance
// "Segoe Print,8,B,0,clNavy,0"); drawing resolves them through fontconfig.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "source/framework/ZOLmodelcompform.h"
#include "vcl/FormBuilder.h"

class TStickyNoteForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TStickyNoteForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TStickyNoteForm(TComponent* AOwner);
  ~TStickyNoteForm() override;

  // One size unit of the note, in pixels.
  static constexpr int32_t UnitPixels = 70;
  // Height of the header band above the note.
  static constexpr int32_t HeaderBand = 16;
  static constexpr int32_t NoteLabelTag = 9999;
  static constexpr int32_t HeaderLabelTag = 9998;
  static constexpr const char* DefaultFontString = "Segoe Print,8,B,0,clNavy,0";
  static constexpr const char* NoneStored = "__NONE__";

  // ---- form controls
  TTabSheet* tsNoteFormat = nullptr;      // "Note Format"
  TRadioGroup* NoteSizeButtons = nullptr; // "1x1" ... "YX"
  TGroupBox* NotePropsGBox = nullptr;     // "Note properties"
  TEdit* btnSelectFont = nullptr;         // the font's name, in the font
  TButton* btnSelectFontLeft = nullptr;   // both buttons open the font dialog
  TButton* btnSelectFontRight = nullptr;
  TZOLColorBox* BackColour = nullptr; // the note's background
  TGroupBox* PreviewGBox = nullptr;   // "Preview"
  TPanel* GrabBandPanel = nullptr;    // the header band of the preview
  TPanel* NotePanel = nullptr;        // the note of the preview
  TMemo* PreviewLabelTextMemo = nullptr;
  TTabSheet* AboutTSheet = nullptr; // "About"
  TMemo* AboutMemo = nullptr;

  // ---- input fields, made from Inputs
  TLabel* CustomSizeLabel = nullptr;
  TNumFld* XNumFld = nullptr;
  TNumFld* YNumFld = nullptr;
  TGroupBox* HeaderGBox = nullptr;
  TRadioGrpFld* HeaderRadioGrpFld = nullptr;
  TStringFld* CustomNoteHedaerStringFld = nullptr;
  TNumFld* StoredButtonNrNumFld = nullptr;
  TStringFld* StoredFontStringFld = nullptr;
  TStringFld* BackGroundColorStringFld = nullptr;

  // ---- virtual operations added
  // Lays out the preview of the "Note Format" tab.
  virtual void SetPreviewLabel();

  // ---- overrides
  void InitializeControlStates() override;
  // Lays out the block on the diagram.
  void SetDescrLabelCaption() override;
  void AfterLoad() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;

  // ---- form events
  void FormCreate(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void HeaderRadioGrpFldClick(TObject* Sender);
  void CustomNoteHedaerStringFldChange(TObject* Sender);
  void BackColourChange(TObject* Sender);
  void tsNoteFormatShow(TObject* Sender);
  void YNumFldChange(TObject* Sender);
  void NoteSizeButtonsClick(TObject* Sender);
  void RemarksExit(TObject* Sender);
  void btnSelectFontRightButtonClick(TObject* Sender);

  // ---- queries
  // The note size in units (width, height) from the size button.
  void GetNoteSizeUnits(int32_t& Height, int32_t& Width);
  // The header text for the header option.
  std::string HeaderText();
  TFont* ReqFont() const { return fReqFont.get(); }
  TLabel* ComponentLabel() const { return fComponentLabel; }
  TLabel* ComponentHeaderLabel() const { return fComponentHeaderLabel; }

private:
  void SetReqFont(const TFont* Font);
  void Refresh();
  TLabel* fComponentLabel = nullptr;
  TLabel* fComponentHeaderLabel = nullptr;
  std::unique_ptr<TFont> fReqFont;
  std::string TempFontString;
  std::string TempBackGroundColorString;
  int32_t TempActiveButton = 0;
  int32_t SFWidth = -1;
  int32_t SFHeight = -1;
};
