/*
 * Lets the user edit a text note and draws it on its diagram block, with a preview in the form.
 * Edits on the format page update temporary values and the preview through Refresh, while the
 * block itself changes only in SetDescrLabelCaption, called after loading and on OK. Button
 * number, colour and font travel in hidden input fields: OKbtnClick fills them from the temporary
 * values and AfterLoad turns them back into control states. Preview and block take their size from
 * GetNoteSizeUnits and their header from HeaderText, so both follow the same rules.
 */
#include "source/model/StickyNote.h"

#include <cmath>

#include "platform/CommonDialogs.h"
#include "platform/Dialogs.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "vcl/StretchHandle.h"
#include "vcl/ZOLutils.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TStickyNoteForm, TZOLmodelcompform)

namespace {

using zolctl::Make;

// Index of the custom size button ("YX").
constexpr int32_t CustomSizeButton = 5;

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -1 stays -1. The cast
// is there only to call Value() through a const pointer.
int32_t RoundedUnits(const TNumFld* f) {
  return static_cast<int32_t>(std::lround(static_cast<double>(const_cast<TNumFld*>(f)->Value())));
}

} // namespace

// The Parent texts refer to controls by name: "tsNoteFormat" is created in the constructor before
// BuildInputs, and HeaderGBox stands ahead of the rows that name it. The order of the Items lines
// fixes the indices HeaderText switches on. The hidden rows carry the note's format, with -1 and
// "__NONE__" standing for nothing stored yet.
const TInputDecl TStickyNoteForm::Inputs[] = {
    {ZOL_INPUT(TStickyNoteForm, CustomSizeLabel), .Label = "Custon note size",
     .Parent = "tsNoteFormat"},
    {ZOL_INPUT(TStickyNoteForm, XNumFld), .Label = "x  X", .ParType = ptCount, .Default = 3,
     .Max = 100, .Parent = "tsNoteFormat"},
    {ZOL_INPUT(TStickyNoteForm, YNumFld), .Label = "                   Y", .ParType = ptCount,
     .Default = 3, .Max = 100, .Parent = "tsNoteFormat"},
    {ZOL_INPUT(TStickyNoteForm, HeaderGBox), .Label = "Header", .Parent = "tsNoteFormat"},
    {ZOL_INPUT(TStickyNoteForm, HeaderRadioGrpFld), .Label = "Option", .Parent = "HeaderGBox",
     .Items = "none\ncomponent name\nusername\ncustom string"},
    {ZOL_INPUT(TStickyNoteForm, CustomNoteHedaerStringFld), .Parent = "HeaderGBox",
     .Text = "Custom string..."},
    {ZOL_INPUT(TStickyNoteForm, StoredButtonNrNumFld), .Label = "Stored Button", .Default = -1,
     .Min = -1, .Max = 100, .Parent = "tsNoteFormat", .Hidden = true},
    {ZOL_INPUT(TStickyNoteForm, StoredFontStringFld), .Parent = "tsNoteFormat", .Hidden = true,
     .Text = "__NONE__"},
    {ZOL_INPUT(TStickyNoteForm, BackGroundColorStringFld), .Parent = "tsNoteFormat", .Hidden = true,
     .Text = "__NONE__"},
};
ZOL_DECLARED_INPUTS_OF(TStickyNoteForm)

ZOL_DECLARED_PROPERTY_TABLE(TStickyNoteForm, TZOLmodelcompform)

