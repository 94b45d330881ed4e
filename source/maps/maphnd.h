// Component performance maps: the characteristics that turbomachinery and
// several other components read at every evaluation pass.
//
// A map is one of three shapes:
//   - a one-dimensional table y(x) (TMap1in_1out), at most 150 points;
//   - a cross table over a grid of column arguments X (at most 40) and row
//     arguments Y (at most 150) holding one, two or three tables of values on
//     the same grid (TMap2in_1out, TMap2in_2out, TMap2in_3out);
//   - the kind-specific maps built on the cross table: inlet ram recovery,
//     propeller (rows = pitch angle, columns = map beta; J, efficiency, power
//     coefficient and a static-performance line), and the turbomachinery maps
//     (rows = corrected speed, columns = map beta; corrected flow, efficiency,
//     pressure ratio), with the compressor's surge line and the turbine's
//     pressure-ratio table built from its minimum and maximum pressure lines.
//
// Lookups interpolate linearly or quadratically and extend the end intervals
// beyond the table. Every map carries model, deterioration, variable-geometry
// and graph scale factors per parameter (index 1 = X, 2 = Y, 3..5 = the
// tables' values) and a two-point Reynolds correction, linear in log10 of the
// Reynolds number index:
//   f(RNI) = f1 + (log10 RNI - log10 RNI1) / (log10 RNI2 - log10 RNI1) (f2 - f1)
// and f2 above RNI2.
//
// Tables come from a text map file (maphndText.cpp) or from the XML copy
// embedded in the project document (maphndXml.cpp). Each map draws itself
// into the map graph view (maphndDraw.cpp) through the interface of
// MapGraphView.h.
//
// All arrays are 1-based as the tables are numbered (index 0 is unused), so
// that row r and column c of a table are Ctable1[r][c].
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/XmlDoc.h"
#include "source/maps/MapGraphView.h"
#include "vcl/QZUTIL32.h"
#include "vcl/NumInp.h"

class TFieldForm;
class TStringGrid;

// Array bounds of every map: a cross table holds at most this many rows
// (row arguments) and columns (column arguments); a 1-D map or extra line at
// most MaxMapRows points.
constexpr int32_t MaxMapRows = 150;
constexpr int32_t MaxMapCols = 40;
// A grid of cell maps (a schedule of modes by power codes) places its maps
// at most in this column and row: a stored cell beyond them would size the
// grid for it.
constexpr int32_t MaxMapGridCol = MaxMapCols;
constexpr int32_t MaxMapGridRow = MaxMapRows;

using TScalefactors = std::array<double, 6>;               // [1..5]
using TColarray = std::array<double, MaxMapRows + 1>;      // [1..150]
using TRowarray = std::array<double, MaxMapCols + 1>;      // [1..40]
using TCrossTable = std::array<TRowarray, MaxMapRows + 1>; // [row 1..150][col 1..40]
using TParnames = std::array<std::string, 6>;              // [1..5]
using TParTypes = std::array<TParType, 6>;                 // [1..5]

// Storage of a map's tables. A cross table (about 50 KB) is taken from the
// system in whole pages, which read as zeros until written: a map writes only
// the rows and columns its file holds, mostly a few pages of the table, and
// the rest is never touched (a zero-filled block from the heap would be
// written through). Smaller tables come from the heap.
namespace maptables {
inline constexpr size_t PagedBytes = 32 * 1024;
void* AllocatePages(size_t Bytes); // zeroed; throws std::bad_alloc
void FreePages(void* P, size_t Bytes) noexcept;
template <class T> struct TDelete {
  void operator()(T* P) const noexcept {
    if constexpr (sizeof(T) >= PagedBytes)
      FreePages(P, sizeof(T));
    else
      delete P;
  }
};
template <class T> using TOwned = std::unique_ptr<T, TDelete<T>>;
// A table of zeros.
template <class T> TOwned<T> MakeZeroed() {
  static_assert(std::is_trivially_destructible_v<T>);
  if constexpr (sizeof(T) >= PagedBytes)
    // Default-initialised in place: the pages' zeros are its values.
    return TOwned<T>(new (AllocatePages(sizeof(T))) T);
  else
    return TOwned<T>(new T());
}
template <class T> TOwned<T> MakeCopy(const T& Values) {
  TOwned<T> t = MakeZeroed<T>();
  *t = Values;
  return t;
}
} // namespace maptables

