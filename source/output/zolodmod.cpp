// The output store's project database (see zolodmod.h).
#include "source/output/zolodmod.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/RawFiles.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/engine/OutputArray.h"
#include "source/output/CalcColumns.h"

namespace {

// The schema of a new database; the file itself, with its page size and
// character set, is created through the client interface.
const char* const CreateZOLdatabase = R"SQL(
CREATE SEQUENCE CASERECORD_ID_GEN;
CREATE DOMAIN OUTPUT_VALUE AS DOUBLE PRECISION;
SET TERM ^ ;
CREATE PROCEDURE ADD_COLUMN (TABLE_NAME VARCHAR(31), COL_NAME VARCHAR(31), DATA_TYPE VARCHAR(100))
AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS
                 WHERE RDB$RELATION_NAME = :TABLE_NAME AND RDB$FIELD_NAME = :COL_NAME)) THEN
    EXECUTE STATEMENT 'ALTER TABLE "' || REPLACE(:TABLE_NAME, '"', '""') || '" ADD "' ||
                      REPLACE(:COL_NAME, '"', '""') || '" ' || :DATA_TYPE;
END^
CREATE PROCEDURE ALTER_COLUMN (TABLE_NAME VARCHAR(31), COL_NAME VARCHAR(31), DATA_TYPE VARCHAR(100))
AS
BEGIN
  IF (EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS
             WHERE RDB$RELATION_NAME = :TABLE_NAME AND RDB$FIELD_NAME = :COL_NAME)) THEN
    EXECUTE STATEMENT 'ALTER TABLE "' || REPLACE(:TABLE_NAME, '"', '""') || '" ALTER "' ||
                      REPLACE(:COL_NAME, '"', '""') || '" TYPE ' || :DATA_TYPE;
END^
CREATE PROCEDURE DROP_COLUMN (TABLE_NAME VARCHAR(31), COL_NAME VARCHAR(31))
AS
BEGIN
  IF (EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS
             WHERE RDB$RELATION_NAME = :TABLE_NAME AND RDB$FIELD_NAME = :COL_NAME)) THEN
    EXECUTE STATEMENT 'ALTER TABLE "' || REPLACE(:TABLE_NAME, '"', '""') || '" DROP "' ||
                      REPLACE(:COL_NAME, '"', '""') || '"';
END^
SET TERM ; ^
)SQL";

// A case table; %COLUMNS% holds the fixed columns and any output columns.
const char* const CreateZOLtable = R"SQL(
CREATE TABLE %TABLENAME% (
%COLUMNS%,
  CONSTRAINT %PKNAME% PRIMARY KEY (ID));
SET TERM ^ ;
CREATE TRIGGER %TRIGGERNAME% FOR %TABLENAME% ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(CASERECORD_ID_GEN, 10);
END^
SET TERM ; ^
)SQL";

const char* const FixedColumns = R"SQL(  ID BIGINT NOT NULL,
  CASENAME VARCHAR(50),
  POINTTYPE SMALLINT NOT NULL,
  POINTTIME FLOAT,
  "COMMENT" VARCHAR(100),
  IDCURVE INTEGER,
  IDGROUP INTEGER)SQL";

const char* const SQLcase = "SELECT * FROM %TABLENAME%";

const char* const TableFieldnamesSQL = R"SQL(
SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_SOURCE, F.RDB$FIELD_LENGTH,
       F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_SUB_TYPE
FROM RDB$RELATION_FIELDS RF
JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL AND RF.RDB$RELATION_NAME = ?
ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION)SQL";

const char* const DropZOLtable = R"SQL(
EXECUTE BLOCK (TNAME VARCHAR(31) = ?)
AS
BEGIN
  IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TNAME)) THEN
    EXECUTE STATEMENT 'DROP TABLE "' || REPLACE(:TNAME, '"', '""') || '"';
END)SQL";

// Curves of a table, rows in ID order: one when it has rows; a break (type
// above 2) that follows a data row and is not the last row starts another;
// a break on the last row after another break takes back the one its
// predecessor started; a break on the first row counts for nothing.
const char* const GetNCurvesSQL = R"SQL(
EXECUTE BLOCK RETURNS (NCURVES INTEGER)
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE I INTEGER = 0;
DECLARE VARIABLE PT SMALLINT;
DECLARE VARIABLE PREVBREAK SMALLINT = 0;
BEGIN
  SELECT COUNT(*) FROM %TABLENAME% INTO :N;
  NCURVES = 0;
  IF (N > 0) THEN NCURVES = 1;
  FOR SELECT POINTTYPE FROM %TABLENAME% ORDER BY ID INTO :PT DO
  BEGIN
    I = I + 1;
    IF (PT > 2) THEN
    BEGIN
      IF (I > 1) THEN
      BEGIN
        IF (I < N AND PREVBREAK = 0) THEN NCURVES = NCURVES + 1;
        ELSE IF (I = N AND PREVBREAK = 1) THEN NCURVES = NCURVES - 1;
      END
      PREVBREAK = 1;
    END
    ELSE PREVBREAK = 0;
  END
  SUSPEND;
END)SQL";

// The formats a table has used: the engine keeps at most 255 per table and
// refuses the change after that ("too many versions").
const char* const TableChangesCountSQL =
    "SELECT COALESCE(RDB$FORMAT, 0) AS MODCOUNT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?";

const char* const FixedFieldNames[] = {"ID",      "CASENAME", "POINTTYPE", "POINTTIME",
                                       "COMMENT", "IDCURVE",  "IDGROUP"};

bool IsFixedField(const std::string& name) {
  for (const char* f : FixedFieldNames)
    if (SameText(name, f)) return true;
  return false;
}

// The output columns among a table's fields, in their order.
std::vector<std::string> OutputColumnsAmong(const std::vector<std::string>& Fields) {
  std::vector<std::string> r;
  for (const std::string& f : Fields)
    if (!IsFixedField(f)) r.push_back(f);
  return r;
}

// The name of the table that keeps a case table's rows while it is rebuilt.
std::string BackupTableName(const std::string& table) {
  return "ZB_" + table;
}

// The type of an output column: the schema's domain, which a table's columns
// share (a column of a type of its own is a domain of its own to the engine,
// which makes a table of a few hundred columns cost twice as much), or the
// type itself in a database made before the domain.
const char* const OutputValueDomain = "OUTPUT_VALUE";
const char* const OutputValueType = "DOUBLE PRECISION";

std::string OutputColumnsText(const std::vector<std::string>& cols, const std::string& type) {
  std::string s = FixedColumns;
  for (const std::string& c : cols)
    s += ",\n  " + QuotedIdent(c) + " " + type;
  return s;
}

// Names as a comma-separated list of quoted identifiers.
std::string QuotedList(const std::vector<std::string>& names) {
  std::string r;
  for (const std::string& n : names)
    r += (r.empty() ? "" : ", ") + QuotedIdent(n);
  return r;
}

// The first Count characters of UTF-8 text.
std::string Utf8Left(const std::string& s, size_t count) {
  size_t i = 0, n = 0;
  while (i < s.size() && n < count) {
    NextUtf8(s, i);
    ++n;
  }
  return s.substr(0, i);
}

// Every output store of the process, so that a database file being copied
// can be closed in all of them.
std::set<TOutputDataModule*>& Modules() {
  static std::set<TOutputDataModule*> modules;
  return modules;
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && ExpandFileName(a) == ExpandFileName(b);
}

// What a copy of a file took: its size, the hash of its bytes (started
// from the template record's seed) and the source's permissions.
struct TFileCopy {
  int64_t Size = 0;
  uint64_t Hash = zol::TemplateRecordHashSeed;
  mode_t Mode = 0;
};

// What a copy of a file to a new file came to: 0 when every byte arrived
// (flushed to the disk when Flush); the errno of what failed at the target
// (its making, a write, the flush: a full disk says ENOSPC); -1 when the
// source could not be read whole. Copy, when given, gets what the copy took,
// the hash taken on the way.
int CopyFileFlushed(const std::string& From, const std::string& To, bool Flush = true,
                    TFileCopy* Copy = nullptr) {
  const int in = ::open(From.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  struct stat sb {};
  if (::fstat(in, &sb) != 0) {
    ::close(in);
    return -1;
  }
  const int out = ::open(To.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sb.st_mode & 0666);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return e;
  }
  int result = 0;
  off_t total = 0;
  uint64_t h = zol::TemplateRecordHashSeed;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) result = -1;
      break;
    }
    if (Copy) h = zol::HashBytesOn(h, buf.data(), static_cast<size_t>(n));
    if (!WriteAllBytes(out, buf.data(), static_cast<size_t>(n))) {
      result = errno != 0 ? errno : ENOSPC;
      break;
    }
    total += n;
  }
  if (result == 0 && total != sb.st_size) result = -1;
  if (result == 0 && Flush && ::fsync(out) != 0) result = errno;
  if (::close(out) != 0 && result == 0) result = errno;
  ::close(in);
  if (Copy) *Copy = {static_cast<int64_t>(total), h, sb.st_mode};
  return result;
}