TStickyNoteForm::TStickyNoteForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetName("StickyNoteForm");
  SetCaption("Sticky Note");
  CompName->SetText("Sticky Note");
  // The pages and controls inherited from the base form that a note has no use for are hidden, not
  // removed, so base class code can still reach them. Each pointer is tested because it may be
  // null.
  if (General) General->SetTabVisible(false);
  if (Design) Design->SetTabVisible(false);
  if (OutpTSheet) OutpTSheet->SetTabVisible(false);
  if (ID) ID->SetVisible(false);
  if (IDlabel) IDlabel->SetVisible(false);
  if (Nr) Nr->SetVisible(false);
  if (UnitSelectLabel) UnitSelectLabel->SetVisible(false);
  if (CompUnitsCBoxFld) CompUnitsCBoxFld->SetVisible(false);
  RemarksTSheet->SetCaption("Note Text");
  Remarks->SetText("Sticky Note");

  tsNoteFormat = new TTabSheet(this);
  tsNoteFormat->SetName("tsNoteFormat");
  tsNoteFormat->SetPageControl(PageControl1);
  tsNoteFormat->SetCaption("Note Format");

  auto* sizeGBox = Make<TGroupBox>(this, tsNoteFormat, "NoteSizeGBox");
  sizeGBox->SetCaption("Note size");
  sizeGBox->SetBounds(8, 8, 260, 130);
  NoteSizeButtons = Make<TRadioGroup>(this, sizeGBox, "NoteSizeButtons");
  NoteSizeButtons->SetBounds(4, 16, 250, 108);
  NoteSizeButtons->SetColumns(3);
  // The captions read height by width, so "1x3" is one unit high and three wide. GetNoteSizeUnits
  // and the stored button number depend on this order; inserting a size in the middle would change
  // the meaning of saved notes.
  for (const char* c : {"1x1", "1x2", "1x3", "2x2", "2x3", "YX"})
    NoteSizeButtons->Items()->Add(c);

  NotePropsGBox = Make<TGroupBox>(this, tsNoteFormat, "NotePropsGBox");
  NotePropsGBox->SetCaption("Note properties");
  NotePropsGBox->SetBounds(8, 170, 260, 80);
  auto* fontLabel = Make<TLabel>(this, NotePropsGBox, "FontLabel");
  fontLabel->SetCaption("Font");
  fontLabel->SetBounds(8, 20, 40, 13);
  btnSelectFont = Make<TEdit>(this, NotePropsGBox, "btnSelectFont");
  btnSelectFont->SetBounds(50, 16, 150, 21);
  btnSelectFont->SetReadOnly(true);
  btnSelectFontLeft = Make<TButton>(this, NotePropsGBox, "btnSelectFontLeft");
  btnSelectFontLeft->SetBounds(202, 16, 21, 21);
  btnSelectFontLeft->SetCaption("...");
  btnSelectFontRight = Make<TButton>(this, NotePropsGBox, "btnSelectFontRight");
  btnSelectFontRight->SetBounds(225, 16, 21, 21);
  btnSelectFontRight->SetCaption("A");
  auto* colourLabel = Make<TLabel>(this, NotePropsGBox, "ColourLabel");
  colourLabel->SetCaption("Color");
  colourLabel->SetBounds(8, 48, 40, 13);
  BackColour = Make<TZOLColorBox>(this, NotePropsGBox, "BackColour");
  BackColour->SetBounds(50, 44, 150, 21);

  PreviewGBox = Make<TGroupBox>(this, tsNoteFormat, "PreviewGBox");
  PreviewGBox->SetCaption("Preview");
  PreviewGBox->SetBounds(280, 8, 260, 260);
  GrabBandPanel = Make<TPanel>(this, PreviewGBox, "GrabBandPanel");
  GrabBandPanel->SetBevelOuter(bvNone);
  GrabBandPanel->SetCaption("");
  NotePanel = Make<TPanel>(this, PreviewGBox, "NotePanel");
  NotePanel->SetCaption("");
  PreviewLabelTextMemo = Make<TMemo>(this, NotePanel, "PreviewLabelTextMemo");
  PreviewLabelTextMemo->SetAlign(alClient);
  PreviewLabelTextMemo->SetReadOnly(true);

  // Creates the controls of the Inputs table, so the lines that place them and the handlers
  // further down must follow it.
  BuildInputs(DeclaredInputs());
  CustomSizeLabel->SetBounds(8, 144, 100, 13);
  XNumFld->SetBounds(110, 140, 40, 21);
  YNumFld->SetBounds(200, 140, 40, 21);
  HeaderGBox->SetBounds(8, 256, 260, 120);
  HeaderRadioGrpFld->SetBounds(4, 16, 250, 70);
  HeaderRadioGrpFld->SetItemIndex(0);
  CustomNoteHedaerStringFld->SetBounds(4, 90, 250, 21);

  AboutTSheet = new TTabSheet(this);
  AboutTSheet->SetName("AboutTSheet");
  AboutTSheet->SetPageControl(PageControl1);
  AboutTSheet->SetCaption("About");
  AboutMemo = Make<TMemo>(this, AboutTSheet, "AboutMemo");
  AboutMemo->SetAlign(alClient);
  AboutMemo->SetReadOnly(true);
  AboutMemo->SetText("A sticky note shows a text note on the model diagram. It takes part in no "
                     "calculation. Choose its size in blocks of 70 pixels, its colour, font and "
                     "header on the Note Format tab.");
  PageControl1->SetActivePage(RemarksTSheet);

  // The handlers are attached after the controls are filled, so none of the assignments above can
  // run them. Both size fields share one handler, as do both font buttons.
  HeaderRadioGrpFld->OnClick = [this](TObject* s) { HeaderRadioGrpFldClick(s); };
  CustomNoteHedaerStringFld->OnChange = [this](TObject* s) { CustomNoteHedaerStringFldChange(s); };
  BackColour->OnColorChanged = [this](TObject* s) { BackColourChange(s); };
  XNumFld->OnChange = [this](TObject* s) { YNumFldChange(s); };
  YNumFld->OnChange = [this](TObject* s) { YNumFldChange(s); };
  NoteSizeButtons->OnClick = [this](TObject* s) { NoteSizeButtonsClick(s); };
  Remarks->OnExit = [this](TObject* s) { RemarksExit(s); };
  btnSelectFontLeft->OnClick = [this](TObject* s) { btnSelectFontRightButtonClick(s); };
  btnSelectFontRight->OnClick = [this](TObject* s) { btnSelectFontRightButtonClick(s); };
  // Coming back to the format page redraws the preview, which may have been drawn before other
  // pages were edited, for example the component name used as a header.
  PageControl1->OnChange = [this](TObject* s) {
    if (PageControl1->ActivePage() == tsNoteFormat) tsNoteFormatShow(s);
  };
}