// A fixed-size table of a map that takes memory only once written. Until then
// it reads as zeros from one table shared by every map, so that a component
// whose map is never loaded (a project read and not shown, a map option that
// uses no map) does not carry some 50 KB per cross table. A table may also
// read from an immutable table it shares with other maps of the same file
// (Share, Adopt): maps of an unchanged map file then hold its tables once.
// Reading costs one pointer more than a plain array and never allocates;
// writing goes through Writable(), which gives the table its own memory
// first: zeros, or a copy of the shared table, so that a write is never seen
// by another map. Maps are not copied, and neither is this.
template <class T> class TMapTable {
public:
  using value_type = typename T::value_type;
  using const_iterator = typename T::const_iterator;

  TMapTable() noexcept = default;
  TMapTable(const TMapTable&) = delete;
  TMapTable& operator=(const TMapTable&) = delete;
  ~TMapTable() = default;
  // Assigns the whole table (std::array braces included).
  TMapTable& operator=(const T& Values) {
    if (FOwn) {
      *FOwn = Values;
    } else {
      FOwn = maptables::MakeCopy<T>(Values);
      FShared.reset();
      FData = FOwn.get();
    }
    return *this;
  }

  const T& Read() const noexcept { return *FData; }
  operator const T&() const noexcept { return *FData; }
  const value_type& operator[](size_t i) const noexcept { return (*FData)[i]; }
  const value_type* data() const noexcept { return FData->data(); }
  auto begin() const noexcept { return FData->cbegin(); }
  auto end() const noexcept { return FData->cend(); }

  // The table to write into, made on first need.
  T& Writable() {
    if (!FOwn) {
      FOwn = FShared ? maptables::MakeCopy<T>(*FShared) : maptables::MakeZeroed<T>();
      FShared.reset();
      FData = FOwn.get();
    }
    return *FOwn;
  }
  // Whether the table has been written (holds memory of its own).
  bool Owned() const noexcept { return FOwn != nullptr; }
  // Whether the table reads from a table shared with other maps.
  bool Shared() const noexcept { return FShared != nullptr; }
  // Neither written nor shared: the table reads as zeros.
  bool Untouched() const noexcept { return !FOwn && !FShared; }
  // The table's contents as an immutable table others may read (nullptr
  // while it reads as zeros); a table of its own becomes that shared table
  // without a copy.
  std::shared_ptr<const T> Share() {
    if (FOwn) {
      FShared = std::shared_ptr<const T>(std::move(FOwn));
      FData = FShared.get();
    }
    return FShared;
  }
  // Reads from Table from now on (zeros for nullptr); what the table held
  // of its own is dropped.
  void Adopt(std::shared_ptr<const T> Table) noexcept {
    FOwn.reset();
    FShared = std::move(Table);
    FData = FShared ? FShared.get() : &FZeros;
  }

  friend bool operator==(const TMapTable& a, const TMapTable& b) { return a.Read() == b.Read(); }

private:
  // Ownership is told by FOwn and FShared, not by comparing with the zeros'
  // address: a program linking the library may hold a zero table of its own.
  static inline const T FZeros{};
  const T* FData = &FZeros;
  maptables::TOwned<T> FOwn;
  std::shared_ptr<const T> FShared;
};

// The fixed-size tables of one map, by kind of table, each in the order its
// class lists them.
struct TMapTableList {
  static constexpr int MaxOfAKind = 6;
  std::array<TMapTable<TRowarray>*, MaxOfAKind> Rows{};
  std::array<TMapTable<TColarray>*, MaxOfAKind> Cols{};
  std::array<TMapTable<TCrossTable>*, MaxOfAKind> Cross{};
  int NRows = 0, NCols = 0, NCross = 0;
  void Add(TMapTable<TRowarray>& T) { Rows[NRows++] = &T; }
  void Add(TMapTable<TColarray>& T) { Cols[NCols++] = &T; }
  void Add(TMapTable<TCrossTable>& T) { Cross[NCross++] = &T; }
};

enum TMaptype {
  mtNone,
  mtXY,
  mtCompressor,
  mtTurbine,
  mtCombustor,
  mtInlet,
  mtCorrInlet,
  mtHX,
  mtPropeller,
  mtGen2in2out,
  mtGen2in1out,
  mtSpillCoeffs,
  mtAftBodyCoeffs,
  mtMaxRHEff
};

// The name of a map kind ("mtCompressor"), and the kind of a name (any case);
// False for a name that is no kind.
std::string MaptypeToStr(TMaptype t);
bool StrToMaptype(const std::string& s, TMaptype& t);

// What a map needs of the model window that owns its component. The model
// window implements it; a map without one sees the options' defaults.
class IMapModelServices {
public:
  virtual ~IMapModelServices() = default;
  // The project option "Warn on inconsistent map data" (default on): a
  // second or third table of a map whose grid differs from the first is
  // reported and the first table's grid kept.
  virtual bool WarnInconsistentMapData() = 0;
  // The project file with its full path; its folder is the base of relative
  // map file names, whatever the working folder.
  virtual std::string ProjectFilePath() { return ""; }
  // The model is calculating.
  virtual bool Simulating() { return false; }
  // The project tree shows a configuration / a case.
  virtual bool IsConfig() { return true; }
  virtual bool IsCase() { return false; }
  // The general option "Warn on deleting embedded map" (default on).
  virtual bool WarnOnDeleteEmbeddedMap() { return true; }
  // The model calculates off-design (with a case shown, the case is an
  // off-design case).
  virtual bool OffDesignSimulation() { return false; }
};

// The model window of a form: the first owner up the chain that provides the
// map services, or nullptr.
IMapModelServices* MapModelServicesOf(const TComponent* Form);

// Numbers in map files and map XML are written and read with a point,
// whatever the locale.
const TFormatSettings& MapFormatSettings();

// The first child element and an attribute of n, names matched without
// regard to case as the project document requires.
TXmlNode XmlChildCI(TXmlNode n, const std::string& name);
std::string XmlAttrCI(TXmlNode n, const std::string& name, const std::string& def = "");

// ---- lookups shared by every map -----------------------------------------------

// Interval index i and fraction f of x in the ascending arguments a[1..n]:
// x between a[i] and a[i+1] gives 0 <= f <= 1; below a[1] the first interval
// and above a[n] the last one are extended (f < 0, f > 1); a NaN x counts as
// above. n <= 1 gives i = 1, f = 0.
void FindMapArgIndex(const double* a, int32_t n, int32_t& i, double& f, double x);
// v[i] + f (v[i+1] - v[i]); a fraction of exactly 0 gives v[i] without
// reading v[i+1], which lies beyond a single-point table.
double InterpolateMapRow(const double* v, int32_t i, double f);

