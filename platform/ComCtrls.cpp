#include "platform/ComCtrls.h"

#include <algorithm>
#include <cmath>

#include "platform/Forms.h"
#include "platform/SysUtils.h"

// ---- tab sheet ------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);
  SetBounds(0, 0, 200, 150);
}

TTabSheet::~TTabSheet() {
  // A page going away has no bounds to work out.
  DropPendingBounds();
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SettlePendingBounds() {
  if (FPageControl) FPageControl->SettlePage(this);
  if (FLayoutDue) Realign();
}

void TTabSheet::AlignControls(TControl* AControl) {
  if (BoundsPending()) {
    FLayoutDue = true;
    return;
  }
  FLayoutDue = false;
  TWinControl::AlignControls(AControl);
}

void TTabSheet::SetParent(TWinControl* AParent) {
  auto* pc = dynamic_cast<TPageControl*>(AParent);
  if (FPageControl && FPageControl != pc) FPageControl->RemovePage(this);
  TWinControl::SetParent(AParent);
  if (pc && FPageControl != pc) pc->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == FPageControl) return;
  SetParent(pc);
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == FTabVisible) return;
  FTabVisible = v;
  TPageControl* pc = FPageControl;
  if (!pc) return;
  if (!v && pc->FActivePage == this)
    pc->ChangeActivePage(pc->FindNextPage(this, true, true));
  else if (v && !pc->FActivePage)
    pc->ChangeActivePage(this);
  pc->Invalidate();
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int v) {
  if (!FPageControl) return;
  auto& pages = FPageControl->FPages;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  v = std::clamp(v, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + v, this);
  FPageControl->Invalidate();
}

int TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  int n = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return n;
    if (p->FTabVisible) ++n;
  }
  return -1;
}

// ---- page control -----------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  for (TTabSheet* p : FPages)
    p->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  page->FPageControl = this;
  PlacePage(page);
  page->TControl::SetVisible(false);
  // The first page with a visible tab becomes the active one.
  if (!FActivePage && page->FTabVisible) ChangeActivePage(page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  if (it == FPages.end()) return;
  // A page that leaves keeps the place it had here.
  page->SettleBounds();
  TTabSheet* next = page == FActivePage ? FindNextPage(page, true, true) : nullptr;
  if (next == page) next = nullptr;
  FPages.erase(it);
  page->FPageControl = nullptr;
  if (page == FActivePage) {
    FActivePage = nullptr;
    if (next && !ComponentState().Contains(csDestroying)) ChangeActivePage(next);
  }
  Invalidate();
}

TCanvas* TPageControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return FCanvas.get();
}

namespace {
// A child that keeps its distance to the page's right or bottom edge moves
// when the page is sized (while the page is built, nothing moves yet).
bool MovesAnchoredChild(const TTabSheet* page) {
  if (page->ComponentState().Contains(csLoading)) return false;
  for (int i = 0; i < page->ControlCount(); ++i) {
    const TControl* c = page->Controls(i);
    if (c->Align() == alNone && !(c->Anchors() == TAnchors{akLeft, akTop})) return true;
  }
  return false;
}

int32_t TabRowHeightOf(TFont* font, int32_t tabHeight) {
  if (tabHeight > 0) return tabHeight + 2;
  TCanvas measure;
  measure.SetFont(font);
  return measure.TextHeight("Wg") + 8;
}
} // namespace

int32_t TPageControl::TabRowHeight() {
  return TabRowHeightOf(Font(), TabHeight);
}

