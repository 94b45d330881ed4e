// Gas properties: species polynomials, mixture sums, viscosity, water
// condensation and the temperature inversions.
//
// The hot path: every mixture routine first sums the present species'
// pre-scaled coefficients (R/M times the polynomial coefficients, one row per
// property and range, computed at compile time from ThermoData.h) weighted by
// their mass fractions, then evaluates one polynomial over temperature terms
// computed once. The inversions build those mixture coefficients once and
// evaluate only the polynomial at each step.
#include "source/gas/GasProps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Startup.h"
#include "source/gas/ThermoData.h"
#include "source/gas/GasErrors.h"
#include "source/gas/PropertyMemo.h"

double GlobalCxHyOzCp = 0;
double GlobalCxHyOzMolemass = 1;

namespace {

constexpr double kPresent = 1e-15; // a fraction counts only above this
constexpr double kAllLiquid = 0.999999999999999;
constexpr double kSplitT = 1000; // the two coefficient ranges meet here
constexpr double kPref = 101325; // entropy reference pressure

// Term layouts of the three polynomials (8 terms each).
// Cp: T^-2, T^-1, 1, T, T^2, T^3, T^4, (unused)
// H:  T^-1, ln T, 1, T, T^2, T^3, T^4, T^5
// S:  T^-2, T^-1, ln T, 1, T, T^2, T^3, T^4
constexpr int kTerms = 8;
using TPoly = std::array<double, kTerms>;

struct TSpecieFit {
  TPoly Cp; // J/(kg K)
  TPoly H;  // J/kg
  TPoly S;  // J/(kg K), the standard entropy R/M * S0/R
};

constexpr TSpecieFit MakeFit(const TGasProperties& p, const TGasCoefArray& a) {
  const double r = Runiversal / p.Molemass;
  TSpecieFit f{};
  f.Cp = {r * a[0], r * a[1], r * a[2], r * a[3], r * a[4], r * a[5], r * a[6], 0};
  f.H = {r * -a[0],      r * a[1],       r * a[8],       r * a[2],
         r * (a[3] / 2), r * (a[4] / 3), r * (a[5] / 4), r * (a[6] / 5)};
  f.S = {r * (-a[0] / 2), r * -a[1],      r * a[2],       r * a[9],
         r * a[3],        r * (a[4] / 2), r * (a[5] / 3), r * (a[6] / 4)};
  return f;
}

// [range][species]: range 0 at T <= 1000 K, 1 above.
using TFitTable = std::array<std::array<TSpecieFit, GasSpecieCount>, 2>;
constexpr TFitTable MakeFitTable() {
  TFitTable t{};
  for (int i = 0; i < GasSpecieCount; ++i) {
    const TGasProperties& p = gasdata::kSpecieProperties[i];
    t[0][i] = MakeFit(p, p.Coefs_below1000);
    t[1][i] = MakeFit(p, p.Coefs_above1000);
  }
  return t;
}
constexpr TFitTable kFits = MakeFitTable();

// 1 / M of each species (the user fuel's is taken from the global).
constexpr std::array<double, GasSpecieCount> MakeInvMolemass() {
  std::array<double, GasSpecieCount> r{};
  for (int i = 0; i < GasSpecieCount; ++i)
    r[i] = 1 / gasdata::kSpecieProperties[i].Molemass;
  return r;
}
constexpr std::array<double, GasSpecieCount> kInvMolemass = MakeInvMolemass();

// GetR of standard dry air, summed as GetR sums it, so that StdAirR holds its
// value even before the start-up has run.
constexpr double MakeStdAirR() {
  double n = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (i != gtH2Ol && StdAirComposition[i] > 1e-15) n += StdAirComposition[i] * kInvMolemass[i];
  return Runiversal * n; // no liquid water: the divisor 1 - m_H2Ol is 1
}

} // namespace

double StdAirR = MakeStdAirR();

