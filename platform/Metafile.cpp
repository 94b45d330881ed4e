// Metafiles: recording canvas, playback, and the EMF and WMF writers over
// libUEMF. Both formats are written the same way: the pens, brushes and fonts
// that the records use are made once each and selected when a record needs
// them; a clip rectangle is set inside a saved device context, so that
// restoring the context takes it off again.
#include "platform/Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

#include "platform/Files.h"
#include "platform/SharedLibrary.h"

namespace {

// clang-format off
#define ZOL_UEMF_FUNCTIONS(X) X(U_EMRBEGINPATH_set) X(U_EMRELLIPSE_set) X(U_EMRENDPATH_set)        \
  X(U_EMREOF_set) X(U_EMREXTTEXTOUTW_set) X(U_EMRHEADER_set) X(U_EMRINTERSECTCLIPRECT_set)         \
  X(U_EMRLINETO_set) X(U_EMRMOVETOEX_set) X(U_EMRPOLYGON_set) X(U_EMRPOLYLINE_set)                 \
  X(U_EMRRECTANGLE_set) X(U_EMRRESTOREDC_set) X(U_EMRSAVEDC_set) X(U_EMRSELECTCLIPPATH_set)        \
  X(U_EMRSETBKCOLOR_set) X(U_EMRSETBKMODE_set) X(U_EMRSETMAPMODE_set) X(U_EMRSETPIXELV_set)        \
  X(U_EMRSETTEXTALIGN_set) X(U_EMRSETTEXTCOLOR_set) X(U_FONT_set) X(U_PEN_set)                     \
  X(U_WLOGBRUSH_set) X(U_WMRELLIPSE_set) X(U_WMREOF_set) X(U_WMRHEADER_set)                        \
  X(U_WMRINTERSECTCLIPRECT_set) X(U_WMRLINETO_set) X(U_WMRMOVETO_set) X(U_WMRPOLYGON_set)          \
  X(U_WMRPOLYLINE_set) X(U_WMRRECTANGLE_set) X(U_WMRRESTOREDC_set) X(U_WMRSAVEDC_set)              \
  X(U_WMRSETBKCOLOR_set) X(U_WMRSETBKMODE_set) X(U_WMRSETPIXEL_set) X(U_WMRSETTEXTALIGN_set)       \
  X(U_WMRSETTEXTCOLOR_set) X(U_WMRSETWINDOWEXT_set) X(U_WMRSETWINDOWORG_set) X(U_WMRTEXTOUT_set)   \
  X(colorref3_set) X(createbrushindirect_set) X(createpen_set) X(dx_set) X(emf_append)             \
  X(emf_finish) X(emf_free) X(emf_htable_create) X(emf_htable_free) X(emf_start) X(emrtext_set)    \
  X(extcreatefontindirectw_set) X(logbrush_set) X(logfont_set) X(logpen_set) X(point32_set)        \
  X(rectl_set) X(selectobject_set) X(sizel_set) X(wcreatebrushindirect_set)                        \
  X(wcreatefontindirect_set) X(wcreatepenindirect_set) X(wmf_append) X(wmf_finish) X(wmf_free)     \
  X(wmf_header_append) X(wmf_htable_create) X(wmf_htable_free) X(wmf_start) X(wselectobject_set)
// clang-format on
ZOL_LIBRARY_API(TUemfApi, Uemf, ZOL_UEMF_SONAME, ZOL_UEMF_FUNCTIONS)

std::u16string Utf8To16(const std::string& s) {
  // The lead byte alone decides the length. C3 A9 has the lead bits 110, which keeps 0x03;
  // shifting in the low six bits of A9 gives 0xE9. A byte that cannot start a character gives one
  // "?" and the scan goes on with the next byte.
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    int len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      len = 4;
    } else {
      out.push_back(u'?');
      ++i;
      continue;
    }
    // A character cut off by the end of the string ends the conversion; without this test the loop
    // below would read past the end.
    if (i + len > s.size()) break;
    for (int k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    // Characters above 0xFFFF take two units. For 0x1F600 the rest is 0xF600, whose upper part
    // 0x3D gives 0xD83D and whose lower part 0x200 gives 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Text of an old-style metafile: one byte per character (Windows-1252 in
// its Latin-1 part; anything else becomes "?").
std::string Utf8ToLatin1(const std::string& s) {
  // Goes over UTF-16 units, so a character above 0xFFFF comes out as two "?".
  std::string out;
  for (char16_t c : Utf8To16(s))
    out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

U_COLORREF ColorRef(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return Uemf().colorref3_set(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

using PenKey = std::tuple<TColor, int32_t, int>;
using BrushKey = std::tuple<TColor, int>;
using FontKey = std::tuple<std::string, int32_t, uint32_t, int32_t>;

// A filled rectangle has no outline whatever the canvas pen was, so these records share one clear
// pen. For the others the colour is resolved first, so that two TColor values standing for the
// same RGB colour share a pen.
PenKey KeyOfPen(const TMetaRecord& r) {
  if (r.Op == moFillRect) return {clBlack, 1, psClear};
  return {ColorToRGB(r.PenColor), r.PenWidth, r.PenStyle};
}
// Clear brushes get one fixed colour in the key, because their own colour never shows and would
// only make more objects. Every style other than clear counts as solid.
BrushKey KeyOfBrush(const TMetaRecord& r) {
  const bool clear = r.BrushStyle == bsClear;
  return {clear ? clBlack : ColorToRGB(r.BrushColor), clear ? 1 : 0};
}
// The style set is packed into bits because the map needs keys it can order. The text colour is
// left out: it belongs to the device context, not to the font.
FontKey KeyOfFont(const TMetaRecord& r) {
  uint32_t style = 0;
  for (TFontStyle fs : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (r.FontStyle.Contains(fs)) style |= 1u << fs;
  return {r.FontName, r.FontHeight, style, r.FontOrientation};
}

// Tells WriteRecords when the brush matters. An operation that fills but is missing here could be
// drawn with the brush of an earlier record.
bool Filled(TMetaOp op) {
  return op == moRectangle || op == moEllipse || op == moPolygon || op == moFillRect;
}

// What both writers share: which objects exist, which are selected, and the
// text state of the device context.
template <typename Backend> void WriteRecords(Backend& b, const std::vector<TMetaRecord>& recs) {
  // From the look of an object to the handle the backend gave it: a thousand lines in two colours,
  // alike in width and style, make two pens. Nothing is taken out of these maps while writing, so
  // a handle stays usable to the end.
  std::map<PenKey, uint32_t> pens;
  std::map<BrushKey, uint32_t> brushes;
  std::map<FontKey, uint32_t> fonts;
  // Stands for pen and brush together: true means that curPen and curBrush both tell what is
  // selected. The font has its own flag, as text needs neither of the two.
  bool haveSel = false;
  PenKey curPen;
  BrushKey curBrush;
  FontKey curFont;
  bool haveFont = false, haveText = false;
  U_COLORREF textColor{}, bkColor{};
  int bkMode = 0;
  bool clipSaved = false;
  // Restoring the context brings back the objects selected when it was saved, so the cur values no
  // longer hold. Dropping the flags makes the next record select again. The maps stay, because
  // restoring a context does not delete objects.
  auto invalidate = [&] { haveSel = haveFont = haveText = false; };
  for (const TMetaRecord& r : recs) {
    if (r.Op == moClipIntersect) {
      // Only the first clip since the last reset saves the context; later ones narrow the clip
      // inside the same saved state. That way a single RestoreDC takes them all off.
      if (!clipSaved) {
        b.SaveDC();
        clipSaved = true;
      }
      b.IntersectClip(r.R);
      continue;
    }
    if (r.Op == moClipPolygon) {
      if (!clipSaved) {
        b.SaveDC();
        clipSaved = true;
      }
      b.ClipPolygon(r.Pts);
      continue;
    }
    if (r.Op == moClipReset) {
      // A reset without a clip in force writes nothing, as a RestoreDC needs a SaveDC before it.
      // This is common: the canvas records a reset whenever it sets a new clip rectangle or
      // polygon.
      if (clipSaved) {
        b.RestoreDC();
        clipSaved = false;
        invalidate();
      }
      continue;
    }
    // The pixel record carries its own colour, so the selected pen and brush stay as they are.
    if (r.Op == moPixel) {
      b.Pixel(r.Pts[0], ColorRef(r.PenColor));
      continue;
    }
    if (r.Op == moText) {
      const FontKey fk = KeyOfFont(r);
      // The font is created on its first use and selected only on a change, so a run of texts in
      // one font costs one selection.
      if (!haveFont || fk != curFont) {
        auto it = fonts.find(fk);
        if (it == fonts.end()) it = fonts.emplace(fk, b.CreateFont(r)).first;
        b.Select(it->second);
        curFont = fk;
        haveFont = true;
      }
      const U_COLORREF tc = ColorRef(r.FontColor), bc = ColorRef(r.BrushColor);
      // With a clear brush the letters are drawn over what is there; with another style the ground
      // behind them is painted too.
      const int mode = r.BrushStyle == bsClear ? U_TRANSPARENT : U_OPAQUE;
      if (!haveText || std::memcmp(&tc, &textColor, sizeof tc) != 0) b.TextColor(tc);
      if (!haveText || mode != bkMode) b.BkMode(mode);
      if (mode == U_OPAQUE && (!haveText || std::memcmp(&bc, &bkColor, sizeof bc) != 0))
        b.BkColor(bc);
      textColor = tc;
      bkColor = bc;
      bkMode = mode;
      haveText = true;
      b.Text(r);
      continue;
    }
    const PenKey pk = KeyOfPen(r);
    const BrushKey bk = KeyOfBrush(r);
    // Two red lines followed by a blue one select a pen twice, not three times, if they share
    // width and style.
    if (!haveSel || pk != curPen) {
      auto it = pens.find(pk);
      if (it == pens.end()) it = pens.emplace(pk, b.CreatePen(pk)).first;
      b.Select(it->second);
      curPen = pk;
    }
    // A line with a changed brush selects nothing here and leaves curBrush alone, so that the next
    // fill is compared with what is really selected.
    if (Filled(r.Op) && (!haveSel || bk != curBrush)) {
      auto it = brushes.find(bk);
      if (it == brushes.end()) it = brushes.emplace(bk, b.CreateBrush(bk)).first;
      b.Select(it->second);
      curBrush = bk;
    } else if (!haveSel) {
      // Lines need no brush, but a brush must be known before the next fill.
      auto it = brushes.find(bk);
      if (it == brushes.end()) it = brushes.emplace(bk, b.CreateBrush(bk)).first;
      b.Select(it->second);
      curBrush = bk;
    }
    haveSel = true;
    switch (r.Op) {
    case moLine:
      b.Line(r.Pts[0], r.Pts[1]);
      break;
    case moPolyline:
      b.Polyline(r.Pts);
      break;
    case moPolygon:
      b.Polygon(r.Pts);
      break;
    case moRectangle:
      b.Rectangle(r.R);
      break;
    // A fill of (0, 0, 10, 10) is written as (0, 0, 11, 11) and so covers pixels 0 to 9 in both
    // directions.
    case moFillRect:
      // A rectangle without outline leaves out its right and bottom edges.
      b.Rectangle(Rect(r.R.Left, r.R.Top, r.R.Right + 1, r.R.Bottom + 1));
      break;
    case moEllipse:
      b.Ellipse(r.R);
      break;
    default:
      break;
    }
  }
  // A clip still in force after the last record is closed, so that each SaveDC has its RestoreDC.
  if (clipSaved) b.RestoreDC();
}

// ---- EMF --------------------------------------------------------------------------

U_RECTL Rectl(const TRect& r) {
  return Uemf().rectl_set(Uemf().point32_set(r.Left, r.Top), Uemf().point32_set(r.Right, r.Bottom));
}

// The box starts inside out, so the first point replaces all four sides. An empty list would leave
// it that way; callers pass at least the two points that the canvas asks for.
U_RECTL BoundsOf(const std::vector<TPoint>& pts) {
  TRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (TPoint p : pts) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return Rectl(b);
}

// Turns the calls of WriteRecords into EMF records held in memory by libUEMF. The constructor
// writes the header and the fixed settings, the drawing calls append records, and Finish must come
// once, last. WriteRecords is a template that calls these members by name, so a member added for
// it is needed in WmfBackend too. Copying is off because the destructor frees both library
// objects.
class EmfBackend {
public:
  EmfBackend(int32_t w, int32_t h) {
    // libUEMF asks for an output file, but the bytes are taken from its memory buffer in Finish,
    // so the file is /dev/null. The two sizes are the buffer's first size and the step it grows
    // by.
    if (Uemf().emf_start("/dev/null", 16384, 16384, &et) ||
        Uemf().emf_htable_create(128, 128, &eht))
      throw EInvalidGraphic("The metafile could not be started");
    // Device pixels at 96 per inch: the reference device has 9600 pixels
    // on 2540 millimetres.
    const U_RECTL bounds =
        Uemf().rectl_set(Uemf().point32_set(0, 0), Uemf().point32_set(w - 1, h - 1));
    // The frame is in hundredths of a millimetre and, like the bounds, includes its last unit. A
    // picture 96 pixels wide is one inch: its bounds end at 95 and its frame at 96 * 2540 / 96 - 1
    // = 2539.
    const U_RECTL frame = Uemf().rectl_set(
        Uemf().point32_set(0, 0), Uemf().point32_set(int32_t(std::lround(w * 2540.0 / 96) - 1),
                                                     int32_t(std::lround(h * 2540.0 / 96) - 1)));
    Append(Uemf().U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, Uemf().sizel_set(9600, 9600),
                                  Uemf().sizel_set(2540, 2540), 0));
    // One logical unit is one pixel in this mode, so canvas coordinates go into the records
    // unchanged.
    Append(Uemf().U_EMRSETMAPMODE_set(U_MM_TEXT));
    // The point of a text record is the top left corner of the text, as TextOut of the canvas
    // records it.
    Append(Uemf().U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT | U_TA_NOUPDATECP));
  }
  ~EmfBackend() {
    if (et) Uemf().emf_free(&et);
    if (eht) Uemf().emf_htable_free(&eht);
  }
  EmfBackend(const EmfBackend&) = delete;
  EmfBackend& operator=(const EmfBackend&) = delete;

  std::string Finish() {
    // The end record must be the last one. The buffer is copied only after emf_finish, which fills
    // in the totals of the header.
    Append(Uemf().U_EMREOF_set(0, nullptr, et));
    if (Uemf().emf_finish(et, eht)) throw EInvalidGraphic("The metafile could not be completed");
    return std::string(et->buf, et->used);
  }
  // Takes over rec: the final 1 makes libUEMF free it once it is copied into the buffer. A null
  // rec means that building it failed. Either failure throws, so SaveToEmfBytes never returns a
  // half-written picture.
  void Append(char* rec) {
    if (!rec || Uemf().emf_append(reinterpret_cast<U_ENHMETARECORD*>(rec), et, 1))
      throw EInvalidGraphic("The metafile could not take a record");
  }
  // The handle comes back through ih, which the library takes from the table eht. A logical pen
  // holds its width in x of a point, y being unused; widths below 1 are raised to 1.
  uint32_t CreatePen(const PenKey& k) {
    uint32_t ih = 0;
    const auto [color, width, style] = k;
    U_POINT w;
    w.x = std::max(1, width);
    w.y = 0;
    Append(Uemf().createpen_set(&ih, eht, Uemf().logpen_set(uint32_t(style), w, ColorRef(color))));
    return ih;
  }
  uint32_t CreateBrush(const BrushKey& k) {
    uint32_t ih = 0;
    const auto [color, clear] = k;
    Append(Uemf().createbrushindirect_set(
        &ih, eht, Uemf().logbrush_set(clear ? U_BS_NULL : U_BS_SOLID, ColorRef(color), 0)));
    return ih;
  }
  uint32_t CreateFont(const TMetaRecord& r) {
    std::u16string face = Utf8To16(r.FontName);
    // The face name field has 32 units. Cutting at 31 leaves the last one at zero from the
    // initialiser, so a long name still ends properly.
    face.resize(std::min<size_t>(face.size(), 31));
    uint16_t name[32] = {};
    std::copy(face.begin(), face.end(), name);
    // The orientation is passed twice, for the slant of the line and for that of the letters, so
    // that turned text keeps its letters upright on its baseline.
    U_LOGFONT lf = Uemf().logfont_set(
        r.FontHeight, 0, r.FontOrientation, r.FontOrientation,
        r.FontStyle.Contains(fsBold) ? U_FW_BOLD : U_FW_NORMAL, r.FontStyle.Contains(fsItalic),
        r.FontStyle.Contains(fsUnderline), r.FontStyle.Contains(fsStrikeOut), U_DEFAULT_CHARSET,
        U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_NONANTIALIASED_QUALITY,
        U_DEFAULT_PITCH | U_FF_DONTCARE, name);
    uint32_t ih = 0;
    Append(
        Uemf().extcreatefontindirectw_set(&ih, eht, reinterpret_cast<const char*>(&lf), nullptr));
    return ih;
  }
  void Select(uint32_t ih) { Append(Uemf().selectobject_set(ih, eht)); }
  void TextColor(U_COLORREF c) { Append(Uemf().U_EMRSETTEXTCOLOR_set(c)); }
  void BkColor(U_COLORREF c) { Append(Uemf().U_EMRSETBKCOLOR_set(c)); }
  void BkMode(int m) { Append(Uemf().U_EMRSETBKMODE_set(uint32_t(m))); }
  void SaveDC() { Append(Uemf().U_EMRSAVEDC_set()); }
  void RestoreDC() { Append(Uemf().U_EMRRESTOREDC_set(-1)); }
  void IntersectClip(const TRect& r) { Append(Uemf().U_EMRINTERSECTCLIPRECT_set(Rectl(r))); }
  // The polygon as a path, selected as clip path in common with the clip.
  void ClipPolygon(const std::vector<TPoint>& pts) {
    Append(Uemf().U_EMRBEGINPATH_set());
    // Fewer than three points enclose nothing, so no polygon goes into the path; the path is still
    // opened, closed and selected.
    if (pts.size() >= 3) {
      std::vector<U_POINTL> p;
      for (TPoint q : pts)
        p.push_back(Uemf().point32_set(q.X, q.Y));
      Append(Uemf().U_EMRPOLYGON_set(BoundsOf(pts), uint32_t(p.size()), p.data()));
    }
    Append(Uemf().U_EMRENDPATH_set());
    Append(Uemf().U_EMRSELECTCLIPPATH_set(U_RGN_AND));
  }
  void Pixel(TPoint p, U_COLORREF c) {
    Append(Uemf().U_EMRSETPIXELV_set(Uemf().point32_set(p.X, p.Y), c));
  }
  // LineTo draws from the current position, so the move must come first. The position left by an
  // earlier record does not matter.
  void Line(TPoint a, TPoint b) {
    Append(Uemf().U_EMRMOVETOEX_set(Uemf().point32_set(a.X, a.Y)));
    Append(Uemf().U_EMRLINETO_set(Uemf().point32_set(b.X, b.Y)));
  }
  void Polyline(const std::vector<TPoint>& pts) {
    std::vector<U_POINTL> p;
    for (TPoint q : pts)
      p.push_back(Uemf().point32_set(q.X, q.Y));
    Append(Uemf().U_EMRPOLYLINE_set(BoundsOf(pts), uint32_t(p.size()), p.data()));
  }
  void Polygon(const std::vector<TPoint>& pts) {
    std::vector<U_POINTL> p;
    for (TPoint q : pts)
      p.push_back(Uemf().point32_set(q.X, q.Y));
    Append(Uemf().U_EMRPOLYGON_set(BoundsOf(pts), uint32_t(p.size()), p.data()));
  }
  void Rectangle(const TRect& r) { Append(Uemf().U_EMRRECTANGLE_set(Rectl(r))); }
  void Ellipse(const TRect& r) { Append(Uemf().U_EMRELLIPSE_set(Rectl(r))); }
  void Text(const TMetaRecord& r) {
    std::u16string s = Utf8To16(r.Text);
    // An empty text writes no record, which also keeps the spacing array below from being asked
    // for with no entries.
    if (s.empty()) return;
    std::vector<uint16_t> chars(s.begin(), s.end());
    // The record wants an advance for each UTF-16 unit, which dx_set works out from the font
    // height. The height is passed as negative, which for Windows fonts means the height of the
    // letters instead of the line cell.
    uint32_t* dx = Uemf().dx_set(-std::abs(r.FontHeight), U_FW_NORMAL, uint32_t(chars.size()));
    const U_RECTL box = Rectl(r.R);
    char* text = Uemf().emrtext_set(Uemf().point32_set(r.Pts[0].X, r.Pts[0].Y),
                                    uint32_t(chars.size()), 2, chars.data(), 0, box, dx);
    // The library copies the advances into the text block and the text block into the record. So
    // dx and text are freed here, while rec goes to Append, which frees it.
    free(dx);
    char* rec = Uemf().U_EMREXTTEXTOUTW_set(box, U_GM_COMPATIBLE, 1.0f, 1.0f,
                                            reinterpret_cast<PU_EMRTEXT>(text));
    free(text);
    Append(rec);
  }

private:
  EMFTRACK* et = nullptr;
  EMFHANDLES* eht = nullptr;
};

// ---- WMF --------------------------------------------------------------------------

int16_t C16(int32_t v) {
  // Values beyond 16 bits stop at the limit: 40000 becomes 32767. A plain cast would wrap it to
  // -25536 and throw the point to the other side of the picture.
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}
U_POINT16 P16(TPoint p) {
  U_POINT16 q;
  q.x = C16(p.X);
  q.y = C16(p.Y);
  return q;
}
U_RECT16 R16(const TRect& r) {
  U_RECT16 q;
  q.left = C16(r.Left);
  q.top = C16(r.Top);
  q.right = C16(r.Right);
  q.bottom = C16(r.Bottom);
  return q;
}

// Offers WriteRecords the same calls as EmfBackend, for the older format: coordinates are limited
// to 16 bits by C16, and text and font names have one byte per character. The order is the same
// too, with the constructor first and Finish once at the end.
class WmfBackend {
public:
  WmfBackend(int32_t w, int32_t h) {
    if (Uemf().wmf_start("/dev/null", 16384, 16384, &wt) ||
        Uemf().wmf_htable_create(128, 128, &wht))
      throw EInvalidGraphic("The metafile could not be started");
    // A placeable header: the picture's size in inches at 96 units per inch.
    U_PAIRF size;
    // A picture 192 pixels wide is given as 2.0 inches, which at 96 units per inch is 192 units
    // again.
    size.x = float(w / 96.0);
    size.y = float(h / 96.0);
    char* rec = Uemf().U_WMRHEADER_set(&size, 96);
    // The header has an append function of its own and must come before the ordinary records.
    if (!rec || Uemf().wmf_header_append(reinterpret_cast<U_METARECORD*>(rec), wt, 1))
      throw EInvalidGraphic("The metafile could not be started");
    // The window is as large as the picture, so one unit in the records is one canvas pixel. Sizes
    // above 32767 are cut to that by C16.
    U_POINT16 org{0, 0}, ext{C16(w), C16(h)};
    Append(Uemf().U_WMRSETWINDOWORG_set(org));
    Append(Uemf().U_WMRSETWINDOWEXT_set(ext));
    Append(Uemf().U_WMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT | U_TA_NOUPDATECP));
  }
  ~WmfBackend() {
    if (wt) Uemf().wmf_free(&wt);
    if (wht) Uemf().wmf_htable_free(&wht);
  }
  WmfBackend(const WmfBackend&) = delete;
  WmfBackend& operator=(const WmfBackend&) = delete;

  std::string Finish() {
    // As in the EMF writer, the end record comes last and the buffer is copied only after the
    // library has completed it.
    Append(Uemf().U_WMREOF_set());
    if (Uemf().wmf_finish(wt)) throw EInvalidGraphic("The metafile could not be completed");
    return std::string(wt->buf, wt->used);
  }
  // Owns rec in the same way as the EMF version: the library frees it after copying, and a null or
  // refused record throws.
  void Append(char* rec) {
    if (!rec || Uemf().wmf_append(reinterpret_cast<U_METARECORD*>(rec), wt, 1))
      throw EInvalidGraphic("The metafile could not take a record");
  }
  uint32_t CreatePen(const PenKey& k) {
    uint32_t ih = 0;
    const auto [color, width, style] = k;
    Append(Uemf().wcreatepenindirect_set(
        &ih, wht,
        Uemf().U_PEN_set(uint16_t(style), uint16_t(std::max(1, width)), ColorRef(color))));
    return ih;
  }
  uint32_t CreateBrush(const BrushKey& k) {
    uint32_t ih = 0;
    const auto [color, clear] = k;
    Append(Uemf().wcreatebrushindirect_set(
        &ih, wht, Uemf().U_WLOGBRUSH_set(clear ? U_BS_NULL : U_BS_SOLID, ColorRef(color), 0)));
    return ih;
  }
  uint32_t CreateFont(const TMetaRecord& r) {
    // The name is converted before it is cut, so the 31 counts single-byte characters and cannot
    // split a UTF-8 sequence.
    std::string face = Utf8ToLatin1(r.FontName).substr(0, 31);
    U_FONT* f = Uemf().U_FONT_set(
        C16(r.FontHeight), 0, C16(r.FontOrientation), C16(r.FontOrientation),
        r.FontStyle.Contains(fsBold) ? U_FW_BOLD : U_FW_NORMAL, r.FontStyle.Contains(fsItalic),
        r.FontStyle.Contains(fsUnderline), r.FontStyle.Contains(fsStrikeOut), U_DEFAULT_CHARSET,
        U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_NONANTIALIASED_QUALITY,
        U_DEFAULT_PITCH | U_FF_DONTCARE, face.data());
    uint32_t ih = 0;
    char* rec = Uemf().wcreatefontindirect_set(&ih, wht, f);
    // The library has copied the font into rec by now. Freeing f before Append means that it is
    // not lost if Append throws.
    free(f);
    Append(rec);
    return ih;
  }
  // Object handles of libUEMF count from 1; the records count from 0.
  void Select(uint32_t ih) { Append(Uemf().wselectobject_set(ih, wht)); }
  void TextColor(U_COLORREF c) { Append(Uemf().U_WMRSETTEXTCOLOR_set(c)); }
  void BkColor(U_COLORREF c) { Append(Uemf().U_WMRSETBKCOLOR_set(c)); }
  void BkMode(int m) { Append(Uemf().U_WMRSETBKMODE_set(uint16_t(m))); }
  void SaveDC() { Append(Uemf().U_WMRSAVEDC_set()); }
  void RestoreDC() { Append(Uemf().U_WMRRESTOREDC_set(-1)); }
  void IntersectClip(const TRect& r) { Append(Uemf().U_WMRINTERSECTCLIPRECT_set(R16(r))); }
  // Old-style metafiles have no clip paths: the polygon's bounding box is
  // the nearest they can keep.
  void ClipPolygon(const std::vector<TPoint>& pts) {
    // The right and bottom sides get one more than the largest point, because a clip rectangle
    // leaves these edges out. Points (10, 10), (20, 10) and (20, 30) give the box (10, 10, 21,
    // 31). No points give an empty box, which clips everything away.
    TRect r = Rect(0, 0, 0, 0);
    if (!pts.empty()) {
      r = Rect(pts[0].X, pts[0].Y, pts[0].X, pts[0].Y);
      for (TPoint q : pts) {
        r.Left = std::min(r.Left, q.X);
        r.Top = std::min(r.Top, q.Y);
        r.Right = std::max(r.Right, q.X + 1);
        r.Bottom = std::max(r.Bottom, q.Y + 1);
      }
    }
    IntersectClip(r);
  }
  void Pixel(TPoint p, U_COLORREF c) { Append(Uemf().U_WMRSETPIXEL_set(c, P16(p))); }
  void Line(TPoint a, TPoint b) {
    Append(Uemf().U_WMRMOVETO_set(P16(a)));
    Append(Uemf().U_WMRLINETO_set(P16(b)));
  }
  void Polyline(const std::vector<TPoint>& pts) {
    std::vector<U_POINT16> p;
    for (TPoint q : pts)
      p.push_back(P16(q));
    Append(Uemf().U_WMRPOLYLINE_set(uint16_t(p.size()), p.data()));
  }
  void Polygon(const std::vector<TPoint>& pts) {
    std::vector<U_POINT16> p;
    for (TPoint q : pts)
      p.push_back(P16(q));
    Append(Uemf().U_WMRPOLYGON_set(uint16_t(p.size()), p.data()));
  }
  void Rectangle(const TRect& r) { Append(Uemf().U_WMRRECTANGLE_set(R16(r))); }
  void Ellipse(const TRect& r) { Append(Uemf().U_WMRELLIPSE_set(R16(r))); }
  void Text(const TMetaRecord& r) {
    std::string s = Utf8ToLatin1(r.Text);
    // The call below passes no length and no advances: the text ends at its first zero byte, and
    // whoever plays the file spaces the letters.
    if (s.empty()) return;
    Append(Uemf().U_WMRTEXTOUT_set(P16(r.Pts[0]), s.data()));
  }

private:
  WMFTRACK* wt = nullptr;
  WMFHANDLES* wht = nullptr;
};

} // namespace

// ---- TMetafile ------------------------------------------------------------------------

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Changing the size also throws the recorded drawing away, even when the size stays the same.
// Negative sizes become 0.
void TMetafile::SetSize(int32_t w, int32_t h) {
  FWidth = std::max(0, w);
  FHeight = std::max(0, h);
  FRecords.clear();
  Changed();
}

void TMetafile::Clear() {
  FRecords.clear();
  Changed();
}

// Repeats the records on c in the order they were made, moved by (x, y). Each record carries the
// whole pen and brush, so none depends on the one before it, apart from the clip records, which
// build on each other. Afterwards c keeps the pen, the brush and, after a text, the font of the
// last records.
void TMetafile::PlayOn(TCanvas* c, int32_t x, int32_t y) const {
  auto at = [&](TPoint p) { return Point(p.X + x, p.Y + y); };
  auto rect = [&](TRect r) {
    r.Offset(x, y);
    return r;
  };
  for (const TMetaRecord& r : FRecords) {
    c->Pen()->SetColor(r.PenColor);
    c->Pen()->SetWidth(r.PenWidth);
    c->Pen()->SetStyle(r.PenStyle);
    c->Brush()->SetColor(r.BrushColor);
    c->Brush()->SetStyle(r.BrushStyle);
    switch (r.Op) {
    case moLine:
      c->MoveTo(at(r.Pts[0]).X, at(r.Pts[0]).Y);
      c->LineTo(at(r.Pts[1]).X, at(r.Pts[1]).Y);
      break;
    case moPolyline:
    case moPolygon: {
      std::vector<TPoint> pts;
      for (TPoint p : r.Pts)
        pts.push_back(at(p));
      if (r.Op == moPolyline)
        c->Polyline(pts);
      else
        c->Polygon(pts);
      break;
    }
    case moRectangle:
      c->Rectangle(rect(r.R));
      break;
    case moEllipse:
      c->Ellipse(rect(r.R));
      break;
    case moFillRect:
      c->FillRect(rect(r.R));
      break;
    // Only text needs the font, so it is set here and not for each record.
    case moText:
      c->Font()->SetName(r.FontName);
      c->Font()->SetHeight(r.FontHeight);
      c->Font()->SetStyle(r.FontStyle);
      c->Font()->SetColor(r.FontColor);
      c->Font()->SetOrientation(r.FontOrientation);
      c->TextOut(at(r.Pts[0]).X, at(r.Pts[0]).Y, r.Text);
      break;
    case moPixel:
      c->SetPixel(at(r.Pts[0]).X, at(r.Pts[0]).Y, r.PenColor);
      break;
    case moClipIntersect:
      c->IntersectClipRect(rect(r.R));
      break;
    case moClipReset:
      c->ResetClipRect();
      break;
    case moClipPolygon: {
      std::vector<TPoint> pts;
      for (TPoint p : r.Pts)
        pts.push_back(at(p));
      c->SetClipPolygon(pts);
      break;
    }
    }
  }
}

// Only the top left corner of r is used: the picture is played at its own size and not stretched
// to the rectangle.
void TMetafile::Draw(TCanvas* canvas, const TRect& r) {
  PlayOn(canvas, r.Left, r.Top);
}

std::string TMetafile::SaveToEmfBytes() const {
  // A side of 0 is written as 1, since the header stores the last pixel, which would otherwise be
  // -1.
  EmfBackend b(std::max(1, FWidth), std::max(1, FHeight));
  WriteRecords(b, FRecords);
  return b.Finish();
}

std::string TMetafile::SaveToWmfBytes() const {
  WmfBackend b(std::max(1, FWidth), std::max(1, FHeight));
  WriteRecords(b, FRecords);
  return b.Finish();
}

// FEnhanced alone picks the format; the name given to SaveToFile has no say in it.
std::string TMetafile::SaveToBytes() {
  return FEnhanced ? SaveToEmfBytes() : SaveToWmfBytes();
}

void TMetafile::SaveToFile(const std::string& fileName) {
  // The bytes are complete before the file is touched, so a metafile that cannot be written throws
  // without reaching the file.
  WriteFileAtomically(fileName, SaveToBytes());
}

void TMetafile::LoadFromBytes(const std::string&) {
  throw EInvalidGraphic("Metafiles cannot be read");
}

// Copies the records, so later drawing on either metafile leaves the other as it is. Sources of
// other kinds go to the base class.
void TMetafile::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TMetafile*>(Source)) {
    FWidth = m->FWidth;
    FHeight = m->FHeight;
    FEnhanced = m->FEnhanced;
    FRecords = m->FRecords;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// ---- TMetafileCanvas ------------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TMetafile* Metafile) : FMetafile(Metafile) {
  // A new canvas starts an empty picture; what the metafile held is gone. The canvas keeps only a
  // pointer, so the metafile must outlive it.
  FMetafile->FRecords.clear();
  FClipRect = Rect(0, 0, FMetafile->Width(), FMetafile->Height());
}

TMetafileCanvas::~TMetafileCanvas() {
  // Recording itself reports no changes. The owner hears of the whole drawing once, when the
  // canvas goes, and so the drawing is finished only after the canvas is destroyed.
  if (FMetafile->OnChange) FMetafile->OnChange(FMetafile);
}

// Stores the full pen, brush and font with each record, so later changes to the canvas tools do
// not alter what is already drawn. The reference points into a vector and is good only until the
// next Add, which may move the records.
TMetaRecord& TMetafileCanvas::Add(TMetaOp op) {
  TMetaRecord& r = FMetafile->FRecords.emplace_back();
  r.Op = op;
  r.PenColor = Pen()->Color();
  r.PenWidth = Pen()->Width();
  r.PenStyle = Pen()->Style();
  r.BrushColor = Brush()->Color();
  r.BrushStyle = Brush()->Style();
  r.FontName = Font()->Name();
  r.FontHeight = Font()->Height();
  r.FontStyle = Font()->Style();
  r.FontColor = Font()->Color();
  r.FontOrientation = Font()->Orientation();
  return r;
}

// With a clear pen nothing is recorded, yet the position still moves, so that the next LineTo
// starts at the right place.
void TMetafileCanvas::LineTo(int32_t x, int32_t y) {
  if (Pen()->Style() != psClear) Add(moLine).Pts = {PenPos(), Point(x, y)};
  MoveTo(x, y);
}

void TMetafileCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  if (Pen()->Style() != psClear) Add(moPolyline).Pts = points;
}