TRect TPageControl::DisplayRectFor(int32_t tabRowHeight) const {
  TRect r = Rect(4, tabRowHeight + 4, Width() - 4, Height() - 4);
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

TRect TPageControl::DisplayRect() {
  return DisplayRectFor(TabRowHeight());
}

void TPageControl::PlacePage(TTabSheet* page) {
  // Pages put off with another font or tab height are worked out with it
  // first.
  if (FPutOff && (FPutOff->TabHeight != TabHeight || !FPutOff->Font.SameMeasure(*Font())))
    SettlePages();
  // A page whose size moves an anchored child or raises an event is placed
  // at once, and so is one whose bounds need no text measured. Aligned
  // children are laid out when the place is worked out (reading their
  // bounds works it out first).
  if (TabHeight > 0 || page->OnResize || MovesAnchoredChild(page)) {
    page->SettleBounds();
    page->SetBoundsRect(DisplayRect());
    return;
  }
  if (!FPutOff) {
    FPutOff = std::make_unique<TPutOffPlace>();
    FPutOff->Font.SetPixelsPerInch(Font()->PixelsPerInch());
    FPutOff->Font.Assign(Font());
    FPutOff->TabHeight = TabHeight;
  }
  // As setting the bounds would have. The left edge and width do not
  // depend on the tab row; while put off, the page's height, which nobody
  // reads before it is worked out, keeps the height of the page control
  // that the place is for.
  page->Invalidate();
  const TRect r = DisplayRectFor(0);
  page->DropPendingBounds();
  page->SettleQuietly(Rect(r.Left, 0, r.Right, Height()));
  page->PutOffBounds(r.Left, r.Width());
  page->FLayoutDue = true;
}

void TPageControl::SettlePage(TTabSheet* page) {
  // With the page control's size, font and tab height that the place was
  // asked for with, and as if it had been set then. The page is no longer
  // put off: its bounds read as they were kept.
  const int32_t rowHeight =
      FPutOff ? TabRowHeightOf(&FPutOff->Font, FPutOff->TabHeight) : TabRowHeight();
  TRect r = Rect(page->Left(), rowHeight + 4, page->Left() + page->Width(), page->Height() - 4);
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  page->SettleQuietly(r);
  if (std::none_of(FPages.begin(), FPages.end(),
                   [](const TTabSheet* p) { return p->BoundsPending(); }))
    FPutOff.reset();
}

void TPageControl::SettlePages() {
  for (TTabSheet* p : std::vector<TTabSheet*>(FPages))
    p->SettleBounds();
  FPutOff.reset();
}

void TPageControl::FontChanged() {
  if (FPutOff && !FPutOff->Font.SameMeasure(*Font())) SettlePages();
  TWinControl::FontChanged();
}

void TPageControl::Resize() {
  for (TTabSheet* p : FPages)
    PlacePage(p);
  TWinControl::Resize();
}

bool TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page == FActivePage) return true;
  TCustomForm* form = GetParentForm(this);
  if (form && FActivePage && form->ActiveControl() &&
      FActivePage->ContainsControl(form->ActiveControl())) {
    form->SetActiveControl(FActivePage);
    // The control on the page kept the focus: the page stays.
    if (form->ActiveControl() != FActivePage) return false;
  }
  if (page) {
    page->BringToFront();
    page->TControl::SetVisible(true);
    if (form && FActivePage && form->ActiveControl() == FActivePage) {
      if (page->CanFocus())
        form->SetActiveControl(page);
      else
        form->SetActiveControl(this);
    }
  }
  TTabSheet* old = FActivePage;
  FActivePage = page;
  if (old) old->TControl::SetVisible(false);
  if (form && page && form->ActiveControl() == page) {
    TWinControl* first = page->FindNextControl(nullptr, true, true, false);
    if (!first) first = page->FindNextControl(nullptr, true, false, false);
    if (first) form->SetActiveControl(first);
  }
  Invalidate();
  return true;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->FPageControl != this) return;
  ChangeActivePage(page);
}

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? FPages[index] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const {
  int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(FPages.begin(), FPages.end(), cur);
  int start = it == FPages.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - FPages.begin());
  int i = start;
  do {
    if (goForward) {
      if (++i == n) i = 0;
    } else {
      if (i == 0) i = n;
      --i;
    }
    if (!checkTabVisible || FPages[i]->FTabVisible) return FPages[i];
  } while (i != start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* page = FindNextPage(FActivePage, goForward, checkTabVisible);
  if (page && page != FActivePage) ClickTab(page);
}

bool TPageControl::ClickTab(TTabSheet* page) {
  if (!page || page->FPageControl != this || !page->FTabVisible || page == FActivePage)
    return false;
  if (!zol::Reachable(this)) return false;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return false;
  if (!ChangeActivePage(page)) return false;
  if (OnChange) OnChange(this);
  return true;
}

bool TPageControl::ClickTab(int tabIndex) {
  for (TTabSheet* p : FPages)
    if (p->TabIndex() == tabIndex) return ClickTab(p);
  return false;
}

TRect TPageControl::TabRect(int tabIndex) {
  TCanvas measure;
  measure.SetFont(Font());
  int32_t h = TabRowHeight();
  int32_t x = 2;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    int32_t w = TabWidth > 0 ? TabWidth : measure.TextWidth(p->Caption()) + 12;
    if (p->TabIndex() == tabIndex) return Rect(x, 2, x + w, h);
    x += w;
  }
  return Rect(0, 0, 0, 0);
}

