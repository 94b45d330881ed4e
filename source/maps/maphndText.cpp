// The component map text file: a "99 " header with the title, a "Reynolds:"
// line and keyword-headed tables.
//
//   99 Title of the map
//   Reynolds: RNI=0.1 f=1 RNI=1 f=1
//   Mass Flow                       <- keyword line of a cross table
//   R.0CC  X1 X2 X3 X4              <- size key (rows+1).(cols+1)/1000, column arguments
//   X5 ...                             five numbers a line
//   Y1  V11 V12 V13 V14             <- row argument, then the row's values
//   V15 ...
//
// Extra lines (surge line, static performance, minimum and maximum pressure)
// are one-row cross tables whose key gives the number of points. A 1-D table
// is a keyword line followed by x y pairs, one a line, ended by an empty line.
//
// The reader finds each table by searching forward for its keyword, so text
// between tables is skipped. Files are read as UTF-8 when valid, else as
// Windows-1252, and numbers are read and written with a point whatever the
// locale.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>


#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/maps/maphnd.h"

namespace {

// The powers of ten that are exact doubles.
constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Most table numbers have at most 15 significant digits and a small
// exponent: the digits as an integer and the power of ten are then exact
// doubles, and one multiplication or division gives the correctly rounded
// value that from_chars gives. False for anything else (from_chars decides).
bool QuickMapNumber(const char* first, const char* last, double& v) {
  TDecimalText d;
  if (!ReadDecimalText(std::string_view(first, static_cast<size_t>(last - first)), '.', d) ||
      !d.Short || d.Significant > 15 || d.Power < -22 || d.Power > 22)
    return false;
  double m = static_cast<double>(d.Mantissa);
  if (d.Power > 0) m *= kTens[d.Power];
  if (d.Power < 0) m /= kTens[-d.Power];
  v = d.Negative ? -m : m;
  return true;
}

// The tables' usual numbers: an optional sign, digits, and a point with
// digits after it or none ("0.12345", "-12", "1200.50000"), at most 19
// digits, 22 after the point, whose digits as an integer are at most 2^53.
// That integer and the power of ten are then exact doubles, and one division
// gives the correctly rounded value, the one from_chars and QuickMapNumber
// give. The number starts at First and must end at Last or at a blank or
// control character (where its token ends), End; one pass over the
// characters. False for anything else (the general route decides).
bool PlainMapNumber(const char* First, const char* Last, const char*& End, double& v) {
  const char* p = First;
  const bool negative = p < Last && *p == '-';
  if (p < Last && (*p == '-' || *p == '+')) ++p;
  // Unsigned: a longer run of digits wraps harmlessly before it is refused.
  uint64_t m = 0;
  const char* const intFirst = p;
  for (; p < Last && static_cast<unsigned char>(*p - '0') < 10; ++p)
    m = m * 10 + static_cast<uint64_t>(*p - '0');
  const ptrdiff_t intDigits = p - intFirst;
  if (intDigits == 0) return false;
  ptrdiff_t fraction = 0;
  if (p < Last && *p == '.') {
    const char* const fracFirst = ++p;
    for (; p < Last && static_cast<unsigned char>(*p - '0') < 10; ++p)
      m = m * 10 + static_cast<uint64_t>(*p - '0');
    fraction = p - fracFirst;
    if (fraction == 0) return false;
  }
  if (p != Last && static_cast<unsigned char>(*p) > ' ') return false;
  if (intDigits + fraction > 19 || fraction > 22 || m > (uint64_t{1} << 53)) return false;
  double d = static_cast<double>(m);
  if (fraction > 0) d /= kTens[fraction];
  v = negative ? -d : d;
  End = p;
  return true;
}

// A number token of the tables: optional sign, digits with an optional
// point, optional exponent. No INF, NAN or hexadecimal.
bool ParseMapNumber(std::string_view tok, double& v) {
  const char* end = nullptr;
  if (PlainMapNumber(tok.data(), tok.data() + tok.size(), end, v) && end == tok.data() + tok.size())
    return true;
  size_t p = 0;
  if (p < tok.size() && (tok[p] == '+' || tok[p] == '-')) ++p;
  if (p >= tok.size() || !(std::isdigit(static_cast<unsigned char>(tok[p])) || tok[p] == '.'))
    return false;
  const char* first = tok.data() + (tok[0] == '+' ? 1 : 0);
  const char* last = tok.data() + tok.size();
  if (QuickMapNumber(first, last, v)) return true;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  return ec == std::errc() && ptr == last;
}

// The shortest text that reads back as the same Double.
std::string ShortestNumber(double v) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : FloatToStr(v, MapFormatSettings());
}

// x in the default real format of the map files: sign or blank, one digit,
// a point, 14 digits, "E", the exponent's sign and four digits.
std::string Real23(double v) {
  std::string s = FloatToStrF(v, ffExponent, 15, 4, MapFormatSettings());
  return (std::signbit(v) ? "" : " ") + s;
}

int32_t KeyRows(double key) {
  return std::isfinite(key) && std::abs(key) < 1e6 ? static_cast<int32_t>(std::trunc(key)) - 1 : 0;
}

int32_t KeyCols(double key) {
  if (!std::isfinite(key) || std::abs(key) >= 1e6) return 0;
  return static_cast<int32_t>(std::lround((key - std::trunc(key)) * 1000)) - 1;
}

void ErrorOk(const std::string& msg) {
  MessageDlg(msg, mtError, {mbOK}, 0);
}

// ---- map file cache -----------------------------------------------------------------------------

// A map file as read: its bytes and their text, decoded once, when first
// asked for.
struct TMapFileData {
  std::string Bytes;
  std::string Text;
  bool Decoded = false;

