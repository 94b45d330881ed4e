// The move/resize handles: attaching and releasing controls, the grid with
// a scrolled canvas, grips by resize mode, drags with the mouse as the
// platform delivers it (press, move, release at pixel positions), clamping
// at the canvas edges, arrow keys, presses that miss the selection, and the
// grips as painted.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "vcl/ScrollingPaintBox.h"
#include "vcl/StretchHandle.h"

namespace {

// A form holding a 400 x 300 canvas with three blocks: A (70 x 70 at
// (100, 50)), B (70 x 70 at (200, 50)) and C (40 x 40 at (300, 200)).
struct StretchHandle : ::testing::Test {
  std::unique_ptr<TForm> Form{new TForm(nullptr)};
  TScrollingPaintBox* Box = nullptr;
  TPanel *A = nullptr, *B = nullptr, *C = nullptr;
  TStretchHandle* H = nullptr;

  StretchHandle() {
    Form->SetBounds(0, 0, 420, 320);
    Box = new TScrollingPaintBox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Box->BorderStyle = bsNone;
    Box->SetColor(clWhite);
    A = Block(100, 50, 70, 70);
    B = Block(200, 50, 70, 70);
    C = Block(300, 200, 40, 40);
    H = new TStretchHandle(Form.get());
    Form->Show();
  }
  TPanel* Block(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* p = new TPanel(Form.get());
    p->SetParent(Box);
    p->SetBounds(x, y, w, h);
    p->SetBevelOuter(bvNone);
    p->SetColor(clSilver);
    return p;
  }
  // A left-button drag from one point of the handle to another.
  void Drag(TPoint from, TPoint to) {
    H->MouseDown(mbLeft, {ssLeft}, from.X, from.Y);
    H->MouseMove({ssLeft}, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
    H->MouseMove({ssLeft}, to.X, to.Y);
    H->MouseUp(mbLeft, {}, to.X, to.Y);
  }
};

TEST_F(StretchHandle, TheHandleSurroundsTheAttachedBlocks) {
  EXPECT_FALSE(H->Visible());
  EXPECT_FALSE(H->Enabled());
  EXPECT_EQ(H->BoundsRect(), Bounds(0, 0, 24, 24));
  EXPECT_EQ(H->GetChildControl(0), nullptr);

  H->Attach(A);
  EXPECT_EQ(H->Parent(), Box);
  EXPECT_TRUE(H->Visible());
  EXPECT_TRUE(H->Enabled());
  EXPECT_TRUE(H->Focused());
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 75, 75));
  // The handle lies over the blocks.
  EXPECT_EQ(Box->Controls(Box->ControlCount() - 1), H);

  H->Attach(B);
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 175, 75));
  H->Attach(B); // twice changes nothing
  H->Attach(nullptr);
  EXPECT_EQ(H->ChildCount(), 2);
  EXPECT_EQ(H->IndexOf(B), 1);
  EXPECT_EQ(H->GetChildControl(1), B);
  EXPECT_EQ(H->GetChildControl(-1), nullptr);
  EXPECT_EQ(H->GetChildControl(2), nullptr);
  EXPECT_FALSE(H->ChildAttached(C));

  // Down to one: the bounds are A's again; then none: the handle leaves the
  // canvas, and the blocks stay where they are.
  H->ReleaseChild(B);
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 75, 75));
  H->SetLocked(true);
  H->ReleaseChild(A);
  EXPECT_FALSE(H->Attached());
  EXPECT_EQ(H->Parent(), nullptr);
  EXPECT_FALSE(H->Visible());
  EXPECT_FALSE(H->Locked());
  EXPECT_EQ(A->BoundsRect(), Bounds(100, 50, 70, 70));
  EXPECT_EQ(B->BoundsRect(), Bounds(200, 50, 70, 70));
}

