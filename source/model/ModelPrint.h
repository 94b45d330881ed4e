// Printing the model window: the diagram as drawn on the screen, put on one
// page of the platform's printer (a PDF writer). Screen pixels are scaled to
// the printer's resolution, and shrunk further when the diagram would not fit
// the page less a margin.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"

class TCanvas;
class TModelform;

// Where a diagram of that size (screen pixels) lies on a page of that size
// (printer pixels): the top left corner at the margin, the aspect kept.
TRect ModelPageRect(int32_t DiagramWidth, int32_t DiagramHeight, int32_t PageWidth,
                    int32_t PageHeight);
// Draws the diagram of the window on a page of that size.
void DrawModelPage(TModelform& M, TCanvas* Canvas, int32_t PageWidth, int32_t PageHeight);
// The print dialog, then the page to the printer. False when the dialog was
// cancelled or the printer failed (with its message).
bool PrintModelWindow(TModelform& M);
// The printer settings dialog.
bool ModelPrinterSettings();
