// The output store's project database: one database file beside the project
// file (the project's name with ".fdb"), one table per case of the project,
// one row per calculated operating point or curve break. The store creates
// the file and its schema, keeps the case tables in shape, writes the fields
// of a row and defines the case query over one or several case tables that
// the output table and the graphs show.
//
// Names of tables and columns always go into statements as quoted
// identifiers, values as parameters. An output name longer than the
// database's identifier limit (31 bytes) gets no column: it is reported once
// per name and run and is never counted as a missing column.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "platform/StringList.h"

struct TOutputParameter;

// Kinds of case-table rows (column POINTTYPE): 0 to 2 are data rows, the
// others break rows; ptCaseBreak only appears in a multi-case query.
enum TPointType : int {
  ptDesignPoint = 0,
  ptOffDesign = 1,
  ptTransient = 2,
  ptBreak = 3,
  ptAutoBreak = 4,
  ptGroup = 5,
  ptCaseBreak = 6
};

class TOutputOptions;
class TCalcColumnRowEvaluator;

class TOutputDataModule {
public:
  TOutputDataModule();
  ~TOutputDataModule();
  TOutputDataModule(const TOutputDataModule&) = delete;
  TOutputDataModule& operator=(const TOutputDataModule&) = delete;

  // The number of fixed columns of a case table (ID, CASENAME, POINTTYPE,
  // POINTTIME, COMMENT, IDCURVE, IDGROUP), which come first.
  static constexpr int qryFixedFieldCount = 7;
  // The formats a case table may have used before its next layout change
  // makes it anew, rows and all (the engine allows 255 formats per table).
  static constexpr int MaxTableChanges = 200;
  // The longest time the rows of a run wait for their commit.
  static constexpr double MaxRowBatchSeconds = 2.0;

  TDBConnection ZOL_FDConnection;
  TDBScripts ZOL_FDScripts;
  TDBQuery qryCase;
  TDBQuery FocusedCaseTableFieldNamesFDquery;
  TDBQuery CaseTableFieldsFDquery;
  TDBMemTable CaseFDMemTable;
  TDBMemTable HelpFDMemTable;
  std::string PrimaryOutputTableName;
  TStringList FieldsNotFound;

  // The views of the case query as the window above gives them: the table
  // (with UpdateTablesCaptionsAndFormats its columns and captions rebuilt
  // too) and its graph. Nothing happens without them.
  std::function<void(bool UpdateTablesCaptionsAndFormats)> OnShowTable;
  std::function<void(bool Warn)> OnShowGraph;
  void ShowTable(bool UpdateTablesCaptionsAndFormats) {
    if (OnShowTable) OnShowTable(UpdateTablesCaptionsAndFormats);
  }
  void ShowGraph(bool Warn) {
    if (OnShowGraph) OnShowGraph(Warn);
  }

  // The case tables of the current query as the model lists them; GetNCurves
  // sums over these. Unset, the tables of the last DefineOutputQuery serve.
  std::function<std::vector<std::string>()> CaseTableNamesForSQL;
  // Where warnings go (the model's error log); unset, to a warning dialog.
  std::function<void(const std::string& Msg)> OnLogWarning;
  // A host that answers for the database itself (one whose run fails when
  // its output cannot be written): every failure to open, make, copy or
  // write the database goes to it, with the reason, in place of the warning
  // that the calculation goes on without case tables.
  std::function<void(const std::string& Reason)> OnDatabaseFailure;
  // Passes Reason to OnDatabaseFailure; false when none is set (the caller
  // then warns as it would).
  bool HostTakesFailure(const std::string& Reason) const {
    if (!OnDatabaseFailure) return false;
    OnDatabaseFailure(Reason);
    return true;
  }

