/*
 * Prints the model diagram on a single page: PrintModelWindow asks for the printer, opens the job
 * and lets DrawModelPage paint the diagram to a bitmap and stretch it into the rectangle that
 * ModelPageRect works out.
 */
#include "source/model/ModelPrint.h"

#include <algorithm>
#include <memory>

#include "platform/CommonDialogs.h"
#include "platform/Dialogs.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"
#include "source/model/ModelForm.h"

namespace {
// Half an inch around the diagram.
constexpr int32_t Margin = TPrinter::PixelsPerInch / 2;
constexpr double ScreenPixelsPerInch = 96;
} // namespace

TRect ModelPageRect(int32_t DiagramWidth, int32_t DiagramHeight, int32_t PageWidth,
                    int32_t PageHeight) {
  // An empty diagram gets an empty rectangle, which also keeps a zero size out of the divisions
  // below.
  if (DiagramWidth <= 0 || DiagramHeight <= 0) return Rect(Margin, Margin, Margin, Margin);
  double scale = TPrinter::PixelsPerInch / ScreenPixelsPerInch;
  const double freeW = std::max(1, PageWidth - 2 * Margin);
  const double freeH = std::max(1, PageHeight - 2 * Margin);
  // The smallest factor wins, so a diagram is shrunk to fit but never enlarged past its screen
  // size: 960 pixels print at most 10 inches wide.
  scale = std::min({scale, freeW / DiagramWidth, freeH / DiagramHeight});
  return Rect(Margin, Margin, Margin + static_cast<int32_t>(DiagramWidth * scale),
              Margin + static_cast<int32_t>(DiagramHeight * scale));
}

void DrawModelPage(TModelform& M, TCanvas* Canvas, int32_t PageWidth, int32_t PageHeight) {
  const std::unique_ptr<TBitmap> diagram = M.ModelBox->PaintToBitmap();
  if (!diagram || diagram->Empty()) return;
  Canvas->StretchDraw(ModelPageRect(diagram->Width(), diagram->Height(), PageWidth, PageHeight),
                      diagram.get());
}

bool PrintModelWindow(TModelform& M) {
  TPrintDialog dialog(nullptr);
  if (!dialog.Execute()) return false;
  TPrinter* pr = Printer();
  pr->Title = M.Caption();
  try {
    pr->BeginDoc();
    DrawModelPage(M, pr->Canvas(), pr->PageWidth(), pr->PageHeight());
    pr->EndDoc();
  } catch (const Exception& e) {
    // BeginDoc itself may have thrown, so only a job under way is aborted.
    if (pr->Printing()) pr->Abort();
    MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

bool ModelPrinterSettings() {
  TPrinterSetupDialog dialog(nullptr);
  return dialog.Execute();
}