namespace {

inline int RangeOf(double T) {
  if (T <= kSplitT) return 0;
  CheckGasDataTemperature(T);
  return 1;
}

// For the steps of an inverse search, which are no asks: its answer is
// checked against the data instead.
inline int SearchRangeOf(double T) {
  return T > kSplitT ? 1 : 0;
}

thread_local TGasDataNotes GasDataNotes;

// 1 / molar mass of species i as the property routines count it.
inline double InvMolemass(int i) {
  if (i != gtCxHyOz) return kInvMolemass[i];
  return GlobalCxHyOzMolemass > 0 ? 1 / GlobalCxHyOzMolemass : 0;
}

inline double Dot(const TPoly& c, const TPoly& t) {
  double s = 0;
  for (int k = 0; k < kTerms; ++k)
    s += c[k] * t[k];
  return s;
}

inline void Accumulate(TPoly& acc, double w, const TPoly& c) {
  for (int k = 0; k < kTerms; ++k)
    acc[k] += w * c[k];
}

inline TPoly CpTerms(double T) {
  const double r = 1 / T;
  const double T2 = T * T;
  return {r * r, r, 1, T, T2, T2 * T, T2 * T2, 0};
}
inline TPoly HTerms(double T) {
  const double T2 = T * T;
  const double T4 = T2 * T2;
  return {1 / T, std::log(T), 1, T, T2, T2 * T, T4, T4 * T};
}
inline TPoly STerms(double T) {
  const double r = 1 / T;
  const double T2 = T * T;
  return {r * r, r, std::log(T), 1, T, T2, T2 * T, T2 * T2};
}

// Mixture coefficient sums over the present species, skipping liquid water
// when asked (gas phase only).
inline TPoly MixCp(const TGasComposition& m, int range, bool gasOnly) {
  TPoly acc{};
  const auto& fits = kFits[range];
  for (int i = 0; i < GasSpecieCount; ++i)
    if (m[i] > kPresent && !(gasOnly && i == gtH2Ol)) Accumulate(acc, m[i], fits[i].Cp);
  // The user fuel species has its Cp from the global.
  if (m[gtCxHyOz] > kPresent) acc[2] += m[gtCxHyOz] * GlobalCxHyOzCp;
  return acc;
}
inline TPoly MixH(const TGasComposition& m, int range) {
  TPoly acc{};
  const auto& fits = kFits[range];
  for (int i = 0; i < GasSpecieCount; ++i)
    if (m[i] > kPresent) Accumulate(acc, m[i], fits[i].H);
  return acc;
}

// Mass fraction of liquid water as the routines count it.
inline double LiquidFraction(const TGasComposition& m) {
  return m[gtH2Ol] > kPresent ? m[gtH2Ol] : 0;
}

// The temperature-independent parts of GetS: S(T) = Dot(Coefs[range],
// STerms(T)) + EntropyConst(P), the constant being the mixing and pressure
// terms.
// No initialisers (a value-initialised one is all zero): it is part of the
// per-thread gas cache, which must stay trivially constructible (see there).
struct TEntropyParts {
  std::array<TPoly, 2> Coefs; // per range: sum of m_i R/M_i S0_i/R = R n_i S0_i/R
  double Total;               // moles per kilogram; 0 or less: no entropy
  double Mixing;
  double Xgas;
};
TEntropyParts EntropyParts(const TGasComposition& m) {
  TEntropyParts e{};
  TGasComposition n{};
  double total = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (m[i] <= kPresent) continue;
    n[i] = m[i] * InvMolemass(i);
    total += n[i];
  }
  e.Total = total;
  if (total <= 0) return e;
  const double xl = n[gtH2Ol] / total;
  const double xgas = 1 - xl;
  double mixing = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (m[i] <= kPresent) continue;
    // R n x_i S0_i/R = m_i R/M_i S0_i/R. (The user fuel's fit is zero: only
    // its mixing term counts.)
    for (int r = 0; r < 2; ++r)
      Accumulate(e.Coefs[r], m[i], kFits[r][i].S);
    if (i == gtH2Ol) continue;
    const double x = n[i] / total;
    if (x > 0) mixing += x * std::log(x / xgas);
  }
  e.Mixing = mixing;
  e.Xgas = xgas;
  return e;
}
// The mixing and pressure terms at P.
inline double EntropyConst(const TEntropyParts& e, double P) {
  if (e.Total <= 0) return 0;
  double pressure = 0;
  if (e.Xgas > 0) pressure = e.Xgas * std::log(P / kPref);
  return Runiversal * e.Total * (-e.Mixing - pressure);
}

// The gas phase of a composition for the viscosity: mole fractions over the
// gas (liquid water left out) and the species present in it.
struct TViscosityParts {
  TGasComposition X;
  int Present[GasSpecieCount];
  int Count;
  bool HasFuel; // the user fuel species among them
};
void ViscosityParts(const TGasComposition& Composition, TViscosityParts& v) {
  TGasComposition& x = v.X;
  MassToMoleFractions(Composition, x, GlobalCxHyOzMolemass);
  // Liquid water is not part of the gas phase: renormalise over the gas and
  // leave it out of the mixing sums.
  const double xl = x[gtH2Ol];
  if (xl > kPresent)
    for (double& xi : x)
      xi /= (1 - xl);
  x[gtH2Ol] = 0;
  v.Count = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (x[i] > kPresent) v.Present[v.Count++] = i;
  v.HasFuel = x[gtCxHyOz] > kPresent;
}

// ---- Per-composition sums ----
//
// A station's gas is asked for its enthalpy, Cp, entropy and gas constant at
// many temperatures (the inversions, the isentropes, every Jacobian pass),
// and the sums over its species do not depend on the temperature. They are
// kept per composition and user-fuel globals (which the sums read), each
// computed on first use by the code that would otherwise run on every call,
// so every result keeps its bits. A small direct-mapped table per thread, the
// last entry used checked first.

enum : unsigned {
  kUsed = 1u << 0,
  kHaveH = 1u << 1,     // two bits, by range
  kHaveCp = 1u << 3,    // two bits, by range
  kHaveCpGas = 1u << 5, // two bits, by range
  kHaveS = 1u << 7,
  kHaveR = 1u << 8,
  kHaveH298 = 1u << 9,
  kHaveVis = 1u << 10,
  kHaveHFixed = 1u << 11,
};

constexpr int kKeyWords = GasSpecieCount + 2; // composition, fuel Cp, fuel molar mass

struct TMixture {
  uint64_t Key[kKeyWords];
  unsigned Have;
  uint64_t Serial; // what GasMixtureSerial gives for this entry
  std::array<TPoly, 2> H, Cp, CpGas;
  TEntropyParts S;
  double R;
  double H298;
  double H150, H2070, H6000; // the enthalpies GetT starts from and ends at
  TViscosityParts Vis;
};

// Two ways per set, the one used less recently replaced. A solver's passes
// go back to the mixtures of the base state after each Jacobian column: an
// evicted mixture comes back with a new serial, and everything the memos kept
// for it is lost, so the table holds a few passes' worth. A way points to its
// entry in the pool (null: none yet), where entries are taken in the order the
// mixtures first come: a model's few dozen mixtures lie together in a few
// pages of the table's quarter megabyte, not one a page all over it.
struct TMixtureTable {
  static constexpr int kSets = 128;
  TMixture* Ways[kSets][2];
  TMixture Pool[kSets * 2];
  int PoolUsed;
  unsigned char Victim[kSets];
  TMixture* Last;
  uint64_t LastSerial;
};

