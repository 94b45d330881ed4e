// The database access layer: connections, transactions, parameterised
// queries, named scripts with macro substitution and in-memory tables, over
// the Firebird 3 client library with its embedded engine. A database is a
// plain file path; no server process takes part.
//
// Values always travel as parameters and names as quoted identifiers
// (QuotedIdent): no statement is pasted together from user text. Outside an
// explicit transaction every statement runs in a transaction of its own that
// is committed at once, so whatever a call reported written is on disk.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <unordered_map>
#include <vector>

#include "platform/Exceptions.h"

ZOL_DECLARE_EXCEPTION(EDatabaseError, Exception)

// One value of a field or parameter: NULL, an integer, a double or UTF-8 text.
using TDBValue = std::variant<std::monostate, int64_t, double, std::string>;
inline bool DBValueIsNull(const TDBValue& v) {
  return std::holds_alternative<std::monostate>(v);
}
using TDBParams = std::vector<TDBValue>;

// Firebird's limit on the length of a name, in bytes.
constexpr size_t DBMaxIdentifierBytes = 31;

// A name as a quoted identifier ("..." with inner quotes doubled): the name
// is kept exactly, case included. Throws EDatabaseError for an empty name or
// one over the identifier limit.
std::string QuotedIdent(const std::string& Name);
// Text as a string literal ('...' with inner quotes doubled).
std::string QuotedLiteral(const std::string& Text);

enum TFieldType { ftUnknown, ftSmallint, ftInteger, ftLargeint, ftSingle, ftFloat, ftString };

// Where a field's value comes from: read from the rows (fkData), or computed
// by the dataset's OnCalcFields handler for every row it holds
// (fkCalculated, fkInternalCalc). Computed fields are never written back.
enum TFieldKind { fkData, fkCalculated, fkInternalCalc };

class TDataSet;

// One column of a dataset; its value is that of the dataset's current record.
class TField {
public:
  TField(TDataSet* ADataSet, int AIndex, std::string AName, TFieldType AType, int ASize)
      : FieldName(std::move(AName)), DataType(AType), Size(ASize), DataSet(ADataSet),
        Index(AIndex) {}

  std::string FieldName;
  TFieldType DataType;
  int Size;                  // characters of a text field, 0 for numbers
  std::string DisplayFormat; // float format of a numeric field
  std::string DisplayLabel;
  // A mark that owners give a field to sort fields into kinds (the output
  // store tags the case query's fields for the graphs); 0 unless set.
  int Tag = 0;
  TFieldKind FieldKind = fkData;

  bool IsNumeric() const { return DataType != ftString && DataType != ftUnknown; }
  bool IsNull() const;
  const TDBValue& Value() const;
  double AsFloat() const;    // NaN when NULL
  int64_t AsInteger() const; // 0 when NULL
  std::string AsString() const;
  void SetValue(const TDBValue& V);
  // NaN and infinite values become NULL. A row's numbers are set a hundred
  // times per row: straight into the record being appended, without the
  // general path's copy of the value.
  [[gnu::always_inline]] inline void SetAsFloat(double V);
  void SetAsFloatElsewise(double V); // SetAsFloat's other cases
  void SetAsInteger(int64_t V) { SetValue(V); }
  void SetAsString(const std::string& V) { SetValue(V); }
  void Clear() { SetValue(TDBValue{}); }

  TDataSet* DataSet;
  int Index;
};

// dsCalcFields: OnCalcFields is giving the current row its computed values.
enum TDataSetState { dsInactive, dsBrowse, dsInsert, dsCalcFields };

// Rows held in memory with a cursor over them, and the appending of a record
// (Append, set fields, Post). The base class keeps posted records in memory;
// a query writes them into its table first.
class TDataSet {
public:
  TDataSet() = default;
  virtual ~TDataSet() = default;
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  TDataSetState State() const { return FState; }
  bool Active() const { return FState != dsInactive; }
  virtual void Close();

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  // Changes with every change of the fields (a field held stays valid while
  // it does not).
  uint64_t FieldsVersion() const { return FFieldsVersion; }
  TField& Fields(int i) { return *FFields.at(i); }
  const TField& Fields(int i) const { return *FFields.at(i); }
  // The field of that name regardless of case, or nullptr.
  TField* FindField(const std::string& Name) const;
  // As FindField; throws EDatabaseError when there is none.
  TField& FieldByName(const std::string& Name) const;

