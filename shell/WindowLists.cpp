/*
 * Offers two pickers: one lists the application's open windows by caption, the other the panes of
 * a docking manager. The window list is refilled whenever it is shown, and SelectForm later brings
 * the chosen window to the front by its caption. The pane list keeps its rows in Entries, which
 * the list view reads through callbacks, and SetSelected keeps the selection, the OK button and
 * the highlighted row in step.
 */
#include "shell/WindowLists.h"

#include <algorithm>

#include "platform/Docking.h"
#include "platform/ListView.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"

ZOL_REGISTER_CLASS(TWListForm, TForm)

TWListForm* WListForm = nullptr;

namespace {
TButton* NewButton(TForm* F, const char* Name, const char* Caption, TModalResult Result) {
  auto* b = new TButton(F);
  b->SetName(Name);
  b->SetParent(F);
  b->SetCaption(Caption);
  b->ModalResult = Result;
  return b;
}
} // namespace

TWListForm::TWListForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("WListForm");
  SetCaption("ZOL Window List");
  SetHelpContext(WListHelpContext);
  WlistBox = new TListBox(this);
  WlistBox->SetName("WlistBox");
  WlistBox->SetParent(this);
  WlistBox->SetSorted(true);
  // A double click on an entry chooses it.
  WlistBox->OnDblClick = [this](TObject*) {
    if (WlistBox->ItemIndex() >= 0) SetModalResult(mrOk);
  };
  OKBtn = NewButton(this, "OKBtn", "OK", mrOk);
  CancelBtn = NewButton(this, "CancelBtn", "Cancel", mrCancel);
  HelpBtn = NewButton(this, "HelpBtn", "&Help", mrNone);
  // Filled as it comes up, while the window the person came from is still
  // the active one.
  OnShow = [this](TObject*) { FormActivate(); };
}

void TWListForm::FormActivate() {
  WlistBox->Clear();
  if (!Screen) return;
  TCustomForm* active = Screen->ActiveForm();
  std::string activeCaption;
  // Screen's first form is left out by starting at 1. This list itself, hidden forms and forms
  // placed inside a parent are skipped below.
  for (int i = 1; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f == this || !f->Visible() || f->Parent()) continue;
    WlistBox->Items()->Add(f->Caption());
    if (f == active) activeCaption = f->Caption();
  }
  // Looked up only after all captions are in, because the sorted box shifts positions as entries
  // are added. Without an active listed window nothing is selected.
  WlistBox->SetItemIndex(activeCaption.empty() ? -1 : WlistBox->Items()->IndexOf(activeCaption));
}

// The box holds captions, not forms, so the first form in Screen's order with the chosen caption
// is taken. If that window has closed meanwhile, nothing happens.
void TWListForm::SelectForm() {
  const int i = WlistBox->ItemIndex();
  if (i < 0 || !Screen) return;
  const std::string caption = WlistBox->Items()->Strings(i);
  for (int k = 0; k < Screen->FormCount(); ++k) {
    TCustomForm* f = Screen->Forms(k);
    if (f->Caption() != caption) continue;
    // A minimized window is restored first, so that it is visible when it gets the focus.
    if (f->WindowState == wsMinimized) f->WindowState = wsNormal;
    f->SetFocus();
    return;
  }
}