  const std::string& DecodedText() {
    if (!Decoded) {
      Text = AnsiToUtf8Text(Bytes);
      Decoded = true;
    }
    return Text;
  }
  size_t Footprint() const { return Bytes.size() + Text.size(); }
};

// The map files read in this process, kept across models and projects:
// opening a project again, or another project on the same maps, does not
// read them again, nor decode their text again. An entry serves only while
// the file keeps its size and time stamp, and only when that stamp was older
// than two seconds at the read (the file system's clock is coarse: a file
// written again just after a read could keep both).
struct TMapFileEntry {
  std::string Path;
  long long Size = 0;
  long long Nanoseconds = 0;
  std::shared_ptr<TMapFileData> File;
};

constexpr size_t MapFileCacheEntries = 64;
constexpr size_t MapFileCacheMaxBytes = 16u << 20;

std::list<TMapFileEntry>& MapFileCache() {
  static std::list<TMapFileEntry> cache; // the most recently used first
  return cache;
}

size_t gMapFileReads = 0;
size_t gMapTextParses = 0;

// ---- parsed map files ---------------------------------------------------------------------------

// A read of a map file that said nothing, made by a map that held no tables
// yet, kept with the bytes it parsed: another map of the same kind and
// keywords on the same file (the next model of a project opened again, the
// same map in another component) takes what the read set instead of parsing
// the text and filling tables of its own. The tables are shared until a map
// writes one (scaling, editing, an embedded copy), which copies it first.
struct TMapParse {
  std::string Path;
  std::string Key;
  std::shared_ptr<const TMapFileData> File;
  std::string MapCodeStr, Description, Sline;
  std::array<double, 3> RNI{}, f_RNI{};
  double TableKey = 0;
  int32_t Nrows = 0, Ncols = 0;
  bool WarnOnReadingInconsistentData = false;
  // In the order of TMapTableList; nullptr for a table that reads zeros.
  std::array<std::shared_ptr<const TRowarray>, TMapTableList::MaxOfAKind> RowTables;
  std::array<std::shared_ptr<const TColarray>, TMapTableList::MaxOfAKind> ColTables;
  std::array<std::shared_ptr<const TCrossTable>, TMapTableList::MaxOfAKind> CrossTables;

  size_t Footprint() const {
    size_t n = File->Bytes.size();
    for (const auto& t : RowTables)
      n += t ? sizeof(TRowarray) : 0;
    for (const auto& t : ColTables)
      n += t ? sizeof(TColarray) : 0;
    for (const auto& t : CrossTables)
      n += t ? sizeof(TCrossTable) : 0;
    return n;
  }
};

constexpr size_t MapParseCacheEntries = 32;
constexpr size_t MapParseCacheMaxBytes = 32u << 20;

std::list<TMapParse>& MapParseCache() {
  static std::list<TMapParse> cache; // the most recently used first
  return cache;
}

// The file a text read parsed, noted only for a read that may keep its
// result.
bool gNoteParsedFile = false;
std::shared_ptr<const TMapFileData> gParsedFile;

// A file the file cache forgets is parsed again when next read.
void ForgetMapParses(const std::string& Path) {
  MapParseCache().remove_if([&](const TMapParse& p) { return p.Path == Path; });
}

// No table of M was written or shared: a read leaves them as it would in a
// new map (a table is written only up to the grid the file gives).
bool MapTablesUntouched(const TMapTableList& L) {
  for (int i = 0; i < L.NRows; ++i)
    if (!L.Rows[i]->Untouched()) return false;
  for (int i = 0; i < L.NCols; ++i)
    if (!L.Cols[i]->Untouched()) return false;
  for (int i = 0; i < L.NCross; ++i)
    if (!L.Cross[i]->Untouched()) return false;
  return true;
}

// What decides a read besides the file: the map's class, kind and keywords.
std::string MapReadKindKey(const TMap& M) {
  std::string key = typeid(M).name();
  key += '\n' + std::to_string(static_cast<int>(M.Maptype)) + '\n' + M.Keyword1;
  if (auto* x = dynamic_cast<const TMap2in_2out*>(&M)) key += '\n' + x->Keyword2;
  if (auto* x = dynamic_cast<const TMap2in_3out*>(&M)) key += '\n' + x->Keyword3;
  return key;
}

// Keeps what the read that just parsed File left in M (its tables become
// shared), replacing an older read under the same key.
void KeepMapParse(TMap& M, const TMapTableList& L, const std::string& Path, const std::string& Key,
                  std::shared_ptr<const TMapFileData> File) {
  if (!File || File->Bytes.size() > MapParseCacheMaxBytes / 8) return;
  std::list<TMapParse>& cache = MapParseCache();
  cache.remove_if([&](const TMapParse& p) { return p.Key == Key; });
  TMapParse p;
  p.Path = Path;
  p.Key = Key;
  p.File = std::move(File);
  p.MapCodeStr = M.MapCodeStr;
  p.Description = M.Description;
  p.Sline = M.Sline;
  p.RNI = M.RNI;
  p.f_RNI = M.f_RNI;
  p.Nrows = M.Nrows;
  if (auto* x = dynamic_cast<TMap2in_1out*>(&M)) {
    p.Ncols = x->Ncols;
    p.TableKey = x->TableKey;
    p.WarnOnReadingInconsistentData = x->WarnOnReadingInconsistentData;
  }
  for (int i = 0; i < L.NRows; ++i)
    p.RowTables[i] = L.Rows[i]->Share();
  for (int i = 0; i < L.NCols; ++i)
    p.ColTables[i] = L.Cols[i]->Share();
  for (int i = 0; i < L.NCross; ++i)
    p.CrossTables[i] = L.Cross[i]->Share();
  cache.push_front(std::move(p));
  size_t total = 0, n = 0;
  for (auto it = cache.begin(); it != cache.end();) {
    total += it->Footprint();
    if (++n > MapParseCacheEntries || total > MapParseCacheMaxBytes)
      it = cache.erase(it);
    else
      ++it;
  }
}