// ---- map file cache ------------------------------------------------------------

// Map files are read through one cache for the process, keyed by path, size
// and time stamp. How many times a map file was read from the disk, and
// forgetting every kept file.
size_t MapFileReadCount();
void ClearMapFileCache();
// How many times map file text was parsed into tables. A map of a file that
// another map read without a word, under the same name, kind, keywords and
// option and with the same bytes, takes that read's tables (shared until
// written) instead of parsing; ClearMapFileCache forgets those reads too.
size_t MapTextParseCount();

// ---- map text file ---------------------------------------------------------------

// The text map file being read or written: its whole text in memory, read
// by lines and by number tokens as the map format lays them out.
class TMapTextFile {
public:
  bool Open = false;
  std::string Text;
  size_t Pos = 0;

  void Assign(std::string text);
  void Close();
  bool Eof() const { return Pos >= Text.size(); }
  // Reads the rest of the current line (without its line end) and moves to
  // the next line; False at the end of the text.
  bool ReadLine(std::string& Line);
  // Skips the rest of the current line and its line end.
  void SkipLine();
  // The next number token, skipping blanks, tabs and line ends. rnEof when
  // only those remain (Value := 0); rnBad for a token that is no number.
  enum TReadNum { rnOk, rnEof, rnBad };
  TReadNum ReadNumber(double& Value);
  // Reads a line that must begin with two numbers (the rest is skipped).
  bool ReadPairLine(double& X, double& Y);
  // The rest of the current line holds only blanks.
  bool RestOfLineBlank() const;
  // The next line is empty or blank, or only blanks and line ends remain.
  bool NextLineBlankOrEnd() const;
  // Only blanks and line ends remain.
  bool OnlyBlanksRemain() const;
};

// ---- where a recorded pass reads the maps ------------------------------------------

class TMap;

// The maps that one pass reads, each with the extent of the arguments it
// was read at: the passes of a point's solve are recorded, each from its
// start (Begin), so that the converged state's pass tells whether it reads
// a map far beyond its lines. The lookups extend a table's end intervals
// linearly without bound, and far out that extension alone can balance an
// engine (a compressor many map widths below its lowest beta line, at a
// flow and pressure ratio no line of the map comes near). Outside a record
// a lookup pays the test of one flag; inside, a comparison or two. One
// model calculates at a time.
class TMapReadRecord {
public:
  // How far beyond its table, in widths of the table's range of that
  // argument, a converged state may read a map. A few widths out the
  // straight end segments still continue the map's trend at its edge, where
  // compressors run past a choke or surge line at low or high power: the
  // engine settles there and the points next to it are found from there
  // (host walks converge with a booster 1.4 and 2.7 widths below its lowest
  // beta line and go on). Far out only the line is left: along a choked
  // speed line the flow hardly changes with beta, so an iteration slides
  // along the extension to states that only the extension balances (4.8,
  // 5.2 and 13 widths below on those walks), which no point reaches from
  // the design point and from which the points after them fail. Three
  // widths lies between the two.
  static constexpr double FarBeyondWidths = 3;

  // A pass starts: the maps read so far are forgotten.
  static void Begin();
  // No more passes of the solve: lookups are not recorded.
  static void End();
  static bool Recording() { return FRecording; }
  // The maps read since Begin, in the order of their first read.
  static const std::vector<TMap*>& Maps() { return FMaps; }

private:
  friend class TMap;
  static inline bool FRecording = false;
  static inline uint32_t FEpoch = 0;
  static inline std::vector<TMap*> FMaps;
};

// ---- the map base --------------------------------------------------------------------

class TMap : public TObject {
public:
  ZOL_CLASS(TMap)
  // Creates a map of kind Amaptype for component form aCompform (may be
  // nullptr), taking Keywords[0] as its first table's keyword, aFileName
  // (a bare name is taken in the application folder) and its name aNameStr.
  // MapControlHandle (the map control frame's map field) is set to the new
  // map last.
  TMap(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
       const std::string& aFileName, const std::string& aNameStr,
       TMap** MapControlHandle = nullptr);
  ~TMap() override;

  // ---- fields, in declaration order
  TMapTextFile F;
  std::string Sline;
  bool MapLoaded = false;
  bool MapScaled = false;
  bool EditingMap = false;
  bool WarnOnReadingInconsistentData = false;
  bool Embedded = false;
  TScalefactors SFmg{1, 1, 1, 1, 1, 1};
  TScalefactors SF{1, 1, 1, 1, 1, 1};
  TScalefactors SFdeter{1, 1, 1, 1, 1, 1};
  TScalefactors SFvg{1, 1, 1, 1, 1, 1};
  std::string MapCodeStr = "99 ";
  std::string IDstring;
  std::string Keyword1;
  std::string Description;
  std::string ErrorStr;
  std::string NameStr;
  double TableKey = 0;
  int32_t Nrows = 0;
  TMaptype Maptype = mtNone;
  std::string MapFilename;
  std::string ModelPath;
  TFieldForm* CompForm = nullptr;
  IMapModelServices* OwningModelForm = nullptr;
  TParnames Parnames;
  TParnames Fldnames;
  TParTypes MapParTypes{};
  std::array<double, 3> RNI{0, 0.1, 1.0};   // [1..2]
  std::array<double, 3> f_RNI{0, 1.0, 1.0}; // [1..2]
  bool MapScaleReset = false;
  bool NoScaling = false;
  TInterpolationType InterpolationType = itLinear;
  std::unique_ptr<TXmlDocument> MapXmlDoc;

