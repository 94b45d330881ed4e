// Helpers on the controls of component and option forms: enabling a tree of
// controls, refilling a combo box, fitting grid columns, a combo box over a
// grid cell, cloning a control with its designed properties, whether a
// control shows through its tab sheets, whether an input control may be
// edited in the current configuration or case, whether a numeric field counts
// as enabled on its page, showing a form of a class modally, and putting a
// stream on the clipboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "vcl/ZOLutils.h"

class TNumFld;

namespace zolctl {
// A control of class T named Name, owned by Owner and shown in Parent: how
// forms put together the controls they build by hand.
template <typename T> T* Make(TComponent* Owner, TWinControl* Parent, const char* Name) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  return c;
}
// A menu item captioned Caption, owned by Owner and added under Parent (a
// menu's root or a submenu), whose click runs OnClick (none for a submenu).
TMenuItem* AddMenuItem(TComponent* Owner, TMenuItem* Parent, const char* Name,
                       const std::string& Caption, TNotifyEvent OnClick = nullptr);
// A button captioned Caption on Parent (25 high), owned by Owner, whose click
// runs OnClick.
TButton* AddButton(TComponent* Owner, TWinControl* Parent, const char* Name,
                   const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
                   TNotifyEvent OnClick);
} // namespace zolctl

// The control itself (with IncludeSelf) and each of its child controls get
// Enabled := Enable; with Recurse, each windowed child has its own children
// treated the same way. Nothing for no control.
void EnableControlTree(TControl* Control, bool Enable, bool Recurse, bool IncludeSelf);

// Replaces the combo box's items by the strings of List and keeps the item
// index when it is still valid (none otherwise).
void RefillComboBox(TCustomComboBox* Combo, const TStrings* List);

// Spreads the free client width over the columns: free = client width - sum
// of the column widths - (column count + 1 when vertical grid lines show).
// Nothing when free <= 0 and not AllowShrink; with LastColOnly the last
// column takes all of it, otherwise each column grows by free / column count
// (truncated; nothing when that is 0).
void FitGridColumns(TCustomGrid* Grid, bool LastColOnly, bool AllowShrink);

// Puts the combo box over a data cell (ACol and ARow raised to the first
// non-fixed ones): 2 pixels inside the cell's top-left corner, the cell's
// width, the grid's default row height. A drop-down list selects the item
// that equals the cell text (none when absent); other styles take the text.
// With Show the combo box becomes visible and focused, or is hidden again
// when it cannot take the focus.
void PlaceComboOnGridCell(TCustomComboBox* Combo, TStringGrid* Grid, int32_t ACol, int32_t ARow,
                          bool Show);

// A new control of Control's class, owned by Owner, with Control's designed
// properties (not its name), on NewParent; with Recurse the children of a
// windowed control are cloned onto the copy the same way. No control raises
// EInvalidOperation; on any failure the copy is freed and the error passes on.
TControl* CloneControl(TControl* Control, bool Recurse, TWinControl* NewParent, TComponent* Owner);

// Whether the control shows, judged up to its tab sheet: its own visibility
// (a tab sheet's tab visibility; for other controls the Visible flag or a
// Tag of 8) must be set; then a control on a form (or a form) shows, a
// control on a tab sheet shows when the sheet's tab is visible, and any other
// control when its parent is visible and shows.
bool TabSheetVisible(const TControl* Control);

// Whether an input control may be edited: the tag rules (InputTagActive) on
// the control's Tag and font colour, with TabSheetVisible for its visibility.
bool InputControlActiveByTag(TControl* Control, bool IncludeTag0, bool ControlActive, bool IsCase,
                             bool CaseInputInConfigs, bool ODInputInDPCases, bool DPInputInODCases,
                             TSimulationType SimulationType);

// A numeric field counts as enabled when it is controllable while disabled,
// or when it and each of its parents up to Container (or up to the top) are
// enabled.
bool NumFldEnabledInPage(TNumFld* Fld, TWinControl* Container);

// Sets a numeric field's range whatever its current bounds: each bound keeps
// Min <= Max by moving the other one, so the bound that moves away from the
// current range is set first.
void SetNumFldRange(TNumFld* Fld, Extended Min, Extended Max);

// Creates a form of the registered class FormClass (owned by the
// application), shows it modally and frees it; the modal result. Raises
// EClassNotFound for an unknown class and EInvalidOperation for a class that
// is no form.
TModalResult ShowModalFormOfClass(const std::string& FormClass);

// Puts the whole stream (from its start) on the clipboard in that format.
void StreamToClipboard(uint16_t Format, TStream* Stream);

class TNumGrid;

// Looks Key up (without regard to case) in the string column KeyCol of a
// numeric grid, from row 0 down; Result gets the first match's ValueCol cell
// text for a string column, else its SI value as text. Result is Key and the
// answer False when KeyCol is no string column or no row matches.
bool GridLookup(TNumGrid* Grid, int32_t KeyCol, int32_t ValueCol, const std::string& Key,
                std::string& Result);

// Puts every row of the grid (fixed rows included) on the clipboard as text:
// cells separated by TAB, each row ended by CR LF, line breaks inside a cell
// replaced by a blank.
void NumGridToClipboard(TStringGrid* Grid);