// Sets M as the kept read under Key of the same bytes as File set it; False
// (M unchanged) when there is none.
bool TakeMapParse(TMap& M, const TMapTableList& L, const std::string& Key, const TMapFileData& File,
                  const std::string& CompIDstr) {
  std::list<TMapParse>& cache = MapParseCache();
  auto it = std::find_if(cache.begin(), cache.end(), [&](const TMapParse& p) {
    return p.Key == Key && (p.File.get() == &File || p.File->Bytes == File.Bytes);
  });
  if (it == cache.end()) return false;
  cache.splice(cache.begin(), cache, it);
  const TMapParse& p = cache.front();
  M.F.Close();
  M.MapCodeStr = p.MapCodeStr;
  M.Description = p.Description;
  M.Sline = p.Sline;
  M.RNI = p.RNI;
  M.f_RNI = p.f_RNI;
  M.Nrows = p.Nrows;
  // A table of points sets neither the size key nor the grid option.
  if (auto* x = dynamic_cast<TMap2in_1out*>(&M)) {
    x->Ncols = p.Ncols;
    x->TableKey = p.TableKey;
    x->WarnOnReadingInconsistentData = p.WarnOnReadingInconsistentData;
  }
  for (int i = 0; i < L.NRows; ++i)
    L.Rows[i]->Adopt(p.RowTables[i]);
  for (int i = 0; i < L.NCols; ++i)
    L.Cols[i]->Adopt(p.ColTables[i]);
  for (int i = 0; i < L.NCross; ++i)
    L.Cross[i]->Adopt(p.CrossTables[i]);
  M.IDstring = "Map Text File \"" + M.MapFilename + "\" in " + CompIDstr;
  M.ErrorStr.clear();
  M.MapLoaded = true;
  return true;
}

// The file at Path, from the cache when it still holds it; raises what
// ReadFileBytes raises. Seen is the file's stamp when the caller just looked.
std::shared_ptr<TMapFileData> MapFileOf(const std::string& Path, const TFileStamp* Seen = nullptr) {
  std::list<TMapFileEntry>& cache = MapFileCache();
  const TFileStamp look = Seen ? *Seen : FileStampOf(Path);
  // No regular file reads as size -1 and time 0.
  const bool known = look.Size >= 0;
  const long long size = look.Size, ns = look.Time;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->Path != Path) continue;
    if (known && it->Size == size && it->Nanoseconds == ns) {
      cache.splice(cache.begin(), cache, it);
      return cache.front().File;
    }
    ForgetMapParses(it->Path);
    cache.erase(it);
    break;
  }
  const long long readTime = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  ++gMapFileReads;
  auto file = std::make_shared<TMapFileData>();
  file->Bytes = ReadFileBytes(Path);
  const std::string& bytes = file->Bytes;
  const bool trusted = known && ns < readTime - 2000000000LL &&
                       static_cast<long long>(bytes.size()) == size &&
                       bytes.size() <= MapFileCacheMaxBytes / 4;
  if (trusted) {
    // The stamp must not have moved while the file was read.
    if (FileStampOf(Path) == look) {
      cache.push_front(TMapFileEntry{Path, size, ns, file});
      size_t total = 0, n = 0;
      for (auto it = cache.begin(); it != cache.end();) {
        total += it->File->Footprint();
        if (++n > MapFileCacheEntries || total > MapFileCacheMaxBytes) {
          ForgetMapParses(it->Path);
          it = cache.erase(it);
        } else
          ++it;
      }
    }
  }
  return file;
}

} // namespace

size_t MapFileReadCount() {
  return gMapFileReads;
}

void ClearMapFileCache() {
  MapFileCache().clear();
  MapParseCache().clear();
  gParsedFile.reset();
}

size_t MapTextParseCount() {
  return gMapTextParses;
}

// ---- TMapTextFile -------------------------------------------------------------------------------

void TMapTextFile::Assign(std::string text) {
  Text = std::move(text);
  Pos = 0;
  Open = true;
}

void TMapTextFile::Close() {
  Open = false;
  Text.clear();
  Pos = 0;
}

bool TMapTextFile::ReadLine(std::string& Line) {
  Line.clear();
  if (Eof()) return false;
  const size_t e = Text.find_first_of("\r\n", Pos);
  if (e == std::string::npos) {
    Line = Text.substr(Pos);
    Pos = Text.size();
    return true;
  }
  Line = Text.substr(Pos, e - Pos);
  Pos = e + 1;
  if (Text[e] == '\r' && Pos < Text.size() && Text[Pos] == '\n') ++Pos;
  return true;
}

void TMapTextFile::SkipLine() {
  // Where ReadLine would leave the position, without the line.
  if (Eof()) return;
  const size_t e = Text.find_first_of("\r\n", Pos);
  if (e == std::string::npos) {
    Pos = Text.size();
    return;
  }
  Pos = e + 1;
  if (Text[e] == '\r' && Pos < Text.size() && Text[Pos] == '\n') ++Pos;
}

