// Printing the model window through the platform's PDF printer: the Print
// action asks the print dialog and puts the diagram as drawn on one page;
// the page, drawn to an image the same way, shows the diagram's blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "platform/ActnList.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/model/ModelPrint.h"

using namespace zol::test;

TEST(ModelPrint, ThePageRectScalesScreenPixelsAndFitsThePage) {
  struct Row {
    int32_t w, h, pageW, pageH;
    TRect expected;
  };
  // 300 printer pixels per inch, 96 screen pixels per inch, a margin of
  // half an inch.
  for (const Row& r : {Row{96, 48, 2480, 3508, Rect(150, 150, 450, 300)},
                       // too wide: shrunk to the free width, aspect kept
                       Row{2000, 500, 2480, 3508, Rect(150, 150, 2330, 695)},
                       // too tall
                       Row{100, 4000, 2480, 3508, Rect(150, 150, 230, 3358)},
                       Row{0, 10, 2480, 3508, Rect(150, 150, 150, 150)}}) {
    const TRect got = ModelPageRect(r.w, r.h, r.pageW, r.pageH);
    EXPECT_EQ(got.Left, r.expected.Left) << r.w << "x" << r.h;
    EXPECT_EQ(got.Top, r.expected.Top) << r.w << "x" << r.h;
    EXPECT_EQ(got.Right, r.expected.Right) << r.w << "x" << r.h;
    EXPECT_EQ(got.Bottom, r.expected.Bottom) << r.w << "x" << r.h;
  }
}

TEST(ModelPrint, ThePrintActionPutsTheDiagramOnAPage) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  TGasioTestModel t;
  TZOLcompform* inlet = t.Builder.Add("TInlet", "Inlet");
  TZOLcompform* comp = t.Builder.Add("TComprForm", "Compressor");
  ASSERT_TRUE(inlet && comp);
  ASSERT_TRUE(t.Builder.Connect(inlet, ltOut1, comp, ltIn1));
  TModelform* m = t.Model;
  m->ModelBox->SetBounds(0, 0, 600, 400);

  TPrinter* pr = Printer();
  const std::string savedFile = pr->FileName;
  pr->FileName = dir.File("model.pdf");
  // Cancelled in the print dialog: nothing printed.
  zol::QueueDialogAnswer(mrCancel);
  ASSERT_TRUE(m->ModelAction("PrintAction")->Execute());
  EXPECT_FALSE(FileExists(pr->FileName));
  ASSERT_TRUE(m->ModelAction("PrintAction")->Execute());
  pr->FileName = savedFile;
  ASSERT_TRUE(FileExists(dir.File("model.pdf")));
  EXPECT_EQ(ReadFileBytes(dir.File("model.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(pr->PageNumber(), 1);
  EXPECT_EQ(m->ModelAction("PrintAction")->Caption(), "&Print");
  EXPECT_EQ(m->ModelAction("PrintSetupAction")->Caption(), "P&rint Settings...");
  ASSERT_TRUE(m->ModelAction("PrintSetupAction")->Execute());
  EXPECT_EQ(zol::DialogLog().back().Text, "Print Setup");

  // The same page drawn into an image: each block lies where the page rect
  // puts it, the canvas around them stays empty.
  const int32_t pageW = 1240, pageH = 1754;
  TBitmap page(pageW, pageH);
  page.Canvas()->Brush()->SetColor(clWhite);
  page.Canvas()->FillRect(Rect(0, 0, pageW, pageH));
  DrawModelPage(*m, page.Canvas(), pageW, pageH);
  const TRect r = ModelPageRect(600, 400, pageW, pageH);
  const double scale = double(r.Right - r.Left) / 600;
  const std::unique_ptr<TBitmap> screen = m->ModelBox->PaintToBitmap();
  const TColor canvasColour = screen->Canvas()->Pixel(599, 399);
  int blocks = 0;
  for (TZOLcomp* b : m->DiagramBlocks()) {
    ++blocks;
    // Just inside the block's top left corner: its frame, not the canvas.
    const int32_t x = b->Left() + 2, y = b->Top() + 2;
    ASSERT_NE(screen->Canvas()->Pixel(x, y), canvasColour) << b->Name();
    const int32_t px = r.Left + static_cast<int32_t>((x + 0.5) * scale);
    const int32_t py = r.Top + static_cast<int32_t>((y + 0.5) * scale);
    EXPECT_NE(page.Canvas()->Pixel(px, py), canvasColour) << b->Name();
  }
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(page.Canvas()->Pixel(r.Right - 2, r.Bottom - 2), canvasColour);
  EXPECT_EQ(page.Canvas()->Pixel(r.Left / 2, r.Top / 2), clWhite);
}