  int RecordCount() const { return static_cast<int>(FRows.size()); }
  int RecNo() const { return FCur; } // 0-based, -1 when empty
  bool Eof() const { return FEof; }
  void First();
  void Next();
  void Last();
  bool IsEmpty() const { return FRows.empty(); }

  // Starts a new record with every field NULL.
  void Append();
  // Stores the new record; it becomes the current one.
  void Post();
  void Cancel();

  // Every row of a dataset, its fields matched by name (others stay NULL).
  void AppendRowsOf(const TDataSet& Source);

  // Field values of a row, for readers that walk the rows themselves.
  const std::vector<TDBValue>& Row(int i) const { return FRows.at(i); }

  // Called by Append for the new record, to give fields their first values.
  std::function<void(TDataSet& DataSet)> OnNewRecord;

  // Computed float fields: defined once, they follow the data fields at
  // every opening (starting NULL) until cleared. Defining one on an open
  // dataset takes effect at its next opening.
  void DefineCalcField(const std::string& Name, TFieldKind Kind = fkInternalCalc);
  void ClearCalcFields() { FCalcFieldDefs.clear(); }
  bool HasCalcFieldDef(const std::string& Name) const;
  // Gives the current row its computed values (the fields accept values
  // then); called for every row when the rows are loaded and for a record
  // once it is posted. What it throws is the caller's.
  std::function<void(TDataSet& DataSet)> OnCalcFields;
  // Computes every row again (e.g. after the definitions changed).
  void RecalcFields();

  // Controls that show the dataset stay still while a reader walks its rows
  // (calls nest).
  void DisableControls() { ++FDisableCount; }
  void EnableControls() {
    if (FDisableCount > 0) --FDisableCount;
  }
  bool ControlsDisabled() const { return FDisableCount > 0; }

protected:
  friend class TField;
  void SetFields(std::vector<std::unique_ptr<TField>> Fields);
  void SetRows(std::vector<std::vector<TDBValue>> Rows);
  // Stores the record being inserted (only the fields that were set are
  // named in Assigned) and may complete it, e.g. with its key.
  virtual void DoPost(std::vector<TDBValue>& Buffer, const std::vector<bool>& Assigned);
  // Whether the rows before a record just posted stay (else it is the only
  // row left).
  virtual bool KeepsPostedRows() const { return true; }

  // Computes the computed fields of one row.
  void CalcRow(int Row);

  std::vector<std::unique_ptr<TField>> FFields;
  // Every change of FFields calls this: the index by name is made again when
  // next asked.
  void FieldsChanged() {
    FFieldIndex.clear();
    FFieldsVersion = NextFieldsVersion();
  }
  // Unique in the process: a dataset made where another one was does not
  // take up its versions.
  static uint64_t NextFieldsVersion();
  uint64_t FFieldsVersion = 0;
  // Whether a computed field is among the fields of version FCalcKnownOf.
  mutable bool FHasCalcFields = false;
  mutable uint64_t FCalcKnownOf = 0;
  std::vector<std::pair<std::string, TFieldKind>> FCalcFieldDefs;
  std::vector<std::vector<TDBValue>> FRows;
  std::vector<TDBValue> FBuffer; // the record being inserted
  std::vector<bool> FAssigned;
  TDataSetState FState = dsInactive;
  int FCur = -1;
  bool FEof = true;
  int FDisableCount = 0;

private:
  // Names compared as FindField compares them (ASCII letters regardless of
  // case), looked up without making a string.
  struct TNoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view S) const noexcept;
  };
  struct TNoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const noexcept;
  };
  // The first field of each name by position: a row of a case table sets a
  // few hundred fields by name, which a scan would make quadratic.
  mutable std::unordered_map<std::string, size_t, TNoCaseHash, TNoCaseEqual> FFieldIndex;
};

