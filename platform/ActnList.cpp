/*
 * Holds the commands that controls can share, and the list that groups them. A setter stores a
 * changed value and calls Change, which tells the registered clients; setting an equal value ends
 * early and notifies nobody. Execute and Update offer the action to its list's handler first and
 * fall back on the action's own handler when that one does not report it handled. Each action
 * points back at its list, and AddAction and RemoveAction change both sides of that link together.
 */
#include "platform/ActnList.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/SysUtils.h"

// ---- TBasicAction ------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
  // The member is emptied before the walk, so a client that unregisters itself from ActionFreed
  // does not disturb the iteration.
  auto clients = FClients;
  FClients.clear();
  for (IActionClient* c : clients)
    c->ActionFreed(this);
}

// True means that a handler was assigned and called, not that it achieved anything.
bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

// Null and repeated clients are ignored, so one change reaches a client once.
void TBasicAction::RegisterClient(IActionClient* c) {
  if (c && std::find(FClients.begin(), FClients.end(), c) == FClients.end()) FClients.push_back(c);
}

void TBasicAction::UnregisterClient(IActionClient* c) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), c), FClients.end());
}

void TBasicAction::Change() {
  // Walks a copy, because a client may register or unregister while it is being told.
  for (IActionClient* c : std::vector<IActionClient*>(FClients))
    c->ActionChanged(this);
}

// ---- TContainedAction ----------------------------------------------------------------

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() {
  if (FActionList) FActionList->RemoveAction(this);
}

void TContainedAction::SetActionList(TActionList* list) {
  if (list == FActionList) return;
  // Needed for a null list, which leaves the action without one; AddAction sets FActionList
  // itself.
  if (FActionList) FActionList->RemoveAction(this);
  if (list) list->AddAction(this);
}

int TContainedAction::Index() const {
  return FActionList ? FActionList->IndexOf(this) : -1;
}

bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

// ---- TCustomAction -----------------------------------------------------------------------

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

void TCustomAction::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  Change();
}

void TCustomAction::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  // Positive groups act as radio buttons. With A checked in group 2, checking B sets B, clears and
  // announces A, then announces B, so A's clients already find B checked.
  if (v && GroupIndex > 0 && ActionList())
    for (int i = 0; i < ActionList()->ActionCount(); ++i) {
      auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
      if (other && other != this && other->GroupIndex == GroupIndex && other->FChecked) {
        other->FChecked = false;
        other->Change();
      }
    }
  Change();
}

void TCustomAction::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Change();
}

void TCustomAction::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  Change();
}

void TCustomAction::SetHint(const std::string& v) {
  if (v == FHint) return;
  FHint = v;
  Change();
}

void TCustomAction::SetShortCut(TShortCut v) {
  if (v == FShortCut) return;
  FShortCut = v;
  Change();
}

void TCustomAction::SetHelpContext(int32_t v) {
  if (v == FHelpContext) return;
  FHelpContext = v;
  Change();
}

bool TCustomAction::Execute() {
  if (ActionList() && ActionList()->State != asNormal) return false;
  // OnUpdate may change Enabled or Checked, so it runs before both are read.
  Update();
  // The check mark flips before the handler runs, which therefore sees the new state. A checked
  // action with GroupIndex 3 stays checked; with 0 it toggles off.
  if (FEnabled && AutoCheck && (!FChecked || GroupIndex == 0)) SetChecked(!FChecked);
  return FEnabled && TContainedAction::Execute();
}

// ---- TActionList --------------------------------------------------------------------------

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

// The actions are detached, not deleted; their own destructors then no longer reach for this list.
TActionList::~TActionList() {
  for (TContainedAction* a : FActions)
    a->FActionList = nullptr;
  FActions.clear();
}

void TActionList::AddAction(TContainedAction* a) {
  if (!a || a->FActionList == this) return;
  if (a->FActionList) a->FActionList->RemoveAction(a);
  FActions.push_back(a);
  a->FActionList = this;
}

void TActionList::RemoveAction(TContainedAction* a) {
  auto it = std::find(FActions.begin(), FActions.end(), a);
  if (it == FActions.end()) return;
  FActions.erase(it);
  a->FActionList = nullptr;
}

int TActionList::IndexOf(const TContainedAction* a) const {
  auto it = std::find(FActions.begin(), FActions.end(), a);
  return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

bool TActionList::ExecuteAction(TBasicAction* a) {
  bool handled = false;
  if (OnExecute) OnExecute(a, handled);
  return handled;
}

bool TActionList::UpdateAction(TBasicAction* a) {
  if (State != asNormal) return false;
  bool handled = false;
  if (OnUpdate) OnUpdate(a, handled);
  return handled;
}

void TActionList::UpdateActions() {
  // A copy again, since an update handler may add or remove actions.
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions))
    a->Update();
}

// True means the key is used up, even when EndTyping stopped the command. The first action with
// the shortcut decides: if it is disabled after its update, the search ends with false and later
// actions with the same key are not tried.
bool TActionList::IsShortCut(uint16_t Key, TShiftState Shift) {
  TShortCut sc = ShortCut(Key, Shift);
  if (sc == scNone || State == asSuspended) return false;
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
    auto* ca = dynamic_cast<TCustomAction*>(a);
    if (!ca || ca->ShortCut() != sc) continue;
    ca->Update();
    if (!ca->Enabled()) return false;
    // The key is the command's, but what was typed before it is taken
    // first, as a click on a menu would take it; a refused text stops it.
    if (zol::EndTyping(zol::FormOfComponent(this))) ca->Execute();
    return true;
  }
  return false;
}

ZOL_REGISTER_CLASS(TBasicAction, TComponent)
ZOL_REGISTER_CLASS(TContainedAction, TBasicAction)
ZOL_REGISTER_CLASS(TCustomAction, TContainedAction)
ZOL_REGISTER_CLASS(TAction, TCustomAction)
ZOL_REGISTER_CLASS(TActionList, TComponent)

TAction* TActionList::FindAction(const std::string& Name) const {
  // The first name match, ignoring case, settles the result: null if that action is not a TAction.
  for (TContainedAction* a : FActions)
    if (SameText(a->Name(), Name)) return dynamic_cast<TAction*>(a);
  return nullptr;
}