  // ---- virtual operations
  virtual bool ReadFromXML(TXmlNode AnXmlNode) = 0;
  virtual bool WriteToXML(TXmlNode AnXmlNode) = 0;
  virtual bool ReadFromTextFile(const std::string& CompIDstr) = 0;
  virtual bool WriteToTextFile(const std::string& CompIDstr, const std::string& TmpFileName) = 0;
  // ReadFromTextFile, unless the tables are still those of the last read
  // from this same file (name, time stamp and size) under the same option,
  // a read that said nothing: reading it again would give the same tables.
  // A map that holds no tables yet takes those of an earlier such read of
  // the same bytes by a map of its kind and keywords, as the read would
  // have set them.
  bool ReadFromTextFileIfChanged(const std::string& CompIDstr);
  // " Scale factors: SFbeta=1 SFnc=..." with the graph scale factors.
  virtual std::string SFinfoString();
  // Map value to graph value with SFmg, and back.
  virtual double FScale(int32_t ipar, double Value);
  virtual double FUnScale(int32_t ipar, double Value);
  // Forgets the tables: not loaded, no rows, no title, file name or XML copy.
  virtual void ClearMapData();
  // Copies the embedded document (not the tables) of Source.
  virtual void Assign(TMap* Source);
  // Every fixed-size table of the map (a read of a file shares them whole).
  virtual void ListTables(TMapTableList& /*L*/) {}

  // ---- scale factors and Reynolds correction
  // SF x SFdeter x SFvg of parameter SFindex; exactly 1 with NoScaling.
  double SFeff(int32_t SFindex) const;
  double ReynoldsFactor(double aRNI) const;
  // Whether ReynoldsFactor can give anything but f_RNI[2]: false when the two
  // factors are the same finite, non-zero number (bit for bit) and the line
  // between them is well defined, so that a caller may leave the index
  // uncomputed and still get the same factor.
  bool ReynoldsFactorVaries() const;

  // ---- file name and checks
  std::string SetPathName(const std::string& NewFileName, const std::string& aModelPath,
                          bool AnEmbedded);
  // True when loaded; else the error "<InitMsg> in component <owner>,\r\nno map loaded".
  bool CheckLoaded(const std::string& InitMsg);
  // Raise Exception when the map is not loaded / not scaled.
  void CheckandAbortIfNotLoaded() const;
  void CheckandAbortIfNotScaled() const;
  void CheckandAbortIfNotLoadedandScaled() const;

  // ---- graph (maphndDraw.cpp)
  // Axis labels, and the ranges whose automatic scaling is on.
  virtual void SetGraphAxisProperties(IMapGraphView& V);
  // Draws the map and places the design-point marker.
  virtual void DrawMap(IMapGraphView& V);
  // The status texts of the design point; empty where the map has none.
  virtual std::string DesignPointInfo(IMapGraphView& V);
  virtual std::string ExtraStatusString(IMapGraphView& V);
  // Moves the design point to the graph point under pixel (X, Y); False
  // when the pixel gives no point of the map (design point unchanged).
  virtual bool ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y);
  // The name of the contoured value, once per contour drawing.
  virtual void DrawCurveName(IMapGraphView& V);
  bool CurveNameDrawn = false;
  // The window of the map's graph, made on first need by the factory the
  // graphs register (nullptr without one).
  IMapGraphWindow* GraphWindow();
  // Shows the graph modally.
  void ShowGraph();
  // Dragging of the design-point marker allowed (the default) or not.
  void EnableDisableDesignPointShapeMove(bool DoEnable);
  bool DesignPointShapeMoveEnabled() const { return FDragEnabled; }
  // The design-point marker shown (the default) or hidden in the graph.
  void ShowDesignPointShape(bool DoShow);
  bool DesignPointShapeShown() const { return FMarkerShown; }

  // ---- external editing (MapControlFrame.cpp)
  // Opens the map in the map editor and takes the changes back: an embedded
  // map (LoadFromFile False) through a temporary text map in the temp
  // folder, a file map in its file (CompMapFileName, "NewMap" when blank).
  // With ModelReadOnly nothing is read back.
  void ExportOrEdit(const std::string& CompIDstr, const std::string& CompMapFileName,
                    bool LoadFromFile, bool ModelReadOnly);
  // The map editor: runs the editor on a file and returns when it ends;
  // False when it could not be started. None is set on this platform (no
  // one could use it), so that no program is launched.
  using TMapEditorRunner = std::function<bool(const std::string& FileName)>;
  static TMapEditorRunner MapEditorRunner;

  // ---- embedded XML (maphndXml.cpp)
  // False when ParentXmlNode holds the map element but the map could not be
  // read from it (the map is then not loaded); True otherwise, also when
  // there is no such element (nothing changes then).
  bool ReadMapFromXml(TXmlNode ParentXmlNode, const std::string& MapXmlName);
  void SaveMapToLocalModelXml();
  void WriteMapToXml(TXmlNode ParentXmlNode, const std::string& MapXmlName, bool IsLocalMap);
  bool OpenMapFromXML_ReadMapHeader_and_ReynoldsIndexData(TXmlNode AnXmlNode);
  void WriteXML_MapHeader_and_ReynoldsIndexData(TXmlNode AnXmlNode);
  // Pairs (X[i], Y[i]) of a "Table" element; Count := its Nrows.
  bool ReadXMLPairTable(TXmlNode TableNode, int32_t& Count, double* X, double* Y);
  void WriteXMLPairTable(TXmlNode TableNode, const std::string& ID, int32_t Count, const double* X,
                         const double* Y);

  // ---- text file (maphndText.cpp)
  bool OpenMap_ReadMapHeader_and_ReynoldsIndexData(const std::string& CompIDstr);
  bool ReadReynoldsIndexData();
  bool FindKeyword(const std::string& Keyword);
  bool WriteToTextFile_MapHeader_and_ReynoldsIndexData(const std::string& CompIDstr);

  // ---- reads of a recorded pass (TMapReadRecord)
  // Whether a converged state is held to this map's range (TMapReadRecord).
  // A map whose figure feeds no equation of the solver, as an installation
  // drag coefficient read for the installed thrust alone, cannot lead the
  // iteration onto a root of its extended ends: it is read wherever the
  // flight puts it (far beyond its lines at a standstill, where the drags
  // vanish).
  bool HoldsTheState = true;
  // A lookup at (X, Y) (Y NaN for a table of one argument).
  // (Inline: the maps are read several times a pass; only the first read
  // of a record, which enters the map in it, is a call.)
  void NoteRead(double X, double Y) {
    if (!TMapReadRecord::FRecording || !HoldsTheState) return;
    if (FReadEpoch != TMapReadRecord::FEpoch) [[unlikely]] {
      StartRecordedReads(X, Y);
      return;
    }
    FReadLo[1] = std::min(FReadLo[1], X);
    FReadHi[1] = std::max(FReadHi[1], X);
    FReadLo[2] = std::min(FReadLo[2], Y);
    FReadHi[2] = std::max(FReadHi[2], Y);
  }
  // The farthest the record read the map beyond its table: the argument (1
  // the column or only argument, 2 the row), its name, the value read, the
  // table's range of it, and the distance beyond the nearer end in widths
  // of that range. False when every read of the record lies within the
  // table, or the map was not read in the record.
  struct TReadBeyond {
    int32_t Arg = 0;
    std::string Name;
    double Value = 0, Lo = 0, Hi = 0, Widths = 0;
  };
  bool ReadBeyond(TReadBeyond& B) const;
  // The range of argument Arg over the table's lines; False when the table
  // has no width in it (a single line).
  virtual bool ArgumentRange(int32_t Arg, double& Lo, double& Hi) const;

