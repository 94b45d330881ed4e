// The field form: the base of every dialog whose inputs are fields (INumFld,
// vcl/NumFlds.h), which all option forms and, through TZOLFieldForm, every
// component form descend from.
//
// It gives its fields one lifecycle: design values when the form is created,
// a snapshot when it is shown, restore on Cancel, accept on OK, and a reset
// to design values ("Revert To Default"). It persists them in two formats:
//
//   binary field stream (legacy model files), written by WritetoStream:
//     "TPF0" vaList { class name, component name, value }* "CustomWriteToStream"
//     <the form's custom part> vaNull 2C 2C 2C 2C
//   field XML (inside the project document), written by WriteToXML:
//     <INumFld ID="Name" ClassName="TNumFld"><Value>...</Value></INumFld>
//     with ID "Frame.Name" for a field inside a frame of the form.
//
// Readers tolerate models of older versions: unknown fields are skipped (and
// their XML elements removed, so the next save drops them), and a stream that
// can no longer be followed is resynchronised on the form's end code.
//
// Direct fields are the components owned by the form that implement INumFld;
// fields in frames are those owned by a frame that the form owns (one level).
// Snapshots, closing, XML, Assign and FindNumFld cover both; design values,
// the reset and the binary stream only direct fields.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Filer.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/XmlDoc.h"

class INumFld;
class TNumFld;
class TNumGrid;

// ---- section end codes ------------------------------------------------------------

// Four raw bytes (not a stream value) that close a section of a binary stream.
using TStreamCode = std::array<uint8_t, 4>;
// Closes the stream of every field form.
inline constexpr TStreamCode FieldFormEndCode{0x2C, 0x2C, 0x2C, 0x2C};

void WriteEndCode(TWriter* Writer, const TStreamCode& Code);
// Reads 4 bytes; true when they equal Code. A short stream raises EReadError.
bool ReadEndCode(TReader* Reader, const TStreamCode& Code);
bool SameEndCode(const TStreamCode& A, const TStreamCode& B);
// Reads on, byte by byte, until just after Code; true when found. Gives up
// (false) after 100000 bytes or more than 1000 bytes of F4 hex; at the end of
// the stream it shows "Error reading Stream code in\r\n" + Location.
bool SkipToEndCode(TReader* Reader, const TStreamCode& Code, const std::string& Location);

// ---- field form -------------------------------------------------------------------

// What the last stream or XML read met (worst news last).
enum TReadResultCode {
  rrcOk,
  rrcUnknownComp,
  rrcUnknownClass,
  rrcClassMisMatch,
  rrcStreamError,
  rrcXmlError
};

class TFieldForm : public TForm {
public:
  ZOL_CLASS(TFieldForm)
  explicit TFieldForm(TComponent* AOwner);
  ~TFieldForm() override;

  // ---- controls of the form
  TPanel* BottomButtonsPanel = nullptr;
  TButton* OKbtn = nullptr;
  TButton* Cancelbtn = nullptr;
  TButton* HelpBtn = nullptr;

  // ---- state
  TReadResultCode ReadResultCode = rrcOk;
  // The last XML read dropped elements of fields that no longer exist.
  bool VersionUpdated = false;
  // Set while ResetToCreateFormState runs.
  bool RevertingToDefaults = false;
  // The element last read from or written to.
  TXmlNode FormXmlRootNode;
  // What the last XML read could not take of the form's own part (what
  // CustomReadFromXML reads after the fields): empty when all of it was read.
  std::string CustomReadError;
  // What the last stream read could not take: the part where the stream
  // broke off (a field's value, an entry, the custom part) and everything
  // the form stored after it, with the reason; empty when all of it was read.
  std::string StreamReadError;

  // ---- virtual operations (the component protocol continues after these)
  // A descendant's own data after its fields; the base reads nothing.
  virtual void CustomReadFromStream(TReader* Reader);
  // Writes the marker "CustomWriteToStream"; descendants write their data
  // after calling it.
  virtual void CustomWriteToStream(TWriter* Writer);
  // Hooks after the fields were read / written; the base sets FormXmlRootNode.
  virtual void CustomReadFromXML(TXmlNode Node);
  virtual void CustomWriteToXML(TXmlNode Node);
  // The form's identification in messages: its name.
  virtual std::string IDstr();
  // True when the stream was left just after the form's end code.
  virtual bool ReadfromStream(TReader* Reader, bool Warn);
  virtual void WritetoStream(TWriter* Writer);
  virtual void WriteToXML(TXmlNode Node);
  // False when a field or the custom part could not be read. A field whose
  // stored value it refuses keeps its value; the others are read.
  virtual bool ReadFromXML(TXmlNode Node, bool Warn);
  // Design values back into the direct fields visible on screen (all of them
  // with AlsoIfInvisible).
  virtual void ResetToCreateFormState(bool AlsoIfInvisible);

