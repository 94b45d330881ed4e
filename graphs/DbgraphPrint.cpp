// The plot control on paper and in files: the printed layout, printing on
// the PDF printer, and export as a bitmap or a metafile (file or clipboard).
#include <algorithm>
#include <cmath>

#include "graphs/Dbgraph.h"
#include "platform/Clipbrd.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Printers.h"

namespace {

int32_t Round(double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}

// The hourglass until the end of the scope, also when it ends by an exception.
class HourGlass {
public:
  HourGlass() : FSaved(Screen ? Screen->Cursor() : crDefault) {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~HourGlass() {
    if (Screen) Screen->SetCursor(FSaved);
  }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

private:
  TCursor FSaved;
};

} // namespace

void TDBGraph::PrintedLayout(int32_t& xOffset, int32_t& yOffset) {
  TPrinter* pr = Printer();
  const int32_t pw = pr->PageWidth(), ph = pr->PageHeight();
  const double dpi = TheCanvas->PixelsPerInch();
  if (PrintmmWidth() > 0 && PrintmmHeight() > 0) {
    GraphWidth = Round(dpi * PrintmmWidth() / 2540);
    AllGraphsHeight = Round(dpi * PrintmmHeight() / 2540);
    GraphHeight = AllGraphsHeight;
  } else if (pw < ph) {
    GraphWidth = Round(0.7 * pw);
    // Stacked plot areas share 0.7 x the page height (the height they are
    // centred with); a single plot is a square.
    AllGraphsHeight = MultiGraph() ? Round(0.7 * ph) : GraphWidth;
    GraphHeight = AllGraphsHeight;
  } else {
    GraphWidth = AllGraphsHeight = Round(0.7 * ph);
    GraphHeight = AllGraphsHeight;
  }
  if (PrintmmXMargin() >= 0 && PrintmmYMargin() >= 0) {
    xOffset = Round(dpi * PrintmmXMargin() / 2540);
    yOffset = Round(dpi * PrintmmYMargin() / 2540);
  } else {
    xOffset = (pw - GraphWidth - xmargin1 - xmargin2) / 2;
    yOffset = Round((ph - GraphHeight - ymargin1 - ymargin2) / 2);
  }
}

void TDBGraph::PrintGraph() {
  TPrinter* pr = Printer();
  pr->BeginDoc();
  HourGlass hourGlass;
  FPrinting = true;
  TheCanvas = pr->Canvas();
  try {
    DrawGraph();
  } catch (...) {
    FPrinting = false;
    TheCanvas = Canvas();
    pr->EndDoc();
    throw;
  }
  FPrinting = false;
  TheCanvas = Canvas();
  pr->EndDoc();
}

TBitmap* TDBGraph::CurrentBitmap() {
  // Headless there is no screen paint: a picture that was never painted, or
  // that the control changed since, is painted now rather than exported
  // empty or stale.
  if (!FPainted || Picture.Width() == 0 || InvalidateCount() != FPaintedInvalidateCount)
    PaintToBitmap();
  return Picture.Bitmap();
}

void TDBGraph::SaveBitmapToFile(const std::string& Fname) {
  WriteFileAtomically(Fname, CurrentBitmap()->SaveToBytes());
}

void TDBGraph::CopyBitmapToClipBoard() {
  Clipboard()->Assign(CurrentBitmap());
}

void TDBGraph::PaintToMetafile() {
  HourGlass hourGlass;
  FPrinting = false;
  TheMetaFile.SetSize(Width(), Height());
  {
    TMetafileCanvas mc(&TheMetaFile);
    struct Back {
      TDBGraph* g;
      ~Back() { g->TheCanvas = g->Canvas(); }
    } back{this};
    TheCanvas = &mc;
    mc.Brush()->SetStyle(bsSolid);
    mc.Brush()->SetColor(Color());
    mc.FillRect(mc.ClipRect());
    DrawGraph();
  }
}

void TDBGraph::CopyMetaFileToClipBoard() {
  PaintToMetafile();
  TheMetaFile.SetEnhanced(true);
  Clipboard()->SetBuffer(CF_ENHMETAFILE, TheMetaFile.SaveToEmfBytes());
}

void TDBGraph::CopyMetaFileToFile(const std::string& Fname, bool enhanced) {
  PaintToMetafile();
  TheMetaFile.SetEnhanced(enhanced);
  TheMetaFile.SaveToFile(Fname);
}