// Recorded even with a clear pen, unlike Polyline, because the brush may still fill the inside.
void TMetafileCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  Add(moPolygon).Pts = points;
}

void TMetafileCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add(moRectangle).R = Rect(x1, y1, x2, y2);
}

void TMetafileCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, int32_t) {
  // Kept as a plain rectangle: none of the graphs rounds corners.
  Rectangle(x1, y1, x2, y2);
}

void TMetafileCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add(moEllipse).R = Rect(x1, y1, x2, y2);
}

void TMetafileCanvas::FillRect(const TRect& r) {
  if (Brush()->Style() == bsClear) return;
  Add(moFillRect).R = r;
}

// Draws the frame as an outlined rectangle. For that the pen takes the brush's colour and the
// brush turns clear, so that the inside stays untouched. Add copies both at once, so they can be
// put back right after it.
void TMetafileCanvas::FrameRect(const TRect& r) {
  TPen saved;
  saved.Assign(Pen());
  TBrushStyle bs = Brush()->Style();
  Pen()->SetColor(Brush()->Color());
  Pen()->SetWidth(1);
  Pen()->SetStyle(psSolid);
  Brush()->SetStyle(bsClear);
  Add(moRectangle).R = r;
  Brush()->SetStyle(bs);
  Pen()->Assign(&saved);
}

void TMetafileCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  // Measured even for an empty text, because the position moves by it in either case; only the
  // record is left out.
  const TSize ext = TextExtent(text);
  if (!text.empty()) {
    TMetaRecord& r = Add(moText);
    r.Pts = {Point(x, y)};
    r.Text = text;
    r.R = Rect(x, y, x + ext.cx, y + ext.cy);
  }
  MoveTo(x + ext.cx, y);
}

void TMetafileCanvas::TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text) {
  FillRect(r);
  TextOut(x, y, text);
}

void TMetafileCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  TMetaRecord& r = Add(moPixel);
  r.Pts = {Point(x, y)};
  // Replaces the pen colour that Add stored, as PlayOn and WriteRecords take the colour of a pixel
  // from there. The canvas pen itself is not changed.
  r.PenColor = c;
}

TRect TMetafileCanvas::ClipRect() const {
  return FClipRect;
}

void TMetafileCanvas::SetClipRect(const TRect& r) {
  // The clip polygon stays through a new rectangle.
  const bool poly = HasClipPolygon();
  // A copy, taken before the reset below, so that the same points can be set again on the new
  // rectangle.
  const std::vector<TPoint> keep = ClipPolygonPoints();
  ResetClipRect();
  IntersectClipRect(r);
  if (poly) SetClipPolygon(keep);
}

