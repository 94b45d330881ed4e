// The database access layer over the Firebird 3 object interface. Parameters
// and result columns are described to the engine in a few plain types
// (64-bit integer, double, UTF-8 text), and the engine converts to and from
// the types of the columns.
#include "platform/Database.h"

#include <atomic>
#include <firebird/Interface.h>
#include <dlfcn.h>
#include <ibase.h>
#include <link.h>
#include <fcntl.h>
#include <locale.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/MessageEcho.h"
#include "platform/SharedLibrary.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"

using namespace Firebird;

namespace {

constexpr unsigned CS_UTF8 = 4;
constexpr unsigned CS_UNICODE_FSS = 3;
constexpr unsigned SQLDialect = 3;
constexpr size_t MaxTextBytes = 32765; // the longest VARCHAR

// clang-format off
#define ZOL_FBCLIENT_FUNCTIONS(X) X(fb_get_master_interface) X(fb_shutdown)
// clang-format on
ZOL_LIBRARY_API(TFbclientApi, Fbclient, ZOL_FBCLIENT_SONAME, ZOL_FBCLIENT_FUNCTIONS)

// The engine is never shut down: after that it refuses every connection for
// the rest of the process, and a host may load the library again.
IMaster* Master() {
  static IMaster* m = Fbclient().fb_get_master_interface();
  return m;
}

std::string StatusText(const IStatus* status) {
  char buf[2048];
  Master()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus*>(status));
  return buf;
}

// A status wrapper that throws FbException; disposed when it goes.
struct Status : ThrowStatusWrapper {
  Status() : ThrowStatusWrapper(Master()->getStatus()) {}
  ~Status() { dispose(); }
};

template <typename F> auto Guard(const std::string& what, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const FbException& e) {
    throw EDatabaseError(what + ":\n" + StatusText(e.getStatus()));
  }
}

// Holds a reference-counted interface and releases it.
template <typename T> struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* q) : p(q) {}
  ~Ref() {
    if (p) p->release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
};

// The plugin manager unloads a provider's module a minute after the last
// instance of it goes (the last connection closed), and the module's cleanup
// shuts its engine down. The engine's module stays mapped (PinEnginePlugins),
// so the module the manager loads again is the engine that was shut down,
// refusing every connection ("connection shutdown") for the rest of the
// process: a host idle for a minute between two runs could no longer write
// its output. One instance of the embedded engine is held while the library
// is loaded, so that its module is never unloaded. If the engine cannot be
// had, the first connection reports why.
IPluginBase* HeldEngine = nullptr;
std::mutex HeldEngineMutex;

void HoldEmbeddedEngine() {
  try {
    Status st;
    Ref<IPluginSet> set(Master()->getPluginManager()->getPlugins(&st, IPluginManager::TYPE_PROVIDER,
                                                                 "Engine12", nullptr));
    IPluginBase* engine = set->getPlugin(&st);
    std::lock_guard<std::mutex> lock(HeldEngineMutex);
    HeldEngine = engine;
  } catch (const FbException&) {
  }
}

// The engine's shut-down waits until every instance of a provider is gone, so
// the held one is given back before it: by ShutdownDatabaseEngineAtExit, and
// by an exit handler for a host that ends without it (the engine's client
// library and its plugins shut the engine down from exit handlers of their
// own). Given back when the library is unloaded too: its code goes.
void ReleaseEmbeddedEngine() {
  IPluginBase* engine = nullptr;
  {
    std::lock_guard<std::mutex> lock(HeldEngineMutex);
    std::swap(engine, HeldEngine);
  }
  if (engine) Master()->getPluginManager()->releasePlugin(engine);
}

std::vector<std::string> EngineModules();

// Exit handlers run last-registered first, and the engine's modules register
// theirs when they are loaded (on the first connection, or later ones that
// need another module): the release is registered again after a connection
// that loaded a module, so that it runs before any of them.
void ArmEngineRelease() {
  static std::mutex m;
  static size_t armedAt = 0;
  std::lock_guard<std::mutex> lock(m);
  const size_t loaded = EngineModules().size();
  if (loaded <= armedAt && armedAt > 0) return;
  if (std::atexit(ReleaseEmbeddedEngine) == 0) armedAt = std::max<size_t>(loaded, 1);
}

// Runs after a connection is made or refused.
struct TAfterEngineCall {
  TAfterEngineCall() = default;
  ~TAfterEngineCall() {
    try {
      ArmEngineRelease();
    } catch (...) { // out of memory: the next connection registers it
    }
  }
  TAfterEngineCall(const TAfterEngineCall&) = delete;
  TAfterEngineCall& operator=(const TAfterEngineCall&) = delete;
};

// The dispatcher picks the provider by the connection's configuration; the
// connections here name the embedded engine alone.
bool EngineStarted = false;

IProvider* Provider() {
  static IProvider* p = [] {
    EngineStarted = true;
    HoldEmbeddedEngine();
    return Master()->getDispatcher();
  }();
  return p;
}

std::string RightTrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// How a result column is handed over, and what it was.
struct ColumnInfo {
  std::string Name;
  TFieldType FieldType = ftUnknown;
  int Size = 0;
  unsigned Type = SQL_VARYING; // type in our message
  bool TrimBlanks = false;     // a CHAR column: its padding is dropped
  unsigned Offset = 0, NullOffset = 0;
};

// One prepared statement with its input and output messages.
struct Prepared {
  Ref<IStatement> Stmt;
  Ref<IMessageMetadata> InMeta, OutMeta;
  std::vector<unsigned char> InBuf, OutBuf;
  std::vector<std::pair<unsigned, unsigned>> InOffsets; // value and NULL flag
  std::vector<ColumnInfo> Cols;
  unsigned StmtType = 0;
};

// The input message of a statement: its types from the parameters (text as
// long as it is), then the values.
void DescribeInput(Status& st, Prepared& p, const TDBParams& params) {
  Ref<IMessageMetadata> meta(p.Stmt->getInputMetadata(&st));
  unsigned n = meta->getCount(&st);
  if (n != params.size())
    throw EDatabaseError(Format("The statement takes %d parameters, %d were given",
                                {static_cast<int>(n), static_cast<int>(params.size())}));
  if (n == 0) return;
  Ref<IMetadataBuilder> b(meta->getBuilder(&st));
  for (unsigned i = 0; i < n; ++i) {
    const TDBValue& v = params[i];
    b->setScale(&st, i, 0);
    if (std::holds_alternative<int64_t>(v)) {
      b->setType(&st, i, SQL_INT64 + 1);
      b->setLength(&st, i, sizeof(int64_t));
    } else if (std::holds_alternative<double>(v)) {
      b->setType(&st, i, SQL_DOUBLE + 1);
      b->setLength(&st, i, sizeof(double));
    } else {
      const std::string* s = std::get_if<std::string>(&v);
      if (s && s->size() > MaxTextBytes)
        throw EDatabaseError(Format("Parameter %d: text of %d bytes, more than a column holds",
                                    {static_cast<int>(i + 1), static_cast<int>(s->size())}));
      b->setType(&st, i, SQL_VARYING + 1);
      b->setCharSet(&st, i, CS_UTF8);
      b->setLength(&st, i, s && !s->empty() ? static_cast<unsigned>(s->size()) : 1u);
    }
  }
  p.InMeta.p = b->getMetadata(&st);
  p.InBuf.assign(p.InMeta->getMessageLength(&st), 0);
  p.InOffsets.resize(n);
  for (unsigned i = 0; i < n; ++i)
    p.InOffsets[i] = {p.InMeta->getOffset(&st, i), p.InMeta->getNullOffset(&st, i)};
}

// A double into a message slot at At; false when it is infinite or NaN,
// which no column stores (the slot is then NULL).
bool PutDouble(unsigned char* At, double D) {
  if (!std::isfinite(D)) return false;
  std::memcpy(At, &D, sizeof D);
  return true;
}

// A text into a VARCHAR slot at At: its length, then its bytes.
void PutText(unsigned char* At, const std::string& S) {
  const uint16_t len = static_cast<uint16_t>(S.size());
  std::memcpy(At, &len, sizeof len);
  std::memcpy(At + sizeof len, S.data(), S.size());
}

void FillInput(Prepared& p, const TDBParams& params) {
  unsigned char* buf = p.InBuf.data();
  for (size_t i = 0; i < p.InOffsets.size(); ++i) {
    const unsigned off = p.InOffsets[i].first;
    short nul = 0;
    const TDBValue& v = params[i];
    if (auto iv = std::get_if<int64_t>(&v))
      std::memcpy(buf + off, iv, sizeof *iv);
    else if (auto dv = std::get_if<double>(&v))
      nul = PutDouble(buf + off, *dv) ? 0 : -1;
    else if (auto sv = std::get_if<std::string>(&v))
      PutText(buf + off, *sv);
    else
      nul = -1;
    std::memcpy(buf + p.InOffsets[i].second, &nul, sizeof nul);
  }
}