void TField::SetAsFloat(double V) {
  TDataSet& d = *DataSet;
  const size_t i = static_cast<size_t>(Index);
  // The usual case inline: a value into a field of the record being
  // appended that holds NULL or a number (nothing to destroy: the value is
  // made in place, where a variant's own emplace visits the alternative it
  // holds to destroy it).
  static_assert(std::is_trivially_destructible_v<std::variant_alternative_t<0, TDBValue>> &&
                std::is_trivially_destructible_v<std::variant_alternative_t<1, TDBValue>> &&
                std::is_trivially_destructible_v<std::variant_alternative_t<2, TDBValue>>);
  if (d.FState == dsInsert && i < d.FBuffer.size() && d.FBuffer[i].index() <= 2) {
    if (std::isfinite(V))
      ::new (static_cast<void*>(&d.FBuffer[i])) TDBValue(std::in_place_index<2>, V);
    else
      ::new (static_cast<void*>(&d.FBuffer[i])) TDBValue();
    d.FAssigned[i] = true;
  } else {
    SetAsFloatElsewise(V);
  }
}

// A table kept in memory only: define its fields, then append rows, or copy
// another dataset's fields and rows with CopyDataSet.
class TDBMemTable : public TDataSet {
public:
  void AddField(const std::string& Name, TFieldType Type, int Size = 0);
  void Open();
  // Takes over Source's fields and rows (the cursor goes to the first row).
  void CopyDataSet(const TDataSet& Source);
  void EmptyDataSet();
};

class TDBConnection;
struct TPreparedInsert;
struct TInsertColumns;

// A column of a dataset as the database describes it.
struct TDBColumn {
  std::string Name;
  TFieldType Type;
  int Size = 0; // characters of a text column
};

// A statement with positional parameters ("?"), in the order of Params. A
// SELECT is opened into memory (Open); anything else is executed (ExecSQL).
// With UpdateTableName set, Post inserts the new record into that table
// (only the fields that were set) and reads back its ID when it has one
// (or gives it one first: IdGenerator).
class TDBQuery : public TDataSet {
public:
  explicit TDBQuery(TDBConnection* AConnection = nullptr) : Connection(AConnection) {}

  TDBConnection* Connection;
  std::string SQL;
  TDBParams Params;
  std::string UpdateTableName;
  // The generator that gives a posted record without an ID its ID (IdStep
  // apart), in place of reading back the one its table gives it: the
  // connection takes the values ahead, so a row costs no statement of its
  // own.
  std::string IdGenerator;
  int64_t IdStep = 1;
  // Posted records may be written by a thread of the connection while the
  // caller goes on (in an explicit transaction, when no ID is read back): a
  // record that could not be written is then told by the connection's
  // ThrowWriteFailure or Commit, not by Post.
  bool PostInBackground = false;
  // Rows that nobody reads (a run that no view shows): the query opens with
  // its columns alone, without reading the rows its statement would give,
  // and keeps only the record it posted last, so that
  // neither what earlier runs stored nor what this one posts grows with the
  // table. Refresh reads no rows either.
  bool RowsUnread = false;

  void Open();
  void Refresh(); // opens again, keeping the position where it can
  int64_t ExecSQL();

protected:
  void DoPost(std::vector<TDBValue>& Buffer, const std::vector<bool>& Assigned) override;
  bool KeepsPostedRows() const override { return !RowsUnread; }

private:
  // The statement of the last record posted, made again only when another
  // set of fields is posted: the rows of a run set the same fields.
  struct TPostStatement {
    std::string Table, Sql;
    uint64_t FieldsVersion = 0;
    std::vector<bool> Fields; // posted, by position
    bool ReadsId = false;
    // What they were made from: the fields set, and whether the ID was given.
    std::vector<bool> Assigned;
    bool SetsId = false;
    // The ID field's position (-1: none) in the fields of version IdOf.
    int IdIndex = -1;
    uint64_t IdOf = 0;
    std::weak_ptr<TPreparedInsert> Kept;     // prepared, while the connection keeps it
    std::shared_ptr<TInsertColumns> Columns; // the table and the fields posted, in order
  } FPost;
  void Insert(std::vector<TDBValue>& Buffer, const std::vector<bool>& Assigned);
  void OpenOver(const std::vector<TDBColumn>& Columns, std::vector<std::vector<TDBValue>> Rows);
};

// One database file opened through the embedded engine.
class TDBConnection {
public:
  TDBConnection();
  ~TDBConnection();
  TDBConnection(const TDBConnection&) = delete;
  TDBConnection& operator=(const TDBConnection&) = delete;

  std::string Database; // path of the database file
  std::string UserName = "SYSDBA";

