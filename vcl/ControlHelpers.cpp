/*
 * These free functions keep no state between calls: each reads the controls it is given and writes
 * to them, to the clipboard or to its result. TabSheetVisible climbs the parent chain, and
 * InputControlActiveByTag hands its answer to the tag rules. EnableControlTree and CloneControl go
 * the other way, calling themselves for child controls.
 */
#include "vcl/ControlHelpers.h"
#include "platform/KindCast.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "platform/Application.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/SysUtils.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"

namespace zolctl {

TMenuItem* AddMenuItem(TComponent* Owner, TMenuItem* Parent, const char* Name,
                       const std::string& Caption, TNotifyEvent OnClick) {
  auto* m = new TMenuItem(Owner);
  m->SetName(Name);
  m->SetCaption(Caption);
  // Without a handler the item keeps the OnClick its constructor gave it.
  if (OnClick) m->OnClick = std::move(OnClick);
  if (Parent) Parent->Add(m);
  return m;
}

TButton* AddButton(TComponent* Owner, TWinControl* Parent, const char* Name,
                   const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
                   TNotifyEvent OnClick) {
  auto* b = Make<TButton>(Owner, Parent, Name);
  b->SetCaption(Caption);
  b->SetBounds(Left, Top, Width, 25);
  b->OnClick = std::move(OnClick);
  return b;
}

} // namespace zolctl

void EnableControlTree(TControl* Control, bool Enable, bool Recurse, bool IncludeSelf) {
  if (!Control) return;
  if (IncludeSelf) Control->SetEnabled(Enable);
  auto* w = KindCast<TWinControl>(Control);
  // Only a windowed control has children, so the descent ends here for any other.
  if (!w) return;
  for (int i = 0; i < w->ControlCount(); ++i) {
    TControl* c = w->Controls(i);
    c->SetEnabled(Enable);
    // IncludeSelf is false because the line above has already set this child. Without Recurse, a
    // group box on a panel is set but the edit inside it is not.
    if (Recurse) EnableControlTree(c, Enable, true, false);
  }
}

