// Drawing: points and rectangles, colours (plain RGB values and the system
// colours of the window scheme), fonts, pens and brushes, and TCanvas, which
// draws into an image through Cairo. Raster pictures (TBitmap, TPngImage,
// TJPEGImage) hold such an image and read and write BMP, PNG and JPEG files;
// TPicture holds one of them for an image control or a form.
//
// Drawing follows the rules a GDI-style canvas gives its callers: integer
// pixel coordinates, a line leaves out its last pixel, a rectangle's right and
// bottom edges are exclusive, shapes are filled with the brush and outlined
// with the pen, text is placed by its top-left corner. Shapes are drawn without
// anti-aliasing so that pixels are exact; text is rendered by fontconfig with
// the font it resolves for the requested name, without anti-aliasing (text
// pixels have exactly the font colour), and all text metrics come from
// that font, so they are stable on one machine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"

struct _cairo;
struct _cairo_surface;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---- geometry ---------------------------------------------------------------

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  constexpr bool operator==(const TSize&) const = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Right and bottom edges are outside the rectangle.
  constexpr bool Contains(TPoint p) const {
    return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
  }
  constexpr void Offset(int32_t dx, int32_t dy) {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
  }
  constexpr void Inflate(int32_t dx, int32_t dy) {
    Left -= dx;
    Right += dx;
    Top -= dy;
    Bottom += dy;
  }
  constexpr bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(int32_t x, int32_t y) {
  return {x, y};
}
constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return {l, t, r, b};
}
// A value beyond the int32 range taken to the range's nearer end.
// A rectangle whose far edges would lie beyond the int32 range ends at the
// range's edge (a control placed far away then has an empty or cut rectangle,
// never a wrapped one); geometry that must see where such a block really ends
// takes Bounds64.
constexpr int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
constexpr TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) {
  return {l, t, ClampToInt32(int64_t{l} + w), ClampToInt32(int64_t{t} + h)};
}

// Diagram geometry: a position read from a file may lie anywhere in the int32
// range, so sums of positions and sizes are taken in 64 bits.
struct TPoint64 {
  int64_t X = 0;
  int64_t Y = 0;
  constexpr bool operator==(const TPoint64&) const = default;
};

struct TRect64 {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
  constexpr bool operator==(const TRect64&) const = default;
};

constexpr TRect64 Bounds64(int64_t l, int64_t t, int64_t w, int64_t h) {
  return {l, t, l + w, t + h};
}
// The common part of a and b; false (and an empty rectangle) when they do not meet.
bool IntersectRect(TRect& out, const TRect& a, const TRect& b);
bool PtInRect(const TRect& r, TPoint p);

