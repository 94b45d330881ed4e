// The settings store: persistent settings under one application key,
// Software\<Company>\<ApplicName>\<Version>, in the current user's or the
// machine's registry hive. Reads take a default and return it whenever the
// value cannot be read (missing key or value, another type, no access), so a
// caller never sees an error from a read. Writes create the key; when it
// cannot be opened (no write access to the hive) the write is lost silently,
// while a failure of the write itself raises ERegistryException.
//
// The system keeps two stores alive from start-up to shut-down: Reg, the
// user's settings, and Reg_local_machine, the few machine-wide values that
// override them. Both use Software\MRQ\ZOL\12.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"
#include "platform/StringList.h"

class TQZRegistry : public TComponent {
public:
  ZOL_CLASS(TQZRegistry)
  explicit TQZRegistry(TComponent* AOwner = nullptr);
  ~TQZRegistry() override;

  TRegistryHive AppRootKey() const;
  void SetAppRootKey(TRegistryHive value);
  const std::string& Company() const { return FCompany; }
  void SetCompany(const std::string& value) { FCompany = value; }
  // Skipped in the key path when empty.
  const std::string& ApplicName() const { return FApplicName; }
  void SetApplicName(const std::string& value) { FApplicName = value; }
  const std::string& Version() const { return FVersion; }
  void SetVersion(const std::string& value) { FVersion = value; }
  // A read in the user's hive that finds nothing retries in the machine's.
  bool RevertHKCUtoHKLMifnotfound() const { return FRevertHKCUtoHKLMifnotfound; }
  void SetRevertHKCUtoHKLMifnotfound(bool value) { FRevertHKCUtoHKLMifnotfound = value; }

  bool ReadBool(const std::string& Name, bool DefResult);
  int32_t ReadInteger(const std::string& Name, int32_t DefResult);
  double ReadFloat(const std::string& Name, double DefResult);
  std::string ReadString(const std::string& Name, const std::string& DefResult);
  double ReadCurrency(const std::string& Name, double DefResult);
  TDateTime ReadDate(const std::string& Name, TDateTime DefResult);
  TDateTime ReadTime(const std::string& Name, TDateTime DefResult);
  TDateTime ReadDateTime(const std::string& Name, TDateTime DefResult);
  // The bytes read, 0 on any failure (a value longer than BufSize included).
  int ReadBinaryData(const std::string& Name, void* Buffer, int BufSize);

  // Values with an empty name are never written.
  void WriteBool(const std::string& Name, bool Value);
  void WriteInteger(const std::string& Name, int32_t Value);
  void WriteFloat(const std::string& Name, double Value);
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteCurrency(const std::string& Name, double Value);
  void WriteDate(const std::string& Name, TDateTime Value);
  void WriteTime(const std::string& Name, TDateTime Value);
  void WriteDateTime(const std::string& Name, TDateTime Value);
  void WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize);

  bool ValueExists(const std::string& Name);
  bool DeleteValue(const std::string& Name);
  void RenameValue(const std::string& OldName, const std::string& NewName);

  // Fills the list with one entry per value: name, " [", the type name
  // ("rdString", "rdInteger", ...), "] =" and the value as text (binary values
  // as the double in their first 8 bytes). False when the key does not open.
  bool GetValueList(TStringList& AValueList);
  // Writes the sorted value list into one section of an INI file, each entry
  // as "name [type] " = text. Values whose text holds a line break, or whose
  // name starts with "=", are left out, as the format cannot carry them.
  bool WriteRegValuesToIniFile(const std::string& ASection, TIniFile& AnIniFile);
  // Reads values back from such a section: string, integer and binary
  // (double) entries; a value already stored is kept unless OverWriteExisting;
  // names in ExcludeList are skipped.
  void ReadRegValuesFromIniFile(const std::string& ASection, TIniFile& AnIniFile,
                                const TStringList* ExcludeList, bool OverWriteExisting);
  // Software\<Company>[\<ApplicName>] has a subkey AVersion.
  bool VersionExists(const std::string& AVersion);
  // Takes over the settings of an earlier application name without
  // overwriting any present ones. DeleteAfter has no effect.
  bool MoveAppName(const std::string& Appname, const std::string& OldAppName, bool DeleteAfter);
  // Copies the application key's tree to or from a hive file. On failure
  // FailMsg (when not empty) is shown as a warning.
  bool SaveAppKeyToFile(const std::string& AFile, const std::string& FailMsg);
  bool LoadAppKeyFromFile(const std::string& AFile, const std::string& FailMsg);

  // The platform accessor the store works through.
  TRegistry& Registry() { return *FRegistry; }

private:
  bool OpenAppKey(bool ForWriting);
  std::string AppSubKey() const; // <Company>\<ApplicName>\<Version>, empties skipped
  template <typename T, typename F> T ReadValue(const std::string& Name, T DefResult, F read);
  template <typename F> void WriteValue(const std::string& Name, F write);

  std::unique_ptr<TRegistry> FRegistry;
  std::string FCompany, FApplicName, FVersion;
  bool FRevertHKCUtoHKLMifnotfound = false;
};

// The holder of the two system stores, created at start-up before the
// environment options and freed at shut-down. It owns Reg and
// Reg_local_machine and keeps the two globals pointing at them while it lives.
class TSettingsStoreHolder : public TComponent {
public:
  ZOL_CLASS(TSettingsStoreHolder)
  explicit TSettingsStoreHolder(TComponent* AOwner = nullptr);
  ~TSettingsStoreHolder() override;
};

extern TQZRegistry* Reg;               // the user's settings
extern TQZRegistry* Reg_local_machine; // the machine-wide settings
