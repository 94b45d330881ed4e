/*
 * Exercises the settings store through the hive files it shares with the plain registry accessor:
 * what a store writes is checked with a TRegistry or a second store, and awkward values are
 * planted with Raw. A store finds its key from hive, company, application name and version, so
 * another version gives a test a separate set of settings. The tests expect failures to come back
 * as a default or false without a dialog, except where a hive file is saved or loaded with a
 * warning text. Later tests carry settings through INI sections, over from older application names
 * and into the two global stores.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "source/options/QZReg.h"

namespace {

using Lines = std::vector<std::string>;

// The test main points both hives at a private folder; every test starts
// with both empty and a store configured as the system's user store
// (Software\MRQ\ZOL\12).
class SettingsStoreTest : public ::testing::Test {
protected:
  // Each hive's .corrupt companion goes as well, so nothing left by a test that damages its hive
  // reaches the next one.
  void SetUp() override {
    for (TRegistryHive hive : {rhCurrentUser, rhLocalMachine}) {
      std::string f = TRegistry::HiveFileName(hive);
      DeleteFile(f);
      DeleteFile(f + ".corrupt");
    }
    store_ = MakeStore(rhCurrentUser);
  }
  // Configures a store without writing anything: the application key still does not exist
  // afterwards, which several tests rely on. Another version gives a sibling key, such as
  // Software\MRQ\ZOL\13.
  static std::unique_ptr<TQZRegistry> MakeStore(TRegistryHive hive,
                                                const std::string& version = "12") {
    auto r = std::make_unique<TQZRegistry>();
    r->SetAppRootKey(hive);
    r->SetCompany("MRQ");
    r->SetApplicName("ZOL");
    r->SetVersion(version);
    return r;
  }
  // Writes a value of any type straight into a hive, bypassing the store.
  template <typename F> static void Raw(TRegistryHive hive, const std::string& key, F write) {
    // A failed assertion returns from this helper only, so the write is skipped but the calling
    // test runs on.
    TRegistry r(hive);
    ASSERT_TRUE(r.OpenKey(key, true));
    write(r);
  }

  zol::test::TempDir tmp_;
  zol::test::DialogScope dialogs_;
  std::unique_ptr<TQZRegistry> store_;
};

// Must agree with the company, application name and default version in MakeStore, or the raw
// accessor would look at a different key than the store.
const char* const kAppKey = "Software\\MRQ\\ZOL\\12";

TEST_F(SettingsStoreTest, ValuesRoundTripUnderTheApplicationKey) {
  TQZRegistry& s = *store_;
  const uint8_t blob[] = {1, 2, 3};
  s.WriteBool("B", true);
  s.WriteInteger("I", -7);
  // 0.1 has no exact binary form, so the exact comparison below requires the double to come back
  // bit for bit.
  s.WriteFloat("F", 0.1);
  s.WriteString("S", "C:\\Users\\me\\projects\\");
  s.WriteCurrency("C", 1.2345);
  s.WriteDate("D", 45000);
  s.WriteTime("T", 0.25);
  s.WriteDateTime("UpdateTimeStamp", 45000.5);
  s.WriteBinaryData("Bin", blob, sizeof blob);

  EXPECT_TRUE(s.ReadBool("B", false));
  EXPECT_EQ(s.ReadInteger("I", 0), -7);
  EXPECT_EQ(s.ReadFloat("F", 0), 0.1);
  EXPECT_EQ(s.ReadString("S", ""), "C:\\Users\\me\\projects\\");
  EXPECT_EQ(s.ReadCurrency("C", 0), 1.2345);
  EXPECT_EQ(s.ReadDate("D", 0), 45000);
  EXPECT_EQ(s.ReadTime("T", 0), 0.25);
  EXPECT_EQ(s.ReadDateTime("UpdateTimeStamp", 0), 45000.5);
  uint8_t back[3] = {};
  EXPECT_EQ(s.ReadBinaryData("Bin", back, sizeof back), 3);
  EXPECT_EQ(std::memcmp(back, blob, 3), 0);

  // Stored with the registry's types, where the platform accessor finds them.
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(kAppKey));
  // A Boolean is kept as an integer, and floats and dates as binary data, the 8 raw bytes of a
  // double.
  EXPECT_EQ(r.GetDataType("B"), rdInteger);
  EXPECT_EQ(r.GetDataType("S"), rdString);
  EXPECT_EQ(r.GetDataType("F"), rdBinary);
  EXPECT_EQ(r.GetDataSize("UpdateTimeStamp"), 8);
  EXPECT_FALSE(store_->Registry().KeyOpen()); // the store closed its key
}

TEST_F(SettingsStoreTest, ReadsReturnTheDefaultOnAnyFailure) {
  TQZRegistry& s = *store_;
  // No key at all yet.
  EXPECT_EQ(s.ReadString("UserName", "me"), "me");
  EXPECT_EQ(s.ReadInteger("CheckFrequency", -1), -1);
  EXPECT_FALSE(s.ValueExists("UserName"));

  const uint8_t four[4] = {0, 0, 0, 1};
  // These values are planted with types or sizes the reads below do not ask for, so each read must
  // notice the mismatch.
  Raw(rhCurrentUser, kAppKey, [&](TRegistry& r) {
    r.WriteInteger("Dword", 5);
    r.WriteString("Text", "5");
    r.WriteBinaryData("Four", four, 4);
    r.WriteFloat("Float", 2.5);
  });
  // The reads run while the array is initialised; the loop afterwards only reports. The binary
  // cases are lambdas called on the spot, which gives each its own buffer.
  struct Case {
    const char* what;
    bool ok;
  } cases[] = {
      {"string of a DWORD", s.ReadString("Dword", "def") == "def"},
      {"integer of a string", s.ReadInteger("Text", 42) == 42},
      {"Boolean of a string", s.ReadBool("Text", true) == true},
      {"float of an integer", s.ReadFloat("Dword", 1.5) == 1.5},
      {"float of 4 bytes", s.ReadFloat("Four", 1.5) == 1.5},
      {"date of a string", s.ReadDateTime("Text", 3) == 3},
      {"currency of an integer", s.ReadCurrency("Dword", 9) == 9},
      {"missing value", s.ReadBool("Nothing", true) == true},
      {"binary larger than the buffer",
       [&] {
         // Float occupies 8 bytes, so a 4-byte buffer gets a count of 0 rather than a partial
         // read.
         uint8_t b[4];
         return s.ReadBinaryData("Float", b, sizeof b) == 0;
       }()},
      {"binary of an integer",
       [&] {
         uint8_t b[8];
         return s.ReadBinaryData("Dword", b, sizeof b) == 0;
       }()},
      {"binary missing",
       [&] {
         uint8_t b[8];
         return s.ReadBinaryData("Nothing", b, sizeof b) == 0;
       }()},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(c.ok) << c.what;

  // A hive file that cannot be read gives the defaults too.
  WriteFileAtomically(TRegistry::HiveFileName(rhCurrentUser), "\x01garbage<");
  // Dword was 5 until the file was overwritten, so 8 can only be the default passed in. It also
  // shows that the store goes back to the file instead of serving a remembered value.
  EXPECT_EQ(s.ReadInteger("Dword", 8), 8);
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(SettingsStoreTest, TheMachineHiveIsConsultedOnlyWhenAsked) {
  Raw(rhLocalMachine, kAppKey, [](TRegistry& r) { r.WriteBool("StrictCaseControl", true); });
  TQZRegistry& s = *store_;
  EXPECT_FALSE(s.ReadBool("StrictCaseControl", false));
  // Until this flag is set, a value found only in the machine hive is ignored: the read above
  // gives false although true is stored there.
  s.SetRevertHKCUtoHKLMifnotfound(true);
  EXPECT_TRUE(s.ReadBool("StrictCaseControl", false));
  EXPECT_EQ(s.AppRootKey(), rhCurrentUser); // back in the user's hive after the read
  EXPECT_EQ(s.Registry().RootKey(), rhCurrentUser);
  // A user value wins; writes never go to the machine hive.
  s.WriteBool("StrictCaseControl", false);
  // The default is true and the machine hive also holds true, so false can only come from the
  // user's value.
  EXPECT_FALSE(s.ReadBool("StrictCaseControl", true));
  EXPECT_TRUE(MakeStore(rhLocalMachine)->ReadBool("StrictCaseControl", false));
}

TEST_F(SettingsStoreTest, WritesToAHiveWithoutWriteAccessAreLostSilently) {
  auto machine = MakeStore(rhLocalMachine);
  // Written while the hive is still writable, so that the file exists and there is a value whose
  // survival can be checked.
  machine->WriteBool("AlwaysConfirmUserID", true);
  const std::string f = TRegistry::HiveFileName(rhLocalMachine);
  const std::string before = ReadFileBytes(f);
  {
    // A user without write access to the machine's settings.
    zol::test::WriteProtectedFile protect(f);
    // Some accounts are not bound by file permissions; the writes would then succeed and the test
    // would prove nothing, so it is skipped.
    if (!protect.Binds()) GTEST_SKIP() << "file permissions cannot be made to bind here";
    // The write methods report nothing, so the loss shows only in the reads further down.
    machine->WriteBool("AlwaysConfirmUserID", false);
    machine->WriteString("New", "x");
    machine->RenameValue("AlwaysConfirmUserID", "Renamed");
    EXPECT_FALSE(machine->DeleteValue("AlwaysConfirmUserID"));
    EXPECT_FALSE(machine->LoadAppKeyFromFile(f, ""));
    EXPECT_TRUE(machine->ReadBool("AlwaysConfirmUserID", false));
    EXPECT_TRUE(machine->ValueExists("AlwaysConfirmUserID"));
    EXPECT_FALSE(machine->ValueExists("New"));
    TStringList list;
    ASSERT_TRUE(machine->GetValueList(list));
    EXPECT_EQ(list.ToVector(), Lines{"AlwaysConfirmUserID [rdInteger] =1"});
    EXPECT_FALSE(machine->Registry().KeyOpen());
  }
  EXPECT_EQ(ReadFileBytes(f), before);
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(SettingsStoreTest, AMachineHiveThatCannotBeWrittenLosesWritesWithoutAnError) {
  // The machine's folder lies below a plain file and so can never be made:
  // a hive that cannot be written, even where file permissions do not bind.
  struct MachineDir {
    std::string saved = std::getenv("ZOL_MACHINE_DIR");
    // Restoring in a destructor covers every way out of the test, so that later tests find the
    // machine hive in its private folder again.
    ~MachineDir() { setenv("ZOL_MACHINE_DIR", saved.c_str(), 1); }
  } restore;
  WriteFileBytes(tmp_.File("plain"), "x");
  setenv("ZOL_MACHINE_DIR", tmp_.File("plain/machine").c_str(), 1);
  auto machine = MakeStore(rhLocalMachine);
  machine->WriteBool("StrictCaseControl", true);
  machine->WriteString("Note", "x");
  EXPECT_FALSE(machine->ReadBool("StrictCaseControl", false));
  EXPECT_FALSE(machine->ValueExists("Note"));
  EXPECT_FALSE(machine->DeleteValue("Note"));
  TStringList list;
  EXPECT_FALSE(machine->GetValueList(list));
  EXPECT_FALSE(machine->SaveAppKeyToFile(tmp_.File("m.hive"), ""));
  EXPECT_FALSE(machine->Registry().KeyOpen());
  // The user's store is untouched by all this.
  store_->WriteBool("StrictCaseControl", true);
  EXPECT_TRUE(store_->ReadBool("StrictCaseControl", false));
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(SettingsStoreTest, EmptyValueNamesAreNeverWritten) {
  TQZRegistry& s = *store_;
  s.WriteString("", "unnamed");
  s.WriteInteger("", 1);
  s.WriteString("Named", "x");
  // Renaming to an empty name is refused, and the value keeps its old name instead of being lost.
  s.RenameValue("Named", "");
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(kAppKey));
  EXPECT_EQ(r.GetValueNames(), Lines{"Named"});
}

TEST_F(SettingsStoreTest, ValuesCanBeRenamedAndDeleted) {
  TQZRegistry& s = *store_;
  s.WriteString("Old", "v");
  s.RenameValue("Old", "New");
  EXPECT_FALSE(s.ValueExists("Old"));
  EXPECT_EQ(s.ReadString("New", ""), "v");
  // Value names ignore letter case, so "new" deletes New; the second attempt finds nothing and
  // returns false.
  EXPECT_TRUE(s.DeleteValue("new"));
  EXPECT_FALSE(s.DeleteValue("new"));
  EXPECT_FALSE(s.ValueExists("New"));
}

TEST_F(SettingsStoreTest, TheValueListNamesTypeAndText) {
  TStringList list;
  // Planted to show that a successful listing replaces what the list held rather than adding to
  // it.
  list.Add("stale entry");
  EXPECT_FALSE(store_->GetValueList(list)); // no key yet
  const uint8_t three[3] = {1, 2, 3};
  Raw(rhCurrentUser, kAppKey, [&](TRegistry& r) {
    r.WriteInteger("UseLastMdlPath", 1);
    r.WriteString("UserName", "Jane Doe");
    r.WriteExpandString("Path", "$HOME/x");
    r.WriteFloat("CM_ErrorRange", 0.5);
    r.WriteFloat("Big", 1.0 / 3.0);
    r.WriteBinaryData("Short", three, 3);
  });
  ASSERT_TRUE(store_->GetValueList(list));
  // Entries keep the order of writing. Floats are shown with 15 significant digits, so 1/3 becomes
  // 0.333333333333333; the expandable string stays unexpanded, and 3 bytes, which cannot form a
  // double, give an empty text.
  EXPECT_EQ(list.ToVector(),
            (Lines{"UseLastMdlPath [rdInteger] =1", "UserName [rdString] =Jane Doe",
                   "Path [rdExpandString] =$HOME/x", "CM_ErrorRange [rdBinary] =0.5",
                   "Big [rdBinary] =0.333333333333333", "Short [rdBinary] ="}));
}

TEST_F(SettingsStoreTest, SettingsTravelThroughAnIniSection) {
  TQZRegistry& s = *store_;
  s.WriteString("UserName", "Jane Doe");
  s.WriteInteger("UseLastMdlPath", 1);
  s.WriteFloat("CM_ErrorRange", 0.5);
  s.WriteString("Notes", "two\r\nlines");                 // cannot travel: left out
  s.WriteString("=odd", "no key before the first \"=\""); // nor can this

  std::string iniName = tmp_.File("settings.ini");
  {
    TIniFile ini(iniName);
    ASSERT_TRUE(s.WriteRegValuesToIniFile("Settings", ini));
  }
  // The type is part of the key, which lets an import restore each value as it was stored. Lines
  // come out sorted by name here, unlike the value list, which keeps the order of writing.
  EXPECT_EQ(ReadFileBytes(iniName), "[Settings]\r\n"
                                    "CM_ErrorRange [rdBinary] =0.5\r\n"
                                    "UseLastMdlPath [rdInteger] =1\r\n"
                                    "UserName [rdString] =Jane Doe\r\n");

  // Into an empty key: all three come back with their types.
  auto target = MakeStore(rhCurrentUser, "13");
  TIniFile ini(iniName);
  target->ReadRegValuesFromIniFile("Settings", ini, nullptr, false);
  EXPECT_EQ(target->ReadString("UserName", ""), "Jane Doe");
  EXPECT_EQ(target->ReadInteger("UseLastMdlPath", 0), 1);
  EXPECT_EQ(target->ReadFloat("CM_ErrorRange", 0), 0.5);
  EXPECT_FALSE(target->ValueExists("Notes"));

  // Present values are kept unless overwriting is asked for; excluded names
  // are never touched.
  target->WriteString("UserName", "changed");
  target->WriteInteger("UseLastMdlPath", 0);
  target->ReadRegValuesFromIniFile("Settings", ini, nullptr, false);
  EXPECT_EQ(target->ReadString("UserName", ""), "changed");
  TStringList exclude;
  // Excluded names match regardless of letter case: this entry protects UserName, which stays
  // "changed" even with overwriting on, while UseLastMdlPath goes from 0 back to the file's 1.
  exclude.Add("username");
  target->ReadRegValuesFromIniFile("Settings", ini, &exclude, true);
  EXPECT_EQ(target->ReadString("UserName", ""), "changed");
  EXPECT_EQ(target->ReadInteger("UseLastMdlPath", 0), 1);

  // An absent section or a store without its key gives nothing and no error.
  target->ReadRegValuesFromIniFile("Nothing", ini, nullptr, true);
  // No value was ever written under version 99, so there is no key to export, and the INI file is
  // not even created.
  auto none = MakeStore(rhCurrentUser, "99");
  TIniFile other(tmp_.File("other.ini"));
  EXPECT_FALSE(none->WriteRegValuesToIniFile("Settings", other));
  EXPECT_FALSE(FileExists(tmp_.File("other.ini")));
}

TEST_F(SettingsStoreTest, ImportReadsEachLineByItsType) {
  std::string iniName = tmp_.File("hand.ini");
  WriteFileBytes(iniName, "[S]\n"
                          "Comma [rdBinary] = 0,25\n"
                          "NotANumber [rdBinary] =abc\n"
                          "NotAnInteger [rdInteger] =abc\n"
                          "Padded [rdString] =  text  \n"
                          "   Indented [rdString] =kept\n"
                          "Expand [rdExpandString] =x\n"
                          "NoType =x\n"
                          " [rdString] =unnamed\n"
                          "Odd [rdUnknown] =x\n");
  TIniFile ini(iniName);
  store_->ReadRegValuesFromIniFile("S", ini, nullptr, true);
  TStringList list;
  ASSERT_TRUE(store_->GetValueList(list));
  // Four of the nine lines survive. A decimal comma is read as a point, so 0,25 becomes 0.25, and
  // blanks around names and texts are trimmed. A malformed float is dropped, while a malformed
  // integer is stored as 0. Lines with an expandable string, no type, no name or an unknown type
  // are ignored.
  EXPECT_EQ(list.ToVector(), (Lines{"Comma [rdBinary] =0.25", "NotAnInteger [rdInteger] =0",
                                    "Padded [rdString] =text", "Indented [rdString] =kept"}));
}

TEST_F(SettingsStoreTest, MoveAppNameTakesOverTheNewestOldVersion) {
  // A plain text comparison would take "9.0" for the newest, as it sorts after "10.0"; the version
  // numbers have to be compared as numbers.
  auto old10 = MakeStore(rhCurrentUser, "10.0");
  old10->SetApplicName("OldZOL");
  old10->WriteString("UserName", "from 10.0");
  old10->WriteInteger("UseLastMdlPath", 1);
  auto old9 = MakeStore(rhCurrentUser, "9.0");
  old9->SetApplicName("OldZOL");
  old9->WriteString("UserName", "from 9.0");

  TQZRegistry& s = *store_;
  s.WriteInteger("UseLastMdlPath", 0); // present values stay
  EXPECT_FALSE(s.MoveAppName("ZOL", "", false));
  ASSERT_TRUE(s.MoveAppName("ZOL", "OldZOL", true));
  EXPECT_EQ(s.ApplicName(), "ZOL");
  EXPECT_EQ(s.Version(), "12");
  EXPECT_EQ(s.ReadString("UserName", ""), "from 10.0");
  EXPECT_EQ(s.ReadInteger("UseLastMdlPath", -1), 0);
  // The old version's values also arrive below ZOL\10.0. There UseLastMdlPath is the old 1,
  // whereas version 12 kept the 0 it already had.
  auto new10 = MakeStore(rhCurrentUser, "10.0");
  EXPECT_EQ(new10->ReadString("UserName", ""), "from 10.0");
  EXPECT_EQ(new10->ReadInteger("UseLastMdlPath", -1), 1);
  EXPECT_TRUE(old10->ValueExists("UserName")); // the old settings stay
  EXPECT_TRUE(ListFiles(zol::TempFolder(), "ZOLMoveSettings*").empty());

  // Without an old version key the old application key itself is taken.
  TRegistry raw;
  ASSERT_TRUE(raw.OpenKey("Software\\MRQ\\Plain", true));
  raw.WriteString("DefProjFileExt", "xml");
  raw.CloseKey();
  ASSERT_TRUE(s.MoveAppName("ZOL", "Plain", false));
  EXPECT_EQ(s.ReadString("DefProjFileExt", ""), "xml");
  // Nothing to take over: False, and the store is as it was.
  EXPECT_FALSE(s.MoveAppName("ZOL", "NeverInstalled", false));
  // Reads and writes go by the store's version, so a search through old names must not leave it
  // changed.
  EXPECT_EQ(s.Version(), "12");
}

TEST_F(SettingsStoreTest, VersionExistsLooksBelowTheApplicationName) {
  TQZRegistry& s = *store_;
  EXPECT_FALSE(s.VersionExists("12"));
  s.WriteString("X", "y");
  EXPECT_TRUE(s.VersionExists("12"));
  EXPECT_FALSE(s.VersionExists("10.1"));
  // With no application name the lookup moves up one level, where the subkeys are application
  // names instead of versions.
  s.SetApplicName("");
  EXPECT_TRUE(s.VersionExists("ZOL")); // Software\MRQ has the subkey ZOL
}

TEST_F(SettingsStoreTest, HiveFilesSaveAndRestoreTheApplicationKey) {
  TQZRegistry& s = *store_;
  std::string file = tmp_.File("zol.hive");
  EXPECT_FALSE(s.SaveAppKeyToFile(file, "Saving failed")); // no Software key: no message
  EXPECT_TRUE(dialogs_.Log().empty());

  s.WriteString("UserName", "Jane");
  s.WriteFloat("CM_StateRange", 2);
  ASSERT_TRUE(s.SaveAppKeyToFile(file, "Saving failed"));
  s.WriteString("UserName", "changed");
  s.WriteString("Later", "gone after loading");
  // Loading replaces the whole key rather than merging into it: changed values go back, and Later,
  // added after saving, disappears.
  ASSERT_TRUE(s.LoadAppKeyFromFile(file, "Loading failed"));
  EXPECT_EQ(s.ReadString("UserName", ""), "Jane");
  EXPECT_EQ(s.ReadFloat("CM_StateRange", 0), 2);
  EXPECT_FALSE(s.ValueExists("Later"));

  // Failures show the given warning, or nothing when it is empty.
  std::string bad = tmp_.File("bad.hive");
  WriteFileBytes(bad, "not a hive");
  EXPECT_FALSE(s.LoadAppKeyFromFile(bad, ""));
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_FALSE(s.LoadAppKeyFromFile(bad, "Loading failed"));
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].Text, "Loading failed");
  EXPECT_EQ(dialogs_.Log()[0].Type, mtWarning);
  EXPECT_FALSE(s.SaveAppKeyToFile(tmp_.File("no/such/dir/x.hive"), "Saving failed"));
  EXPECT_EQ(zol::LastDialogText(), "Saving failed");
  EXPECT_EQ(s.ReadString("UserName", ""), "Jane");
}

TEST_F(SettingsStoreTest, TheHolderKeepsTheTwoSystemStores) {
  {
    // The holder sets the globals Reg and Reg_local_machine while it lives; leaving the block
    // destroys it, after which both must be null again.
    TSettingsStoreHolder holder;
    ASSERT_NE(Reg, nullptr);
    ASSERT_NE(Reg_local_machine, nullptr);
    EXPECT_EQ(Reg->Owner(), &holder);
    struct Case {
      TQZRegistry* store;
      TRegistryHive hive;
    } cases[] = {{Reg, rhCurrentUser}, {Reg_local_machine, rhLocalMachine}};
    for (const auto& c : cases) {
      EXPECT_EQ(c.store->AppRootKey(), c.hive);
      EXPECT_EQ(c.store->Company(), "MRQ");
      EXPECT_EQ(c.store->ApplicName(), "ZOL");
      EXPECT_EQ(c.store->Version(), "12");
      EXPECT_FALSE(c.store->RevertHKCUtoHKLMifnotfound());
    }
    Reg->WriteString("UserName", "u");
    Reg_local_machine->WriteBool("AlwaysConfirmUserID", true);
    TRegistry user, machine(rhLocalMachine);
    ASSERT_TRUE(user.OpenKeyReadOnly(kAppKey));
    ASSERT_TRUE(machine.OpenKeyReadOnly(kAppKey));
    EXPECT_EQ(user.GetValueNames(), Lines{"UserName"});
    EXPECT_EQ(machine.GetValueNames(), Lines{"AlwaysConfirmUserID"});
  }
  EXPECT_EQ(Reg, nullptr);
  EXPECT_EQ(Reg_local_machine, nullptr);

  // The class name is matched regardless of letter case. With a null owner the caller has to free
  // the component, hence the unique_ptr.
  std::unique_ptr<TComponent> byName(CreateByClassName("tqzregistry", nullptr));
  EXPECT_EQ(byName->ClassName(), "TQZRegistry");
}

} // namespace
