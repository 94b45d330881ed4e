// Enciphered projects and stored pass phrases.
//
// A project file can be written enciphered as a whole. The key chain:
//   M  the master pass phrase, a fixed text built into the program; only its
//      digest SHA256HexStr(M) is used, as the key under which pass phrases
//      are stored;
//   E  a stored pass phrase: EncryptStr(P, SHA256HexStr(M)), never P itself
//      (the settings store keeps the default pass phrase as E under
//      "DefaultPassword"; the pass phrase dialog returns E);
//   K  the project key: SHA256HexStr(P), recovered from E.
// The enciphered file is a small readable document: root "Project" with
// ID="encrypted", "WriteDateTime", "ZOLversion" and "EncryptedProject", the
// Base64 text of the whole plain document enciphered under K (MARS in 8-bit
// cipher feedback keyed with the SHA-256 digest of K's 64 characters).
//
// The document is enciphered from its UTF-8 bytes, so no character is lost;
// deciphering takes UTF-8 (with or without a byte-order mark) and reads any
// other bytes as Windows-1252, as files of older versions were written.
#pragma once

#include <string>

#include "platform/StdCtrls.h"
#include "vcl/ZOLFldForm.h"

// The master pass phrase (1,581 characters) and its digest.
const std::string& MasterPassPhrase();
std::string MasterKey();
// E of a pass phrase as typed, and K of a stored pass phrase E ("" stands for
// the empty pass phrase).
std::string StoredPassPhrase(const std::string& PassPhrase);
std::string ProjectKey(const std::string& StoredPassPhrase);

// The plain document text enciphered under K, and back (see above).
std::string EncryptProjectText(const std::string& PlainText, const std::string& Key);
std::string DecryptProjectText(const std::string& CipherText, const std::string& Key);

// The whole enciphered file's text (readable form, CR LF line ends) for a
// plain document text, written at the time stamp text given.
std::string EncipheredProjectFileText(const std::string& PlainDocumentText, const std::string& Key,
                                      const std::string& WriteDateTime,
                                      const std::string& ZOLversion);

// The pass phrase dialog. Setting mode (the default) asks the pass phrase
// twice; entering mode (the caller disables the confirm box and its label
// before showing) asks it once. EncPassWord holds E of the text typed once
// the dialog has closed, however it closed.
class TProjectPassphraseDialogForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TProjectPassphraseDialogForm)
  explicit TProjectPassphraseDialogForm(TComponent* AOwner);

  TLabel* PassphraseLabel = nullptr;
  TEdit* boxPassphrase = nullptr;
  TLabel* ReEnterPWDLabel = nullptr;
  TEdit* boxConfirmPassphrase = nullptr;
  std::string EncPassWord;

  // Switches to entering mode: the confirm box and its label disabled.
  void SetEnteringMode();

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
  void PassphraseChanged();
};

// Asks the pass phrase of an enciphered project (entering mode, caption
// "Enter passphrase to decrypt project file") and deciphers the text of its
// "EncryptedProject" element. False without a message when the dialog is
// not confirmed; False with "Decryption failed!..." when the result is no
// XML document (a wrong pass phrase).
bool DecryptProjectXML(const std::string& EncryptedProjectString, std::string& DecryptedString);

// The key a project is saved under: the stored default pass phrase after
// confirmation (UseDefaultPassword, when one is stored), else the one typed
// into the pass phrase dialog (Cancel stands for the empty pass phrase).
// False when the user aborted the save.
bool ChooseProjectSaveKey(bool UseDefaultPassword, std::string& Key);

// The default pass phrase E as stored in the user's settings ("" when none).
std::string StoredDefaultPassPhrase();
void StoreDefaultPassPhrase(const std::string& StoredPassPhrase);