// The memos of the routines below and the mixtures, in one per-thread block
// reached once per call. No initialisers: it starts zero-filled.
struct TGasCache {
  TMixtureTable Mixtures;
  TPropertyMemo<2, 1, 128> S;    // T, P
  TPropertyMemo<1, 1> Viscosity; // T
  TPropertyMemo<2, 1> RNI;       // T, P
  TPropertyMemo<2, 3> SCpRNI;    // Tt, Pt
  TPropertyMemo<2, 2> SCp;       // Tt, Pt
  TPropertyMemo<2, 1> T;         // H, Acc
};
inline TGasCache& GasCache() {
  return ThreadKept<TGasCache, struct TGasCacheSite>();
}

inline uint64_t Bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

inline bool SameKey(const TMixture& e, const TGasComposition& m, uint64_t fuelCp,
                    uint64_t fuelMolemass) {
  // Most lookups that miss an entry miss it on the products of combustion
  // (each combustor or dissociation step makes a new composition): those
  // words first, so that a miss costs two compares instead of all of them.
  if ((e.Key[gtCO2] ^ Bits(m[gtCO2])) | (e.Key[gtO2] ^ Bits(m[gtO2]))) return false;
  uint64_t d = (e.Key[GasSpecieCount] ^ fuelCp) | (e.Key[GasSpecieCount + 1] ^ fuelMolemass);
  for (int k = 0; k < GasSpecieCount; ++k)
    d |= e.Key[k] ^ Bits(m[k]);
  return d == 0;
}

inline uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// The table's entry for m when it is not the last one used.
TMixture& FindMixture(TMixtureTable& table, const TGasComposition& m, uint64_t fuelCp,
                      uint64_t fuelMolemass) {
  // The species that tell mixtures apart: the products of combustion and the
  // air they come from.
  const uint64_t h = (Bits(m[gtCO2]) ^ Rotl(Bits(m[gtO2]), 17) ^ Rotl(Bits(m[gtH2Og]), 31) ^
                      Rotl(Bits(m[gtN2]), 43) ^ Rotl(Bits(m[gtCO]), 7) ^ fuelMolemass) *
                     0x9E3779B97F4A7C15ull;
  const unsigned set = static_cast<unsigned>(h >> 57);
  TMixture** ways = table.Ways[set];
  for (int w = 0; w < 2; ++w) {
    if (!ways[w]) continue;
    TMixture& e = *ways[w];
    if ((e.Have & kUsed) && SameKey(e, m, fuelCp, fuelMolemass)) {
      table.Victim[set] = static_cast<unsigned char>(1 - w);
      table.Last = &e;
      return e;
    }
  }
  const int w = table.Victim[set];
  table.Victim[set] = static_cast<unsigned char>(1 - w);
  // Each way takes one entry, at most all of the pool.
  if (!ways[w]) ways[w] = &table.Pool[table.PoolUsed++];
  TMixture& e = *ways[w];
  table.Last = &e;
  std::memcpy(e.Key, m.data(), sizeof(double) * GasSpecieCount);
  e.Key[GasSpecieCount] = fuelCp;
  e.Key[GasSpecieCount + 1] = fuelMolemass;
  e.Have = kUsed;
  e.Serial = ++table.LastSerial;
  return e;
}
static_assert(TMixtureTable::kSets == 128, "the set is the hash's top seven bits");

inline TMixture& MixtureOf(TMixtureTable& table, const TGasComposition& m) {
  const uint64_t fuelCp = Bits(GlobalCxHyOzCp), fuelMolemass = Bits(GlobalCxHyOzMolemass);
  TMixture* last = table.Last;
  if (last && SameKey(*last, m, fuelCp, fuelMolemass)) return *last;
  return FindMixture(table, m, fuelCp, fuelMolemass);
}

inline TMixture& MixtureOf(const TGasComposition& m) {
  return MixtureOf(GasCache().Mixtures, m);
}

inline const TPoly& MixtureH(TMixture& e, const TGasComposition& m, int range) {
  if (!(e.Have & (kHaveH << range))) {
    e.H[range] = MixH(m, range);
    e.Have |= kHaveH << range;
  }
  return e.H[range];
}
inline const TPoly& MixtureCp(TMixture& e, const TGasComposition& m, int range) {
  if (!(e.Have & (kHaveCp << range))) {
    e.Cp[range] = MixCp(m, range, false);
    e.Have |= kHaveCp << range;
  }
  return e.Cp[range];
}
inline const TPoly& MixtureCpGas(TMixture& e, const TGasComposition& m, int range) {
  if (!(e.Have & (kHaveCpGas << range))) {
    e.CpGas[range] = MixCp(m, range, true);
    e.Have |= kHaveCpGas << range;
  }
  return e.CpGas[range];
}
inline const TEntropyParts& MixtureS(TMixture& e, const TGasComposition& m) {
  if (!(e.Have & kHaveS)) {
    e.S = EntropyParts(m);
    e.Have |= kHaveS;
  }
  return e.S;
}
inline const TViscosityParts& MixtureVis(TMixture& e, const TGasComposition& m) {
  if (!(e.Have & kHaveVis)) {
    ViscosityParts(m, e.Vis);
    e.Have |= kHaveVis;
  }
  return e.Vis;
}

