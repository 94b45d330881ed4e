// Owner-drawn combo boxes that let the user pick a pen: a line style, drawn
// as a sample line with the dashes and dots at their physical lengths (the
// plot control's rule, platform/StyledLine.h), or a line width, drawn as a
// solid line of that width. The item texts exist only to give the list its
// count; they are never shown.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

// A combo box whose items are all drawn by the control: fixed owner-drawn
// style, item height 17, control height 23. Its items are filled by
// FillItems whenever the window is created (CreateWnd).
class TDrawComboBox : public TCustomComboBox {
public:
  ZOL_CLASS(TDrawComboBox)
  explicit TDrawComboBox(TComponent* AOwner);

  int32_t ItemHeight() const { return FItemHeight; }

  // Fills the items and selects the current value again; the descendants'
  // constructors call it, and so does a change of their maximum.
  void CreateWnd();

  // Draws item Index into Rect: frame and fill in the brush colour, a grey
  // outline when selected, a white inner area inset 4 pixels left and right
  // and 2 top and bottom, then the item's own sample (DrawSample).
  void DrawItem(TCanvas* Canvas, int32_t Index, const TRect& Rect, bool Selected);

protected:
  virtual void FillItems() = 0;
  // Selects the item of the current value.
  virtual void SelectValue() = 0;
  // The sample line of item Index across the vertical middle of Rect.
  virtual void DrawSample(TCanvas* Canvas, int32_t Index, const TRect& Rect) = 0;
  // The closed box shows the selected item.
  void PaintControl(TCanvas* canvas) override;

private:
  int32_t FItemHeight = 17;
};

// Picks a pen style: item i is style i (psSolid, psDash, psDot, ...).
class TLineStyleComboBox : public TDrawComboBox {
public:
  ZOL_CLASS(TLineStyleComboBox)
  explicit TLineStyleComboBox(TComponent* AOwner);

  TPenStyle LineStyle() const { return FLineStyle; }
  // A style beyond MaxLineStyle is ignored.
  void SetLineStyle(TPenStyle v);
  TPenStyle MaxLineStyle() const { return FMaxLineStyle; }
  void SetMaxLineStyle(TPenStyle v);

  void Click() override;

protected:
  void FillItems() override;
  void SelectValue() override;
  void DrawSample(TCanvas* Canvas, int32_t Index, const TRect& Rect) override;

private:
  TPenStyle FLineStyle = psDot;
  TPenStyle FMaxLineStyle = psDashDotDot;
};

// Picks a pen width: item i is width i + 1.
class TLineWidthComboBox : public TDrawComboBox {
public:
  ZOL_CLASS(TLineWidthComboBox)
  explicit TLineWidthComboBox(TComponent* AOwner);

  int32_t LineWidth() const { return FLineWidth; }
  void SetLineWidth(int32_t v);
  int32_t MaxLineWidth() const { return FMaxLineWidth; }
  void SetMaxLineWidth(int32_t v);

  void Click() override;

protected:
  void FillItems() override;
  void SelectValue() override;
  void DrawSample(TCanvas* Canvas, int32_t Index, const TRect& Rect) override;

private:
  int32_t FLineWidth = 1;
  int32_t FMaxLineWidth = 5;
};