void DescribeOutput(Status& st, Prepared& p) {
  Ref<IMessageMetadata> meta(p.Stmt->getOutputMetadata(&st));
  unsigned n = meta->getCount(&st);
  if (n == 0) return;
  Ref<IMetadataBuilder> b(meta->getBuilder(&st));
  p.Cols.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    ColumnInfo& c = p.Cols[i];
    c.Name = meta->getAlias(&st, i);
    if (c.Name.empty()) c.Name = meta->getField(&st, i);
    unsigned type = meta->getType(&st, i) & ~1u;
    int scale = meta->getScale(&st, i);
    unsigned len = meta->getLength(&st, i);
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (scale == 0) {
        c.FieldType = type == SQL_SHORT ? ftSmallint : type == SQL_LONG ? ftInteger : ftLargeint;
        c.Type = SQL_INT64;
      } else {
        c.FieldType = ftFloat;
        c.Type = SQL_DOUBLE;
      }
      break;
    case SQL_FLOAT:
      c.FieldType = ftSingle;
      c.Type = SQL_DOUBLE;
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      c.FieldType = ftFloat;
      c.Type = SQL_DOUBLE;
      break;
    case SQL_TEXT:
    case SQL_VARYING: {
      unsigned cs = meta->getCharSet(&st, i) & 0xFF;
      unsigned perChar = cs == CS_UTF8 ? 4 : cs == CS_UNICODE_FSS ? 3 : 1;
      c.FieldType = ftString;
      c.Size = static_cast<int>(len / perChar);
      c.TrimBlanks = type == SQL_TEXT;
      c.Type = SQL_VARYING;
      len = std::max(1u, static_cast<unsigned>(c.Size) * 4);
      break;
    }
    case SQL_BLOB:
    case SQL_ARRAY:
      throw EDatabaseError("Column " + c.Name + ": this layer reads no BLOB or array columns");
    default: // dates, times, Booleans: as text
      c.FieldType = ftString;
      c.Size = 64;
      c.Type = SQL_VARYING;
      len = 64;
      break;
    }
    b->setType(&st, i, c.Type + 1);
    b->setScale(&st, i, 0);
    if (c.Type == SQL_VARYING) {
      b->setCharSet(&st, i, CS_UTF8);
      b->setLength(&st, i, len);
    } else {
      b->setLength(&st, i, 8);
    }
  }
  p.OutMeta.p = b->getMetadata(&st);
  p.OutBuf.assign(p.OutMeta->getMessageLength(&st), 0);
  for (unsigned i = 0; i < n; ++i) {
    p.Cols[i].Offset = p.OutMeta->getOffset(&st, i);
    p.Cols[i].NullOffset = p.OutMeta->getNullOffset(&st, i);
  }
}

std::vector<TDBValue> DecodeRow(const Prepared& p) {
  std::vector<TDBValue> row(p.Cols.size());
  const unsigned char* buf = p.OutBuf.data();
  for (size_t i = 0; i < p.Cols.size(); ++i) {
    const ColumnInfo& c = p.Cols[i];
    short nul;
    std::memcpy(&nul, buf + c.NullOffset, sizeof nul);
    if (nul) continue;
    if (c.Type == SQL_INT64) {
      int64_t v;
      std::memcpy(&v, buf + c.Offset, sizeof v);
      row[i] = v;
    } else if (c.Type == SQL_DOUBLE) {
      double v;
      std::memcpy(&v, buf + c.Offset, sizeof v);
      row[i] = v;
    } else {
      uint16_t len;
      std::memcpy(&len, buf + c.Offset, sizeof len);
      std::string s(reinterpret_cast<const char*>(buf + c.Offset + sizeof len), len);
      row[i] = c.TrimBlanks ? RightTrimBlanks(std::move(s)) : std::move(s);
    }
  }
  return row;
}

} // namespace

// The table and the columns (in the order of its parameters) of an insert.
struct TInsertColumns {
  std::string Table;
  std::vector<std::string> Names;
};

// An insert of a dataset's rows, its input message in the types of the
// columns it fills, so that a row's values go in as they are held.
struct TPreparedInsert {
  enum TSlot : unsigned char { sInteger, sFloat, sText, sOther };
  std::string Sql;
  Prepared P;
  std::vector<TSlot> Slots;
  std::vector<unsigned> TextBytes; // of each text slot: the most it takes
  // The engine keeps the format of a statement's input message from one
  // execution to the next: given the message's metadata again, it reads
  // every parameter's type, length, scale, subtype and character set anew,
  // which for a row of a few hundred values cost as much as storing it.
  // Once an execution took the format (InMeta, which never changes), the
  // next are given none.
  std::atomic<bool> FormatTaken{false};
  IMessageMetadata* InFormat() const { return FormatTaken ? nullptr : P.InMeta.get(); }
  // The same insert as a request in the engine's own language (BLR), which
  // takes the same message as it is: the statement's execution maps every
  // parameter (a look-up of its description, a conversion) into a message
  // of its own first, a third of what a row of a few hundred values cost
  // the engine. Null when it was not made (the statement serves then).
  Ref<IRequest> Request;
  unsigned RequestMessageLength = 0;
};

namespace {

void DescribeColumnInput(Status& st, TPreparedInsert& r) {
  Prepared& p = r.P;
  Ref<IMessageMetadata> meta(p.Stmt->getInputMetadata(&st));
  const unsigned n = meta->getCount(&st);
  r.Slots.assign(n, TPreparedInsert::sOther);
  r.TextBytes.assign(n, 0);
  if (n == 0) return;
  Ref<IMetadataBuilder> b(meta->getBuilder(&st));
  for (unsigned i = 0; i < n; ++i) {
    const unsigned type = meta->getType(&st, i) & ~1u;
    const int scale = meta->getScale(&st, i);
    TPreparedInsert::TSlot& slot = r.Slots[i];
    if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale == 0) {
      slot = TPreparedInsert::sInteger;
      b->setType(&st, i, SQL_INT64 + 1);
      b->setLength(&st, i, sizeof(int64_t));
    } else if (type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_D_FLOAT) {
      slot = TPreparedInsert::sFloat;
      b->setType(&st, i, SQL_DOUBLE + 1);
      b->setLength(&st, i, sizeof(double));
    } else if (type == SQL_VARYING || type == SQL_TEXT) {
      // The column's length in bytes of UTF-8; the engine still counts its
      // characters.
      slot = TPreparedInsert::sText;
      const unsigned cs = meta->getCharSet(&st, i) & 0xFF;
      const unsigned perChar = cs == CS_UTF8 ? 1 : 4;
      r.TextBytes[i] = std::min(std::max(1u, meta->getLength(&st, i) * perChar),
                                static_cast<unsigned>(MaxTextBytes));
      b->setType(&st, i, SQL_VARYING + 1);
      b->setCharSet(&st, i, CS_UTF8);
      b->setLength(&st, i, r.TextBytes[i]);
    } else {
      continue; // the general way, value by value
    }
    b->setScale(&st, i, 0);
  }
  p.InMeta.p = b->getMetadata(&st);
  p.InBuf.assign(p.InMeta->getMessageLength(&st), 0);
  p.InOffsets.resize(n);
  for (unsigned i = 0; i < n; ++i)
    p.InOffsets[i] = {p.InMeta->getOffset(&st, i), p.InMeta->getNullOffset(&st, i)};
}

// The insert of Columns into Table as BLR over the message that
// DescribeColumnInput laid out: "receive the message, store its values"
// (each value with its NULL flag). Names go in as the length-prefixed bytes
// the engine stores them as, never as text to parse. Empty when the message
// holds a slot of another kind, or when the layout the engine derives from
// the BLR would differ from the statement's (Length: the message's length).
std::vector<unsigned char> InsertBlr(const TPreparedInsert& r, const std::string& Table,
                                     const std::vector<std::string>& Columns, unsigned& Length) {
  const std::vector<std::pair<unsigned, unsigned>>& offsets = r.P.InOffsets;
  const size_t n = r.Slots.size();
  if (n == 0 || n != Columns.size() || offsets.size() != n || n * 2 > 0xFFFF || Table.empty() ||
      Table.size() > DBMaxIdentifierBytes)
    return {};
  std::vector<unsigned char> blr{blr_version5,
                                 blr_begin,
                                 blr_message,
                                 0,
                                 static_cast<unsigned char>((2 * n) & 0xFF),
                                 static_cast<unsigned char>((2 * n) >> 8)};
  unsigned at = 0;
  auto place = [&](unsigned Align, unsigned Size) {
    at = (at + Align - 1) / Align * Align;
    const unsigned here = at;
    at += Size;
    return here;
  };
  for (size_t k = 0; k < n; ++k) {
    unsigned value = 0;
    switch (r.Slots[k]) {
    case TPreparedInsert::sInteger:
      blr.insert(blr.end(), {blr_int64, 0});
      value = place(8, 8);
      break;
    case TPreparedInsert::sFloat:
      blr.push_back(blr_double);
      value = place(8, 8);
      break;
    case TPreparedInsert::sText: {
      const unsigned bytes = r.TextBytes[k];
      blr.insert(blr.end(), {blr_varying2, static_cast<unsigned char>(CS_UTF8), 0,
                             static_cast<unsigned char>(bytes & 0xFF),
                             static_cast<unsigned char>(bytes >> 8)});
      value = place(2, bytes + 2);
      break;
    }
    default:
      return {};
    }
    blr.insert(blr.end(), {blr_short, 0});
    const unsigned null = place(2, 2);
    if (offsets[k].first != value || offsets[k].second != null) return {};
  }
  if (at > r.P.InBuf.size()) return {};
  blr.insert(blr.end(),
             {blr_receive, 0, blr_store, blr_relation, static_cast<unsigned char>(Table.size())});
  blr.insert(blr.end(), Table.begin(), Table.end());
  blr.insert(blr.end(), {0, blr_begin});
  for (size_t k = 0; k < n; ++k) {
    const std::string& c = Columns[k];
    if (c.empty() || c.size() > DBMaxIdentifierBytes) return {};
    blr.insert(blr.end(),
               {blr_assignment, blr_parameter2, 0, static_cast<unsigned char>((2 * k) & 0xFF),
                static_cast<unsigned char>((2 * k) >> 8),
                static_cast<unsigned char>((2 * k + 1) & 0xFF),
                static_cast<unsigned char>((2 * k + 1) >> 8), blr_field, 0,
                static_cast<unsigned char>(c.size())});
    blr.insert(blr.end(), c.begin(), c.end());
  }
  blr.insert(blr.end(), {blr_end, blr_end, blr_eoc});
  Length = at;
  return blr;
}

