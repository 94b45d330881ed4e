// Actions: named commands with a caption, enabled, checked and visible
// states, a hint and a shortcut, shared by the buttons and menu items linked
// to them (their clients follow every change). Execute runs the update event
// first and then the execute event when the action is enabled; an action
// list can handle both for all its actions, and its shortcuts work on the form
// that owns it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Menus.h"

class TActionList;

class TBasicAction : public TComponent {
public:
  ZOL_CLASS(TBasicAction)
  explicit TBasicAction(TComponent* AOwner);
  // Tells its clients that it goes away.
  ~TBasicAction() override;

  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();
  // The client that executed the action last (a button or menu item).
  TComponent* ActionComponent = nullptr;

  void RegisterClient(IActionClient* c);
  void UnregisterClient(IActionClient* c);

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

protected:
  // Tells every client that a property changed.
  void Change();

private:
  std::vector<IActionClient*> FClients;
};

class TContainedAction : public TBasicAction {
public:
  ZOL_CLASS(TContainedAction)
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;
  TActionList* ActionList() const { return FActionList; }
  void SetActionList(TActionList* list);
  // Position in the action list (-1 without one).
  int Index() const;
  std::string Category;
  // The list's OnExecute may handle it; otherwise OnExecute.
  bool Execute() override;
  // The list's OnUpdate may handle it; otherwise OnUpdate.
  bool Update() override;

private:
  friend class TActionList;
  TActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
public:
  ZOL_CLASS(TCustomAction)
  explicit TCustomAction(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  bool Checked() const { return FChecked; }
  // Checking an action of a group (GroupIndex > 0) unchecks the others of the
  // same list and group.
  void SetChecked(bool v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut v);
  int32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(int32_t v);
  int32_t ImageIndex = -1;
  int32_t GroupIndex = 0;
  bool AutoCheck = false;

  // Update, then (enabled only) AutoCheck and the execution. True when the
  // action was executed.
  bool Execute() override;

private:
  std::string FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  std::string FHint;
  TShortCut FShortCut = scNone;
  int32_t FHelpContext = 0;
};

class TAction : public TCustomAction {
public:
  ZOL_CLASS(TAction)
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;
enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class TActionList : public TComponent {
public:
  ZOL_CLASS(TActionList)
  explicit TActionList(TComponent* AOwner);
  ~TActionList() override;

  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* Actions(int index) const { return FActions.at(index); }
  void AddAction(TContainedAction* a);
  void RemoveAction(TContainedAction* a);
  int IndexOf(const TContainedAction* a) const;
  // The action of that name (case ignored), or nullptr.
  TAction* FindAction(const std::string& Name) const;
  TActionListState State = asNormal;

  // OnExecute / OnUpdate of the list; true when the list handled the action.
  bool ExecuteAction(TBasicAction* a);
  bool UpdateAction(TBasicAction* a);
  // Runs the update of every action (what idle time does for a shown form).
  void UpdateActions();
  // Executes the enabled action with that shortcut; true when one did.
  bool IsShortCut(uint16_t Key, TShiftState Shift);

  TActionEvent OnExecute;
  TActionEvent OnUpdate;

private:
  std::vector<TContainedAction*> FActions;
};

// A row of a table that builds a form's action list: the action's name,
// caption, shortcut text ("" for none) and what it does to the form. A row
// without an effect gives an action with no execute handler (connected to
// nothing, which its clients show).
template <class TForm> struct TFormActionDef {
  const char* Name;
  const char* Caption;
  const char* Key;
  std::function<void(TForm&)> Execute;
};

// Adds one action per row to List, owned by Form and executing on it.
template <class TForm, size_t N>
void AddActions(TActionList* List, TForm& Form, const TFormActionDef<TForm> (&Defs)[N]) {
  for (const TFormActionDef<TForm>& d : Defs) {
    auto* a = new TAction(&Form);
    a->SetName(d.Name);
    a->SetCaption(d.Caption);
    if (*d.Key) a->SetShortCut(TextToShortCut(d.Key));
    a->SetActionList(List);
    if (d.Execute) a->OnExecute = [&Form, f = d.Execute](TObject*) { f(Form); };
  }
}