TEST_F(StretchHandle, TheUnionDoesNotDependOnTheAttachOrder) {
  struct Row {
    TPanel *first, *second;
    TRect expected;
  };
  const Row rows[] = {
      {A, B, Bounds(98, 48, 175, 75)},
      {B, A, Bounds(98, 48, 175, 75)},
      {A, C, Rect(98, 48, 343, 243)},
      {C, A, Rect(98, 48, 343, 243)},
  };
  for (const Row& r : rows) {
    H->Detach();
    H->Attach(r.first);
    H->Attach(r.second);
    EXPECT_EQ(H->BoundsRect(), r.expected) << r.first->Left() << " then " << r.second->Left();
  }
}

TEST_F(StretchHandle, DetachDropsTheSelectionAndLeavesTheBlocks) {
  H->Attach(A);
  H->Attach(C);
  H->SetLocked(true);
  H->Detach();
  EXPECT_EQ(H->ChildCount(), 0);
  EXPECT_FALSE(H->Locked());
  EXPECT_FALSE(H->Visible());
  EXPECT_FALSE(H->Enabled());
  EXPECT_EQ(H->Width(), 24);
  EXPECT_EQ(H->Height(), 24);
  EXPECT_EQ(A->BoundsRect(), Bounds(100, 50, 70, 70));
  EXPECT_EQ(C->BoundsRect(), Bounds(300, 200, 40, 40));
}

TEST_F(StretchHandle, ABlockOfAnotherParentStartsANewSelection) {
  TPanel* other = new TPanel(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 10, 30, 30);
  H->Attach(A);
  H->Attach(B);
  H->Attach(other);
  EXPECT_EQ(H->ChildCount(), 1);
  EXPECT_EQ(H->GetChildControl(0), other);
  EXPECT_EQ(H->Parent(), Form.get());
  EXPECT_EQ(H->BoundsRect(), Bounds(8, 8, 35, 35));
}

TEST_F(StretchHandle, AFormCannotBeAttached) {
  try {
    H->Attach(Form.get());
    FAIL() << "no EBadChild";
  } catch (const EBadChild& e) {
    EXPECT_EQ(e.Message, "Handles can not be attached to a Form!");
  }
  EXPECT_FALSE(H->Attached());
}

TEST_F(StretchHandle, AFreedBlockLeavesTheSelection) {
  H->Attach(A);
  H->Attach(B);
  delete B;
  EXPECT_EQ(H->ChildCount(), 1);
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 75, 75));
  delete A;
  EXPECT_FALSE(H->Attached());
  EXPECT_FALSE(H->Visible());
  H->SetBounds(10, 10, 50, 50); // nothing left to move
  EXPECT_EQ(H->BoundsRect(), Bounds(10, 10, 50, 50));
}

TEST_F(StretchHandle, TheGridFollowsTheScrollPosition) {
  struct Row {
    int32_t grid, scroll, v, expected;
  };
  const Row rows[] = {
      {10, 15, 23, 15}, // 20 less the 5 scrolled beyond the grid
      {10, 0, 23, 20},  {10, 0, 24, 20}, {10, 0, 25, 30},
      {10, 20, 25, 30}, {10, 0, -7, 0}, // division truncates towards zero
      {8, 3, 13, 13},   {1, 7, 23, 23},
  };
  H->Attach(A);
  for (const Row& r : rows) {
    H->SetGridX(r.grid);
    H->SetGridY(r.grid);
    Box->HorzScrollBar.Position = r.scroll;
    Box->VertScrollBar.Position = 0;
    EXPECT_EQ(H->XGridAdjust(r.v), r.expected) << r.grid << " " << r.scroll << " " << r.v;
    Box->HorzScrollBar.Position = 0;
    Box->VertScrollBar.Position = r.scroll;
    EXPECT_EQ(H->YGridAdjust(r.v), r.expected) << r.grid << " " << r.scroll << " " << r.v;
  }
  // On a parent that does not scroll the position plays no part.
  TPanel* plain = new TPanel(Form.get());
  plain->SetParent(Form.get());
  TPanel* inner = new TPanel(Form.get());
  inner->SetParent(plain);
  H->Attach(inner);
  H->SetGridX(10);
  Box->HorzScrollBar.Position = 15;
  EXPECT_EQ(H->XGridAdjust(23), 20);
}

