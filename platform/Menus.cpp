/*
 * Keeps menus as trees of items and turns a key press or a call into a click on one of them.
 * TMenu::IsShortCut packs key and modifiers into a 16-bit value, searches the tree depth first
 * through FindShortCut and calls Click on the match. Click ends the typing on the form that
 * TypingForm names, toggles the check mark and then runs OnClick or the linked action. In the
 * other direction an action reports changes through ActionChanged, which copies its state over the
 * item's own. A parent deletes the items still in its list when it is destroyed.
 */
#include "platform/Menus.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ActnList.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/TextCase.h"

// ---- shortcuts ----------------------------------------------------------------------

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // The modifier flags lie in the high byte, so a key code reaching into it would read as false
  // modifiers. Ctrl with key 0x43 gives 0x4043.
  if (Key & 0xFF00) return scNone;
  TShortCut s = Key;
  if (Shift.Contains(ssShift)) s |= scShift;
  if (Shift.Contains(ssCtrl)) s |= scCtrl;
  if (Shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut sc, uint16_t& Key, TShiftState& Shift) {
  Key = sc & 0xFF;
  Shift = {};
  if (sc & scShift) Shift.Include(ssShift);
  if (sc & scCtrl) Shift.Include(ssCtrl);
  if (sc & scAlt) Shift.Include(ssAlt);
}

namespace {
struct KeyName {
  uint16_t Key;
  const char* Name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Gives "" for a key without a name; ShortCutToText and TextToShortCut both rely on that to leave
// such keys out. The codes of letters and digits equal their ASCII characters.
std::string KeyText(uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= VK_F1 && key <= VK_F1 + 23)
    return std::string(1, 'F').append(std::to_string(key - VK_F1 + 1));
  for (const auto& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return "";
}
} // namespace

std::string ShortCutToText(TShortCut sc) {
  std::string name = KeyText(sc & 0xFF);
  if (name.empty()) return "";
  std::string out;
  if (sc & scShift) out += "Shift+";
  if (sc & scCtrl) out += "Ctrl+";
  if (sc & scAlt) out += "Alt+";
  return out + name;
}

// Takes modifiers off the front in whatever order they come, then looks up what is left.
// "Ctrl+Shift+F5" collects 0x4000 and 0x2000, finds F5 as 0x74 and returns 0x6074. Modifiers
// without a known key give scNone.
TShortCut TextToShortCut(const std::string& Text) {
  std::string rest = Text;
  TShortCut mods = 0;
  for (;;) {
    auto take = [&](const char* prefix, TShortCut flag) {
      size_t n = std::char_traits<char>::length(prefix);
      // The text must be longer than the prefix, so "Ctrl+" alone is not consumed and ends up
      // matching no key.
      if (rest.size() > n && zol::SameTextAscii(rest.substr(0, n), prefix)) {
        mods |= flag;
        rest = rest.substr(n);
        return true;
      }
      return false;
    };
    if (!take("Shift+", scShift) && !take("Ctrl+", scCtrl) && !take("Alt+", scAlt)) break;
  }
  // Every key's name, made once: forms build their actions with shortcuts
  // by the dozen.
  static const std::vector<std::pair<std::string, uint16_t>> names = [] {
    std::vector<std::pair<std::string, uint16_t>> list;
    for (int key = 1; key < 256; ++key)
      if (std::string name = KeyText(static_cast<uint16_t>(key)); !name.empty())
        list.emplace_back(std::move(name), static_cast<uint16_t>(key));
    return list;
  }();
  for (const auto& [name, key] : names)
    if (zol::SameTextAscii(name, rest)) return static_cast<TShortCut>(key | mods);
  return scNone;
}

// Looks one character ahead at each mark: "Save && E&xit" becomes "Save & Exit". A single mark at
// the very end is dropped.
std::string StripHotkey(const std::string& Caption) {
  std::string out;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += Caption[i];
  }
  return out;
}

// ---- TMenuItem -------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// The loop ends only because each deleted sub-item calls Remove on this item and so shortens
// FItems. The item leaves its own parent last, so that the parent keeps no pointer to it.
TMenuItem::~TMenuItem() {
  if (FAction) FAction->UnregisterClient(this);
  while (!FItems.empty())
    delete FItems.back(); // each removes itself
  if (FParent) FParent->Remove(this);
}

void TMenuItem::SetCaption(const std::string& v) {
  FCaption = v;
}
void TMenuItem::SetEnabled(bool v) {
  FEnabled = v;
}
void TMenuItem::SetVisible(bool v) {
  FVisible = v;
}
void TMenuItem::SetShortCut(TShortCut v) {
  FShortCut = v;
}

// Siblings are changed through FChecked directly, without a call of SetChecked on them. Unchecking
// a radio item leaves the group without a checked item.
void TMenuItem::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  if (v && RadioItem && FParent)
    for (TMenuItem* sib : FParent->FItems)
      if (sib != this && sib->RadioItem && sib->GroupIndex == GroupIndex) sib->FChecked = false;
}

