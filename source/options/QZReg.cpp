/*
 * Stores typed settings under one application key, which is opened from Software downwards when an
 * operation needs it and closed when the operation ends. Reads that take a default share one
 * template that turns failures into that default and may retry in the machine's hive; writes share
 * another that creates the key path. On top of these sit a text list of the values, an INI export
 * and import built on that list, and the move from an earlier application name, which chains the
 * two. The global stores live as long as their holder.
 */
#include "source/options/QZReg.h"

#include <unistd.h>

#include <cstring>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "vcl/QZUTIL32.h"

TQZRegistry* Reg = nullptr;
TQZRegistry* Reg_local_machine = nullptr;

ZOL_REGISTER_CLASS(TQZRegistry, TComponent)

TQZRegistry::TQZRegistry(TComponent* AOwner)
    : TComponent(AOwner), FRegistry(std::make_unique<TRegistry>()) {}

TQZRegistry::~TQZRegistry() = default;

TRegistryHive TQZRegistry::AppRootKey() const {
  return FRegistry->RootKey() == rhCurrentUser ? rhCurrentUser : rhLocalMachine;
}

void TQZRegistry::SetAppRootKey(TRegistryHive value) {
  FRegistry->SetRootKey(value);
}

// ---- the application key ----------------------------------------------------------

bool TQZRegistry::OpenAppKey(bool ForWriting) {
  // Each step opens a key relative to the one before, so the walk has to start with none open.
  // When a step fails, the levels reached so far may stay open; closing is left to the caller, on
  // failure as well as on success.
  FRegistry->CloseKey();
  auto step = [&](const std::string& key) {
    return ForWriting ? FRegistry->OpenKey(key, true) : FRegistry->OpenKeyReadOnly(key);
  };
  if (!step("Software") || !step(FCompany)) return false;
  if (!FApplicName.empty() && !step(FApplicName)) return false;
  if (!FVersion.empty() && !step(FVersion)) return false;
  return true;
}

// Gives the path below Software as one string, for the hive file calls that start from there. MRQ,
// ZOL and 12 give MRQ\ZOL\12; an empty version gives MRQ\ZOL, without a trailing separator.
std::string TQZRegistry::AppSubKey() const {
  std::string key;
  for (const std::string* part : {&FCompany, &FApplicName, &FVersion}) {
    if (part->empty()) continue;
    if (!key.empty()) key += '\\';
    key += *part;
  }
  return key;
}

namespace {
// Closes the accessor's key when a store operation ends, however it ends.
struct KeyCloser {
  TRegistry& r;
  // Also closes a key left half way down by a failed OpenAppKey. VersionExists and the hive file
  // methods open Software without closing first, so they depend on the previous operation having
  // ended this way.
  ~KeyCloser() { r.CloseKey(); }
};
} // namespace

// ---- reading --------------------------------------------------------------------

template <typename T, typename F>
T TQZRegistry::ReadValue(const std::string& Name, T DefResult, F read) {
  // The retry below switches the accessor to the machine's hive; without putting the old one back,
  // later writes of this store would go there too.
  const TRegistryHive saved = FRegistry->RootKey();
  T result = DefResult;
  try {
    if (OpenAppKey(false) && FRegistry->ValueExists(Name)) {
      result = read(*FRegistry);
    } else if (FRevertHKCUtoHKLMifnotfound && FRegistry->RootKey() == rhCurrentUser) {
      // Reached when the key or the value is missing in the user's hive, not when reading it
      // throws: a value of another type there gives the default without a look at the machine's
      // hive.
      FRegistry->CloseKey();
      FRegistry->SetRootKey(rhLocalMachine);
      if (OpenAppKey(false) && FRegistry->ValueExists(Name)) result = read(*FRegistry);
    }
  } catch (const std::exception&) {
    result = DefResult; // a value of another type, an unreadable hive, ...
  }
  FRegistry->CloseKey();
  FRegistry->SetRootKey(saved);
  return result;
}

bool TQZRegistry::ReadBool(const std::string& Name, bool DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadBool(Name); });
}

int32_t TQZRegistry::ReadInteger(const std::string& Name, int32_t DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadInteger(Name); });
}

double TQZRegistry::ReadFloat(const std::string& Name, double DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadFloat(Name); });
}