  // From a form of the same class: every field takes the value of the
  // same-named field of Source (frames by frame name). Other sources raise
  // the platform's assignment error.
  void Assign(TPersistent* Source) override;

  // ---- handlers of the form and its buttons
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void OKbtnClick(TObject* Sender);
  virtual void HelpBtnClick(TObject* Sender);

  // ---- messages naming the form
  // Does Action with the form's IDstr: at once, or, while a TFormMessageHold
  // stands, when the outermost hold ends, with the form named as it is then
  // (a form freed meanwhile named as it was when the action was given).
  void WhenNamed(std::function<void(const std::string& ID)> Action);
  // Shows Text(IDstr()) as a message of Type with an OK button, when named.
  void SayNamed(TMsgDlgType Type, std::function<std::string(const std::string& ID)> Text);
  // Shows Before + IDstr() + After, as SayNamed: most messages name the form
  // between two texts.
  void SayNamedBetween(TMsgDlgType Type, std::string Before, std::string After);
  // The form whose fields ReadFromXML is reading now, or nullptr: a field
  // that refuses its stored value names the form with it.
  static TFieldForm* BeingRead();

  // ---- services
  // Snapshot of every field.
  void SetCopyValues();
  // The field "Name" or "Frame.Name", or nullptr.
  TComponent* FindNumFld(const std::string& NumFldID);
  // Shows the form modally with that field focused (its tab sheets brought
  // forward). A form already visible is only brought forward (mrNone).
  TModalResult ShowModalFocused(const std::string& FocusControlName);
  // Whether a person could see the control: it and its containers up to the
  // form are visible, tab sheets counting only when they are the active page.
  static bool ControlIsVisible(TControl* Control);
  // Appends one report line: Caption, ParID right-aligned so that the
  // separator (":" for a string field, "=" otherwise) stands at columns 60 to
  // 62, then the edit's text.
  static void TEditToLines(TStrings* Lines, const std::string& Caption, const std::string& ParID,
                           TCustomEdit* Fld);

  // The direct fields that are numeric fields (TNumFld), in component order.
  // Kept until the form's own components change: the solver's passes ask for
  // them many times per point.
  const std::vector<TNumFld*>& OwnedNumFlds() const;

protected:
  // The fields in component order, direct ones and, with InFrames, those of
  // the form's frames where the frame stands among the form's components.
  std::vector<INumFld*> Fields(bool InFrames) const;

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // For a CustomReadFromXML that reads on past a part of its data it could
  // not take (an embedded map, say): that read of the form fails, told with
  // What, as when the custom part raises.
  void CustomPartUnread(const std::string& What);

  // The form's own components that are fields or frames, in component order,
  // sorted out once per change of the components (Notification): a walk over
  // them passes by the form's labels, panels and pages.
  struct TOwnedEntry {
    TComponent* Component;
    INumFld* Field;      // the component as a field, or nullptr
    TCustomFrame* Frame; // the component as a frame, or nullptr
    TNumFld* NumFld;     // the field as a number field, or nullptr
    TNumGrid* Grid;      // the field as a number grid, or nullptr
  };
  const std::vector<TOwnedEntry>& OwnedEntries() const;

private:
  mutable bool FOwnedListsValid = false;
  mutable std::vector<TOwnedEntry> FOwnedEntries;
  mutable std::vector<TNumFld*> FOwnedNumFlds;
  std::vector<std::string> FUnreadParts;

  bool SkipToFormEndCode(TReader* Reader);
  // Reports a stored field value that the field refused (its name, the
  // form, what the element holds and why) and notes the refusal.
  void RefuseStoredValue(const std::string& Name, TXmlNode El, std::string Why);
  // Reads past one value of class ClassName with a temporary instance; false
  // when that class is no field (nothing was read then).
  bool SkipWithTemporary(TReader* Reader, const std::string& ClassName);

  TStreamCode EndCode = FieldFormEndCode;
};

// While it stands, the messages that forms give through WhenNamed/SayNamed
// are kept. A component's IDstr carries its calculation number, which a
// model's load sets only when every block is read and linked: the messages
// its forms give as they are read are held until then, so that they name
// each component by the number its label shows and its run messages give.
// Holds nest; the outermost one shows the messages, in the order given,
// when it is released or ends.
class TFormMessageHold {
public:
  TFormMessageHold();
  ~TFormMessageHold();
  TFormMessageHold(const TFormMessageHold&) = delete;
  TFormMessageHold& operator=(const TFormMessageHold&) = delete;
  // Ends the hold now (once).
  void Release();

private:
  bool FReleased = false;
};

// Writes one field into its "INumFld" child of Node (ID = Prefix + the
// field's name), updating the element in place when it exists; nothing for a
// field that is not saved (NoSaveWrite) or a component that is no field.
void WriteFldToXmlNode(TXmlNode Node, TComponent* Fld, const std::string& Prefix);