void TMenuItem::SetAction(TBasicAction* a) {
  if (FAction == a) return;
  if (FAction) {
    FAction->UnregisterClient(this);
    FAction->RemoveFreeNotification(this);
  }
  // Set before RegisterClient and ApplyAction, since ActionChanged ignores a sender that is not
  // FAction. Unlinking with nullptr keeps the values last copied from the action.
  FAction = a;
  if (a) {
    a->RegisterClient(this);
    a->FreeNotification(this);
    ApplyAction(a);
  }
}

// Overwrites the item's own values, so what was set by hand is lost at the next change of the
// action. The check mark is copied without the radio group handling of SetChecked.
void TMenuItem::ApplyAction(TBasicAction* a) {
  auto* ca = dynamic_cast<TCustomAction*>(a);
  if (!ca) return;
  FCaption = ca->Caption();
  FEnabled = ca->Enabled();
  FVisible = ca->Visible();
  FChecked = ca->Checked();
  FHint = ca->Hint();
  FShortCut = ca->ShortCut();
  HelpContext = ca->HelpContext();
  ImageIndex = ca->ImageIndex;
}

void TMenuItem::ActionChanged(TBasicAction* Sender) {
  if (Sender == FAction) ApplyAction(Sender);
}

void TMenuItem::ActionFreed(TBasicAction* Sender) {
  if (Sender == FAction) FAction = nullptr;
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAction) FAction = nullptr;
}

int TMenuItem::MenuIndex() const {
  return FParent ? FParent->IndexOf(this) : -1;
}

void TMenuItem::Add(TMenuItem* item) {
  Insert(Count(), item);
}

// An index outside the list is moved to its nearest end: -5 inserts at the front. The item must
// have no parent, otherwise two lists would hold it and both would delete it.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->FParent) throw EInvalidOperation("Menu item is already inserted");
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
}

void TMenuItem::Clear() {
  while (!FItems.empty())
    delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string want = StripHotkey(caption);
  for (TMenuItem* i : FItems)
    if (zol::SameTextAscii(StripHotkey(i->FCaption), want)) return i;
  return nullptr;
}

// A disabled or hidden item hides its whole subtree from the search. An item with sub-items does
// not match itself, and the first match in depth-first order wins.
TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
  if (!FEnabled || !FVisible || sc == scNone) return nullptr;
  if (FShortCut == sc && FItems.empty()) return this;
  for (TMenuItem* i : FItems)
    if (TMenuItem* f = i->FindShortCut(sc)) return f;
  return nullptr;
}

TMenu* TMenuItem::Menu() const {
  const TMenuItem* i = this;
  while (i->FParent)
    i = i->FParent;
  return i->FMenu;
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // A command ends the typing in the focused control, as the focus leaving
  // it would (a grid cell's text is checked and taken): it must not act on
  // what the control showed before, nor on a text it refuses. An item that
  // opens a sub-menu is no command.
  if (FItems.empty())
    if (TMenu* m = Menu(); m && !zol::EndTyping(m->TypingForm())) return;
  // When the linked action has AutoCheck itself, the toggle is left to it, so that one click does
  // not toggle twice.
  if (AutoCheck && !(FAction && dynamic_cast<TCustomAction*>(FAction) &&
                     static_cast<TCustomAction*>(FAction)->AutoCheck))
    SetChecked(!FChecked);
  // A handler on the item takes precedence: the action then does not execute. No member is touched
  // after either call.
  if (OnClick) {
    OnClick(this);
  } else if (FAction) {
    FAction->ActionComponent = this;
    FAction->Execute();
  }
}

// ---- menus --------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // Only the root knows its menu; TMenuItem::Menu climbs to the root to read this.
  FItems->FMenu = this;
}

TCustomForm* TMenu::TypingForm() const {
  return zol::FormOfComponent(Owner());
}

TCustomForm* TPopupMenu::TypingForm() const {
  // The control it opened on counts while the menu is open: once closed,
  // that control may be gone.
  if (FOpen)
    if (auto* c = dynamic_cast<const TControl*>(PopupComponent))
      if (TCustomForm* f = GetParentForm(c)) return f;
  return TMenu::TypingForm();
}

TMenu::~TMenu() = default;

// Starts at the root's sub-items, so the root's own state does not count. The key is taken as
// handled once an item is found, even if Click stops because the typing was refused.
bool TMenu::IsShortCut(uint16_t Key, TShiftState Shift) {
  TShortCut sc = ShortCut(Key, Shift);
  if (sc == scNone) return false;
  for (int i = 0; i < FItems->Count(); ++i)
    if (TMenuItem* item = FItems->Items(i)->FindShortCut(sc)) {
      item->Click();
      return true;
    }
  return false;
}

// The menu counts as open before OnPopup runs, so the handler may close it again and the closed
// state stays.
void TPopupMenu::Popup(int32_t X, int32_t Y) {
  PopupPoint = {X, Y};
  ++FPopupCount;
  FOpen = true;
  if (OnPopup) OnPopup(this);
}

ZOL_REGISTER_CLASS(TMenuItem, TComponent)
ZOL_REGISTER_CLASS(TMenu, TComponent)
ZOL_REGISTER_CLASS(TMainMenu, TMenu)
ZOL_REGISTER_CLASS(TPopupMenu, TMenu)
