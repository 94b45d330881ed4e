#include "vcl/FldForm.h"
#include "platform/KindCast.h"

#include <algorithm>
#include <memory>

#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/MessageEcho.h"
#include "platform/SysUtils.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"

namespace {

const char* const CustomMarker = "CustomWriteToStream";

// What every warning about dropped XML data ends with.
const char* const XmlDropNote =
    "The data is ignored and will be deleted from config/case XML data.\r\n"
    "\"Save-as\" to different filename or do not save if you wish to keep the original data.";

// Limits of the resynchronisation: a section is never that long, and a run
// of F4 bytes means the stream is not one of ours.
constexpr int SkipByteLimit = 100000;
constexpr int SkipF4Limit = 1000;

void ErrorBox(const std::string& Text) {
  MessageDlg(Text, mtError, TMsgDlgButtons{mbOK}, 0);
}

// Why a part could not be read, on one line for the message that names it.
std::string OnOneLine(std::string Why) {
  for (char& c : Why)
    if (c == '\r' || c == '\n') c = ' ';
  return Trim(Why);
}

// The field named Name (exact case) among the components Owner owns.
TComponent* OwnedFieldNamed(const TComponent* Owner, const std::string& Name) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    if (c->Name() == Name && dynamic_cast<INumFld*>(c)) return c;
  }
  return nullptr;
}

// A stored class name against a field's: mostly written as the class
// spells it.
bool SameClassName(const std::string& Own, const std::string& Stored) {
  return Own == Stored || SameText(Own, Stored);
}

// Component lookup by a stored name; an empty name names nothing.
TComponent* ComponentNamed(const TComponent* Owner, const std::string& Name) {
  return Name.empty() ? nullptr : Owner->FindComponent(Name);
}

} // namespace

// ---- section end codes ------------------------------------------------------------

void WriteEndCode(TWriter* Writer, const TStreamCode& Code) {
  Writer->Stream()->WriteBuffer(Code.data(), static_cast<int64_t>(Code.size()));
}

bool ReadEndCode(TReader* Reader, const TStreamCode& Code) {
  TStreamCode read{};
  Reader->Stream()->ReadBuffer(read.data(), static_cast<int64_t>(read.size()));
  return SameEndCode(read, Code);
}

bool SameEndCode(const TStreamCode& A, const TStreamCode& B) {
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i] != B[i]) return false;
  return true;
}

bool SkipToEndCode(TReader* Reader, const TStreamCode& Code, const std::string& Location) {
  TStream* stream = Reader->Stream();
  size_t matched = 0;
  int count = 0;
  int f4Count = 0;
  while (count < SkipByteLimit && f4Count <= SkipF4Limit) {
    uint8_t b = 0;
    if (stream->Read(&b, 1) != 1) {
      ErrorBox("Error reading Stream code in\r\n" + Location);
      return false;
    }
    ++count;
    if (b == 0xF4) ++f4Count;
    // A byte that breaks the match starts over without being tried as the
    // first byte of a new one.
    matched = b == Code[matched] ? matched + 1 : 0;
    if (matched == Code.size()) return true;
  }
  return false;
}

// ---- messages naming a form -------------------------------------------------------

namespace {

struct THeldAction {
  TFieldForm* Form; // nullptr once the form is freed
  std::string NameThen;
  std::function<void(const std::string&)> Action;
};

struct TFormMessages {
  int Holds = 0;
  std::vector<THeldAction> Held;
  TFieldForm* BeingRead = nullptr;
};

TFormMessages& FormMessages() {
  thread_local TFormMessages m;
  return m;
}

// While it stands, Form is the form being read.
class TBeingRead {
public:
  explicit TBeingRead(TFieldForm* Form) : FBefore(FormMessages().BeingRead) {
    FormMessages().BeingRead = Form;
  }
  ~TBeingRead() { FormMessages().BeingRead = FBefore; }
  TBeingRead(const TBeingRead&) = delete;
  TBeingRead& operator=(const TBeingRead&) = delete;

private:
  TFieldForm* FBefore;
};

} // namespace

TFormMessageHold::TFormMessageHold() {
  ++FormMessages().Holds;
}