TMapTextFile::TReadNum TMapTextFile::ReadNumber(double& Value) {
  // On locals: the characters would otherwise make the compiler keep the
  // position and the text's bounds in memory at every step.
  const char* const text = Text.data();
  const size_t size = Text.size();
  size_t p = Pos;
  while (p < size && static_cast<unsigned char>(text[p]) <= ' ')
    ++p;
  Pos = p;
  if (Eof()) {
    Value = 0;
    return rnEof;
  }
  // A plain number is a whole token (it ends at a blank) of fewer than 64
  // characters: read in the same pass that finds its end.
  const char* end = nullptr;
  if (PlainMapNumber(text + p, text + size, end, Value)) {
    Pos = static_cast<size_t>(end - text);
    return rnOk;
  }
  const size_t start = p;
  const size_t stop = std::min(size, start + 64);
  while (p != stop && static_cast<unsigned char>(text[p]) > ' ')
    ++p;
  Pos = p;
  return ParseMapNumber(std::string_view(text + start, p - start), Value) ? rnOk : rnBad;
}

bool TMapTextFile::ReadPairLine(double& X, double& Y) {
  std::string line;
  ReadLine(line);
  // The first two tokens of the line, each at most 64 characters.
  std::string tok[2];
  size_t p = 0;
  for (auto& t : tok) {
    while (p < line.size() && static_cast<unsigned char>(line[p]) <= ' ')
      ++p;
    const size_t start = p;
    while (p < line.size() && static_cast<unsigned char>(line[p]) > ' ' && p - start < 64)
      ++p;
    t = line.substr(start, p - start);
  }
  return ParseMapNumber(tok[0], X) && ParseMapNumber(tok[1], Y);
}

bool TMapTextFile::RestOfLineBlank() const {
  for (size_t p = Pos; p < Text.size() && Text[p] != '\r' && Text[p] != '\n'; ++p)
    if (static_cast<unsigned char>(Text[p]) > ' ') return false;
  return true;
}

bool TMapTextFile::NextLineBlankOrEnd() const {
  return RestOfLineBlank() || OnlyBlanksRemain();
}

bool TMapTextFile::OnlyBlanksRemain() const {
  for (size_t p = Pos; p < Text.size(); ++p)
    if (static_cast<unsigned char>(Text[p]) > ' ') return false;
  return true;
}

// ---- header and Reynolds line
// ---------------------------------------------------------------------

bool TMap::OpenMap_ReadMapHeader_and_ReynoldsIndexData(const std::string& CompIDstr) {
  MapLoaded = false;
  ErrorStr.clear();
  if (Trim(MapFilename).empty()) {
    ErrorStr = "No Map Text File name specified in\r\n" + CompIDstr;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81202);
    return false;
  }
  IDstring = "Map Text File \"" + MapFilename + "\" in " + CompIDstr;
  TFileStamp look;
  const std::string path = AddBasePath(ModelPath, MapFilename, &look);
  if (look.Size < 0) {
    ErrorStr = IDstring + " does not exist" + "\r\n" +
               "Use Browse button on Component\"s Map Tabsheet to find map.";
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81210);
    return false;
  }
  std::shared_ptr<TMapFileData> file;
  try {
    file = MapFileOf(path, &look);
  } catch (const std::exception&) {
    const int code = errno;
    ErrorStr = "I/O error opening " + IDstring + "\r" + "Error code=" + IntToStr(code);
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81211);
    return false;
  }
  ++gMapTextParses;
  F.Assign(file->DecodedText());
  if (gNoteParsedFile) gParsedFile = std::move(file);
  std::string header;
  F.ReadLine(header);
  // The code is the first three characters, the title the rest of the line.
  const std::string code = header.substr(0, 3);
  if (code != "99 ") {
    ErrorStr = "Invalid first line map code string: \"" + code + "\"" + "\r\n" + "in " + IDstring +
               "\r" + "(should be 99 + space character + map title)";
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81205);
    F.Close();
    return false;
  }
  MapCodeStr = code;
  Description = header.substr(3);
  if (!ReadReynoldsIndexData()) {
    ErrorStr = "Invalid Reynolds Index data line\rin " + IDstring;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81206);
    F.Close();
    return false;
  }
  return true;
}

namespace {

// The value after Key in S up to the next blank; S loses everything up to
// and including the value.
bool ReadReynoldsValue(std::string& S, const std::string& Key, double& Value) {
  const size_t p = S.find(Key);
  if (p == std::string::npos) return false;
  S.erase(0, p + Key.size());
  const size_t e = S.find(' ');
  const std::string v = S.substr(0, e);
  S.erase(0, e == std::string::npos ? S.size() : e);
  return TryStrToDoubleAnyLocale(v, Value) && !Trim(v).empty() && v == Trim(v);
}

} // namespace

// The file's full name, time stamp and size, the option that decides the
// warnings of a read and the names its messages give; empty when the file
// cannot be looked at. Time, when given, is the file's time stamp; FileKey
// the part that decides what a read sets (no component name).
static std::string TextReadKey(const TMap& M, const std::string& CompIDstr, bool Warn,
                               std::chrono::nanoseconds* Time, std::string* Path = nullptr,
                               std::string* FileKey = nullptr, TFileStamp* Stamp = nullptr) {
  if (Trim(M.MapFilename).empty()) return "";
  // One look at the file, made while its name is found: this runs at every
  // calculation initialisation.
  TFileStamp look;
  const std::string path = AddBasePath(M.ModelPath, M.MapFilename, &look);
  if (Path) *Path = path;
  if (Stamp) *Stamp = look;
  if (look.Size < 0) return "";
  const std::chrono::nanoseconds ns{look.Time};
  if (Time) *Time = ns;
  // Written into one buffer each: this runs for every map at every
  // calculation's start.
  char timeDigits[24], sizeDigits[24];
  const auto digits = [](char (&To)[24], int64_t Value) {
    const std::to_chars_result r = std::to_chars(To, To + sizeof To, Value);
    return std::string_view(To, r.ec == std::errc() ? static_cast<size_t>(r.ptr - To) : 0);
  };
  const std::string_view timeText = digits(timeDigits, ns.count());
  const std::string_view sizeText = digits(sizeDigits, look.Size);
  const auto join = [&](std::string& To, std::initializer_list<std::string_view> Parts) {
    size_t n = timeText.size() + sizeText.size() + 3;
    for (std::string_view p : Parts)
      n += p.size() + 1;
    To.clear();
    To.reserve(n);
    for (std::string_view p : Parts)
      To.append(p).push_back('\n');
    To.append(timeText).push_back(' ');
    To.append(sizeText).push_back(' ');
    To.push_back(Warn ? '1' : '0');
  };
  if (FileKey) join(*FileKey, {path, M.MapFilename});
  std::string key;
  join(key, {path, M.ModelPath, M.MapFilename, CompIDstr});
  return key;
}