// Makes a rename in the folder of a file durable.
void SyncFolderOf(const std::string& FileName) {
  std::string dir = ExtractFilePath(FileName);
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A copy of Source at Target (a new file) with Source's permissions (the
// engine's own for a file it made), flushed to the disk when Flush; what it
// came to as CopyFileFlushed says, with what the copy took in Copy.
int CopyDatabaseFile(const std::string& Source, const std::string& Target, bool Flush,
                     TFileCopy& Copy) {
  if (const int r = CopyFileFlushed(Source, Target, Flush, &Copy); r != 0) return r;
  return ::chmod(Target.c_str(), Copy.Mode & 07777) == 0 ? 0 : errno;
}

// A process killed here (SIGKILL, no handler runs) when ZOL_TEST_KILL_AT
// names Step: how the tests stop a writer after each step of making a
// database and writing a run's rows, and then check what it left. The
// engine's own writes inside a commit pass through no code of ours: a test
// that kills the process at one of them preloads a library that counts them
// from a step on, and that library (when it is there) is told each step.
void KillHereForTest(const char* Step) {
  static const char* const at = std::getenv("ZOL_TEST_KILL_AT");
  if (at && std::strcmp(at, Step) == 0) ::raise(SIGKILL);
  using TStepReached = void (*)(const char*);
  static const auto reached =
      reinterpret_cast<TStepReached>(::dlsym(RTLD_DEFAULT, "zol_test_step"));
  if (reached) reached(Step);
}

// The empty output database of this schema as the engine makes it, kept in
// the user's application data: making the file and its schema costs the
// engine more than the rows of a long run, while a copy of a closed database
// file is a database the engine opens as its own (the project's database is
// copied so when a project is saved under another name). Named after the
// schema and the file's parameters, so that a changed schema makes a new
// one; "" when there is no folder for it.
std::string DatabaseTemplateName() {
  const std::string base = zol::AppDataFolder();
  if (base.empty()) return std::string();
  const std::string folder = base + "zol"; // beside the settings
  const uint64_t h = zol::HashText(std::string(CreateZOLdatabase) + "|4096|UTF8|no forced writes");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return IncludeTrailingPathDelimiter(folder) + "output-database-" + hex + ".fdb";
}

// The size and hash of the template as it was made, kept beside it
// ("NAME.fdb.check"): a template damaged since, or replaced by another
// database (with case tables and rows), no longer matches them.
std::string TemplateCheckName(const std::string& Template) {
  return Template + ".check";
}
std::string TemplateStamp(int64_t Size, uint64_t Hash) {
  char text[64];
  std::snprintf(text, sizeof text, "%lld %016llx\n", static_cast<long long>(Size),
                static_cast<unsigned long long>(Hash));
  return text;
}
void RemoveTemplate(const std::string& Template) {
  ::unlink(Template.c_str());
  ::unlink(TemplateCheckName(Template).c_str());
}

// Keeps the new database File, closed, as the template, unless one is there:
// written beside it and renamed, so that the template is whole or absent,
// after the record of what it holds.
void KeepAsTemplate(const std::string& File, const std::string& Template) {
  if (Template.empty() || FileExists(Template)) return;
  std::error_code ec;
  std::filesystem::create_directories(ExtractFilePath(Template), ec);
  RemoveStaleTemporaries(ExtractFilePath(Template), ExtractFileName(Template) + ".tmp");
  const std::string tmp = TemporaryNameFor(Template);
  TFileCopy copy;
  bool kept = CopyDatabaseFile(File, tmp, true, copy) == 0;
  try {
    if (kept) WriteFileAtomically(TemplateCheckName(Template), TemplateStamp(copy.Size, copy.Hash));
  } catch (const std::exception&) {
    kept = false;
  }
  if (!kept || ::rename(tmp.c_str(), Template.c_str()) != 0) ::unlink(tmp.c_str());
}

// Why a database could not be opened. The embedded engine opens a file for
// one process at a time: another run that has it open makes the engine
// speak of incompatible engine instances, which says nothing to a user.
const char* const InUseByAnotherRun = "the database is in use by another run";
bool SaysInUseByAnotherRun(const std::string& EngineText) {
  return EngineText.find("already opened with engine instance") != std::string::npos;
}

std::string OpenFailureReason(const std::exception& E) {
  const std::string what = E.what();
  return SaysInUseByAnotherRun(what) ? InUseByAnotherRun : what;
}

// A copy of the template Template at Temporary that is the template as it
// was made (its size and hash, taken while it is copied); False, with
// nothing left at Temporary, when it is not (or there is no template). A
// copy that cannot be written (a full disk) throws, naming the file and why.
bool CopyCheckedTemplate(const std::string& Template, const std::string& Temporary, bool Durable) {
  if (Template.empty() || !FileExists(Template)) return false;
  std::string recorded;
  try {
    recorded = ReadFileBytes(TemplateCheckName(Template));
  } catch (const std::exception&) {
  }
  TFileCopy copy;
  const int copied = CopyDatabaseFile(Template, Temporary, Durable, copy);
  if (copied > 0) {
    ::unlink(Temporary.c_str());
    throw Exception("Cannot write " + Temporary + " (a copy of the database template " + Template +
                    "): " + std::strerror(copied));
  }
  if (copied == 0 && recorded == TemplateStamp(copy.Size, copy.Hash)) return true;
  ::unlink(Temporary.c_str());
  return false;
}

// Attaches C to Temporary, a checked copy of the template Template made
// there (CopyCheckedTemplate) that is a database of this schema without a
// case table; False (nothing attached, nothing left at Temporary) when it is
// not, and such a template is removed so that it is made again.
bool AttachTemplateCopy(TDBConnection& C, const std::string& Template, const std::string& Temporary,
                        bool Durable) {
  if (Template.empty() || !FileExists(Template)) return false;
  if (CopyCheckedTemplate(Template, Temporary, Durable)) {
    C.Database = Temporary;
    try {
      C.Open();
      if (std::get<int64_t>(C.ExecSQLScalar(
              "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'CASERECORD_ID_GEN' "
              "AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = "
              "0)")) == 1)
        return true;
    } catch (const std::exception&) {
    }
    C.Close();
  }
  ::unlink(Temporary.c_str());
  RemoveTemplate(Template);
  return false;
}

// C attached to a new database at Temporary, and True, when it is a copy of
// the template that passed its check; else made by the engine with its
// schema and then kept as the template, and left closed (False).
bool MakeNewDatabase(TDBConnection& C, const std::string& Temporary, const std::string& Template,
                     bool Durable) {
  ::unlink(Temporary.c_str());
  C.Database = Temporary;
  if (AttachTemplateCopy(C, Template, Temporary, Durable)) return true;
  // Without forced writes: durability is bought at the commits (see the
  // rows of a run).
  C.CreateDatabase(4096, false);
  C.Open();
  C.ExecuteScript(CreateZOLdatabase);
  C.Close(); // the template is copied from the closed file
  KeepAsTemplate(Temporary, Template);
  if (Durable) C.Sync(); // whole on the disk before it has its name
  return false;
}

// The suffix of the temporary name of a new database made again in place of
// a copy of the template that failed ("NAME.fdb.tmpPID.new").
const char* const ReplacementSuffix = ".new";

// The suffix of the temporary name of the new database that a new database
// gets its first table in ("NAME.fdb.tmpPID.table"): not that of the file
// it replaces, which the engine may know by its name still.
const char* const FirstTableSuffix = ".table";
std::string FirstTableFileFor(const std::string& Path) {
  return TemporaryNameFor(Path) + FirstTableSuffix;
}

// A failure of a new database copied from the template that was made again
// for it and failed once more: the message names the template, the one
// thing the new database had from elsewhere.
class ETemplateCopyFailure : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

// The new database at Temporary linked into its place, never over a file
// that another process put there meanwhile: that one is opened instead. C
// is left on the file at Path (attached when it was). Whether it was ours
// that took the place.
bool PlaceNewDatabase(TDBConnection& C, const std::string& Temporary, const std::string& Path) {
  bool placed = ::link(Temporary.c_str(), Path.c_str()) == 0;
  if (!placed && errno != EEXIST) {
    if (::rename(Temporary.c_str(), Path.c_str()) != 0)
      throw Exception("Cannot move the new database " + Temporary +
                      " into place: " + std::strerror(errno));
    placed = true;
  }
  if (!placed) C.Close();
  ::unlink(Temporary.c_str());
  SyncFolderOf(Path);
  C.Database = Path;
  return placed;
}

// The type that output columns are made with in the database: the schema's
// domain, or the plain type in a database made before it had one.
std::string OutputColumnTypeIn(TDBConnection& C) {
  return std::get<int64_t>(
             C.ExecSQLScalar("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ?",
                             {std::string(OutputValueDomain)})) > 0
             ? OutputValueDomain
             : OutputValueType;
}

bool TableExistsIn(TDBConnection& C, const std::string& TableName) {
  return std::get<int64_t>(C.ExecSQLScalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                           "RDB$RELATION_NAME = ? AND RDB$VIEW_BLR IS NULL",
                                           {TableName})) > 0;
}