  // Creates an empty database file with the given page size and UTF8 as its
  // default character set. The file must not exist. With ForcedWrites the
  // engine writes every page through to the disk in an order that keeps the
  // file whole whatever moment the machine stops at; without, pages go to the
  // operating system's cache only (a process killed loses nothing that was
  // committed, a machine stopped may leave the file damaged): for files that
  // no one keeps.
  void CreateDatabase(int PageSize = 4096, bool ForcedWrites = true);
  void Open();
  void Close();
  bool Connected() const;
  // Opens the closed database as Open does, and collects its garbage (the
  // record versions that committed changes left behind) on the way: when no
  // other attachment of the process has the file, what the collection
  // changed is in the file when it returns. Otherwise the engine collects
  // them on a thread of its own whenever it gets to them, and writes them
  // out later still.
  void OpenSwept();
  // Takes Other's attachment, and its database's name, into this closed
  // connection; Other is left closed.
  void TakeOver(TDBConnection& Other);
  // Flushes what the engine has written to the database file to the disk
  // (fdatasync): the durability of a database made without forced writes,
  // bought where its owner needs it. Throws EDatabaseError when it fails.
  void Sync();

  // An explicit transaction: every statement until Commit or Rollback runs
  // in it. Closing the connection rolls an open one back.
  void StartTransaction();
  // Commits after the rows being written in the background; throws the
  // failure of one that was not written once the others are committed.
  void Commit();
  // Rows handed over and not yet written go with the rest.
  void Rollback();
  // Throws the oldest failure of a row written in the background since the
  // last one told, naming how many more there were; the others are told
  // with it.
  void ThrowWriteFailure();
  bool InTransaction() const;

  // The next value of a generator (a sequence), Step after the last one
  // given. The values are taken from the database ahead, in blocks; those
  // not given when the connection closes are skipped (a generator belongs to
  // no transaction), so the values given increase but are not contiguous.
  int64_t NextGeneratorValue(const std::string& Generator, int64_t Step);

  // Runs one statement that returns no rows; returns the rows it changed.
  int64_t ExecSQL(const std::string& SQL, const TDBParams& Params = {});
  // Runs one statement and returns its first field of its first row (NULL
  // when it returns no row).
  TDBValue ExecSQLScalar(const std::string& SQL, const TDBParams& Params = {});
  // Runs a script: statements ended by the terminator, which "SET TERM"
  // changes; each statement runs on its own unless a transaction is open.
  void ExecuteScript(const std::string& Script);
  // The names of the user tables (no system tables, no views), sorted.
  std::vector<std::string> GetTableNames();
  // The names of the columns of a table in their order.
  std::vector<std::string> GetFieldNames(const std::string& TableName);

  struct Impl;
  Impl& Internal() { return *FImpl; }

private:
  std::unique_ptr<Impl> FImpl;
  void TakeGeneratorBlock(const std::string& Generator, int64_t Step, int64_t Block);
};

// Splits a script into its statements (see TDBConnection::ExecuteScript).
std::vector<std::string> SplitScript(const std::string& Script);

// Texts of scripts kept by name; the caller replaces the macros.
class TDBScripts {
public:
  void Add(const std::string& Name, const std::string& Text) { FScripts[Name] = Text; }
  // Throws EDatabaseError for an unknown name.
  const std::string& Text(const std::string& Name) const;
  // Text with the first (or every) occurrence of Macro replaced by Value.
  static std::string ReplaceMacro(const std::string& Text, const std::string& Macro,
                                  const std::string& Value, bool All = true);

private:
  std::map<std::string, std::string> FScripts;
};

// Prepares the embedded engine's environment: a lock folder of this process's
// own (in a folder of this user's, where the folders of ended processes are
// removed) unless FIREBIRD_LOCK names one, which is then shared and checked
// before each connection for a lock that an ended process left held (the
// connection is refused with a message naming the folder instead of waiting
// for ever). Done once, before the first database is opened; child processes
// inherit the folder, and a process of this library among them makes its own.
void EnsureEmbeddedEngineEnvironment();

// Runs Start with every signal blocked in the calling thread, so that the
// threads it starts take none: the process's signals stay with the threads
// of the host that expect them. The calling thread's mask is put back after.
void WithSignalsBlocked(const std::function<void()>& Start);

// Stops the embedded engine if it was started in this process and removes the
// process's own lock folder. The engine refuses every connection afterwards,
// so only a process that is about to end calls it.
void ShutdownDatabaseEngineAtExit();