TFormMessageHold::~TFormMessageHold() {
  try {
    Release();
  } catch (...) {
    // A message that could not be shown is not worth a terminated program.
  }
}

void TFormMessageHold::Release() {
  if (FReleased) return;
  FReleased = true;
  TFormMessages& m = FormMessages();
  if (--m.Holds > 0) return;
  // An action may give another (a message naming a form): it runs at once,
  // as no hold stands any more.
  std::vector<THeldAction> held;
  held.swap(m.Held);
  for (THeldAction& a : held)
    a.Action(a.Form ? a.Form->IDstr() : a.NameThen);
}

void TFieldForm::WhenNamed(std::function<void(const std::string& ID)> Action) {
  TFormMessages& m = FormMessages();
  if (m.Holds == 0) {
    Action(IDstr());
    return;
  }
  m.Held.push_back({this, IDstr(), std::move(Action)});
}

void TFieldForm::SayNamed(TMsgDlgType Type,
                          std::function<std::string(const std::string& ID)> Text) {
  WhenNamed([Type, Text = std::move(Text)](const std::string& ID) {
    MessageDlg(Text(ID), Type, TMsgDlgButtons{mbOK}, 0);
  });
}

void TFieldForm::SayNamedBetween(TMsgDlgType Type, std::string Before, std::string After) {
  SayNamed(Type, [Before = std::move(Before), After = std::move(After)](const std::string& ID) {
    return Before + ID + After;
  });
}

TFieldForm* TFieldForm::BeingRead() {
  return FormMessages().BeingRead;
}

// ---- field form ---------------------------------------------------------------------

TFieldForm::~TFieldForm() {
  TFormMessages& m = FormMessages();
  for (THeldAction& a : m.Held)
    if (a.Form == this) a.Form = nullptr;
  if (m.BeingRead == this) m.BeingRead = nullptr;
}

TFieldForm::TFieldForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("FieldForm");
  SetCaption("FieldForm");
  BorderStyle = bsDialog;
  SetClientWidth(455);
  SetClientHeight(308);
  Font()->SetName("Tahoma");
  Font()->SetHeight(-13);
  KeyPreview = true;

  BottomButtonsPanel = new TPanel(this);
  BottomButtonsPanel->SetName("BottomButtonsPanel");
  BottomButtonsPanel->SetParent(this);
  BottomButtonsPanel->SetCaption("");
  BottomButtonsPanel->SetBevelOuter(bvNone);
  BottomButtonsPanel->SetHeight(44);
  BottomButtonsPanel->SetAlign(alBottom);

  // Right-aligned with 6-pixel margins: OK, Cancel, Help from left to right.
  auto makeButton = [this](const char* name, const char* caption, int32_t left, int32_t width,
                           TModalResult result) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(BottomButtonsPanel);
    b->SetCaption(caption);
    b->SetBounds(left, 6, width, 32);
    b->SetMargins(TMargins{6, 6, 6, 6});
    b->SetAlignWithMargins(true);
    b->SetAlign(alRight);
    b->ModalResult = result;
    return b;
  };
  // Laid out once all three are there, so that their designed positions
  // decide the order.
  BottomButtonsPanel->DisableAlign();
  OKbtn = makeButton("OKbtn", "OK", 145, 93, mrOk);
  OKbtn->Default = true;
  Cancelbtn = makeButton("Cancelbtn", "Cancel", 250, 93, mrCancel);
  Cancelbtn->Cancel = true;
  HelpBtn = makeButton("HelpBtn", "&Help", 355, 94, mrNone);
  BottomButtonsPanel->EnableAlign();

  // The handlers are virtual, so descendants extend them; the events call
  // the most derived version once construction is complete.
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OKbtn->OnClick = [this](TObject* Sender) { OKbtnClick(Sender); };
  HelpBtn->OnClick = [this](TObject* Sender) { HelpBtnClick(Sender); };
}

void TFieldForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // A component of the form came or went (or one it watches was freed).
  FOwnedListsValid = false;
}

