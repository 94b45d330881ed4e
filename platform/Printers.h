// Printing: the printer is a PDF writer. BeginDoc opens a document (the file
// FileName, or a new file named after Title in the user's documents folder),
// the canvas draws on the current page in printer pixels at 300 per inch
// (fonts are sized for that resolution, so a 10-point font prints at 10
// points), NewPage starts another page, EndDoc finishes the file and Abort
// throws the document away.
#pragma once

#include <memory>
#include <string>

#include "platform/Graphics.h"

enum TPrinterOrientation { poPortrait, poLandscape };

class TReplacedFile;

class TPrinter {
public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The file of the next document; empty: Title (or "ZOL") + ".pdf" in the
  // documents folder, numbered so that no file is overwritten.
  std::string FileName;
  std::string Title;
  TPrinterOrientation Orientation = poPortrait;
  static constexpr int32_t PixelsPerInch = 300;
  // A4 in printer pixels, turned for landscape.
  int32_t PageWidth() const;
  int32_t PageHeight() const;

  // Raises EPrinter when a document is already open or the file cannot be
  // created. The document is written as every file is (see Files.h): under a
  // temporary name that EndDoc renames over the file (a link's target), so
  // that a failed or aborted document leaves the file as it was.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return FSurface != nullptr; }
  bool Aborted() const { return FAborted; }
  int PageNumber() const { return FPageNumber; }
  // The file the last document went to.
  const std::string& DocumentFile() const { return FDocumentFile; }
  // The canvas of the current page (unbound when no document is open).
  TCanvas* Canvas() { return &FCanvas; }

private:
  void AttachPage();
  _cairo_surface* FSurface = nullptr;
  std::unique_ptr<TReplacedFile> FFile; // the document's temporary until EndDoc
  TCanvas FCanvas;
  bool FAborted = false;
  int FPageNumber = 0;
  std::string FDocumentFile;
};

ZOL_DECLARE_EXCEPTION(EPrinter, Exception)

// The library's printer.
TPrinter* Printer();