// The posted values into a message of the insert (buf, as long as its own);
// false when one of them does not go in as it is.
bool FillColumnInput(const TPreparedInsert& r, const std::vector<TDBValue>& Buffer,
                     const std::vector<bool>& Posted, unsigned char* buf) {
  const std::pair<unsigned, unsigned>* at = r.P.InOffsets.data();
  const TPreparedInsert::TSlot* slots = r.Slots.data();
  const size_t nSlots = std::min(r.Slots.size(), r.P.InOffsets.size());
  const size_t n = std::min(Posted.size(), Buffer.size());
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!Posted[i]) continue;
    if (k >= nSlots) return false;
    const TDBValue& v = Buffer[i];
    const auto [off, nullOff] = at[k];
    const TPreparedInsert::TSlot slot = slots[k];
    short nul = 0;
    // A row is mostly numbers for number columns: those first.
    switch (v.index()) {
    case 2: // double
      if (slot != TPreparedInsert::sFloat) return false;
      nul = PutDouble(buf + off, *std::get_if<double>(&v)) ? 0 : -1;
      break;
    case 0: // NULL
      if (slot == TPreparedInsert::sOther) return false;
      nul = -1;
      break;
    case 1: // integer
      if (slot == TPreparedInsert::sInteger)
        std::memcpy(buf + off, std::get_if<int64_t>(&v), sizeof(int64_t));
      else if (slot == TPreparedInsert::sFloat)
        PutDouble(buf + off, static_cast<double>(*std::get_if<int64_t>(&v)));
      else
        return false;
      break;
    default: { // text
      const std::string& sv = *std::get_if<std::string>(&v);
      if (slot != TPreparedInsert::sText || sv.size() > r.TextBytes[k]) return false;
      PutText(buf + off, sv);
    }
    }
    std::memcpy(buf + nullOff, &nul, sizeof nul);
    ++k;
  }
  return k == r.Slots.size();
}

const unsigned char TPB[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};

std::string ShortSQL(const std::string& sql) {
  return sql.size() > 300 ? sql.substr(0, 300) + "..." : sql;
}

} // namespace

struct TDBConnection::Impl {
  IAttachment* Att = nullptr;
  ITransaction* Tra = nullptr; // the explicit transaction, if any

  // Runs f with a transaction: the explicit one, else one of its own that is
  // committed when f returns and rolled back when it throws.
  template <typename F> auto WithTransaction(Status& st, F&& f) -> decltype(f(nullptr)) {
    if (!Att) throw EDatabaseError("The database is not open");
    if (Tra) return f(Tra);
    ITransaction* tra = Att->startTransaction(&st, sizeof TPB, TPB);
    try {
      if constexpr (std::is_void_v<decltype(f(tra))>) {
        f(tra);
        tra->commit(&st);
        return;
      } else {
        auto r = f(tra);
        tra->commit(&st);
        return r;
      }
    } catch (...) {
      try {
        Status st2;
        tra->rollback(&st2);
      } catch (...) {
        tra->release();
      }
      throw;
    }
  }

  void Prepare(Status& st, ITransaction* tra, const std::string& sql, const TDBParams& params,
               Prepared& p) {
    p.Stmt.p =
        Att->prepare(&st, tra, 0, sql.c_str(), SQLDialect, IStatement::PREPARE_PREFETCH_METADATA);
    p.StmtType = p.Stmt->getType(&st);
    DescribeInput(st, p, params);
    DescribeOutput(st, p);
  }

  bool IsSelect(const Prepared& p) const {
    return p.StmtType == isc_info_sql_stmt_select || p.StmtType == isc_info_sql_stmt_select_for_upd;
  }
  static bool ChangesRowsOnly(const Prepared& p) {
    return p.StmtType == isc_info_sql_stmt_select ||
           p.StmtType == isc_info_sql_stmt_select_for_upd ||
           p.StmtType == isc_info_sql_stmt_insert || p.StmtType == isc_info_sql_stmt_update ||
           p.StmtType == isc_info_sql_stmt_delete;
  }

  // Row inserts kept prepared (TDBQuery::Post): preparing the insert of a
  // row of a few hundred columns costs more than storing the row. A kept
  // insert holds its table, which the engine then refuses to change: any
  // other kind of statement (a layout change, a procedure) lets them all go
  // first, and their posters prepare them again.
  static constexpr size_t MaxKept = 4;
  std::vector<std::shared_ptr<TPreparedInsert>> Kept;
  // The block reservation of each generator (NextGeneratorValue), prepared
  // once with the block's size as its parameter: let go with the inserts,
  // as it holds its generator.
  std::map<std::string, std::unique_ptr<Prepared>> GeneratorBlocks;
  void ReleaseKept() {
    Kept.clear();
    GeneratorBlocks.clear();
  }

  // Generator values taken ahead (NextGeneratorValue): the next to give,
  // the last taken, and how many the next block takes.
  struct TReserved {
    int64_t Next = 0, Last = -1, Step = 0, Block = 0;
  };
  std::map<std::string, TReserved> Reserved;

  std::shared_ptr<TPreparedInsert> KeptInsert(Status& st, ITransaction* tra, const std::string& sql,
                                              const TInsertColumns* Columns) {
    auto p = std::make_shared<TPreparedInsert>();
    p->Sql = sql;
    p->P.Stmt.p =
        Att->prepare(&st, tra, 0, sql.c_str(), SQLDialect, IStatement::PREPARE_PREFETCH_METADATA);
    p->P.StmtType = p->P.Stmt->getType(&st);
    DescribeColumnInput(st, *p);
    DescribeOutput(st, p->P);
    if (Columns && p->P.Cols.empty() && p->P.StmtType == isc_info_sql_stmt_insert) {
      unsigned length = 0;
      const std::vector<unsigned char> blr = InsertBlr(*p, Columns->Table, Columns->Names, length);
      if (!blr.empty()) {
        // The statement serves when the engine refuses the request.
        try {
          Status st2;
          p->Request.p = Att->compileRequest(&st2, static_cast<unsigned>(blr.size()), blr.data());
          p->RequestMessageLength = length;
        } catch (const FbException&) {
          p->Request.p = nullptr;
        }
      }
    }
    if (Kept.size() >= MaxKept) Kept.erase(Kept.begin());
    Kept.push_back(p);
    return p;
  }

  // Rows written in the background (InsertRow with Background): in an
  // explicit transaction, a row's message is handed to a thread of the
  // connection's own, which inserts it while the caller computes the next
  // one. The engine is used by one thread at a time: every other use of the
  // connection waits until the rows handed over are written (Drain).
  struct TQueuedRow {
    std::shared_ptr<TPreparedInsert> Insert;
    std::vector<unsigned char> Message;
  };
  static constexpr size_t MaxQueued = 64;
  // The writer is woken when this many rows wait (or when someone waits for
  // them: Drain), not at every row: a run computes a point in less time than
  // a sleeping thread takes to be woken and put to sleep again, and waking
  // it for each row cost the process more than a tenth of the rows' insert.
  static constexpr size_t WakeAt = 8;
  std::mutex WriterMutex;
  std::condition_variable WriterWake, WriterDone;
  std::deque<TQueuedRow> Queued;
  std::vector<std::vector<unsigned char>> FreeMessages;
  std::deque<std::string> WriteFailures; // of rows handed over, not yet told
  // Set with every failure added: a row's check for one takes no lock while
  // there is none (one added meanwhile is told at the next check, or by
  // the commit, which waits for the writer first).
  std::atomic<bool> MayHaveWriteFailures{false};
  // The message that the caller fills next (HandOver).
  std::vector<unsigned char> Spare;
  bool WriterBusy = false, WriterStop = false;
  std::thread Writer;

  ~Impl() { StopWriter(); }

  void WriterLoop() {
    std::unique_lock<std::mutex> lock(WriterMutex);
    for (;;) {
      WriterWake.wait(lock, [&] { return WriterStop || !Queued.empty(); });
      if (Queued.empty()) return;
      TQueuedRow row = std::move(Queued.front());
      Queued.pop_front();
      WriterBusy = true;
      ITransaction* tra = Tra; // set and cleared only while nothing is queued
      lock.unlock();
      std::string failure;
      try {
        Status st;
        const TPreparedInsert& in = *row.Insert;
        if (in.Request.get()) {
          in.Request->startAndSend(&st, tra, 0, 0, in.RequestMessageLength, row.Message.data());
        } else {
          in.P.Stmt->execute(&st, tra, in.InFormat(), row.Message.data(), nullptr, nullptr);
          row.Insert->FormatTaken = true;
        }
      } catch (const FbException& e) {
        failure = "Database statement failed: " + ShortSQL(row.Insert->Sql) + ":\n" +
                  StatusText(e.getStatus());
      } catch (const std::exception& e) {
        failure = e.what();
      }
      row.Insert.reset(); // released by this thread while it has the engine
      lock.lock();
      if (!failure.empty()) {
        WriteFailures.push_back(std::move(failure));
        MayHaveWriteFailures = true;
      }
      FreeMessages.push_back(std::move(row.Message));
      WriterBusy = false;
      WriterDone.notify_all();
    }
  }

  // Waits until every row handed over is written.
  void Drain() {
    if (!Writer.joinable()) return;
    std::unique_lock<std::mutex> lock(WriterMutex);
    if (!Queued.empty()) WriterWake.notify_one();
    WriterDone.wait(lock, [&] { return Queued.empty() && !WriterBusy; });
  }