TStickyNoteForm::~TStickyNoteForm() = default;

// Sets the defaults a new note starts with: yellow, size "1x1" and the default font. Each
// temporary value is set together with its control, because OKbtnClick stores the temporary values
// and not the control states.
void TStickyNoteForm::FormCreate(TObject* Sender) {
  TZOLmodelcompform::FormCreate(Sender);
  fReqFont = std::make_unique<TFont>();
  SFWidth = SFHeight = -1;
  TempBackGroundColorString = ColorToString(clYellow);
  BackColour->SetColorValue(StringToColor(TempBackGroundColorString));
  TempActiveButton = 0;
  NoteSizeButtons->SetItemIndex(0);
  TempFontString = DefaultFontString;
  // The temporary font object lives until the end of this statement, which is enough because
  // SetReqFont copies it.
  SetReqFont(StrToFont(TempFontString).get());
  if (AboutTSheet->TabVisible()) AboutTSheet->SetPageIndex(PageControl1->PageCount() - 1);
}

void TStickyNoteForm::FormDestroy(TObject* Sender) {
  TZOLmodelcompform::FormDestroy(Sender);
  fReqFont.reset();
}

// Copies the font, so the caller keeps ownership of its own object. The edit box shows the font's
// name in the font itself, and the hidden field gets its text form. TempFontString is not updated
// here; callers do that, since OKbtnClick overwrites the hidden field with it.
void TStickyNoteForm::SetReqFont(const TFont* Font) {
  if (!fReqFont) fReqFont = std::make_unique<TFont>();
  fReqFont->Assign(const_cast<TFont*>(Font));
  btnSelectFont->Font()->Assign(fReqFont.get());
  btnSelectFont->SetText(fReqFont->Name());
  StoredFontStringFld->SetText(FontToStr(*fReqFont));
}

// Takes the temporary values from the controls as they stand at opening, so pressing OK without an
// edit stores what the form displays.
void TStickyNoteForm::FormShow(TObject* Sender) {
  TZOLmodelcompform::FormShow(Sender);
  TempBackGroundColorString = ColorToString(BackColour->ColorValue());
  if (fReqFont) TempFontString = FontToStr(*fReqFont);
  TempActiveButton = NoteSizeButtons->ItemIndex();
}

// Height comes first in the parameter list, unlike the usual width and height order, so swapped
// arguments would compile unnoticed. Button 4, "2x3", gives Width 3 and Height 2. Button 0 and an
// empty selection (-1) both fall to the default of 1 by 1.
void TStickyNoteForm::GetNoteSizeUnits(int32_t& Height, int32_t& Width) {
  switch (NoteSizeButtons->ItemIndex()) {
  case 1:
    Width = 2, Height = 1;
    break;
  case 2:
    Width = 3, Height = 1;
    break;
  case 3:
    Width = 2, Height = 2;
    break;
  case 4:
    Width = 3, Height = 2;
    break;
  case CustomSizeButton:
    Width = RoundedUnits(XNumFld);
    Height = RoundedUnits(YNumFld);
    break;
  default:
    Width = 1, Height = 1;
    break;
  }
}

