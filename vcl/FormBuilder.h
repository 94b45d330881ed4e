// Declared inputs and the form builder.
//
// A form states each of its inputs once, as one row of a static table of
// TInputDecl, and everything that names the input derives from that row: the
// widget (made by BuildDeclaredInputs, in table order, so that the stored
// field order of the project document follows the table), its stored field
// ID (the widget's name: the XML key, never to be respelled), its published
// property (through the component base's property table), the enabling of
// the widget by model option, its output-check group, and the report's
// input line.
//
// The recipe of a component:
//  1. In the .cpp, `const TInputDecl TMyComp::Inputs[] = {...}` with one row
//     per input, in the order the fields are stored (the order of the old
//     constructor for a component that exists already), containers before
//     their fields; then ZOL_DECLARED_INPUTS_OF(TMyComp). Bind each row to
//     its member with ZOL_INPUT(TMyComp, Fld); a grid or frame is an ikCustom
//     row whose Make builds it in its place.
//  2. In the header: ZOL_PROPERTIES and ZOL_DECLARED_INPUTS in the class,
//     field members as plain pointers (filled by the builder).
//  3. The constructor calls BuildInputs(DeclaredInputs()), then sets the
//     events; the property table is ZOL_DECLARED_PROPERTY_TABLE(TMyComp,
//     TBase, the properties that reach no field of the class...).
//  4. Override only the protocol the physics needs: DefineStatesAndErrors,
//     SetStateFromData, Calc (reading Val(field)), OutputDataTo, and the
//     report sections, which call DeclaredInputsToLines for the rows' lines
//     and add the conditional ones; StateErrorInfoToLines passes its rows to
//     StateErrorTableToLines; InitializeControlStates calls
//     EnableDeclaredInputs.
//  5. A regression table in tests/components/data/<component>.csv.
// The inlet (source/components/Inlet.cpp) shows it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"

// Which widget a row makes.
enum TInputKind : uint8_t {
  ikNum,      // TNumFld: a number in the units of ParType
  ikCheck,    // TCheckFld
  ikString,   // TStringFld
  ikGroup,    // TGroupBox holding the rows that name it as Parent
  ikButton,   // TButton (its OnClick set by the form)
  ikRadio,    // TRadioGrpFld: Items, Default the item chosen
  ikLabel,    // TLabel
  ikRadioBtn, // TRadioBtnFld: Checked its initial state
  ikTab,      // TTabSheet of the page control named Parent (Hidden: its tab hidden)
  ikPanel,    // TPanel
  ikCombo,    // TComboBoxFld: Items; with items a drop-down list, Default the item chosen
  ikCustom,   // made by the row's Make (a grid, a frame): keeps its place in the order
};

// The report section a row's input line belongs to (rsNone: no line, or one
// that the form writes itself because it depends on more than the row).
enum TReportSection : uint8_t { rsNone, rsGeneral, rsDesign, rsMap };

// How a published property writes its number field.
enum TPropWrite : uint8_t {
  pwPlain,       // the field's own SetValue (a value outside its range is refused)
  pwClamp,       // clamped into the field's range
  pwInsideRange, // SetValue_inside_MinMax: outside the range, the nearer limit
};

// The member a row's widget is stored in, as a pointer to a member of the
// field form (made from the component's own member by ZOL_INPUT).
struct TInputSlot {
  TNumFld* TFieldForm::*Num = nullptr;
  TCheckFld* TFieldForm::*Check = nullptr;
  TStringFld* TFieldForm::*Str = nullptr;
  TGroupBox* TFieldForm::*Group = nullptr;
  TButton* TFieldForm::*Button = nullptr;
  TRadioGrpFld* TFieldForm::*Radio = nullptr;
  TLabel* TFieldForm::*Label = nullptr;
  TRadioBtnFld* TFieldForm::*RadioBtn = nullptr;
  TTabSheet* TFieldForm::*Tab = nullptr;
  TPanel* TFieldForm::*Panel = nullptr;
  TComboBoxFld* TFieldForm::*Combo = nullptr;
  // A member none of the pointers above can reach (one of a struct held by
  // the form): its kind, and how the builder stores and finds its widget.
  TInputKind NestedKind = ikCustom;
  void (*Store)(TFieldForm& Form, TComponent* Widget) = nullptr;
  TComponent* (*Load)(TFieldForm& Form) = nullptr;
};

