/*
 * Moves the values of form fields between the controls and their stored forms: a binary stream and
 * an XML node. Reading goes through the control's own setters, so the control stays the holder of
 * the value, while the XmlValueChanged methods compare a node with the control and leave both as
 * they are. Where a node lacks the value, most of these comparisons answer with the flag
 * ChangedAfterOK. The stream methods of a class depend on each other: reading and skipping must
 * consume exactly what writing puts out, or the reader stands at the wrong place for what follows.
 * Stored values that cannot be accepted are mostly reported as EConvertError or EReadError before
 * the field is touched.
 */
#include "vcl/NumFlds.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "vcl/QZUTIL32.h"

using zol::Utf8Length;
using zol::Utf8Sub;

namespace {

constexpr size_t kValueTextLength = 120;

// Surrounding blanks are trimmed first, so " 12 " counts as a number. An expression such as "2*3"
// does not, and the numeric field relies on that to tell the two apart.
bool IsPlainNumber(const std::string& s, Extended& v) {
  return TryStrToFloatAnyLocale(Trim(s), v);
}

bool IsPlainNumber(const std::string& s) {
  Extended v;
  return IsPlainNumber(s, v);
}

// At most 120 characters, followed by "..." when the text is longer.
std::string CutValueText(const std::string& s) {
  // Length and cut are counted in characters, not bytes, so a multi-byte character is never split.
  // With the dots the result has up to 123 characters.
  if (Utf8Length(s) <= kValueTextLength) return s;
  return Utf8Sub(s, 0, kValueTextLength) + "...";
}

// Items joined by "; " until the text has grown beyond 120 characters,
// which then ends in "...".
std::string JoinValueTexts(const std::vector<std::string>& items) {
  std::string s;
  bool first = true;
  for (const std::string& item : items) {
    // The length is tested before an item is added, so the item that crosses the limit stays whole
    // and the dots appear only if another item follows. Items of 100, 30 and 5 characters give
    // 100, then 132, then the dots in place of the third.
    if (Utf8Length(s) > kValueTextLength) {
      s += "...";
      break;
    }
    // A flag rather than a test for an empty text: after an empty first item the separator is
    // still needed.
    if (!first) s += "; ";
    s += item;
    first = false;
  }
  return s;
}

// XML readers turn CR LF into LF: a memo's text compares and reads with its
// line breaks made CR LF again.
std::string CrLfBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      // The LF of a CR LF pair is consumed with its CR, otherwise one break would become two. A
      // lone CR or a lone LF also gives one CR LF, so converting a text twice changes nothing
      // more.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// A memo's text for a list of lines: the lines separated by CR LF, with a
// final break only to keep an empty last line.
std::string MemoText(const TStrings* lines) {
  std::string s;
  const int n = lines->Count();
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += "\r\n";
    s += lines->Get(i);
  }
  // The lines "a" and "" give "a", CR LF, CR LF: with a single break the text would read back as
  // the one line "a". One empty line gives a single break, and no lines give an empty text.
  if (n > 0 && lines->Get(n - 1).empty()) s += "\r\n";
  return s;
}

// The position of each name is the numeric value of its state, as the names are indexed by state
// and found by position. They are also the texts stored in XML, so changing one makes stored
// states unreadable.
const char* const kStateNames[] = {"cbUnchecked", "cbChecked", "cbGrayed"};

// The name must match exactly, including case. On false, st is left unset and must not be used.
bool StateFromName(const std::string& name, TCheckBoxState& st) {
  for (int i = 0; i < 3; ++i)
    if (name == kStateNames[i]) {
      st = static_cast<TCheckBoxState>(i);
      return true;
    }
  return false;
}

bool IsStringValue(TValueType t) {
  return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String;
}

// A stored item index that names no item of the list is refused: the
// platform would take the last item or none instead. A list without items
// when it is read is filled later (from the model) and cannot judge it.
void CheckStoredIndex(int32_t Index, int Count) {
  // -1 stands for no selection and passes. With 3 items, 2 passes and 3 is refused; with no items,
  // every index from -1 up passes.
  if (Index < -1 || (Count > 0 && Index >= Count))
    throw EConvertError(Format("item index %d is none of its %d items (0 to %d)",
                               {static_cast<int64_t>(Index), static_cast<int64_t>(Count),
                                static_cast<int64_t>(Count - 1)}));
}