// ---- colours ------------------------------------------------------------------
// A colour is 0x00BBGGRR, or a system colour (high byte 0xFF, low byte the
// index of the scheme colour), or one of clNone / clDefault.

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr uint8_t GetRValue(TColor c) {
  return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t GetGValue(TColor c) {
  return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(TColor c) {
  return static_cast<uint8_t>((c >> 16) & 0xFF);
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SysColor(int index) {
  return static_cast<TColor>(0xFF000000u | unsigned(index));
}
constexpr TColor clScrollBar = SysColor(0);
constexpr TColor clBackground = SysColor(1);
constexpr TColor clActiveCaption = SysColor(2);
constexpr TColor clInactiveCaption = SysColor(3);
constexpr TColor clMenu = SysColor(4);
constexpr TColor clWindow = SysColor(5);
constexpr TColor clWindowFrame = SysColor(6);
constexpr TColor clMenuText = SysColor(7);
constexpr TColor clWindowText = SysColor(8);
constexpr TColor clCaptionText = SysColor(9);
constexpr TColor clActiveBorder = SysColor(10);
constexpr TColor clInactiveBorder = SysColor(11);
constexpr TColor clAppWorkSpace = SysColor(12);
constexpr TColor clHighlight = SysColor(13);
constexpr TColor clHighlightText = SysColor(14);
constexpr TColor clBtnFace = SysColor(15);
constexpr TColor clBtnShadow = SysColor(16);
constexpr TColor clGrayText = SysColor(17);
constexpr TColor clBtnText = SysColor(18);
constexpr TColor clInactiveCaptionText = SysColor(19);
constexpr TColor clBtnHighlight = SysColor(20);
constexpr TColor cl3DDkShadow = SysColor(21);
constexpr TColor cl3DLight = SysColor(22);
constexpr TColor clInfoText = SysColor(23);
constexpr TColor clInfoBk = SysColor(24);
constexpr TColor clHotLight = SysColor(26);
constexpr TColor clGradientActiveCaption = SysColor(27);
constexpr TColor clGradientInactiveCaption = SysColor(28);
constexpr TColor clMenuHighlight = SysColor(29);
constexpr TColor clMenuBar = SysColor(30);

// The RGB value of a colour; system colours resolve through the scheme,
// clNone to white and clDefault to the window colour.
TColor ColorToRGB(TColor c);
// "clRed" for a named colour, else "$00BBGGRR".
std::string ColorToString(TColor c);
// A colour name ("clRed", any case), a "$" hexadecimal or a decimal number;
// raises EConvertError for anything else.
TColor StringToColor(const std::string& text);
bool ColorToIdent(TColor c, std::string& ident);
bool IdentToColor(const std::string& ident, TColor& c);

ZOL_DECLARE_EXCEPTION(EInvalidGraphic, Exception)

// Horizontal alignment of text in a cell or control.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// ---- fonts, pens, brushes ------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// A font by name, size and style. Height is in pixels (negative: the character
// height without internal leading, as a size in points converts to at 96 pixels
// per inch); Size is in points. Orientation turns text, in tenths of a degree
// counter-clockwise.
class TFont : public TPersistent {
public:
  ZOL_CLASS(TFont)
  TFont();
  // The resolution that Size converts at: 96 on screen, the printer's on a
  // printer canvas.
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t v) { FPixelsPerInch = v > 0 ? v : 96; }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& v);
  int32_t Size() const;
  void SetSize(int32_t points);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t v);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles v);
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch v);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset v);
  int32_t Orientation() const { return FOrientation; }
  void SetOrientation(int32_t tenthsOfDegree);

  // Takes the source font; between different resolutions the point size is
  // kept rather than the pixel height.
  void Assign(TPersistent* Source) override;
  void Assign(const TFont& Source) { Assign(const_cast<TFont*>(&Source)); }
  // Same name, height, style, colour, pitch, charset and orientation.
  bool SameAs(const TFont& o) const;
  // Whether texts measure the same in both fonts (the colour, for one, does
  // not matter).
  bool SameMeasure(const TFont& o) const;

  TNotifyEvent OnChange;

private:
  void Changed();
  std::string FName = "Tahoma";
  int32_t FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = DEFAULT_CHARSET;
  int32_t FOrientation = 0;
  int32_t FPixelsPerInch = 96;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor };

class TPen : public TPersistent {
public:
  ZOL_CLASS(TPen)
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t v);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle v);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode v);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

enum TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

class TBrush : public TPersistent {
public:
  ZOL_CLASS(TBrush)
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle v);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ---- canvas -------------------------------------------------------------------
// The drawing calls are virtual so that a metafile canvas can record them.

class TGraphic;

class TCanvas : public TPersistent {
public:
  ZOL_CLASS(TCanvas)
  TCanvas();
  ~TCanvas() override;

  TFont* Font() { return &FFont; }
  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  void SetFont(const TFont* f) { FFont.Assign(*f); }
  void SetPen(TPen* p) { FPen.Assign(p); }
  void SetBrush(TBrush* b) { FBrush.Assign(b); }