// The secant inversion shared by GetT and GetTfromS. f(T) is the residual,
// scale(T) the magnitude it is judged against and slope(T) its derivative.
//
// A small step stands for convergence only when the residual is also worth at
// most 1 K (|f| <= slope x 1 K): where the mixture's enthalpy is very steep (a
// liquid-water fit far outside its range) the secant can stall, creeping by
// hundredths of a kelvin while the residual is worth thousands; that is a
// failure, not a result.
template <class F, class Scale, class Slope>
bool SecantInverse(F f, Scale scale, Slope slope, double f150, double f2070, double& T, double Acc,
                   const char* name, const std::string& Location) {
  auto within1K = [&](double t, double ft) { return std::fabs(ft) <= slope(t); };
  // The first point, 150 K, counts as the newer one: the second step then
  // takes the secant through 150 K and the first estimate, which brackets the
  // root for the concave entropy, where 2070 K and the first estimate do not.
  double T2 = 2070, f2 = f2070;
  double T1 = 150, f1 = f150;
  double Tnew = T1, fnew = f1, lastStep = INFINITY;
  bool sound = std::isfinite(f1) && std::isfinite(f2);
  for (int step = 0; sound && step < 121; ++step) {
    const double den = f1 - f2;
    if (den == 0) break; // no secant through two equal residuals
    Tnew = T1 - (T1 - T2) * f1 / den;
    fnew = f(Tnew);
    T = Tnew;
    lastStep = std::fabs(Tnew - T1);
    if (!std::isfinite(fnew)) {
      sound = false;
      break;
    }
    const double sc = scale(Tnew);
    if ((sc > 0 && std::fabs(fnew) / sc < 0.01 * Acc) ||
        (lastStep < 10 * Acc && within1K(Tnew, fnew)))
      return true;
    T2 = T1;
    f2 = f1;
    T1 = Tnew;
    f1 = fnew;
  }
  T = Tnew;
  if (sound) {
    const double sc = scale(Tnew);
    if (std::fabs(fnew) <= 1e-4 * sc || (lastStep <= 1 && within1K(Tnew, fnew))) return true;
  }
  ReportNoConvergence(name, Location);
  return false;
}

// Wilke's molar-mass factors, which depend only on the table: (Mj/Mi)^(1/4)
// and sqrt(2 Mj / (Mj + Mi)).
struct TWilkeTables {
  double Pow[GasSpecieCount][GasSpecieCount];
  double Root[GasSpecieCount][GasSpecieCount];
};
const TWilkeTables& WilkeTables() {
  static const TWilkeTables t = [] {
    TWilkeTables w{};
    for (int i = 0; i < GasSpecieCount; ++i)
      for (int j = 0; j < GasSpecieCount; ++j) {
        const double Mi = SpecieProperties[i].Molemass, Mj = SpecieProperties[j].Molemass;
        w.Pow[i][j] = std::pow(Mj / Mi, 0.25);
        w.Root[i][j] = std::sqrt(2 * Mj / (Mj + Mi));
      }
    return w;
  }();
  return t;
}

void InitGasProps() {
  GlobalCxHyOzCp = 0;
  GlobalCxHyOzMolemass = 1;
  StdAirR = GetR(StdAirComposition);
}

} // namespace

ZOL_UNIT_INIT("GasProps", zol::uoGas, InitGasProps, nullptr)

// ---- Temperatures beyond the data ----

double GasDataExcess() {
  return GasDataNotes.ExcessT;
}

void ClearGasDataExcess() {
  GasDataNotes = TGasDataNotes();
}

double GasDataShortfall() {
  return GasDataNotes.ShortT;
}

void NoteGasDataShortfall(double T) {
  TGasDataNotes& n = GasDataNotes;
  if (T < n.ShortT) n.ShortT = T;
}

const TGasDataNotes& ThisThreadGasDataNotes() {
  return GasDataNotes;
}

void NoteGasDataExcess(double T) {
  TGasDataNotes& n = GasDataNotes;
  if (T > n.ExcessT) n.ExcessT = T;
}

// ---- Species level ----

double SpecieCp(const TGasProperties& Props, double T) {
  const TGasCoefArray& a = T <= kSplitT ? Props.Coefs_below1000 : Props.Coefs_above1000;
  const double T2 = T * T;
  return Runiversal / Props.Molemass *
         (a[0] / T2 + a[1] / T + a[2] + a[3] * T + a[4] * T2 + a[5] * T2 * T + a[6] * T2 * T2 +
          a[7] * T2 * T2 * T);
}

double SpecieH(const TGasProperties& Props, double T) {
  const TGasCoefArray& a = T <= kSplitT ? Props.Coefs_below1000 : Props.Coefs_above1000;
  const double T2 = T * T;
  const double T4 = T2 * T2;
  return Runiversal / Props.Molemass *
         (-a[0] / T + a[1] * std::log(T) + a[2] * T + a[3] * T2 / 2 + a[4] * T2 * T / 3 +
          a[5] * T4 / 4 + a[6] * T4 * T / 5 + a[7] * T4 * T2 / 6 + a[8]);
}

double SpecieDeltaH(const TGasProperties& Props, double T, double Tref) {
  return SpecieH(Props, T) - SpecieH(Props, Tref);
}

double SpecieSR(const TGasCoefArray& a, double T) {
  const double T2 = T * T;
  const double T4 = T2 * T2;
  return -a[0] / T2 / 2 - a[1] / T + a[2] * std::log(T) + a[3] * T + a[4] * T2 / 2 +
         a[5] * T2 * T / 3 + a[6] * T4 / 4 + a[7] * T4 * T / 5 + a[9];
}

double SpecieViscosity(const TVisCoefArray& v, double T) {
  return std::exp(v[0] * std::log(T) + v[1] / T + v[2] / (T * T) + v[3]);
}

double WilkePhi(double Mi, double Mj, double mui, double muj) {
  const double a = 1 + std::sqrt(mui / muj) * std::pow(Mj / Mi, 0.25);
  return 0.25 * (a * a) * std::sqrt(2 * Mj / (Mj + Mi));
}