TDockWindowListForm::TDockWindowListForm(TComponent* AOwner, TDockingManager* Manager)
    : TForm(AOwner), FManager(Manager) {
  SetName("DockWindowListForm");
  SetCaption("Window List");
  OKBtn = NewButton(this, "OKBtn", "OK", mrOk);
  CancelBtn = NewButton(this, "CancelBtn", "Cancel", mrCancel);
  HelpBtn = NewButton(this, "HelpBtn", "&Help", mrNone);
  RefreshBtn = NewButton(this, "RefreshBtn", "Refresh", mrNone);
  RefreshBtn->OnClick = [this](TObject*) { FillList(); };
  lvWindows = new TListView(this);
  lvWindows->SetName("lvWindows");
  lvWindows->SetParent(this);
  lvWindows->Columns = {{"Name", 150}, {"State", 100}};
  // The callbacks read Entries at the time of the call, so the list view holds no copy that could
  // go stale after a refill.
  lvWindows->OnGetRowCount = [this] { return static_cast<int32_t>(Entries.size()); };
  lvWindows->OnGetText = [this](int32_t Row, int32_t Column) {
    const TEntry& e = Entries[static_cast<size_t>(Row)];
    return Column == 0 ? e.Name : e.State;
  };
  lvWindows->OnClick = [this](TObject*) { SetSelected(lvWindows->ItemIndex()); };
  lvWindows->OnDblClick = [this](TObject*) { EntryDblClick(lvWindows->ItemIndex()); };
  lvPopupMenu = new TPopupMenu(this);
  lvPopupMenu->SetName("lvPopupMenu");
  ToggleShowHideItem = new TMenuItem(this);
  ToggleShowHideItem->SetName("ToggleShowHideItem");
  ToggleShowHideItem->SetCaption("&Toggle Show/Hide");
  ToggleShowHideItem->OnClick = [this](TObject*) { ToggleShowHide(); };
  lvPopupMenu->Items()->Add(ToggleShowHideItem);
  lvWindows->SetPopupMenu(lvPopupMenu);
  // Comes last, as it ends in SetSelected, which uses OKBtn and lvWindows.
  FillList();
}

void TDockWindowListForm::FillList() {
  Entries.clear();
  // Without a manager the list stays empty. Entries only borrow the panes, which the manager owns.
  if (FManager)
    for (const auto& p : FManager->Panes())
      Entries.push_back({p->Caption, p->StateName(), p.get()});
  // Sorts without regard to case; panes with equal names keep the manager's order.
  std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry& a, const TEntry& b) {
    return CompareText(a.Name, b.Name) < 0;
  });
  int32_t sel = -1;
  for (size_t i = 0; i < Entries.size(); ++i)
    if (FManager && Entries[i].Pane == FManager->ActivePane()) sel = static_cast<int32_t>(i);
  SetSelected(sel);
}

void TDockWindowListForm::SetSelected(int32_t Index) {
  // An index outside the list becomes -1: with three entries, 2 is kept while 3 gives -1 and
  // disables OK.
  Selected = Index >= 0 && Index < static_cast<int32_t>(Entries.size()) ? Index : -1;
  OKBtn->SetEnabled(Selected >= 0);
  if (lvWindows) lvWindows->SetItemIndex(Selected);
}

void TDockWindowListForm::EntryDblClick(int32_t Index) {
  SetSelected(Index);
  if (Selected >= 0) SetModalResult(mrOk);
}

void TDockWindowListForm::ToggleShowHide() {
  if (Selected < 0 || !FManager) return;
  // The pane is remembered, not its index, because FillList rebuilds Entries.
  TDockPane* p = Entries[Selected].Pane;
  // Only a pane both visible and in the layout is taken out; in any other state it is shown.
  if (p->Visible && p->InLayout)
    FManager->RemoveFromLayout(p);
  else
    FManager->ShowPane(p, true);
  FillList();
  // FillList selects the active pane, so the selection is put back on the toggled one, letting a
  // second toggle undo the first.
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Pane == p) SetSelected(static_cast<int32_t>(i));
}

int ShowDockWindowList(TDockingManager* Manager) {
  TDockWindowListForm form(nullptr, Manager);
  const int r = form.ShowModal();
  // A selection exists only if the manager supplied panes, so Manager can't be null here. The pane
  // is read while the form and its Entries still exist.
  if (r == mrOk && form.Selected >= 0) Manager->ShowPane(form.Entries[form.Selected].Pane, true);
  return r;
}