// The child's Boolean; false when it cannot be read.
bool TryXmlBool(TXmlNode child, bool& value) {
  try {
    value = XmlTextToBool(child.Value());
    return true;
  } catch (EConvertError&) {
    return false;
  }
}

// The item index a list control takes from a source's index: the same when
// it is one of its items (or -1), else the first item, -1 without items.
int AssignedIndex(int sourceIndex, int count) {
  // Index 4 becomes 0 in a list of 3 items and -1 in an empty list. A source index of -1 is below
  // every count and is returned as it is.
  if (sourceIndex < count) return sourceIndex;
  return count > 0 ? 0 : -1;
}

bool IndexChanged(TXmlNode child, int current) {
  int32_t i;
  // An index that cannot be read counts as changed. The order of the two tests matters, as i has a
  // value only after a successful conversion.
  return !TryStrToInt(Trim(child.Value()), i) || i != current;
}

} // namespace

std::string XmlBoolText(bool Value) {
  return Value ? "True" : "False";
}

// Only the first character decides, so "True", "yes" and "1" are all true. Nothing is trimmed: an
// empty text or one with a leading blank raises the error.
bool XmlTextToBool(const std::string& Text) {
  if (!Text.empty()) switch (Text[0]) {
    case '0':
    case 'F':
    case 'f':
    case 'N':
    case 'n':
      return false;
    case '1':
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      return true;
    default:
      break;
    }
  throw EConvertError("Cannot convert value to bool");
}

// ---- TStringFld ---------------------------------------------------------------------

void TStringFld::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TStringFld*>(Source)) {
    SetText(s->Text());
    return;
  }
  TFieldControl::Assign(Source);
}

bool TStringFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  // With no stored value there is nothing to compare the text with, so the flag decides.
  if (!v) return ChangedAfterOK;
  return Text() != v.Value();
}

std::string TStringFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  return v ? v.Value() : NoValueText;
}

void TStringFld::ReadXmlValue(TXmlNode Node) {
  if (TXmlNode v = Node.NodeByName("Value")) SetText(v.Value());
}

// ---- TMemoFld -------------------------------------------------------------------------

void TMemoFld::Assign(TPersistent* Source) {
  // A source that is not a TMemoFld is ignored; the inherited Assign is not called for it.
  if (auto* m = dynamic_cast<TMemoFld*>(Source)) SetText(m->Text());
}

bool TMemoFld::HasChanged() {
  // Without a copy the memo is compared with an empty text, so it counts as changed as soon as it
  // holds anything.
  return Lines()->Text() != (FCopyMemoLines ? FCopyMemoLines->Text() : std::string());
}

// The copy is a list owned by the field. It serves HasChanged and RestoreCopyValue until OkChanges
// drops it; after that, restoring does nothing until a new copy is taken.
void TMemoFld::SetCopyValue() {
  FCopyMemoLines = std::make_unique<TStringList>();
  FCopyMemoLines->Assign(Lines());
}

void TMemoFld::RestoreCopyValue() {
  if (FCopyMemoLines) SetText(MemoText(FCopyMemoLines.get()));
}

bool TMemoFld::OkChanges() {
  TFieldControl::OkChanges();
  FCopyMemoLines.reset();
  return true;
}

bool TMemoFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  if (!v) return ChangedAfterOK;
  // Both sides get the same line breaks first; otherwise a stored text whose CR LF came back as LF
  // would always look changed.
  return CrLfBreaks(Text()) != CrLfBreaks(v.Value());
}

std::string TMemoFld::GetValueText() {
  return CutValueText(Text());
}

std::string TMemoFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  return CutValueText(v ? CrLfBreaks(v.Value()) : std::string(NoValueText));
}

