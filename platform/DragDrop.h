// Drag and drop without a display, as the window system runs it, one drag
// at a time: a drag begins on a source (the product calls BeginDrag, or a
// press of the left button on a control in automatic drag mode), the
// pointer comes over targets, each target's OnDragOver says whether it
// would take the source, and the release drops the source on the last
// target when that one accepted (OnDragDrop). The source control then hears
// how its drag ended (OnEndDrag, with the target or nullptr). A user cannot
// drag from or onto a control that is hidden or disabled, or whose form is
// disabled. Positions are in the target's client coordinates.
//
// A control's drag events and mode are kept beside it, made when first set:
// most controls never take part in a drag.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Controls.h"

// The source comes over the control, moves over it or leaves it.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Whether a press of the left button on a control starts a drag of it.
enum TDragMode { dmManual, dmAutomatic };
// Accept starts true when OnDragOver is set; the handler may refuse.
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y)>;
// A drag that the control started ended: Target took the drop, or nullptr
// when nothing did.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int32_t X, int32_t Y)>;

struct TDragEvents {
  TDragMode DragMode = dmManual;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
};

namespace zol {

// The control's drag events and mode, made when first asked for; they go
// with the control (and are copied with its designed properties).
TDragEvents& DragEvents(TControl* c);
// The same, or nullptr for a control that never had any.
const TDragEvents* FindDragEvents(const TControl* c);
// Called as a control goes away: its drag ends, it stops being a target and
// its events are freed.
void ForgetDragControl(TControl* c);

// Starts a drag of Source; false when a drag is under way already.
bool BeginDrag(TObject* Source);
// What is being dragged, or nullptr.
TObject* DragSource();
// Presses the left button on Source at (X, Y) of its client area, as the
// start of a drag: the mouse-down, and for a control in automatic drag
// mode the start of its drag. The button stays down. Nothing happens to a
// control a user cannot reach; true when a drag is under way afterwards.
bool PressToDrag(TControl* Source, int32_t X, int32_t Y, TShiftState shift = {});
// The pointer moves over Target at (X, Y) while dragging: the control it
// left hears dsDragLeave, Target dsDragEnter on coming and dsDragMove after
// that. Returns whether Target accepts the source there; a target a user
// cannot reach accepts nothing.
bool DragOverControl(TControl* Target, int32_t X, int32_t Y);
// Releases the button: the source is dropped on the last target when it
// accepted, then the source control hears the end of its drag. True when
// the source was dropped.
bool DropDrag();
// Ends the drag without a drop (Escape).
void CancelDrag();
// The whole gesture: PressToDrag on Source at its centre, over Target at
// (X, Y), release. True when Target took the drop.
bool DragAndDrop(TControl* Source, TControl* Target, int32_t X, int32_t Y, TShiftState shift = {});

} // namespace zol