TEST_F(StretchHandle, SnappingSwitchesTheGrids) {
  EXPECT_FALSE(H->SnapToGrid());
  H->SetSnapToGrid(true);
  EXPECT_EQ(H->GridX(), 8);
  EXPECT_EQ(H->GridY(), 8);
  H->SetGridX(10);
  H->SetGridY(1);
  EXPECT_TRUE(H->SnapToGrid());
  H->SetSnapToGrid(true); // a grid of 1 becomes 8, the other stays
  EXPECT_EQ(H->GridX(), 10);
  EXPECT_EQ(H->GridY(), 8);
  H->SetSnapToGrid(false);
  EXPECT_EQ(H->GridX(), 1);
  EXPECT_EQ(H->GridY(), 1);
  H->SetGridX(0);
  H->SetGridY(40);
  EXPECT_EQ(H->GridX(), 1);
  EXPECT_EQ(H->GridY(), 32);
}

TEST_F(StretchHandle, GripsDependOnTheResizeMode) {
  H->Attach(A); // 75 x 75: corners at 0 and 75, middles at 37
  struct Row {
    TResizeMode mode;
    int32_t x, y;
    TDragStyle style;
    TCursor cursor;
  };
  const Row rows[] = {
      {rmBoth, 2, 2, dsSizeTopLeft, crSizeNWSE},   {rmBoth, 73, 73, dsSizeBottomRight, crSizeNWSE},
      {rmBoth, 73, 1, dsSizeTopRight, crSizeNESW}, {rmBoth, 1, 73, dsSizeBottomLeft, crSizeNESW},
      {rmBoth, 5, 2, dsMove, crDefault},  // 5 away is outside the grip
      {rmBoth, 37, 1, dsMove, crDefault}, // sides are not grips in this mode
      {rmVert, 38, 2, dsSizeTop, crSizeNS},        {rmVert, 35, 72, dsSizeBottom, crSizeNS},
      {rmVert, 34, 2, dsMove, crDefault},          {rmVert, 2, 2, dsMove, crDefault},
      {rmHorz, 1, 37, dsSizeLeft, crSizeWE},       {rmHorz, 74, 39, dsSizeRight, crSizeWE},
      {rmHorz, 74, 40, dsMove, crDefault},         {rmNone, 2, 2, dsMove, crDefault},
      {rmNone, 37, 37, dsMove, crDefault},
  };
  for (const Row& r : rows) {
    H->SetResizeMode(r.mode);
    H->MouseMove({}, r.x, r.y);
    EXPECT_EQ(H->DragStyle(), r.style) << r.mode << " at " << r.x << "," << r.y;
    EXPECT_EQ(H->Cursor(), r.cursor) << r.mode << " at " << r.x << "," << r.y;
  }
}

TEST_F(StretchHandle, TheLastMatchingGripWinsAndSeveralBlocksOnlyMove) {
  // A 3 x 3 block: its 8 x 8 handle has every corner within reach.
  TPanel* tiny = Block(20, 20, 3, 3);
  H->Attach(tiny);
  H->MouseMove({}, 4, 4);
  EXPECT_EQ(H->DragStyle(), dsSizeBottomLeft);
  H->Attach(A);
  H->MouseMove({}, 0, 0);
  EXPECT_EQ(H->DragStyle(), dsMove);
}