protected:
  // The message of a failed lookup (help context 81208).
  void LookupError(const std::string& Prefix, const std::string& IDstr) const;
  // The text being written, saved through a temporary file on close.
  std::string FOut;
  bool FlushTextFile();
  // The project option that guards the grids of later tables.
  bool WarnInconsistentOption() const;
  // Reads a block's numbers five to a line: the count runs from the block's
  // first number; after every fifth the rest of the line is skipped.
  bool ReadBlockNumber(int32_t& Count, double& Value);
  void EndBlock(int32_t Count);
  // "Error reading Map Data Row from file:" (81214); False.
  bool DataRowError();
  // Anything raised while reading: "Error opening/reading Map from file:"
  // (81213), the file closed; False.
  bool ReadException();
  void WriteBlockNumber(int32_t& Count, double Value);
  void EndWriteBlock(int32_t Count);
  // What the tables were last read from by ReadFromTextFileIfChanged; empty
  // once anything else reads or clears them.
  std::string FTextReadKey;
  // The bytes read (a file's cached bytes, not a copy), and whether the
  // file's time stamp was old enough then for a later write to change it.
  std::shared_ptr<const std::string> FTextReadBytes;
  bool FTextReadStampTrusted = false;

private:
  // The first read of the record: the map enters it with this read's extent.
  void StartRecordedReads(double X, double Y);
  uint32_t FReadEpoch = 0;
  // The extent of the arguments read in the record of FReadEpoch ([1] X, [2] Y).
  std::array<double, 3> FReadLo{}, FReadHi{};
  std::unique_ptr<IMapGraphWindow> FGraphWindow;
  bool FDragEnabled = true;
  bool FMarkerShown = true;
};

// ---- one-dimensional table ----------------------------------------------------------

class TMap1in_1out : public TMap {
public:
  ZOL_CLASS(TMap1in_1out)
  using TMap::TMap;

  double In1design = 0;
  double Outval = 0;
  TMapTable<TColarray> InC1;
  TMapTable<TColarray> OutC1;
  void ListTables(TMapTableList& L) override {
    L.Add(InC1);
    L.Add(OutC1);
  }

  bool ReadFromXML(TXmlNode AnXmlNode) override;
  bool WriteToXML(TXmlNode AnXmlNode) override;
  bool ReadFromTextFile(const std::string& CompIDstr) override;
  bool WriteToTextFile(const std::string& CompIDstr, const std::string& TmpFileName) override;

  // The table at Invalue: quadratic with InterpolationType itQuadratic and
  // more than two points, else linear. False (O1 unchanged) with the lookup
  // message when the result is no finite number.
  bool Out1(double Invalue, const std::string& IDstr, double& O1);
  bool Outquad(double Invalue, const std::string& IDstr, double& O1);
  bool ArgumentRange(int32_t Arg, double& Lo, double& Hi) const override;

  void SetGraphAxisProperties(IMapGraphView& V) override;
  void DrawMap(IMapGraphView& V) override;
  std::string DesignPointInfo(IMapGraphView& V) override;
  std::string ExtraStatusString(IMapGraphView& V) override;
  bool ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) override;
};

