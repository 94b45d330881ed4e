#include "platform/ExtCtrls.h"

#include <algorithm>
#include <chrono>

#include "platform/Application.h"

// ---- timer clock and timers -----------------------------------------------------------

namespace {
bool gFakeClock = false;
int64_t gFakeNow = 0;
} // namespace

namespace zol {
int64_t TimerClockMs() {
  if (gFakeClock) return gFakeNow;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
void UseFakeTimerClock(bool on) {
  gFakeClock = on;
  gFakeNow = 0;
}
void AdvanceFakeTimerClock(int64_t ms) {
  gFakeNow += ms;
}
} // namespace zol

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  UpdateTimer();
}

TTimer::~TTimer() {
  if (FHook && Application) Application->RemoveMessageHook(FHook);
  FHook = 0;
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t v) {
  if (v == FInterval) return;
  FInterval = v;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FHook && Application) Application->RemoveMessageHook(FHook);
  FHook = 0;
  if (!FEnabled || FInterval == 0 || !Application) return;
  FDue = zol::TimerClockMs() + FInterval;
  FHook = Application->AddMessageHook([this] { Tick(); });
}

void TTimer::Tick() {
  int64_t now = zol::TimerClockMs();
  if (now < FDue) return;
  // One tick per processing, however late: the next one an interval from now.
  FDue = now + FInterval;
  if (OnTimer) OnTimer(this); // may free the timer: nothing after this
}

// ---- panel ---------------------------------------------------------------------------------

namespace {
void Frame3D(TCanvas* c, TRect& r, TColor topLeft, TColor bottomRight, int32_t width) {
  for (int32_t i = 0; i < width && !r.IsEmpty(); ++i) {
    c->Pen()->SetColor(topLeft);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen()->SetColor(bottomRight);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left - 1, r.Bottom - 1);
    r.Inflate(-1, -1);
  }
}

void Bevel(TCanvas* c, TRect& r, TBevelCut cut, int32_t width) {
  if (cut == bvNone) return;
  if (cut == bvSpace) {
    r.Inflate(-width, -width);
    return;
  }
  bool raised = cut == bvRaised;
  Frame3D(c, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
          width);
}
} // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  FBevelOuter = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
  FBevelInner = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int32_t v) {
  FBevelWidth = std::max(1, v);
  Realign();
  Invalidate();
}

TRect TCustomPanel::AlignArea() const {
  TRect r = TCustomControl::AlignArea();
  int32_t bevel = 0;
  if (FBevelOuter != bvNone) bevel += FBevelWidth;
  if (FBevelInner != bvNone) bevel += FBevelWidth;
  r.Inflate(-bevel, -bevel);
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  Bevel(c, r, FBevelOuter, FBevelWidth);
  r.Inflate(-BorderWidth(), -BorderWidth());
  Bevel(c, r, FBevelInner, FBevelWidth);
  if (ShowCaption && !Caption().empty()) {
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    zol::DrawTextInRect(c, r, Caption(), Alignment, VerticalAlignment, false);
  }
}

// ---- radio group --------------------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner) {
  FItems.OnChange = [this](TObject*) { ItemsChanged(); };
  SetTabStop(true);
}

void TCustomRadioGroup::ItemsChanged() {
  if (Loading()) return;
  if (FItemIndex >= FItems.Count()) FItemIndex = FItems.Count() - 1;
  Invalidate();
}

void TCustomRadioGroup::SetItemIndex(int v) {
  if (Loading()) {
    FItemIndex = v;
    return;
  }
  if (v < -1) v = -1;
  if (v >= FItems.Count()) v = FItems.Count() - 1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  NoteChoiceChange();
  Invalidate();
  if (v >= 0) Click();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  if (FItemIndex < -1) FItemIndex = -1;
  if (FItemIndex >= FItems.Count()) FItemIndex = FItems.Count() - 1;
}

void TCustomRadioGroup::SetColumns(int32_t v) {
  FColumns = std::clamp(v, 1, 16);
  Invalidate();
}

void TCustomRadioGroup::UserSelect(int index) {
  if (index < 0 || index >= FItems.Count() || !zol::Reachable(this)) return;
  if (!Focused() && CanFocus()) SetFocus();
  SetItemIndex(index);
}