  // The device resolution that physical sizes (millimetres) convert at: 96 on
  // bitmaps and controls, the printer's on a printer canvas.
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t v) { FPixelsPerInch = v > 0 ? v : 96; }

  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { FPenPos = p; }
  void MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }
  // A line from the pen position to (x, y), without its last pixel.
  virtual void LineTo(int32_t x, int32_t y);
  virtual void Polyline(const std::vector<TPoint>& points);
  virtual void Polygon(const std::vector<TPoint>& points);
  virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  virtual void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h);
  virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // The rectangle in the brush, without outline.
  virtual void FillRect(const TRect& r);
  // A one-pixel frame in the brush colour.
  virtual void FrameRect(const TRect& r);
  // A dotted frame, as drawn around the focused item.
  void DrawFocusRect(const TRect& r);

  // Text with its top-left corner at (x, y), over a background in the brush
  // colour unless the brush is clear; the pen moves to the end of the text.
  // A font orientation turns the text about (x, y).
  virtual void TextOut(int32_t x, int32_t y, const std::string& text);
  // As TextOut, clipped to r, and r is first filled with the brush unless it is clear.
  virtual void TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text);
  TSize TextExtent(const std::string& text);
  int32_t TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int32_t TextHeight(const std::string& text) { return TextExtent(text).cy; }

  TColor Pixel(int32_t x, int32_t y);
  virtual void SetPixel(int32_t x, int32_t y, TColor c);

  void Draw(int32_t x, int32_t y, TGraphic* g);
  void StretchDraw(const TRect& r, TGraphic* g);
  // Draws a whole image surface scaled into r.
  void DrawSurface(_cairo_surface* src, const TRect& r);
  // Copies srcRect of source's image into dest, scaled to fit.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect);

  // The clipping rectangle in canvas coordinates.
  virtual TRect ClipRect() const;
  // Limits drawing to r (within the area the canvas was bound to).
  virtual void SetClipRect(const TRect& r);
  // Back to the whole area the canvas was bound to.
  virtual void ResetClipRect();
  // Narrows the clipping to its common part with r (nothing is drawn when
  // they do not meet).
  virtual void IntersectClipRect(const TRect& r);
  // Limits drawing further to the inside of a polygon in canvas coordinates
  // (even-odd rule), in common with the clipping rectangle: SetClipRect and
  // IntersectClipRect keep it, ResetClipRect and ClearClipPolygon remove it.
  // A polygon of fewer than three points lets nothing through.
  virtual void SetClipPolygon(const std::vector<TPoint>& points);
  virtual void ClearClipPolygon();
  const std::vector<TPoint>& ClipPolygonPoints() const { return FClipPolygon; }
  bool HasClipPolygon() const { return FHasClipPolygon; }
  // p lies within the clipping rectangle and, when there is one, the clip
  // polygon.
  bool PtVisible(TPoint p) const;

  // Binding to a drawing surface (used by bitmaps and control painting):
  // canvas coordinates are offset by origin, and drawing is clipped to clip,
  // given in surface coordinates. Unbound, the canvas measures text but
  // draws nothing.
  // A scale other than 1 maps canvas units to surface units (a printer page
  // in points drawn in printer pixels); clip is then in canvas units.
  void Attach(_cairo_surface* surface, TPoint origin, const TRect& clip, double scale = 1.0);
  void Detach();
  bool Attached() const { return FSurface != nullptr; }
  _cairo_surface* Surface() const { return FSurface; }
  TPoint Origin() const { return FOrigin; }

  // Incremented by every drawing operation, so that tests can see that
  // something was drawn.
  int64_t DrawCount() const { return FDrawCount; }

private:
  // The drawing context, made anew when the last one met an error.
  _cairo* Context();
  void NewContext();
  void ApplyFont(_cairo* cr);
  void FillPath(_cairo* cr);
  void StrokePath(_cairo* cr);
  void SetSourceColor(_cairo* cr, TColor c);

  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  TPoint FPenPos;
  _cairo_surface* FSurface = nullptr;
  _cairo* FCr = nullptr;
  TPoint FOrigin;
  double FScale = 1.0;
  TRect FBoundClip;
  TRect FClip; // canvas coordinates
  std::vector<TPoint> FClipPolygon;
  bool FHasClipPolygon = false;
  void ApplyClipPolygon();
  bool FImage = false; // an image surface: pixels can be read and set
  int64_t FDrawCount = 0;
  int32_t FPixelsPerInch = 96;
};