// ---- Mixture level ----

namespace {

// The routines below on a mixture already looked up.
double CpOf(TMixture& e, const TGasComposition& m, double T) {
  return Dot(MixtureCp(e, m, RangeOf(T)), CpTerms(T));
}

double CpGasOf(TMixture& e, const TGasComposition& m, double T) {
  const double ml = LiquidFraction(m);
  if (ml > kAllLiquid) return 0;
  return Dot(MixtureCpGas(e, m, RangeOf(T)), CpTerms(T)) / (1 - ml);
}

double ComputeR(const TGasComposition& Composition) {
  const double ml = LiquidFraction(Composition);
  if (ml > kAllLiquid) return 0;
  double n = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (i != gtH2Ol && Composition[i] > kPresent) n += Composition[i] * InvMolemass(i);
  return Runiversal * n / (1 - ml);
}

double ROf(TMixture& e, const TGasComposition& m) {
  if (!(e.Have & kHaveR)) {
    e.R = ComputeR(m);
    e.Have |= kHaveR;
  }
  return e.R;
}

double GammaOf(TMixture& e, const TGasComposition& m, double T) {
  const double cp = CpGasOf(e, m, T);
  if (std::fabs(cp) <= kPresent) return 0;
  return cp / (cp - ROf(e, m));
}

double SOf(TGasCache& cache, TMixture& mix, const TGasComposition& m, TStatePoint State) {
  decltype(cache.S)::TKey key;
  key.Args[0] = State.T;
  key.Args[1] = State.P;
  key.Mixture = mix.Serial;
  if (const double* r = cache.S.Find(key)) {
    CheckGasDataTemperature(State.T);
    return r[0];
  }
  const int range = RangeOf(State.T);
  const TEntropyParts& e = MixtureS(mix, m);
  const double S = Dot(e.Coefs[range], STerms(State.T)) + EntropyConst(e, State.P);
  cache.S.Store(key, {S});
  return S;
}

} // namespace

double GetH(const TGasComposition& Composition, double T) {
  return Dot(MixtureH(MixtureOf(Composition), Composition, RangeOf(T)), HTerms(T));
}

double GetCp(const TGasComposition& Composition, double T) {
  return CpOf(MixtureOf(Composition), Composition, T);
}

double GetCpGas(const TGasComposition& Composition, double T) {
  if (LiquidFraction(Composition) > kAllLiquid) return 0;
  return CpGasOf(MixtureOf(Composition), Composition, T);
}

double GetR(const TGasComposition& Composition) {
  return ROf(MixtureOf(Composition), Composition);
}

double GetGamma(const TGasComposition& Composition, double T) {
  return GammaOf(MixtureOf(Composition), Composition, T);
}

double GetSoundSpeed(const TGasComposition& Composition, double T) {
  TMixture& e = MixtureOf(Composition);
  return std::sqrt(GammaOf(e, Composition, T) * ROf(e, Composition) * T);
}

double GetS(const TGasComposition& Composition, TStatePoint State) {
  TGasCache& cache = GasCache();
  return SOf(cache, MixtureOf(cache.Mixtures, Composition), Composition, State);
}

namespace {
// The species with a formation enthalpy of their own (the elements and the
// user fuel, whose enthalpy the combustor adds, have none), with the table's
// formation enthalpies and molar masses, known when compiling.
struct TFormationTable {
  bool Counts[GasSpecieCount];
  double Hformation[GasSpecieCount];
  double Molemass[GasSpecieCount];
};
constexpr TFormationTable MakeFormationTable() {
  TFormationTable t{};
  for (int i = 0; i < GasSpecieCount; ++i) {
    t.Counts[i] = !(i == gtO2 || i == gtAr || i == gtH2 || i == gtCxHyOz || i == gtN2);
    t.Hformation[i] = gasdata::kSpecieProperties[i].Hformation;
    t.Molemass[i] = gasdata::kSpecieProperties[i].Molemass;
  }
  return t;
}
constexpr TFormationTable kFormation = MakeFormationTable();
} // namespace

double CompositionHf(const TGasComposition& Composition) {
  double h = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (kFormation.Counts[i] && Composition[i] > kPresent)
      h += Composition[i] * kFormation.Hformation[i] / kFormation.Molemass[i] * 1000;
  return h;
}

namespace {
// The temperature terms of the reference enthalpy, the same for every mixture
// (made on first use: start-up code of other units may already ask).
const TPoly& H298Terms() {
  static const TPoly t = HTerms(298.15);
  return t;
}
} // namespace

double CompositionDeltaH298(const TGasComposition& Composition, double T) {
  // The user fuel species has zero coefficients, so it drops out of both terms.
  // The reference enthalpy depends on the composition alone.
  constexpr double Tref = 298.15;
  TMixture& e = MixtureOf(Composition);
  if (!(e.Have & kHaveH298)) {
    e.H298 = Dot(MixtureH(e, Composition, RangeOf(Tref)), H298Terms());
    e.Have |= kHaveH298;
  }
  return Dot(MixtureH(e, Composition, RangeOf(T)), HTerms(T)) - e.H298;
}

double CompositionHsens(const TGasComposition& Composition, double T) {
  return GetCp(Composition, 298.15) * 298.15 + CompositionDeltaH298(Composition, T);
}

double FormationHeatBalance(const TGasComposition& Composition1,
                            const TGasComposition& Composition2, const TGasComposition& Product,
                            double W1, double W2) {
  return CompositionHf(Composition1) * W1 + CompositionHf(Composition2) * W2 -
         CompositionHf(Product) * (W1 + W2);
}

uint64_t GasMixtureSerial(const TGasComposition& Composition) {
  return MixtureOf(Composition).Serial;
}

