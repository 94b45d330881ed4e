// Input fields: the controls that hold the persistent inputs of a form (the
// field classes of the unit NumInpQZ).
//
// Every field implements INumFld, through which a field form treats all of
// them alike: it records design values when the form is created, takes
// snapshots when it is shown, restores them on Cancel and accepts them on
// OK, writes and reads each field in the binary field stream and in the
// field XML of the project document, names fields in messages and reports,
// and resets them to their design values.
//
// Each class keeps the value of its platform control:
//   TStringFld          edit text                TMemoFld     memo lines
//   TCheckFld           check state (3 states)   TRadioBtnFld checked
//   TRadioGrpFld        item index               TComboBoxFld item index and text
//   TCheckListBoxFld    each item's check state  TDateTimePickerFld date-time
//   TNumFld             numeric input: SI value, or an expression as typed
// Stream values follow the field's value with the visibility and enabled
// state as two Booleans (the memo has none); XML holds the value in child
// elements ("Value", "ItemIndex", "Text", "Items") of the field's element,
// Booleans as "True" and "False", numbers in SI.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Filer.h"
#include "platform/StdCtrls.h"
#include "platform/XmlDoc.h"
#include "vcl/NumEdit.h"

using TXmlNodeEvent = std::function<void(TObject* Sender, TXmlNode Node)>;

// A field's value as one of the plain types (date-times as double days).
using TFieldVariant = std::variant<std::monostate, bool, int32_t, double, Extended, std::string>;

// The text shown for a stored value that is absent.
inline const char* const NoValueText = "<no value>";

// The field interface. A form finds its fields by asking each component for
// it (dynamic_cast).
class INumFld {
public:
  virtual ~INumFld() = default;
  // The value differs from the snapshot.
  virtual bool HasChanged() = 0;
  // Takes the snapshot.
  virtual void SetCopyValue() = 0;
  // Restores the snapshot.
  virtual void RestoreCopyValue() = 0;
  // Accepts: marks ChangedAfterOK when changed; false refuses the OK.
  virtual bool OkChanges() = 0;
  virtual TColor FontColor() = 0;
  virtual void SetFontColor(TColor Value) = 0;
  virtual void ReadfromStream(TReader* Reader) = 0;
  // Reads past a value of this class without applying it.
  virtual void SkipfromStream(TReader* Reader) = 0;
  virtual void WritetoStream(TWriter* Writer) = 0;
  virtual void WriteToXML(TXmlNode Node) = 0;
  virtual void ReadFromXML(TXmlNode Node) = 0;
  // The field is left out of stream and XML writing.
  virtual bool GetNoSaveWrite() = 0;
  virtual void SetNoSaveWrite(bool Value) = 0;
  // Identification in messages and reports.
  virtual std::string GetIDstring() = 0;
  virtual int32_t GetTag() = 0;
  virtual int32_t GetTagXML() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void AssignXmlWriteValueChanged(TXmlNodeEvent Handler) = 0;
  // The value to be written differs from what the element holds.
  virtual bool XmlValueChanged(TXmlNode Node) = 0;
  virtual TFieldVariant GetVariantValue() = 0;
  virtual std::string GetValueText() = 0;
  // The element's stored value as display text.
  virtual std::string GetXMLValueText(TXmlNode Node) = 0;
  // Records the design value.
  virtual void SetFormCreateVal() = 0;
  // Restores the design value.
  virtual void ResetToFormCreateVal() = 0;
};

// Booleans in field XML: "True" / "False" when written; read from the first
// character ("0", "F", "N" false, "1", "T", "Y" true, any case), anything
// else raises EConvertError "Cannot convert value to bool".
std::string XmlBoolText(bool Value);
bool XmlTextToBool(const std::string& Text);

