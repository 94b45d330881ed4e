// The button bar under a numeric grid: eleven glyph buttons that move the
// current row, append, insert and delete rows, clear the table and raise the
// grid's edit, post and refresh events. Every action first validates the
// grid's current cell (delete and cancel act before that check). The prior
// and next buttons repeat while held: first after 400 ms, then every 100 ms,
// on the timers that Application->ProcessMessages runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/StringList.h"
#include "vcl/NumGrid.h"

enum TNumGridBtn {
  ngbFirst,
  ngbPrior,
  ngbNext,
  ngbLast,
  ngbAdd,
  ngbInsert,
  ngbDelete,
  ngbEdit,
  ngbPost,
  ngbCancel,
  ngbRefresh
};
constexpr int32_t NumGridBtnCount = 11;
using TButtonSet = TSet<TNumGridBtn>;
using ENavClick = std::function<void(TObject* Sender, TNumGridBtn Button)>;

enum TNavStyleItem { nsAllowTimer, nsFocusRect };
using TNavStyle = TSet<TNavStyleItem>;

// Every button of the bar.
constexpr TButtonSet AllNumGridBtns{ngbFirst,  ngbPrior, ngbNext, ngbLast,   ngbAdd,    ngbInsert,
                                    ngbDelete, ngbEdit,  ngbPost, ngbCancel, ngbRefresh};

class TNumGridNavigator;

// One button of the bar; with nsAllowTimer it clicks again while held.
class TNumgButton : public TSpeedButton {
public:
  ZOL_CLASS(TNumgButton)
  explicit TNumgButton(TComponent* AOwner);

  TNumGridBtn Index() const { return FIndex; }
  void SetIndex(TNumGridBtn Value) { FIndex = Value; }
  TNavStyle NavStyle() const { return FNavStyle; }
  void SetNavStyle(TNavStyle Value) { FNavStyle = Value; }
  // The repeat timer, created on the first press of a repeating button.
  TTimer* RepeatTimer() const { return FRepeatTimer; }

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // Delete and Cancel act on the current row or table before its check
  // (what was typed goes with them); the other buttons have the grid take
  // the typed text first.
  bool EndsTypingOnClick() const override { return FIndex != ngbDelete && FIndex != ngbCancel; }

protected:
  // The speed button's look, and the focus rectangle of the bar's focused button.
  void Paint() override;

private:
  void TimerExpired();
  TNumGridBtn FIndex = ngbFirst;
  TNavStyle FNavStyle;
  TTimer* FRepeatTimer = nullptr;
};

class TNumGridNavigator : public TCustomPanel {
public:
  ZOL_CLASS(TNumGridNavigator)
  explicit TNumGridNavigator(TComponent* AOwner);
  ~TNumGridNavigator() override;

  TNumGrid* NumGrid() const { return FNumGrid; }
  // The grid served (not owned); forgotten when the grid is freed.
  void SetNumGrid(TNumGrid* Value);
  TButtonSet VisibleButtons() const { return FVisibleButtons; }
  // Shows exactly these buttons and lays the bar out again.
  void SetVisibleButtons(TButtonSet Value);
  // Hint overrides by button index; an empty line keeps the default hint.
  TStrings* Hints() { return &FHints; }
  void SetHints(TStrings* Value);
  // The answer "Clear entire table?" takes with no one to ask: Yes, or No
  // where a dialog's table should stay as it is.
  TMsgDlgBtn ClearDefaultButton = mbYes;
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool Value) { FConfirmDelete = Value; }
  // The width of one button after the last layout.
  int32_t ButtonWidth() const { return FButtonWidth; }
  // The smallest button: 20 wide, 18 high.
  TPoint MinBtnSize{20, 18};
  // The button that Space clicks and the arrow keys move.
  TNumGridBtn FocusedButton() const { return FFocusedButton; }
  TNumgButton* Buttons(TNumGridBtn Index) const { return FButtons[Index]; }

  // The action of one button (see the unit comment).
  virtual void BtnClick(TNumGridBtn Index);

  // Raised after every button action, with the button.
  ENavClick OnClick;
  TNotifyEvent AfterClick;

  // The requested size is adjusted to whole buttons first.
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void Loaded() override;
  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  // Space clicks the focused button; Left and Right move the focus.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoExit() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void EnabledChanged() override;
  void Resize() override;

private:
  friend class TNumgButton;
  void InitButtons();
  void InitHints();
  void UpdateEnabled();
  // Lays the buttons out for a requested size, which it adjusts.
  void AdjustSize(int32_t& W, int32_t& H);
  void BtnMouseDown(TNumgButton* Button);

  TNumGrid* FNumGrid = nullptr;
  TButtonSet FVisibleButtons = AllNumGridBtns;
  TStringList FHints;
  int32_t FButtonWidth = 0;
  TNumGridBtn FFocusedButton = ngbFirst;
  bool FConfirmDelete = true;
  TNumgButton* FButtons[NumGridBtnCount] = {};
  bool FResizing = false;
};

// "NQZ_FIRST", "NQZ_PRIOR", ...: the name of a button's glyph.
std::string NumGridBtnGlyphName(TNumGridBtn Index);
// The default hint of a button ("First Row", ...).
std::string NumGridBtnDefaultHint(TNumGridBtn Index);