TMixtureProps::TMixtureProps(const TGasComposition& Composition)
    : FComposition(Composition), FEntry(&MixtureOf(Composition)),
      FSerial(static_cast<TMixture*>(FEntry)->Serial) {}

void* TMixtureProps::Entry() {
  auto* e = static_cast<TMixture*>(FEntry);
  // A lookup of other mixtures in between may have given the entry to another
  // one: then it comes back under a new serial.
  if (e->Serial != FSerial) {
    e = &MixtureOf(FComposition);
    FEntry = e;
    FSerial = e->Serial;
  }
  return e;
}

double TMixtureProps::H(double T) {
  return Dot(MixtureH(*static_cast<TMixture*>(Entry()), FComposition, RangeOf(T)), HTerms(T));
}

double TMixtureProps::Cp(double T) {
  return CpOf(*static_cast<TMixture*>(Entry()), FComposition, T);
}

double TMixtureProps::Gamma(double T) {
  return GammaOf(*static_cast<TMixture*>(Entry()), FComposition, T);
}

double TMixtureProps::SoundSpeed(double T) {
  TMixture& e = *static_cast<TMixture*>(Entry());
  return std::sqrt(GammaOf(e, FComposition, T) * ROf(e, FComposition) * T);
}

double TMixtureProps::R() {
  return ROf(*static_cast<TMixture*>(Entry()), FComposition);
}

double TMixtureProps::STemperature(double T) {
  const TEntropyParts& e = MixtureS(*static_cast<TMixture*>(Entry()), FComposition);
  return Dot(e.Coefs[RangeOf(T)], STerms(T));
}

double TMixtureProps::SPressure(double P) {
  return EntropyConst(MixtureS(*static_cast<TMixture*>(Entry()), FComposition), P);
}

namespace {

double ComputeViscosity(TMixture& mix, const TGasComposition& Composition, double T) {
  if (LiquidFraction(Composition) > kAllLiquid) return 0;
  const TViscosityParts& parts = MixtureVis(mix, Composition);
  const TGasComposition& x = parts.X;
  const int* present = parts.Present;
  const int np = parts.Count;

  double mu[GasSpecieCount];
  const double lnT = std::log(T), invT = 1 / T, invT2 = 1 / (T * T);
  const bool low = T < kSplitT;
  for (int a = 0; a < np; ++a) {
    const int i = present[a];
    const TVisCoefArray& v =
        low ? SpecieProperties[i].VisCoefs_below1000 : SpecieProperties[i].VisCoefs_above1000;
    mu[i] = std::exp(v[0] * lnT + v[1] * invT + v[2] * invT2 + v[3]);
  }
  const TWilkeTables& w = WilkeTables();
  double sum = 0;
  if (!parts.HasFuel) {
    // Every factor from the table: the sums below without the fuel's case.
    // The denominators of two species at a time, one per lane: each lane does
    // the operations of one species' sum in its order, and the species' own
    // term is added as +0, which leaves the (positive) sum as it is.
    double dens[GasSpecieCount];
    int a = 0;
#if defined(__SSE2__)
    const __m128d one = _mm_set1_pd(1), quarter = _mm_set1_pd(0.25);
    for (; a + 1 < np; a += 2) {
      const int i0 = present[a], i1 = present[a + 1];
      const __m128d mui = _mm_set_pd(mu[i1], mu[i0]);
      const double *pw0 = w.Pow[i0], *pw1 = w.Pow[i1];
      const double *rt0 = w.Root[i0], *rt1 = w.Root[i1];
      __m128d den = _mm_set_pd(x[i1], x[i0]);
      for (int b = 0; b < np; ++b) {
        const int j = present[b];
        const __m128d f =
            _mm_add_pd(one, _mm_mul_pd(_mm_sqrt_pd(_mm_div_pd(mui, _mm_set1_pd(mu[j]))),
                                       _mm_set_pd(pw1[j], pw0[j])));
        const __m128d phi =
            _mm_mul_pd(_mm_mul_pd(quarter, _mm_mul_pd(f, f)), _mm_set_pd(rt1[j], rt0[j]));
        __m128d term = _mm_mul_pd(_mm_set1_pd(x[j]), phi);
        if (b == a)
          term = _mm_unpackhi_pd(_mm_setzero_pd(), term); // (0, lane 1)
        else if (b == a + 1)
          term = _mm_move_sd(_mm_setzero_pd(), term); // (lane 0, 0)
        den = _mm_add_pd(den, term);
      }
      _mm_storel_pd(&dens[a], den);
      _mm_storeh_pd(&dens[a + 1], den);
    }
#endif
    for (; a < np; ++a) {
      const int i = present[a];
      const double mui = mu[i];
      const double* pw = w.Pow[i];
      const double* rt = w.Root[i];
      double den = x[i];
      for (int b = 0; b < np; ++b) {
        if (b == a) continue;
        const int j = present[b];
        const double f = 1 + std::sqrt(mui / mu[j]) * pw[j];
        const double phi = 0.25 * (f * f) * rt[j];
        den += x[j] * phi;
      }
      dens[a] = den;
    }
    for (a = 0; a < np; ++a) {
      const int i = present[a];
      sum += x[i] * mu[i] * 1e-7 / dens[a];
    }
    return sum;
  }
  const double Mfuel = GlobalCxHyOzMolemass;
  for (int a = 0; a < np; ++a) {
    const int i = present[a];
    double den = x[i];
    for (int b = 0; b < np; ++b) {
      const int j = present[b];
      if (j == i) continue;
      double phi;
      if (i == gtCxHyOz || j == gtCxHyOz) {
        const double Mi = i == gtCxHyOz ? Mfuel : SpecieProperties[i].Molemass;
        const double Mj = j == gtCxHyOz ? Mfuel : SpecieProperties[j].Molemass;
        phi = WilkePhi(Mi, Mj, mu[i], mu[j]);
      } else {
        const double f = 1 + std::sqrt(mu[i] / mu[j]) * w.Pow[i][j];
        phi = 0.25 * (f * f) * w.Root[i][j];
      }
      den += x[j] * phi;
    }
    sum += x[i] * mu[i] * 1e-7 / den;
  }
  return sum;
}

double ViscosityOf(TGasCache& cache, TMixture& mix, const TGasComposition& m, double T) {
  decltype(cache.Viscosity)::TKey key;
  key.Args[0] = T;
  key.Mixture = mix.Serial;
  if (const double* r = cache.Viscosity.Find(key)) return r[0];
  const double mu = ComputeViscosity(mix, m, T);
  cache.Viscosity.Store(key, {mu});
  return mu;
}

double ComputeRNI(TGasCache& cache, TMixture& mix, const TGasComposition& m, TStatePoint State) {
  const double mu = ViscosityOf(cache, mix, m, State.T);
  if (mu < kPresent) return 0;
  const double RT = ROf(mix, m) * State.T;
  if (!(RT > 0)) return 0;
  return State.P / kPref * std::sqrt(StdAirR * 288.15 / RT) * 1.7977237926e-5 / mu;
}

double RNIOf(TGasCache& cache, TMixture& mix, const TGasComposition& m, TStatePoint State) {
  decltype(cache.RNI)::TKey key;
  key.Args[0] = State.T;
  key.Args[1] = State.P;
  key.Mixture = mix.Serial;
  if (const double* r = cache.RNI.Find(key)) return r[0];
  const double rni = ComputeRNI(cache, mix, m, State);
  cache.RNI.Store(key, {rni});
  return rni;
}

} // namespace