  // The writer takes no signal: those of the process stay with the threads
  // that expect them (a host's, zolrun's main thread).
  void StartWriter() {
    WithSignalsBlocked([this] {
      Writer = std::thread([this] {
        pthread_setname_np(pthread_self(), "zol-db-writer"); // told apart in tools
        // Woken at every row, a writer of the ordinary class would take the
        // processor of the thread that woke it (the run) whenever the
        // machine is busy: the run would wait for each row's insert. A batch
        // thread never preempts on waking; it runs beside the run.
        const sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
        WriterLoop();
      });
    });
  }

  void StopWriter() {
    if (!Writer.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(WriterMutex);
      WriterStop = true;
    }
    WriterWake.notify_all();
    Writer.join();
    WriterStop = false;
  }

  // The oldest failure of a row written in the background, told once.
  std::string TakeWriteFailure() {
    if (!MayHaveWriteFailures) return std::string();
    std::lock_guard<std::mutex> lock(WriterMutex);
    if (WriteFailures.empty()) return std::string();
    std::string f = std::move(WriteFailures.front());
    WriteFailures.pop_front();
    MayHaveWriteFailures = !WriteFailures.empty();
    return f;
  }

  // Hands a row over to the writer; Taken is false when a value of it does
  // not go in as it is. The row is filled into the caller's spare message
  // first, then queued in one turn of the lock, which gives the caller a
  // message back from the writer for the next row.
  void HandOver(const std::shared_ptr<TPreparedInsert>& p, const std::vector<TDBValue>& Buffer,
                const std::vector<bool>& Posted, bool& Taken) {
    // A message taken back from the writer keeps its old bytes: every slot
    // gets its value or its NULL flag, and the engine reads no other.
    Spare.resize(p->P.InBuf.size());
    Taken = FillColumnInput(*p, Buffer, Posted, Spare.data());
    if (!Taken) return;
    bool wake = false;
    {
      std::unique_lock<std::mutex> lock(WriterMutex);
      if (Queued.size() >= MaxQueued) WriterWake.notify_one();
      WriterDone.wait(lock, [&] { return Queued.size() < MaxQueued; });
      Queued.push_back({p, std::move(Spare)});
      Spare.clear();
      if (!FreeMessages.empty()) {
        Spare = std::move(FreeMessages.back());
        FreeMessages.pop_back();
      }
      wake = Queued.size() >= WakeAt;
    }
    if (!Writer.joinable()) StartWriter();
    if (wake) WriterWake.notify_one();
  }

  // Inserts a row of a dataset: the values of the fields posted, in the
  // statement's order. A value that the columns' own types do not take as
  // it is (text for a number, say) goes the general way, where the engine
  // converts it or says why not. With Background, in an explicit
  // transaction, the row may be written while the caller goes on; a failure
  // is then told later (TakeWriteFailure).
  void InsertRow(const std::string& sql, std::weak_ptr<TPreparedInsert>& kept,
                 const std::vector<TDBValue>& Buffer, const std::vector<bool>& Posted,
                 TDBValue* Returned, bool Background, const TInsertColumns* Columns) {
    std::shared_ptr<TPreparedInsert> p = kept.lock();
    if (p && p->Sql != sql) p.reset();
    bool written = false;
    if (Background && Tra && !Returned && p) {
      HandOver(p, Buffer, Posted, written);
      if (written) return;
    }
    Drain();
    try {
      Status st;
      WithTransaction(st, [&](ITransaction* tra) {
        if (!p) kept = p = KeptInsert(st, tra, sql, Background && !Returned ? Columns : nullptr);
        if (!FillColumnInput(*p, Buffer, Posted, p->P.InBuf.data())) return;
        Prepared& q = p->P;
        q.Stmt->execute(&st, tra, p->InFormat(), q.InBuf.empty() ? nullptr : q.InBuf.data(),
                        q.OutMeta.get(), q.OutBuf.empty() ? nullptr : q.OutBuf.data());
        p->FormatTaken = true;
        if (Returned && !q.Cols.empty()) *Returned = DecodeRow(q)[0];
        written = true;
      });
    } catch (const FbException& e) {
      // A kept insert that failed may be stale: prepared again next time.
      ReleaseKept();
      throw EDatabaseError("Database statement failed: " + ShortSQL(sql) + ":\n" +
                           StatusText(e.getStatus()));
    }
    if (written) return;
    TDBParams params;
    for (size_t i = 0; i < Posted.size(); ++i)
      if (Posted[i]) params.push_back(Buffer[i]);
    std::vector<std::vector<TDBValue>> rows;
    Run(sql, params, Returned ? &rows : nullptr, nullptr);
    if (Returned && !rows.empty() && !rows[0].empty()) *Returned = rows[0][0];
  }

  // Reserves Amount more values of a generator: its value after them.
  TDBValue ReserveGeneratorValues(const std::string& Generator, int64_t Amount) {
    Drain();
    const std::string sql =
        "SELECT GEN_ID(" + QuotedIdent(Generator) + ", CAST(? AS BIGINT)) FROM RDB$DATABASE";
    return Guard("Database statement failed: " + sql, [&]() -> TDBValue {
      const TDBParams params{Amount};
      try {
        Status st;
        return WithTransaction(st, [&](ITransaction* tra) -> TDBValue {
          std::unique_ptr<Prepared>& kept = GeneratorBlocks[Generator];
          if (!kept) {
            auto p = std::make_unique<Prepared>();
            Prepare(st, tra, sql, params, *p);
            kept = std::move(p);
          }
          Prepared& p = *kept;
          FillInput(p, params);
          Ref<IResultSet> rs(
              p.Stmt->openCursor(&st, tra, p.InMeta.get(), p.InBuf.data(), p.OutMeta.get(), 0));
          TDBValue v;
          if (rs->fetchNext(&st, p.OutBuf.data()) == IStatus::RESULT_OK) v = DecodeRow(p)[0];
          rs->close(&st);
          rs.p = nullptr;
          return v;
        });
      } catch (...) {
        // Prepared again next time: the failure may have been the statement's.
        GeneratorBlocks.erase(Generator);
        throw;
      }
    });
  }

  // Runs a statement; fills rows (all of them, or the one that an executed
  // statement returns) when asked. A SELECT asked for its columns alone is
  // only prepared: its rows are never read.
  int64_t Run(const std::string& sql, const TDBParams& params,
              std::vector<std::vector<TDBValue>>* rows, std::vector<ColumnInfo>* cols) {
    Drain();
    return Guard("Database statement failed: " + ShortSQL(sql), [&]() -> int64_t {
      Status st;
      return WithTransaction(st, [&](ITransaction* tra) -> int64_t {
        Prepared p;
        Prepare(st, tra, sql, params, p);
        if (!ChangesRowsOnly(p)) ReleaseKept();
        FillInput(p, params);
        if (cols) *cols = p.Cols;
        if (IsSelect(p) && cols && !rows) return 0;
        if (IsSelect(p)) {
          Ref<IResultSet> rs(p.Stmt->openCursor(&st, tra, p.InMeta.get(),
                                                p.InBuf.empty() ? nullptr : p.InBuf.data(),
                                                p.OutMeta.get(), 0));
          while (rs->fetchNext(&st, p.OutBuf.data()) == IStatus::RESULT_OK) {
            if (rows) rows->push_back(DecodeRow(p));
          }
          rs->close(&st);
          rs.p = nullptr;
          return rows ? static_cast<int64_t>(rows->size()) : 0;
        }
        p.Stmt->execute(&st, tra, p.InMeta.get(), p.InBuf.empty() ? nullptr : p.InBuf.data(),
                        p.OutMeta.get(), p.OutBuf.empty() ? nullptr : p.OutBuf.data());
        if (rows && !p.Cols.empty()) rows->push_back(DecodeRow(p));
        return static_cast<int64_t>(p.Stmt->getAffectedRecords(&st));
      });
    });
  }
};

// ---------------------------------------------------------------------------
// Names

std::string QuotedIdent(const std::string& Name) {
  if (Name.empty()) throw EDatabaseError("An empty name is no database identifier");
  if (Name.size() > DBMaxIdentifierBytes)
    throw EDatabaseError("The name \"" + Name + "\" is longer than the database's limit of " +
                         std::to_string(DBMaxIdentifierBytes) + " bytes");
  std::string r = "\"";
  for (char c : Name) {
    r += c;
    if (c == '"') r += '"';
  }
  return r + "\"";
}

std::string QuotedLiteral(const std::string& Text) {
  std::string r = "'";
  for (char c : Text) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r + "'";
}

// ---------------------------------------------------------------------------
// Fields and datasets

bool TField::IsNull() const {
  return DBValueIsNull(Value());
}

const TDBValue& TField::Value() const {
  static const TDBValue null;
  const TDataSet& d = *DataSet;
  if (d.FState == dsInsert) return d.FBuffer.at(Index);
  if (d.FCur < 0 || d.FCur >= d.RecordCount()) return null;
  return d.FRows[d.FCur].at(Index);
}

double TField::AsFloat() const {
  const TDBValue& v = Value();
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto s = std::get_if<std::string>(&v)) return static_cast<double>(StrToFloat(*s));
  return std::nan("");
}

int64_t TField::AsInteger() const {
  const TDBValue& v = Value();
  if (auto i = std::get_if<int64_t>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(std::llround(*d));
  if (auto s = std::get_if<std::string>(&v)) return StrToInt64(*s);
  return 0;
}

std::string TField::AsString() const {
  const TDBValue& v = Value();
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) return FloatToStr(*d);
  return "";
}