// What every field class adds to its platform control: the tags, flags and
// events of the field interface, and the common shape of its stream and XML
// values (the value, then visibility and enabled state). A class supplies
// its own value through the protected hooks.
template <class TControlBase> class TFieldControl : public TControlBase, public INumFld {
public:
  explicit TFieldControl(TComponent* AOwner) : TControlBase(AOwner) {}

  int32_t TagXML() const { return FTagXML; }
  void SetTagXML(int32_t Value) { FTagXML = Value; }
  const std::string& CustomIDstring() const { return FCustomIDstring; }
  void SetCustomIDstring(const std::string& Value) { FCustomIDstring = Value; }
  bool EnforceXMLchanged() const { return FEnforceXMLchanged; }
  void SetEnforceXMLchanged(bool Value) { FEnforceXMLchanged = Value; }
  bool StreamReadVisibleandEnabled() const { return FStreamReadVisibleandEnabled; }
  void SetStreamReadVisibleandEnabled(bool Value) { FStreamReadVisibleandEnabled = Value; }
  bool NoSaveWrite() const { return FNoSaveWrite; }

  TEventSlot<TNotifyEvent> OnAfterRead;
  TEventSlot<TXmlNodeEvent> OnAfterXMLWrite;
  // Set on nearly every field of a model's forms: held inline.
  TXmlNodeEvent OnXmlWriteValueChanged;
  // Set when the field changed in an accepted dialog; cleared when it is read.
  bool ChangedAfterOK = false;

  // ---- INumFld: the operations every class shares
  bool OkChanges() override {
    if (HasChanged()) ChangedAfterOK = true;
    return true;
  }
  TColor FontColor() override { return this->CurrentFont().Color(); }
  void SetFontColor(TColor Value) override {
    // Setting the colour it has changes nothing: no font of its own for that.
    if (this->CurrentFont().Color() != Value) this->Font()->SetColor(Value);
  }
  void ReadfromStream(TReader* Reader) override {
    ChangedAfterOK = false;
    ReadStreamValue(Reader);
    if (StreamHasVisibleEnabled()) {
      bool visible = Reader->ReadBoolean();
      bool enabled = Reader->ReadBoolean();
      if (FStreamReadVisibleandEnabled) {
        this->SetVisible(visible);
        this->SetEnabled(enabled);
      }
    }
    SetCopyValue();
    if (OnAfterRead) OnAfterRead(this);
  }
  void SkipfromStream(TReader* Reader) override {
    SkipStreamValue(Reader);
    if (StreamHasVisibleEnabled()) {
      Reader->ReadBoolean();
      Reader->ReadBoolean();
    }
  }
  void WritetoStream(TWriter* Writer) override {
    WriteStreamValue(Writer);
    if (StreamHasVisibleEnabled()) {
      Writer->WriteBoolean(this->Visible());
      Writer->WriteBoolean(this->Enabled());
    }
  }
  void WriteToXML(TXmlNode Node) override {
    if (OnXmlWriteValueChanged && (FEnforceXMLchanged || XmlValueChanged(Node)))
      OnXmlWriteValueChanged(this, Node);
    WriteXmlValue(Node);
    if (FStreamReadVisibleandEnabled) {
      Node.WriteString("Visible", XmlBoolText(this->Visible()));
      Node.WriteString("Enabled", XmlBoolText(this->Enabled()));
    }
    FEnforceXMLchanged = false;
    if (OnAfterXMLWrite) OnAfterXMLWrite(this, Node);
  }
  void ReadFromXML(TXmlNode Node) override {
    ChangedAfterOK = false;
    ReadXmlValue(Node);
    if (FStreamReadVisibleandEnabled) {
      if (TXmlNode v = Node.NodeByName("Visible")) this->SetVisible(XmlTextToBool(v.Value()));
      if (TXmlNode e = Node.NodeByName("Enabled")) this->SetEnabled(XmlTextToBool(e.Value()));
    }
    if (OnAfterRead) OnAfterRead(this);
  }
  bool GetNoSaveWrite() override { return FNoSaveWrite; }
  void SetNoSaveWrite(bool Value) override { FNoSaveWrite = Value; }
  int32_t GetTag() override { return this->Tag(); }
  int32_t GetTagXML() override { return FTagXML; }
  void AssignXmlWriteValueChanged(TXmlNodeEvent Handler) override {
    OnXmlWriteValueChanged = std::move(Handler);
  }

protected:
  // The class's own value in the stream (read, skipped, written) and XML.
  virtual void ReadStreamValue(TReader* Reader) = 0;
  virtual void SkipStreamValue(TReader* Reader) = 0;
  virtual void WriteStreamValue(TWriter* Writer) = 0;
  virtual void WriteXmlValue(TXmlNode Node) = 0;
  virtual void ReadXmlValue(TXmlNode Node) = 0;
  virtual bool StreamHasVisibleEnabled() const { return true; }
  // Custom ID, else the caption when WithCaption and not empty, else the name.
  std::string IDstringOf(bool WithCaption) {
    if (!FCustomIDstring.empty()) return FCustomIDstring;
    if (WithCaption && !this->Caption().empty()) return this->Caption();
    return this->Name();
  }

private:
  int32_t FTagXML = 0;
  std::string FCustomIDstring;
  bool FEnforceXMLchanged = false;
  bool FStreamReadVisibleandEnabled = false;
  bool FNoSaveWrite = false;
};