namespace zol {
// Frees the context that unbound canvases share for measuring text and the
// extents it keeps (made again on the next measuring).
void ReleaseTextMeasuring();
// How many times text has been measured through the font machinery (extents
// kept from an earlier measuring do not count): building what is never shown
// leaves it alone.
uint64_t TextMeasureCount();
} // namespace zol

// ---- pictures -----------------------------------------------------------------

class TGraphic : public TPersistent {
public:
  ZOL_CLASS(TGraphic)
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  virtual void SetSize(int32_t w, int32_t h) = 0;
  // Draws the picture scaled into r of the canvas.
  virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
  virtual void LoadFromFile(const std::string& fileName);
  virtual void SaveToFile(const std::string& fileName);
  // The file's bytes in the graphic's own format.
  virtual std::string SaveToBytes() = 0;
  virtual void LoadFromBytes(const std::string& bytes) = 0;
  bool Transparent = false;
  TNotifyEvent OnChange;

protected:
  void Changed();
};

// A raster image of 32-bit pixels with a canvas; files are BMP.
class TBitmap : public TGraphic {
public:
  ZOL_CLASS(TBitmap)
  TBitmap();
  TBitmap(int32_t w, int32_t h);
  ~TBitmap() override;

  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  // New pixels are white; the part that remains keeps its pixels.
  void SetSize(int32_t w, int32_t h) override;
  void SetWidth(int32_t w) { SetSize(w, FHeight); }
  void SetHeight(int32_t h) { SetSize(FWidth, h); }
  TCanvas* Canvas();
  void Draw(TCanvas* canvas, const TRect& r) override;
  void Assign(TPersistent* Source) override;

  // BMP: 24-bit on writing; 1-, 4-, 8-, 24- and 32-bit uncompressed on reading.
  std::string SaveToBytes() override;
  void LoadFromBytes(const std::string& bytes) override;
  std::string SaveToPngBytes();
  void SaveToPngFile(const std::string& fileName);

  TColor Pixel(int32_t x, int32_t y) const;
  // The number of pixels that differ from c.
  int64_t CountPixelsNot(TColor c) const;
  // Row y (0 <= y < Height) of the pixels as stored, 32 bits each
  // (premultiplied alpha in the top byte, then red, green, blue), for code
  // that moves whole pixels; PixelsChanged after writing through it.
  uint32_t* ScanLine(int32_t y);
  void PixelsChanged();

  _cairo_surface* Surface() const { return FSurface; }

protected:
  void LoadPng(const std::string& bytes);
  void AdoptSurface(_cairo_surface* s); // takes ownership

private:
  _cairo_surface* FSurface = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::unique_ptr<TCanvas> FCanvas;
};

// A raster image whose files are PNG.
class TPngImage : public TBitmap {
public:
  ZOL_CLASS(TPngImage)
  using TBitmap::TBitmap;
  std::string SaveToBytes() override { return SaveToPngBytes(); }
  void LoadFromBytes(const std::string& bytes) override { LoadPng(bytes); }
};

// A raster image read from JPEG files; written as PNG. A file whose
// compressed data ends before its image does is refused as damaged.
class TJPEGImage : public TBitmap {
public:
  ZOL_CLASS(TJPEGImage)
  using TBitmap::TBitmap;
  std::string SaveToBytes() override { return SaveToPngBytes(); }
  void LoadFromBytes(const std::string& bytes) override;
};

// Holds one graphic, chosen by the file's extension (".bmp", ".png", ".jpg",
// ".jpeg") or by the content of the bytes it is given.
class TPicture : public TPersistent {
public:
  ZOL_CLASS(TPicture)
  TPicture();
  ~TPicture() override;
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Takes a copy of g (nullptr empties the picture).
  void SetGraphic(TGraphic* g);
  // The picture as a bitmap; an empty picture gets an empty bitmap.
  TBitmap* Bitmap();
  int32_t Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int32_t Height() const { return FGraphic ? FGraphic->Height() : 0; }
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  // Recognises PNG, JPEG and BMP by their signatures.
  void LoadFromBytes(const std::string& bytes);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  std::unique_ptr<TGraphic> FGraphic;
};