TFlowProperties GasFlowProperties(const TGasComposition& Composition, const TStatePoint& State,
                                  bool WithRGamma, bool WithRNI) {
  TGasCache& cache = GasCache();
  TMixture& mix = MixtureOf(cache.Mixtures, Composition);
  TFlowProperties p{};
  if (WithRGamma) {
    p.R = ROf(mix, Composition);
    p.Gamma = GammaOf(mix, Composition, State.T);
  }
  if (WithRNI) p.RNI = RNIOf(cache, mix, Composition, State);
  return p;
}

double GetViscosity(const TGasComposition& Composition, double T) {
  TGasCache& cache = GasCache();
  return ViscosityOf(cache, MixtureOf(cache.Mixtures, Composition), Composition, T);
}

double GetRNI(const TGasComposition& Composition, TStatePoint State) {
  TGasCache& cache = GasCache();
  return RNIOf(cache, MixtureOf(cache.Mixtures, Composition), Composition, State);
}

namespace {
// S and Cp of a state's total conditions, and with WithRNI its Reynolds
// index, kept per mixture, temperature and pressure in Memo.
template <bool WithRNI, class TMemo>
std::array<double, WithRNI ? 3 : 2> TotalProps(const TGasconditions& State, TGasCache& cache,
                                               TMemo& Memo) {
  TMixture& mix = MixtureOf(cache.Mixtures, State.Composition);
  typename TMemo::TKey key;
  key.Args[0] = State.Tt;
  key.Args[1] = State.Pt;
  key.Mixture = mix.Serial;
  if (const double* r = Memo.Find(key)) {
    CheckGasDataTemperature(State.Tt);
    if constexpr (WithRNI)
      return {r[0], r[1], r[2]};
    else
      return {r[0], r[1]};
  }
  const TStatePoint total{.T = State.Tt, .P = State.Pt};
  const double S = SOf(cache, mix, State.Composition, total);
  const double Cp = CpOf(mix, State.Composition, State.Tt);
  if constexpr (WithRNI) {
    const double RNI = RNIOf(cache, mix, State.Composition, total);
    Memo.Store(key, {S, Cp, RNI});
    return {S, Cp, RNI};
  } else {
    Memo.Store(key, {S, Cp});
    return {S, Cp};
  }
}

template <bool WithRNI, class TMemo>
void SetTotalProps(TGasconditions& State, TGasCache& cache, TMemo& Memo) {
  const auto p = TotalProps<WithRNI>(State, cache, Memo);
  State.S = p[0];
  State.Cp = p[1];
  if constexpr (WithRNI) State.RNI = p[2];
}
} // namespace

void SetSCpRNI(TGasconditions& State) {
  TGasCache& cache = GasCache();
  SetTotalProps<true>(State, cache, cache.SCpRNI);
}

void SetSCp(TGasconditions& State) {
  TGasCache& cache = GasCache();
  SetTotalProps<false>(State, cache, cache.SCp);
}

double TotalEntropy(const TGasconditions& State) {
  TGasCache& cache = GasCache();
  return TotalProps<false>(State, cache, cache.SCp)[0];
}

double SaturationPressure(double T) {
  constexpr double kTiny = 2.2250738585072014e-308;
  constexpr double kHuge = 1.7976931348623157e308;
  const double den = T - 35.85;
  if (den == 0) return kTiny; // the exponent runs to minus infinity here
  const double e = 7.5 * (T - 273.15) / den;
  if (std::fabs(e) >= 200) return e <= 100 ? kTiny : kHuge;
  return 611 * std::pow(10.0, e);
}