bool TMap::ReadFromTextFileIfChanged(const std::string& CompIDstr) {
  // One look at the file serves the check and, when it reads, the key the
  // file must still have after the read.
  std::chrono::nanoseconds fileTime{0};
  std::string path, fileKey;
  TFileStamp look;
  const std::string key =
      TextReadKey(*this, CompIDstr, WarnInconsistentOption(), &fileTime, &path, &fileKey, &look);
  if (!key.empty() && key == FTextReadKey && MapLoaded) {
    // A file written again soon after the read may keep its time stamp (the
    // file system's clock is coarse): then its bytes tell.
    bool same = FTextReadStampTrusted;
    if (!same && FTextReadBytes) {
      try {
        same = MapFileOf(path, &look)->Bytes == *FTextReadBytes;
      } catch (const std::exception&) {
        same = false;
      }
    }
    if (same) {
      // What a read that succeeds leaves besides the tables.
      ErrorStr.clear();
      return true;
    }
  }
  // The time stamp and the clock, both since the epoch.
  const std::chrono::nanoseconds readTime = std::chrono::system_clock::now().time_since_epoch();
  const std::string& before = key;
  std::shared_ptr<TMapFileData> file;
  try {
    if (!before.empty()) file = MapFileOf(path, &look);
  } catch (const std::exception&) {
    file.reset();
  }
  // The bytes the tables stand for, kept with them without a copy.
  const auto keepRead = [&] {
    FTextReadKey = before;
    FTextReadBytes = file ? std::shared_ptr<const std::string>(file, &file->Bytes) : nullptr;
    FTextReadStampTrusted = fileTime < readTime - std::chrono::seconds(2);
  };
  // A map without tables of its own reads as a new one would: another
  // map's read of these bytes tells what it would set.
  TMapTableList tables;
  ListTables(tables);
  const bool untouched = file && MapTablesUntouched(tables);
  const std::string parseKey = untouched ? fileKey + '\n' + MapReadKindKey(*this) : "";
  if (untouched && TakeMapParse(*this, tables, parseKey, *file, CompIDstr)) {
    keepRead();
    return true;
  }
  gParsedFile.reset();
  const size_t shown = zol::DialogLog().size();
  gNoteParsedFile = untouched;
  bool ok = false;
  try {
    ok = ReadFromTextFile(CompIDstr);
  } catch (...) {
    gNoteParsedFile = false;
    gParsedFile.reset();
    throw;
  }
  gNoteParsedFile = false;
  std::shared_ptr<const TMapFileData> parsed = std::move(gParsedFile);
  if (!ok) return false;
  // A read that said something says it again next time; a file that changed
  // while it was read is read again.
  if (zol::DialogLog().size() == shown && MapLoaded && !before.empty() &&
      TextReadKey(*this, CompIDstr, WarnInconsistentOption(), nullptr) == before) {
    keepRead();
    if (untouched) KeepMapParse(*this, tables, path, parseKey, std::move(parsed));
  }
  return true;
}

bool TMap::ReadReynoldsIndexData() {
  bool found = false;
  while (!found && F.ReadLine(Sline))
    found = Sline.find("Reynolds:") != std::string::npos;
  if (!found) {
    ErrorStr = "Keyword \"Reynolds:\" not found in map file " + MapFilename;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81204);
    F.Close();
    return false;
  }
  std::string s = Sline.size() > 9 ? Sline.substr(9) : "";
  double v[4];
  if (!ReadReynoldsValue(s, "RNI=", v[0]) || !ReadReynoldsValue(s, "f=", v[1]) ||
      !ReadReynoldsValue(s, "RNI=", v[2]) || !ReadReynoldsValue(s, "f=", v[3]))
    return false;
  RNI[1] = v[0];
  f_RNI[1] = v[1];
  RNI[2] = v[2];
  f_RNI[2] = v[3];
  return true;
}

bool TMap::FindKeyword(const std::string& Keyword) {
  bool found = false;
  if (!Keyword.empty()) {
    while (F.ReadLine(Sline)) {
      found = Sline.find(Keyword) != std::string::npos;
      if (found || F.Eof()) break;
    }
  }
  // A table needs lines after its keyword line.
  if (!found || F.Eof()) {
    ErrorStr = "Keyword \"" + Keyword + "\" not found in " + "\r" + IDstring + "\r" +
               "(invalid map format or wrong type of map)";
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81207);
    F.Close();
    return false;
  }
  return true;
}

// ---- block numbers
// ----------------------------------------------------------------------------------

bool TMap::ReadBlockNumber(int32_t& Count, double& Value) {
  // The end of the file inside a block is as wrong as a bad number: the
  // table would otherwise be completed with zeros.
  if (F.ReadNumber(Value) != TMapTextFile::rnOk) return false;
  ++Count;
  if (Count % 5 == 0) F.SkipLine();
  return true;
}

