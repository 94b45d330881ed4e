// The map base: creation, clearing, the checks before use, scale factors and
// the Reynolds correction.
#include "source/maps/maphnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/mman.h>

#include "platform/Dialogs.h"
#include "platform/KindCast.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "vcl/FldForm.h"

namespace {

// Supplies what maps of different shapes share: kind names, table memory, set-up and clearing,
// guards before use, and the arithmetic of scaling and Reynolds correction. A constructor fills in
// identity only and leaves the map unloaded; readers fill the tables later, and the guards test
// the flags MapLoaded and MapScaled. Recording spans calls: Begin opens an epoch, the first lookup
// in it enters the map through StartRecordedReads, and ReadBeyond then judges the collected extent
// against ArgumentRange. The names below are indexed by TMaptype, so their order must follow the
// enum.
const char* const kMaptypeNames[] = {
    "mtNone",          "mtXY",      "mtCompressor", "mtTurbine",    "mtCombustor",  "mtInlet",
    "mtCorrInlet",     "mtHX",      "mtPropeller",  "mtGen2in2out", "mtGen2in1out", "mtSpillCoeffs",
    "mtAftBodyCoeffs", "mtMaxRHEff"};

} // namespace

void* maptables::AllocatePages(size_t Bytes) {
  void* p = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure by MAP_FAILED, which is not a null pointer, so a null test would miss it.
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

// Bytes must be the size that was allocated; TDelete and MakeZeroed both use sizeof(T). No
// destructor runs here, which is why MakeZeroed accepts trivially destructible tables only.
void maptables::FreePages(void* P, size_t Bytes) noexcept {
  ::munmap(P, Bytes);
}

std::string MaptypeToStr(TMaptype t) {
  const int i = static_cast<int>(t);
  // A value cast from outside the enum gives an empty name instead of reading past the array. The
  // bound is the last kind, so a kind added after mtMaxRHEff must move it here and in
  // StrToMaptype.
  return i >= 0 && i <= static_cast<int>(mtMaxRHEff) ? kMaptypeNames[i] : "";
}

// On no match t keeps its value, so the caller must test the result. "mtcompressor" matches at i =
// 2 and gives mtCompressor.
bool StrToMaptype(const std::string& s, TMaptype& t) {
  for (int i = 0; i <= static_cast<int>(mtMaxRHEff); ++i)
    if (SameText(s, kMaptypeNames[i])) {
      t = static_cast<TMaptype>(i);
      return true;
    }
  return false;
}

const TFormatSettings& MapFormatSettings() {
  static const TFormatSettings s = [] {
    TFormatSettings f;
    f.DecimalSeparator = '.';
    return f;
  }();
  return s;
}

IMapModelServices* MapModelServicesOf(const TComponent* Form) {
  // The search starts at Form itself, so a form that provides the services is its own answer; a
  // null Form skips the loop.
  for (const TComponent* c = Form; c; c = c->Owner())
    if (auto* s = KindCast<IMapModelServices>(const_cast<TComponent*>(c))) return s;
  return nullptr;
}

// ---- TMap -------------------------------------------------------------------------------

TMap::TMap(TMaptype Amaptype, TFieldForm* aCompform, const std::vector<std::string>& Keywords,
           const std::string& aFileName, const std::string& aNameStr, TMap** MapControlHandle) {
  EditingMap = false;
  OwningModelForm = MapModelServicesOf(aCompform);
  // A bare name is a map shipped beside the program. An empty name stays
  // empty, so that a map without a file is reported as such.
  MapFilename = aFileName.empty() ? "" : AddBasePath(zol::ApplicationFolder(), aFileName);
  CompForm = aCompform;
  Maptype = Amaptype;
  NoScaling = false;
  Keyword1 = Keywords.empty() ? "" : Keywords[0];
  // Index 0 stays empty because parameters count from 1. Descendants with names of their own
  // replace the whole array after this constructor has run.
  Parnames[1].assign(1, 'X');
  Parnames[2].assign(1, 'Y');
  NameStr = aNameStr;
  MapLoaded = MapScaled = WarnOnReadingInconsistentData = false;
  if (MapControlHandle) *MapControlHandle = this;
}

TMap::~TMap() {
  // A map that goes while a record runs is no longer among its reads.
  if (TMapReadRecord::FRecording && FReadEpoch == TMapReadRecord::FEpoch)
    std::erase(TMapReadRecord::FMaps, this);
  // In a destructor this call reaches TMap's own version, not an override: the derived parts are
  // already gone.
  ClearMapData();
}

// ---- reads of a recorded pass ------------------------------------------------------------

void TMapReadRecord::Begin() {
  FMaps.clear();
  // A new epoch makes the extents held by the maps stale at once, without visiting them.
  ++FEpoch;
  FRecording = true;
}

void TMapReadRecord::End() {
  FRecording = false;
  // The epoch stays as it is, so ReadBeyond can still judge a map by its last extent although the
  // list is now empty.
  FMaps.clear();
}

void TMap::StartRecordedReads(double X, double Y) {
  FReadEpoch = TMapReadRecord::FEpoch;
  // Both ends start at the first read and NoteRead widens them: X at 0.4 and then 1.2 gives 0.4 to
  // 1.2. A first Y of NaN stays NaN through std::min and std::max, which marks the argument as
  // absent.
  FReadLo = {0, X, Y};
  FReadHi = FReadLo;
  TMapReadRecord::FMaps.push_back(this);
}

bool TMap::ArgumentRange(int32_t, double&, double&) const {
  return false;
}

bool TMap1in_1out::ArgumentRange(int32_t Arg, double& Lo, double& Hi) const {
  if (Arg != 1 || Nrows < 2) return false;
  // Only the two end points are compared, so the arguments must run in one direction; either
  // direction will do.
  Lo = std::min(InC1[1], InC1[Nrows]);
  Hi = std::max(InC1[1], InC1[Nrows]);
  // Equal ends count as no range, which keeps ReadBeyond from dividing by a zero width.
  return Hi > Lo;
}

bool TMap2in_1out::ArgumentRange(int32_t Arg, double& Lo, double& Hi) const {
  if (Arg == 1 && Ncols >= 2) {
    Lo = std::min(Xin[1], Xin[Ncols]);
    Hi = std::max(Xin[1], Xin[Ncols]);
  } else if (Arg == 2 && Nrows >= 2) {
    Lo = std::min(Yin[1], Yin[Nrows]);
    Hi = std::max(Yin[1], Yin[Nrows]);
  } else {
    return false;
  }
  return Hi > Lo;
}

// Measures each argument's overshoot in widths of its own range, so that arguments of different
// units can be compared, and keeps the larger. B is written only when the result is True.
bool TMap::ReadBeyond(TReadBeyond& B) const {
  if (FReadEpoch != TMapReadRecord::FEpoch || !MapLoaded) return false;
  bool beyond = false;
  for (int32_t arg = 1; arg <= 2; ++arg) {
    double lo, hi;
    // A NaN extent (no second argument, or a lookup at no number) says
    // nothing: a lookup at no number fails on its own.
    if (!ArgumentRange(arg, lo, hi) || std::isnan(FReadLo[arg])) continue;
    // Read within the lines (the usual case): no distance to work out.
    if (FReadLo[arg] >= lo && FReadHi[arg] <= hi) continue;
    const double width = hi - lo;
    // With lines from 0 to 1 and reads from -1.5 to 1.2, below is 1.5 and above is 0.2, so the
    // value reported is -1.5 at 1.5 widths.
    const double below = (lo - FReadLo[arg]) / width, above = (FReadHi[arg] - hi) / width;
    const double widths = std::max(below, above);
    // Written as a negated comparison so that a NaN distance is dropped too. On a tie the first
    // argument stays.
    if (!(widths > 0) || (beyond && widths <= B.Widths)) continue;
    beyond = true;
    B.Arg = arg;
    B.Value = below >= above ? FReadLo[arg] : FReadHi[arg];
    B.Lo = lo;
    B.Hi = hi;
    B.Widths = widths;
    const std::string& name = Parnames[static_cast<size_t>(arg)];
    B.Name = !name.empty() ? name : arg == 1 ? "X" : "Y";
  }
  return beyond;
}

void TMap::ClearMapData() {
  // Without its key the next ReadFromTextFileIfChanged cannot take the tables for unchanged and
  // must fill them again.
  FTextReadKey.clear();
  MapLoaded = false;
  MapScaled = false;
  Nrows = 0;
  Description.clear();
  ErrorStr.clear();
  // The name goes too, so a caller that means to load again must keep it or set it anew. Scale
  // factors and Reynolds points are left alone.
  MapFilename.clear();
  MapXmlDoc.reset();
}

void TMap::Assign(TMap* Source) {
  if (!Source || Source == this) return;
  if (Source->MapXmlDoc && !Source->MapXmlDoc->IsEmpty()) {
    if (!MapXmlDoc) MapXmlDoc = std::make_unique<TXmlDocument>();
    // Writing the document out and parsing it again gives this map a copy of its own, so later
    // edits to one do not reach the other.
    MapXmlDoc->ReadFromString(Source->MapXmlDoc->WriteToString(false));
    MapLoaded = Source->MapLoaded;
  } else {
    MapXmlDoc.reset();
  }
}

std::string TMap::SetPathName(const std::string& NewFileName, const std::string& aModelPath,
                              bool AnEmbedded) {
  // Only the fields change here; the tables and MapLoaded stay as they were until a read.
  MapFilename = NewFileName;
  Embedded = AnEmbedded;
  ModelPath = aModelPath;
  return RemoveBasePath(ModelPath, MapFilename);
}

bool TMap::CheckLoaded(const std::string& InitMsg) {
  if (MapLoaded) return true;
  // Unlike the CheckandAbort methods this reports and returns, so the caller must stop on False.
  MessageDlg(Format("%s in component %s,\r\nno map loaded",
                    {InitMsg, CompForm ? CompForm->IDstr() : std::string()}),
             mtError, {mbOK}, 0);
  return false;
}

void TMap::CheckandAbortIfNotLoaded() const {
  if (!MapLoaded)
    throw Exception(
        Format("%s not yet initialized/loaded\r\n(Please (Re)Initialize model)\r\n", {NameStr}));
}

void TMap::CheckandAbortIfNotScaled() const {
  if (!MapScaled)
    throw Exception(
        Format("%s not yet initialized/scaled\r\n(Please (Re)Initialize model)\r\n", {NameStr}));
}

void TMap::CheckandAbortIfNotLoadedandScaled() const {
  // Loading is tested first, so a map that is neither loaded nor scaled is reported as not loaded.
  CheckandAbortIfNotLoaded();
  CheckandAbortIfNotScaled();
}

void TMap::LookupError(const std::string& Prefix, const std::string& IDstr) const {
  MessageDlg(Prefix + MapFilename + "\r" + " in " + IDstr, mtError, {mbOK, mbHelp}, 81208);
}

bool TMap::WarnInconsistentOption() const {
  return OwningModelForm ? OwningModelForm->WarnInconsistentMapData() : true;
}

// ---- scale factors ----------------------------------------------------------------------

double TMap::SFeff(int32_t SFindex) const {
  if (NoScaling) return 1.0;
  // SFmg is left out because it serves the graph conversions alone. Factors 1.2, 0.95 and 1 give
  // 1.14; an index above 5 raises through at().
  return SF.at(SFindex) * SFdeter.at(SFindex) * SFvg.at(SFindex);
}

double TMap::FScale(int32_t ipar, double Value) {
  return Value * SFmg.at(ipar);
}

// Undoes FScale, so the factor must not be zero. Neither of them looks at NoScaling.
double TMap::FUnScale(int32_t ipar, double Value) {
  return Value / SFmg.at(ipar);
}

double TInletMap::FScale(int32_t ipar, double Value) {
  // Scaling the loss keeps a recovery of 1 at 1: with a factor of 1.5, 0.98 becomes 1 - 0.02 x 1.5
  // = 0.97.
  if (ipar == 3) return 1 - (1 - Value) * SFmg[3];
  return TMap2in_1out::FScale(ipar, Value);
}

double TInletMap::FUnScale(int32_t ipar, double Value) {
  if (ipar == 3) return 1 - (1 - Value) / SFmg[3];
  return TMap2in_1out::FUnScale(ipar, Value);
}

double TTurbCompMap::FScale(int32_t ipar, double Value) {
  // A ratio of 1 stays 1 whatever the factor: with 1.5, a ratio of 3 becomes 2 x 1.5 + 1 = 4.
  // FUnScale must mirror this, or graph points would not convert back.
  if (ipar == 5) return (Value - 1) * SFmg[5] + 1;
  return TMap2in_3out::FScale(ipar, Value);
}

double TTurbCompMap::FUnScale(int32_t ipar, double Value) {
  if (ipar == 5) return (Value - 1) / SFmg[5] + 1;
  return TMap2in_3out::FUnScale(ipar, Value);
}

std::string TMap::SFinfoString() {
  std::string s = " Scale factors:";
  for (int i = 1; i <= 5; ++i)
    s += Format(" SF%s=%s", {LowerCase(Parnames[i]), FloatToStrF(SFmg[i], ffGeneral, 5, 0)});
  return s;
}

double TMap::ReynoldsFactor(double aRNI) const {
  // A NaN index counts as high. The small margin lets an index equal to RNI[2] take the end factor
  // directly.
  if (std::isnan(aRNI) || aRNI > RNI[2] - 1e-15) return f_RNI[2];
  // The line in log10(RNI) has no meaning for a non-positive index or for
  // coinciding (or non-positive) points: the nearest factor stands in.
  if (aRNI <= 0) return f_RNI[1];
  if (RNI[1] <= 0 || RNI[2] <= 0 || RNI[1] == RNI[2]) return f_RNI[2];
  // Below RNI[1] the line is extended, not held: with points 0.1 and 1 and factors 0.9 and 1, an
  // index of 0.01 gives 0.9 - 0.1 = 0.8.
  return f_RNI[1] + (std::log10(aRNI) - std::log10(RNI[1])) /
                        (std::log10(RNI[2]) - std::log10(RNI[1])) * (f_RNI[2] - f_RNI[1]);
}

bool TMap::ReynoldsFactorVaries() const {
  const double f1 = f_RNI[1], f2 = f_RNI[2];
  // The bitwise comparison tells +0 from -0, and zero is excluded because adding x * 0 can change
  // its sign.
  if (std::memcmp(&f1, &f2, sizeof f1) != 0 || !std::isfinite(f2) || f2 == 0) return true;
  // With equal factors the line gives f1 + x * 0 = f1 only for a finite slope
  // position x: the two log10 of the index points must differ.
  if (RNI[1] <= 0 || RNI[2] <= 0 || RNI[1] == RNI[2]) return false;
  // Two different indices may still round to the same log10; the line would then divide by zero,
  // so the factor counts as varying.
  return !(std::log10(RNI[2]) != std::log10(RNI[1]));
}

// ---- constructors of the descendants ----------------------------------------------------------

TMap2in_1out::TMap2in_1out(TMaptype Amaptype, TFieldForm* aCompform,
                           const std::vector<std::string>& Keywords, const std::string& aFileName,
                           const std::string& aNameStr, TMap** MapControlHandle)
    : TMap(Amaptype, aCompform, Keywords, aFileName, aNameStr, MapControlHandle) {}

void TMap2in_1out::ClearMapData() {
  TMap::ClearMapData();
  // The base class does not know Ncols. Left standing, it would let ArgumentRange still report a
  // column range for an emptied map.
  Ncols = 0;
}

TMap2in_2out::TMap2in_2out(TMaptype Amaptype, TFieldForm* aCompform,
                           const std::vector<std::string>& Keywords, const std::string& aFileName,
                           const std::string& aNameStr, TMap** MapControlHandle)
    : TMap2in_1out(Amaptype, aCompform, Keywords, aFileName, aNameStr, MapControlHandle) {
  // A missing second keyword leaves an empty one and raises nothing here.
  Keyword2 = Keywords.size() > 1 ? Keywords[1] : "";
}

TMap2in_3out::TMap2in_3out(TMaptype Amaptype, TFieldForm* aCompform,
                           const std::vector<std::string>& Keywords, const std::string& aFileName,
                           const std::string& aNameStr, TMap** MapControlHandle)
    : TMap2in_2out(Amaptype, aCompform, Keywords, aFileName, aNameStr, MapControlHandle) {
  Keyword3 = Keywords.size() > 2 ? Keywords[2] : "";
}

TPropellerMap::TPropellerMap(TMaptype Amaptype, TFieldForm* aCompform,
                             const std::vector<std::string>& Keywords, const std::string& aFileName,
                             const std::string& aNameStr, TMap** MapControlHandle)
    : TMap2in_3out(Amaptype, aCompform, Keywords, aFileName, aNameStr, MapControlHandle) {
  Parnames = {"", "BetaMap", "PropBeta", "Jcorr", "Eta", "CPW"};
}

TTurbCompMap::TTurbCompMap(TMaptype Amaptype, TFieldForm* aCompform,
                           const std::vector<std::string>& Keywords, const std::string& aFileName,
                           const std::string& aNameStr, TMap** MapControlHandle)
    : TMap2in_3out(Amaptype, aCompform, Keywords, aFileName, aNameStr, MapControlHandle) {
  // The positions matter: FScale and FUnScale treat index 5, the pressure ratio, apart from the
  // others.
  Parnames = {"", "Beta", "Nc", "Wc", "Eta", "PR"};
}