// The stream holds the number of lines and then each line as a string. The lines are gathered in a
// local list and the memo is set once at the end, so an exception while reading leaves it as it
// was.
void TMemoFld::ReadStreamValue(TReader* Reader) {
  TStringList lines;
  int32_t n = Reader->ReadInteger();
  for (int32_t i = 0; i < n; ++i)
    lines.Add(Reader->ReadString());
  SetText(MemoText(&lines));
}

// The strings are read and dropped, because the reader has to pass over them to reach the next
// value.
void TMemoFld::SkipStreamValue(TReader* Reader) {
  int32_t n = Reader->ReadInteger();
  for (int32_t i = 0; i < n; ++i)
    Reader->ReadString();
}

void TMemoFld::WriteStreamValue(TWriter* Writer) {
  int n = Lines()->Count();
  Writer->WriteInteger(n);
  for (int i = 0; i < n; ++i)
    Writer->WriteString(Lines()->Get(i));
}

void TMemoFld::ReadXmlValue(TXmlNode Node) {
  if (TXmlNode v = Node.NodeByName("Value")) SetText(CrLfBreaks(v.Value()));
}

// ---- TCheckFld, TRadioBtnFld ---------------------------------------------------------

std::string CheckedXmlValueText(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  bool b;
  // A value that cannot be read as a Boolean is shown like a missing one, whereas
  // CheckedXmlValueChanged counts it as changed.
  if (!v || !TryXmlBool(v, b)) return NoValueText;
  return b ? "checked" : "unchecked";
}

bool CheckedXmlValueChanged(TXmlNode Node, bool Checked, bool ChangedAfterOK) {
  TXmlNode v = Node.NodeByName("Value");
  if (!v) return ChangedAfterOK;
  bool b;
  return !TryXmlBool(v, b) || b != Checked;
}

void TCheckFld::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TCheckFld*>(Source)) {
    SetChecked(c->Checked());
    return;
  }
  TCheckedField::Assign(Source);
}

void TRadioBtnFld::Assign(TPersistent* Source) {
  if (auto* r = dynamic_cast<TRadioBtnFld*>(Source)) {
    SetChecked(r->Checked());
    return;
  }
  TCheckedField::Assign(Source);
}

// ---- TRadioGrpFld -----------------------------------------------------------------------

void TRadioGrpFld::Assign(TPersistent* Source) {
  if (auto* r = dynamic_cast<TCustomRadioGroup*>(Source)) {
    // Only the selection is taken, by position, and fitted to this group's own items; the source's
    // item list is not copied.
    SetItemIndex(AssignedIndex(r->ItemIndex(), Items()->Count()));
    return;
  }
  TFieldControl::Assign(Source);
}

bool TRadioGrpFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("ItemIndex");
  if (!v) return ChangedAfterOK;
  return IndexChanged(v, ItemIndex());
}

std::string TRadioGrpFld::GetValueText() {
  int i = ItemIndex();
  return i >= 0 && i < Items()->Count() ? Items()->Get(i) : std::string();
}

std::string TRadioGrpFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("ItemIndex");
  int32_t i;
  // An index that names no item gives NoValueText here, while ReadXmlValue raises an error for one
  // outside a filled list.
  if (v && TryStrToInt(Trim(v.Value()), i) && i >= 0 && i < Items()->Count())
    return Items()->Get(i);
  return NoValueText;
}

void TRadioGrpFld::WriteXmlValue(TXmlNode Node) {
  Node.WriteString("ItemIndex", IntToStr(ItemIndex()));
}

void TRadioGrpFld::ReadXmlValue(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("ItemIndex");
  if (!v) return;
  // The conversion and the check both come before SetItemIndex, so a refused index leaves the
  // selection unchanged.
  const int32_t i = StrToInt(Trim(v.Value()));
  CheckStoredIndex(i, Items()->Count());
  SetItemIndex(i);
}

// ---- TCheckListBoxFld ---------------------------------------------------------------------

