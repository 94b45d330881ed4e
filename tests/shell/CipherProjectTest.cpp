// Enciphered projects: the key chain, the file form, saving and opening
// under a pass phrase, the pass phrase dialog, the default pass phrase and
// the security marking of the project options.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CaptionFinder.h"
#include "ProjDocTestComps.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "source/options/QZReg.h"
#include "source/model/Project.h"
#include "source/model/ProjectCipher.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"
#include "vcl/StrCipher.h"

using projdoc_test::TPDGasCompForm;
using projdoc_test::TPDTestLibrary;

namespace {

// The next pass phrase dialog gets Text typed (into both boxes in setting
// mode) and OK pressed.
void TypePassPhrase(const std::string& Text) {
  zol::QueueModalAction([Text](TCustomForm* Form) {
    auto* dlg = dynamic_cast<TProjectPassphraseDialogForm*>(Form);
    ASSERT_NE(dlg, nullptr);
    dlg->boxPassphrase->SetText(Text);
    if (dlg->boxConfirmPassphrase->Visible()) dlg->boxConfirmPassphrase->SetText(Text);
    zol::ClickControl(dlg->OKbtn);
  });
}

class CipherProjectTest : public ::testing::Test {
protected:
  TSettingsStoreHolder stores;
  // Before the windows, so that they close their output databases before
  // the folder holding them is removed.
  zol::test::TempDir dir;
  TPDTestLibrary library;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  zol::test::DialogScope dialogs;

  void SetUp() override {
    zol::ClearModalActions();
    StoreDefaultPassPhrase("");
  }
  void TearDown() override { zol::ClearModalActions(); }

  TModelform* Open(const std::string& File) { return main->OpenProject(File, false, false); }
  // The sample project saved enciphered under the pass phrase to Name.
  std::string SaveEnciphered(const std::string& Name, const std::string& PassPhrase) {
    WriteFileBytes(dir.File(Name), ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")));
    TModelform* m = Open(dir.File(Name));
    EXPECT_NE(m, nullptr);
    m->ProjectOptions->EncryptOnSaveCheckFld->SetChecked(true);
    m->ProjectOptions->ProjectNameStringFld->SetText("Prüfstand – 試験");
    m->WriteProjectOptionsToXML();
    TypePassPhrase(PassPhrase);
    EXPECT_TRUE(m->SaveProject(false));
    delete m;
    return dir.File(Name);
  }
};

} // namespace

TEST(ProjectKeyChainTest, StoredPassPhrasesGiveTheDigestOfThePassPhrase) {
  EXPECT_EQ(MasterPassPhrase().size(), 1581u);
  EXPECT_EQ(MasterKey(), SHA256HexStr(MasterPassPhrase()));
  for (const std::string p : {"", "secret", "Geheimnis ß€", "密码"}) {
    SCOPED_TRACE(p);
    const std::string stored = StoredPassPhrase(p);
    EXPECT_EQ(DecryptStr(stored, MasterKey()), p);
    EXPECT_EQ(ProjectKey(stored), SHA256HexStr(p));
  }
  // The document's own bytes go in, whatever they hold; text of older files
  // that is no UTF-8 reads as Windows-1252.
  const std::string key = SHA256HexStr("k");
  const std::string text = "<?xml version=\"1.0\"?><P>Prüf – 試験</P>";
  EXPECT_EQ(DecryptProjectText(EncryptProjectText(text, key), key), text);
  EXPECT_EQ(DecryptProjectText(EncryptProjectText("<?xml?><P>\xFC</P>", key), key),
            "<?xml?><P>ü</P>");
}

TEST_F(CipherProjectTest, AnEncipheredSaveOpensWithItsPassPhraseOnly) {
  const std::string file = SaveEnciphered("Secret.mxl", "open sesame");
  TXmlDocument doc;
  doc.LoadFromFile(file);
  TXmlNode root = doc.Root();
  EXPECT_EQ(root.Name(), "Project");
  EXPECT_EQ(root.AttributeByName("ID"), "encrypted");
  std::vector<std::string> names;
  for (TXmlNode c : root.Children())
    names.push_back(c.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"WriteDateTime", "ZOLversion", "EncryptedProject"}));
  const std::string bytes = ReadFileBytes(file);
  EXPECT_NE(bytes.find("\r\n  <ZOLversion>"), std::string::npos);
  // Nothing of the plain document shows: a component name as it stands in
  // a plain file (quotes and angle brackets never occur in the Base64 cipher
  // text, so a short name cannot turn up there by chance) and the base
  // configuration.
  ASSERT_NE(ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")).find("\"Fan\""),
            std::string::npos);
  EXPECT_EQ(bytes.find("\"Fan\""), std::string::npos);
  EXPECT_EQ(bytes.find("<BaseCfg"), std::string::npos);

  // A wrong pass phrase: the message, no window, the file untouched.
  zol::ClearDialogLog();
  TypePassPhrase("open simsim");
  EXPECT_EQ(Open(file), nullptr);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Decryption failed!\r\n\r\nPassword might be incorrect."});
  EXPECT_EQ(ReadFileBytes(file), bytes);
  // Cancel: no window, no message.
  zol::ClearDialogLog();
  zol::QueueDialogAnswer(mrCancel);
  EXPECT_EQ(Open(file), nullptr);
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  EXPECT_EQ(zol::DialogLog().back().Text, "Enter passphrase to decrypt project file");

  TypePassPhrase("open sesame");
  TModelform* m = Open(file);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->XmlTree()->FocusedNode->Element.AttributeByName("ID"), "Cruise");
  EXPECT_EQ(m->ProjectOptions->ProjectNameStringFld->Text(), "Prüfstand – 試験");
  EXPECT_TRUE(m->ProjectOptions->EncryptOnSaveCheckFld->Checked());
  EXPECT_DOUBLE_EQ(
      static_cast<double>(dynamic_cast<TPDGasCompForm*>(m->FindZOLcompform("Fan"))->Eta->Value()),
      0.8);
  // The document in memory stays plain.
  EXPECT_TRUE(BaseCfgXmlNode(m->ProjectXmlDoc.Root()));
}

