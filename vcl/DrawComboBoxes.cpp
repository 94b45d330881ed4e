/*
 * Draws combo boxes in which the item index stands for the value. The base class fixes the order
 * of work: fill then select, background then sample. The descendants supply the item count, the
 * mapping between index and value, and the line. Setters carry the value to the index, and Click
 * carries the index back to the value.
 */
#include "vcl/DrawComboBoxes.h"

#include <algorithm>
#include <string>

#include "platform/StyledLine.h"

ZOL_REGISTER_CLASS(TLineStyleComboBox, TCustomComboBox)
ZOL_REGISTER_CLASS(TLineWidthComboBox, TCustomComboBox)

// ---- TDrawComboBox ----------------------------------------------------------------

TDrawComboBox::TDrawComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // CreateWnd is left to the descendants' constructors, because FillItems and SelectValue are
  // still pure virtual while this one runs.
  SetStyle(csOwnerDrawFixed);
  SetBounds(Left(), Top(), Width(), 23);
}

void TDrawComboBox::CreateWnd() {
  // Filling clears the list, so the selection has to be set afterwards.
  FillItems();
  SelectValue();
}

void TDrawComboBox::DrawItem(TCanvas* Canvas, int32_t Index, const TRect& Rect, bool Selected) {
  if (!Canvas) return;
  Canvas->Pen()->SetStyle(psSolid);
  // A sample drawn earlier may have left the pen wider.
  Canvas->Pen()->SetWidth(1);
  Canvas->FrameRect(Rect);
  Canvas->FillRect(Rect);
  if (Selected) {
    // The grey frame follows the fill, which would otherwise cover it.
    Canvas->Brush()->SetColor(clGray);
    Canvas->FrameRect(Rect);
  }
  Canvas->Brush()->SetColor(clWhite);
  Canvas->FillRect(TRect{Rect.Left + 4, Rect.Top + 2, Rect.Right - 4, Rect.Bottom - 2});
  DrawSample(Canvas, Index, Rect);
}

void TDrawComboBox::PaintControl(TCanvas* canvas) {
  TCustomComboBox::PaintControl(canvas);
  if (ItemIndex() < 0) return;
  // The edit area left of the drop-down button.
  const int32_t buttonWidth = std::min(17, Width());
  // DrawItem fills the outer area with whatever brush colour it finds, so it is set here first.
  canvas->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  DrawItem(canvas, ItemIndex(), TRect{1, 1, Width() - buttonWidth, Height() - 1}, Focused());
}

namespace {
// The items are counted, not read: "Ancho 1" .. "Ancho n".
void FillCounted(TStrings* Items, int32_t n) {
  Items->Clear();
  for (int32_t i = 1; i <= n; ++i)
    Items->Add("Ancho " + std::to_string(i));
}
} // namespace

// ---- TLineStyleComboBox ----------------------------------------------------------------

TLineStyleComboBox::TLineStyleComboBox(TComponent* AOwner) : TDrawComboBox(AOwner) {
  // Called from this constructor, CreateWnd reaches this class's own overrides, and the field
  // defaults are already in place.
  CreateWnd();
}

void TLineStyleComboBox::SetLineStyle(TPenStyle v) {
  if (v > FMaxLineStyle) return;
  FLineStyle = v;
  SelectValue();
}

void TLineStyleComboBox::SetMaxLineStyle(TPenStyle v) {
  FMaxLineStyle = v;
  CreateWnd();
}

void TLineStyleComboBox::Click() {
  // Stored before the inherited Click, so code run from there reads the new style. With no item
  // selected the old style stays.
  if (ItemIndex() >= 0) FLineStyle = static_cast<TPenStyle>(ItemIndex());
  TDrawComboBox::Click();
}

void TLineStyleComboBox::FillItems() {
  // Styles count from 0, so a maximum of psDashDotDot, which is 4, needs five items.
  FillCounted(Items(), static_cast<int32_t>(FMaxLineStyle) + 1);
}

void TLineStyleComboBox::SelectValue() {
  SetItemIndex(static_cast<int>(FLineStyle));
}

void TLineStyleComboBox::DrawSample(TCanvas* Canvas, int32_t Index, const TRect& Rect) {
  TPen* pen = Canvas->Pen();
  pen->SetColor(clBlack);
  pen->SetWidth(2);
  pen->SetStyle(static_cast<TPenStyle>(Index));
  const int32_t y = Rect.Top + (Rect.Bottom - Rect.Top) / 2;
  // The pattern starts afresh for every item; the parent's area bounds it.
  TStyledLineState state;
  const TControl* area = Parent() ? static_cast<const TControl*>(Parent()) : this;
  Canvas->MoveTo(Rect.Left + 7, y);
  DrawStyledLineTo(Canvas, Rect.Right - 7, y, state, area->Width(), area->Height(), false);
  // DrawItem resets style and width but not colour, which each sample sets itself.
  pen->SetStyle(psSolid);
}

// ---- TLineWidthComboBox ----------------------------------------------------------------

TLineWidthComboBox::TLineWidthComboBox(TComponent* AOwner) : TDrawComboBox(AOwner) {
  CreateWnd();
}

void TLineWidthComboBox::SetLineWidth(int32_t v) {
  FLineWidth = v;
  SelectValue();
}

void TLineWidthComboBox::SetMaxLineWidth(int32_t v) {
  FMaxLineWidth = v;
  CreateWnd();
}

void TLineWidthComboBox::Click() {
  // Index 2 gives width 3, the reverse of SelectValue.
  if (ItemIndex() >= 0) FLineWidth = ItemIndex() + 1;
  TDrawComboBox::Click();
}

void TLineWidthComboBox::FillItems() {
  FillCounted(Items(), FMaxLineWidth);
}

void TLineWidthComboBox::SelectValue() {
  SetItemIndex(FLineWidth - 1);
}

void TLineWidthComboBox::DrawSample(TCanvas* Canvas, int32_t Index, const TRect& Rect) {
  TPen* pen = Canvas->Pen();
  const int32_t width = Index + 1;
  pen->SetColor(clBlack);
  pen->SetStyle(psSolid);
  pen->SetWidth(width);
  const int32_t y = Rect.Top + (Rect.Bottom - Rect.Top) / 2;
  // The inset grows with the pen so that thick line ends keep clear of the edge: width 1 starts 7
  // pixels in, width 5 starts 11.
  Canvas->MoveTo(Rect.Left + width + 6, y);
  Canvas->LineTo(Rect.Right - width - 6, y);
}