bool TPageControl::WantsKey(uint16_t Key, TShiftState) const {
  return Key == VK_LEFT || Key == VK_RIGHT;
}

void TPageControl::DefaultKeyDown(uint16_t& Key, TShiftState) {
  if (Key == VK_LEFT) SelectNextPage(false);
  if (Key == VK_RIGHT) SelectNextPage(true);
}

void TPageControl::PaintControl(TCanvas* c) {
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  TRect page = DisplayRect();
  page.Inflate(2, 2);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(page);
  int n = 0;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    TRect r = TabRect(n);
    bool active = p == FActivePage;
    if (OwnerDraw && OnDrawTab) {
      OnDrawTab(this, n, r, active);
    } else {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(active ? clWindow : clBtnFace);
      c->Pen()->SetColor(clBtnShadow);
      c->Rectangle(r);
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
      zol::DrawTextInRect(c, r, p->Caption(), taCenter, tlCenter, false);
    }
    ++n;
  }
}

// ---- status bar --------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}

void TStatusBar::SetSimpleText(const std::string& v) {
  FSimpleText = v;
  Invalidate();
}

TStatusPanel* TStatusBar::AddPanel() {
  FPanels.push_back(std::make_unique<TStatusPanel>());
  Invalidate();
  return FPanels.back().get();
}

void TStatusBar::ClearPanels() {
  FPanels.clear();
  Invalidate();
}

void TStatusBar::PaintControl(TCanvas* c) {
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  c->Brush()->SetStyle(bsClear);
  if (SimplePanel || FPanels.empty()) {
    zol::DrawTextInRect(c, Rect(3, 0, Width() - 3, Height()), FSimpleText, taLeftJustify, tlCenter,
                        false);
    return;
  }
  int32_t x = 0;
  for (size_t i = 0; i < FPanels.size(); ++i) {
    const TStatusPanel& p = *FPanels[i];
    int32_t w = i + 1 == FPanels.size() && p.Width < 0 ? Width() - x : p.Width;
    TRect r = Rect(x, 0, x + w, Height());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
    c->Brush()->SetStyle(bsClear);
    r.Inflate(-3, 0);
    zol::DrawTextInRect(c, r, p.Text, p.Alignment, tlCenter, false);
    x += w + 2;
  }
}

// ---- date-time picker ----------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  InitColor(clWindow, false);
  SetBounds(0, 0, 186, 21);
  SetTabStop(true);
  FDateTime = Now();
}

void TDateTimePicker::SetDateTime(TDateTime v) {
  if (MinDate != 0 && v < MinDate) v = MinDate;
  if (MaxDate != 0 && v > MaxDate) v = MaxDate;
  FDateTime = v;
  Invalidate();
}

TDateTime TDateTimePicker::Date() const {
  return std::trunc(FDateTime);
}

void TDateTimePicker::SetDate(TDateTime v) {
  SetDateTime(std::trunc(v) + Time());
}

TDateTime TDateTimePicker::Time() const {
  return std::abs(FDateTime - std::trunc(FDateTime));
}

void TDateTimePicker::SetTime(TDateTime v) {
  double t = std::abs(v - std::trunc(v));
  double d = std::trunc(FDateTime);
  SetDateTime(d >= 0 ? d + t : d - t);
}

std::string TDateTimePicker::DisplayText() const {
  if (!Format.empty()) return FormatDateTime(Format, FDateTime);
  if (Kind == dtkTime) return FormatDateTime(FormatSettings.LongTimeFormat, FDateTime);
  return FormatDateTime(DateFormat == dfLong ? FormatSettings.LongDateFormat
                                             : FormatSettings.ShortDateFormat,
                        FDateTime);
}

void TDateTimePicker::UserSetDateTime(TDateTime v) {
  if (!zol::Reachable(this)) return;
  SetDateTime(v);
  if (OnChange) OnChange(this);
}

void TDateTimePicker::SetDroppedDown(bool v) {
  if (v == FDroppedDown) return;
  FDroppedDown = v;
  if (v && OnDropDown) OnDropDown(this);
  if (!v && OnCloseUp) OnCloseUp(this);
}

bool TDateTimePicker::WantsKey(uint16_t Key, TShiftState) const {
  return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT ||
         (FDroppedDown && (Key == VK_RETURN || Key == VK_ESCAPE));
}