bool TMap::ReadException() {
  ErrorStr = "Error opening/reading Map from file:" + MapFilename;
  MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81213);
  F.Close();
  return false;
}

bool TMap::DataRowError() {
  ErrorStr = "Error reading Map Data Row from file:" + MapFilename;
  MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81214);
  return false;
}

void TMap::EndBlock(int32_t Count) {
  if (Count % 5 != 0) F.SkipLine();
}

void TMap::WriteBlockNumber(int32_t& Count, double Value) {
  const std::string s = Format("%12.5f", {Value}, MapFormatSettings());
  if (Count % 5 != 0 && !s.empty() && s[0] != ' ') FOut += ' ';
  FOut += s;
  ++Count;
  if (Count % 5 == 0) FOut += "\r\n";
}

void TMap::EndWriteBlock(int32_t Count) {
  if (Count % 5 != 0) FOut += "\r\n";
}

// ---- cross tables
// ------------------------------------------------------------------------------------

void TMap2in_1out::AcceptGridCounts(int32_t Rows, int32_t Cols) {
  if (!WarnOnReadingInconsistentData) {
    Nrows = Rows;
    Ncols = Cols;
    return;
  }
  if (Rows != Nrows)
    MessageDlg(Format("Nr of rows different for different crosstables in map %s\r\n\r\nValue for "
                      "1st crosstable (%d) retained",
                      {IDstring, Nrows}),
               mtWarning, {mbOK}, 0);
  if (Cols != Ncols)
    MessageDlg(Format("Nr of cols different for different crosstables in map %s\r\n\r\nValue for "
                      "1st crosstable (%d) retained",
                      {IDstring, Ncols}),
               mtWarning, {mbOK}, 0);
}

// Arguments Args[1..n] of a later table become the grid's Target, or, with
// the inconsistent-data option on, are compared with it: one warning for
// each argument that differs.
void TMap2in_1out::AcceptArgs(const double* Args, double* Target, int32_t n, const char* What) {
  for (int32_t i = 1; i <= n; ++i) {
    if (!WarnOnReadingInconsistentData)
      Target[i] = Args[i];
    else if (!(std::abs(Args[i] - Target[i]) <= 1e-15))
      MessageDlg(Format("%s input values different for different crosstables in map "
                        "%s\r\n\r\nValues for 1st crosstable retained",
                        {What, IDstring}),
                 mtWarning, {mbOK}, 0);
  }
}

void TMap2in_1out::AcceptColumnArgs(int32_t Cols, const TRowarray& Args) {
  const int32_t n = std::min(Cols, MaxMapCols);
  AcceptArgs(Args.data(), Xin.Writable().data(),
             WarnOnReadingInconsistentData ? std::min(n, Ncols) : n, "Column");
}

void TMap2in_1out::AcceptRowArgs(int32_t Rows, const TColarray& Args) {
  AcceptArgs(Args.data(), Yin.Writable().data(), std::min(Rows, MaxMapRows), "Row");
}

bool TMap2in_1out::CheckGridCounts(int32_t Rows, int32_t Cols) {
  // Beyond the arrays is as invalid as empty: such a map is refused whole,
  // and the map never takes the counts (a writer would read past its arrays).
  if (Rows <= 0 || Rows > MaxMapRows) {
    ErrorStr = Format("Nr of crosstable rows (=%d) invalid/wrong map format\r\n\r\n in %s.",
                      {Rows, IDstring});
    ErrorOk(ErrorStr);
    return false;
  }
  if (Cols <= 0 || Cols > MaxMapCols) {
    ErrorStr = Format("Nr of crosstable columns (=%d) invalid/wrong map format\r\n\r\n in %s.",
                      {Cols, IDstring});
    ErrorOk(ErrorStr);
    return false;
  }
  return true;
}

bool TMap2in_1out::Refused() {
  Nrows = 0;
  Ncols = 0;
  MapLoaded = false;
  return false;
}

bool TMap2in_1out::ReadColumnArgumentsBlock(int32_t& Count, int32_t& Rows, int32_t& Cols,
                                            TRowarray& Args) {
  if (!ReadBlockNumber(Count, TableKey)) {
    return DataRowError();
  }
  Rows = KeyRows(TableKey);
  Cols = KeyCols(TableKey);
  // A grid that is empty or beyond the arrays is refused before its
  // arguments are read.
  if (!CheckGridCounts(Rows, Cols)) return false;
  AcceptGridCounts(Rows, Cols);
  for (int32_t c = 1; c <= Cols; ++c) {
    double v;
    if (!ReadBlockNumber(Count, v)) {
      return DataRowError();
    }
    if (c <= MaxMapCols) Args[c] = v;
  }
  EndBlock(Count);
  return true;
}

bool TMap2in_1out::ReadRowBlock(int32_t Nvals, double& ArgValue, double* Vals) {
  int32_t count = 0;
  if (!ReadBlockNumber(count, ArgValue)) {
    ErrorStr = "Error reading Map Data Row Block from file:" + MapFilename;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81215);
    return false;
  }
  for (int32_t c = 1; c <= Nvals; ++c)
    if (!ReadBlockNumber(count, Vals[c])) {
      return DataRowError();
    }
  EndBlock(count);
  return true;
}

bool TMap2in_1out::ReadCrossTable(const std::string& Keyword, int32_t /*crosstablenr*/,
                                  TCrossTable& Vals) {
  if (!FindKeyword(Keyword)) return false;
  int32_t count = 0, rows = 0, cols = 0;
  TRowarray args{};
  if (!ReadColumnArgumentsBlock(count, rows, cols, args)) return false;
  AcceptColumnArgs(cols, args);
  TColarray rowArgs{};
  for (int32_t r = 1; r <= Nrows; ++r)
    if (!ReadRowBlock(Ncols, rowArgs[r], Vals[r].data())) return false;
  AcceptRowArgs(Nrows, rowArgs);
  return true;
}