// A script of layout changes in one transaction (the caller's, when one is
// open): one commit of the engine's deferred work.
void ExecuteLayoutScript(TDBConnection& C, const std::string& Script) {
  const bool own = !C.InTransaction();
  if (own) C.StartTransaction();
  try {
    C.ExecuteScript(Script);
    if (own) C.Commit();
  } catch (...) {
    if (own) C.Rollback();
    throw;
  }
}

// The case query: the focused case's table first (IORDER 0), then those of
// the other cases shown, each after a separator row, in ID order.
std::string CaseQueryOf(const std::string& First) {
  return "SELECT * FROM (\nSELECT T0.*, 0 AS IORDER FROM " + QuotedIdent(First) + " T0\n";
}
const char* const CaseQueryEnd = ") ORDER BY IORDER, ID";

} // namespace

TOutputDataModule::TOutputDataModule()
    : qryCase(&ZOL_FDConnection), FocusedCaseTableFieldNamesFDquery(&ZOL_FDConnection),
      CaseTableFieldsFDquery(&ZOL_FDConnection) {
  Modules().insert(this);
  ZOL_FDScripts.Add("CreateZOLdatabase", CreateZOLdatabase);
  ZOL_FDScripts.Add("CreateZOLtable", CreateZOLtable);
  ZOL_FDScripts.Add("SQLcase", SQLcase);
  ZOL_FDScripts.Add("TableFieldnamesSQL", TableFieldnamesSQL);
  ZOL_FDScripts.Add("DropZOLtable", DropZOLtable);
  ZOL_FDScripts.Add("GetNCurves", GetNCurvesSQL);
  ZOL_FDScripts.Add("TableChangesCount", TableChangesCountSQL);
  FRowEvaluator = std::make_unique<TCalcColumnRowEvaluator>();
  qryCase.OnCalcFields = [this](TDataSet& d) { qryCaseCalcFields(d); };
  qryCase.OnNewRecord = [](TDataSet& d) {
    if (TField* f = d.FindField("IDCURVE")) f->SetAsInteger(0);
    if (TField* f = d.FindField("IDGROUP")) f->SetAsInteger(0);
  };
  // A row's ID as the case tables' trigger gives it, but taken ahead by the
  // connection: reading each one back would cost the row a statement.
  qryCase.IdGenerator = "CASERECORD_ID_GEN";
  qryCase.IdStep = 10;
  // A run's rows are inserted while the run computes the next point.
  qryCase.PostInBackground = true;
}

TOutputDataModule::~TOutputDataModule() {
  Modules().erase(this);
  CloseDatabase();
}

void TOutputDataModule::WarnOnce(const std::string& Name) {
  if (!FWarnedNames.insert(Name).second) return;
  std::string msg = Format("The output name \"%s\" is longer than %d bytes: the case tables get no "
                           "column for it",
                           {Name, static_cast<int>(DBMaxIdentifierBytes)});
  Warn(msg);
}

// ---------------------------------------------------------------------------
// The database file

bool TOutputDataModule::OpenOrCreateProjectDbase(const std::string& ProjectFileName) {
  if (ZOL_FDConnection.Connected()) return true;
  FFreshCopyOf.clear();
  std::string path = ChangeFileExt(ProjectFileName, ".fdb");
  ZOL_FDConnection.Database = path;
  if (const std::string kind = NotARegularFile(path); !kind.empty()) {
    // Never replaced, written through or opened: the engine would take a
    // folder or a FIFO for a damaged file only once it reads it.
    const std::string reason = "it is " + kind + ", not a database file";
    CannotOpen(path, reason);
    return false;
  }
  // A new database is made complete, schema and all, under a temporary name
  // beside its place and only then linked into place: a run killed while it
  // is made leaves no half database that the engine could not open later.
  const std::string tmp = TemporaryNameFor(path);
  try {
    // Those of runs killed while making it ("NAME.fdb.tmpPID") or making it
    // again.
    RemoveStaleTemporaries(ExtractFilePath(path), ExtractFileName(path) + ".tmp");
    RemoveStaleTemporaries(ExtractFilePath(path), ExtractFileName(path) + ".tmp",
                           ReplacementSuffix);
    RemoveStaleTemporaries(ExtractFilePath(path), ExtractFileName(path) + ".tmp", FirstTableSuffix);
    PlaceStandInsFor(path);
    if (!FileExists(path)) {
      const std::string templ = DatabaseTemplateName();
      bool copied = false, taken = false;
      if (Durable && OpenStandIn(path, templ, copied, taken)) {
        FNewAndEmpty = true;
      } else if (!taken) {
        // A copy of the template when there is one that opens; else made
        // by the engine, and then kept as the template. The copy stays
        // attached from its check on: the engine knows a database by its
        // file, not its name, so the attachment is the one of the file at
        // its place once it is linked there, and a second run still finds
        // it in use.
        copied = MakeNewDatabase(ZOL_FDConnection, tmp, templ, Durable);
        KillHereForTest("made");
        FNewAndEmpty = PlaceNewDatabase(ZOL_FDConnection, tmp, path);
        KillHereForTest("placed");
      }
      // Still attached: the copy took its place or stands in for it (a file
      // that another process put there meanwhile is opened instead, and is
      // not ours).
      if (copied && ZOL_FDConnection.Connected()) FFreshCopyOf = templ;
    }
    ZOL_FDConnection.Open();
    UntilTheFirstTable([&] { FOutputColumnType = OutputColumnTypeIn(ZOL_FDConnection); });
    FDatabaseMessage.clear();
    FDatabaseReason.clear();
    return true;
  } catch (const std::exception& e) {
    FFreshCopyOf.clear();
    FNewAndEmpty = false;
    DropStandIn();
    ZOL_FDConnection.Close();
    ::unlink(tmp.c_str());
    ZOL_FDConnection.Database = path;
    const std::string reason = OpenFailureReason(e);
    CannotOpen(path, reason);
    return false;
  }
}

bool TOutputDataModule::OpenStandIn(const std::string& Path, const std::string& Template,
                                    bool& Copied, bool& Taken) {
  const std::string placeholder = TemporaryNameFor(Path);
  const std::string standIn = FirstTableFileFor(Path);
  int lock = -1;
  const auto discard = [&] {
    if (lock >= 0) ::close(lock);
    ::unlink(placeholder.c_str());
    ZOL_FDConnection.Close();
    ::unlink(standIn.c_str());
    ZOL_FDConnection.Database = Path;
  };
  // Two files where the other way has one: whatever fails here (a disk
  // without room for both) leaves the database to the other way, which
  // says what it finds.
  try {
    // Not flushed on its own: it is flushed whole, table and all, before it
    // takes the place.
    Copied = MakeNewDatabase(ZOL_FDConnection, standIn, Template, false);
    if (!Copied) ZOL_FDConnection.Open();
    // The placeholder: the template as it was made (made now, when the
    // stand-in was), whole on the disk before it has the name, and locked
    // as the engine locks a database file that it has open, before anyone
    // can find it there.
    if (!CopyCheckedTemplate(Template, placeholder, true)) {
      discard();
      return false;
    }
    lock = ::open(placeholder.c_str(), O_RDWR | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      discard();
      return false;
    }
  } catch (const std::exception&) {
    discard();
    return false;
  }
  KillHereForTest("made");
  if (::link(placeholder.c_str(), Path.c_str()) != 0) {
    Taken = errno == EEXIST; // another process's file: opened instead
    discard();
    return false;
  }
  ::unlink(placeholder.c_str());
  SyncFolderOf(Path);
  FStandInFor = Path;
  FPlaceholderLock = lock;
  KillHereForTest("placed");
  return true;
}