TEST_F(StretchHandle, TheRightAndTopRightGripsGiveTheSameWidth) {
  H->SetGridX(10);
  H->SetGridY(10);
  H->Attach(A);
  H->SetResizeMode(rmHorz);
  H->MouseMove({}, 73, 37);
  ASSERT_EQ(H->DragStyle(), dsSizeRight);
  Drag({73, 37}, {93, 37});
  // width = grid(20 + 75) + 5 = 105; the block grows by as much as the handle.
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 105, 75));
  EXPECT_EQ(A->BoundsRect(), Bounds(100, 50, 100, 70));

  A->SetBounds(100, 50, 70, 70);
  H->Detach();
  H->Attach(A);
  H->SetResizeMode(rmBoth);
  H->MouseMove({}, 73, 2);
  ASSERT_EQ(H->DragStyle(), dsSizeTopRight);
  Drag({73, 2}, {93, 2});
  // The top stays: grid(48) - 2 = 48.
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 105, 75));
  EXPECT_EQ(A->BoundsRect(), Bounds(100, 50, 100, 70));
}

TEST_F(StretchHandle, DragsResizeByTheirGrip) {
  struct Row {
    TResizeMode mode;
    TPoint from, to;
    TRect handle; // left, top, width, height
  };
  // Grid 1: a moved left/top edge lands 2 pixels before the pointer's
  // change, a moved right/bottom edge 5 beyond it; at least 5 x 5.
  const Row rows[] = {
      {rmBoth, {1, 1}, {11, 21}, Bounds(106, 66, 67, 57)},
      {rmBoth, {73, 73}, {63, 83}, Bounds(98, 48, 70, 90)},
      {rmBoth, {1, 73}, {-9, 63}, Bounds(86, 48, 87, 70)},
      // The pointer stops at (-25, 25), where the handle's corner would
      // meet the canvas's; the width stops at 5.
      {rmBoth, {73, 73}, {-200, -200}, Bounds(98, 48, 5, 32)},
      {rmVert, {37, 1}, {37, -9}, Bounds(98, 36, 75, 87)},
      {rmVert, {37, 73}, {37, 83}, Bounds(98, 48, 75, 90)},
      {rmHorz, {1, 37}, {11, 37}, Bounds(106, 48, 67, 75)},
  };
  for (const Row& r : rows) {
    A->SetBounds(100, 50, 70, 70);
    H->Detach();
    H->Attach(A);
    H->SetResizeMode(r.mode);
    H->MouseMove({}, r.from.X, r.from.Y);
    Drag(r.from, r.to);
    EXPECT_EQ(H->BoundsRect(), r.handle) << r.mode << " from " << r.from.X << "," << r.from.Y;
    // The block keeps its 2/3-pixel distance to the handle's edges.
    const TRect h = H->BoundsRect();
    EXPECT_EQ(A->BoundsRect(), Rect(h.Left + 2, h.Top + 2, h.Right - 3, h.Bottom - 3));
  }
}

TEST_F(StretchHandle, AMoveDragShowsItsOutlineAndEndsAtTheCanvasEdges) {
  H->Attach(A);
  H->Attach(B);
  int starts = 0, ends = 0;
  TObject* target = nullptr;
  TPoint endAt;
  H->OnStartDrag = [&](TObject*, TObject*&) { ++starts; };
  H->OnEndDrag = [&](TObject*, TObject* t, int32_t x, int32_t y) {
    ++ends;
    target = t;
    endAt = {x, y};
  };
  H->MouseDown(mbLeft, {ssLeft}, 10, 10);
  EXPECT_TRUE(H->Dragging());
  H->MouseMove({ssLeft}, 40, 30);
  EXPECT_EQ(H->Cursor(), crDrag);
  EXPECT_EQ(H->DragRect(), Bounds(126, 66, 175, 75));
  EXPECT_EQ(A->Left(), 100); // nothing moves before the release
  // Far beyond the top-left corner: the pointer stops where the handle's
  // corner meets the canvas's.
  H->MouseMove({ssLeft}, -500, -500);
  H->MouseUp(mbLeft, {}, -500, -500);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(target, Box);
  EXPECT_EQ(endAt, Point(10 - 98, 10 - 48));
  EXPECT_EQ(A->BoundsRect(), Bounds(0, 0, 70, 70));
  EXPECT_EQ(B->BoundsRect(), Bounds(100, 0, 70, 70));
  EXPECT_FALSE(H->Dragging());
  EXPECT_EQ(H->DragRect(), TRect{});
  EXPECT_EQ(H->Cursor(), crDefault);
  EXPECT_FALSE(H->MouseCapture());

  // Beyond the bottom-right: the pointer stops at the canvas's far edges.
  H->MouseDown(mbLeft, {ssLeft}, 10, 10);
  H->MouseUp(mbLeft, {}, 900, 900);
  EXPECT_EQ(endAt, Point(400 - (-2), 300 - (-2)));
  EXPECT_EQ(H->Left(), 388); // grid(402 - 10 - 2) - 2
  EXPECT_EQ(A->BoundsRect(), Bounds(390, 290, 70, 70));
}