void TDateTimePicker::DefaultKeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_DOWN && Shift.Contains(ssAlt)) {
    SetDroppedDown(!FDroppedDown);
    return;
  }
  if (!FDroppedDown) return;
  switch (Key) {
  case VK_RETURN:
  case VK_ESCAPE:
    SetDroppedDown(false);
    return;
  case VK_LEFT:
    UserSetDateTime(FDateTime - 1);
    return;
  case VK_RIGHT:
    UserSetDateTime(FDateTime + 1);
    return;
  case VK_UP:
    UserSetDateTime(FDateTime - 7);
    return;
  case VK_DOWN:
    UserSetDateTime(FDateTime + 7);
    return;
  default:
    return;
  }
}

void TDateTimePicker::DoExit() {
  SetDroppedDown(false);
  TWinControl::DoExit();
}

void TDateTimePicker::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  c->FillRect(r);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(r);
  c->Brush()->SetStyle(bsClear);
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  zol::DrawTextInRect(c, Rect(3, 0, Width() - 3, Height()), DisplayText(), taLeftJustify, tlCenter,
                      false);
}

// ---- progress bar -----------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 17);
}

void TProgressBar::SetMin(int32_t v) {
  FMin = v;
  if (FMax < FMin) FMax = FMin;
  SetPosition(FPosition);
}

void TProgressBar::SetMax(int32_t v) {
  FMax = v;
  if (FMin > FMax) FMin = FMax;
  SetPosition(FPosition);
}

void TProgressBar::SetPosition(int32_t v) {
  FPosition = std::clamp(v, FMin, FMax);
  Invalidate();
}

void TProgressBar::StepBy(int32_t delta) {
  int64_t p = int64_t(FPosition) + delta;
  if (p > FMax) p = FMin + (p - FMax);
  if (p > FMax) p = FMin;
  SetPosition(static_cast<int32_t>(p));
}

void TProgressBar::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  if (FMax > FMin) {
    int32_t w = static_cast<int32_t>(int64_t(Width() - 2) * (FPosition - FMin) / (FMax - FMin));
    c->Brush()->SetColor(clHighlight);
    c->FillRect(Rect(1, 1, 1 + w, Height() - 1));
  }
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(r);
}

// ---- property copies ---------------------------------------------------------------------

void TTabSheet::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TTabSheet*>(Source);
  if (!s) return;
  ImageIndex = s->ImageIndex;
  Highlighted = s->Highlighted;
  FTabVisible = s->FTabVisible;
  // The page control is a reference: the copy joins the same one.
  SetPageControl(s->FPageControl);
}

void TPageControl::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TPageControl*>(Source);
  if (!s) return;
  TabHeight = s->TabHeight;
  TabWidth = s->TabWidth;
  MultiLine = s->MultiLine;
  OwnerDraw = s->OwnerDraw;
  OnChange = s->OnChange;
  OnChanging = s->OnChanging;
  OnDrawTab = s->OnDrawTab;
}

void TStatusBar::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TStatusBar*>(Source);
  if (!s) return;
  SimplePanel = s->SimplePanel;
  FSimpleText = s->FSimpleText;
  SizeGrip = s->SizeGrip;
  FPanels.clear();
  for (const auto& p : s->FPanels)
    FPanels.push_back(std::make_unique<TStatusPanel>(*p));
}

void TDateTimePicker::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TDateTimePicker*>(Source);
  if (!s) return;
  Kind = s->Kind;
  DateFormat = s->DateFormat;
  Format = s->Format;
  ShowCheckbox = s->ShowCheckbox;
  Checked = s->Checked;
  MinDate = s->MinDate;
  MaxDate = s->MaxDate;
  OnDropDown = s->OnDropDown;
  OnCloseUp = s->OnCloseUp;
  FDateTime = s->FDateTime;
  OnChange = s->OnChange;
}

void TProgressBar::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TProgressBar*>(Source);
  if (!s) return;
  FMin = s->FMin;
  FMax = s->FMax;
  FPosition = s->FPosition;
  Step = s->Step;
  Smooth = s->Smooth;
}

ZOL_REGISTER_CLASS(TTabSheet, TWinControl)
ZOL_REGISTER_CLASS(TPageControl, TWinControl)
ZOL_REGISTER_CLASS(TStatusBar, TWinControl)
ZOL_REGISTER_CLASS(TDateTimePicker, TWinControl)
ZOL_REGISTER_CLASS(TProgressBar, TWinControl)