void TOutputDataModule::PlaceStandIn() {
  if (FStandInFor.empty()) return;
  if (!ZOL_FDConnection.Connected()) {
    DropStandIn();
    return;
  }
  const std::string place = FStandInFor;
  // Whole on the disk before it has the name.
  ZOL_FDConnection.Sync();
  if (::rename(ZOL_FDConnection.Database.c_str(), place.c_str()) != 0)
    throw Exception("Cannot move the new database " + ZOL_FDConnection.Database +
                    " into place: " + std::strerror(errno));
  ZOL_FDConnection.Database = place;
  ReleasePlaceholder();
  SyncFolderOf(place);
}

void TOutputDataModule::DropStandIn() {
  if (FStandInFor.empty()) return;
  ZOL_FDConnection.Close();
  ::unlink(ZOL_FDConnection.Database.c_str());
  ZOL_FDConnection.Database = FStandInFor;
  ReleasePlaceholder();
}

void TOutputDataModule::ReleasePlaceholder() {
  FStandInFor.clear();
  if (FPlaceholderLock >= 0) ::close(std::exchange(FPlaceholderLock, -1));
}

void TOutputDataModule::PlaceStandInsFor(const std::string& Path) {
  for (TOutputDataModule* m : Modules())
    if (m != this && SamePath(m->FStandInFor, Path)) {
      try {
        m->PlaceStandIn();
      } catch (const std::exception&) {
        // That store has its file still; this one finds the place taken.
      }
    }
}

// A template can be damaged where its check does not look (a page that
// only a table's making reads, the record of its size and hash written
// after the damage): the copy opens and passes the check, and then fails
// the first thing the run asks of it. Until the database has its first
// table it holds nothing but that copy, so the template is made again and
// the database replaced with the new one, once; what fails then names the
// template.
void TOutputDataModule::UntilTheFirstTable(const std::function<void()>& Step) {
  if (FFreshCopyOf.empty()) {
    Step();
    return;
  }
  try {
    Step();
    return;
  } catch (const std::exception&) {
  }
  const std::string templ = std::exchange(FFreshCopyOf, std::string());
  try {
    ReplaceWithNewTemplate(templ);
    Step();
  } catch (const std::exception& e) {
    throw ETemplateCopyFailure(FailureReason(e) + " (in a new database copied from the template " +
                               templ + ", which was made again for it)");
  }
}

void TOutputDataModule::ReplaceWithNewTemplate(const std::string& Template) {
  const std::string path = ZOL_FDConnection.Database;
  // Not the temporary name of the copy: the engine knows the copy, still
  // attached, by that name, and makes no other database under it.
  const std::string tmp = TemporaryNameFor(path) + ReplacementSuffix;
  qryCase.Close();
  FocusedCaseTableFieldNamesFDquery.Close();
  CaseTableFieldsFDquery.Close();
  if (FRowBatch) {
    FRowBatch = false;
    ZOL_FDConnection.Rollback(); // no row of a run goes before its table
  }
  RemoveTemplate(Template);
  TDBConnection fresh;
  try {
    // Made by the engine (there is no template now) and kept as the
    // template; then in place of the failed copy, which this process alone
    // has open: no other run can take the file between the two.
    MakeNewDatabase(fresh, tmp, Template, Durable);
    fresh.Open();
    if (::rename(tmp.c_str(), path.c_str()) != 0)
      throw Exception("Cannot move the new database " + tmp +
                      " into place: " + std::strerror(errno));
  } catch (...) {
    fresh.Close();
    ::unlink(tmp.c_str());
    throw;
  }
  ZOL_FDConnection.Close();
  ZOL_FDConnection.TakeOver(fresh);
  ZOL_FDConnection.Database = path;
  if (Durable) SyncFolderOf(path);
  FOutputColumnType = OutputColumnTypeIn(ZOL_FDConnection);
}

void TOutputDataModule::CannotOpen(const std::string& Path, const std::string& Reason) {
  OpenFailed(Format("The output database \"%s\" cannot be opened:\n%s\n"
                    "The calculation goes on without output to case tables.",
                    {Path, Reason}),
             Reason);
}

void TOutputDataModule::OpenFailed(const std::string& Message, const std::string& Reason) {
  FDatabaseMessage = Message;
  FDatabaseReason = Reason;
  if (!HostTakesFailure(Reason)) Warn(Message);
}

void TOutputDataModule::CloseDatabase() {
  // The rows of a run that is still open are kept, not rolled back, and
  // whatever was written outside a run is flushed.
  try {
    const bool rows = FRowBatch; // their commit syncs the file
    CommitRows();
    if (!rows && Connected()) SyncIfDurable();
  } catch (const std::exception& e) {
    const std::string reason = FailureReason(e);
    if (!HostTakesFailure(reason))
      Warn("The last rows could not be written to the output database \"" +
           ZOL_FDConnection.Database + "\": " + reason);
  }
  qryCase.Close();
  FocusedCaseTableFieldNamesFDquery.Close();
  CaseTableFieldsFDquery.Close();
  DropStandIn();
  ZOL_FDConnection.Close();
  FFreshCopyOf.clear();
  FNewAndEmpty = false;
}

bool TOutputDataModule::CopyProjectDbase(const std::string& NewProjectFileName) {
  const std::string oldPath = DatabasePath();
  const std::string newPath = ChangeFileExt(NewProjectFileName, ".fdb");
  CloseDatabase();
  if (!oldPath.empty() && FileExists(oldPath) && !SamePath(oldPath, newPath)) {
    // No attachment of this process stays on either file while it is copied:
    // the engine's background work on an open database could change pages
    // under the copy, and a window on the target would keep writing into the
    // file that the copy replaces. Those windows get their file back after.
    std::vector<TOutputDataModule*> closed;
    for (TOutputDataModule* m : Modules())
      if (m != this && m->Connected() &&
          (SamePath(m->DatabasePath(), oldPath) || SamePath(m->DatabasePath(), newPath))) {
        m->CloseDatabase();
        closed.push_back(m);
      }
    // Copied beside the target, flushed and checked, then renamed over it: a
    // failed copy leaves what was there.
    const std::string tmp = TemporaryNameFor(newPath);
    int failure = CopyFileFlushed(oldPath, tmp);
    if (failure == 0 && ::rename(tmp.c_str(), newPath.c_str()) != 0) failure = errno;
    const bool copied = failure == 0;
    if (copied)
      SyncFolderOf(newPath);
    else
      ::unlink(tmp.c_str());
    for (TOutputDataModule* m : closed)
      m->Reopen();
    if (!copied) {
      // Why, when it is the target's: a full disk, a quota, no right to write.
      const std::string why =
          failure > 0 ? " (" + newPath + ": " + std::strerror(failure) + ")" : std::string();
      OpenFailed(Format("The output database \"%s\" cannot be copied to \"%s\"%s.\n"
                        "The calculation goes on without output to case tables.",
                        {oldPath, newPath, why}),
                 "it cannot be copied from " + oldPath + why);
      return false;
    }
  }
  return OpenOrCreateProjectDbase(NewProjectFileName);
}

void TOutputDataModule::Reopen() {
  if (Connected() || ZOL_FDConnection.Database.empty()) return;
  PlaceStandInsFor(ZOL_FDConnection.Database);
  try {
    ZOL_FDConnection.Open();
  } catch (const std::exception& e) {
    const std::string reason = OpenFailureReason(e);
    CannotOpen(ZOL_FDConnection.Database, reason);
  }
}

void TOutputDataModule::Warn(const std::string& Msg) {
  if (OnLogWarning)
    OnLogWarning(Msg);
  else
    MessageDlg(Msg, mtWarning, {mbOK}, 0);
}

// ---------------------------------------------------------------------------
// Tables

bool TOutputDataModule::ZOLtableExists(const std::string& ATableName) {
  return Connected() && TableExistsIn(ZOL_FDConnection, ATableName);
}

std::string TOutputDataModule::CaseTableScript(const std::string& aTableName,
                                               const std::vector<std::string>& Outputs) {
  std::string s = CreateZOLtable;
  s = TDBScripts::ReplaceMacro(s, "%COLUMNS%", OutputColumnsText(Outputs, OutputColumnType()));
  s = TDBScripts::ReplaceMacro(s, "%PKNAME%", QuotedIdent("PK_" + aTableName));
  s = TDBScripts::ReplaceMacro(s, "%TRIGGERNAME%", QuotedIdent("BI_" + aTableName + "_ID"));
  return TDBScripts::ReplaceMacro(s, "%TABLENAME%", QuotedIdent(aTableName));
}