  // Opens the project's database, creating it with its schema when the file
  // is missing. A database that cannot be opened or created is reported
  // (warning dialog, saying that the run goes on without table output) and
  // gives False; it never throws.
  bool OpenOrCreateProjectDbase(const std::string& ProjectFileName);
  // Whether what is written is flushed to the disk at each commit of a
  // run's rows and after each layout change (see the rows of a run in
  // zolodmod.cpp); false for a temporary database that no one keeps.
  bool Durable = true;
  void CloseDatabase();
  bool Connected() const { return ZOL_FDConnection.Connected(); }
  // The message of the last failure to open the database, "" after success.
  const std::string& DatabaseMessage() const { return FDatabaseMessage; }
  // Its reason alone (the engine's, or that another run has the file open).
  const std::string& DatabaseFailureReason() const { return FDatabaseReason; }
  // Save-as: closes the connection, copies the database to the new project's
  // ".fdb" path (replacing a file there) and opens it. Every other store of
  // the process that has either file open lets go of it during the copy,
  // which is flushed to the disk before it takes the target's name. False
  // with a message when that fails; a missing old database only gives a new
  // one.
  bool CopyProjectDbase(const std::string& NewProjectFileName);

  bool ZOLtableExists(const std::string& ATableName);
  // A new case table with its output columns (the names that can have one),
  // made in one statement; nothing happens when it exists.
  void CreateCaseTable(const std::string& aTableName,
                       const std::vector<std::string>& Outputs = std::vector<std::string>());
  void DeleteTable(const std::string& aTableName);
  // Drops every user table whose upper-cased name is not in the list;
  // returns how many; 0 when not connected.
  int DeleteUnusedTables(const std::vector<std::string>& aTableNamesList);
  // Drops the unused tables and brings the listed ones to the current layout
  // (CASENAME as second column).
  void Clean_And_UpdateDBase(const std::vector<std::string>& DBaseTableList);
  bool EmptyFDTable(const std::string& aTablename);
  // Copies every row (IDs, break rows, curve and group numbers) into a table
  // of the new name, created with the same columns when missing. Nothing
  // happens when the old table does not exist.
  void CopyOutputTable(const std::string& OldTableName, const std::string& NewTableName);

  // Output columns (DOUBLE PRECISION). A name over the identifier limit gets
  // no column: False, reported once per name and run.
  bool AddOutputColumn(const std::string& aTableName, const std::string& aColumnName);
  void DropOutputColumn(const std::string& aTableName, const std::string& aColumnName);
  // Adds the columns of the names that the table lacks; with DropUnused also
  // drops the output columns that no name asks for any more; one layout
  // change for all of them (a table near its formats limit is rebuilt with
  // them instead).
  void DefineCaseTableColumns(const std::string& aTableName, const std::vector<std::string>& Names,
                              bool DropUnused);
  // The output columns of a table (every column after the fixed ones).
  std::vector<std::string> OutputColumnsOf(const std::string& aTableName);

  // MODCOUNT: the number of formats the table has used (0 when it does not
  // exist).
  int TableChangesCount(const std::string& aTableName);
  // The table has used MaxTableChanges formats or more.
  bool NearFormatLimit(const std::string& aTableName);
  // Rebuilds a case table with its rows and its output columns (or those of
  // NewOutputs: the values of dropped ones go), which resets the count of
  // its formats. A failure leaves the table and its rows as they were.
  void RebuildCaseTable(const std::string& aTableName,
                        const std::vector<std::string>* NewOutputs = nullptr);
  // Rebuilds the table when it is near its formats limit and has output
  // columns; True when it did.
  bool RebuildCaseTableIfNeeded(const std::string& aTableName);

  // Defines qryCase over the listed tables, the first one being the focused
  // case's (created when missing); further tables that do not exist are left
  // out. With NewAddedCase and an existing first table, the user is asked
  // whether to empty it; headless answer: keep. False when not connected.
  // A first table that is made gets the Outputs' columns.
  bool DefineOutputQuery(const std::vector<std::string>& SelectedTablenamesList, bool NewAddedCase,
                         const std::vector<std::string>& Outputs = std::vector<std::string>());
  // Opens qryCase as defined, with the labels and formats of its fixed
  // fields; new records are written into the first table.
  void OpenCaseQuery();