// What the fields share whose snapshot and design value are one value of the
// control (its text, check state, item index, date-time): the class gives
// that value (Snap) and takes it back (SetSnap); the field has changed when
// the value differs from the snapshot. Both start as Initial.
template <class TControlBase, typename TSnap>
class TSnapField : public TFieldControl<TControlBase> {
public:
  explicit TSnapField(TComponent* AOwner, TSnap Initial = TSnap{})
      : TFieldControl<TControlBase>(AOwner), FFormCreateVal(Initial), FCopyVal(Initial) {}

  bool HasChanged() override { return !(Snap() == FCopyVal); }
  void SetCopyValue() override { FCopyVal = Snap(); }
  void RestoreCopyValue() override { SetSnap(FCopyVal); }
  void SetFormCreateVal() override { FFormCreateVal = Snap(); }
  void ResetToFormCreateVal() override { SetSnap(FFormCreateVal); }
  const TSnap& FormCreateVal() const { return FFormCreateVal; }
  const TSnap& CopyVal() const { return FCopyVal; }

protected:
  virtual TSnap Snap() = 0;
  virtual void SetSnap(const TSnap& Value) = 0;

private:
  TSnap FFormCreateVal;
  TSnap FCopyVal;
};

// ---- simple fields ------------------------------------------------------------------

class TStringFld : public TSnapField<TCustomEdit, std::string> {
public:
  ZOL_CLASS(TStringFld)
  explicit TStringFld(TComponent* AOwner) : TSnapField(AOwner) {}
  void Assign(TPersistent* Source) override;

  std::string GetIDstring() override { return IDstringOf(false); }
  bool GetReadOnly() override { return ReadOnly(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return Text(); }
  std::string GetValueText() override { return Text(); }
  std::string GetXMLValueText(TXmlNode Node) override;

protected:
  std::string Snap() override { return Text(); }
  void SetSnap(const std::string& Value) override { SetText(Value); }
  void ReadStreamValue(TReader* Reader) override { SetText(Reader->ReadString()); }
  void SkipStreamValue(TReader* Reader) override { Reader->ReadString(); }
  void WriteStreamValue(TWriter* Writer) override { Writer->WriteString(Text()); }
  void WriteXmlValue(TXmlNode Node) override { Node.WriteString("Value", Text()); }
  void ReadXmlValue(TXmlNode Node) override;
};

class TMemoFld : public TFieldControl<TCustomMemo> {
public:
  ZOL_CLASS(TMemoFld)
  explicit TMemoFld(TComponent* AOwner) : TFieldControl(AOwner) {}
  void Assign(TPersistent* Source) override;

