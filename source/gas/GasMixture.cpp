// Species table, fuel table, composition conversions and checks.
#include "source/gas/GasMixture.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/gas/GasProps.h"
#include "source/gas/ThermoData.h"
#include "source/gas/GasErrors.h"

namespace {

constexpr double kPresent = 1e-15; // a fraction counts only above this

// The molar masses of the species from the table, known when compiling.
constexpr std::array<double, GasSpecieCount> MakeMolemasses() {
  std::array<double, GasSpecieCount> r{};
  for (int i = 0; i < GasSpecieCount; ++i)
    r[i] = gasdata::kSpecieProperties[i].Molemass;
  return r;
}
constexpr std::array<double, GasSpecieCount> kMolemass = MakeMolemasses();

// kMolemass with the caller's molar mass for the user fuel: the conversions'
// loops then run without a test of the species.
inline std::array<double, GasSpecieCount> Molemasses(double CxHyOzMolemass) {
  std::array<double, GasSpecieCount> M = kMolemass;
  M[gtCxHyOz] = CxHyOzMolemass;
  return M;
}

// Every part over the total, or zeros without a positive total.
inline void DivideByTotal(const TGasComposition& Parts, double Total, TGasComposition& Result) {
  if (Total > 0)
    for (int i = 0; i < GasSpecieCount; ++i)
      Result[i] = Parts[i] / Total;
  else
    Result.fill(0);
}

// Moles per kg of a species of mass fraction m and molar mass M: only a
// present species counts, and the user fuel only with a positive molar mass.
inline double MolesOf(double m, double M) {
  return m <= kPresent || !(M > 0) ? 0 : m / M;
}

} // namespace

const std::array<TGasProperties, GasSpecieCount> SpecieProperties = gasdata::kSpecieProperties;
const TGasProperties JetAGasProperties = gasdata::kJetAGasProperties;

const std::array<TFuelTypeData, FuelTypeCount> FuelTypeData = {{
    {1.9167, 0, 43031000, 2093.8526, 2093.8526, 167.31102, "Jet A/A1, JP-8, Avtur"},
    {1.9423, 0, 43356700, 2140, 2140, 167.5932432, "Jet B, JP-4, Avtag"},
    {1.9185, 0, 43263600, 2050, 2050, 167.3513376, "JP-5, Avcat"},
    {1.85, 0, 42000000, 2000, 2000, 226.44, "Diesel fuel"},
    {4, 0, 50030000, 2224.7533, 2224.7533, 16, "Natural Gas (pure CH4)"},
    {0, 0, 120000000, 14304.595, 14304.595, 2, "H2 (gas)"},
    {1.6, 0, 42100000, 1491.54, 1491.54, 136.23404, "JP-10"},
    {3, 0.5, 26803000, 1420, 1420, 46, "Ethanol"},
    {4, 1, 19915000, 1370, 1370, 32, "Methanol"},
    {0, 0, 18900000, 2175, 2175, 17, "Ammonia"},
    {0, 0, 0, 0, 0, 0, "User specified composition"},
}};

void MolesPerMass(const TGasComposition& Composition, TGasComposition& Moles,
                  double CxHyOzMolemass) {
  const std::array<double, GasSpecieCount> M = Molemasses(CxHyOzMolemass);
  TGasComposition n;
  for (int i = 0; i < GasSpecieCount; ++i)
    n[i] = MolesOf(Composition[i], M[i]);
  // The user fuel species counts whatever its fraction.
  n[gtCxHyOz] = CxHyOzMolemass > 0 ? Composition[gtCxHyOz] / CxHyOzMolemass : 0;
  Moles = n;
}

void MassToMoleFractions(const TGasComposition& Composition, TGasComposition& MoleFractions,
                         double CxHyOzMolemass) {
  const std::array<double, GasSpecieCount> M = Molemasses(CxHyOzMolemass);
  TGasComposition n;
  double total = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    n[i] = MolesOf(Composition[i], M[i]);
    total += n[i];
  }
  DivideByTotal(n, total, MoleFractions);
}

void MassToMoleFractionsGas(const TGasComposition& Composition, TGasComposition& MoleFractions,
                            double CxHyOzMolemass) {
  const std::array<double, GasSpecieCount> M = Molemasses(CxHyOzMolemass);
  TGasComposition n;
  double gas = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    n[i] = MolesOf(Composition[i], M[i]);
    if (i != gtH2Ol) gas += n[i];
  }
  const bool empty = std::fabs(gas) <= kPresent;
  for (int i = 0; i < GasSpecieCount; ++i)
    MoleFractions[i] = empty ? 0 : n[i] / gas;
}

void MoleToMassFractions(const TGasComposition& MoleFractions, TGasComposition& Composition,
                         double CxHyOzMolemass) {
  const std::array<double, GasSpecieCount> M = Molemasses(CxHyOzMolemass);
  TGasComposition m;
  double total = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    m[i] = MoleFractions[i] > kPresent && M[i] > 0 ? MoleFractions[i] * M[i] : 0;
    total += m[i];
  }
  DivideByTotal(m, total, Composition);
}

void MixCompositions(const TGasComposition& Composition1, const TGasComposition& Composition2,
                     TGasComposition& Result, double Weight1, double Weight2) {
  // Without any flow the mixture is undefined; a 1:1 mix keeps it a valid
  // composition instead of 0/0.
  if (Weight1 + Weight2 == 0) Weight1 = Weight2 = 1;
  const double total = Weight1 + Weight2;
  for (int i = 0; i < GasSpecieCount; ++i)
    Result[i] = (Weight1 * Composition1[i] + Weight2 * Composition2[i]) / total;
}

bool CheckComposition(const TGasComposition& Composition, const std::string& Location) {
  double sum = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (Composition[i] < -kPresent) {
      ReportGasMessage(gmError,
                       std::string(SpecieNames[i]) + " concentration (" +
                           FloatToStr(Composition[i]) + ")<0 in " + Location,
                       true, 85514);
      return false;
    }
    sum += Composition[i];
  }
  if (std::fabs(sum - 1) <= 1e-4) return true;
  ReportGasMessage(gmError, "Composition sum (" + FloatToStr(sum) + ") in " + Location + " not 1 !",
                   true, 85515);
  return false;
}

bool CompositionEmpty(const TGasComposition& Composition) {
  double sum = 0;
  for (double x : Composition)
    sum += x;
  return sum < kPresent;
}

void AverageGasconditions(const TGasconditions& State1, const TGasconditions& State2,
                          TGasconditions& Result) {
  TGasconditions avg = State1;
  MixCompositions(State1.Composition, State2.Composition, avg.Composition, 1, 1);
  avg.Tt = (State1.Tt + State2.Tt) / 2;
  avg.Pt = (State1.Pt + State2.Pt) / 2;
  avg.W = (State1.W + State2.W) / 2;
  avg.H = GetH(avg.Composition, avg.Tt);
  Result = avg;
}

double FARafterFuel(const TGasconditions& State, double Wf) {
  // Without a flow to add the fuel to, the ratio stays as it is.
  if (State.W == 0) return State.FARat;
  return State.FARat + (State.FARat + 1) * Wf / State.W;
}