  // Calculated columns: float fields that the case query computes for every
  // row from that row's stored values (internally calculated fields, never
  // written), one per named definition of CalcColOptions' grid. A field of
  // that name that the query has already is kept unchanged. The label is the
  // name and the unit on a second line; an open query is opened again to
  // show the field. False for a name over 40 characters.
  bool AddCalcField(const std::string& CalcFieldName, const std::string& CommentUnitStr,
                    const std::string& FormatStr);
  // Forgets the calculated columns (they go at the query's next opening).
  void ClearCalcFields();
  // The definitions the calculated columns are computed from; unset, they
  // stay NULL.
  TOutputOptions* CalcColOptions = nullptr;
  // Computes the calculated columns of the query's current row: each from
  // the definition of its name; NULL when there is none, an input is NULL or
  // evaluation fails.
  void qryCaseCalcFields(TDataSet& DataSet);

  // Tags the fields of the open case query for the graphs' legend and
  // carpet lists: 1 the fixed fields, 41 numeric fields constant along every
  // curve (legend candidates), 43 those constant over the whole table, 42
  // those that change along the curves and repeat the first curve's values
  // in the later ones (carpet candidates), 0 any other. Acrcy is the
  // model's iteration accuracy; rows whose comment holds "Invalid" take no
  // part. Nothing happens while the query is closed.
  void TagLegend_and_Carpet_Fields(double Acrcy);

  // The number of curves over the tables of the current query.
  int GetNCurves();
  // The curves of one table (0 for an empty or missing table).
  int GetNCurvesOfTable(const std::string& aTableName);

  // Row writing: InitTableWrite, append to the dataset, the fixed fields,
  // WriteToFloatField for POINTTIME and every output, Post.
  void InitTableWrite();
  void WriteToFloatField(TDataSet& T, const std::string& Fname, double Fvalue,
                         const std::string& AFormat);
  // As WriteToFloatField for each of Count outputs from First (name, value,
  // format), the outputs of a row. NamesMark is their array's
  // (TOutputParameterArray::NamesMark): while it, T's fields and the fields
  // that WriteToFloatField set earlier in the row stay, each output goes
  // into the field found for its place at the row before, neither its name
  // nor its format compared again (a field that the row sets twice has its
  // format compared still). 0 vouches for nothing.
  void WriteOutputs(TDataSet& T, const TOutputParameter* First, size_t Count, uint64_t NamesMark);
  // A text field, cut to the width of its column.
  static void WriteTextField(TDataSet& T, const std::string& Fname, const std::string& Text);
  // Posts qryCase's new record as a row of the current run: the run's rows
  // share one transaction, committed by CommitRows, before any layout
  // change, when the database is closed, or by the next row once the
  // transaction is MaxRowBatchSeconds old.
  void PostRow();
  // Commits the run's rows; throws EDatabaseError when they could not be
  // (they are then gone).
  void CommitRows();
  // Closes the case query.
  void CloseCaseQuery();
  // The point type and comment of the last row of the case query's own
  // table; false when it has none.
  bool LastRowOfPrimaryTable(int64_t& PointType, std::string& Comment);
  // Why the database refused something, in words for a user.
  static std::string FailureReason(const std::exception& E);

  // The text shown for a POINTTYPE value ("" for NULL and unknown values).
  static std::string PointTypeText(const TField& F);
  static std::string PointTypeText(int Value);