  bool HasChanged() override;
  void SetCopyValue() override;
  void RestoreCopyValue() override;
  bool OkChanges() override;
  std::string GetIDstring() override { return IDstringOf(false); }
  bool GetReadOnly() override { return ReadOnly(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return GetValueText(); }
  std::string GetValueText() override;
  std::string GetXMLValueText(TXmlNode Node) override;
  void SetFormCreateVal() override { FFormCreateVal = Text(); }
  void ResetToFormCreateVal() override { SetText(FFormCreateVal); }
  // The snapshot (nullptr when none is held).
  const TStringList* CopyMemoLines() const { return FCopyMemoLines.get(); }

protected:
  void ReadStreamValue(TReader* Reader) override;
  void SkipStreamValue(TReader* Reader) override;
  void WriteStreamValue(TWriter* Writer) override;
  void WriteXmlValue(TXmlNode Node) override { Node.WriteString("Value", Text()); }
  void ReadXmlValue(TXmlNode Node) override;
  bool StreamHasVisibleEnabled() const override { return false; }

private:
  std::string FFormCreateVal;
  std::unique_ptr<TStringList> FCopyMemoLines;
};

// A stored checked Boolean ("Value" in XML) as display text: "checked",
// "unchecked", or "<no value>" when absent or unreadable; and whether it
// differs from Checked (ChangedAfterOK when absent; an unreadable one differs).
std::string CheckedXmlValueText(TXmlNode Node);
bool CheckedXmlValueChanged(TXmlNode Node, bool Checked, bool ChangedAfterOK);

// What the check box and radio button fields share: the checked Boolean in
// the stream and XML. Snapshots and design values hold TSnap (the check box
// keeps its three states there).
template <class TButtonBase, typename TSnap>
class TCheckedField : public TSnapField<TButtonBase, TSnap> {
public:
  explicit TCheckedField(TComponent* AOwner) : TSnapField<TButtonBase, TSnap>(AOwner) {}

  std::string GetIDstring() override { return this->IDstringOf(true); }
  bool GetReadOnly() override { return !this->Enabled(); }
  bool XmlValueChanged(TXmlNode Node) override {
    return CheckedXmlValueChanged(Node, this->Checked(), this->ChangedAfterOK);
  }
  TFieldVariant GetVariantValue() override { return this->Checked(); }
  std::string GetValueText() override { return this->Checked() ? "checked" : "unchecked"; }
  std::string GetXMLValueText(TXmlNode Node) override { return CheckedXmlValueText(Node); }

protected:
  void ReadStreamValue(TReader* Reader) override { this->SetChecked(Reader->ReadBoolean()); }
  void SkipStreamValue(TReader* Reader) override { Reader->ReadBoolean(); }
  void WriteStreamValue(TWriter* Writer) override { Writer->WriteBoolean(this->Checked()); }
  void WriteXmlValue(TXmlNode Node) override {
    Node.WriteString("Value", XmlBoolText(this->Checked()));
  }
  void ReadXmlValue(TXmlNode Node) override {
    if (TXmlNode v = Node.NodeByName("Value")) this->SetChecked(XmlTextToBool(v.Value()));
  }
};

class TCheckFld : public TCheckedField<TCustomCheckBox, TCheckBoxState> {
public:
  ZOL_CLASS(TCheckFld)
  explicit TCheckFld(TComponent* AOwner) : TCheckedField(AOwner) {}
  void Assign(TPersistent* Source) override;

protected:
  TCheckBoxState Snap() override { return State(); }
  void SetSnap(const TCheckBoxState& Value) override { SetState(Value); }
};

class TRadioBtnFld : public TCheckedField<TRadioButton, bool> {
public:
  ZOL_CLASS(TRadioBtnFld)
  explicit TRadioBtnFld(TComponent* AOwner) : TCheckedField(AOwner) {}
  void Assign(TPersistent* Source) override;

protected:
  bool Snap() override { return Checked(); }
  void SetSnap(const bool& Value) override { SetChecked(Value); }
};

class TRadioGrpFld : public TSnapField<TCustomRadioGroup, int32_t> {
public:
  ZOL_CLASS(TRadioGrpFld)
  explicit TRadioGrpFld(TComponent* AOwner) : TSnapField(AOwner, -1) {}
  void Assign(TPersistent* Source) override;

  std::string GetIDstring() override { return IDstringOf(true); }
  bool GetReadOnly() override { return !Enabled(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return ItemIndex(); }
  std::string GetValueText() override;
  std::string GetXMLValueText(TXmlNode Node) override;

protected:
  int32_t Snap() override { return ItemIndex(); }
  void SetSnap(const int32_t& Value) override { SetItemIndex(Value); }
  void ReadStreamValue(TReader* Reader) override { SetItemIndex(Reader->ReadInteger()); }
  void SkipStreamValue(TReader* Reader) override { Reader->ReadInteger(); }
  void WriteStreamValue(TWriter* Writer) override { Writer->WriteInteger(ItemIndex()); }
  void WriteXmlValue(TXmlNode Node) override;
  void ReadXmlValue(TXmlNode Node) override;
};

// The state of one check-list item in a snapshot or design value.
class TCBState : public TObject {
public:
  ZOL_CLASS(TCBState)
  explicit TCBState(TCheckBoxState S = cbUnchecked) : St(S) {}
  TCheckBoxState St;
};

class TCheckListBoxFld : public TFieldControl<TCheckListBox> {
public:
  ZOL_CLASS(TCheckListBoxFld)
  explicit TCheckListBoxFld(TComponent* AOwner) : TFieldControl(AOwner) {}
  void Assign(TPersistent* Source) override;

