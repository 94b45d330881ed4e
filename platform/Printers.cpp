#include "platform/Printers.h"

#include "platform/CairoApi.h"

#include "platform/Files.h"

#include <memory>

namespace {
// A4: 210 x 297 mm.
constexpr double kA4WidthPt = 595.275590551;
constexpr double kA4HeightPt = 841.88976378;
constexpr double kPointsPerPixel = 72.0 / TPrinter::PixelsPerInch;

std::string DefaultDocumentFile(const std::string& title) {
  std::string name = title.empty() ? "ZOL" : title;
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      c = '_';
  std::string folder = zol::DocumentsFolder();
  std::string file = folder + name + ".pdf";
  for (int n = 2; FileExists(file); ++n)
    file = folder + name + " (" + std::to_string(n) + ").pdf";
  return file;
}
} // namespace

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
  if (Printing()) Abort();
}

int32_t TPrinter::PageWidth() const {
  double pt = Orientation == poPortrait ? kA4WidthPt : kA4HeightPt;
  return static_cast<int32_t>(pt / kPointsPerPixel);
}

int32_t TPrinter::PageHeight() const {
  double pt = Orientation == poPortrait ? kA4HeightPt : kA4WidthPt;
  return static_cast<int32_t>(pt / kPointsPerPixel);
}

void TPrinter::AttachPage() {
  FCanvas.Attach(FSurface, {0, 0}, Rect(0, 0, PageWidth(), PageHeight()), kPointsPerPixel);
  FCanvas.SetPixelsPerInch(PixelsPerInch);
  FCanvas.Font()->SetPixelsPerInch(PixelsPerInch);
  FCanvas.Font()->SetSize(10);
  FCanvas.Brush()->SetColor(clWhite);
  FCanvas.Pen()->SetColor(clBlack);
}

void TPrinter::BeginDoc() {
  if (Printing()) throw EPrinter("Printing in progress");
  std::string file = FileName.empty() ? DefaultDocumentFile(Title) : FileName;
  double w = Orientation == poPortrait ? kA4WidthPt : kA4HeightPt;
  double h = Orientation == poPortrait ? kA4HeightPt : kA4WidthPt;
  std::unique_ptr<TReplacedFile> out;
  try {
    out = std::make_unique<TReplacedFile>(file);
  } catch (const Exception& e) {
    throw EPrinter("Cannot create the print file " + file + ": " + e.Message);
  }
  cairo_surface_t* s = Cairo().cairo_pdf_surface_create(out->WriteName().c_str(), w, h);
  if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(s);
    throw EPrinter("Cannot create the print file " + file);
  }
  FFile = std::move(out);
  if (!Title.empty())
    Cairo().cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, Title.c_str());
  FSurface = s;
  FAborted = false;
  FPageNumber = 1;
  FDocumentFile = file;
  AttachPage();
}

void TPrinter::NewPage() {
  if (!Printing()) throw EPrinter("Printer is not currently printing");
  FCanvas.Detach();
  Cairo().cairo_surface_show_page(FSurface);
  ++FPageNumber;
  AttachPage();
}

void TPrinter::EndDoc() {
  if (!Printing()) throw EPrinter("Printer is not currently printing");
  FCanvas.Detach();
  Cairo().cairo_surface_finish(FSurface);
  cairo_status_t st = Cairo().cairo_surface_status(FSurface);
  Cairo().cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  std::unique_ptr<TReplacedFile> out = std::move(FFile);
  if (st != CAIRO_STATUS_SUCCESS) throw EPrinter("The print file could not be written");
  try {
    out->Commit();
  } catch (const Exception& e) {
    throw EPrinter("The print file could not be written: " + e.Message);
  }
}

void TPrinter::Abort() {
  if (!Printing()) return;
  FCanvas.Detach();
  Cairo().cairo_surface_finish(FSurface);
  Cairo().cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  FAborted = true;
  FFile.reset(); // the temporary goes; the file stays as it was
}

TPrinter* Printer() {
  static TPrinter printer;
  return &printer;
}