void TField::SetValue(const TDBValue& V) {
  TDataSet& d = *DataSet;
  const bool computing = d.FState == dsCalcFields && FieldKind != fkData;
  if (d.FState != dsInsert && !computing)
    throw EDatabaseError("Dataset not in insert mode: field " + FieldName + " cannot be set");
  TDBValue v = V;
  if (auto dv = std::get_if<double>(&v); dv && !std::isfinite(*dv)) v = TDBValue{};
  if (computing) {
    d.FRows.at(d.FCur).at(Index) = std::move(v);
    return;
  }
  d.FBuffer.at(Index) = std::move(v);
  d.FAssigned.at(Index) = true;
}

void TField::SetAsFloatElsewise(double V) {
  TDataSet& d = *DataSet;
  if (d.FState != dsInsert || static_cast<size_t>(Index) >= d.FBuffer.size()) {
    SetValue(V);
    return;
  }
  d.FBuffer[Index] = std::isfinite(V) ? TDBValue(V) : TDBValue();
  d.FAssigned[Index] = true;
}

uint64_t TDataSet::NextFieldsVersion() {
  static std::atomic<uint64_t> versions{0};
  return ++versions;
}

void TDataSet::Close() {
  FFields.clear();
  FieldsChanged();
  FRows.clear();
  FBuffer.clear();
  FAssigned.clear();
  FState = dsInactive;
  FCur = -1;
  FEof = true;
}

size_t TDataSet::TNoCaseHash::operator()(std::string_view S) const noexcept {
  return static_cast<size_t>(zol::HashText(S, true));
}

bool TDataSet::TNoCaseEqual::operator()(std::string_view A, std::string_view B) const noexcept {
  return SameText(A, B);
}

TField* TDataSet::FindField(const std::string& Name) const {
  if (FFieldIndex.empty())
    for (size_t i = 0; i < FFields.size(); ++i)
      FFieldIndex.emplace(FFields[i]->FieldName, i); // the first of a name stays
  const auto it = FFieldIndex.find(std::string_view(Name));
  return it == FFieldIndex.end() ? nullptr : FFields[it->second].get();
}

TField& TDataSet::FieldByName(const std::string& Name) const {
  if (TField* f = FindField(Name)) return *f;
  throw EDatabaseError("Field '" + Name + "' not found");
}

void TDataSet::First() {
  FCur = FRows.empty() ? -1 : 0;
  FEof = FRows.empty();
}

void TDataSet::Next() {
  if (FCur + 1 < RecordCount())
    ++FCur;
  else
    FEof = true;
}

void TDataSet::Last() {
  FCur = RecordCount() - 1;
  FEof = FRows.empty();
}

void TDataSet::Append() {
  if (FState == dsInactive) throw EDatabaseError("Cannot append to a closed dataset");
  FBuffer.assign(FFields.size(), TDBValue{});
  FAssigned.assign(FFields.size(), false);
  FState = dsInsert;
  if (OnNewRecord) OnNewRecord(*this);
}

void TDataSet::Post() {
  if (FState != dsInsert) return;
  DoPost(FBuffer, FAssigned);
  if (!KeepsPostedRows() && FRows.size() == 1) {
    // The record posted before gives its storage to the next one.
    FRows.front().swap(FBuffer);
  } else {
    if (!KeepsPostedRows()) FRows.clear();
    FRows.push_back(std::move(FBuffer));
  }
  FBuffer.clear();
  FAssigned.clear();
  FState = dsBrowse;
  FCur = RecordCount() - 1;
  FEof = false;
  CalcRow(FCur);
}

void TDataSet::Cancel() {
  if (FState == dsInsert) FState = dsBrowse;
  FBuffer.clear();
  FAssigned.clear();
}

void TDataSet::DoPost(std::vector<TDBValue>&, const std::vector<bool>&) {}

void TDataSet::SetFields(std::vector<std::unique_ptr<TField>> Fields) {
  FFields = std::move(Fields);
  FieldsChanged();
  for (const auto& [name, kind] : FCalcFieldDefs) {
    if (FindField(name)) continue; // a column of the rows wins over a computed one
    auto f = std::make_unique<TField>(this, FieldCount(), name, ftFloat, 0);
    f->FieldKind = kind;
    FFields.push_back(std::move(f));
    FieldsChanged();
  }
}

void TDataSet::SetRows(std::vector<std::vector<TDBValue>> Rows) {
  FRows = std::move(Rows);
  for (auto& row : FRows)
    row.resize(FFields.size());
  FState = dsBrowse;
  RecalcFields();
  First();
}

void TDataSet::DefineCalcField(const std::string& Name, TFieldKind Kind) {
  if (Kind == fkData) throw EDatabaseError("Field " + Name + " is not a computed field");
  if (!HasCalcFieldDef(Name)) FCalcFieldDefs.emplace_back(Name, Kind);
}

bool TDataSet::HasCalcFieldDef(const std::string& Name) const {
  for (const auto& d : FCalcFieldDefs)
    if (SameText(d.first, Name)) return true;
  return false;
}

void TDataSet::CalcRow(int Row) {
  if (!OnCalcFields || FState != dsBrowse || Row < 0 || Row >= RecordCount()) return;
  if (FCalcKnownOf != FFieldsVersion || FFieldsVersion == 0) {
    bool any = false;
    for (const auto& f : FFields)
      any = any || f->FieldKind != fkData;
    FHasCalcFields = any;
    FCalcKnownOf = FFieldsVersion;
  }
  if (!FHasCalcFields) return;
  const int cur = FCur;
  const bool eof = FEof;
  FCur = Row;
  FState = dsCalcFields;
  struct TRestore {
    TDataSet& D;
    int Cur;
    bool Eof;
    ~TRestore() {
      D.FState = dsBrowse;
      D.FCur = Cur;
      D.FEof = Eof;
    }
  } restore{*this, cur, eof};
  OnCalcFields(*this);
}

void TDataSet::RecalcFields() {
  for (int r = 0; r < RecordCount(); ++r)
    CalcRow(r);
}

void TDataSet::AppendRowsOf(const TDataSet& Source) {
  std::vector<int> map(FFields.size(), -1);
  for (size_t i = 0; i < FFields.size(); ++i)
    if (TField* f = Source.FindField(FFields[i]->FieldName)) map[i] = f->Index;
  for (int r = 0; r < Source.RecordCount(); ++r) {
    Append();
    for (size_t i = 0; i < map.size(); ++i)
      if (map[i] >= 0 && !DBValueIsNull(Source.Row(r)[map[i]]))
        FFields[i]->SetValue(Source.Row(r)[map[i]]);
    Post();
  }
}

void TDBMemTable::AddField(const std::string& Name, TFieldType Type, int Size) {
  if (Active()) throw EDatabaseError("Fields cannot be added to an open table");
  int index = FieldCount();
  FFields.push_back(std::make_unique<TField>(this, index, Name, Type, Size));
  FieldsChanged();
}

void TDBMemTable::Open() {
  if (!Active()) SetRows({});
}

void TDBMemTable::CopyDataSet(const TDataSet& Source) {
  TDataSet::Close();
  std::vector<std::unique_ptr<TField>> fields;
  for (int i = 0; i < Source.FieldCount(); ++i) {
    const TField& s = Source.Fields(i);
    auto f = std::make_unique<TField>(this, i, s.FieldName, s.DataType, s.Size);
    f->DisplayFormat = s.DisplayFormat;
    f->DisplayLabel = s.DisplayLabel;
    fields.push_back(std::move(f));
  }
  SetFields(std::move(fields));
  std::vector<std::vector<TDBValue>> rows;
  for (int r = 0; r < Source.RecordCount(); ++r)
    rows.push_back(Source.Row(r));
  SetRows(std::move(rows));
}

void TDBMemTable::EmptyDataSet() {
  FRows.clear();
  First();
}

// ---------------------------------------------------------------------------
// Queries

void TDBQuery::Open() {
  if (!Connection) throw EDatabaseError("The query has no connection");
  std::vector<std::vector<TDBValue>> rows;
  std::vector<ColumnInfo> cols;
  Connection->Internal().Run(SQL, Params, RowsUnread ? nullptr : &rows, &cols);
  std::vector<TDBColumn> columns;
  for (const ColumnInfo& c : cols)
    columns.push_back({c.Name, c.FieldType, c.Size});
  OpenOver(columns, std::move(rows));
}

void TDBQuery::Refresh() {
  // Formats and labels that the user of the query set stay with the fields.
  std::map<std::string, std::tuple<std::string, std::string, int>> kept;
  for (const auto& f : FFields)
    kept[UpperCase(f->FieldName)] = {f->DisplayFormat, f->DisplayLabel, f->Tag};
  int pos = FCur;
  Open();
  for (const auto& f : FFields)
    if (auto it = kept.find(UpperCase(f->FieldName)); it != kept.end())
      std::tie(f->DisplayFormat, f->DisplayLabel, f->Tag) = it->second;
  if (pos >= 0 && pos < RecordCount()) FCur = pos;
}

int64_t TDBQuery::ExecSQL() {
  if (!Connection) throw EDatabaseError("The query has no connection");
  return Connection->ExecSQL(SQL, Params);
}

void TDBQuery::DoPost(std::vector<TDBValue>& Buffer, const std::vector<bool>& Assigned) {
  if (UpdateTableName.empty())
    throw EDatabaseError("The query has no table to write its records to");
  if (!Connection) throw EDatabaseError("The query has no connection");
  Insert(Buffer, Assigned);
}

void TDBQuery::OpenOver(const std::vector<TDBColumn>& Columns,
                        std::vector<std::vector<TDBValue>> Rows) {
  TDataSet::Close();
  std::vector<std::unique_ptr<TField>> fields;
  for (size_t i = 0; i < Columns.size(); ++i)
    fields.push_back(std::make_unique<TField>(this, static_cast<int>(i), Columns[i].Name,
                                              Columns[i].Type, Columns[i].Size));
  SetFields(std::move(fields));
  SetRows(std::move(Rows));
}