// The index follows the Items of HeaderRadioGrpFld. For the user name, the text in the environment
// options form is preferred, with EnvDefaultUserName as the fallback when that form or its field
// does not exist. "none" and no selection give an empty header.
std::string TStickyNoteForm::HeaderText() {
  switch (HeaderRadioGrpFld->ItemIndex()) {
  case 1:
    return CompName->Text();
  case 2:
    return EnvOptionsForm && EnvOptionsForm->UserNamemaskEdit
               ? EnvOptionsForm->UserNamemaskEdit->Text()
               : EnvDefaultUserName();
  case 3:
    return CustomNoteHedaerStringFld->Text();
  default:
    return "";
  }
}

void TStickyNoteForm::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  // The base class part runs even for a hidden form; the note's own controls and preview are
  // updated only while it is visible.
  if (!Visible()) return;
  const bool custom = NoteSizeButtons->ItemIndex() == CustomSizeButton;
  XNumFld->SetEnabled(custom);
  YNumFld->SetEnabled(custom);
  XNumFld->EditLabel()->SetEnabled(custom);
  YNumFld->EditLabel()->SetEnabled(custom);
  CustomSizeLabel->SetEnabled(custom);
  CustomNoteHedaerStringFld->SetEnabled(HeaderRadioGrpFld->ItemIndex() == 3);
  GrabBandPanel->SetCaption(HeaderText());
  SetPreviewLabel();
}

void TStickyNoteForm::SetPreviewLabel() {
  GetNoteSizeUnits(SFHeight, SFWidth);
  GrabBandPanel->SetBounds(5, 0, SFWidth * UnitPixels, HeaderBand);
  // The note panel starts where the header band ends and is shortened by the same amount, so both
  // together are SFHeight * UnitPixels high, like the block on the diagram.
  NotePanel->SetBounds(5, GrabBandPanel->Top() + HeaderBand, SFWidth * UnitPixels,
                       SFHeight * UnitPixels - HeaderBand);
  PreviewLabelTextMemo->SetColor(BackColour->ColorValue());
  if (fReqFont) PreviewLabelTextMemo->Font()->Assign(fReqFont.get());
  PreviewLabelTextMemo->SetText(Remarks->Text());
}