  // A new run: names over the identifier limit are reported again.
  void ResetNameWarnings() { FWarnedNames.clear(); }

private:
  void WarnOnce(const std::string& Name);
  // To the model's log when it listens, else a warning dialog.
  void Warn(const std::string& Msg);
  // Opens the connection's database again after a copy closed it.
  void Reopen();
  // The script that creates a case table with these output columns.
  std::string CaseTableScript(const std::string& aTableName,
                              const std::vector<std::string>& Outputs);
  // FOutputColumnType, asked of the database when not known yet.
  const std::string& OutputColumnType();
  // The names that get a column, once each, in their order: no fixed
  // field, none over the identifier limit (reported once).
  std::vector<std::string> ColumnsFor(const std::vector<std::string>& Names);
  // The run's rows are in a transaction of their own (see PostRow).
  // The fields of WriteOutputs' places, while T's fields, the names and the
  // fields set before them stay (FPlacesMark 0: none known).
  struct TOutputPlace {
    TField* Field;    // nullptr: no field of that name (or not a number)
    bool CheckFormat; // another writer of the row sets the field too
  };
  const TDataSet* FPlacesOf = nullptr;
  uint64_t FPlacesVersion = 0, FPlacesMark = 0;
  std::vector<TOutputPlace> FPlaces;
  std::vector<const TField*> FPlacesAfter; // FRowFloatFields when they were found
  // The fields that WriteToFloatField set since InitTableWrite.
  std::vector<const TField*> FRowFloatFields;
  // The type that output columns are made with in the open database.
  std::string FOutputColumnType = "DOUBLE PRECISION";
  bool FRowBatch = false;
  std::chrono::steady_clock::time_point FRowBatchSince;
  // Flushes the file to the disk when the database is Durable.
  void SyncIfDurable();
  // A change of the database beside a run's rows (a table's layout, its
  // rows emptied): the rows written so far are committed first, and the
  // change is flushed on its own.
  void ChangeDatabase(const std::function<void()>& Change);
  // Labels and formats of the calculated columns, by upper-cased name.
  std::map<std::string, std::pair<std::string, std::string>> FCalcFieldProps;
  std::unique_ptr<TCalcColumnRowEvaluator> FRowEvaluator;
  std::vector<std::string> FQueryTables;
  std::set<std::string> FWarnedNames;
  std::string FDatabaseMessage, FDatabaseReason;
  // The template that the open database is a fresh copy of, until the
  // database has its first table ("" for any other database).
  std::string FFreshCopyOf;
  // Runs Step; on a fresh copy of the template, a Step that fails has the
  // template made again and the database replaced with its copy, and runs
  // once more (a second failure names the template).
  void UntilTheFirstTable(const std::function<void()>& Step);
  // The template removed and made anew by the engine, and the open database
  // (a copy of the old one that holds nothing else) replaced with it.
  void ReplaceWithNewTemplate(const std::string& Template);
  // Whether the open database is one that this store made and put in place
  // and that holds no table yet: its first table is made in a new file that
  // then takes its place (MakeFirstTableInANewFile).
  bool FNewAndEmpty = false;
  // A new database whose place holds a placeholder until its first table is
  // made: the place, and the descriptor of the placeholder, whose lock
  // keeps other runs' engines out of it as an attachment would. The
  // connection is meanwhile on a copy of the template of its own beside the
  // place (its stand-in), which takes the place when its first table is
  // made there (MakeFirstTableInANewFile): the stand-in spares the run the
  // attachment to a second copy. Empty, and -1, for any other database.
  std::string FStandInFor;
  int FPlaceholderLock = -1;
  // The new database at Path made as a placeholder and a stand-in (see
  // FStandInFor); False, with the connection closed and nothing left, when
  // the placeholder cannot be had (the caller then makes the database
  // another way) or another process put a file at Path first (Taken).
  bool OpenStandIn(const std::string& Path, const std::string& Template, bool& Copied, bool& Taken);
  // The stand-in in its place at once, as it is (a whole empty database),
  // for whatever is written to it other than its first table.
  void PlaceStandIn();
  // The stand-in let go (closed and removed) and the placeholder left in
  // its place, unlocked: the connection closed, its name that of the place.
  void DropStandIn();
  // The placeholder's lock let go, and the stand-in's place forgotten.
  void ReleasePlaceholder();
  // The database's path: the place of a stand-in, else the connection's.
  const std::string& DatabasePath() const {
    return FStandInFor.empty() ? ZOL_FDConnection.Database : FStandInFor;
  }
  // Another store of this process that has Path's stand-in places it, so
  // that Path can be opened here.
  void PlaceStandInsFor(const std::string& Path);
  // The case table that Script makes, made in a new database beside the
  // open one, flushed, and then renamed over it: the engine's commit of a
  // new table is not one that a process killed in its middle leaves whole,
  // so a file with a name holds the table whole or not at all. Made from the
  // template as the database itself is (made again when its copy cannot
  // take the table). False, with nothing changed, when the open database is
  // not new and empty, is not Durable (no one keeps it), or another store of
  // the process has it open, or when the new file cannot be made.
  bool MakeFirstTableInANewFile(const std::string& Script);
  // Records a failure to open or copy the database: its message, its
  // reason, and the warning or the host's report.
  void OpenFailed(const std::string& Message, const std::string& Reason);
  // OpenFailed for the database at Path that cannot be opened.
  void CannotOpen(const std::string& Path, const std::string& Reason);
};