void CondenseWater(const TGasComposition& Composition, TGasComposition& Result,
                   TStatePoint StaticState) {
  if (StaticState.T > 647.29) {
    // Above the critical point all water is vapour.
    TGasComposition m = Composition;
    m[gtH2Og] += m[gtH2Ol];
    m[gtH2Ol] = 0;
    Result = m;
    return;
  }
  // Without a pressure there is no gas phase to hold liquid: all vapour.
  const double xsat = StaticState.P > 0 ? SaturationPressure(StaticState.T) / StaticState.P : 1;
  TGasComposition x;
  MassToMoleFractions(Composition, x, GlobalCxHyOzMolemass);
  const double c = x[gtH2Og] + x[gtH2Ol];
  if (xsat >= c) {
    x[gtH2Og] = c;
    x[gtH2Ol] = 0;
  } else {
    // Condense until the vapour's share of the gas phase is the saturation ratio.
    x[gtH2Ol] = (c - xsat) / (1 - xsat);
    x[gtH2Og] = c - x[gtH2Ol];
  }
  MoleToMassFractions(x, Result, GlobalCxHyOzMolemass);
}

double DynamicPressure(const TGasComposition& Composition, double Mach, TStatePoint StaticState) {
  if (StaticState.T <= kPresent || StaticState.P <= kPresent) return 0;
  return 0.5 * GetGamma(Composition, StaticState.T) * StaticState.P * Mach * Mach;
}

// ---- Inversions ----

namespace {
bool ComputeT(TMixture& mix, const TGasComposition& Composition, double& T,
              const std::string& Location, TGetTArgs Args);
} // namespace

bool GetT(const TGasComposition& Composition, double& T, const std::string& Location,
          TGetTArgs Args) {
  TGasCache& cache = GasCache();
  decltype(cache.T)::TKey key;
  key.Args[0] = Args.H;
  key.Args[1] = Args.Acc;
  TMixture& mix = MixtureOf(cache.Mixtures, Composition);
  key.Mixture = mix.Serial;
  if (const double* r = cache.T.Find(key)) {
    CheckGasDataTemperature(r[0]);
    T = r[0];
    return true;
  }
  if (!ComputeT(mix, Composition, T, Location, Args)) return false;
  // An answer below the data is a stand-in, not kept: it notes each time.
  if (Args.H >= mix.H150) [[likely]]
    cache.T.Store(key, {T});
  return true;
}

namespace {
// mix: the table's entry of Composition.
bool ComputeT(TMixture& mix, const TGasComposition& Composition, double& T,
              const std::string& Location, TGetTArgs Args) {
  const std::array<TPoly, 2> h = {MixtureH(mix, Composition, 0), MixtureH(mix, Composition, 1)};
  const std::array<TPoly, 2> cp = {MixtureCp(mix, Composition, 0), MixtureCp(mix, Composition, 1)};
  auto H = [&](double t) { return Dot(h[SearchRangeOf(t)], HTerms(t)); };
  if (!(mix.Have & kHaveHFixed)) {
    mix.H150 = H(GasDataTmin);
    mix.H2070 = H(2070);
    mix.H6000 = H(GasDataTmax);
    mix.Have |= kHaveHFixed;
  }

  // The search spans the data, 150 to 6000 K. It once stopped at 3000 K and
  // answered 3000 K, and 150 K below, for any enthalpy beyond, as success:
  // a hypersonic nozzle then expanded to exactly 3000 K and lost energy at
  // every Mach number. Beyond either end the answer is only a stand-in for a
  // solver's step, noted so that the point that rests on it fails.
  auto Cp = [&](double t) { return Dot(cp[SearchRangeOf(t)], CpTerms(t)); };
  const double H150 = mix.H150;
  if (H150 > Args.H) [[unlikely]] {
    T = GasDataTmin;
    NoteGasDataShortfall(GasDataTmin + (Args.H - H150) / Cp(GasDataTmin));
    return true;
  }
  if (Args.H > mix.H6000) [[unlikely]] {
    // At the top's Cp: rising with H whatever the polynomials do far beyond.
    T = GasDataTmax + (Args.H - mix.H6000) / Cp(GasDataTmax);
    NoteGasDataExcess(T);
    return true;
  }
  // Judge the residual against max(|H|, Cp T): H itself crosses zero (air near
  // 302 K), where a relative test would divide by nothing.
  auto scale = [&](double t) { return std::max(std::fabs(Args.H), Cp(t) * t); };
  return SecantInverse([&](double t) { return H(t) - Args.H; }, scale, Cp, H150 - Args.H,
                       mix.H2070 - Args.H, T, Args.Acc, "GetT", Location);
}
} // namespace

bool GetTfromS(const TGasComposition& Composition, double& T, const std::string& Location,
               TGetTfromSArgs Args) {
  TMixture& mix = MixtureOf(Composition);
  const TEntropyParts e = MixtureS(mix, Composition);
  const double sConst = EntropyConst(e, Args.P);
  const std::array<TPoly, 2> cp = {MixtureCp(mix, Composition, 0), MixtureCp(mix, Composition, 1)};
  auto f = [&](double t) { return Dot(e.Coefs[SearchRangeOf(t)], STerms(t)) + sConst - Args.S; };
  // Judged against max(|S|, Cp) so that an entropy near zero cannot stall the test.
  auto Cp = [&](double t) { return Dot(cp[SearchRangeOf(t)], CpTerms(t)); };
  auto scale = [&](double t) { return std::max(std::fabs(Args.S), Cp(t)); };
  auto slope = [&](double t) { return Cp(t) / t; }; // dS/dT
  const double f150 = f(GasDataTmin);
  if (!SecantInverse(f, scale, slope, f150, f(2070), T, Args.Acc, "GetTfromS", Location))
    return false;
  // The search may end below the data on the polynomial's extrapolation.
  CheckGasDataRange(T);
  return true;
}