void RefillComboBox(TCustomComboBox* Combo, const TStrings* List) {
  if (!Combo) return;
  // Read before Clear empties the list that the index refers to.
  int index = Combo->ItemIndex();
  TStrings* items = Combo->Items();
  items->BeginUpdate();
  try {
    items->Clear();
    if (List) items->AddStrings(List);
  } catch (...) {
    // Both ways out must end the update begun above, or the list would stay in its updating state.
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
  // The position is kept, not the text: index 3 survives a refill with four items but becomes -1
  // with three.
  Combo->SetItemIndex(index < items->Count() ? index : -1);
}

TControl* CloneControl(TControl* Control, bool Recurse, TWinControl* NewParent, TComponent* Owner) {
  if (!Control) throw EInvalidOperation("CloneControl: no control to clone");
  TComponent* made = CreateByClassName(Control->ClassName(), Owner);
  auto* copy = dynamic_cast<TControl*>(made);
  if (!copy) {
    // The component was already created for Owner, so it is deleted before the error leaves.
    delete made;
    throw EInvalidOperation("CloneControl: class " + Control->ClassName() + " is no control");
  }
  try {
    copy->CopyProperties(Control);
    copy->SetParent(NewParent);
    auto* w = dynamic_cast<TWinControl*>(Control);
    auto* wcopy = dynamic_cast<TWinControl*>(copy);
    // Cloned children get the same Owner as the copy, while their parent is the copy itself.
    if (Recurse && w && wcopy)
      for (int i = 0; i < w->ControlCount(); ++i)
        CloneControl(w->Controls(i), true, wcopy, Owner);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

namespace {

// The sheet Control is, or null. A sheet class is final, so the exact type
// answers: cheaper than a cast, and every control of a form asks this.
const TTabSheet* AsSheet(const TControl* Control) {
  // The null test comes first because typeid on a dereferenced null pointer throws;
  // TabSheetVisible may pass a null parent.
  if (!Control || typeid(*Control) != typeid(TTabSheet)) return nullptr;
  return static_cast<const TTabSheet*>(Control);
}

} // namespace

bool TabSheetVisible(const TControl* Control) {
  if (!Control) return false;
  const TTabSheet* self = AsSheet(Control);
  // The Tag of 8 stands in for Visible only on the control being asked; an ancestor must also pass
  // the Visible test at the end.
  const bool own = self ? self->TabVisible() : Control->Visible() || Control->Tag() == 8;
  if (!own) return false;
  // A sheet is no form: each is asked only where it can be.
  if (!self && KindCast<const TCustomForm>(Control)) return true;
  const TWinControl* parent = Control->Parent();
  // The climb stops at the nearest sheet, so nothing above it is asked. For an edit on a visible
  // panel, the second round finds the panel's sheet and returns its TabVisible.
  if (auto* sheet = AsSheet(parent)) return sheet->TabVisible();
  if (KindCast<const TCustomForm>(parent)) return true;
  return parent && parent->Visible() && TabSheetVisible(parent);
}

TModalResult ShowModalFormOfClass(const std::string& FormClass) {
  // The pointer frees the form after ShowModal has returned its result, and also when the cast
  // fails or ShowModal throws.
  std::unique_ptr<TComponent> made(CreateByClassName(FormClass, Application));
  auto* form = dynamic_cast<TCustomForm*>(made.get());
  if (!form) throw EInvalidOperation("Class " + FormClass + " is no form");
  return form->ShowModal();
}

void StreamToClipboard(uint16_t Format, TStream* Stream) {
  if (!Stream) return;
  int64_t size = Stream->Size();
  std::string bytes(static_cast<size_t>(size), '\0');
  // The stream's earlier position is not restored. An empty stream skips the read but still sets
  // an empty buffer.
  Stream->SetPosition(0);
  if (size > 0) Stream->ReadBuffer(bytes.data(), size);
  Clipboard()->SetBuffer(Format, bytes);
}

void FitGridColumns(TCustomGrid* Grid, bool LastColOnly, bool AllowShrink) {
  if (!Grid || Grid->ColCount() <= 0) return;
  int32_t n = Grid->ColCount();
  int32_t sum = 0;
  for (int32_t i = 0; i < n; ++i)
    sum += Grid->ColWidths(i);
  // Three columns of 80 with vertical lines in a client width of 306 leave 306 - 240 - 4 = 62.
  int32_t free = Grid->ClientWidth() - sum - (Grid->Options().Contains(goVertLine) ? n + 1 : 0);
  if (free <= 0 && !AllowShrink) return;
  if (LastColOnly) {
    Grid->SetColWidths(n - 1, Grid->ColWidths(n - 1) + free);
    return;
  }
  // With 62 free and three columns each grows by 20 and 2 pixels stay unused. A shrink truncates
  // toward zero as well: -5 over three columns takes 1 from each.
  int32_t each = free / n;
  if (each == 0) return;
  for (int32_t i = 0; i < n; ++i)
    Grid->SetColWidths(i, Grid->ColWidths(i) + each);
}

void PlaceComboOnGridCell(TCustomComboBox* Combo, TStringGrid* Grid, int32_t ACol, int32_t ARow,
                          bool Show) {
  if (!Combo || !Grid) return;
  ACol = std::max(ACol, Grid->FixedCols());
  ARow = std::max(ARow, Grid->FixedRows());
  TRect cell = Grid->CellRect(ACol, ARow);
  // The cell rectangle is relative to the grid, so adding the grid's Left and Top gives
  // coordinates in the grid's parent; the combo box must share that parent.
  Combo->SetBounds(Grid->Left() + cell.Left + 2, Grid->Top() + cell.Top + 2, cell.Width(),
                   Grid->DefaultRowHeight());
  std::string text = Grid->Cells(ACol, ARow);
  if (Combo->Style() == csDropDownList)
    Combo->SetItemIndex(Combo->Items()->IndexOf(text));
  else
    Combo->SetText(text);
  if (!Show) return;
  // Shown before CanFocus is asked, since a hidden control cannot take the focus.
  Combo->SetVisible(true);
  if (Combo->CanFocus())
    Combo->SetFocus();
  else
    Combo->SetVisible(false);
}

bool InputControlActiveByTag(TControl* Control, bool IncludeTag0, bool ControlActive, bool IsCase,
                             bool CaseInputInConfigs, bool ODInputInDPCases, bool DPInputInODCases,
                             TSimulationType SimulationType) {
  if (!Control) return false;
  TInputActivity where;
  where.IncludeTag0 = IncludeTag0;
  where.ControlActive = ControlActive;
  where.IsCase = IsCase;
  where.CaseInputInConfigs = CaseInputInConfigs;
  where.ODInputInDPCases = ODInputInDPCases;
  where.DPInputInODCases = DPInputInODCases;
  where.SimulationType = SimulationType;
  // InputTagActive receives plain values and no control, so visibility through the parents has to
  // be worked out here.
  return InputTagActive(Control->Tag(), Control->CurrentFont().Color(), TabSheetVisible(Control),
                        where);
}

bool NumFldEnabledInPage(TNumFld* Fld, TWinControl* Container) {
  if (!Fld) return false;
  if (Fld->ControllableIfDisabled()) return true;
  // Container is itself tested before the loop stops, but nothing above it counts. A null
  // Container, or one that is no ancestor, lets the loop run to the top.
  for (TControl* c = Fld; c; c = c->Parent()) {
    if (!c->Enabled()) return false;
    if (c == Container) break;
  }
  return true;
}

void SetNumFldRange(TNumFld* Fld, Extended Min, Extended Max) {
  // From 0..10 to 20..30, Max goes to 30 first, then Min to 20. From 0..10 to -20..-10, Min goes
  // first. Given Min <= Max, neither step crosses the other bound.
  if (Min > Fld->Max()) {
    Fld->SetMax(Max);
    Fld->SetMin(Min);
  } else {
    Fld->SetMin(Min);
    Fld->SetMax(Max);
  }
}

bool GridLookup(TNumGrid* Grid, int32_t KeyCol, int32_t ValueCol, const std::string& Key,
                std::string& Result) {
  // Set before the checks, so that every false return leaves Key in Result.
  Result = Key;
  if (!Grid || KeyCol < 0 || KeyCol >= Grid->Columns()->Count()) return false;
  if (!Grid->Columns()->Items(KeyCol)->StringCol()) return false;
  if (ValueCol < 0 || ValueCol >= Grid->ColCount()) return false;
  // ValueCol is checked against the grid's column count, which may exceed the Columns collection;
  // a column beyond the collection is read as a number.
  bool valueIsText =
      ValueCol < Grid->Columns()->Count() && Grid->Columns()->Items(ValueCol)->StringCol();
  for (int32_t row = 0; row < Grid->RowCount(); ++row) {
    if (!AnsiSameText(Grid->Cells(KeyCol, row), Key)) continue;
    Result = valueIsText ? Grid->Cells(ValueCol, row) : FloatToStr(Grid->DValues(ValueCol, row));
    return true;
  }
  return false;
}

void NumGridToClipboard(TStringGrid* Grid) {
  if (!Grid) return;
  std::string text;
  for (int32_t row = 0; row < Grid->RowCount(); ++row) {
    for (int32_t col = 0; col < Grid->ColCount(); ++col) {
      text += StringReplace(Grid->Cells(col, row), "\r\n", " ", {rfReplaceAll});
      // The last column closes its row, so a 2 by 2 grid gives a TAB b CR LF c TAB d CR LF.
      text += (col + 1 < Grid->ColCount()) ? "\t" : "\r\n";
    }
  }
  Clipboard()->SetAsText(text);
}
