/*
 * Turns a project document into a Base64 enciphered wrapper and back, and asks for or stores the
 * pass phrase behind it. Pass phrases move between the dialog, the settings and the key functions
 * only in their stored form, and ProjectKey turns that form into the key just before use. Saving
 * runs from ChooseProjectSaveKey to EncipheredProjectFileText; opening runs through
 * DecryptProjectXML, which shows the dialog, derives the key and tests the result. Both directions
 * set up a fresh cipher through the same helper, so they start from the same key and chaining
 * state.
 */
#include "source/model/ProjectCipher.h"

#include <string_view>

#include "platform/Cipher.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/XmlDoc.h"
#include "source/options/QZReg.h"
#include "vcl/StrCipher.h"

ZOL_REGISTER_CLASS(TProjectPassphraseDialogForm, TZOLFieldForm)

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// This text is key material: changing one character changes MasterKey, and pass phrases already
// kept in the settings no longer decipher to what was typed. Enciphered project files do not
// depend on it, because ProjectKey ends in a digest of the typed pass phrase alone.
constexpr std::string_view MasterText =
    "Air enters the intake at the speed of flight and slows down in the diffuser, where part of i"
    "ts kinetic energy turns into pressure. The fan and the compressor stages then raise the pres"
    "sure further, each blade row adding a little work to the flow, until the air reaches the com"
    "bustor at many times the pressure of the atmosphere around the engine. In the combustor fuel"
    " is sprayed into the air and burns at nearly constant pressure, and the temperature of the g"
    "as rises far above what any metal could bear for long without the film of cooling air that p"
    "rotects the liners and the first turbine vanes. The hot gas expands through the turbine, whi"
    "ch takes from it the work that drives the compressor and the fan, and whatever energy is lef"
    "t leaves through the nozzle as a fast jet or drives a shaft for a propeller, a rotor or a ge"
    "nerator. Every component works on a map of its own: a compressor has its speed lines and its"
    " surge line, a turbine its flow capacity and efficiency, a nozzle its choked and unchoked re"
    "gimes. Matching them means finding the one operating point where the mass flows agree, the s"
    "hafts turn at speeds where power is balanced and the pressures fit together from the inlet t"
    "o the exit. A performance model solves this as a set of equations for a few unknown states, "
    "starting from a guess and correcting it step by step until every error is small enough. At t"
    "he design point the sizes of the components are fixed; off design the same hardware meets ot"
    "her flight conditions, other fuel flows and other demands, and the model shows how thrust an"
    "d heat do follow.";
// Catches an edit that alters the length, but not one that swaps characters.
static_assert(MasterText.size() == 1581);

// The cipher as the stored texts use it: keyed with the SHA-256 digest of
// the key text (64 ASCII digits), chaining value at the enciphered zero block.
void InitProjectCipher(zol::TMarsCipher& Cipher, const std::string& Key) {
  zol::TSha256Digest digest = zol::Sha256(Key.data(), Key.size());
  Cipher.SetKey(digest.data(), digest.size());
  // Must follow SetKey, since the chaining value is a zero block enciphered under that key.
  Cipher.ResetIVToZeroBlock();
  zol::SecureZero(digest.data(), digest.size());
}

} // namespace

const std::string& MasterPassPhrase() {
  static const std::string text(MasterText);
  return text;
}

std::string MasterKey() {
  return SHA256HexStr(MasterPassPhrase());
}

std::string StoredPassPhrase(const std::string& PassPhrase) {
  return EncryptStr(PassPhrase, MasterKey());
}

// The master key cancels out here: for the typed pass phrase "abc" the result is the hex SHA-256
// of "abc", whatever the master text is.
std::string ProjectKey(const std::string& StoredPassPhrase) {
  return SHA256HexStr(DecryptStr(StoredPassPhrase, MasterKey()));
}

std::string EncryptProjectText(const std::string& PlainText, const std::string& Key) {
  zol::TMarsCipher cipher;
  InitProjectCipher(cipher, Key);
  // 8-bit cipher feedback gives one byte out for each byte in, so the buffer needs no padding and
  // an empty text stays empty.
  std::string enc(PlainText.size(), '\0');
  cipher.EncryptCFB8(reinterpret_cast<const uint8_t*>(PlainText.data()),
                     reinterpret_cast<uint8_t*>(enc.data()), PlainText.size());
  return zol::Base64Encode(enc);
}