bool TMap2in_1out::ReadExtraLine(const std::string& Keyword, int32_t& n, double* Args, double* Vals,
                                 int32_t Expected) {
  if (!FindKeyword(Keyword)) return false;
  int32_t count = 0;
  double key;
  if (!ReadBlockNumber(count, key)) {
    return DataRowError();
  }
  n = KeyCols(key);
  // The caller compares the count with its speed lines: a count that is not
  // the one expected, or does not fit the arrays, is not read on.
  if (n < 0 || n > MaxMapRows || (Expected >= 0 && n != Expected)) return true;
  for (int32_t i = 1; i <= n; ++i)
    if (!ReadBlockNumber(count, Args[i])) {
      return DataRowError();
    }
  EndBlock(count);
  double arg;
  return ReadRowBlock(n, arg, Vals);
}

// ---- readers per class
// ---------------------------------------------------------------------------------

bool TMap2in_1out::ReadFromTextFile(const std::string& CompIDstr) {
  FTextReadKey.clear();
  Nrows = 0;
  Ncols = 0;
  try {
    if (!OpenMap_ReadMapHeader_and_ReynoldsIndexData(CompIDstr)) {
      F.Close();
      return false;
    }
    const bool ok = ReadAllTables();
    F.Close();
    if (!ok) return Refused();
    MapLoaded = Nrows > 0;
    return true;
  } catch (const std::exception&) {
    ReadException();
    return Refused();
  }
}

bool TMap2in_1out::ReadAllTables() {
  WarnOnReadingInconsistentData = false;
  return ReadCrossTable(Keyword1, 1, Ctable1.Writable());
}

bool TMap2in_2out::ReadAllTables() {
  if (!TMap2in_1out::ReadAllTables()) return false;
  WarnOnReadingInconsistentData = WarnInconsistentOption();
  return ReadCrossTable(Keyword2, 2, Ctable2.Writable());
}

bool TMap2in_3out::ReadAllTables() {
  if (!TMap2in_2out::ReadAllTables()) return false;
  WarnOnReadingInconsistentData = WarnInconsistentOption();
  return ReadCrossTable(Keyword3, 3, Ctable3.Writable());
}

namespace {

bool CountMismatch(TMap* m, int32_t n, int32_t Nrows, const std::string& What) {
  if (n == Nrows) return false;
  m->ErrorStr = "Nr. of " + What +
                " points does not correspond to nr. of speed lines\rin map file " + m->MapFilename;
  MessageDlg(m->ErrorStr, mtError, {mbOK, mbHelp}, 81209);
  m->F.Close();
  return true;
}

} // namespace

bool TCompressorMap::ReadAllTables() {
  if (!TMap2in_3out::ReadAllTables()) return false;
  if (Ncols < 2) return true;
  int32_t n = 0;
  if (!ReadExtraLine("Surge Line", n, Wc_stall.Writable().data(), PR_stall.Writable().data(),
                     Nrows))
    return false;
  if (CountMismatch(this, n, Nrows, "SurgeLine")) return false;
  CalcBetaStall();
  return true;
}

bool TPropellerMap::ReadAllTables() {
  if (!TMap2in_3out::ReadAllTables()) return false;
  int32_t n = 0;
  if (!ReadExtraLine("Static Performance", n, Cp_static.Writable().data(),
                     CfCp_static.Writable().data(), Nrows))
    return false;
  return !CountMismatch(this, n, Nrows, "Static Performance");
}

bool TTurbineMap::ReadAllTables() {
  WarnOnReadingInconsistentData = false;
  int32_t nmin = 0, nmax = 0;
  TColarray speeds{};
  if (!ReadExtraLine("Min Pressure", nmin, speeds.data(), PRmin_vals.Writable().data(), -1))
    return false;
  if (nmin < 0 || nmin > MaxMapRows) return !CountMismatch(this, nmin, -1, "Min Pressure");
  if (!ReadExtraLine("Max Pressure", nmax, speeds.data(), PRmax_vals.Writable().data(), nmin))
    return false;
  // Both lines need one pressure ratio per speed line of the tables, else
  // the pressure-ratio table would take values from beyond them.
  if (CountMismatch(this, nmax, nmin, "Max Pressure")) return false;
  if (!ReadCrossTable(Keyword1, 1, Ctable1.Writable())) return false;
  if (CountMismatch(this, nmin, Nrows, "Min Pressure")) return false;
  WarnOnReadingInconsistentData = WarnInconsistentOption();
  if (!ReadCrossTable(Keyword2, 2, Ctable2.Writable())) return false;
  BuildPRTable();
  return true;
}

