// Metafiles: a picture kept as the drawing calls that made it. A
// TMetafileCanvas takes the calls any TCanvas takes (lines and polylines,
// rectangles, ellipses, fills, text with its font, colour and rotation, pens
// with their styles and widths, clip rectangles and polygons) and records them in its
// TMetafile, with the pen, brush and font of each call. The metafile writes
// them as an enhanced metafile (EMF) or an old-style Windows metafile (WMF)
// through libUEMF, and can play them back on any canvas, so that an exported
// picture can be compared with a painted one.
//
// Coordinates are device pixels at 96 per inch, as a bitmap's, so that sizes
// given in millimetres come out alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

enum TMetaOp {
  moLine,          // Pts[0] to Pts[1]
  moPolyline,      // Pts
  moPolygon,       // Pts
  moRectangle,     // R
  moEllipse,       // R
  moFillRect,      // R, brush only
  moText,          // Pts[0] top-left, Text
  moPixel,         // Pts[0], PenColor holds the colour
  moClipIntersect, // R
  moClipReset,
  moClipPolygon, // Pts: drawing limited further to the polygon's inside
};

// One drawing call with the state it was drawn in.
struct TMetaRecord {
  TMetaOp Op = moLine;
  std::vector<TPoint> Pts;
  TRect R;
  std::string Text;
  TColor PenColor = clBlack;
  int32_t PenWidth = 1;
  TPenStyle PenStyle = psSolid;
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = bsSolid;
  std::string FontName;
  int32_t FontHeight = -11;
  TFontStyles FontStyle;
  TColor FontColor = clBlack;
  int32_t FontOrientation = 0;
};

class TMetafile : public TGraphic {
public:
  ZOL_CLASS(TMetafile)
  TMetafile();
  ~TMetafile() override;

  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  // A new size empties the metafile.
  void SetSize(int32_t w, int32_t h) override;
  bool Empty() const override { return FRecords.empty(); }
  // Written as EMF when enhanced (the default), else as WMF.
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool v) { FEnhanced = v; }

  const std::vector<TMetaRecord>& Records() const { return FRecords; }
  void Clear();
  // Plays the records back on a canvas, their origin at (x, y).
  void PlayOn(TCanvas* canvas, int32_t x = 0, int32_t y = 0) const;
  // Drawn at r's top-left corner, unscaled.
  void Draw(TCanvas* canvas, const TRect& r) override;

  std::string SaveToEmfBytes() const;
  std::string SaveToWmfBytes() const;
  // EMF or WMF, as Enhanced says.
  std::string SaveToBytes() override;
  // Written through a temporary file; raises EFCreateError naming the file.
  void SaveToFile(const std::string& fileName) override;
  // Metafiles are written only; reading raises EInvalidGraphic.
  void LoadFromBytes(const std::string& bytes) override;
  void Assign(TPersistent* Source) override;

private:
  friend class TMetafileCanvas;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FEnhanced = true;
  std::vector<TMetaRecord> FRecords;
};

// A canvas whose drawing goes into a metafile; it measures text as a bitmap
// canvas does. The metafile is cleared when the canvas is made.
class TMetafileCanvas : public TCanvas {
public:
  ZOL_CLASS(TMetafileCanvas)
  explicit TMetafileCanvas(TMetafile* Metafile);
  ~TMetafileCanvas() override;
  using TCanvas::Ellipse;
  using TCanvas::Rectangle;

  void LineTo(int32_t x, int32_t y) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void TextOut(int32_t x, int32_t y, const std::string& text) override;
  void TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text) override;
  void SetPixel(int32_t x, int32_t y, TColor c) override;
  TRect ClipRect() const override;
  void SetClipRect(const TRect& r) override;
  void ResetClipRect() override;
  void IntersectClipRect(const TRect& r) override;
  void SetClipPolygon(const std::vector<TPoint>& points) override;
  void ClearClipPolygon() override;

private:
  TMetaRecord& Add(TMetaOp op);
  TMetafile* FMetafile;
  TRect FClipRect;
};
