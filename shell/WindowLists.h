// The two window lists: the list of the application's open windows, from
// which one is brought to the front, and the list of a docking manager's
// panes with their states, from which one is shown or hidden.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TDockingManager;
class TDockPane;
class TListView;
class TPopupMenu;
class TMenuItem;

class TWListForm : public TForm {
public:
  ZOL_CLASS(TWListForm)
  explicit TWListForm(TComponent* AOwner);

  TListBox* WlistBox = nullptr;
  TButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
  static constexpr int32_t WListHelpContext = 20118;

  // The captions of the visible forms without parent on the screen, from
  // its second form on; the active form's entry selected.
  void FormActivate();
  // The first form of the screen whose caption is the selected text,
  // restored when minimised and focused; nothing without a selection.
  void SelectForm();
};
// The one window list, made at start-up.
extern TWListForm* WListForm;

class TDockWindowListForm : public TForm {
public:
  ZOL_CLASS(TDockWindowListForm)
  TDockWindowListForm(TComponent* AOwner, TDockingManager* Manager);

  struct TEntry {
    std::string Name, State;
    TDockPane* Pane = nullptr;
  };
  // Sorted by name; the manager's active pane is selected.
  std::vector<TEntry> Entries;
  int32_t Selected = -1;
  TButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr, *RefreshBtn = nullptr;
  // The entries as the list shows them ("Name", "State"); a click selects
  // one, a double click chooses it, the pop-up toggles it.
  TListView* lvWindows = nullptr;
  TPopupMenu* lvPopupMenu = nullptr;
  TMenuItem* ToggleShowHideItem = nullptr;

  void FillList();
  void SetSelected(int32_t Index);
  // A double click on an entry selects it and closes the list with OK.
  void EntryDblClick(int32_t Index);
  // "&Toggle Show/Hide": a shown pane leaves the layout, a hidden one is
  // shown; then the list is filled again.
  void ToggleShowHide();

private:
  TDockingManager* FManager;
};

// Shows the list modally; after OK the selected pane is shown. Returns the
// modal result.
int ShowDockWindowList(TDockingManager* Manager);