template <class C> constexpr TInputSlot InputSlot(TNumFld* C::*M) {
  return {.Num = static_cast<TNumFld * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TCheckFld* C::*M) {
  return {.Check = static_cast<TCheckFld * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TStringFld* C::*M) {
  return {.Str = static_cast<TStringFld * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TGroupBox* C::*M) {
  return {.Group = static_cast<TGroupBox * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TButton* C::*M) {
  return {.Button = static_cast<TButton * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TRadioGrpFld* C::*M) {
  return {.Radio = static_cast<TRadioGrpFld * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TLabel* C::*M) {
  return {.Label = static_cast<TLabel * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TRadioBtnFld* C::*M) {
  return {.RadioBtn = static_cast<TRadioBtnFld * TFieldForm::*>(M)};
}

template <class C> constexpr TInputSlot InputSlot(TTabSheet* C::*M) {
  return {.Tab = static_cast<TTabSheet * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TPanel* C::*M) {
  return {.Panel = static_cast<TPanel * TFieldForm::*>(M)};
}
template <class C> constexpr TInputSlot InputSlot(TComboBoxFld* C::*M) {
  return {.Combo = static_cast<TComboBoxFld * TFieldForm::*>(M)};
}

constexpr TInputKind WidgetKind(TNumFld*) {
  return ikNum;
}
constexpr TInputKind WidgetKind(TCheckFld*) {
  return ikCheck;
}
constexpr TInputKind WidgetKind(TStringFld*) {
  return ikString;
}
constexpr TInputKind WidgetKind(TGroupBox*) {
  return ikGroup;
}
constexpr TInputKind WidgetKind(TButton*) {
  return ikButton;
}
constexpr TInputKind WidgetKind(TRadioGrpFld*) {
  return ikRadio;
}
constexpr TInputKind WidgetKind(TLabel*) {
  return ikLabel;
}
constexpr TInputKind WidgetKind(TRadioBtnFld*) {
  return ikRadioBtn;
}
constexpr TInputKind WidgetKind(TTabSheet*) {
  return ikTab;
}
constexpr TInputKind WidgetKind(TPanel*) {
  return ikPanel;
}
constexpr TInputKind WidgetKind(TComboBoxFld*) {
  return ikCombo;
}

template <class M> struct TMemberOf;
template <class C, class T> struct TMemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

// The slot of the member Inner of the struct member Outer of the form's
// class: NestedSlot<&TMyComp::Fuel, &TMyComp::TFuel::Tfuel>().
template <auto Outer, auto Inner> constexpr TInputSlot NestedSlot() {
  using C = typename TMemberOf<decltype(Outer)>::Class;
  using W = typename TMemberOf<decltype(Inner)>::Type; // the widget pointer
  return {.NestedKind = WidgetKind(W{}),
          .Store = [](TFieldForm& f,
                      TComponent* w) { (static_cast<C&>(f).*Outer).*Inner = static_cast<W>(w); },
          .Load = [](TFieldForm& f) -> TComponent* { return (static_cast<C&>(f).*Outer).*Inner; }};
}

// A row whose stored ID is the member's name.
#define ZOL_INPUT(Class, Member) .ID = #Member, .Slot = InputSlot(&Class::Member)

// One declared input (designated initialisers; what a row leaves out takes
// the default here).
struct TInputDecl {
  // Stored field ID: the widget's name and the key of its field in the
  // project document.
  const char* ID = "";
  TInputSlot Slot{};
  // Made from Slot when bound; needed only for rows without a member.
  TInputKind Kind = ikNum;
  // Edit label, or the caption of the check box, group box, button, radio
  // group, label or tab sheet.
  const char* Label = "";
  // Identification text in messages and reports (empty: the field's own).
  const char* IDText = nullptr;
  const char* Hint = nullptr;
  // Number rows: units, default, range, and the decimals shown (-1: the
  // field's own). Default and range are held as the field holds its value,
  // so that a default such as 0.001L is the field's designed value exactly.
  TParType ParType = ptNone;
  long double Default = 0;
  long double Min = 0;
  long double Max = 1.7e308;
  int32_t Decimals = -1;
  // How the number is read and shown (ntGeneral: a plain number).
  TNumericType NumericType = ntParType;
  // Holds whole numbers only (a count, a point number).
  bool Integer = false;
  // Activity tag: 11 design input (shown in navy), 22 off-design input,
  // 0 none; other values as the form uses them.
  int32_t Tag = 0;
  // The page or group box (by name) the widget is shown on.
  const char* Parent = "";
  // Enabling group: bit i set enables the widget only while the model option
  // has index i (0: not tied to the model option).
  uint32_t EnabledForOpts = 0;
  // Shown for information only: never enabled for input.
  bool InfoOnly = false;
  // Made invisible (the form shows it when it applies).
  bool Hidden = false;
  // The published property that reaches the input (nullptr: none), and how
  // it writes the field.
  const char* Prop = nullptr;
  TPropWrite Write = pwPlain;
  // Output checks: the output-check group the output options form lists the
  // check under (nullptr: not listed), and the check's place in that list.
  // The lists are stored in the option set in order of place, an order of
  // their own that no class's table follows.
  const char* OutputGroup = nullptr;
  int32_t OutputPlace = 0;
  // The name and caption the output options list the check under, where they
  // differ from the row's ID and Label.
  const char* OutputName = nullptr;
  const char* OutputCaption = nullptr;
  // Check rows: initial state; string rows: initial text; radio groups and
  // combo boxes: their items, one per line.
  bool Checked = false;
  const char* Text = nullptr;
  const char* Items = nullptr;
  // The report's input line: section, caption and parameter key (the
  // field's text follows).
  TReportSection Report = rsNone;
  const char* ReportText = nullptr;
  const char* ReportKey = nullptr;
  // Position and size in the parent (Width 0: left to the widget).
  struct {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  } Bounds{};
  // Custom rows: makes the widget (Form is the declaring class's form).
  void (*Make)(TFieldForm& Form) = nullptr;
};

// A table of rows, as the class holds it.
struct TInputDecls {
  const TInputDecl* Rows = nullptr;
  size_t Count = 0;
  const TInputDecl* begin() const { return Rows; }
  const TInputDecl* end() const { return Rows + Count; }
};

// In the class: its table of declared inputs.
#define ZOL_DECLARED_INPUTS                                                                        \
  static const TInputDecl Inputs[];                                                                \
  static const TInputDecls& DeclaredInputs();

// In the source, after the table: its size, known where the table is.
#define ZOL_DECLARED_INPUTS_OF(Class)                                                              \
  const TInputDecls& Class::DeclaredInputs() {                                                     \
    static const TInputDecls decls{Class::Inputs, std::size(Class::Inputs)};                       \
    return decls;                                                                                  \
  }

TInputKind InputKindOf(const TInputDecl& D);

// Makes the widgets of the rows, in order, owned by Form and shown in the
// page or group box each names (empty: the form itself; a name the form does
// not know raises Exception), and stores each in its member.
void BuildDeclaredInputs(TFieldForm* Form, const TInputDecls& Decls);

// The widget of a row on Form (its member, or the component of its ID).
TComponent* DeclaredWidget(TFieldForm* Form, const TInputDecl& D);
TNumFld* DeclaredNum(TFieldForm* Form, const TInputDecl& D);

// The report lines of the rows of Section, in order (caption, key, text).
void DeclaredInputsToLines(TFieldForm* Form, const TInputDecls& Decls, TReportSection Section,
                           TStrings* Lines);

// The IDs of the check rows of an output-check group, in order.
std::vector<std::string> OutputCheckGroup(const TInputDecls& Decls, const std::string& Group);

// A grid of numbers named Name on Parent, one column per title, one data row.
TNumGrid* MakeTitledGrid(TComponent* Owner, TWinControl* Parent, const char* Name,
                         std::initializer_list<const char*> Titles);

// A number field's value in SI.
inline double Val(const TNumFld* f) {
  return static_cast<double>(const_cast<TNumFld*>(f)->Value());
}
// Writes a number field with the value clamped into the field's limits.
void SetClamped(TNumFld* f, double v);

// A row's number field value in SI.
double DeclaredValue(TFieldForm* Form, const TInputDecl& D);
// Writes a row's number field, clamped into its range when the row says so.
void SetDeclaredValue(TFieldForm* Form, const TInputDecl& D, double V);