void TDBQuery::Insert(std::vector<TDBValue>& Buffer, const std::vector<bool>& Assigned) {
  // The ID field, found once per set of fields.
  if (FPost.IdOf != FFieldsVersion) {
    const TField* f = FindField("ID");
    FPost.IdIndex = f ? f->Index : -1;
    FPost.IdOf = FFieldsVersion;
  }
  TField* id = FPost.IdIndex >= 0 ? FFields[FPost.IdIndex].get() : nullptr;
  const bool setsId = id && !Assigned[id->Index];
  if (setsId && !IdGenerator.empty())
    Buffer[id->Index] = Connection->NextGeneratorValue(IdGenerator, IdStep);
  const bool readId = setsId && IdGenerator.empty();
  // The fields posted: the statement is made again only when they change.
  // They follow from the fields set (and the ID given), field kinds staying
  // with the set of fields: a record that sets the same fields as the one
  // before posts the same.
  bool same = !FPost.Sql.empty() && FPost.Table == UpdateTableName &&
              FPost.FieldsVersion == FFieldsVersion && FPost.ReadsId == readId &&
              FPost.Fields.size() == FFields.size();
  if (!same || FPost.SetsId != setsId || FPost.Assigned != Assigned) {
    FPost.Assigned = Assigned;
    FPost.SetsId = setsId;
    FPost.Fields.resize(FFields.size());
    for (size_t i = 0; i < FFields.size(); ++i) {
      const bool posted =
          (Assigned[i] || (setsId && !readId && id->Index == static_cast<int>(i))) &&
          FFields[i]->FieldKind == fkData;
      if (FPost.Fields[i] != posted) {
        same = false;
        FPost.Fields[i] = posted;
      }
    }
  }
  if (!same) {
    std::string names, marks;
    FPost.Columns = std::make_shared<TInsertColumns>();
    FPost.Columns->Table = UpdateTableName;
    for (size_t i = 0; i < FFields.size(); ++i) {
      if (!FPost.Fields[i]) continue;
      names += (names.empty() ? "" : ", ") + QuotedIdent(FFields[i]->FieldName);
      marks += marks.empty() ? "?" : ", ?";
      FPost.Columns->Names.push_back(FFields[i]->FieldName);
    }
    std::string sql = "INSERT INTO " + QuotedIdent(UpdateTableName);
    sql += names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")";
    if (readId) sql += " RETURNING " + QuotedIdent(id->FieldName);
    FPost.Table = UpdateTableName;
    FPost.Sql = std::move(sql);
    FPost.FieldsVersion = FFieldsVersion;
    FPost.ReadsId = readId;
    FPost.Kept.reset();
  }
  Connection->Internal().InsertRow(FPost.Sql, FPost.Kept, Buffer, FPost.Fields,
                                   readId ? &Buffer[id->Index] : nullptr, PostInBackground,
                                   FPost.Columns.get());
}

// ---------------------------------------------------------------------------
// Connection

namespace {
namespace fs = std::filesystem;

// The environment variable that marks a lock folder as one this library made
// for its own process: a process that inherits it makes its own.
constexpr const char* RunLockFolderVar = "ZOL_FIREBIRD_RUN_LOCK";

// This process's own lock folder (empty when the lock folder is shared: one
// that FIREBIRD_LOCK names), and the descriptor whose lock says the folder is
// in use.
std::string RunLockFolder;
int RunLockOwnerFd = -1;
// The shared lock folder that the engine uses, checked before each
// connection for a lock that an ended process holds.
std::string SharedLockFolder;

// Removes the folders of runs that have ended. A run holds a shared lock on
// its folder's "owner" file for as long as it lives, so an exclusive lock on
// it is had only when that run is gone, however it ended.
void RemoveFoldersOfEndedRuns(const fs::path& Base) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(Base, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("run-", 0) != 0) continue;
    const int fd = ::open((e.path() / "owner").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      // A folder is put in place with its owner file locked: one without
      // it is what a removal that was stopped half-way left.
      if (errno == ENOENT) fs::remove_all(e.path(), ec);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(e.path(), ec);
    ::close(fd);
  }
}

// Makes this process's lock folder in Base: made under a name that no sweep
// touches, its owner file locked, and then put in place.
std::string MakeRunLockFolder(const fs::path& Base) {
  std::string tmpl = (Base / ".new-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return {};
  std::error_code ec;
  const int fd = ::open((fs::path(tmpl) / "owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_SH) != 0) {
    if (fd >= 0) ::close(fd);
    fs::remove_all(tmpl, ec);
    return {};
  }
  const fs::path run = Base / ("run-" + fs::path(tmpl).filename().string().substr(5));
  if (::rename(tmpl.c_str(), run.c_str()) != 0) {
    ::close(fd);
    fs::remove_all(tmpl, ec);
    return {};
  }
  RunLockOwnerFd = fd;
  return run.string();
}

// Whether the thread with this id lives: a zombie's threads are gone too.
bool ThreadLives(int Tid) {
  const std::string stat = "/proc/" + std::to_string(Tid) + "/stat";
  FILE* f = std::fopen(stat.c_str(), "re");
  if (!f) return errno != ENOENT;
  char buf[512];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  const char* close = std::strrchr(buf, ')');
  return !(close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X'));
}

// The engine keeps the trace settings of every process that uses a lock
// folder in one shared file ("fb12_trace"), whose header holds a
// process-shared mutex that is not robust: a process killed while it holds
// it leaves it held, and each later connection of a process that uses the
// folder waits on it for ever. The engine makes the file anew (mutex
// included) when no live process has it open, so only a file that a live
// process still shares is a trap. Returns that file, or "".
//
// The header, as the engine lays it out on Linux: three 16-bit fields (type,
// header version 1, version), a timestamp at 8 and the mutex at 16, whose
// fields are the C library's: the lock word, a count, the id of the thread
// that holds it, a user count and the kind (128: process-shared).
struct TTraceHeader {
  uint16_t Type, HeaderVersion, Version, Pad;
  uint64_t Timestamp;
  int32_t Lock;
  uint32_t Count;
  int32_t Owner;
  uint32_t Users;
  int32_t Kind;
};

bool IsTraceFileName(const std::string& Name) {
  return Name.rfind("fb", 0) == 0 && Name.size() >= 8 &&
         Name.compare(Name.size() - 6, 6, "_trace") == 0;
}

// The header's mutex is held by a thread that has ended.
bool HeldByEndedThread(const TTraceHeader& H) {
  return H.HeaderVersion == 1 && (H.Kind & 128) != 0 && H.Lock != 0 && H.Owner > 0 &&
         !ThreadLives(H.Owner);
}

std::string TraceFileHeldByEndedProcess(const std::string& Folder) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(Folder, ec)) {
    if (!IsTraceFileName(e.path().filename().string())) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    TTraceHeader h{};
    bool trap = false;
    if (::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && HeldByEndedThread(h)) {
      // Held by a thread that is gone: a trap only while another process
      // keeps the file (its shared lock keeps the engine from making it anew).
      trap = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    }
    ::close(fd);
    if (trap) return e.path().string();
  }
  return {};
}

// A connection made through a shared lock folder may meet the trap after it
// was checked: a process that shares the folder is killed while it holds the
// trace mutex, and this process's engine takes the mutex next when a
// connection ends (the run's last moment). While this process uses such a
// folder, a thread watches its own threads: one that waits on a trace
// mutex that a thread which has ended holds gets it released (the lock word
// put back and its waiters woken, as the holder's unlock would have done),
// and the release is said on stderr naming the folder. A mutex a live thread
// holds is waited for; one no thread of this process waits on is left to
// the check above, which names it to the next run.
class TLockFolderWatch {
public:
  ~TLockFolderWatch() { Finish(); }
  void Start(const std::string& Folder) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FThread.joinable()) return;
    FStop = false;
    WithSignalsBlocked([&] { FThread = std::thread([this, Folder] { Watch(Folder); }); });
  }
  void Finish() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
  }