TEST_F(StretchHandle, ALockedHandleMovesNothing) {
  H->Attach(A);
  H->SetLocked(true);
  int starts = 0;
  H->OnStartDrag = [&](TObject*, TObject*&) { ++starts; };
  H->MouseMove({}, 37, 37);
  EXPECT_EQ(H->Cursor(), crNoDrop);
  H->MouseMove({}, 2, 2);
  EXPECT_EQ(H->Cursor(), crNoDrop);
  Drag({10, 10}, {60, 60});
  EXPECT_EQ(starts, 1); // the drag is announced, but does not run
  EXPECT_FALSE(H->Dragging());
  H->SetBounds(0, 0, 200, 200);
  zol::PressKey(H, VK_RIGHT);
  EXPECT_EQ(H->BoundsRect(), Bounds(98, 48, 75, 75));
  EXPECT_EQ(A->BoundsRect(), Bounds(100, 50, 70, 70));
  // Nor does it reorder the blocks.
  H->SendToBack();
  EXPECT_EQ(Box->Controls(0), A);
}

TEST_F(StretchHandle, SetBoundsMovesAndResizesEveryBlockByTheChange) {
  H->Attach(A);
  H->Attach(C);
  H->SetBounds(H->Left() + 10, H->Top() - 5, H->Width() + 4, H->Height() + 6);
  EXPECT_EQ(A->BoundsRect(), Bounds(110, 45, 74, 76));
  EXPECT_EQ(C->BoundsRect(), Bounds(310, 195, 44, 46));
}

TEST_F(StretchHandle, ArrowKeysMoveTheSelection) {
  H->Attach(A);
  H->Attach(B);
  std::vector<uint16_t> seen;
  H->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { seen.push_back(key); };
  struct Row {
    uint16_t key;
    TShiftState shift;
    int32_t dx, dy;
  };
  const Row rows[] = {
      {VK_LEFT, {}, -1, 0},
      {VK_RIGHT, {}, 1, 0},
      {VK_UP, {}, 0, -1},
      {VK_DOWN, {}, 0, 1},
      {VK_RIGHT, {ssShift}, 1, 0},
      {VK_RIGHT, {ssCtrl}, 1, 0},
      {VK_RIGHT, {ssShift, ssCtrl}, 10, 0},
      {VK_UP, {ssShift, ssCtrl}, 0, -10},
  };
  for (const Row& r : rows) {
    const TPoint a = A->BoundsRect().TopLeft(), b = B->BoundsRect().TopLeft();
    ASSERT_TRUE(zol::PressKey(H, r.key, r.shift));
    EXPECT_EQ(A->BoundsRect().TopLeft(), Point(a.X + r.dx, a.Y + r.dy)) << r.key;
    EXPECT_EQ(B->BoundsRect().TopLeft(), Point(b.X + r.dx, b.Y + r.dy)) << r.key;
  }
  EXPECT_EQ(seen.size(), std::size(rows));
  EXPECT_TRUE(H->Focused()); // the arrows did not move the focus away
}