const std::vector<TFieldForm::TOwnedEntry>& TFieldForm::OwnedEntries() const {
  if (FOwnedListsValid) return FOwnedEntries;
  FOwnedEntries.clear();
  FOwnedNumFlds.clear();
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (auto* f = KindCast<INumFld>(c)) {
      auto* n = KindCast<TNumFld>(c);
      FOwnedEntries.push_back({c, f, nullptr, n, n ? nullptr : KindCast<TNumGrid>(c)});
      if (n) FOwnedNumFlds.push_back(n);
    } else if (auto* frame = KindCast<TCustomFrame>(c)) {
      FOwnedEntries.push_back({c, nullptr, frame, nullptr, nullptr});
    }
  }
  FOwnedListsValid = true;
  return FOwnedEntries;
}

const std::vector<TNumFld*>& TFieldForm::OwnedNumFlds() const {
  OwnedEntries();
  return FOwnedNumFlds;
}

std::vector<INumFld*> TFieldForm::Fields(bool InFrames) const {
  std::vector<INumFld*> list;
  for (const TOwnedEntry& e : OwnedEntries()) {
    if (e.Field) {
      list.push_back(e.Field);
    } else if (InFrames) {
      for (int j = 0; j < e.Frame->ComponentCount(); ++j)
        if (auto* ff = KindCast<INumFld>(e.Frame->Components(j))) list.push_back(ff);
    }
  }
  return list;
}

// ---- lifecycle ----------------------------------------------------------------------

void TFieldForm::FormCreate(TObject*) {
  ReadResultCode = rrcOk;
  VersionUpdated = false;
  RevertingToDefaults = false;
  for (INumFld* f : Fields(false))
    f->SetFormCreateVal();
}

void TFieldForm::FormShow(TObject*) {
  SetCopyValues();
}

void TFieldForm::SetCopyValues() {
  for (INumFld* f : Fields(true))
    f->SetCopyValue();
}

void TFieldForm::OKbtnClick(TObject*) {
  SetModalResult(mrOk);
  // A numeric field that still has the focus has not committed its text.
  if (auto* nf = dynamic_cast<TNumFld*>(ActiveControl())) {
    try {
      // A text that cannot be committed at all (no valid number) was refused
      // just like one out of range, although the range check never ran.
      if (!nf->UpdateValue(true)) nf->IsValid = false;
    } catch (const EAbort&) {
      nf->IsValid = false;
    } catch (const Exception& e) {
      // An expression that cannot be evaluated: say why and stay open.
      MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, e.HelpContext);
      nf->IsValid = false;
    }
    if (!nf->IsValid) SetModalResult(mrNone);
  }
}

void TFieldForm::FormClose(TObject*, TCloseAction& Action) {
  if (ModalResult() == mrCancel) {
    for (INumFld* f : Fields(true))
      f->RestoreCopyValue();
  } else if (ModalResult() == mrOk) {
    for (INumFld* f : Fields(true))
      if (!f->OkChanges()) {
        Action = caNone; // the field has told the user why
        break;
      }
  }
  if (OKbtn && OKbtn->Visible() && OKbtn->Enabled()) OKbtn->SetFocus();
}

void TFieldForm::HelpBtnClick(TObject*) {
  // There is no help viewer on this platform: the help context is all the
  // form can offer, and the dialog service has no page to open.
}

void TFieldForm::ResetToCreateFormState(bool AlsoIfInvisible) {
  RevertingToDefaults = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{RevertingToDefaults};
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    auto* f = dynamic_cast<INumFld*>(c);
    if (!f) continue;
    if (AlsoIfInvisible || ControlIsVisible(dynamic_cast<TControl*>(c))) f->ResetToFormCreateVal();
  }
}

bool TFieldForm::ControlIsVisible(TControl* Control) {
  if (!Control) return false;
  if (auto* sheet = dynamic_cast<TTabSheet*>(Control)) {
    if (!sheet->PageControl() || sheet->PageControl()->ActivePage() != sheet) return false;
  } else if (!Control->Visible()) {
    return false;
  }
  if (dynamic_cast<TCustomForm*>(Control)) return true;
  TWinControl* parent = Control->Parent();
  if (!parent) return false;
  if (dynamic_cast<TCustomForm*>(parent)) return true;
  if (auto* sheet = dynamic_cast<TTabSheet*>(parent)) {
    TPageControl* pc = sheet->PageControl();
    return pc && pc->ActivePage() == sheet && ControlIsVisible(pc);
  }
  return ControlIsVisible(parent);
}