  bool HasChanged() override;
  void SetCopyValue() override { TakeStates(FCopyStates); }
  void RestoreCopyValue() override { ApplyStates(FCopyStates); }
  bool OkChanges() override;
  std::string GetIDstring() override { return IDstringOf(false); }
  bool GetReadOnly() override { return !Enabled(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return GetValueText(); }
  std::string GetValueText() override;
  std::string GetXMLValueText(TXmlNode Node) override;
  void SetFormCreateVal() override { TakeStates(FFormCreateStates); }
  void ResetToFormCreateVal() override { ApplyStates(FFormCreateStates); }
  // The snapshot's item count (0 when none is held).
  int CopyStateCount() const { return static_cast<int>(FCopyStates.size()); }

protected:
  void ReadStreamValue(TReader* Reader) override;
  void SkipStreamValue(TReader* Reader) override;
  void WriteStreamValue(TWriter* Writer) override;
  void WriteXmlValue(TXmlNode Node) override;
  void ReadXmlValue(TXmlNode Node) override;

private:
  using TStates = std::vector<std::unique_ptr<TCBState>>;
  void TakeStates(TStates& states);
  void ApplyStates(const TStates& states);
  TStates FFormCreateStates;
  TStates FCopyStates;
};

class TComboBoxFld : public TFieldControl<TCustomComboBox> {
public:
  ZOL_CLASS(TComboBoxFld)
  explicit TComboBoxFld(TComponent* AOwner) : TFieldControl(AOwner) {}
  void Assign(TPersistent* Source) override;

  bool HasChanged() override { return ItemIndex() != FCopyVal; }
  void SetCopyValue() override { FCopyVal = ItemIndex(); }
  void RestoreCopyValue() override { SelectIndex(FCopyVal); }
  std::string GetIDstring() override { return IDstringOf(false); }
  bool GetReadOnly() override { return !Enabled(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return ItemIndex(); }
  std::string GetValueText() override;
  std::string GetXMLValueText(TXmlNode Node) override;
  void SetFormCreateVal() override;
  void ResetToFormCreateVal() override;
  // Back to the last text the user or a read left.
  void RevertToSavedText();

  // The text as last changed by the user or read from a file.
  std::string SavedText;

protected:
  void Change() override;
  void ReadStreamValue(TReader* Reader) override;
  void SkipStreamValue(TReader* Reader) override;
  void WriteStreamValue(TWriter* Writer) override;
  void WriteXmlValue(TXmlNode Node) override;
  void ReadXmlValue(TXmlNode Node) override;

private:
  // Selects an item only when it is not selected already, so that a typed
  // text with no item selected survives.
  void SelectIndex(int Index);
  // After a read that gave no text: the text from before the read stays.
  void KeepText(const std::string& Remembered);
  int32_t FFormCreateItemIndex = -1;
  std::string FFormCreateText;
  int32_t FCopyVal = -1;
};

class TDateTimePickerFld : public TSnapField<TDateTimePicker, TDateTime> {
public:
  ZOL_CLASS(TDateTimePickerFld)
  explicit TDateTimePickerFld(TComponent* AOwner) : TSnapField(AOwner) {}
  void Assign(TPersistent* Source) override;