void TCheckListBoxFld::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TCheckListBox*>(Source)) {
    // The items are replaced first, since the states that follow are set by position in the new
    // list.
    Items()->Assign(c->Items());
    for (int i = 0; i < Count() && i < c->Count(); ++i)
      SetState(i, c->State(i));
    return;
  }
  TFieldControl::Assign(Source);
}

void TCheckListBoxFld::TakeStates(TStates& states) {
  states.clear();
  for (int i = 0; i < Count(); ++i)
    states.push_back(std::make_unique<TCBState>(State(i)));
}

// States are matched by position. Items beyond the saved states keep the state they have, and
// saved states beyond the list are ignored.
void TCheckListBoxFld::ApplyStates(const TStates& states) {
  for (int i = 0; i < Count() && i < static_cast<int>(states.size()); ++i)
    SetState(i, states[i]->St);
}

bool TCheckListBoxFld::HasChanged() {
  // Only positions present in both the list and the copy are compared. Without a copy, as after
  // OkChanges, the answer is therefore false.
  for (int i = 0; i < Count() && i < static_cast<int>(FCopyStates.size()); ++i)
    if (State(i) != FCopyStates[i]->St) return true;
  return false;
}

bool TCheckListBoxFld::OkChanges() {
  TFieldControl::OkChanges();
  FCopyStates.clear();
  return true;
}

void TCheckListBoxFld::ReadStreamValue(TReader* Reader) {
  int32_t n = Reader->ReadInteger();
  // Every stored state is read, even one that no item can take, to keep the reader in step. With 5
  // stored states and 3 items, the last two are read and dropped; a number outside the three
  // states is dropped too.
  for (int32_t i = 0; i < n; ++i) {
    int32_t st = Reader->ReadInteger();
    if (i < Count() && st >= cbUnchecked && st <= cbGrayed)
      SetState(i, static_cast<TCheckBoxState>(st));
  }
}

void TCheckListBoxFld::SkipStreamValue(TReader* Reader) {
  int32_t n = Reader->ReadInteger();
  for (int32_t i = 0; i < n; ++i)
    Reader->ReadInteger();
}

void TCheckListBoxFld::WriteStreamValue(TWriter* Writer) {
  Writer->WriteInteger(Count());
  for (int i = 0; i < Count(); ++i)
    Writer->WriteInteger(State(i));
}

void TCheckListBoxFld::WriteXmlValue(TXmlNode Node) {
  // The project document compares this element only as a whole.
  Node.SetAttribute("NoMSND", "");
  TXmlNode items = Node.NodeFindOrCreate("Items");
  // The old entries go first. Otherwise each write would add to them, and XmlValueChanged, which
  // compares the number of entries with the number of items, would report a change.
  items.DeleteChildren();
  for (int i = 0; i < Count(); ++i) {
    TXmlNode item = items.NodeNew("Item");
    item.SetAttribute("Caption", Items()->Get(i));
    item.SetValue(kStateNames[State(i)]);
  }
}

void TCheckListBoxFld::ReadXmlValue(TXmlNode Node) {
  TXmlNode items = Node.NodeByName("Items");
  if (!items) return;
  for (int i = 0; i < Count(); ++i) {
    // Entries are found by caption, not by position, so states survive a reordered list. An item
    // without an entry, or with an unknown state name, keeps its current state.
    TXmlNode item = items.NodeByAttribute("Item", "Caption", Items()->Get(i));
    TCheckBoxState st;
    if (item && StateFromName(item.Value(), st)) SetState(i, st);
  }
}

bool TCheckListBoxFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode items = Node.NodeByName("Items");
  if (!items) return ChangedAfterOK;
  // A different number of entries is a change in itself. With equal numbers, an item whose caption
  // has no entry counts only when ChangedAfterOK is set, and the states of the others are still
  // compared.
  if (static_cast<int>(items.ChildrenByName("Item").size()) != Count()) return true;
  for (int i = 0; i < Count(); ++i) {
    TXmlNode item = items.NodeByAttribute("Item", "Caption", Items()->Get(i));
    if (!item) {
      if (ChangedAfterOK) return true;
      continue;
    }
    if (item.Value() != kStateNames[State(i)]) return true;
  }
  return false;
}