// ---- copying --------------------------------------------------------------------------

void TFieldForm::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TFieldForm*>(Source);
  if (!src || src->ClassName() != ClassName()) {
    TForm::Assign(Source);
    return;
  }
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (dynamic_cast<INumFld*>(c)) {
      if (TComponent* from = ComponentNamed(src, c->Name())) c->Assign(from);
    } else if (auto* frame = dynamic_cast<TCustomFrame*>(c)) {
      auto* srcFrame = dynamic_cast<TCustomFrame*>(ComponentNamed(src, frame->Name()));
      if (!srcFrame) continue;
      for (int j = 0; j < frame->ComponentCount(); ++j) {
        TComponent* fc = frame->Components(j);
        if (!dynamic_cast<INumFld*>(fc)) continue;
        if (TComponent* from = ComponentNamed(srcFrame, fc->Name())) fc->Assign(from);
      }
    }
  }
}

// ---- lookup and showing ---------------------------------------------------------------

TComponent* TFieldForm::FindNumFld(const std::string& NumFldID) {
  std::string frameName;
  std::string name = NumFldID;
  if (size_t dot = NumFldID.find('.'); dot != std::string::npos) {
    frameName = NumFldID.substr(0, dot);
    name = NumFldID.substr(dot + 1);
  }
  // "Frame.Name" addresses that frame when the form has it, so that two
  // frames with same-named fields are never confused.
  if (!frameName.empty())
    if (auto* frame = dynamic_cast<TCustomFrame*>(ComponentNamed(this, frameName)))
      return OwnedFieldNamed(frame, name);
  // Otherwise: a direct field wins at once (without a frame part); among the
  // frames, the last one holding such a field.
  TComponent* found = nullptr;
  for (const TOwnedEntry& e : OwnedEntries()) {
    if (e.Field) {
      if (frameName.empty() && e.Component->Name() == name) return e.Component;
    } else if (TComponent* f = OwnedFieldNamed(e.Frame, name)) {
      found = f;
    }
  }
  return found;
}

TModalResult TFieldForm::ShowModalFocused(const std::string& FocusControlName) {
  SetModalResult(mrNone);
  std::string name = Trim(FocusControlName);
  if (!name.empty())
    if (auto* ctl = dynamic_cast<TWinControl*>(FindNumFld(name))) {
      // Bring forward every tab sheet the field lies on; a sheet whose tab is
      // hidden keeps the field out of reach.
      bool reached = false;
      for (TWinControl* p = ctl->Parent(); p; p = p->Parent()) {
        if (p == this) {
          reached = true;
          break;
        }
        if (auto* sheet = dynamic_cast<TTabSheet*>(p)) {
          if (!sheet->TabVisible()) break;
          if (sheet->PageControl()) sheet->PageControl()->SetActivePage(sheet);
        }
      }
      if (reached && ctl->CanFocus()) SetActiveControl(ctl);
    }
  if (Visible()) {
    BringToFront();
    return mrNone;
  }
  try {
    return ShowModal();
  } catch (const EAbort&) {
    return mrCancel;
  } catch (const Exception& e) {
    MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, e.HelpContext);
    return mrCancel;
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, TMsgDlgButtons{mbOK}, 0);
    return mrCancel;
  }
}

std::string TFieldForm::IDstr() {
  return Name();
}

// ---- report lines ----------------------------------------------------------------------

void TFieldForm::TEditToLines(TStrings* Lines, const std::string& Caption, const std::string& ParID,
                              TCustomEdit* Fld) {
  std::string text = Fld ? Fld->Text() : std::string();
  int L = static_cast<int>(Utf8Length(text));
  int C = static_cast<int>(Utf8Length(Caption));
  int w = std::min(60, 78 - L) - C - 1;
  int idLen = static_cast<int>(Utf8Length(ParID));
  std::string id = ParID;
  if (w >= 0) {
    if (idLen < w) id = std::string(w - idLen, ' ') + ParID; // right-aligned, never cut
  } else if (idLen < -w) {
    id = ParID + std::string(-w - idLen, ' '); // left-aligned
  }
  bool isStringFld = Fld && Fld->ClassName() == TStringFld::StaticClassName();
  Lines->Add(Caption + id + " " + (isStringFld ? ":" : "=") + " " + text);
}