std::string DecryptProjectText(const std::string& CipherText, const std::string& Key) {
  const std::string enc = zol::Base64Decode(CipherText);
  zol::TMarsCipher cipher;
  InitProjectCipher(cipher, Key);
  std::string plain(enc.size(), '\0');
  cipher.DecryptCFB8(reinterpret_cast<const uint8_t*>(enc.data()),
                     reinterpret_cast<uint8_t*>(plain.data()), enc.size());
  std::string_view text(plain);
  if (text.substr(0, Utf8Bom.size()) == Utf8Bom) text.remove_prefix(Utf8Bom.size());
  // Bytes that are not valid UTF-8 are taken as Windows-1252. For example, an 0xE9 followed by a
  // plain ASCII letter cannot be UTF-8 and becomes "é".
  std::string result = IsValidUtf8(text) ? std::string(text) : Win1252ToUtf8(plain);
  // The wipe has to come after result is built, because text is only a view into plain.
  zol::SecureZero(plain.data(), plain.size());
  return result;
}

std::string EncipheredProjectFileText(const std::string& PlainDocumentText, const std::string& Key,
                                      const std::string& WriteDateTime,
                                      const std::string& ZOLversion) {
  TXmlDocument doc;
  TXmlNode root = doc.New("Project");
  root.SetAttribute("ID", "encrypted");
  root.WriteString("WriteDateTime", WriteDateTime);
  root.WriteString("ZOLversion", ZOLversion);
  root.WriteString("EncryptedProject", EncryptProjectText(PlainDocumentText, Key));
  // The readable form with Windows line ends.
  const std::string text = doc.WriteToString(true);
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // A line feed gets a carriage return only when none precedes it: "a\nb" becomes "a\r\nb",
    // while "a\r\nb" is left as it is.
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

// ---- pass phrase dialog ------------------------------------------------------------

TProjectPassphraseDialogForm::TProjectPassphraseDialogForm(TComponent* AOwner)
    : TZOLFieldForm(AOwner) {
  SetName("ProjectPassphraseDialogForm");
  SetCaption("Passphrase");
  SetClientWidth(330);
  SetClientHeight(170);
  auto label = [this](const char* Name, const char* Caption, int32_t Top) {
    auto* l = new TLabel(this);
    l->SetName(Name);
    l->SetParent(this);
    l->SetCaption(Caption);
    l->SetBounds(12, Top, 150, 16);
    return l;
  };
  auto box = [this](const char* Name, int32_t Top) {
    auto* e = new TEdit(this);
    e->SetName(Name);
    e->SetParent(this);
    e->SetBounds(12, Top, 300, 24);
    e->PasswordChar = U'*';
    return e;
  };
  PassphraseLabel = label("PassphraseLabel", "Passphrase", 10);
  boxPassphrase = box("boxPassphrase", 28);
  ReEnterPWDLabel = label("ReEnterPWDLabel", "Confirm passphrase", 60);
  boxConfirmPassphrase = box("boxConfirmPassphrase", 78);
  // Both boxes re-check OK, so that a pass phrase changed after it was
  // confirmed cannot be taken unconfirmed.
  boxPassphrase->OnChange = [this](TObject*) { PassphraseChanged(); };
  boxConfirmPassphrase->OnChange = [this](TObject*) { PassphraseChanged(); };
}

// Call before ShowModal: FormShow reads the enabled state of these two controls to decide the mode
// and the layout.
void TProjectPassphraseDialogForm::SetEnteringMode() {
  boxConfirmPassphrase->SetEnabled(false);
  ReEnterPWDLabel->SetEnabled(false);
}

void TProjectPassphraseDialogForm::FormCreate(TObject* Sender) {
  TZOLFieldForm::FormCreate(Sender);
  OKbtn->SetEnabled(false);
}

void TProjectPassphraseDialogForm::FormShow(TObject* Sender) {
  TZOLFieldForm::FormShow(Sender);
  const bool confirm = boxConfirmPassphrase->Enabled();
  boxConfirmPassphrase->SetVisible(confirm);
  ReEnterPWDLabel->SetVisible(ReEnterPWDLabel->Enabled());
  // When confirming, OK waits for PassphraseChanged to find a match; when entering, it is
  // available at once, even with an empty box.
  OKbtn->SetEnabled(!confirm);
  // Closes the gap left by the hidden confirm row: 28 + 24 + 40 = 92 plus the height of the OK
  // button.
  if (!confirm) SetHeight(boxPassphrase->Top() + boxPassphrase->Height() + OKbtn->Height() + 40);
}

void TProjectPassphraseDialogForm::PassphraseChanged() {
  // In entering mode the hidden confirm box stays empty, so comparing the two would disable OK at
  // the first character typed.
  if (!boxConfirmPassphrase->Visible()) return;
  OKbtn->SetEnabled(!boxPassphrase->Text().empty() &&
                    boxPassphrase->Text() == boxConfirmPassphrase->Text());
}

// Runs on Cancel too, so callers must test the result of ShowModal before they use EncPassWord.
void TProjectPassphraseDialogForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TZOLFieldForm::FormClose(Sender, Action);
  const std::string& text =
      boxConfirmPassphrase->Visible() ? boxConfirmPassphrase->Text() : boxPassphrase->Text();
  EncPassWord = StoredPassPhrase(text);
}

