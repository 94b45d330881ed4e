// The model window's diagram canvas and its selection handles: linked
// palette blocks with one of them selected, dragged on the grid of 10 and
// rendered to PNG with the grips around it.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "platform/Files.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"

TEST(DiagramSelection, ASelectedBlockIsDraggedOnTheGridAndDrawnWithItsGrips) {
  zol::test::DialogScope dialogs;
  zol::test::TempDir dir;
  std::unique_ptr<TModelform> m(NewComponent<TModelform>(nullptr));
  TScrollingPaintBox* box = m->ModelBox;
  TStretchHandle* h = m->StretchHandle1;
  EXPECT_EQ(box->HorzScrollBar.Increment, 10);
  EXPECT_EQ(box->VertScrollBar.Margin, 5);
  EXPECT_TRUE(h->SnapToGrid());
  EXPECT_EQ(h->GridX(), 10);
  EXPECT_EQ(h->GridY(), 10);
  EXPECT_FALSE(h->Attached());

  box->SetBounds(0, 0, 400, 200);
  box->BorderStyle = bsNone;
  auto place = [&](const char* cls, const char* name, int32_t x, int32_t y) {
    TZOLcomp* b = CopyZOLcompForModel(GetZOLcompFromCompLib(cls), m.get());
    b->SetName(name);
    b->SetParent(box);
    b->SetBounds(x, y, b->Width(), b->Height());
    return b;
  };
  TZOLcomp* inlet = place("TInlet", "Inlet1", 20, 60);
  TZOLcomp* comp = place("TComprForm", "Compr1", 90, 60);
  TZOLcomp* comb = place("TCombustor", "Comb1", 160, 60);
  TZOLcomp* turb = place("TTurbin", "Turb1", 250, 60);
  m->TryAlllinks();
  ASSERT_TRUE(comp->GetLink(ltIn1)->Linked);
  ASSERT_TRUE(comp->GetLink(ltOut1)->Linked);

  // Selecting puts the handles among the blocks; the diagram still sees
  // its four blocks and the links hold through a re-link.
  h->Attach(turb);
  EXPECT_EQ(h->Parent(), box);
  EXPECT_EQ(m->DiagramBlocks().size(), 4u);
  m->TryAlllinks();
  EXPECT_TRUE(inlet->GetLink(ltOut1)->Linked);
  EXPECT_TRUE(comb->GetLink(ltIn1)->Linked);
  EXPECT_EQ(m->ZOLcompAtPoint(turb->Left() + 5, turb->Top() + 5), turb);

  // A move of 27 pixels right and 4 down: the handle's corner goes to the
  // grid (248 + 27 = 275 -> 280, 58 + 4 = 62 -> 60) less its 2-pixel rim.
  h->MouseDown(mbLeft, {ssLeft}, 20, 20);
  h->MouseMove({ssLeft}, 47, 24);
  h->MouseUp(mbLeft, {}, 47, 24);
  EXPECT_EQ(turb->Left(), 280);
  EXPECT_EQ(turb->Top(), 60);

  h->Attach(comp); // same canvas: added to the selection
  h->ReleaseChild(turb);
  ASSERT_EQ(h->ChildCount(), 1);
  const std::string png = dir.File("selection.png");
  box->PaintToPngFile(png);
  ASSERT_TRUE(FileExists(png));
  TPicture pic;
  pic.LoadFromFile(png);
  TBitmap* bmp = pic.Bitmap();
  ASSERT_EQ(bmp->Width(), 400);
  ASSERT_EQ(bmp->Height(), 200);
  // The grips: 5 x 5 black squares at the corners of the block grown by 2
  // pixels and at the middles of its sides.
  const TRect r = Rect(comp->Left() - 2, comp->Top() - 2, comp->Left() + comp->Width() + 2,
                       comp->Top() + comp->Height() + 2);
  const int32_t mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  for (TPoint p :
       {Point(r.Left + 2, r.Top + 2), Point(r.Right - 3, r.Top + 2),
        Point(r.Left + 2, r.Bottom - 3), Point(r.Right - 3, r.Bottom - 3), Point(mx, r.Top + 2),
        Point(mx, r.Bottom - 3), Point(r.Left + 2, my), Point(r.Right - 3, my)})
    EXPECT_EQ(bmp->Pixel(p.X, p.Y), clBlack) << p.X << "," << p.Y;
  // Above the block, between the grips, the canvas's window colour.
  EXPECT_EQ(bmp->Pixel(mx - 10, r.Top + 1), ColorToRGB(clWindow));
  EXPECT_EQ(bmp->Pixel(390, 190), ColorToRGB(clWindow));
  // The released block has no grips left.
  EXPECT_NE(bmp->Pixel(turb->Left() - 1, turb->Top() - 1), clBlack);
}