// ---- binary field stream ---------------------------------------------------------------

void TFieldForm::CustomReadFromStream(TReader*) {}

void TFieldForm::CustomWriteToStream(TWriter* Writer) {
  Writer->WriteString(CustomMarker);
}

void TFieldForm::WritetoStream(TWriter* Writer) {
  Writer->WriteSignature();
  Writer->WriteListBegin();
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    auto* f = dynamic_cast<INumFld*>(c);
    if (!f || f->GetNoSaveWrite()) continue;
    Writer->WriteString(c->ClassName());
    Writer->WriteString(c->Name());
    f->WritetoStream(Writer);
  }
  CustomWriteToStream(Writer);
  Writer->WriteListEnd();
  WriteEndCode(Writer, EndCode);
}

bool TFieldForm::SkipToFormEndCode(TReader* Reader) {
  return SkipToEndCode(Reader, EndCode, "FieldForm " + IDstr());
}

bool TFieldForm::SkipWithTemporary(TReader* Reader, const std::string& ClassName) {
  std::unique_ptr<TComponent> temp;
  try {
    temp.reset(CreateByClassName(ClassName, Application));
  } catch (const std::exception&) {
    return false; // a class that cannot even be made reads no field value
  }
  auto* f = dynamic_cast<INumFld*>(temp.get());
  if (!f) return false;
  f->SkipfromStream(Reader);
  return true;
}

bool TFieldForm::ReadfromStream(TReader* Reader, bool Warn) {
  const TBeingRead beingRead(this); // a field's refusal names the form
  ReadResultCode = rrcOk;
  StreamReadError.clear();
  Reader->ReadSignature();
  Reader->ReadListBegin();
  bool warned = false;
  std::string lastField; // the last entry passed, to say where the stream broke off
  // A stream that can no longer be followed ends the reading at the form's
  // end code; the result then says whether that code was found. What was
  // lost is kept, so that a host's load can fail on it.
  auto streamError = [&](const std::string& Before, const std::string& After,
                         const std::string& Lost, const std::exception& Error) {
    SayNamedBetween(mtError, Before, After);
    ReadResultCode = rrcStreamError;
    const std::string why = OnOneLine(Error.what());
    StreamReadError = Lost + " could not be read" + (why.empty() ? "" : ": " + why);
    return SkipToFormEndCode(Reader);
  };
  while (true) {
    // A damaged entry head (a class or component name that is no string)
    // cannot be followed: the form ends at its end code like a field that
    // cannot be read, instead of the error ending the reading of the file.
    std::string S, N;
    try {
      if (Reader->NextValue() == vaNull) break;
      S = Reader->ReadString();
      if (S != CustomMarker) N = Reader->ReadString();
    } catch (const std::exception& e) {
      return streamError(
          "Error reading FieldForm ", "",
          lastField.empty() ? "what it stores" : "what it stores after its field " + lastField, e);
    }
    if (S == CustomMarker) {
      try {
        CustomReadFromStream(Reader);
      } catch (const std::exception& e) {
        return streamError("Error in CustomReadFromStream in\r\nFieldForm ", "",
                           "what it stores after its fields", e);
      }
      continue;
    }
    const std::string lost = "what it stores from its field " + N + " on";
    const std::string readError =
        "Error reading Class " + S + " of Field " + N + "\r\n" + "from FieldForm ";
    if (!GetClass(S)) {
      if (Warn)
        SayNamedBetween(mtWarning,
                        "Class " + S + " of Field " + N + "\r\n" + "not registered while reading",
                        "\r\n(probably old model version)");
      ReadResultCode = rrcUnknownClass;
      return SkipToFormEndCode(Reader);
    }
    TComponent* comp = ComponentNamed(this, N);
    if (comp && SameClassName(comp->ClassName(), S)) {
      auto* f = dynamic_cast<INumFld*>(comp);
      if (!f) {
        if (Warn)
          SayNamedBetween(mtWarning,
                          "Class " + S + " of Field " + N + "\r\n" + "unknown to FieldForm ",
                          "\r\n(probably old model version)");
        ReadResultCode = rrcUnknownClass;
        return SkipToFormEndCode(Reader);
      }
      try {
        f->ReadfromStream(Reader);
      } catch (const std::exception& e) {
        return streamError(readError, "", lost, e);
      }
      lastField = N;
      continue;
    }
    if (comp) {
      if (Warn)
        SayNamedBetween(mtWarning,
                        "Classes " + S + " (read) and " + comp->ClassName() + " (assigned)" +
                            "\r\n" + "of Field " + N + " do not match while reading FieldForm ",
                        "\r\n(probably old model version)");
      ReadResultCode = rrcClassMisMatch;
    } else {
      ReadResultCode = rrcUnknownComp;
      if (Warn && !warned) {
        SayNamedBetween(mtWarning, "Some fields not found while reading ",
                        "\r\ndue to old model version, model is now upgraded");
        warned = true;
      }
    }
    // The value is read past with an instance of the stored class.
    bool skipped = false;
    try {
      skipped = SkipWithTemporary(Reader, S);
    } catch (const std::exception& e) {
      return streamError(readError, "", lost, e);
    }
    if (!skipped) {
      if (!comp) ReadResultCode = rrcUnknownClass;
      return SkipToFormEndCode(Reader);
    }
    lastField = N;
  }
  Reader->ReadListEnd();
  return ReadEndCode(Reader, EndCode);
}