std::string TCheckListBoxFld::GetValueText() {
  std::vector<std::string> checked;
  // Only checked items are listed; grayed ones are left out, as they are in GetXMLValueText.
  for (int i = 0; i < Count(); ++i)
    if (State(i) == cbChecked) checked.push_back(Items()->Get(i));
  return JoinValueTexts(checked);
}

std::string TCheckListBoxFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode items = Node.NodeByName("Items");
  if (!items) return NoValueText;
  std::vector<std::string> checked;
  // The captions come from the node itself, so the text can be made whatever items the control
  // holds now.
  for (TXmlNode item : items.ChildrenByName("Item"))
    if (item.Value() == kStateNames[cbChecked]) checked.push_back(item.AttributeByName("Caption"));
  return JoinValueTexts(checked);
}

// ---- TComboBoxFld ---------------------------------------------------------------------------

void TComboBoxFld::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TCustomComboBox*>(Source)) {
    // The selection is taken by position and fitted to this box's own items, so equal positions
    // may show different texts in the two boxes.
    SelectIndex(AssignedIndex(c->ItemIndex(), Items()->Count()));
    return;
  }
  TFieldControl::Assign(Source);
}

void TComboBoxFld::SelectIndex(int Index) {
  // The index is set only when it differs, so choosing the current item again has no effect on the
  // text.
  if (ItemIndex() != Index) SetItemIndex(Index);
}

void TComboBoxFld::Change() {
  // SavedText is updated before the inherited Change, so code run from there already finds the new
  // text.
  SavedText = Text();
  TFieldControl::Change();
}

void TComboBoxFld::RevertToSavedText() {
  // A local copy is needed: if selecting the index runs Change, that overwrites SavedText. The
  // text is set last, so one that is no item of the list (index -1) is still shown.
  const std::string saved = SavedText;
  SelectIndex(Items()->IndexOf(saved));
  SetText(saved);
}

void TComboBoxFld::SetFormCreateVal() {
  FFormCreateItemIndex = ItemIndex();
  FFormCreateText = Text();
}

void TComboBoxFld::ResetToFormCreateVal() {
  SetText(FFormCreateText);
  if (Style() == csDropDownList && FFormCreateItemIndex >= 0) SelectIndex(FFormCreateItemIndex);
}

void TComboBoxFld::KeepText(const std::string& Remembered) {
  // A drop-down list shows its selected item: its text follows the index.
  if (Style() == csDropDownList) {
    SavedText = Text();
    return;
  }
  // In the other styles the text need not be an item of the list, so the remembered text is put
  // back after the index was selected.
  SetText(Remembered);
  SavedText = Remembered;
}

void TComboBoxFld::ReadStreamValue(TReader* Reader) {
  // Taken before the index is selected, since that may replace the text.
  const std::string remembered = Text();
  SelectIndex(Reader->ReadInteger());
  // NextValue looks at the type of the next value without consuming it. This tells whether a text
  // follows the index or the next value belongs to something else.
  if (IsStringValue(Reader->NextValue())) {
    std::string s = Reader->ReadString();
    SetText(s);
    SavedText = s;
  } else {
    // Older streams hold no text.
    KeepText(remembered);
  }
}

void TComboBoxFld::SkipStreamValue(TReader* Reader) {
  Reader->ReadInteger();
  if (IsStringValue(Reader->NextValue())) Reader->ReadString();
}

void TComboBoxFld::WriteStreamValue(TWriter* Writer) {
  Writer->WriteInteger(ItemIndex());
  Writer->WriteString(Text());
}

void TComboBoxFld::WriteXmlValue(TXmlNode Node) {
  Node.WriteString("ItemIndex", IntToStr(ItemIndex()));
  Node.WriteString("Text", Text());
}