void TCustomRadioGroup::Paint() {
  TCustomGroupBox::Paint();
  TCanvas* c = Canvas();
  TRect area = AlignArea();
  int n = FItems.Count();
  if (n == 0) return;
  int cols = std::max(1, FColumns);
  int rows = (n + cols - 1) / cols;
  int32_t colW = area.Width() / cols;
  int32_t rowH = rows > 0 ? area.Height() / rows : area.Height();
  c->Brush()->SetStyle(bsSolid);
  for (int i = 0; i < n; ++i) {
    int col = i / rows, row = i % rows;
    int32_t x = area.Left + col * colW + 2;
    int32_t y = area.Top + row * rowH + (rowH - 13) / 2;
    c->Brush()->SetColor(clWindow);
    c->Pen()->SetColor(clBtnShadow);
    c->Ellipse(Bounds(x, y, 13, 13));
    if (i == FItemIndex) {
      c->Brush()->SetColor(clWindowText);
      c->Pen()->SetColor(clWindowText);
      c->Ellipse(Bounds(x + 4, y + 4, 5, 5));
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(Enabled() ? CurrentFont().Color() : clGrayText);
    zol::DrawTextInRect(
        c, Rect(x + 17, area.Top + row * rowH, x - 2 + colW, area.Top + (row + 1) * rowH),
        FItems.Get(i), taLeftJustify, tlCenter, false);
    c->Brush()->SetStyle(bsSolid);
  }
}

// ---- image, paint box, shape ---------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  FPicture.OnChange = [this](TObject*) { PictureChanged(); };
}

void TImage::PictureChanged() {
  if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0)
    SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
  Invalidate();
}

TCanvas* TImage::ImageCanvas() {
  if (!FPicture.Graphic() || FPicture.Graphic()->Empty()) {
    TBitmap b(std::max(1, Width()), std::max(1, Height()));
    FPicture.SetGraphic(&b);
  }
  return FPicture.Bitmap()->Canvas();
}

void TImage::SetStretch(bool v) {
  FStretch = v;
  Invalidate();
}
void TImage::SetCenter(bool v) {
  FCenter = v;
  Invalidate();
}
void TImage::SetProportional(bool v) {
  FProportional = v;
  Invalidate();
}
void TImage::SetTransparent(bool v) {
  FTransparent = v;
  Invalidate();
}
void TImage::SetAutoSize(bool v) {
  FAutoSize = v;
  PictureChanged();
}

TRect TImage::DestRect() const {
  int32_t pw = FPicture.Width(), ph = FPicture.Height();
  int32_t cw = Width(), ch = Height();
  int32_t w = pw, h = ph;
  if (pw <= 0 || ph <= 0) return Rect(0, 0, 0, 0);
  if (FStretch || (FProportional && (pw > cw || ph > ch))) {
    if (FProportional) {
      double s = std::min(double(cw) / pw, double(ch) / ph);
      w = static_cast<int32_t>(pw * s);
      h = static_cast<int32_t>(ph * s);
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  if (FCenter) r.Offset((cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = FPicture.Graphic();
  if (!g || g->Empty()) return;
  bool t = g->Transparent;
  g->Transparent = FTransparent;
  Canvas()->StretchDraw(DestRect(), g);
  g->Transparent = t;
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 65);
  FPen.OnChange = [this](TObject*) { Invalidate(); };
  FBrush.OnChange = [this](TObject*) { Invalidate(); };
}

void TShape::SetShape(TShapeType v) {
  if (v == FShape) return;
  FShape = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(&FPen);
  c->SetBrush(&FBrush);
  int32_t pw = FPen.Width();
  int32_t x = pw / 2, y = pw / 2;
  int32_t w = Width() - pw + 1, h = Height() - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  if (w < h && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (FShape) {
  case stRectangle:
  case stSquare:
    c->Rectangle(x, y, x + w, y + h);
    break;
  case stRoundRect:
  case stRoundSquare:
    c->RoundRect(x, y, x + w, y + h, w / 4, h / 4);
    break;
  case stEllipse:
  case stCircle:
    c->Ellipse(x, y, x + w, y + h);
    break;
  }
}

// ---- pane splitter ---------------------------------------------------------------------------

TPaneSplitter::TPaneSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
  SetCursor(crHSplit);
}

TControl* TPaneSplitter::ResizedControl() const {
  TWinControl* p = Parent();
  if (!p) return nullptr;
  for (int i = 0; i < p->ControlCount(); ++i) {
    TControl* c = p->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    switch (Align()) {
    case alLeft:
      if (c->Left() + c->Width() == Left()) return c;
      break;
    case alRight:
      if (c->Left() == Left() + Width()) return c;
      break;
    case alTop:
      if (c->Top() + c->Height() == Top()) return c;
      break;
    case alBottom:
      if (c->Top() == Top() + Height()) return c;
      break;
    default:
      break;
    }
  }
  return nullptr;
}

int32_t TPaneSplitter::MoveBy(int32_t delta) {
  TControl* c = ResizedControl();
  if (!c || delta == 0) return 0;
  bool horizontal = Align() == alLeft || Align() == alRight;
  int32_t size = horizontal ? c->Width() : c->Height();
  // Growing towards right or bottom enlarges a left or top pane and shrinks
  // a right or bottom one.
  int32_t newSize = (Align() == alLeft || Align() == alTop) ? size + delta : size - delta;
  newSize = std::max(newSize, MinSize);
  bool accept = true;
  if (OnCanResize) OnCanResize(this, newSize, accept);
  if (!accept || newSize == size) return 0;
  if (horizontal)
    c->SetWidth(newSize);
  else
    c->SetHeight(newSize);
  if (OnMoved) OnMoved(this);
  int32_t applied = newSize - size;
  return (Align() == alLeft || Align() == alTop) ? applied : -applied;
}

void TPaneSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FDragging = true;
  FDownPos = {X, Y};
  SetMouseCapture(true);
}

void TPaneSplitter::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  bool horizontal = Align() == alLeft || Align() == alRight;
  int32_t delta = horizontal ? X - FDownPos.X : Y - FDownPos.Y;
  MoveBy(delta);
}

void TPaneSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  FDragging = false;
  SetMouseCapture(false);
}