// ---- opening and saving --------------------------------------------------------------

bool DecryptProjectXML(const std::string& EncryptedProjectString, std::string& DecryptedString) {
  TProjectPassphraseDialogForm dlg(nullptr);
  dlg.SetEnteringMode();
  dlg.SetCaption("Enter passphrase to decrypt project file");
  if (dlg.ShowModal() != mrOk) return false;
  try {
    DecryptedString = DecryptProjectText(EncryptedProjectString, ProjectKey(dlg.EncPassWord));
    // Deciphering under a wrong key yields garbage rather than an error, so the XML declaration
    // serves as the sign of success. It is looked for in the whole text, not just the first line
    // as HasXmlDeclaration does.
    if (UpperCase(DecryptedString).find("?XML") != std::string::npos) return true;
    DecryptedString.clear();
    MessageDlg("Decryption failed!\r\n\r\nPassword might be incorrect.", mtError,
               TMsgDlgButtons{mbOK}, 0);
  } catch (const std::exception&) {
    DecryptedString.clear();
    MessageDlg("Exception decrypting project file", mtError, TMsgDlgButtons{mbOK}, 0);
  }
  return false;
}

std::string StoredDefaultPassPhrase() {
  // Without a settings store the answer is the same as when no default was saved, which sends
  // ChooseProjectSaveKey to the dialog.
  return Reg ? Reg->ReadString("DefaultPassword", "") : std::string();
}

// Expects the result of StoredPassPhrase, not the typed text, since ProjectKey will decipher it
// later. Does nothing when there is no settings store.
void StoreDefaultPassPhrase(const std::string& StoredPassPhrase) {
  if (Reg) Reg->WriteString("DefaultPassword", StoredPassPhrase);
}

bool ChooseProjectSaveKey(bool UseDefaultPassword, std::string& Key) {
  std::string stored;
  const std::string def = StoredDefaultPassPhrase();
  if (UseDefaultPassword && !def.empty()) {
    // Any answer but OK ends the save and leaves Key unchanged.
    if (MessageDlg("Project will be saved encrypted\r\nusing the default specified "
                   "password!\r\n\r\nContinue?",
                   mtWarning, TMsgDlgButtons{mbOK, mbAbort}, 0) != mrOk)
      return false;
    stored = def;
  } else {
    TProjectPassphraseDialogForm dlg(nullptr);
    if (dlg.ShowModal() != mrOk) return false;
    stored = dlg.EncPassWord;
  }
  // Both branches leave the stored form in the same variable, so a default and a typed pass phrase
  // that are equal give the same key.
  Key = ProjectKey(stored);
  return true;
}
