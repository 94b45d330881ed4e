// The dialog service. There is never a person to answer a dialog: every
// message and file dialog is recorded and answered at once, by an answer that
// a test or host queued, else by its default button (OK, else Yes, else the
// first button in button order). With ZOL_ECHO_DIALOGS set in the environment
// every message is also printed to stderr, which the command-line host uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// Modal results.
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrClose = 11
};
using TModalResult = int;

inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The modal result that a button returns.
TModalResult ModalResultOf(TMsgDlgBtn b);

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// With a default button other than the usual one.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
               TMsgDlgBtn DefaultButton);
void ShowMessage(const std::string& Msg);
// An input box titled ACaption asking APrompt, holding Value at first. It is
// recorded (the prompt as text, the caption as title, the answer as file
// name) and answered by a queued input, else by OK with Value unchanged;
// True on OK with Value set to the answer.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value);

namespace zol {

enum TDialogKind { dkMessage, dkOpenFile, dkSaveFile, dkInput, dkForm };

struct TDialogRecord {
  TDialogKind Kind = dkMessage;
  std::string Text;  // message text, or the file dialog's title
  std::string Title; // caption, or the file dialog's filter
  TMsgDlgType Type = mtCustom;
  TMsgDlgButtons Buttons;
  int HelpContext = 0;
  int Result = mrNone;  // the modal result given
  std::string FileName; // the file name a file dialog returned
};

// Everything shown since the last ClearDialogLog, oldest first.
const std::vector<TDialogRecord>& DialogLog();
void ClearDialogLog();
// How many messages have been shown since the process began (a clear of
// the log leaves it): a routine can tell whether something was said while
// it ran.
int64_t MessagesShown();
// The text of the last message shown, or "" when none.
std::string LastDialogText();

// Answers for the next dialogs, used first come first served.
void QueueDialogAnswer(int modalResult);
// Some answer is waiting for a dialog.
bool DialogAnswerQueued();
void QueueFileName(const std::string& fileName); // "" answers Cancel
void ClearDialogAnswers();
// Answers for the next input boxes: the text typed and OK, or Cancel.
void QueueInputText(const std::string& text);
void QueueInputCancel();

// Records and answers a file dialog: returns true with FileName set when a
// queued file name answers it, false (Cancel) otherwise.
bool ExecuteFileDialog(TDialogKind kind, const std::string& title, const std::string& filter,
                       std::string& FileName);
// Records a modal form shown with ShowModal and returns its answer: a queued
// answer, else DefaultResult.
int RecordModalForm(const std::string& caption, int DefaultResult);

} // namespace zol