void TPaneSplitter::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  if (Beveled) {
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(Rect(0, 0, Width(), Height()));
  }
}

// ---- property copies ---------------------------------------------------------------------

void TCustomPanel::CopyProperties(const TControl* Source) {
  TCustomControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TCustomPanel*>(Source);
  if (!s) return;
  Alignment = s->Alignment;
  VerticalAlignment = s->VerticalAlignment;
  ShowCaption = s->ShowCaption;
  FullRepaint = s->FullRepaint;
  FBevelOuter = s->FBevelOuter;
  FBevelInner = s->FBevelInner;
  FBevelWidth = s->FBevelWidth;
  Realign();
}

void TCustomRadioGroup::CopyProperties(const TControl* Source) {
  TCustomGroupBox::CopyProperties(Source);
  auto* s = dynamic_cast<const TCustomRadioGroup*>(Source);
  if (!s) return;
  FColumns = s->FColumns;
  FItems.Assign(const_cast<TStringList*>(&s->FItems));
  FItemIndex = s->FItemIndex;
}

void TImage::CopyProperties(const TControl* Source) {
  TGraphicControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TImage*>(Source);
  if (!s) return;
  FStretch = s->FStretch;
  FCenter = s->FCenter;
  FProportional = s->FProportional;
  FTransparent = s->FTransparent;
  FAutoSize = s->FAutoSize;
  FPicture.Assign(const_cast<TPicture*>(&s->FPicture));
}

void TPaintBox::CopyProperties(const TControl* Source) {
  TGraphicControl::CopyProperties(Source);
  if (auto* s = dynamic_cast<const TPaintBox*>(Source)) OnPaint = s->OnPaint;
}

void TShape::CopyProperties(const TControl* Source) {
  TGraphicControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TShape*>(Source);
  if (!s) return;
  FShape = s->FShape;
  FPen.Assign(const_cast<TPen*>(&s->FPen));
  FBrush.Assign(const_cast<TBrush*>(&s->FBrush));
}

void TPaneSplitter::CopyProperties(const TControl* Source) {
  TGraphicControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TPaneSplitter*>(Source);
  if (!s) return;
  MinSize = s->MinSize;
  Beveled = s->Beveled;
  OnCanResize = s->OnCanResize;
  OnMoved = s->OnMoved;
}

ZOL_REGISTER_CLASS(TTimer, TComponent)
ZOL_REGISTER_CLASS(TCustomPanel, TCustomControl)
ZOL_REGISTER_CLASS(TPanel, TCustomPanel)
ZOL_REGISTER_CLASS(TCustomRadioGroup, TCustomGroupBox)
ZOL_REGISTER_CLASS(TRadioGroup, TCustomRadioGroup)
ZOL_REGISTER_CLASS(TImage, TGraphicControl)
ZOL_REGISTER_CLASS(TPaintBox, TGraphicControl)
ZOL_REGISTER_CLASS(TShape, TGraphicControl)
ZOL_REGISTER_CLASS(TPaneSplitter, TGraphicControl)