// The index is checked and selected first and a stored text is set after it, so the text wins
// where they disagree. With an index alone, a drop-down list takes the text of the selected item
// and the other styles keep the text they had. With neither, the field stays as it is.
void TComboBoxFld::ReadXmlValue(TXmlNode Node) {
  const std::string remembered = Text();
  TXmlNode index = Node.NodeByName("ItemIndex");
  TXmlNode text = Node.NodeByName("Text");
  if (index) {
    const int32_t i = StrToInt(Trim(index.Value()));
    CheckStoredIndex(i, Items()->Count());
    SelectIndex(i);
  }
  if (text) {
    SetText(text.Value());
    SavedText = text.Value();
  } else if (index) {
    if (Style() == csDropDownList) {
      // An empty text does not replace SavedText, so the last text remains available to
      // RevertToSavedText.
      if (!Text().empty()) SavedText = Text();
    } else {
      SetText(remembered);
      if (!remembered.empty()) SavedText = remembered;
    }
  }
}

bool TComboBoxFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode index = Node.NodeByName("ItemIndex");
  bool changed = index ? IndexChanged(index, ItemIndex()) : ChangedAfterOK;
  // The text of a drop-down list follows its index, so comparing the index is enough there. In the
  // other styles two different texts can both have index -1, and only the text shows the change.
  if (!changed && Style() != csDropDownList) {
    TXmlNode text = Node.NodeByName("Text");
    changed = text ? text.Value() != Text() : ChangedAfterOK;
  }
  return changed;
}

std::string TComboBoxFld::GetValueText() {
  // The text comes from the selected item alone: without a valid index the result is empty,
  // whatever the edit part shows.
  int i = ItemIndex();
  return i >= 0 && i < Items()->Count() ? Items()->Get(i) : std::string();
}

std::string TComboBoxFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode text = Node.NodeByName("Text");
  return text ? text.Value() : NoValueText;
}

// ---- TDateTimePickerFld -------------------------------------------------------------------------

std::string DateTimeToXmlText(TDateTime Value) {
  uint16_t y, m, d, h, n, s, ms;
  DecodeDateTime(Value, y, m, d, h, n, s, ms);
  // A value at exactly midnight is written as a date alone, which XmlTextToDateTime reads back as
  // midnight. Otherwise the time follows, as in "T14:30:15.250Z"; the Z is appended without
  // converting the value.
  if (h == 0 && n == 0 && s == 0 && ms == 0) return Format("%.4d-%.2d-%.2d", {y, m, d});
  return Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", {y, m, d, h, n, s, ms});
}

TDateTime XmlTextToDateTime(const std::string& Text) {
  // Each part is cut out at a fixed position and the separators are not looked at. Past the end of
  // the text a part is empty, which raises an error for the date, hour and minute but counts as 0
  // for seconds and milliseconds.
  auto part = [&](size_t from, size_t len) {
    return from < Text.size() ? Text.substr(from, len) : std::string();
  };
  TDateTime date = EncodeDate(StrToInt(part(0, 4)), StrToInt(part(5, 2)), StrToInt(part(8, 2)));
  // A text of up to 16 characters is taken as a date alone; the time is read only from longer
  // ones.
  if (Text.size() <= 16) return date;
  TDateTime time = EncodeTime(StrToInt(part(11, 2)), StrToInt(part(14, 2)),
                              StrToIntDef(part(17, 2), 0), StrToIntDef(part(20, 3), 0));
  // In a TDateTime the fraction is the time of day even when the day is negative, so it counts
  // away from zero: day -2 at 06:00 is -2.25, not -1.75.
  return date >= 0 ? date + time : date - time;
}

void TDateTimePickerFld::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TDateTimePicker*>(Source)) SetDateTime(p->DateTime());
}

bool TDateTimePickerFld::HasChanged() {
  return std::abs(DateTime() - CopyVal()) > 1e-14;
}

bool TDateTimePickerFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  if (!v) return ChangedAfterOK;
  try {
    return XmlTextToDateTime(v.Value()) != DateTime();
  } catch (EConvertError&) {
    // A stored text that is no date counts as changed instead of raising an error from a mere
    // comparison.
    return true;
  }
}

std::string TDateTimePickerFld::GetValueText() {
  return DateTimeToStr(DateTime());
}