// ---- cross tables -------------------------------------------------------------------------

class TMap2in_1out : public TMap {
public:
  ZOL_CLASS(TMap2in_1out)
  TMap2in_1out(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
               const std::string& aFileName, const std::string& aNameStr,
               TMap** MapControlHandle = nullptr);

  // ---- working fields of the last lookup
  std::string ValStr;
  int32_t xindex = 1, yindex = 1;
  double Fintpx = 0, Fintpy = 0;
  double Ctablemin = 0, Ctablemax = 0;
  double valy1 = 0, valy2 = 0;

  int32_t Ncols = 0;
  double Xindesign = 0, Yindesign = 0;
  TMapTable<TRowarray> Xin;
  TMapTable<TColarray> Yin;
  TMapTable<TCrossTable> Ctable1;
  void ListTables(TMapTableList& L) override {
    L.Add(Xin);
    L.Add(Yin);
    L.Add(Ctable1);
  }

  bool ReadFromXML(TXmlNode AnXmlNode) override;
  bool WriteToXML(TXmlNode AnXmlNode) override;
  bool ReadFromTextFile(const std::string& CompIDstr) override;
  bool WriteToTextFile(const std::string& CompIDstr, const std::string& TmpFileName) override;
  void ClearMapData() override;

  virtual bool WriteAllXMLTables(TXmlNode AnXmlNode);
  virtual bool ReadAllXMLTables(TXmlNode AnXmlNode);
  virtual bool ReadAllTables();
  virtual bool WriteAllTables();

  // Value of the first table at (X, Y); the search result stays for the
  // other tables.
  bool Out1(double X, double Y, const std::string& IDstr, double& O1);
  bool ArgumentRange(int32_t Arg, double& Lo, double& Hi) const override;
  // Table C at the stored search result.
  bool CtableOut(double X, double Y, const TCrossTable& C, const std::string& IDstr, double& O);

  // ---- text and XML tables
  bool ReadCrossTable(const std::string& Keyword, int32_t crosstablenr, TCrossTable& Vals);
  bool ReadColumnArgumentsBlock(int32_t& Count, int32_t& Rows, int32_t& Cols, TRowarray& Args);
  bool ReadRowBlock(int32_t Nvals, double& ArgValue, double* Vals);
  void WriteCrossTable(const std::string& Keyword, const TCrossTable& Vals);
  void WriteColumnArgumentsBlock();
  void WriteRowBlock(int32_t Nvals, double ArgValue, const double* Vals);
  // An extra line: keyword, key 2 + (n + 1)/1000, n arguments, a row block.
  // With Expected >= 0 another count n is not read on (the caller reports it).
  bool ReadExtraLine(const std::string& Keyword, int32_t& n, double* Args, double* Vals,
                     int32_t Expected);
  void WriteExtraLine(const std::string& Keyword, int32_t n, const double* Args,
                      const double* Vals);
  bool ReadXMLCrossTable(TXmlNode AnXmlNode, const std::string& Keyword, TCrossTable& Vals);
  void WriteXMLCrossTable(TXmlNode AnXmlNode, const std::string& Keyword, const TCrossTable& Vals);

  // ---- graph (maphndDraw.cpp)
  // The graph point (V.Xgraph, V.Ygraph) of map arguments (Xmapin = column,
  // Ymapin = row) in the standard view; False when a lookup fails.
  virtual bool Calc_XYgraph_in_std_map(IMapGraphView& V, double Xmapin, double Ymapin);
  // The graph point of grid node (row r, column c), from the tables alone.
  virtual void GridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y);
  void SetGraphAxisProperties(IMapGraphView& V) override;
  void DrawMap(IMapGraphView& V) override;
  std::string DesignPointInfo(IMapGraphView& V) override;
  std::string ExtraStatusString(IMapGraphView& V) override;
  bool ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) override;
  void DrawCurveName(IMapGraphView& V) override;
  // Contour lines of table C (parameter ipar) over the map's grid.
  void DrawCtableContours(IMapGraphView& V, const TCrossTable& C, int32_t ipar);
  // Table C (parameter ipar) against one argument, one curve per value of
  // the other; curve values at CurvelabPos (0 .. 1) along each curve.
  void DrawCtable_to_XorYin(IMapGraphView& V, const TCrossTable& C, int32_t ipar,
                            double CurvelabPos);
  // The map outline in pixels; False when a conversion failed (the points
  // up to it are kept).
  virtual bool CalcClipArray(IMapGraphView& V, std::vector<TPoint>& Pts);
  // Axis ranges of the standard view and of the table view.
  void ScaleXinYin(IMapGraphView& V);
  void ScaleCtable_to_XorYin(IMapGraphView& V, const TCrossTable& C, int32_t ipar,
                             const std::string& CvalName, const std::string& XinName,
                             const std::string& YinName);
  void GetCrosstableMinMax(const TCrossTable& C, double& Min, double& Max) const;
  // Beta and speed (column and row argument) of the cell that holds the
  // point (Xugraph, Yugraph) of the tables on the two axes; False (nothing
  // changed) when no cell holds it.
  bool GetXinYin_from_graph_with_Ctable_vals_on_axes(IMapGraphView& V, double Xugraph,
                                                     double Yugraph, const TCrossTable& Xtable,
                                                     const TCrossTable& Ytable, double& newXin,
                                                     double& newYin, int32_t XaxisPar = 0,
                                                     int32_t YaxisPar = 0);
  // Signed pixel distance of (Px, Py) from the line through the two points
  // (graph units).
  static double Distance_Point_To_Line(IMapGraphView& V, double Xline1, double Yline1,
                                       double Xline2, double Yline2, double Px, double Py);

