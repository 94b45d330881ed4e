// Common controls: page control with tab sheets, status bar, date-time
// picker and progress bar.
//
// Only the active page of a page control is visible. Setting the active page
// in code raises no events; a user's click on a tab (ClickTab) asks
// OnChanging first and raises OnChange after. When the focus lies on the page
// being left, it moves to the page control first, and a control that keeps
// the focus (its exit refused) keeps its page active.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

class TPageControl;

// Final: code that asks whether a control is a sheet compares its exact type.
class TTabSheet final : public TWinControl {
public:
  ZOL_CLASS(TTabSheet)
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* pc);
  // Becoming the child of a page control makes it one of its pages.
  void SetParent(TWinControl* AParent) override;
  // The page's width is known while its height waits for the tab row's.
  int32_t ClientWidth() const override { return Width(); }
  // Whether the tab is shown; hiding the active page's tab activates another.
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool v);
  // Position among the pages.
  int PageIndex() const;
  void SetPageIndex(int v);
  // Position among the visible tabs, -1 when the tab is hidden.
  int TabIndex() const;
  int32_t ImageIndex = -1;
  bool Highlighted = false;
  void CopyProperties(const TControl* Source) override;

protected:
  // The page control placed the page while its tab row's height (a text
  // measure) was not needed: the place is worked out now.
  void SettlePendingBounds() override;
  // While the place waits, so does the layout of what the page places: it
  // would need the page's height.
  void AlignControls(TControl* AControl) override;

private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  bool FLayoutDue = false;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent =
    std::function<void(TObject* Control, int TabIndex, const TRect& Rect, bool Active)>;

class TPageControl : public TWinControl {
public:
  ZOL_CLASS(TPageControl)
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int index) const { return FPages.at(index); }
  TTabSheet* ActivePage() const { return FActivePage; }
  // Makes page (one of the pages, or nullptr) active, without events.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
  void SetActivePageIndex(int index);
  // The active page's position among the visible tabs, -1 for none.
  int TabIndex() const { return FActivePage ? FActivePage->TabIndex() : -1; }
  // The page after (or before) cur, wrapping around; with checkTabVisible
  // only pages whose tab is visible.
  TTabSheet* FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const;
  void SelectNextPage(bool goForward, bool checkTabVisible = true);
  // A user's click on the page's tab: OnChanging may refuse; then the page
  // becomes active and OnChange follows. False when the page did not change.
  bool ClickTab(TTabSheet* page);
  bool ClickTab(int tabIndex);
  // The rectangle of a visible tab (by its tab index).
  TRect TabRect(int tabIndex);
  int32_t TabHeight = 0; // 0: from the font
  int32_t TabWidth = 0;  // 0: from the caption
  bool MultiLine = false;
  // Tabs are drawn by OnDrawTab.
  bool OwnerDraw = false;
  void CopyProperties(const TControl* Source) override;

  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  bool FocusOnClick() const override { return true; }
  void DefaultKeyDown(uint16_t& Key, TShiftState Shift) override;
  // The canvas OnDrawTab draws on.
  TCanvas* Canvas();

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;

protected:
  void Resize() override;
  void PaintControl(TCanvas* canvas) override;
  TCanvas* OwnCanvas() override { return Canvas(); }
  // The area the pages fill.
  TRect DisplayRect();

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  // Makes page active; false when the focus could not leave the old page.
  bool ChangeActivePage(TTabSheet* page);
  // Places the page in the display area; while nothing depends on the
  // page's bounds, they are worked out when first read (building forms that
  // are never shown measures no text).
  void PlacePage(TTabSheet* page);
  // Works out the bounds that the page put off.
  void SettlePage(TTabSheet* page);
  // Works out the bounds of every page that put them off.
  void SettlePages();
  int32_t TabRowHeight();
  TRect DisplayRectFor(int32_t tabRowHeight) const;
  void FontChanged() override;

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
  // What the tab row's height came from when pages put their bounds off:
  // they are worked out with these, whatever changes after.
  struct TPutOffPlace {
    TFont Font;
    int32_t TabHeight = 0;
  };
  std::unique_ptr<TPutOffPlace> FPutOff;
};

// ---- status bar ------------------------------------------------------------------

class TStatusPanel {
public:
  std::string Text;
  int32_t Width = 50;
  TAlignment Alignment = taLeftJustify;
};

class TStatusBar : public TWinControl {
public:
  ZOL_CLASS(TStatusBar)
  explicit TStatusBar(TComponent* AOwner);
  bool SimplePanel = false;
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& v);
  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  TStatusPanel* Panels(int index) const { return FPanels.at(index).get(); }
  TStatusPanel* AddPanel();
  void ClearPanels();
  bool SizeGrip = true;
  void CopyProperties(const TControl* Source) override;

protected:
  void PaintControl(TCanvas* canvas) override;

private:
  std::string FSimpleText;
  std::vector<std::unique_ptr<TStatusPanel>> FPanels;
};

// ---- date-time picker -------------------------------------------------------------

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

// Setting the value in code raises no event; a user's change (UserSetDateTime)
// raises OnChange. A date picker drops down its month calendar (Alt+Down, or
// in code); while it is down the arrow keys move through the
// calendar (a day left and right, a week up and down), Enter and Escape
// close it, and it closes when the picker loses the focus.
class TDateTimePicker : public TWinControl {
public:
  ZOL_CLASS(TDateTimePicker)
  explicit TDateTimePicker(TComponent* AOwner);
  TDateTime DateTime() const { return FDateTime; }
  // Limited to MinDate..MaxDate when they are set (non-zero).
  void SetDateTime(TDateTime v);
  // The date part (whole days); setting it keeps the time of day.
  TDateTime Date() const;
  void SetDate(TDateTime v);
  // The time of day; setting it keeps the date.
  TDateTime Time() const;
  void SetTime(TDateTime v);
  TDateTimeKind Kind = dtkDate;
  TDTDateFormat DateFormat = dfShort;
  // A display pattern of FormatDateTime; empty: the short date (or time).
  std::string Format;
  bool ShowCheckbox = false;
  bool Checked = true;
  TDateTime MinDate = 0;
  TDateTime MaxDate = 0;
  // The text the control shows.
  std::string DisplayText() const;
  void UserSetDateTime(TDateTime v);
  // The calendar is dropped down; OnDropDown and OnCloseUp follow changes.
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool v);
  bool FocusOnClick() const override { return true; }
  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  void DefaultKeyDown(uint16_t& Key, TShiftState Shift) override;
  void DoExit() override;
  void CopyProperties(const TControl* Source) override;
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

protected:
  void PaintControl(TCanvas* canvas) override;

private:
  TDateTime FDateTime = 0;
  bool FDroppedDown = false;
};

// ---- progress bar -----------------------------------------------------------------

class TProgressBar : public TWinControl {
public:
  ZOL_CLASS(TProgressBar)
  explicit TProgressBar(TComponent* AOwner);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  // Kept within Min..Max.
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t Step = 10;
  void StepIt() { StepBy(Step); }
  // Advances by delta; past Max it starts again from Min, as the control does.
  void StepBy(int32_t delta);
  bool Smooth = false;
  void CopyProperties(const TControl* Source) override;

protected:
  void PaintControl(TCanvas* canvas) override;

private:
  int32_t FMin = 0;
  int32_t FMax = 100;
  int32_t FPosition = 0;
};