// Applies the current format to the diagram block: finds its labels, resizes it, then sets text,
// colour, font and header. It reads the controls directly, so AfterLoad must restore them before
// calling it.
void TStickyNoteForm::SetDescrLabelCaption() {
  TZOLcomp* block = Block();
  if (!block) return;
  TImage* image = nullptr;
  for (int i = 0; i < block->ControlCount(); ++i) {
    TControl* c = block->Controls(i);
    if (auto* l = dynamic_cast<TLabel*>(c)) {
      // The two labels are told apart by their Tag. The first match is kept in a member, and later
      // calls leave a pointer that is already set alone.
      if (l->Tag() == NoteLabelTag && !fComponentLabel)
        fComponentLabel = l;
      else if (l->Tag() == HeaderLabelTag && !fComponentHeaderLabel)
        fComponentHeaderLabel = l;
    } else if (auto* img = dynamic_cast<TImage*>(c)) {
      image = img;
    }
  }
  if (image) {
    // The block's picture is moved out of sight to the left and given no size. Its alignment has
    // to go first, since an aligned control would be put back in place by its parent.
    image->SetAlign(alNone);
    image->SetBounds(-1000, image->Top(), 0, 0);
  }
  if (fComponentLabel) {
    fComponentLabel->SetAlign(alBottom);
    fComponentLabel->SetEnabled(true);
  }
  // Both labels are required. Leaving here keeps the block's size, text and colours as they were,
  // though the picture has already been moved away.
  if (!fComponentLabel || !fComponentHeaderLabel) {
    CompMessageDlg("The labels of this sticky note block were not found: its text and header "
                   "cannot be shown.",
                   mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  GetNoteSizeUnits(SFHeight, SFWidth);
  block->SetBounds(block->Left(), block->Top(), SFWidth * UnitPixels, SFHeight * UnitPixels);
  const std::string text = Remarks->Text();
  // An empty note gets a placeholder text on the block; the preview shows the empty text as it is.
  fComponentLabel->SetCaption(text.empty() ? "Sticky Label" : text);
  fComponentLabel->SetColor(BackColour->ColorValue());
  if (fReqFont) fComponentLabel->Font()->Assign(fReqFont.get());
  // Alignment is released so that the bounds can be set freely. Bottom alignment then keeps the
  // height given here, which leaves the top HeaderBand pixels of the block free for the header.
  fComponentLabel->SetAlign(alNone);
  fComponentLabel->SetBounds(0, HeaderBand, block->Width(), block->Height() - HeaderBand);
  fComponentLabel->SetAlign(alBottom);
  fComponentHeaderLabel->SetCaption(HeaderText());
  // The block may just have changed size, so the model window's stretch handle is released and
  // attached again to fit the new bounds. This happens only while this form is visible.
  if (Visible())
    if (auto* m = dynamic_cast<TModelform*>(OwningModelForm); m && m->StretchHandle1) {
      m->StretchHandle1->Detach();
      m->StretchHandle1->Attach(block);
    }
}

// Restores the controls from the hidden fields after the base class has loaded. A field still
// holding its "nothing stored" value leaves the default from FormCreate in place. The block is
// updated last, and also when the form is hidden, because the diagram shows it regardless.
void TStickyNoteForm::AfterLoad() {
  TZOLmodelcompform::AfterLoad();
  const int32_t stored = RoundedUnits(StoredButtonNrNumFld);
  // Any negative number means that no button was stored. The temporary value is read back from the
  // control, so it holds what the radio group really selected.
  if (stored >= 0) {
    NoteSizeButtons->SetItemIndex(stored);
    TempActiveButton = NoteSizeButtons->ItemIndex();
  }
  if (BackGroundColorStringFld->Text() != NoneStored) {
    BackColour->SetColorValue(StringToColor(BackGroundColorStringFld->Text()));
    TempBackGroundColorString = ColorToString(BackColour->ColorValue());
  }
  if (StoredFontStringFld->Text() != NoneStored) {
    // Unreadable parts keep the current font's values.
    std::unique_ptr<TFont> f = StrToFont(StoredFontStringFld->Text());
    // This also rewrites the hidden field from the resulting font, so the field and TempFontString
    // end up with the same text.
    SetReqFont(f.get());
    TempFontString = FontToStr(*fReqFont);
  }
  if (Visible()) InitializeControlStates();
  SetDescrLabelCaption();
}

// The block is updated before the overlap check, which needs its new size. The hidden fields take
// the temporary values, which the change handlers and FormShow keep equal to the controls.
void TStickyNoteForm::OKbtnClick(TObject* Sender) {
  TZOLmodelcompform::OKbtnClick(Sender);
  SetDescrLabelCaption();
  BackGroundColorStringFld->SetText(TempBackGroundColorString);
  StoredFontStringFld->SetText(TempFontString);
  StoredButtonNrNumFld->SetValue(TempActiveButton);
  if (auto* m = dynamic_cast<TModelform*>(OwningModelForm)) m->ComponentsOverlapCheck(false);
}

// A note has no general or design data, so both overrides leave the list of lines untouched.
void TStickyNoteForm::GeneralDataToLines(TStrings*) {}
void TStickyNoteForm::DesignDataToLines(TStrings*) {}

// Handlers may fire while the form is hidden, for instance when loading sets the controls; in that
// case nothing is recomputed, not even the base class part.
void TStickyNoteForm::Refresh() {
  if (Visible()) InitializeControlStates();
}

// The temporary value is recorded before Refresh and outside its visibility test, so it also
// follows changes made while the form is hidden.
void TStickyNoteForm::NoteSizeButtonsClick(TObject*) {
  TempActiveButton = NoteSizeButtons->ItemIndex();
  Refresh();
}

void TStickyNoteForm::BackColourChange(TObject*) {
  TempBackGroundColorString = ColorToString(BackColour->ColorValue());
  Refresh();
}

void TStickyNoteForm::HeaderRadioGrpFldClick(TObject*) {
  Refresh();
}
void TStickyNoteForm::CustomNoteHedaerStringFldChange(TObject*) {
  Refresh();
}
void TStickyNoteForm::tsNoteFormatShow(TObject*) {
  Refresh();
}
// Serves the X field as well as the Y field.
void TStickyNoteForm::YNumFldChange(TObject*) {
  Refresh();
}
// The note text reaches the preview when the memo loses the focus, not with each key.
void TStickyNoteForm::RemarksExit(TObject*) {
  Refresh();
}

// The dialog starts from the note's current font, else from that of the block's label, else from
// the default. After Cancel the font stays as it was, and TempFontString is simply rebuilt from
// it.
void TStickyNoteForm::btnSelectFontRightButtonClick(TObject*) {
  TFontDialog dlg(this);
  if (fReqFont)
    dlg.SetFont(fReqFont.get());
  else if (fComponentLabel)
    dlg.SetFont(fComponentLabel->Font());
  else
    dlg.SetFont(StrToFont(DefaultFontString).get());
  if (dlg.Execute()) SetReqFont(dlg.Font());
  if (fReqFont) TempFontString = FontToStr(*fReqFont);
  Refresh();
}