  // Date-times within 1e-14 days of the snapshot count as unchanged.
  bool HasChanged() override;
  std::string GetIDstring() override { return IDstringOf(false); }
  bool GetReadOnly() override { return !Enabled(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return DateTime(); }
  std::string GetValueText() override;
  std::string GetXMLValueText(TXmlNode Node) override;

protected:
  TDateTime Snap() override { return DateTime(); }
  void SetSnap(const TDateTime& Value) override { SetDateTime(Value); }
  void ReadStreamValue(TReader* Reader) override;
  void SkipStreamValue(TReader* Reader) override { Reader->ReadFloat(); }
  void WriteStreamValue(TWriter* Writer) override { Writer->WriteFloat(DateTime()); }
  void WriteXmlValue(TXmlNode Node) override;
  void ReadXmlValue(TXmlNode Node) override;
};

// The field XML text of a date-time: "yyyy-mm-ddThh:nn:ss.zzzZ", or
// "yyyy-mm-dd" when the time of day is zero; and the reading of such a text.
std::string DateTimeToXmlText(TDateTime Value);
TDateTime XmlTextToDateTime(const std::string& Text);

// ---- numeric field -----------------------------------------------------------------------

// The reference value of a field that has none; every value at or below
// RefValueUnsetLimit counts as unset (NaN does not).
constexpr Extended RefValueUnset = -1.1897314953572317650e4923L;
constexpr Extended RefValueUnsetLimit = -1.189731495357231765e4905L;

// The numeric input field of every form: a numeric input with caption and
// unit labels that is also a field. Design value and snapshot are texts in
// display units; stored values are SI, or the expression as typed.
class TNumFld : public TSnapField<TNumInp, std::string> {
public:
  ZOL_CLASS(TNumFld)
  explicit TNumFld(TComponent* AOwner) : TSnapField(AOwner) {}
  void Assign(TPersistent* Source) override;

  Extended RefValue() const { return FRefValue; }
  void SetRefValue(Extended Value) {
    FRefValue = Value;
    if (TComponent* o = Owner()) o->NoteOwnedChange();
  }
  bool RefValueSet() const { return !(FRefValue <= RefValueUnsetLimit); }
  int32_t Tag2() const { return FTag2; }
  void SetTag2(int32_t Value) {
    FTag2 = Value;
    if (TComponent* o = Owner()) o->NoteOwnedChange();
  }
  // The field counts as enabled for input controls although disabled.
  bool ControllableIfDisabled() const { return FControllableIfDisabled; }
  void SetControllableIfDisabled(bool Value) { FControllableIfDisabled = Value; }
  // Free text for the owner's messages.
  std::string ErrorIDstring;

  // Sets NewValue when Min <= NewValue <= Max (true); otherwise the nearer
  // bound (Min for NaN) and false.
  bool SetValue_inside_MinMax(Extended NewValue);
  // Value := RefValue, unless no reference value was set.
  void SetValueToRefValue();
  std::string ExprIDstring() override { return CustomIDstring(); }

  // ---- INumFld
  // Two plain numbers within 1e-14 of each other count as unchanged.
  bool HasChanged() override;
  std::string GetIDstring() override { return IDstring(); }
  // What GetIDstring gives, without a copy.
  const std::string& IDstring();
  bool GetReadOnly() override { return ReadOnly(); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return Value(); }
  std::string GetValueText() override { return Text(); }
  std::string GetXMLValueText(TXmlNode Node) override;
  // The last value read from a file was a text that is no plain number (an
  // expression, or a number in a display format): the model that read it
  // checks it once it is read whole, as a run would evaluate it.
  bool TextReadToCheck() const { return FTextReadToCheck; }
  void SetTextReadChecked() { FTextReadToCheck = false; }

protected:
  std::string Snap() override { return Text(); }
  // Sets the text and commits it (no resolver, or a plain number).
  void SetSnap(const std::string& Value) override;
  void ReadStreamValue(TReader* Reader) override;
  void SkipStreamValue(TReader* Reader) override { Reader->ReadFloat(); }
  void WriteStreamValue(TWriter* Writer) override { Writer->WriteFloat(Value()); }
  void WriteXmlValue(TXmlNode Node) override;
  void ReadXmlValue(TXmlNode Node) override;

private:
  // Takes a number read from a file through the value setter; the field then
  // shows that number, not an expression it held.
  void SetStoredValue(Extended x);
  int32_t FTag2 = 0;
  Extended FRefValue = RefValueUnset;
  bool FControllableIfDisabled = false;
  bool FTextReadToCheck = false;
};
