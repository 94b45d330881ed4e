#include "platform/DragDrop.h"

#include <memory>
#include <unordered_map>

namespace {

// The drag under way: what is dragged, the control that started it (when the
// source is one), the control the pointer is over and whether that one
// accepts, and where the pointer is over it.
struct TDragSession {
  TObject* Source = nullptr;
  TControl* SourceControl = nullptr;
  TControl* Target = nullptr;
  bool Accepted = false;
  TPoint At;
};
TDragSession gDrag;
// The source control of a drag being dropped, until it hears the end of its
// drag (the drop may free it).
TControl* gDropSource = nullptr;

std::unordered_map<const TControl*, std::unique_ptr<TDragEvents>>& EventsOf() {
  static std::unordered_map<const TControl*, std::unique_ptr<TDragEvents>> events;
  return events;
}

// What a target does when asked: Accept starts true when it has a handler.
void AskTarget(TControl* Target, TObject* Source, TPoint At, TDragState State, bool& Accept) {
  const TDragEvents* e = zol::FindDragEvents(Target);
  Accept = e && e->OnDragOver;
  if (Accept) e->OnDragOver(Target, Source, At.X, At.Y, State, Accept);
}

void TellEnd(TControl* Source, TObject* Target, TPoint At) {
  const TDragEvents* e = zol::FindDragEvents(Source);
  if (!e || !e->OnEndDrag) return;
  // A copy: the handler may change the control's events.
  const TEndDragEvent end = e->OnEndDrag;
  end(Source, Target, At.X, At.Y);
}

} // namespace

namespace zol {

TDragEvents& DragEvents(TControl* c) {
  std::unique_ptr<TDragEvents>& e = EventsOf()[c];
  if (!e) e = std::make_unique<TDragEvents>();
  return *e;
}

const TDragEvents* FindDragEvents(const TControl* c) {
  if (EventsOf().empty()) return nullptr;
  auto it = EventsOf().find(c);
  return it == EventsOf().end() ? nullptr : it->second.get();
}

void ForgetDragControl(TControl* c) {
  if (gDrag.Source == c || gDrag.SourceControl == c) gDrag = TDragSession{};
  if (gDropSource == c) gDropSource = nullptr;
  if (gDrag.Target == c) {
    gDrag.Target = nullptr;
    gDrag.Accepted = false;
  }
  if (!EventsOf().empty()) EventsOf().erase(c);
}

bool BeginDrag(TObject* Source) {
  if (!Source || gDrag.Source) return false;
  gDrag = TDragSession{};
  gDrag.Source = Source;
  gDrag.SourceControl = dynamic_cast<TControl*>(Source);
  return true;
}

TObject* DragSource() {
  return gDrag.Source;
}

bool PressToDrag(TControl* Source, int32_t X, int32_t Y, TShiftState shift) {
  if (!Reachable(Source) || gDrag.Source) return false;
  TShiftState down = shift;
  down.Include(ssLeft);
  Source->MouseDown(mbLeft, down, X, Y);
  const TDragEvents* e = FindDragEvents(Source);
  if (!gDrag.Source && e && e->DragMode == dmAutomatic && Reachable(Source)) BeginDrag(Source);
  return gDrag.Source != nullptr;
}

bool DragOverControl(TControl* Target, int32_t X, int32_t Y) {
  if (!gDrag.Source) return false;
  TObject* source = gDrag.Source;
  if (gDrag.Target && gDrag.Target != Target) {
    TControl* left = gDrag.Target;
    gDrag.Target = nullptr;
    gDrag.Accepted = false;
    bool ignored = false;
    AskTarget(left, source, gDrag.At, dsDragLeave, ignored);
    // The leave may have ended the drag.
    if (gDrag.Source != source) return false;
  }
  if (!Reachable(Target)) {
    gDrag.Target = nullptr;
    gDrag.Accepted = false;
    return false;
  }
  const TDragState state = gDrag.Target == Target ? dsDragMove : dsDragEnter;
  gDrag.Target = Target;
  gDrag.At = {X, Y};
  bool accept = false;
  AskTarget(Target, source, gDrag.At, state, accept);
  if (gDrag.Source != source || gDrag.Target != Target) return false;
  gDrag.Accepted = accept;
  return accept;
}

bool DropDrag() {
  if (!gDrag.Source) return false;
  const TDragSession d = gDrag;
  gDrag = TDragSession{};
  const bool drop = d.Target && d.Accepted && Reachable(d.Target);
  gDropSource = d.SourceControl;
  if (drop)
    if (const TDragEvents* e = FindDragEvents(d.Target); e && e->OnDragDrop) {
      const TDragDropEvent dropped = e->OnDragDrop;
      dropped(d.Target, d.Source, d.At.X, d.At.Y);
    }
  if (TControl* s = gDropSource) {
    gDropSource = nullptr;
    TellEnd(s, drop ? d.Target : nullptr, drop ? d.At : TPoint{});
  }
  return drop;
}

void CancelDrag() {
  if (!gDrag.Source) return;
  const TDragSession d = gDrag;
  gDrag = TDragSession{};
  if (d.Target) {
    bool ignored = false;
    AskTarget(d.Target, d.Source, d.At, dsDragLeave, ignored);
  }
  if (d.SourceControl) TellEnd(d.SourceControl, nullptr, TPoint{});
}

bool DragAndDrop(TControl* Source, TControl* Target, int32_t X, int32_t Y, TShiftState shift) {
  if (!Source || !PressToDrag(Source, Source->Width() / 2, Source->Height() / 2, shift))
    return false;
  DragOverControl(Target, X, Y);
  return DropDrag();
}

} // namespace zol
