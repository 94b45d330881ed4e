/*
 * Builds the whole box in its constructor, texts included, so that its labels can be read from a
 * box that is never shown.
 */
#include "shell/AboutBox.h"

ZOL_REGISTER_CLASS(TAboutBox, TForm)

namespace {
TLabel* NewLabel(TAboutBox* Box, const char* Name, const char* Caption, int32_t Top) {
  auto* l = new TLabel(Box);
  l->SetName(Name);
  l->SetParent(Box);
  l->SetBounds(16, Top, 200, 16);
  l->SetCaption(Caption);
  return l;
}
} // namespace

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner) {
  SetName("AboutBox");
  SetColor(clWhite);
  SetHelpContext(AboutHelpContext);
  ProductName = NewLabel(this, "ProductName", "ZOL", 16);
  FileVersionTitle = NewLabel(this, "FileVersionTitle", "File Version", 48);
  FileVersion = NewLabel(this, "FileVersion", "", 48);
  // NewLabel starts labels at 16; moved to 120, the number stands beside its title in row 48.
  FileVersion->SetLeft(120);
  ProductVersion = NewLabel(this, "ProductVersion", "", 72);
  OKButton = new TButton(this);
  OKButton->SetName("OKButton");
  OKButton->SetParent(this);
  OKButton->SetCaption("OK");
  // A nonzero ModalResult makes the click end ShowModal, so the button needs no handler.
  OKButton->ModalResult = mrOk;
  OKButton->Default = true;
  HelpBtn = new TButton(this);
  HelpBtn->SetName("HelpBtn");
  HelpBtn->SetParent(this);
  HelpBtn->SetCaption("&Help");
  // The texts of this release, set when the box is made.
  SetCaption("About ZOL API");
  FileVersion->SetCaption("12.0.0.10");
  ProductVersion->SetCaption("12.0");
}