std::string TQZRegistry::ReadString(const std::string& Name, const std::string& DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadString(Name); });
}

double TQZRegistry::ReadCurrency(const std::string& Name, double DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadCurrency(Name); });
}

TDateTime TQZRegistry::ReadDate(const std::string& Name, TDateTime DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadDate(Name); });
}

TDateTime TQZRegistry::ReadTime(const std::string& Name, TDateTime DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadTime(Name); });
}

TDateTime TQZRegistry::ReadDateTime(const std::string& Name, TDateTime DefResult) {
  return ReadValue(Name, DefResult, [&](TRegistry& r) { return r.ReadDateTime(Name); });
}

// Does not go through ReadValue, so it looks in the current hive only, whatever the revert
// setting.
int TQZRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int BufSize) {
  KeyCloser closer{*FRegistry};
  try {
    if (OpenAppKey(false)) return FRegistry->ReadBinaryData(Name, Buffer, BufSize);
  } catch (const std::exception&) {
  }
  return 0;
}

// ---- writing --------------------------------------------------------------------

template <typename F> void TQZRegistry::WriteValue(const std::string& Name, F write) {
  if (Name.empty()) return; // never the key's unnamed value
  KeyCloser closer{*FRegistry};
  if (OpenAppKey(true)) write(*FRegistry);
}

void TQZRegistry::WriteBool(const std::string& Name, bool Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteBool(Name, Value); });
}

void TQZRegistry::WriteInteger(const std::string& Name, int32_t Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteInteger(Name, Value); });
}

void TQZRegistry::WriteFloat(const std::string& Name, double Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteFloat(Name, Value); });
}

void TQZRegistry::WriteString(const std::string& Name, const std::string& Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteString(Name, Value); });
}

void TQZRegistry::WriteCurrency(const std::string& Name, double Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteCurrency(Name, Value); });
}

void TQZRegistry::WriteDate(const std::string& Name, TDateTime Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteDate(Name, Value); });
}

void TQZRegistry::WriteTime(const std::string& Name, TDateTime Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteTime(Name, Value); });
}

void TQZRegistry::WriteDateTime(const std::string& Name, TDateTime Value) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteDateTime(Name, Value); });
}

void TQZRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize) {
  WriteValue(Name, [&](TRegistry& r) { r.WriteBinaryData(Name, Buffer, BufSize); });
}

// ---- values -----------------------------------------------------------------------

bool TQZRegistry::ValueExists(const std::string& Name) {
  KeyCloser closer{*FRegistry};
  // Looks in the current hive only, so it can return false for a name that a read with a default
  // still finds through the retry.
  return OpenAppKey(false) && FRegistry->ValueExists(Name);
}

bool TQZRegistry::DeleteValue(const std::string& Name) {
  KeyCloser closer{*FRegistry};
  return OpenAppKey(true) && FRegistry->DeleteValue(Name);
}

void TQZRegistry::RenameValue(const std::string& OldName, const std::string& NewName) {
  if (NewName.empty()) return;
  KeyCloser closer{*FRegistry};
  if (OpenAppKey(true)) FRegistry->RenameValue(OldName, NewName);
}

namespace {
// The text of one value in the value list.
std::string ValueText(TRegistry& r, const std::string& name, TRegDataType type) {
  switch (type) {
  case rdString:
  case rdExpandString:
    return r.ReadString(name);
  case rdInteger:
    return IntToStr(r.ReadInteger(name));
  case rdBinary: {
    std::vector<uint8_t> bytes = r.ReadBinary(name);
    if (bytes.size() < 8) return ""; // too short to hold a number
    double d;
    // Binary data is taken as the raw bytes of a double. Copying them avoids reading through a
    // pointer that may not be aligned for one; bytes past the eighth are ignored.
    std::memcpy(&d, bytes.data(), 8);
    return FloatToStr(d);
  }
  default:
    return "";
  }
}
} // namespace

