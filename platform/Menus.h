// Menus without a display: main and popup menus as trees of menu items with
// caption, checked, enabled and visible states, shortcut keys and click
// events; items may take their state from an action. A shortcut is a virtual
// key combined with the shift, control and alt flags, and has a text form
// ("Ctrl+C", "Shift+Del", "F5").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

using TShortCut = uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(uint16_t Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
// "" for scNone; modifiers first ("Shift+", "Ctrl+", "Alt+"), then the key name.
std::string ShortCutToText(TShortCut ShortCut);
// The shortcut of a text as ShortCutToText writes it (any case); scNone when
// the text names no key.
TShortCut TextToShortCut(const std::string& Text);
// The caption without its accelerator marks ("&File" gives "File", "&&" gives "&").
std::string StripHotkey(const std::string& Caption);

class TMenu;
class TCustomForm;

class TMenuItem : public TComponent, public IActionClient {
public:
  ZOL_CLASS(TMenuItem)
  explicit TMenuItem(TComponent* AOwner);
  // Frees the sub-items too.
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  bool Checked() const { return FChecked; }
  // Checking an item of a radio group (RadioItem with a GroupIndex) unchecks
  // the other items of its group.
  void SetChecked(bool v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut v);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v) { FHint = v; }
  int32_t HelpContext = 0;
  int32_t ImageIndex = -1;
  uint8_t GroupIndex = 0;
  bool RadioItem = false;
  bool AutoCheck = false;
  bool Default = false;
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* a);
  // A separator ("-").
  bool IsLine() const { return FCaption == "-"; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(index); }
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out of this item's list without freeing it.
  void Remove(TMenuItem* item);
  void Delete(int index) { Remove(Items(index)); }
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  // The sub-item whose caption without accelerators equals caption (any case).
  TMenuItem* Find(const std::string& caption) const;
  // The enabled, visible item at or below this one with the shortcut.
  TMenuItem* FindShortCut(TShortCut sc);

  // The focused control of the menu's form takes what was typed into it
  // first (a refusal stops the click), as the user's click on a menu would
  // end the typing; then AutoCheck toggles, then the action executes (when
  // linked) or OnClick runs.
  virtual void Click();
  // The menu the item is in (through its parents), nullptr when none.
  TMenu* Menu() const;

  void ActionChanged(TBasicAction* Sender) override;
  void ActionFreed(TBasicAction* Sender) override;

  TNotifyEvent OnClick;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyAction(TBasicAction* a);
  std::string FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  TShortCut FShortCut = scNone;
  std::string FHint;
  TBasicAction* FAction = nullptr;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  friend class TMenu;
  TMenu* FMenu = nullptr; // set on a menu's root item
};

class TMenu : public TComponent {
public:
  ZOL_CLASS(TMenu)
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The invisible root whose sub-items are the menu's items.
  TMenuItem* Items() const { return FItems.get(); }
  // Clicks the enabled, visible item with that shortcut; true when one did.
  bool IsShortCut(uint16_t Key, TShiftState Shift);
  // The form whose focused control a click on an item ends the typing in:
  // the form of the menu's owner.
  virtual TCustomForm* TypingForm() const;

private:
  std::unique_ptr<TMenuItem> FItems;
};

class TMainMenu : public TMenu {
public:
  ZOL_CLASS(TMainMenu)
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

class TPopupMenu : public TMenu {
public:
  ZOL_CLASS(TPopupMenu)
  explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
  // The menu opens at (X, Y) on the screen: OnPopup runs; its items can then
  // be clicked. Nothing is displayed.
  virtual void Popup(int32_t X, int32_t Y);
  TComponent* PopupComponent = nullptr;
  TPoint PopupPoint;
  bool AutoPopup = true;
  int PopupCount() const { return FPopupCount; }
  TNotifyEvent OnPopup;
  // Open from Popup until closed (an Escape press, or OnPopup closing it).
  bool IsOpen() const { return FOpen; }
  void CloseMenu() { FOpen = false; }
  // The form of the control the menu was opened on, else of its owner.
  TCustomForm* TypingForm() const override;

private:
  int FPopupCount = 0;
  bool FOpen = false;
};