std::string TDateTimePickerFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  return v ? v.Value() : NoValueText;
}

void TDateTimePickerFld::ReadStreamValue(TReader* Reader) {
  // Only days from 0001-01-01 to the end of 9999-12-31 are date-times; a
  // damaged float (NaN, infinite, far out) is a read error, not a date.
  static const TDateTime first = EncodeDate(1, 1, 1), end = EncodeDate(9999, 12, 31) + 1;
  const Extended v = Reader->ReadFloat();
  // The test is negated so that NaN, for which both comparisons are false, is refused as well. The
  // upper bound is the midnight after the last day and is itself excluded.
  if (!(v >= first && v < end)) throw EReadError("Invalid property value");
  SetDateTime(static_cast<TDateTime>(v));
}

void TDateTimePickerFld::WriteXmlValue(TXmlNode Node) {
  Node.WriteString("Value", DateTimeToXmlText(DateTime()));
}

void TDateTimePickerFld::ReadXmlValue(TXmlNode Node) {
  if (TXmlNode v = Node.NodeByName("Value")) SetDateTime(XmlTextToDateTime(v.Value()));
}

// ---- TNumFld
// ----------------------------------------------------------------------------------------

void TNumFld::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TNumFld*>(Source)) {
    // The text is copied rather than the value, so an expression comes along as an expression.
    // UpdateValue then commits it with this field's own units and range.
    SetText(f->Text());
    UpdateValue(false);
    return;
  }
  TFieldControl::Assign(Source);
}

void TNumFld::ReadStreamValue(TReader* Reader) {
  // NaN is an empty field; an infinite value is no value a field can hold.
  const Extended v = Reader->ReadFloat();
  if (std::isinf(v)) throw EReadError("Invalid property value");
  SetStoredValue(v);
}

void TNumFld::SetStoredValue(Extended x) {
  // A value outside the range may be refused, which keeps the old one. The comparison below then
  // fails and the text is left alone, as it is for NaN, which equals nothing.
  SetValue(x);
  // A stored number replaces an expression left in the text, also when both
  // happen to give the same value; else the next save would write the
  // expression where the file held a number.
  if (RawValue() == x && !IsPlainNumber(Text())) FormatText();
}

// Returns whether the value was inside the range; one outside is replaced by the nearer bound.
// With a range of 0 to 10, 12 sets 10 and -3 sets 0, both returning false. NaN fails every
// comparison and so sets Min.
bool TNumFld::SetValue_inside_MinMax(Extended NewValue) {
  if (NewValue >= Min() && NewValue <= Max()) {
    SetValue(NewValue);
    return true;
  }
  SetValue(NewValue > Max() ? Max() : Min());
  return false;
}

void TNumFld::SetValueToRefValue() {
  if (RefValueSet()) SetValue(FRefValue);
}

bool TNumFld::HasChanged() {
  Extended a, b;
  // Two plain numbers are compared by value, so "1.0" and "1.00" are no change. If either text is
  // an expression or empty, the texts themselves are compared.
  if (IsPlainNumber(Text(), a) && IsPlainNumber(CopyVal(), b)) return !(std::abs(a - b) <= 1e-14L);
  return Text() != CopyVal();
}

void TNumFld::SetSnap(const std::string& AText) {
  SetText(AText);
  // With a variable resolver installed, a text that is not a plain number is only put into the
  // field and not evaluated here. Without one, every text is committed at once.
  if (!OnExprCheckVariable || IsPlainNumber(AText)) UpdateValue(false);
}

// The first non-empty name is used: the custom one, then the caption of the label, then the
// component name. The label may be missing and is tested before its caption.
const std::string& TNumFld::IDstring() {
  if (!CustomIDstring().empty()) return CustomIDstring();
  if (EditLabel() && !EditLabel()->Caption().empty()) return EditLabel()->Caption();
  return Name();
}