protected:
  // Takes the grid of a table just read (rows, columns, arguments) or, with
  // the inconsistent-data option on, keeps the first table's grid and warns
  // of each difference.
  void AcceptGridCounts(int32_t Rows, int32_t Cols);
  void AcceptColumnArgs(int32_t Cols, const TRowarray& Args);
  void AcceptRowArgs(int32_t Rows, const TColarray& Args);
  void AcceptArgs(const double* Args, double* Target, int32_t n, const char* What);
  // The counts a table announces within 1..150 and 1..40, else the format
  // message; checked before any of the table is taken.
  bool CheckGridCounts(int32_t Rows, int32_t Cols);
  // A refused read leaves the map empty (no rows, no columns), so that no
  // writer or lookup takes the partly read tables; False.
  bool Refused();
  // Quadratic through three points of a row at X.
  double QuadAt(const double* xs, const double* ys, double x) const;
};

class TInletMap : public TMap2in_1out {
public:
  ZOL_CLASS(TInletMap)
  using TMap2in_1out::TMap2in_1out;
  // Ram recovery (parameter 3) is scaled on its loss 1 - RR.
  double FScale(int32_t ipar, double Value) override;
  double FUnScale(int32_t ipar, double Value) override;
};

class TMap2in_2out : public TMap2in_1out {
public:
  ZOL_CLASS(TMap2in_2out)
  TMap2in_2out(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
               const std::string& aFileName, const std::string& aNameStr,
               TMap** MapControlHandle = nullptr);
  std::string Keyword2;
  TMapTable<TCrossTable> Ctable2;
  void ListTables(TMapTableList& L) override {
    TMap2in_1out::ListTables(L);
    L.Add(Ctable2);
  }
  double O2 = 0;

  bool ReadAllTables() override;
  bool WriteAllTables() override;
  bool ReadAllXMLTables(TXmlNode AnXmlNode) override;
  bool WriteAllXMLTables(TXmlNode AnXmlNode) override;

  bool Out2(double X, double Y, const std::string& IDstr, double& O1, double& O2);

  void SetGraphAxisProperties(IMapGraphView& V) override;
  void DrawMap(IMapGraphView& V) override;
  std::string ExtraStatusString(IMapGraphView& V) override;
  void DrawCurveName(IMapGraphView& V) override;
};

class TMap2in_3out : public TMap2in_2out {
public:
  ZOL_CLASS(TMap2in_3out)
  TMap2in_3out(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
               const std::string& aFileName, const std::string& aNameStr,
               TMap** MapControlHandle = nullptr);
  std::string Keyword3;
  TMapTable<TCrossTable> Ctable3;
  void ListTables(TMapTableList& L) override {
    TMap2in_2out::ListTables(L);
    L.Add(Ctable3);
  }
  double O3 = 0;

  bool ReadAllTables() override;
  bool WriteAllTables() override;
  bool ReadAllXMLTables(TXmlNode AnXmlNode) override;
  bool WriteAllXMLTables(TXmlNode AnXmlNode) override;

  bool Out3(double X, double Y, const std::string& IDstr, double& O1, double& O2, double& O3);

  std::string ExtraStatusString(IMapGraphView& V) override;

protected:
  // The turbomachinery and propeller graph, shared by their classes: the
  // graph axes' parameters (flow or advance ratio 3, pressure ratio or power
  // coefficient 5) and their tables.
  int32_t XaxisPar() const { return Maptype == mtTurbine ? 5 : 3; }
  int32_t YaxisPar() const { return Maptype == mtTurbine ? 3 : 5; }
  const TCrossTable& XaxisTable() const { return Maptype == mtTurbine ? Ctable3 : Ctable1; }
  const TCrossTable& YaxisTable() const { return Maptype == mtTurbine ? Ctable1 : Ctable3; }
  bool TurboXYgraph(IMapGraphView& V, double Xmapin, double Ymapin);
  void TurboGridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y);
  void TurboAxisProperties(IMapGraphView& V);
  void TurboDrawMap(IMapGraphView& V);
  void DrawStandardMap(IMapGraphView& V);
  // Writes S, the value of speed line p, beside the line where it covers no
  // label drawn before, and Name (unless empty) by it.
  void LabelSpeedLine(IMapGraphView& V, int32_t p, const std::string& S, const std::string& Name);
  // One piece of a speed line from beta B1 to B2 (nothing when B1 > B2).
  bool DrawMapLineSegment(IMapGraphView& V, double B1, double B2, double Row);
  bool TurboResetDesignPoint(IMapGraphView& V, int32_t X, int32_t Y);
  void TurboDrawCurveName(IMapGraphView& V);
};

class TPropellerMap : public TMap2in_3out {
public:
  ZOL_CLASS(TPropellerMap)
  TPropellerMap(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
                const std::string& aFileName, const std::string& aNameStr,
                TMap** MapControlHandle = nullptr);
  double Betamap = 0, CPWmap = 0, ETAmap = 0, PropBetamap = 0, Jmap = 0;
  TMapTable<TColarray> Cp_static;
  TMapTable<TColarray> CfCp_static;
  void ListTables(TMapTableList& L) override {
    TMap2in_3out::ListTables(L);
    L.Add(Cp_static);
    L.Add(CfCp_static);
  }