bool TQZRegistry::GetValueList(TStringList& AValueList) {
  std::vector<std::string> names;
  {
    KeyCloser closer{*FRegistry};
    if (!OpenAppKey(false)) return false;
    names = FRegistry->GetValueNames();
  }
  // Cleared only once the key has opened, so a false result leaves the caller's list as it was.
  AValueList.Clear();
  for (const auto& name : names) {
    KeyCloser closer{*FRegistry};
    TRegDataType type = rdUnknown;
    std::string text;
    if (OpenAppKey(false)) {
      type = FRegistry->GetDataType(name);
      try {
        text = ValueText(*FRegistry, name, type);
      } catch (const std::exception&) {
        text.clear(); // stored data that does not read as its type
      }
    }
    AValueList.Add(name + " [" + RegDataTypeName(type) + "] =" + text);
  }
  return true;
}

// ---- INI export and import ------------------------------------------------------------

bool TQZRegistry::WriteRegValuesToIniFile(const std::string& ASection, TIniFile& AnIniFile) {
  TStringList list;
  if (!GetValueList(list)) return false;
  list.Sort();
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& entry = list[i];
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    // An integer N holding 5 is listed as "N [rdInteger] =5" and splits here into the key "N
    // [rdInteger] " and the value "5". The type stays in the key because the import chooses the
    // write method by it.
    std::string key = entry.substr(0, eq);
    std::string value = entry.substr(eq + 1);
    // A line break would split the entry into lines that read back as other
    // values, and a name starting with "=" leaves no key before it; such
    // values cannot travel through this format.
    if (key.find_first_of("\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos || Trim(key).empty())
      continue;
    AnIniFile.WriteString(ASection, key, value);
  }
  return true;
}

namespace {
// A number written by the value list, whatever its decimal separator.
bool ReadNumberText(const std::string& text, double& value) {
  // The text is tried as it stands first, and only if that fails with its separator replaced.
  if (TryStrToFloat(text, value)) return true;
  return TryStrToFloat(FixDecimalSeparatorStr(text), value);
}
} // namespace

void TQZRegistry::ReadRegValuesFromIniFile(const std::string& ASection, TIniFile& AnIniFile,
                                           const TStringList* ExcludeList, bool OverWriteExisting) {
  if (!AnIniFile.SectionExists(ASection)) return;
  for (const std::string& line : AnIniFile.ReadSectionValues(ASection)) {
    size_t eq = line.find('=');
    // Blanks ahead of the key are indentation, not part of the name; a key
    // that starts with its type (" [rdString] ", as an unnamed value exports)
    // has no name.
    std::string key = TrimLeft(line.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    std::string name = key.starts_with('[') ? "" : Trim(key.substr(0, key.find(' ')));
    if (name.empty()) continue; // never the key's unnamed value
    // Checked against the store for each entry, so when a section repeats a name, the first entry
    // that gets stored wins.
    if (!OverWriteExisting && ValueExists(name)) continue;
    if (ExcludeList && ExcludeList->IndexOf(name) >= 0) continue;
    std::string typeName;
    size_t open = key.find('[');
    if (open != std::string::npos) {
      size_t close = key.find(']', open + 1);
      if (close != std::string::npos) typeName = key.substr(open + 1, close - open - 1);
    }
    // Entries of types other than these three are passed over without a message.
    switch (RegDataTypeFromName(typeName)) {
    case rdString:
      WriteString(name, value);
      break;
    case rdInteger:
      WriteInteger(name, StrToIntDef(value, 0));
      break;
    case rdBinary: {
      double d = 0;
      // A text that is no number is skipped, not stored as some other number.
      if (ReadNumberText(value, d)) WriteFloat(name, d);
      break;
    }
    default:
      break;
    }
  }
}

// ---- versions and moving ------------------------------------------------------------

bool TQZRegistry::VersionExists(const std::string& AVersion) {
  if (AVersion.empty()) return false;
  KeyCloser closer{*FRegistry};
  // Walks down by hand because OpenAppKey would also step into FVersion, while AVersion is looked
  // for one level above that.
  if (!FRegistry->OpenKeyReadOnly("Software") || !FRegistry->OpenKeyReadOnly(FCompany))
    return false;
  if (!FApplicName.empty() && !FRegistry->OpenKeyReadOnly(FApplicName)) return false;
  return FRegistry->KeyExists(AVersion);
}

// Exports the old name's values to a temporary INI file and imports them under the new name.
// Export and import work on whatever key FApplicName and FVersion select, so both fields are
// changed along the way. Past the first check FApplicName ends as Appname whatever the result, and
// FVersion gets its old value back.
bool TQZRegistry::MoveAppName(const std::string& Appname, const std::string& OldAppName,
                              bool /*DeleteAfter*/) {
  if (FApplicName.empty() || OldAppName.empty()) return false;
  const std::string savedVersion = FVersion;
  // Named after the process, and cleared first, so that a file left by an
  // interrupted earlier move is never imported.
  const std::string iniName =
      zol::TempFolder() + "ZOLMoveSettings" + std::to_string(::getpid()) + ".ini";
  DeleteFile(iniName);
  bool result = false;
  try {
    FApplicName = OldAppName;
    std::string found;
    // Highest version first, stopping at the first hit: with 10.0 and 9.0 present, 10.0 is taken
    // and 9.0 is left alone. With none present the version stays empty, and the values directly
    // under the old application key are exported.
    for (const char* v : {"10.1", "10.0", "9.0"})
      if (VersionExists(v)) {
        found = v;
        break;
      }
    FVersion = found;
    TIniFile ini(iniName);
    if (WriteRegValuesToIniFile("SettingsHKCU", ini)) {
      // The values are imported twice, under the version they came from and under the one in use,
      // say 10.0 and 12. Both calls pass false for overwriting, so values already present are
      // kept.
      FApplicName = Appname;
      FVersion = found;
      ReadRegValuesFromIniFile("SettingsHKCU", ini, nullptr, false);
      FVersion = savedVersion;
      ReadRegValuesFromIniFile("SettingsHKCU", ini, nullptr, false);
      result = true;
    }
  } catch (...) {
    FApplicName = Appname;
    FVersion = savedVersion;
    DeleteFile(iniName);
    throw;
  }
  FApplicName = Appname;
  FVersion = savedVersion;
  DeleteFile(iniName);
  return result;
}

// ---- hive files ---------------------------------------------------------------------

bool TQZRegistry::SaveAppKeyToFile(const std::string& AFile, const std::string& FailMsg) {
  KeyCloser closer{*FRegistry};
  if (!FRegistry->OpenKeyReadOnly("Software")) return false;
  bool ok = FRegistry->SaveKey(AppSubKey(), AFile);
  // Only a failed save shows the message; when Software does not open, the method returns false
  // without it.
  if (!ok && !FailMsg.empty()) MessageDlg(FailMsg, mtWarning, {mbOK}, 0);
  return ok;
}

bool TQZRegistry::LoadAppKeyFromFile(const std::string& AFile, const std::string& FailMsg) {
  KeyCloser closer{*FRegistry};
  if (!FRegistry->OpenKey("Software", false)) return false;
  bool ok = FRegistry->RestoreKey(AppSubKey(), AFile);
  if (!ok && !FailMsg.empty()) MessageDlg(FailMsg, mtWarning, {mbOK}, 0);
  return ok;
}

// ---- the system stores ----------------------------------------------------------------

namespace {
TQZRegistry* MakeStore(TComponent* owner, const char* name, TRegistryHive hive) {
  auto* r = new TQZRegistry(owner);
  r->SetName(name);
  r->SetAppRootKey(hive);
  r->SetCompany("MRQ");
  r->SetApplicName("ZOL");
  r->SetVersion("12");
  // Each system store answers from its own hive alone; with the retry on, Reg would mix machine
  // values into the user's settings.
  r->SetRevertHKCUtoHKLMifnotfound(false);
  return r;
}
} // namespace

TSettingsStoreHolder::TSettingsStoreHolder(TComponent* AOwner) : TComponent(AOwner) {
  Reg = MakeStore(this, "Reg", rhCurrentUser);
  Reg_local_machine = MakeStore(this, "Reg_local_machine", rhLocalMachine);
}

TSettingsStoreHolder::~TSettingsStoreHolder() {
  // This body runs before the TComponent destructor frees the owned stores, so Owner can still be
  // asked. The owner test keeps an older holder from clearing globals that a newer one has set
  // since.
  if (Reg && Reg->Owner() == this) Reg = nullptr;
  if (Reg_local_machine && Reg_local_machine->Owner() == this) Reg_local_machine = nullptr;
}