private:
  void Watch(const std::string& Folder) {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FWake.wait_for(lock, std::chrono::milliseconds(200), [this] { return FStop; }))
      for (const auto& [address, file] : MappedTraceFiles(Folder))
        if (ReleaseIfWaitedOn(address))
          std::fputs(
              (zol::EchoLine("Warning", "the database engine's lock folder " + Folder +
                                            " (FIREBIRD_LOCK) held a lock (" + file +
                                            ") that a process which has ended left held; it was "
                                            "released so that this run could go on") +
               "\n")
                  .c_str(),
              stderr);
  }

  // The trace files of Folder that this process maps from their start (a
  // file removed meanwhile included), by the address they are mapped at.
  static std::vector<std::pair<uintptr_t, std::string>>
  MappedTraceFiles(const std::string& Folder) {
    std::vector<std::pair<uintptr_t, std::string>> found;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return found;
    char line[4096 + 256];
    const std::string prefix = Folder + "/";
    while (std::fgets(line, sizeof line, maps)) {
      unsigned long start = 0, end = 0, offset = 0;
      int path = 0;
      if (std::sscanf(line, "%lx-%lx %*s %lx %*s %*s %n", &start, &end, &offset, &path) < 3 ||
          path == 0 || offset != 0 || end - start < sizeof(TTraceHeader))
        continue;
      std::string name = line + path;
      while (!name.empty() && name.back() == '\n')
        name.pop_back();
      const std::string deleted = " (deleted)";
      if (name.size() > deleted.size() &&
          name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.erase(name.size() - deleted.size());
      if (name.rfind(prefix, 0) != 0 || name.find('/', prefix.size()) != std::string::npos ||
          !IsTraceFileName(name.substr(prefix.size())))
        continue;
      found.emplace_back(start, name.substr(prefix.size()));
    }
    std::fclose(maps);
    return found;
  }

  // Whether a thread of this process waits on the futex at Word.
  static bool ThreadWaitsOn(const void* Word) {
    char want[64];
    std::snprintf(want, sizeof want, "%ld 0x%lx ", static_cast<long>(SYS_futex),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Word)));
    std::error_code ec;
    for (const fs::directory_entry& t : fs::directory_iterator("/proc/self/task", ec)) {
      FILE* f = std::fopen((t.path() / "syscall").c_str(), "re");
      if (!f) continue;
      char buf[256] = {};
      const bool got = std::fgets(buf, sizeof buf, f) != nullptr;
      std::fclose(f);
      if (got && std::strncmp(buf, want, std::strlen(want)) == 0) return true;
    }
    return false;
  }

  // Releases the trace mutex mapped at Address when a thread that has ended
  // holds it and a thread of this process waits on it. The header is read
  // through the kernel first, so that a mapping the engine has just
  // dropped is no fault.
  static bool ReleaseIfWaitedOn(uintptr_t Address) {
    TTraceHeader h{};
    iovec local{&h, sizeof h}, remote{reinterpret_cast<void*>(Address), sizeof h};
    if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) !=
            static_cast<ssize_t>(sizeof h) ||
        !HeldByEndedThread(h))
      return false;
    auto* header = reinterpret_cast<TTraceHeader*>(Address);
    if (!ThreadWaitsOn(&header->Lock)) return false;
    // The owner is claimed first: of two processes that release it, one
    // does; a thread that takes the mutex afterwards writes its own id.
    int32_t owner = h.Owner;
    if (!__atomic_compare_exchange_n(&header->Owner, &owner, 0, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
      return false;
    if (header->Users > 0) __atomic_fetch_sub(&header->Users, 1, __ATOMIC_RELAXED);
    __atomic_store_n(&header->Lock, 0, __ATOMIC_RELEASE);
    ::syscall(SYS_futex, &header->Lock, FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
    return true;
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;
};
TLockFolderWatch LockFolderWatch;

// Refuses a connection that would wait for ever on a lock that an ended
// process holds in a shared lock folder. A lock that a live process holds
// is waited for, however long.
void CheckSharedLockFolder() {
  if (SharedLockFolder.empty()) return;
  LockFolderWatch.Start(SharedLockFolder);
  const std::string held = TraceFileHeldByEndedProcess(SharedLockFolder);
  if (held.empty()) return;
  throw EDatabaseError(
      "the database engine's lock folder " + SharedLockFolder + " (FIREBIRD_LOCK) holds a lock (" +
      fs::path(held).filename().string() +
      ") that a process which has ended left held, and every database opened with that folder "
      "would wait for it for ever: remove the file " +
      held + " (the engine makes it anew) or end the other programs that use the folder, then " +
      "run again");
}
} // namespace

void WithSignalsBlocked(const std::function<void()>& Start) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    Start();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void EnsureEmbeddedEngineEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* lock = std::getenv("FIREBIRD_LOCK");
    const char* inherited = std::getenv(RunLockFolderVar);
    if (lock && *lock && !(inherited && std::strcmp(inherited, lock) == 0)) {
      SharedLockFolder = lock;
      return;
    }
    // The engine's default lock folder belongs to the server package and is
    // missing without it. Each process gets a folder of its own under one of
    // this user's: the engine keeps state in it that every process using the
    // folder shares (the trace settings, behind a mutex that a killed process
    // leaves held), while what keeps two runs off one database is the
    // engine's lock on the database file itself.
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec) / ("zol-firebird-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    struct stat sb {};
    if (::lstat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode) || sb.st_uid != ::getuid()) {
      // Someone else's folder of that name: take a fresh one.
      std::string tmpl = (fs::temp_directory_path(ec) / "zol-firebird-XXXXXX").string();
      if (::mkdtemp(tmpl.data()) == nullptr) return;
      dir = tmpl;
    }
    RemoveFoldersOfEndedRuns(dir);
    RunLockFolder = MakeRunLockFolder(dir);
    if (RunLockFolder.empty()) {
      // No folder of its own: the shared one, checked as a named one is.
      SharedLockFolder = dir.string();
      ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
      return;
    }
    ::setenv("FIREBIRD_LOCK", RunLockFolder.c_str(), 1);
    ::setenv(RunLockFolderVar, RunLockFolder.c_str(), 1);
  });
}

namespace {
std::vector<unsigned char> ConnectionBlock(Status& st, const std::string& user, int pageSize,
                                           bool forcedWrites = true, bool sweep = false) {
  IXpbBuilder* dpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  try {
    dpb->insertString(&st, isc_dpb_user_name, user.c_str());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    // File names are UTF-8 here; without this tag the client takes them in
    // the process's locale, and a name that is not ASCII fails under "C".
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    // The embedded engine only: a plain path never reaches a server. Its
    // page cache (set for the database's first attachment in the process,
    // never stored in the file): 1 MB, not the 8 MB that every such
    // attachment would allocate and clear; a run appends its rows to the
    // end of a table, and what the cache misses the system's file cache
    // holds.
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12\nDefaultDbCachePages=256");
    if (pageSize > 0) {
      dpb->insertInt(&st, isc_dpb_page_size, pageSize);
      dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
      dpb->insertInt(&st, isc_dpb_force_write, forcedWrites ? 1 : 0);
    }
    if (sweep) dpb->insertInt(&st, isc_dpb_sweep, isc_dpb_records);
    const unsigned char* b = dpb->getBuffer(&st);
    std::vector<unsigned char> r(b, b + dpb->getBufferLength(&st));
    dpb->dispose();
    return r;
  } catch (...) {
    dpb->dispose();
    throw;
  }
}
} // namespace

namespace {
// The engine's plugin modules (the engine, character sets, trace) and the
// character-set libraries (ICU) it loads keep thread-local data. The engine
// unloads them when its last attachment goes or when it shuts down, yet the
// threads that used them keep the thread-local slots, now pointing into
// unmapped memory, which exit-time tools that scan every thread's storage
// (the leak checker) crash on. Every such module loaded by the time a
// database is attached stays mapped until the process ends.
std::vector<std::string> EngineModules() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name &&
            (std::strstr(info->dlpi_name, "/firebird/") || std::strstr(info->dlpi_name, "libicu")))
          static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

void PinEnginePlugins() {
  for (const std::string& path : EngineModules())
    // RTLD_NOLOAD: only modules already loaded; the reference is kept on purpose.
    dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

namespace {
// The engine converts file names between UTF-8 and the character set of the
// calling thread's locale, which is ASCII in a host that never set one: a
// name that is not ASCII could not be converted. While a file is created or
// opened, this thread (only) runs in a UTF-8 locale; the host's own locale is
// left as it is.
class TUtf8FileNames {
public:
  TUtf8FileNames() {
    // Made once, freed when the library is unloaded.
    static const struct TLocale {
      locale_t L = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
      ~TLocale() {
        if (L) freelocale(L);
      }
    } utf8;
    if (utf8.L) FPrevious = uselocale(utf8.L);
  }
  ~TUtf8FileNames() {
    if (FPrevious) uselocale(FPrevious);
  }
  TUtf8FileNames(const TUtf8FileNames&) = delete;
  TUtf8FileNames& operator=(const TUtf8FileNames&) = delete;

private:
  locale_t FPrevious = static_cast<locale_t>(0);
};
} // namespace

namespace {
// The engine's client library takes SIGINT and SIGTERM when it is first
// used (its handlers shut the engine down, closing every attachment with its
// open transaction, and then call the handler they replaced). What a signal
// does is the host's to decide: a host that stops at the end of a step and
// then commits its rows would find its connection gone and the rows lost.
// The handlers the process had before a connection is made are put back.
class TKeepSignalHandlers {
public:
  TKeepSignalHandlers() {
    for (size_t i = 0; i < std::size(Signals); ++i)
      FKept[i] = ::sigaction(Signals[i], nullptr, &FOld[i]) == 0;
  }
  ~TKeepSignalHandlers() {
    for (size_t i = 0; i < std::size(Signals); ++i)
      if (FKept[i]) ::sigaction(Signals[i], &FOld[i], nullptr);
  }
  TKeepSignalHandlers(const TKeepSignalHandlers&) = delete;
  TKeepSignalHandlers& operator=(const TKeepSignalHandlers&) = delete;

private:
  static constexpr int Signals[] = {SIGINT, SIGTERM};
  struct sigaction FOld[std::size(Signals)]{};
  bool FKept[std::size(Signals)] = {};
};

// A call that connects to a database (making or opening it): the
// engine's environment set up and the shared lock folder checked first, the
// process's signal handlers kept, a failure said with What.
template <typename F> void ConnectingCall(const std::string& What, F&& Body) {
  TKeepSignalHandlers signals;
  TAfterEngineCall after;
  EnsureEmbeddedEngineEnvironment();
  CheckSharedLockFolder();
  Guard(What, std::forward<F>(Body));
}

// An attachment to Database, swept on the way when Swept.
IAttachment* AttachDatabase(const std::string& Database, const std::string& User, bool Swept) {
  Status st;
  auto dpb = ConnectionBlock(st, User, 0, true, Swept);
  TUtf8FileNames utf8;
  IAttachment* att = Provider()->attachDatabase(&st, Database.c_str(),
                                                static_cast<unsigned>(dpb.size()), dpb.data());
  PinEnginePlugins();
  return att;
}
} // namespace

TDBConnection::TDBConnection() : FImpl(std::make_unique<Impl>()) {}

TDBConnection::~TDBConnection() {
  try {
    Close();
  } catch (...) {
  }
}

bool TDBConnection::Connected() const {
  return FImpl->Att != nullptr;
}

void TDBConnection::CreateDatabase(int PageSize, bool ForcedWrites) {
  if (Connected()) throw EDatabaseError("Close the connection before creating a database");
  ConnectingCall("Cannot create the database " + Database, [&] {
    Status st;
    auto dpb = ConnectionBlock(st, UserName, PageSize, ForcedWrites);
    TUtf8FileNames utf8;
    IAttachment* att = Provider()->createDatabase(&st, Database.c_str(),
                                                  static_cast<unsigned>(dpb.size()), dpb.data());
    PinEnginePlugins();
    att->detach(&st);
  });
}

void TDBConnection::Open() {
  if (Connected()) return;
  ConnectingCall("Cannot open the database " + Database,
                 [&] { FImpl->Att = AttachDatabase(Database, UserName, false); });
}

void TDBConnection::OpenSwept() {
  if (Connected()) return;
  ConnectingCall("Cannot open the database " + Database,
                 [&] { FImpl->Att = AttachDatabase(Database, UserName, true); });
}

void TDBConnection::Close() {
  if (!FImpl->Att) return;
  FImpl->StopWriter(); // after the rows handed over; they go with the transaction
  FImpl->WriteFailures.clear();
  FImpl->MayHaveWriteFailures = false;
  FImpl->ReleaseKept();
  FImpl->Reserved.clear();
  Status st;
  if (FImpl->Tra) {
    try {
      FImpl->Tra->rollback(&st);
    } catch (const FbException&) {
      FImpl->Tra->release();
    }
    FImpl->Tra = nullptr;
  }
  try {
    FImpl->Att->detach(&st);
  } catch (const FbException&) {
    FImpl->Att->release();
  }
  FImpl->Att = nullptr;
}

void TDBConnection::TakeOver(TDBConnection& Other) {
  if (&Other == this) return;
  if (Connected()) throw EDatabaseError("Close the connection before it takes over another");
  // The writer thread, the prepared statements and the generators' values
  // go with the attachment they belong to.
  std::swap(FImpl, Other.FImpl);
  Database = Other.Database;
  UserName = Other.UserName;
}

void TDBConnection::Sync() {
  const int fd = ::open(Database.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fdatasync(fd) != 0) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw EDatabaseError("Cannot flush the database " + Database + " to the disk: " + why);
  }
  ::close(fd);
}