TEST_F(CipherProjectTest, AnEncipheredProjectNestedTooDeepIsRefusedOnceDeciphered) {
  WriteFileBytes(dir.File("deep.mxl"), ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")));
  TModelform* m = Open(dir.File("deep.mxl"));
  ASSERT_NE(m, nullptr);
  TXmlNode n = BaseCfgXmlNode(m->ProjectXmlDoc.Root());
  for (int i = 0; i < MaxCfgNesting; ++i) {
    n = n.NodeNew("Config");
    n.SetAttribute("ID", "C" + IntToStr(i));
  }
  m->ProjectOptions->EncryptOnSaveCheckFld->SetChecked(true);
  m->WriteProjectOptionsToXML();
  TypePassPhrase("deep");
  ASSERT_TRUE(m->SaveProject(false));
  delete m;
  ASSERT_EQ(ReadFileBytes(dir.File("deep.mxl")).find("<Config"), std::string::npos);

  zol::ClearDialogLog();
  TypePassPhrase("deep");
  EXPECT_EQ(Open(dir.File("deep.mxl")), nullptr);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Configurations and cases are nested deeper than 64 "
                                     "levels:\r\nthe project cannot be opened"});
}

TEST_F(CipherProjectTest, CancellingThePassPhraseAbortsTheSave) {
  WriteFileBytes(dir.File("P.xml"), ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")));
  TModelform* m = Open(dir.File("P.xml"));
  ASSERT_NE(m, nullptr);
  std::vector<std::string> session;
  m->OnSessionFileLine = [&](const std::string& Line) { session.push_back(Line); };
  m->ProjectOptions->EncryptOnSaveCheckFld->SetChecked(true);
  EXPECT_FALSE(m->SaveProject(false)); // the dialog's headless answer: Cancel
  EXPECT_FALSE(FileExists(dir.File("P.mxl")));
  EXPECT_EQ(session.back(), "Saving project aborted " + dir.File("P.xml"));
}

TEST_F(CipherProjectTest, TheDefaultPassPhraseIsUsedAfterConfirmation) {
  StoreDefaultPassPhrase(StoredPassPhrase("house key"));
  WriteFileBytes(dir.File("D.mxl"), ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")));
  TModelform* m = Open(dir.File("D.mxl"));
  ASSERT_NE(m, nullptr);
  const std::string plain = ReadFileBytes(dir.File("D.mxl"));
  m->ProjectOptions->EncryptOnSaveCheckFld->SetChecked(true);
  m->ProjectOptions->UseDefPassCheckFld->SetChecked(true);
  zol::QueueDialogAnswer(mrAbort);
  EXPECT_FALSE(m->SaveProject(false));
  EXPECT_EQ(ReadFileBytes(dir.File("D.mxl")), plain);
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "Project will be saved encrypted\r\nusing the default specified "
            "password!\r\n\r\nContinue?");
  EXPECT_TRUE(m->SaveProject(false)); // headless: OK
  TypePassPhrase("house key");
  EXPECT_NE(Open(dir.File("D.mxl")), nullptr);
}

TEST_F(CipherProjectTest, ThePassPhraseDialogEnablesOkOnMatchingBoxes) {
  TProjectPassphraseDialogForm dlg(nullptr);
  dlg.Show();
  EXPECT_TRUE(dlg.boxConfirmPassphrase->Visible());
  EXPECT_FALSE(dlg.OKbtn->Enabled());
  const struct {
    const char *pass, *confirm;
    bool ok;
  } steps[] = {{"", "", false},
               {"abc", "ab", false},
               {"abc", "abc", true},
               {"abcd", "abc", false},
               {"abcd", "abcd", true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.pass) + "/" + s.confirm);
    dlg.boxPassphrase->SetText(s.pass);
    dlg.boxConfirmPassphrase->SetText(s.confirm);
    EXPECT_EQ(dlg.OKbtn->Enabled(), s.ok);
  }
  dlg.Hide();

  // Entering mode: one box, OK at once (an empty pass phrase is one too).
  TProjectPassphraseDialogForm enter(nullptr);
  enter.SetEnteringMode();
  zol::QueueModalAction([](TCustomForm* Form) {
    auto* d = dynamic_cast<TProjectPassphraseDialogForm*>(Form);
    EXPECT_FALSE(d->boxConfirmPassphrase->Visible());
    EXPECT_FALSE(d->ReEnterPWDLabel->Visible());
    EXPECT_TRUE(d->OKbtn->Enabled());
  });
  EXPECT_EQ(enter.ShowModal(), mrOk);
  EXPECT_EQ(DecryptStr(enter.EncPassWord, MasterKey()), "");
}