// ---- field XML ---------------------------------------------------------------------------

void WriteFldToXmlNode(TXmlNode Node, TComponent* Fld, const std::string& Prefix) {
  auto* f = dynamic_cast<INumFld*>(Fld);
  if (!f || f->GetNoSaveWrite()) return;
  std::string id = Prefix + Fld->Name();
  // Updated in place, so that elements keep the order of their first writing.
  TXmlNode el = Node.NodeByAttribute("INumFld", "ID", id);
  if (!el) {
    el = Node.NodeNew("INumFld");
    el.SetAttribute("ID", id);
  }
  el.SetAttribute("ClassName", Fld->ClassName());
  f->WriteToXML(el);
}

void TFieldForm::CustomReadFromXML(TXmlNode Node) {
  FormXmlRootNode = Node;
}

void TFieldForm::CustomWriteToXML(TXmlNode Node) {
  FormXmlRootNode = Node;
}

void TFieldForm::WriteToXML(TXmlNode Node) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (dynamic_cast<INumFld*>(c)) {
      WriteFldToXmlNode(Node, c, "");
    } else if (auto* frame = dynamic_cast<TCustomFrame*>(c)) {
      for (int j = 0; j < frame->ComponentCount(); ++j)
        WriteFldToXmlNode(Node, frame->Components(j), frame->Name() + ".");
    }
  }
  CustomWriteToXML(Node);
}

namespace {
// A stored field value that its field refused: its name, its element, why.
struct TRefusal {
  std::string Name;
  TXmlNode El;
  std::string Why;
};
} // namespace