void TDBConnection::StartTransaction() {
  if (!Connected()) throw EDatabaseError("The database is not open");
  FImpl->Drain();
  if (FImpl->Tra) throw EDatabaseError("A transaction is already active");
  Guard("Cannot start a transaction", [&] {
    Status st;
    FImpl->Tra = FImpl->Att->startTransaction(&st, sizeof TPB, TPB);
  });
}

void TDBConnection::Commit() {
  if (!FImpl->Tra) return;
  FImpl->Drain();
  Guard("Cannot commit the transaction", [&] {
    Status st;
    FImpl->Tra->commit(&st);
    FImpl->Tra = nullptr;
  });
  // The rows that were written are kept; one that was not is told now.
  ThrowWriteFailure();
}

void TDBConnection::ThrowWriteFailure() {
  std::string failure = FImpl->TakeWriteFailure();
  if (failure.empty()) return;
  size_t more = 0;
  while (!FImpl->TakeWriteFailure().empty())
    ++more;
  if (more > 0) failure += Format(" (and %d more rows)", {static_cast<int>(more)});
  throw EDatabaseError(failure);
}

void TDBConnection::Rollback() {
  if (!FImpl->Tra) return;
  FImpl->Drain();
  FImpl->WriteFailures.clear(); // their rows go with the others
  FImpl->MayHaveWriteFailures = false;
  ITransaction* tra = FImpl->Tra;
  FImpl->Tra = nullptr;
  Guard("Cannot roll the transaction back", [&] {
    Status st;
    try {
      tra->rollback(&st);
    } catch (...) {
      tra->release();
      throw;
    }
  });
}

bool TDBConnection::InTransaction() const {
  return FImpl->Tra != nullptr;
}

int64_t TDBConnection::NextGeneratorValue(const std::string& Generator, int64_t Step) {
  if (Step <= 0) throw EDatabaseError("A generator's values are taken in positive steps");
  Impl::TReserved& r = FImpl->Reserved[Generator];
  if (r.Next > r.Last || r.Step != Step) {
    // Blocks grow with use: a run of many rows costs few statements, a
    // single row skips few values.
    TakeGeneratorBlock(Generator, Step, std::clamp<int64_t>(r.Block * 2, 16, 1024));
  }
  const int64_t v = r.Next;
  r.Next += Step;
  return v;
}

void TDBConnection::TakeGeneratorBlock(const std::string& Generator, int64_t Step, int64_t Block) {
  const TDBValue v = FImpl->ReserveGeneratorValues(Generator, Step * Block);
  const int64_t* last = std::get_if<int64_t>(&v);
  if (!last) throw EDatabaseError("The generator " + Generator + " gave no value");
  Impl::TReserved& r = FImpl->Reserved[Generator];
  r.Block = Block;
  r.Step = Step;
  r.Last = *last;
  r.Next = r.Last - Step * (Block - 1);
}

int64_t TDBConnection::ExecSQL(const std::string& SQL, const TDBParams& Params) {
  return Internal().Run(SQL, Params, nullptr, nullptr);
}

TDBValue TDBConnection::ExecSQLScalar(const std::string& SQL, const TDBParams& Params) {
  std::vector<std::vector<TDBValue>> rows;
  Internal().Run(SQL, Params, &rows, nullptr);
  if (rows.empty() || rows[0].empty()) return {};
  return rows[0][0];
}

void TDBConnection::ExecuteScript(const std::string& Script) {
  for (const std::string& s : SplitScript(Script))
    ExecSQL(s);
}

std::vector<std::string> TDBConnection::GetTableNames() {
  TDBQuery q(this);
  q.SQL = "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
          "AND COALESCE(RDB$RELATION_TYPE, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1";
  q.Open();
  std::vector<std::string> r;
  for (q.First(); !q.Eof(); q.Next())
    r.push_back(q.Fields(0).AsString());
  return r;
}

std::vector<std::string> TDBConnection::GetFieldNames(const std::string& TableName) {
  TDBQuery q(this);
  q.SQL = "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
          "ORDER BY RDB$FIELD_POSITION";
  q.Params = {TableName};
  q.Open();
  std::vector<std::string> r;
  for (q.First(); !q.Eof(); q.Next())
    r.push_back(q.Fields(0).AsString());
  return r;
}

// ---------------------------------------------------------------------------
// Scripts

std::vector<std::string> SplitScript(const std::string& Script) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string cur;
  size_t i = 0, n = Script.size();
  auto flush = [&] {
    std::string s = Trim(cur);
    cur.clear();
    if (s.empty()) return;
    std::string u = UpperCase(s.substr(0, 9));
    if (u == "SET TERM " || u == "SET TERM\t") {
      std::string t = Trim(s.substr(9));
      if (t.empty()) throw EDatabaseError("SET TERM without a terminator");
      term = t;
      return;
    }
    out.push_back(s);
  };
  while (i < n) {
    char c = Script[i];
    if (c == '\'' || c == '"') { // quoted: copied as it is
      size_t j = i + 1;
      while (j < n) {
        if (Script[j] == c) {
          if (j + 1 < n && Script[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      cur.append(Script, i, j + 1 - i);
      i = j + 1;
    } else if (c == '-' && i + 1 < n && Script[i + 1] == '-') {
      size_t j = Script.find('\n', i);
      i = j == std::string::npos ? n : j;
    } else if (c == '/' && i + 1 < n && Script[i + 1] == '*') {
      size_t j = Script.find("*/", i + 2);
      i = j == std::string::npos ? n : j + 2;
    } else if (Script.compare(i, term.size(), term) == 0) {
      i += term.size();
      flush();
    } else {
      cur += c;
      ++i;
    }
  }
  flush();
  return out;
}

const std::string& TDBScripts::Text(const std::string& Name) const {
  auto it = FScripts.find(Name);
  if (it == FScripts.end()) throw EDatabaseError("No script named " + Name);
  return it->second;
}

std::string TDBScripts::ReplaceMacro(const std::string& Text, const std::string& Macro,
                                     const std::string& Value, bool All) {
  std::string r = Text;
  size_t pos = 0;
  while ((pos = r.find(Macro, pos)) != std::string::npos) {
    r.replace(pos, Macro.size(), Value);
    pos += Value.size();
    if (!All) break;
  }
  return r;
}

void ShutdownDatabaseEngineAtExit() {
  // The engine's worker threads outlive the last connection; stopping them
  // before the process ends keeps exit-time tools (the leak checker stops
  // every thread to scan it) from meeting threads half torn down.
  if (EngineStarted) {
    PinEnginePlugins();
    ReleaseEmbeddedEngine();
    Fbclient().fb_shutdown(0, fb_shutrsn_app_stopped);
  }
  // The engine's last wait on the shared lock folder is behind it.
  LockFolderWatch.Finish();
  // The engine is down: this process's lock folder goes with it.
  if (!RunLockFolder.empty()) {
    std::error_code ec;
    fs::remove_all(RunLockFolder, ec);
    ::close(RunLockOwnerFd);
    RunLockOwnerFd = -1;
    RunLockFolder.clear();
  }
}
