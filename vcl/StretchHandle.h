// The move/resize handles of a diagram selection. The handle is a
// transparent control laid over the selected controls (its bounds are theirs
// grown by 2 pixels to the left and top and 3 to the right and bottom); it
// draws 5 x 5 grips around each of them and turns mouse drags and arrow keys
// into moves and resizes of the whole selection, snapped to a grid that
// follows the scroll position of a scrolling parent. A press that misses the
// selection goes on to the control under the pointer, so that the handle,
// which holds the mouse, does not swallow clicks on the rest of the diagram.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Controls.h"
#include "platform/Exceptions.h"

// What a drag of the handle does.
enum TDragStyle {
  dsMove,
  dsSizeTopLeft,
  dsSizeTopRight,
  dsSizeBottomLeft,
  dsSizeBottomRight,
  dsSizeTop,
  dsSizeLeft,
  dsSizeBottom,
  dsSizeRight
};
// Which grips a single attached control offers.
enum TResizeMode { rmBoth, rmHorz, rmVert, rmNone };
// A snapping grid in pixels, 1 to 32; 1 means no snapping.
using GridValues = int32_t;

ZOL_DECLARE_EXCEPTION(EBadChild, Exception)

// A drag begins (DragObject may be set to what is dragged; nullptr leaves
// the control itself) and ends over Target at (X, Y) of the handle.
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int32_t X, int32_t Y)>;

class TStretchHandle : public TCustomControl {
public:
  ZOL_CLASS(TStretchHandle)
  // 24 x 24 pixels, no snapping, rmBoth, disabled and invisible.
  explicit TStretchHandle(TComponent* AOwner);
  ~TStretchHandle() override;

  // Adds a control to the selection (see the unit comment); a form raises
  // EBadChild, nullptr or an attached control is ignored, and a control of
  // another parent first drops the selection.
  void Attach(TControl* ChildControl);
  // Drops the whole selection, leaving the controls as they are.
  void Detach();
  // Drops one control; the handle then surrounds the rest, or goes away.
  void ReleaseChild(TControl* ChildControl);
  int32_t IndexOf(TControl* ChildControl) const;
  bool ChildAttached(TControl* ChildControl) const { return IndexOf(ChildControl) >= 0; }
  // The attached control at idx, nullptr for a negative index or none attached.
  TControl* GetChildControl(int32_t idx) const;
  bool Attached() const { return !FChildList.empty(); }
  int32_t ChildCount() const { return static_cast<int32_t>(FChildList.size()); }

  // The attached controls to the front (or back), then the handle on top of
  // them with the focus; only while attached and not locked.
  void BringToFront();
  void SendToBack();
  // Moves and resizes every attached control by the change of the handle's
  // bounds; a locked handle keeps everything where it is.
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void SetColors(TColor Primary, TColor Secondary);
  // X (Y) snapped to the grid, which is shifted by the parent's scroll
  // position when the parent is a scroll box.
  int32_t XGridAdjust(int32_t X) const;
  int32_t YGridAdjust(int32_t Y) const;

  // The grip colour with one attached control is the control's Color
  // (default black); SecondaryColor is that with several (default mid grey).
  TColor SecondaryColor() const { return FSecondaryColor; }
  void SetSecondaryColor(TColor v);
  bool Locked() const { return FLocked; }
  void SetLocked(bool v) { FLocked = v; }
  GridValues GridX() const { return FGridX; }
  void SetGridX(GridValues v);
  GridValues GridY() const { return FGridY; }
  void SetGridY(GridValues v);
  // True when either grid is above 1. Setting it turns a grid of 1 into 8;
  // clearing it sets both grids to 1.
  bool SnapToGrid() const { return FGridX > 1 || FGridY > 1; }
  void SetSnapToGrid(bool v);
  TResizeMode ResizeMode() const { return FResizeMode; }
  void SetResizeMode(TResizeMode v) { FResizeMode = v; }
  // The cursor shown while the selection is being moved.
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor v) { FDragCursor = v; }

  // The drag under way: what it does, whether one runs, the pointer (client
  // coordinates) where it began, and the outline of the new bounds last
  // shown, in the parent's client coordinates (empty when none).
  TDragStyle DragStyle() const { return FDragStyle; }
  bool Dragging() const { return FDragging; }
  TPoint DragOffset() const { return FDragOffset; }
  TRect DragRect() const { return FDragRect; }
  // Shift keys and buttons of the last press.
  TShiftState DragShiftState;

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // The handle moves with the arrow keys itself.
  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  // Arrow keys move the selection by 1 pixel, by 10 with Shift and Ctrl
  // held together; then OnKeyDown.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  bool FocusOnClick() const override { return true; }

  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // Sets the handle's own bounds without touching the attached controls.
  void PlaceHandle(const TRect& r);
  // The handle's bounds for the attached controls (the union rule).
  TRect SurroundingBounds() const;
  // After a control left: the handle surrounds the rest, or, with none
  // left, is unlocked, disabled and hidden.
  void SurroundTheRest();
  // The attached control whose bounds, grown by 2, hold the point (client
  // coordinates), or nullptr.
  TControl* ChildAtPoint(int32_t X, int32_t Y) const;
  // Where the grips put a drag beginning at (X, Y), and the cursor shown there.
  void ChooseDragStyle(int32_t X, int32_t Y);
  // The pointer kept inside the parent during a drag.
  TPoint ClampToParent(int32_t X, int32_t Y) const;
  // The handle's bounds at the end of a drag to (X, Y).
  TRect NewBounds(int32_t X, int32_t Y) const;
  // Hands a press or release that missed the selection to the control
  // under the pointer, or else to the parent.
  void PassOn(bool Down, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void Forget(TControl* ChildControl);
  void ClearDragRect() { FDragRect = TRect{}; }

  TDragStyle FDragStyle = dsMove;
  bool FDragging = false;
  TRect FDragRect;
  bool FLocked = false;
  TColor FSecondaryColor = 8421504;
  GridValues FGridX = 1;
  GridValues FGridY = 1;
  TResizeMode FResizeMode = rmBoth;
  std::vector<TControl*> FChildList;
  TPoint FDragOffset;
  TCursor FDragCursor = crDrag;
};