void TOutputDataModule::CreateCaseTable(const std::string& aTableName,
                                        const std::vector<std::string>& Outputs) {
  if (ZOLtableExists(aTableName)) return;
  // Every column in the one CREATE: a table made column by column would use
  // one of its limited formats per column.
  // Table and trigger in one transaction: one commit of the engine's
  // deferred work instead of two.
  const std::vector<std::string> columns = ColumnsFor(Outputs);
  if (!MakeFirstTableInANewFile(CaseTableScript(aTableName, columns)))
    UntilTheFirstTable([&] {
      ChangeDatabase(
          [&] { ExecuteLayoutScript(ZOL_FDConnection, CaseTableScript(aTableName, columns)); });
    });
  FFreshCopyOf.clear();
  FNewAndEmpty = false;
  KillHereForTest("table");
}

bool TOutputDataModule::MakeFirstTableInANewFile(const std::string& Script) {
  // The table made in place, in the database at its place (a stand-in
  // takes it first, as it is).
  const auto inPlace = [&] {
    PlaceStandIn();
    return false;
  };
  // A database that no one keeps (a command's temporary one) is left to
  // the cheaper way.
  if (!FNewAndEmpty || !Durable || !Connected() || FRowBatch || ZOL_FDConnection.InTransaction())
    return inPlace();
  const std::string path = DatabasePath();
  for (TOutputDataModule* m : Modules())
    if (m != this && m->Connected() && SamePath(m->DatabasePath(), path)) return inPlace();
  if (std::get<int64_t>(ZOL_FDConnection.ExecSQLScalar(
          "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")) != 0)
    return inPlace();
  const std::string tmp = FirstTableFileFor(path);
  const std::string templ = DatabaseTemplateName();
  qryCase.Close();
  FocusedCaseTableFieldNamesFDquery.Close();
  CaseTableFieldsFDquery.Close();
  TDBConnection fresh;
  const bool standIn = !FStandInFor.empty();
  const auto discard = [&] {
    fresh.Close();
    ::unlink(tmp.c_str());
  };
  // The new file: the stand-in (at tmp); else a copy of the template, or
  // made by the engine when there is none that passes its check. One that cannot be made (a full
  // disk takes the copy) leaves the table to be made in place, as in any database, where the engine
  // says what it finds. The copy is not flushed on its own: the file is flushed whole, table and
  // all, before it takes the name.
  bool copied = false;
  const auto makeFile = [&] {
    copied = MakeNewDatabase(fresh, tmp, templ, false);
    if (!copied) fresh.Open();
  };
  // The table in it, flushed.
  const auto makeTable = [&] {
    ExecuteLayoutScript(fresh, Script);
    // The record versions that the table's making left behind (and those
    // of the template's) are collected by the engine on a thread of its
    // own whenever it gets to them: in the file with the name, half
    // collected when the process is killed in the middle, and the engine's
    // validation then finds index entries missing. Collected and written
    // out here, before the file has the name, by the attachment that is
    // then kept.
    fresh.Close();
    fresh.OpenSwept();
    fresh.Sync();
  };
  if (standIn) {
    copied = !FFreshCopyOf.empty();
    fresh.TakeOver(ZOL_FDConnection);
  } else {
    try {
      makeFile();
    } catch (const std::exception&) {
      discard();
      return false;
    }
  }
  try {
    try {
      makeTable();
    } catch (const std::exception&) {
      // A template damaged where its check does not look: made again, once
      // for a database that is a copy of it.
      if (!copied || FFreshCopyOf.empty()) throw;
      FFreshCopyOf.clear();
      discard();
      RemoveTemplate(templ);
      try {
        makeFile();
        makeTable();
      } catch (const std::exception& again) {
        throw ETemplateCopyFailure(FailureReason(again) +
                                   " (in a new database copied from the template " + templ +
                                   ", which was made again for it)");
      }
    }
    KillHereForTest("table made");
    // This process alone has the open file: no other run takes the place
    // between the two.
    if (::rename(tmp.c_str(), path.c_str()) != 0)
      throw Exception("Cannot move the new database " + tmp +
                      " into place: " + std::strerror(errno));
  } catch (...) {
    discard();
    if (standIn) {
      // The placeholder, the database that the stand-in was made as, is
      // the database from here on.
      DropStandIn();
      try {
        ZOL_FDConnection.Open();
      } catch (const std::exception&) {
      }
    }
    throw;
  }
  ZOL_FDConnection.Close();
  ZOL_FDConnection.TakeOver(fresh);
  ZOL_FDConnection.Database = path;
  ReleasePlaceholder(); // the engine has the file at the place open now, and locks it
  SyncFolderOf(path);
  return true;
}

const std::string& TOutputDataModule::OutputColumnType() {
  if (FOutputColumnType.empty() && Connected())
    FOutputColumnType = OutputColumnTypeIn(ZOL_FDConnection);
  return FOutputColumnType;
}

std::vector<std::string> TOutputDataModule::ColumnsFor(const std::vector<std::string>& Names) {
  std::vector<std::string> r;
  std::set<std::string> seen;
  for (const std::string& n : Names) {
    if (n.empty() || IsFixedField(n) || !seen.insert(n).second) continue;
    if (n.size() > DBMaxIdentifierBytes) {
      WarnOnce(n);
      continue;
    }
    r.push_back(n);
  }
  return r;
}

void TOutputDataModule::DeleteTable(const std::string& aTableName) {
  if (aTableName == PrimaryOutputTableName) CloseCaseQuery();
  ChangeDatabase(
      [&] { ZOL_FDConnection.ExecSQL(ZOL_FDScripts.Text("DropZOLtable"), {aTableName}); });
}

int TOutputDataModule::DeleteUnusedTables(const std::vector<std::string>& aTableNamesList) {
  if (!Connected()) return 0;
  std::set<std::string> keep;
  for (const std::string& t : aTableNamesList)
    keep.insert(UpperCase(t));
  int dropped = 0;
  for (const std::string& t : ZOL_FDConnection.GetTableNames()) {
    if (keep.count(UpperCase(t))) continue;
    DeleteTable(t);
    ++dropped;
  }
  return dropped;
}

void TOutputDataModule::Clean_And_UpdateDBase(const std::vector<std::string>& DBaseTableList) {
  // No list is no project's tables: nothing is dropped.
  if (DBaseTableList.empty() || !Connected()) return;
  // A table's rows waiting in its backup after an interrupted rebuild stay
  // with it.
  std::vector<std::string> keep = DBaseTableList;
  for (const std::string& t : DBaseTableList)
    keep.push_back(BackupTableName(UpperCase(t)));
  DeleteUnusedTables(keep);
  // What remains is the listed tables that exist, by their stored names. A
  // table is altered only when it needs it, in one statement (the column and
  // its place together, not the procedure and a second change): every change
  // of a table's layout uses up one of its limited formats.
  for (const std::string& t : ZOL_FDConnection.GetTableNames()) {
    TDBValue pos = ZOL_FDConnection.ExecSQLScalar(
        "SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
        "RDB$FIELD_NAME = 'CASENAME'",
        {t});
    if (!DBValueIsNull(pos) && std::get<int64_t>(pos) == 1) continue;
    CommitRows();
    if (NearFormatLimit(t)) {
      RebuildCaseTable(t); // made anew with CASENAME in its place
      continue;
    }
    ZOL_FDConnection.ExecSQL("ALTER TABLE " + QuotedIdent(t) +
                             (DBValueIsNull(pos) ? " ADD CASENAME VARCHAR(50)," : "") +
                             " ALTER COLUMN CASENAME POSITION 2");
    SyncIfDurable();
  }
}

bool TOutputDataModule::EmptyFDTable(const std::string& aTablename) {
  ChangeDatabase([&] { ZOL_FDConnection.ExecSQL("DELETE FROM " + QuotedIdent(aTablename)); });
  return true;
}

std::vector<std::string> TOutputDataModule::OutputColumnsOf(const std::string& aTableName) {
  return OutputColumnsAmong(ZOL_FDConnection.GetFieldNames(aTableName));
}

void TOutputDataModule::CopyOutputTable(const std::string& OldTableName,
                                        const std::string& NewTableName) {
  if (!ZOLtableExists(OldTableName)) return; // nothing was written for the case
  std::vector<std::string> outputs = OutputColumnsOf(OldTableName);
  CreateCaseTable(NewTableName, outputs);
  DefineCaseTableColumns(NewTableName, outputs, false); // one that was there already
  std::string cols = QuotedList(ZOL_FDConnection.GetFieldNames(OldTableName));
  ZOL_FDConnection.ExecSQL("INSERT INTO " + QuotedIdent(NewTableName) + " (" + cols + ") SELECT " +
                           cols + " FROM " + QuotedIdent(OldTableName));
  SyncIfDurable();
  if (qryCase.Active()) qryCase.Refresh();
}

// ---------------------------------------------------------------------------
// Output columns