TEST_F(StretchHandle, PressesThatMissTheSelectionGoOn) {
  struct THit {
    TObject* who = nullptr;
    bool down = false;
    TPoint at;
  };
  std::vector<THit> hits;
  auto record = [&hits](bool down) {
    return [&hits, down](TObject* s, TMouseButton, TShiftState, int32_t x, int32_t y) {
      hits.push_back({s, down, {x, y}});
    };
  };
  for (TControl* c : std::initializer_list<TControl*>{Box, A, B, C}) {
    c->OnMouseDown = record(true);
    c->OnMouseUp = record(false);
  }
  H->Attach(A);
  H->Attach(C);
  // The second press of a double click is no press of its own.
  H->MouseDown(mbLeft, {ssLeft, ssDouble}, 110, 20);
  H->MouseDown(mbLeft, {ssLeft, ssDouble}, 10, 10);
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(H->Dragging());
  // Over B (inside the handle, outside the selection): B, in its own
  // coordinates; over empty canvas: the canvas.
  H->MouseDown(mbRight, {ssRight}, 110, 20);
  H->MouseUp(mbRight, {}, 110, 20);
  H->MouseDown(mbLeft, {ssLeft}, 150, 120);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].who, B);
  EXPECT_TRUE(hits[0].down);
  EXPECT_EQ(hits[0].at, Point(98 + 110 - 200, 48 + 20 - 50));
  EXPECT_EQ(hits[1].who, B);
  EXPECT_FALSE(hits[1].down);
  EXPECT_EQ(hits[2].who, Box);
  EXPECT_EQ(hits[2].at, Point(248, 168));
  EXPECT_FALSE(H->Dragging());
  // On a selected block (within 2 pixels of it) the press stays with the
  // handle, and a release without a drag goes on.
  hits.clear();
  H->SetLocked(true);
  H->MouseDown(mbLeft, {ssLeft, ssShift}, 0, 0);
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(H->DragShiftState.Contains(ssShift));
  H->MouseUp(mbLeft, {}, 0, 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].who, Box);
}

TEST_F(StretchHandle, TheSelectionComesToTheFrontWithTheHandleOnTop) {
  H->Attach(A);
  H->Attach(B);
  H->BringToFront();
  ASSERT_EQ(Box->ControlCount(), 4);
  EXPECT_EQ(Box->Controls(1), A);
  EXPECT_EQ(Box->Controls(2), B);
  EXPECT_EQ(Box->Controls(3), H);
  H->SendToBack();
  EXPECT_EQ(Box->Controls(0), B);
  EXPECT_EQ(Box->Controls(1), A);
  EXPECT_EQ(Box->Controls(3), H);
}

TEST_F(StretchHandle, GripsArePaintedInThePrimaryOrSecondaryColour) {
  H->SetColors(clBlue, clRed);
  H->Attach(A); // A spans 100..169 x 50..119; its grips 98..171 x 48..121
  auto bmp = Box->PaintToBitmap();
  // Corners and side middles, in the primary colour.
  for (TPoint p : {Point(100, 50), Point(169, 50), Point(100, 119), Point(169, 119), Point(134, 50),
                   Point(134, 119), Point(100, 84), Point(169, 84), Point(98, 48), Point(171, 121)})
    EXPECT_EQ(bmp->Pixel(p.X, p.Y), clBlue) << p.X << "," << p.Y;
  // Between the grips the block shows through: the handle is transparent.
  for (TPoint p : {Point(120, 50), Point(134, 84), Point(99, 70), Point(172, 122)})
    EXPECT_NE(bmp->Pixel(p.X, p.Y), clBlue) << p.X << "," << p.Y;
  EXPECT_EQ(bmp->Pixel(134, 84), clSilver);

  H->Attach(C);
  bmp = Box->PaintToBitmap();
  for (TPoint p : {Point(100, 50), Point(169, 119), Point(300, 200), Point(339, 239)})
    EXPECT_EQ(bmp->Pixel(p.X, p.Y), clRed) << p.X << "," << p.Y;
  // No side grips with several blocks.
  EXPECT_EQ(bmp->Pixel(134, 50), clSilver);
}

} // namespace
