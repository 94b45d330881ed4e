/*
 * Answers dialogs from in-memory queues and logs what was asked and answered. Callers fill the
 * queues beforehand; a dialog then builds a record, takes the front entry of its queue or falls
 * back to a default, appends the record to the log and returns the result. Message dialogs and
 * modal forms share one queue of modal results, while file names and input texts have their own,
 * so queue answers in the order the dialogs will appear.
 */
#include "platform/Dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/MessageEcho.h"

namespace zol {
namespace {
// The log and the queues below are function-local statics, built on first use, so static
// initialisers elsewhere can already use them.
std::vector<TDialogRecord>& Log() {
  static std::vector<TDialogRecord> log;
  return log;
}
std::atomic<int64_t> ShownMessages{0};
std::deque<int>& Answers() {
  static std::deque<int> answers;
  return answers;
}
std::deque<std::pair<bool, std::string>>& InputTexts() {
  static std::deque<std::pair<bool, std::string>> texts;
  return texts;
}
std::deque<std::string>& FileNames() {
  static std::deque<std::string> names;
  return names;
}

const char* TypeText(TMsgDlgType t) {
  switch (t) {
  case mtWarning:
    return "Warning";
  case mtError:
    return "Error";
  case mtInformation:
    return "Information";
  case mtConfirmation:
    return "Confirmation";
  default:
    return "Message";
  }
}

void Echo(const TDialogRecord& r) {
  EchoMessage(r.Kind == dkMessage ? TypeText(r.Type) : "Dialog", r.Text);
}

// OK and Yes are tested before the loop because enum order alone would put Yes ahead of OK. For
// {mbAbort, mbRetry, mbIgnore} the loop picks mbAbort; an empty set gives mbOK.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mbOK;
  if (buttons.Contains(mbYes)) return mbYes;
  for (int b = mbYes; b <= mbClose; ++b)
    if (buttons.Contains(TMsgDlgBtn(b))) return TMsgDlgBtn(b);
  return mbOK;
}
} // namespace

const std::vector<TDialogRecord>& DialogLog() {
  return Log();
}
void ClearDialogLog() {
  Log().clear();
}
int64_t MessagesShown() {
  return ShownMessages.load(std::memory_order_relaxed);
}
// Walks back past file, input and form records, which share the log, to the newest message.
std::string LastDialogText() {
  for (auto it = Log().rbegin(); it != Log().rend(); ++it)
    if (it->Kind == dkMessage) return it->Text;
  return "";
}
void QueueDialogAnswer(int modalResult) {
  Answers().push_back(modalResult);
}
bool DialogAnswerQueued() {
  return !Answers().empty();
}
void QueueFileName(const std::string& fileName) {
  FileNames().push_back(fileName);
}
void ClearDialogAnswers() {
  Answers().clear();
  FileNames().clear();
  InputTexts().clear();
}
void QueueInputText(const std::string& text) {
  InputTexts().emplace_back(true, text);
}
void QueueInputCancel() {
  InputTexts().emplace_back(false, std::string());
}

bool ExecuteFileDialog(TDialogKind kind, const std::string& title, const std::string& filter,
                       std::string& FileName) {
  TDialogRecord r;
  r.Kind = kind;
  r.Text = title;
  r.Title = filter;
  bool ok = false;
  if (!FileNames().empty()) {
    std::string name = FileNames().front();
    FileNames().pop_front();
    // An empty name is still taken off the queue, so it cancels this dialog alone. FileName is
    // left untouched on a cancel.
    if (!name.empty()) {
      FileName = name;
      ok = true;
    }
  }
  r.Result = ok ? mrOk : mrCancel;
  r.FileName = ok ? FileName : "";
  Log().push_back(r);
  Echo(r);
  return ok;
}

// Uses up an entry of the queue that MessageDlg also reads. A form is logged but not echoed.
int RecordModalForm(const std::string& caption, int DefaultResult) {
  TDialogRecord r;
  r.Kind = dkForm;
  r.Text = caption;
  r.Result = DefaultResult;
  if (!Answers().empty()) {
    r.Result = Answers().front();
    Answers().pop_front();
  }
  Log().push_back(r);
  return r.Result;
}

} // namespace zol

TModalResult ModalResultOf(TMsgDlgBtn b) {
  switch (b) {
  case mbYes:
    return mrYes;
  case mbNo:
    return mrNo;
  case mbOK:
    return mrOk;
  case mbCancel:
    return mrCancel;
  case mbAbort:
    return mrAbort;
  case mbRetry:
    return mrRetry;
  case mbIgnore:
    return mrIgnore;
  case mbAll:
    return mrAll;
  case mbNoToAll:
    return mrNoToAll;
  case mbYesToAll:
    return mrYesToAll;
  case mbClose:
    return mrClose;
  default:
    return mrNone; // Help opens help and closes nothing
  }
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
               TMsgDlgBtn DefaultButton) {
  zol::TDialogRecord r;
  r.Kind = zol::dkMessage;
  r.Text = Msg;
  r.Type = DlgType;
  r.Buttons = Buttons;
  r.HelpContext = HelpCtx;
  // A queued result is returned as it is, with no check against Buttons: mrYes queued for an
  // OK-only message returns 6.
  if (!zol::Answers().empty()) {
    r.Result = zol::Answers().front();
    zol::Answers().pop_front();
  } else {
    r.Result = ModalResultOf(DefaultButton);
  }
  zol::Log().push_back(r);
  ++zol::ShownMessages;
  zol::Echo(r);
  return r.Result;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlg(Msg, DlgType, Buttons, HelpCtx, zol::DefaultButtonOf(Buttons));
}

bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value) {
  zol::TDialogRecord r;
  r.Kind = zol::dkInput;
  r.Text = APrompt;
  r.Title = ACaption;
  bool ok = true;
  if (!zol::InputTexts().empty()) {
    // The pair is copied out because pop_front destroys the element.
    auto [typed, text] = zol::InputTexts().front();
    zol::InputTexts().pop_front();
    ok = typed;
    if (ok) Value = text;
  }
  r.Result = ok ? mrOk : mrCancel;
  r.FileName = ok ? Value : "";
  zol::Log().push_back(r);
  zol::Echo(r);
  return ok;
}

// Goes through MessageDlg, so it is counted and also uses up a queued answer, though the result is
// dropped.
void ShowMessage(const std::string& Msg) {
  MessageDlg(Msg, mtCustom, {mbOK}, 0);
}