TEST_F(CipherProjectTest, TheDefaultPassPhraseIsSetAndUnsetInTheProjectOptions) {
  TProjectOptions opts(nullptr);
  opts.EncryptOnSaveCheckFld->SetChecked(true);
  opts.UseDefPassCheckFld->SetChecked(true);
  opts.InitializeControlStates();
  EXPECT_TRUE(opts.UseDefPassCheckFld->Enabled());
  EXPECT_TRUE(opts.SetPassBtn->Enabled());
  EXPECT_EQ(opts.PassSetLabel->Caption(), "No password set!");
  TypePassPhrase("typed");
  opts.SetPassBtnClick(opts.SetPassBtn);
  EXPECT_EQ(DecryptStr(StoredDefaultPassPhrase(), MasterKey()), "typed");
  EXPECT_EQ(opts.PassSetLabel->Caption(), "Password set!");

  opts.UnSetPassBtnClick(opts.UnSetPassBtn);
  EXPECT_EQ(StoredDefaultPassPhrase(), "");
  EXPECT_FALSE(opts.UseDefPassCheckFld->Checked());
  EXPECT_EQ(opts.PassSetLabel->Caption(), "No password set!");
  EXPECT_FALSE(opts.SetPassBtn->Enabled());
  opts.EncryptOnSaveCheckFld->SetChecked(false);
  opts.InitializeControlStates();
  EXPECT_FALSE(opts.UseDefPassCheckFld->Enabled());
}

TEST_F(CipherProjectTest, AnEncipheredProjectIsCheckedOnceDeciphered) {
  // A small file whose plain text asks for more components than any
  // configuration may have.
  std::string plain = "<?xml version=\"1.0\"?><Project><BaseCfg><Components>";
  for (size_t i = 0; i <= MaxComponentsPerCfg; ++i)
    plain += "<TZOLcomp ID=\"C" + std::to_string(i) + "\" CompType=\"ctNoLink\"/>";
  plain += "</Components></BaseCfg></Project>";
  const std::string file = dir.File("many.mxl");
  WriteFileBytes(file, EncipheredProjectFileText(plain, ProjectKey(StoredPassPhrase("p")),
                                                 "2026-12-12T10:00:00.000Z", "12.0.0.0"));
  zol::ClearDialogLog();
  TypePassPhrase("p");
  const int owned = main->ComponentCount();
  EXPECT_EQ(Open(file), nullptr);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Cannot open \"" + file +
                                     "\": the base configuration asks for more than " +
                                     std::to_string(MaxComponentsPerCfg) + " components."});
  EXPECT_EQ(main->ComponentCount(), owned);
}

TEST(ProjectOptionsTest, SecurityMarkingAndDefaults) {
  TProjectOptions opts(nullptr);
  EXPECT_TRUE(opts.ShowNodeIndexCheckFld->Checked());
  EXPECT_TRUE(opts.AutoCfgSaveCheckFld->Checked());
  EXPECT_TRUE(opts.ConfirmPropChangesCheckFld->Checked());
  EXPECT_FALSE(opts.EncryptOnSaveCheckFld->Checked());
  EXPECT_FALSE(opts.AlwaysCaseNameCheckFld->Checked());
  const struct {
    const char *classif, *caveat, *codeword, *marking;
  } cases[] = {
      {"", "EYES ONLY", "BLUE", ""},
      {"   ", "EYES ONLY", "", ""},
      {"<None>", "EYES ONLY", "BLUE", ""},
      {"SECRET <None>", "X", "", ""},
      {"SECRET", "", "BLUE", "SECRET BLUE"},
      {"SECRET", "EYES ONLY", "", "SECRET EYES ONLY"},
      {"SECRET", "EYES ONLY", "BLUE", "SECRET EYES ONLY BLUE"},
      {" CONFIDENTIAL", "  ", " X ", " CONFIDENTIAL  X "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marking);
    opts.SecClassifComboBoxFld->SetText(c.classif);
    opts.SecCaveatComboBoxFld->SetText(c.caveat);
    opts.SecCodewordComboBoxFld->SetText(c.codeword);
    EXPECT_EQ(opts.SecurityMarkingString(), c.marking);
  }
  opts.ClearMarkingsBtnClick(opts.ClearMarkingsBtn);
  EXPECT_EQ(opts.SecurityMarkingString(), "");
  EXPECT_EQ(opts.SecCodewordComboBoxFld->Text(), "");
}