bool TMap1in_1out::ReadFromTextFile(const std::string& CompIDstr) {
  FTextReadKey.clear();
  Nrows = 0;
  try {
    if (!OpenMap_ReadMapHeader_and_ReynoldsIndexData(CompIDstr) || !FindKeyword(Keyword1)) {
      F.Close();
      return false;
    }
    // Lines before the first pair of numbers are skipped; a point counts
    // only when its line holds both numbers.
    int32_t count = 0;
    bool tooMany = false;
    double x, y;
    TColarray& in = InC1.Writable();
    TColarray& out = OutC1.Writable();
    while (!F.Eof())
      if (F.ReadPairLine(x, y)) {
        in[1] = x;
        out[1] = y;
        count = 1;
        break;
      }
    while (count > 0 && !F.NextLineBlankOrEnd()) {
      if (!F.ReadPairLine(x, y)) break;
      if (count == MaxMapRows) {
        tooMany = true;
        break;
      }
      ++count;
      in[count] = x;
      out[count] = y;
    }
    Nrows = count;
    if (tooMany || Nrows < 2) {
      ErrorStr = tooMany ? "Error reading map file " + MapFilename + "\r" + "more than " +
                               IntToStr(MaxMapRows) + " points"
                         : "Error reading map file " + MapFilename + "\r" + "only " +
                               IntToStr(Nrows) + " valid lines read";
      MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81212);
      F.Close();
      return false;
    }
    F.Close();
    MapLoaded = Nrows > 0;
    return true;
  } catch (const std::exception&) {
    return ReadException();
  }
}

// ---- writers
// -----------------------------------------------------------------------------------------------

bool TMap::WriteToTextFile_MapHeader_and_ReynoldsIndexData(const std::string& /*CompIDstr*/) {
  FOut.clear();
  if (MapFilename.empty()) return false;
  FOut += Format("%s %s", {Trim(MapCodeStr), Trim(Description)}) + "\r\n";
  // Enough digits to read back the same correction.
  FOut += "Reynolds: RNI=" + ShortestNumber(RNI[1]) + " f=" + ShortestNumber(f_RNI[1]) +
          " RNI=" + ShortestNumber(RNI[2]) + " f=" + ShortestNumber(f_RNI[2]) + "\r\n";
  return true;
}

bool TMap::FlushTextFile() {
  const std::string path = AddBasePath(ModelPath, MapFilename);
  try {
    // Through a temporary file: a failed write leaves the old file whole.
    WriteFileAtomically(path, FOut);
  } catch (const std::exception&) {
    FOut.clear();
    ErrorOk(Format("Could not create temp map file:\r\n%s!", {MapFilename}));
    return false;
  }
  FOut.clear();
  return true;
}

void TMap2in_1out::WriteColumnArgumentsBlock() {
  int32_t count = 0;
  WriteBlockNumber(count, (Nrows + 1) + (Ncols + 1) / 1000.0);
  for (int32_t c = 1; c <= Ncols; ++c)
    WriteBlockNumber(count, Xin[c]);
  EndWriteBlock(count);
}

void TMap2in_1out::WriteRowBlock(int32_t Nvals, double ArgValue, const double* Vals) {
  int32_t count = 0;
  WriteBlockNumber(count, ArgValue);
  for (int32_t c = 1; c <= Nvals; ++c)
    WriteBlockNumber(count, Vals[c]);
  EndWriteBlock(count);
}

void TMap2in_1out::WriteCrossTable(const std::string& Keyword, const TCrossTable& Vals) {
  FOut += Keyword + "\r\n";
  WriteColumnArgumentsBlock();
  for (int32_t r = 1; r <= Nrows; ++r)
    WriteRowBlock(Ncols, Yin[r], Vals[r].data());
  FOut += "\r\n";
}

void TMap2in_1out::WriteExtraLine(const std::string& Keyword, int32_t n, const double* Args,
                                  const double* Vals) {
  FOut += Keyword + "\r\n";
  int32_t count = 0;
  WriteBlockNumber(count, 2 + (n + 1) / 1000.0);
  for (int32_t i = 1; i <= n; ++i)
    WriteBlockNumber(count, Args[i]);
  EndWriteBlock(count);
  WriteRowBlock(n, 1.0, Vals);
}

bool TMap2in_1out::WriteToTextFile(const std::string& CompIDstr, const std::string& TmpFileName) {
  MapFilename = TmpFileName;
  if (!WriteToTextFile_MapHeader_and_ReynoldsIndexData(CompIDstr)) return false;
  WriteAllTables();
  return FlushTextFile();
}

bool TMap2in_1out::WriteAllTables() {
  WriteCrossTable(Keyword1, Ctable1);
  return true;
}

bool TMap2in_2out::WriteAllTables() {
  TMap2in_1out::WriteAllTables();
  WriteCrossTable(Keyword2, Ctable2);
  return true;
}

bool TMap2in_3out::WriteAllTables() {
  TMap2in_2out::WriteAllTables();
  WriteCrossTable(Keyword3, Ctable3);
  return true;
}

bool TCompressorMap::WriteAllTables() {
  TMap2in_3out::WriteAllTables();
  if (Ncols >= 2) WriteExtraLine("Surge Line", Nrows, Wc_stall.data(), PR_stall.data());
  return true;
}

bool TPropellerMap::WriteAllTables() {
  TMap2in_3out::WriteAllTables();
  WriteExtraLine("Static Performance", Nrows, Cp_static.data(), CfCp_static.data());
  return true;
}

bool TTurbineMap::WriteAllTables() {
  WriteExtraLine("Min Pressure", Nrows, Yin.data(), PRmin_vals.data());
  FOut += "\r\n";
  WriteExtraLine("Max Pressure", Nrows, Yin.data(), PRmax_vals.data());
  FOut += "\r\n";
  WriteCrossTable(Keyword1, Ctable1);
  WriteCrossTable(Keyword2, Ctable2);
  return true;
}

bool TMap1in_1out::WriteToTextFile(const std::string& CompIDstr, const std::string& TmpFileName) {
  MapFilename = TmpFileName;
  if (!WriteToTextFile_MapHeader_and_ReynoldsIndexData(CompIDstr)) return false;
  FOut += Keyword1 + "\r\n";
  for (int32_t i = 1; i <= Nrows; ++i)
    FOut += Real23(InC1[i]) + " " + Real23(OutC1[i]) + "\r\n";
  return FlushTextFile();
}