bool TOutputDataModule::AddOutputColumn(const std::string& aTableName,
                                        const std::string& aColumnName) {
  if (aColumnName.size() > DBMaxIdentifierBytes) {
    WarnOnce(aColumnName);
    return false;
  }
  ChangeDatabase([&] {
    ZOL_FDConnection.ExecSQL("EXECUTE PROCEDURE ADD_COLUMN(?, ?, ?)",
                             {aTableName, aColumnName, OutputColumnType()});
  });
  return true;
}

void TOutputDataModule::DropOutputColumn(const std::string& aTableName,
                                         const std::string& aColumnName) {
  if (aColumnName.size() > DBMaxIdentifierBytes) return; // never had a column
  ChangeDatabase([&] {
    ZOL_FDConnection.ExecSQL("EXECUTE PROCEDURE DROP_COLUMN(?, ?)", {aTableName, aColumnName});
  });
}

// The columns that a run adds and drops go in one ALTER TABLE, where the
// procedures ADD_COLUMN and DROP_COLUMN would change the layout once per
// column: a table with a few hundred outputs would run out of formats before
// it had its columns. A table near the end of its formats is made anew with
// the columns it is to have (rows and all) instead.
void TOutputDataModule::DefineCaseTableColumns(const std::string& aTableName,
                                               const std::vector<std::string>& Names,
                                               bool DropUnused) {
  const std::vector<std::string> existing = OutputColumnsOf(aTableName);
  const std::set<std::string> have(existing.begin(), existing.end());
  const std::vector<std::string> wanted = ColumnsFor(Names);
  std::vector<std::string> add, drop;
  for (const std::string& n : wanted)
    if (!have.count(n)) add.push_back(n);
  if (DropUnused) {
    const std::set<std::string> keep(wanted.begin(), wanted.end());
    for (const std::string& c : existing)
      if (!keep.count(c)) drop.push_back(c);
  }
  if (add.empty() && drop.empty()) return;
  CommitRows();
  if (NearFormatLimit(aTableName)) {
    std::vector<std::string> outputs;
    const std::set<std::string> dropped(drop.begin(), drop.end());
    for (const std::string& c : existing)
      if (!dropped.count(c)) outputs.push_back(c);
    outputs.insert(outputs.end(), add.begin(), add.end());
    RebuildCaseTable(aTableName, &outputs);
    return;
  }
  std::string sql;
  for (const std::string& n : add)
    sql += (sql.empty() ? " ADD " : ", ADD ") + QuotedIdent(n) + " " + OutputColumnType();
  for (const std::string& c : drop)
    sql += (sql.empty() ? " DROP " : ", DROP ") + QuotedIdent(c);
  ZOL_FDConnection.ExecSQL("ALTER TABLE " + QuotedIdent(aTableName) + sql);
  SyncIfDurable();
}

// ---------------------------------------------------------------------------
// Table rebuild

int TOutputDataModule::TableChangesCount(const std::string& aTableName) {
  const TDBValue n =
      ZOL_FDConnection.ExecSQLScalar(ZOL_FDScripts.Text("TableChangesCount"), {aTableName});
  return DBValueIsNull(n) ? 0 : static_cast<int>(std::get<int64_t>(n));
}

bool TOutputDataModule::NearFormatLimit(const std::string& aTableName) {
  return TableChangesCount(aTableName) >= MaxTableChanges;
}

bool TOutputDataModule::RebuildCaseTableIfNeeded(const std::string& aTableName) {
  // A table that is not there has no formats.
  if (!NearFormatLimit(aTableName) || OutputColumnsOf(aTableName).empty()) return false;
  RebuildCaseTable(aTableName);
  return true;
}

// The engine does not let a transaction write rows into a table that it
// created itself, so the rows wait in a backup table: copied there (one
// transaction), the table dropped and created anew with all its columns at
// once (one transaction: a failure leaves the old table), the rows copied
// back and the backup dropped (one transaction). Should the process end
// between the last two, the next rebuild of that table restores the rows.
void TOutputDataModule::RebuildCaseTable(const std::string& aTableName,
                                         const std::vector<std::string>* NewOutputs) {
  CommitRows();
  TDBConnection& c = ZOL_FDConnection;
  const std::string table = QuotedIdent(aTableName);
  const std::string bakName = BackupTableName(aTableName);
  const std::string bak = QuotedIdent(bakName);
  bool wasOpen = qryCase.Active() && SameText(PrimaryOutputTableName, aTableName);
  CloseCaseQuery();

  if (ZOLtableExists(bakName)) {
    if (std::get<int64_t>(c.ExecSQLScalar("SELECT COUNT(*) FROM " + table)) == 0) {
      std::string bakCols = QuotedList(c.GetFieldNames(bakName));
      c.ExecSQL("INSERT INTO " + table + " (" + bakCols + ") SELECT " + bakCols + " FROM " + bak);
    }
    c.ExecSQL("DROP TABLE " + bak);
  }

  const std::vector<std::string> fields = c.GetFieldNames(aTableName);
  const std::vector<std::string> outputs = OutputColumnsAmong(fields);
  const std::string cols = QuotedList(fields);
  // The columns the table is made with, and those of them that its rows
  // bring back.
  std::vector<std::string> madeWith = NewOutputs ? ColumnsFor(*NewOutputs) : outputs;
  std::vector<std::string> back;
  {
    const std::set<std::string> made(madeWith.begin(), madeWith.end());
    for (const std::string& f : fields)
      if (IsFixedField(f) || made.count(f)) back.push_back(f);
  }
  const std::string backCols = QuotedList(back);

  // The rows also stay in memory while the table is rebuilt.
  TDBQuery rows(&c);
  rows.SQL = "SELECT " + cols + " FROM " + table + " ORDER BY ID";
  rows.Open();
  CaseFDMemTable.CopyDataSet(rows);

  c.ExecSQL("CREATE TABLE " + bak + " (" + OutputColumnsText(outputs, OutputColumnType()) + ")");
  c.ExecSQL("INSERT INTO " + bak + " (" + cols + ") SELECT " + cols + " FROM " + table);

  std::string s = CaseTableScript(aTableName, madeWith);
  c.StartTransaction();
  try {
    c.ExecSQL("DROP TABLE " + table);
    c.ExecuteScript(s);
    c.Commit();
  } catch (...) {
    c.Rollback();
    c.ExecSQL("DROP TABLE " + bak);
    throw;
  }

  c.StartTransaction();
  try {
    c.ExecSQL("INSERT INTO " + table + " (" + backCols + ") SELECT " + backCols + " FROM " + bak);
    c.Commit();
  } catch (...) {
    c.Rollback();
    throw EDatabaseError("The rows of table " + aTableName +
                         " could not be copied back; they are kept in table " + bakName);
  }
  c.ExecSQL("DROP TABLE " + bak);
  SyncIfDurable();
  CaseFDMemTable.EmptyDataSet();
  if (wasOpen) OpenCaseQuery();
}

// ---------------------------------------------------------------------------
// The case query