  bool ReadAllTables() override;
  bool WriteAllTables() override;
  bool ReadAllXMLTables(TXmlNode AnXmlNode) override;
  bool WriteAllXMLTables(TXmlNode AnXmlNode) override;

  // Map beta at a pitch angle where the advance ratio is Jin (J falls with
  // map beta).
  bool FindMapBeta_for_given_PropPitchAngle_and_J(double PitchAnglein, double Jin,
                                                  double& OutputMapBeta);
  bool Out3for_given_PropPitchAngle_and_J(double PitchAnglein, double Jin, const std::string& IDstr,
                                          double& BetaMapOut, double& Etaout, double& CPWout);
  // The static-performance line at Invalue (linear).
  bool GetStaticCondOut(double Invalue, const std::string& IDstr, double& O1);

  bool Calc_XYgraph_in_std_map(IMapGraphView& V, double Xmapin, double Ymapin) override;
  void GridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y) override;
  void SetGraphAxisProperties(IMapGraphView& V) override;
  void DrawMap(IMapGraphView& V) override;
  std::string ExtraStatusString(IMapGraphView& V) override;
  bool ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) override;
  void DrawCurveName(IMapGraphView& V) override;
};

class TTurbCompMap : public TMap2in_3out {
public:
  ZOL_CLASS(TTurbCompMap)
  TTurbCompMap(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
               const std::string& aFileName, const std::string& aNameStr,
               TMap** MapControlHandle = nullptr);
  double Wcmap = 0, ETAmap = 0, PRmap = 0;
  // Pressure ratio (parameter 5) is scaled on its excess over 1.
  double FScale(int32_t ipar, double Value) override;
  double FUnScale(int32_t ipar, double Value) override;

  bool Calc_XYgraph_in_std_map(IMapGraphView& V, double Xmapin, double Ymapin) override;
  void GridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y) override;
  void SetGraphAxisProperties(IMapGraphView& V) override;
  void DrawMap(IMapGraphView& V) override;
  std::string ExtraStatusString(IMapGraphView& V) override;
  bool ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) override;
  void DrawCurveName(IMapGraphView& V) override;
};

class TCompressorMap : public TTurbCompMap {
public:
  ZOL_CLASS(TCompressorMap)
  using TTurbCompMap::TTurbCompMap;
  TMapTable<TColarray> Beta_stall;
  TMapTable<TColarray> PR_stall;
  TMapTable<TColarray> Wc_stall;
  void ListTables(TMapTableList& L) override {
    TTurbCompMap::ListTables(L);
    L.Add(Beta_stall);
    L.Add(PR_stall);
    L.Add(Wc_stall);
  }

  bool ReadAllTables() override;
  bool WriteAllTables() override;
  bool ReadAllXMLTables(TXmlNode AnXmlNode) override;
  bool WriteAllXMLTables(TXmlNode AnXmlNode) override;

  // Map beta of the surge line on every speed line.
  void CalcBetaStall();
  // (PRsurge - APR) x 100 / APR in percent, PRsurge on the surge line at AWc
  // (map values). A surge line of fewer than two points, two points of equal
  // flow or a zero APR give the lookup message and 0.
  double SurgeMargin(double AWc, double APR);

  // The outline runs along the surge line instead of the last beta.
  bool CalcClipArray(IMapGraphView& V, std::vector<TPoint>& Pts) override;
};

class TTurbineMap : public TTurbCompMap {
public:
  ZOL_CLASS(TTurbineMap)
  using TTurbCompMap::TTurbCompMap;
  TMapTable<TColarray> PRmin_vals;
  TMapTable<TColarray> PRmax_vals;
  void ListTables(TMapTableList& L) override {
    TTurbCompMap::ListTables(L);
    L.Add(PRmin_vals);
    L.Add(PRmax_vals);
  }

  bool ReadAllTables() override;
  bool WriteAllTables() override;
  bool ReadAllXMLTables(TXmlNode AnXmlNode) override;
  bool WriteAllXMLTables(TXmlNode AnXmlNode) override;

  // Ctable3 := PRmin + (PRmax - PRmin) x beta on every speed line.
  void BuildPRTable();
};

// ---- map grid XML ---------------------------------------------------------------------------

// Creates a cell map of a map grid.
using TMapFactory = TMap2in_1out* (*)(TMaptype, TFieldForm*, const std::vector<std::string>&,
                                      const std::string&, const std::string&);

// Both give the number of cell maps that could not be read from their
// elements (each cell keeps an unloaded map).
int32_t LoadMapGridFromModelXml(TXmlNode ParentNode, TXmlDocument& GridDoc, TStringGrid* Grid,
                                const std::string& MapName, const std::string& MapClass,
                                TMapFactory Factory, TMaptype Maptype,
                                const std::vector<std::string>& Keywords, TFieldForm* OwnerForm);
int32_t ReadMapGridFromXml(TXmlDocument& GridDoc, TStringGrid* Grid, TFieldForm* OwnerForm,
                           const std::string& MapName, const std::string& MapClass,
                           TMapFactory Factory, TMaptype Maptype,
                           const std::vector<std::string>& Keywords);
void SaveMapGridToXml(TXmlDocument& GridDoc, TStringGrid* Grid, const std::string& MapClass);
void WriteMapGridToModelXml(TXmlNode ParentNode, TStringGrid* Grid, TMaptype Maptype, bool IsLocal,
                            TXmlDocument& GridDoc, const std::string& MapClass);