bool TNumFld::XmlValueChanged(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  // Unlike the other fields, a number missing from the node is no change, whatever ChangedAfterOK
  // says.
  if (!v) return false;
  if (Text() == v.Value()) return ChangedAfterOK;
  Extended stored;
  // Beyond this point the stored text differs from the field's and is a number. It is compared
  // with the stored SI value rather than with the text, which is in display units.
  if (!IsPlainNumber(v.Value(), stored)) return true;
  // The value the field holds, not the one a read handler makes of it.
  Extended current = RawValue();
  if (std::isnan(current)) return true;
  return !(std::abs(stored - current) <= 1e-14L);
}

std::string TNumFld::GetXMLValueText(TXmlNode Node) {
  TXmlNode v = Node.NodeByName("Value");
  if (!v) return NoValueText;
  Extended x;
  // Only a stored number can be shown in the field's display unit; for an expression the result is
  // empty.
  if (!IsPlainNumber(v.Value(), x)) return std::string();
  return std::isnan(x) ? std::string() : GetValueString(x);
}

// A number is written as the SI value without separators or signs, anything else as the text
// itself. In a field without scaling, a value shown as "1,234.56" is no plain number, but it
// equals the formatted value and is stored as "1234.56".
void TNumFld::WriteXmlValue(TXmlNode Node) {
  const std::string text = Text();
  Extended v;
  if (IsPlainNumber(text)) {
    v = Value();
  } else if (!std::isnan(RawValue()) && text == GetValueString(RawValue())) {
    // The value shown with thousands separators or a currency sign is a
    // number all the same, not an expression.
    v = GetFValue();
  } else {
    Node.WriteString("Value", text); // an expression, or nothing
    return;
  }
  // Stays empty for NaN, so an empty field is written as an empty element.
  std::string s;
  if (!std::isnan(v)) {
    // Stored numbers must read back as numbers: thousands-separated and
    // currency fields keep their decimals without separators or signs.
    TNumValueFormat f = ValueFormat(false);
    if (f.NumericType == ntNumber || f.NumericType == ntCurrency) f.NumericType = ntFixed;
    s = FormatNumValue(v, f);
  }
  Node.WriteString("Value", s);
}

void TNumFld::ReadXmlValue(TXmlNode Node) {
  TXmlNode child = Node.NodeByName("Value");
  if (!child) return;
  const std::string v = child.Value();
  Extended x;
  FTextReadToCheck = false;
  if (IsPlainNumber(v, x)) {
    // A stored number is an SI value and the text is in display units, so it must not be set as
    // text. With an offset of -273.15 and factors of 1, a stored "298.15" is shown as 25.
    SetStoredValue(x);
    return;
  }
  // A field that must hold a number holds none: refused, not read as
  // whatever an empty text leaves the value at.
  if (Trim(v).empty() && !AllowEmpty()) throw EConvertError("the field needs a number");
  // A text that cannot be taken leaves the field as it was.
  const std::string before = Snap();
  try {
    SetText(v);
  } catch (...) {
    SetSnap(before);
    throw;
  }
  // The value is made NaN as well, so that it says empty just as the text does.
  if (v.empty() && AllowEmpty() && ClearIsNaN())
    SetValue(std::numeric_limits<Extended>::quiet_NaN());
  // True only after a text that is neither blank nor a plain number was taken, such as an
  // expression. A stored number returns earlier with the flag cleared.
  FTextReadToCheck = !Trim(v).empty();
}

// ---- registration
// ------------------------------------------------------------------------------------

ZOL_REGISTER_CLASS(TStringFld, TCustomEdit)
ZOL_REGISTER_CLASS(TMemoFld, TCustomMemo)
ZOL_REGISTER_CLASS(TCheckFld, TCustomCheckBox)
ZOL_REGISTER_CLASS(TRadioBtnFld, TRadioButton)
ZOL_REGISTER_CLASS(TRadioGrpFld, TCustomRadioGroup)
ZOL_REGISTER_CLASS(TCheckListBoxFld, TCheckListBox)
ZOL_REGISTER_CLASS(TComboBoxFld, TCustomComboBox)
ZOL_REGISTER_CLASS(TNumFld, TNumInp)
ZOL_REGISTER_CLASS(TDateTimePickerFld, TDateTimePicker)