bool TFieldForm::ReadFromXML(TXmlNode Node, bool Warn) {
  VersionUpdated = false;
  ReadResultCode = rrcOk;
  bool warned = false;
  const TBeingRead beingRead(this); // a field's refusal names the form
  // Told when the form has been read, so that they name the component as
  // its load numbers it (its name and number may stand after the field).
  std::vector<TRefusal> refusals;
  std::vector<TXmlNode> dropped;
  // Elements that the form cannot use: marked for deletion; the first one
  // of a read is reported (when Warn). The message is the text before the
  // form's name and the text after it.
  auto drop = [&](const TXmlNode& el, TReadResultCode code, const std::string& before,
                  const std::string& after) {
    ReadResultCode = code;
    if (Warn && !warned) SayNamedBetween(mtWarning, before, after);
    warned = true;
    dropped.push_back(el);
  };
  // The keys are made once: a form reads a hundred fields and more.
  static const std::string FieldKey = "INumFld", IdKey = "ID", ClassKey = "ClassName", NoText;
  for (const TXmlNode& el : Node.ChildrenByName(FieldKey)) {
    std::string id = el.AttributeByName(IdKey, NoText);
    std::string frameName;
    std::string name = id;
    if (size_t dot = id.find('.'); dot != std::string::npos) {
      frameName = id.substr(0, dot);
      name = id.substr(dot + 1);
    }
    TComponent* owner = this;
    if (!frameName.empty())
      if (auto* frame = KindCast<TCustomFrame>(ComponentNamed(this, frameName))) owner = frame;
    TComponent* comp = ComponentNamed(owner, name);
    std::string cls = el.AttributeByName(ClassKey, NoText);

    if (!GetClass(cls)) {
      drop(el, rrcUnknownClass,
           "Class \"" + cls + "\" of Field " + name + "\r\n" + "not registered while reading",
           std::string("\r\n") + "(probably old model version)." + "\r\n\r\n" + XmlDropNote);
    } else if (comp && SameClassName(comp->ClassName(), cls)) {
      if (auto* f = KindCast<INumFld>(comp)) {
        try {
          f->ReadFromXML(el);
        } catch (const std::exception& e) {
          // A value the field cannot take is refused with what the file
          // holds, and the field keeps the value it had; the other fields
          // are read all the same, so that every refusal is told at once
          // (and a host's load fails on all of them).
          refusals.push_back({name, el, e.what()});
        }
      } else {
        drop(el, rrcUnknownClass, "Class " + cls + " of Field " + name + "\r\n" + "unknown to ",
             std::string("\r\n") + "(probably old model version)." + "\r\n\r\n" + XmlDropNote);
      }
    } else if (comp) {
      drop(el, rrcClassMisMatch,
           "Classes \"" + cls + "\" (read) and " + comp->ClassName() + " (assigned)" + "\r\n" +
               "of Field " + name + " do not match while reading ",
           std::string("\r\n") + "(probably old model version)." + "\r\n\r\n" + XmlDropNote);
    } else {
      drop(el, rrcUnknownComp, "Field with name \"" + name + "\" not found while reading ",
           std::string("\r\ndue to old model version.\r\n\r\n") + XmlDropNote);
    }
  }
  FUnreadParts.clear();
  try {
    CustomReadFromXML(Node);
  } catch (const std::exception& e) {
    FUnreadParts.push_back(e.what());
  }
  // What could not be read is said, so that the message tells what to mend
  // (a host's load fails on it and names the form with it).
  CustomReadError.clear();
  for (const std::string& part : FUnreadParts) {
    std::string what = OnOneLine(part);
    if (what.empty()) what = "its own data";
    CustomReadError += (CustomReadError.empty() ? "" : "; ") + what;
  }
  FUnreadParts.clear();
  // The refusals are told even when the rest of the form failed to read:
  // each is a value of the file that the load did not take.
  for (const TRefusal& r : refusals)
    RefuseStoredValue(r.Name, r.El, r.Why);
  if (!CustomReadError.empty()) {
    SayNamedBetween(mtError, "Error in CustomReadFromXML in\r\nFieldForm ",
                    "\r\n" + CustomReadError);
    ReadResultCode = rrcStreamError;
    return false;
  }
  if (!refusals.empty()) {
    // Nothing is taken out of a document that was not read as it stands.
    ReadResultCode = rrcStreamError;
    return false;
  }
  VersionUpdated = !dropped.empty();
  for (const TXmlNode& el : dropped)
    Node.NodeRemove(el);
  return true;
}

void TFieldForm::CustomPartUnread(const std::string& What) {
  FUnreadParts.push_back(What);
}

void TFieldForm::RefuseStoredValue(const std::string& Name, TXmlNode El, std::string Why) {
  // What the file holds: the field's value element, else its item index.
  std::string stored;
  for (const char* key : {"Value", "ItemIndex", "Text"})
    if (TXmlNode v = El.NodeByName(key)) {
      stored = v.Value();
      break;
    }
  for (char& c : Why)
    if (c == '\r' || c == '\n') c = ' ';
  while (!Why.empty() && Why.back() == ' ')
    Why.pop_back();
  SayNamed(mtError, [Name, stored, Why](const std::string& ID) {
    return Format("The field %s of %s holds \"%s\", which is refused: %s", {Name, ID, stored, Why});
  });
  zol::NoteRefusedValue();
}

ZOL_REGISTER_CLASS(TFieldForm, TForm)