// What a user can press in a model window's project options, as a table:
// each button is found by its caption on the tab that holds it and pressed,
// one effect each; the dialog is shown to offer nothing else but help
// (README: no help files).
TEST_F(CipherProjectTest, EveryButtonOfTheProjectOptionsIsFoundByItsCaptionAndPressed) {
  using zol::test::TCaptionFinder;
  WriteFileBytes(dir.File("p.mxl"), ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")));
  std::unique_ptr<TModelform> m(Open(dir.File("p.mxl")));
  ASSERT_NE(m, nullptr);
  TProjectOptions* o = m->ProjectOptions;
  const struct {
    const char* Query;
    std::function<void()> Before, Check;
  } rows[] = {
      {"PageControl > AdvancedTab > &Set",
       [&] {
         o->PageControl->SetActivePage(o->AdvancedTab);
         o->EncryptOnSaveCheckFld->SetChecked(true);
         o->UseDefPassCheckFld->SetChecked(true);
         o->InitializeControlStates();
         TypePassPhrase("typed");
       },
       [&] {
         EXPECT_EQ(DecryptStr(StoredDefaultPassPhrase(), MasterKey()), "typed");
         EXPECT_EQ(o->PassSetLabel->Caption(), "Password set!");
       }},
      {"PageControl > AdvancedTab > &UnSet", nullptr,
       [&] {
         EXPECT_EQ(StoredDefaultPassPhrase(), "");
         EXPECT_FALSE(o->UseDefPassCheckFld->Checked());
       }},
      {"PageControl > SecurityTab > Clear",
       [&] {
         o->PageControl->SetActivePage(o->SecurityTab);
         o->SecClassifComboBoxFld->SetText("SECRET");
       },
       [&] { EXPECT_EQ(o->SecurityMarkingString(), ""); }},
      {"BottomButtonsPanel > Revert To Default",
       [&] {
         o->PageControl->SetActivePage(o->GeneralTab);
         o->ShowNodeIndexCheckFld->SetChecked(false);
         o->AdvancedCheckFld->SetChecked(true);
       },
       [&] {
         EXPECT_TRUE(o->ShowNodeIndexCheckFld->Checked());
         EXPECT_TRUE(o->AdvancedCheckFld->Checked()); // another tab
       }},
      {"BottomButtonsPanel > Revert All", nullptr,
       [&] { EXPECT_FALSE(o->AdvancedCheckFld->Checked()); }},
  };
  zol::QueueModalAction([&](TCustomForm*) {
    TCaptionFinder finder(o);
    EXPECT_TRUE(zol::test::EveryPathNamed(
        finder.ButtonsAndItemsOnEveryPage(),
        {"PageControl > AdvancedTab > &Set", "PageControl > AdvancedTab > &UnSet",
         "PageControl > SecurityTab > Clear", "BottomButtonsPanel > Revert To Default",
         "BottomButtonsPanel > Revert All", "BottomButtonsPanel > OK",
         "BottomButtonsPanel > Cancel", "BottomButtonsPanel > &Help"}));
    for (const auto& r : rows) {
      SCOPED_TRACE(r.Query);
      if (r.Before) r.Before();
      ASSERT_TRUE(finder.Fire(r.Query));
      r.Check();
    }
    // OK shows the security marking in the window's caption.
    o->SecClassifComboBoxFld->SetText("SECRET");
    ASSERT_TRUE(finder.Fire("OK"));
  });
  EXPECT_EQ(o->ShowModal(), mrOk);
  EXPECT_NE(m->Caption().find("SECRET"), std::string::npos) << m->Caption();
  // Cancel brings back what the dialog opened with (a marking field's
  // snapshot is its item index, so a check field shows it).
  zol::QueueModalAction([&](TCustomForm*) {
    o->ShowNodeIndexCheckFld->SetChecked(false);
    ASSERT_TRUE(TCaptionFinder(o).Fire("Cancel"));
  });
  EXPECT_EQ(o->ShowModal(), mrCancel);
  EXPECT_TRUE(o->ShowNodeIndexCheckFld->Checked());
}