bool TOutputDataModule::DefineOutputQuery(const std::vector<std::string>& SelectedTablenamesList,
                                          bool NewAddedCase,
                                          const std::vector<std::string>& Outputs) {
  CloseCaseQuery();
  if (SelectedTablenamesList.empty() || !Connected()) return false;
  const std::string& first = SelectedTablenamesList[0];
  if (NewAddedCase && ZOLtableExists(first)) {
    // Headless answer Cancel: the table and its rows are kept.
    int answer = MessageDlg(
        Format("Output table %s already exists for the new case being added.\r\n(it is probably "
               "from an earlier deleted case).\r\n\r\nDo you want to first delete it and start "
               "with a new empty table (OK),\r\nor keep the table in the new case (Cancel)?",
               {first}),
        mtConfirmation, mbOKCancel, 0, mbCancel);
    if (answer == mrOk) DeleteTable(first);
  }
  PrimaryOutputTableName.clear();
  CreateCaseTable(first, Outputs);

  // The first table's columns, in their order, are read only for the other
  // tables shown with it: a query of the system tables costs about as much
  // as preparing the table's own.
  std::vector<std::string> firstFields;
  bool firstFieldsRead = false;
  auto readFirstFields = [&] {
    if (std::exchange(firstFieldsRead, true)) return;
    FocusedCaseTableFieldNamesFDquery.SQL = ZOL_FDScripts.Text("TableFieldnamesSQL");
    FocusedCaseTableFieldNamesFDquery.Params = {first};
    FocusedCaseTableFieldNamesFDquery.Open();
    for (int i = 0; i < FocusedCaseTableFieldNamesFDquery.RecordCount(); ++i)
      firstFields.push_back(std::get<std::string>(FocusedCaseTableFieldNamesFDquery.Row(i)[1]));
  };

  std::string sql = CaseQueryOf(first);
  std::vector<std::string> shown{first};
  for (size_t i = 1; i < SelectedTablenamesList.size(); ++i) {
    const std::string& tk = SelectedTablenamesList[i];
    readFirstFields();
    const size_t m = firstFields.size();
    CaseTableFieldsFDquery.SQL = ZOL_FDScripts.Text("TableFieldnamesSQL");
    CaseTableFieldsFDquery.Params = {tk};
    CaseTableFieldsFDquery.Open();
    std::set<std::string> have;
    for (int r = 0; r < CaseTableFieldsFDquery.RecordCount(); ++r)
      have.insert(std::get<std::string>(CaseTableFieldsFDquery.Row(r)[1]));
    // A case that has not been calculated yet has no table and no rows.
    if (have.empty()) continue;
    shown.push_back(tk);
    const size_t k = shown.size() - 1;
    // One separator row: UNION keeps one of the identical rows.
    sql += "UNION\n";
    sql += "SELECT NULL, NULL, " + std::to_string(ptCaseBreak) + ", NULL, NULL";
    for (size_t i = 5; i < m; ++i)
      sql += ", NULL";
    sql += ", " + std::to_string(2 * k - 1) + " AS IORDER FROM " + QuotedIdent(first) + "\n";
    sql += "UNION ALL\n";
    std::string items;
    for (const std::string& f : firstFields)
      items += (items.empty() ? "" : ", ") + (have.count(f) ? QuotedIdent(f) : std::string("NULL"));
    sql += "SELECT " + items + ", " + std::to_string(2 * k) + " AS IORDER FROM " + QuotedIdent(tk) +
           "\n";
  }
  sql += CaseQueryEnd;
  qryCase.SQL = sql;
  qryCase.Params.clear();
  FQueryTables = shown;
  PrimaryOutputTableName = first;
  return true;
}

void TOutputDataModule::OpenCaseQuery() {
  qryCase.UpdateTableName = PrimaryOutputTableName;
  qryCase.Open();
  struct Fixed {
    const char* Name;
    const char* Label;
  };
  static const Fixed labels[] = {{"CASENAME", "Case"},        {"POINTTYPE", "Type"},
                                 {"POINTTIME", "Point/time"}, {"COMMENT", "Comment"},
                                 {"IDCURVE", "curve #"},      {"IDGROUP", "group #"}};
  for (const Fixed& l : labels)
    if (TField* f = qryCase.FindField(l.Name)) {
      f->DisplayLabel = l.Label;
      f->Tag = 1;
    }
  if (TField* f = qryCase.FindField("ID")) f->Tag = 1;
  if (TField* f = qryCase.FindField("POINTTIME")) f->DisplayFormat = "0.####";
  for (int i = 0; i < qryCase.FieldCount(); ++i) {
    TField& f = qryCase.Fields(i);
    if (f.FieldKind == fkData) continue;
    if (auto it = FCalcFieldProps.find(UpperCase(f.FieldName)); it != FCalcFieldProps.end())
      std::tie(f.DisplayLabel, f.DisplayFormat) = it->second;
  }
}

bool TOutputDataModule::AddCalcField(const std::string& CalcFieldName,
                                     const std::string& CommentUnitStr,
                                     const std::string& FormatStr) {
  if (CalcFieldName.empty() || CalcFieldName.size() > 40) return false;
  if (qryCase.FindField(CalcFieldName) || qryCase.HasCalcFieldDef(CalcFieldName)) return true;
  qryCase.DefineCalcField(CalcFieldName, fkInternalCalc);
  FCalcFieldProps[UpperCase(CalcFieldName)] = {CalcFieldName + "\r\n" + CommentUnitStr, FormatStr};
  if (qryCase.Active()) {
    qryCase.Refresh();
    if (TField* f = qryCase.FindField(CalcFieldName); f && f->FieldKind != fkData)
      std::tie(f->DisplayLabel, f->DisplayFormat) = FCalcFieldProps[UpperCase(CalcFieldName)];
  }
  return true;
}

void TOutputDataModule::ClearCalcFields() {
  qryCase.ClearCalcFields();
  FCalcFieldProps.clear();
}

void TOutputDataModule::qryCaseCalcFields(TDataSet& DataSet) {
  const TRowFieldLookup lookup = [&DataSet](const std::string& Name, double& Value) {
    const TField* f = DataSet.FindField(Name);
    if (!f) return rfNone;
    switch (f->DataType) {
    case ftSmallint:
    case ftInteger:
    case ftSingle:
    case ftFloat:
      break;
    default:
      return rfNone;
    }
    if (f->IsNull()) return rfNull;
    Value = f->AsFloat();
    return std::isfinite(Value) ? rfValue : rfNull;
  };
  // In field order, so that a column may use the columns computed before it.
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    TField& f = DataSet.Fields(i);
    if (f.FieldKind == fkData) continue;
    double v = 0;
    bool ok = false;
    try {
      ok = CalcColOptions && FRowEvaluator->EvaluateField(*CalcColOptions, f.FieldName, lookup, v);
    } catch (const std::exception&) {
      ok = false;
    }
    if (ok)
      f.SetAsFloat(v);
    else
      f.Clear();
  }
}

std::string TOutputDataModule::PointTypeText(int Value) {
  switch (Value) {
  case ptDesignPoint:
    return "Design point";
  case ptOffDesign:
    return "Off-design";
  case ptTransient:
    return "Transient";
  case ptBreak:
    return "<break>";
  case ptAutoBreak:
    return "<auto-break>";
  case ptGroup:
    return "<group>";
  case ptCaseBreak:
    return "<case-break>";
  default:
    return "";
  }
}

std::string TOutputDataModule::PointTypeText(const TField& F) {
  return F.IsNull() ? std::string() : PointTypeText(static_cast<int>(F.AsInteger()));
}

// ---------------------------------------------------------------------------
// Curves

int TOutputDataModule::GetNCurvesOfTable(const std::string& aTableName) {
  if (!ZOLtableExists(aTableName)) return 0;
  std::string s = TDBScripts::ReplaceMacro(ZOL_FDScripts.Text("GetNCurves"), "%TABLENAME%",
                                           QuotedIdent(aTableName));
  TDBValue v = ZOL_FDConnection.ExecSQLScalar(s);
  return DBValueIsNull(v) ? 0 : static_cast<int>(std::get<int64_t>(v));
}

int TOutputDataModule::GetNCurves() {
  if (!Connected()) return 0;
  std::vector<std::string> tables = CaseTableNamesForSQL ? CaseTableNamesForSQL() : FQueryTables;
  int n = 0;
  for (const std::string& t : tables)
    n += std::max(0, GetNCurvesOfTable(t));
  return n;
}

// ---------------------------------------------------------------------------
// Row writing

void TOutputDataModule::InitTableWrite() {
  FieldsNotFound.Clear();
  FRowFloatFields.clear();
}

namespace {
// A row's value into its field, which only a numeric column takes.
void SetFloatField(TField& F, double Value, const std::string& Format) {
  if (!F.IsNumeric()) return;
  F.SetAsFloat(Value); // NaN and infinite values become NULL
  if (F.DisplayFormat != Format) F.DisplayFormat = Format;
}
} // namespace

void TOutputDataModule::WriteToFloatField(TDataSet& T, const std::string& Fname, double Fvalue,
                                          const std::string& AFormat) {
  if (TField* f = T.FindField(Fname)) {
    SetFloatField(*f, Fvalue, AFormat);
    if (f->IsNumeric()) FRowFloatFields.push_back(f);
    return;
  }
  if (Fname.size() > DBMaxIdentifierBytes) {
    // Such a name never gets a column; noting it would redefine the tables
    // at every point.
    WarnOnce(Fname);
    return;
  }
  if (FieldsNotFound.Count() < 10)
    FieldsNotFound.Add(Fname);
  else if (FieldsNotFound.Count() == 10)
    FieldsNotFound.Add("and more...");
}