void TMetafileCanvas::ResetClipRect() {
  TCanvas::ResetClipRect();
  // FClipRect and the records must change together: ClipRect answers from the first, while
  // playback and the writers follow the second.
  FClipRect = Rect(0, 0, FMetafile->Width(), FMetafile->Height());
  Add(moClipReset);
}

void TMetafileCanvas::SetClipPolygon(const std::vector<TPoint>& points) {
  // A new polygon replaces the last one: the clip starts again from the
  // rectangle.
  const TRect keep = FClipRect;
  // Recorded directly, not through ResetClipRect, which would also widen FClipRect to the whole
  // picture.
  Add(moClipReset);
  // The reset also takes off the rectangle during playback, so it is recorded again. In a 200 by
  // 100 picture clipped to (10, 10, 50, 50) the records are reset, that rectangle, then the
  // polygon. A rectangle equal to the whole picture is left out.
  if (keep != Rect(0, 0, FMetafile->Width(), FMetafile->Height())) Add(moClipIntersect).R = keep;
  TCanvas::SetClipPolygon(points);
  Add(moClipPolygon).Pts = points;
}

// A single clip cannot be taken off, so everything is reset and the rectangle, saved beforehand,
// is set again.
void TMetafileCanvas::ClearClipPolygon() {
  if (!HasClipPolygon()) return;
  const TRect keep = FClipRect;
  ResetClipRect();
  IntersectClipRect(keep);
}

// FClipRect keeps the result of all rectangles so far, while the record holds only r: playback
// intersects step by step and arrives at the same clip.
void TMetafileCanvas::IntersectClipRect(const TRect& r) {
  TRect out;
  IntersectRect(out, FClipRect, r);
  FClipRect = out;
  Add(moClipIntersect).R = r;
}