void TOutputDataModule::WriteOutputs(TDataSet& T, const TOutputParameter* First, size_t Count,
                                     uint64_t NamesMark) {
  const bool known = NamesMark != 0 && FPlacesMark == NamesMark && FPlacesOf == &T &&
                     FPlacesVersion == T.FieldsVersion() && FPlacesAfter == FRowFloatFields;
  size_t i = 0;
  if (known) {
    // The row of a run: the places found at the row before.
    const size_t n = std::min(Count, FPlaces.size());
    for (; i < n; ++i) {
      const TOutputPlace& p = FPlaces[i];
      const TOutputParameter& e = First[i];
      if (!p.Field) {
        WriteToFloatField(T, e.S_name, e.Value, e.S_format); // noted not found again
        continue;
      }
      p.Field->SetAsFloat(e.Value);
      if (p.CheckFormat && p.Field->DisplayFormat != e.S_format)
        p.Field->DisplayFormat = e.S_format;
    }
  } else {
    FPlaces.clear();
  }
  if (i == Count) return;
  // New places (the first row of a layout, or more outputs than before):
  // each field found by name, and none trusted until all are. Written in
  // order, a field that two places (or a writer before them) set ends with
  // the format of the last.
  FPlacesMark = 0;
  const std::vector<const TField*> before = FRowFloatFields;
  for (; i < Count; ++i) {
    const TOutputParameter& e = First[i];
    TField* f = T.FindField(e.S_name);
    if (f && f->IsNumeric()) {
      SetFloatField(*f, e.Value, e.S_format);
      FPlaces.push_back({f, false});
    } else {
      WriteToFloatField(T, e.S_name, e.Value, e.S_format);
      FPlaces.push_back({nullptr, false});
    }
  }
  // A field set at more than one place, or set before the outputs too, has
  // its format compared at every row: the last writer's stays.
  std::unordered_map<const TField*, size_t> seen;
  for (const TField* f : before)
    seen[f] = 2;
  for (const TOutputPlace& p : FPlaces)
    if (p.Field) ++seen[p.Field];
  for (TOutputPlace& p : FPlaces)
    if (p.Field) p.CheckFormat = seen[p.Field] > 1;
  FPlacesOf = &T;
  FPlacesVersion = T.FieldsVersion();
  FPlacesMark = NamesMark;
  FPlacesAfter = before;
  FRowFloatFields = before;
}

// ---------------------------------------------------------------------------
// The rows of a run
//
// What a killed run or a stopped machine can cost. The database is made
// without forced writes (the engine then hands its pages to the operating
// system without waiting for the disk), and durability is bought once per
// commit instead of once per page: a run's rows go into one transaction,
// from its first row to the end of the run (or to a change of a table's
// layout, or MaxRowBatchSeconds after it began), and the file is flushed
// (fdatasync) after that commit and after every layout change. A commit per
// row with forced writes cost thousands of synchronous writes per series.
// The rows are inserted by the connection's writer thread while the run
// computes the next point (qryCase.PostInBackground); a commit waits for
// every row handed over, so the cases below count them as written.
// - SIGINT/SIGTERM between host calls, an ended run, a closed project: the
//   rows are committed and flushed (the host commits before it ends).
// - A process killed (kill -9): the rows of its open transaction, at most
//   that run's (the last MaxRowBatchSeconds of a long one), are lost;
//   whatever was committed is in the system's cache and reaches the disk.
//   A new database gets its first table in a file of its own that takes the
//   database's name once the table is whole and the engine has collected
//   what its making left behind (MakeFirstTableInANewFile): the engine's
//   commit of a new table, and that collection, leave index pages half
//   written when the process is killed in their middle.
// - A machine stopped mid-run: the pages written since the last flush reach
//   the disk in no set order. They are the pages of that run's rows (its
//   table's data, pointer and key pages) and the engine's counters and page
//   inventory; every other table and the schema were flushed before the run
//   began, so earlier cases' tables are intact and the file opens. The run's
//   rows are lost, and gfix -v -full may report the pages they had taken:
//   as orphans, or, should the inventory have reached the disk older than
//   the table's pointer page, as pages of the table that the inventory
//   marks free (gfix -mend repairs both).
// A database that no one keeps (a command's temporary one) is never
// flushed.

void TOutputDataModule::PostRow() {
  TDBConnection& c = ZOL_FDConnection;
  const auto now = std::chrono::steady_clock::now();
  if (!c.InTransaction()) {
    c.StartTransaction();
    FRowBatch = true;
    FRowBatchSince = now;
  }
  qryCase.Post();
  KillHereForTest("row");
  c.ThrowWriteFailure(); // of an earlier row, written while the run went on
  if (FRowBatch && now - FRowBatchSince > std::chrono::duration<double>(MaxRowBatchSeconds))
    CommitRows();
}

void TOutputDataModule::CommitRows() {
  if (!FRowBatch) return;
  TDBConnection& c = ZOL_FDConnection;
  FRowBatch = false;
  try {
    c.Commit();
    KillHereForTest("committed");
  } catch (...) {
    try {
      c.Rollback();
    } catch (...) {
      // The transaction went with the failed commit.
    }
    throw;
  }
  SyncIfDurable();
}

void TOutputDataModule::CloseCaseQuery() {
  qryCase.Close();
}

bool TOutputDataModule::LastRowOfPrimaryTable(int64_t& PointType, std::string& Comment) {
  const std::string table = QuotedIdent(PrimaryOutputTableName);
  // The table's key has an ascending index, which gives the first ID at
  // once but not the last: ordering by ID descending (or MAX) reads and
  // sorts every row, a cost that grows with what earlier runs stored. The
  // last ID is found over the index instead, by look-ups of the first ID
  // at or above a value: doubling steps past it, then halving between.
  TDBQuery probe(&ZOL_FDConnection);
  probe.SQL = "SELECT FIRST 1 ID FROM " + table + " WHERE ID >= ? ORDER BY ID";
  auto firstFrom = [&](int64_t From, int64_t& Found) {
    probe.Params = {From};
    probe.Open();
    if (probe.IsEmpty() || probe.Fields(0).IsNull()) return false;
    Found = probe.Fields(0).AsInteger();
    return true;
  };
  int64_t lo = 0, found = 0;
  if (!firstFrom(std::numeric_limits<int64_t>::min(), lo)) return false;
  // lo is an ID; no ID is at or above hi.
  int64_t hi = std::numeric_limits<int64_t>::max();
  for (int64_t step = 1;; step = step < (int64_t{1} << 61) ? 2 * step : step) {
    if (lo > std::numeric_limits<int64_t>::max() - step) break;
    if (!firstFrom(lo + step, found)) {
      hi = lo + step;
      break;
    }
    lo = found;
  }
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (firstFrom(mid, found))
      lo = found;
    else
      hi = mid;
  }
  TDBQuery last(&ZOL_FDConnection);
  last.SQL = "SELECT POINTTYPE, \"COMMENT\" FROM " + table + " WHERE ID = ?";
  last.Params = {lo};
  last.Open();
  if (last.IsEmpty()) return false;
  last.First();
  PointType = last.Fields(0).AsInteger();
  Comment = last.Fields(1).AsString();
  return true;
}

void TOutputDataModule::SyncIfDurable() {
  if (Durable) ZOL_FDConnection.Sync();
}

void TOutputDataModule::ChangeDatabase(const std::function<void()>& Change) {
  PlaceStandIn(); // nothing but its first table goes into a stand-in
  CommitRows();
  Change();
  SyncIfDurable();
}

std::string TOutputDataModule::FailureReason(const std::exception& E) {
  const std::string what = E.what();
  if (dynamic_cast<const ETemplateCopyFailure*>(&E)) return what; // said in full already
  const auto has = [&](const char* s) { return what.find(s) != std::string::npos; };
  if (has("too many versions"))
    return "its layout was changed more often than the database keeps versions of a table (255)";
  if (has("No space left on device")) return "the disk is full (No space left on device)";
  if (has("File too large")) return "the file size limit was reached (File too large)";
  if (has("Disk quota exceeded")) return "the disk quota is used up (Disk quota exceeded)";
  if (has("Read-only file system") || has("Permission denied"))
    return "the file cannot be written (" +
           std::string(has("Permission denied") ? "Permission denied" : "Read-only file system") +
           ")";
  if (has("lock conflict") || has("deadlock") || has("is in use"))
    return "another connection is using the table";
  if (SaysInUseByAnotherRun(what)) return InUseByAnotherRun;
  // The engine's own words, without the statement they are about.
  std::string r = what;
  if (r.rfind("Database statement failed:", 0) == 0) {
    const size_t nl = r.find('\n');
    r = nl == std::string::npos ? std::string() : r.substr(nl + 1);
  }
  for (char& ch : r)
    if (ch == '\n' || ch == '\r') ch = ' ';
  while (!r.empty() && r.back() == ' ')
    r.pop_back();
  return r.empty() ? what : "the database engine reports: " + r;
}

void TOutputDataModule::WriteTextField(TDataSet& T, const std::string& Fname,
                                       const std::string& Text) {
  TField& f = T.FieldByName(Fname);
  f.SetAsString(f.Size > 0 ? Utf8Left(Text, static_cast<size_t>(f.Size)) : Text);
}
