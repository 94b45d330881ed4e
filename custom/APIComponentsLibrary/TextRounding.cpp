#include "custom/APIComponentsLibrary/TextRounding.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using u128 = unsigned __int128;

constexpr int MaxScale = 27; // 5^27 < 2^63 and 10^27 is exact in Extended

constexpr u128 Pow5(int n) {
  u128 p = 1;
  for (int i = 0; i < n; ++i)
    p *= 5;
  return p;
}

constexpr uint64_t Pow10u(int n) {
  uint64_t p = 1;
  for (int i = 0; i < n; ++i)
    p *= 10;
  return p;
}

constexpr long double Pow10L(int n) {
  long double p = 1;
  for (int i = 0; i < n; ++i)
    p *= 10;
  return p;
}

struct TScaled {
  bool Ok = false; // computed exactly within 128 bits
  uint64_t Q = 0;  // floor(a * 10^s), valid when Ok and not TooBig
  bool TooBig = false;
  bool Up = false; // the dropped fraction is at least one half
};

// floor(M * 2^E * 10^s) and whether the fraction is >= 1/2, exactly.
TScaled ScaleExact(uint64_t M, int E, int s) {
  TScaled r;
  constexpr u128 Limit = u128(1) << 64;
  if (s >= 0) {
    const u128 X = u128(M) * Pow5(s); // < 2^116
    const int t = E + s;
    if (t >= 0) {
      if (t >= 64 || X >= (Limit >> t)) {
        r.Ok = true;
        r.TooBig = true;
        return r;
      }
      r.Ok = true;
      r.Q = static_cast<uint64_t>(X << t);
      return r;
    }
    const int sh = -t;
    if (sh >= 128) return r; // far too small for a sensible scale
    const u128 q = X >> sh;
    if (q >= Limit) {
      r.Ok = true;
      r.TooBig = true;
      return r;
    }
    const u128 rem = X - (q << sh);
    r.Ok = true;
    r.Q = static_cast<uint64_t>(q);
    r.Up = rem >= (u128(1) << (sh - 1));
    return r;
  }
  const int u = -s;
  const u128 five = Pow5(u);
  const int t = E - u;
  u128 num, den;
  if (t >= 0) {
    if (t > 74) return r; // M << t would not fit
    num = u128(M) << t;
    den = five;
  } else {
    if (-t > 64) return r;
    num = M;
    den = five << -t;
  }
  const u128 q = num / den;
  if (q >= Limit) {
    r.Ok = true;
    r.TooBig = true;
    return r;
  }
  const u128 rem = num - q * den;
  r.Ok = true;
  r.Q = static_cast<uint64_t>(q);
  r.Up = 2 * rem >= den;
  return r;
}

} // namespace

double RoundThroughText(double Value, int Precision, const TFormatSettings& Settings) {
  const std::string text = FloatToStrF(Value, ffGeneral, Precision, 0, Settings);
  double v = 0;
  return TryStrToFloat(Trim(text), v, Settings) ? v : NAN;
}

double RoundAsText(double Value, int Precision, const TFormatSettings& Settings) {
  if (std::isnan(Value) || std::isinf(Value)) return Value;
  if (Value == 0) return 0.0;
  if (Precision < 1 || Precision > 18 || !std::isnormal(Value))
    return RoundThroughText(Value, Precision, Settings);
  const double a = std::fabs(Value);
  // A whole number of at most Precision digits is written as its digits.
  if (a < static_cast<double>(Pow10u(Precision)) && std::trunc(a) == a) return Value;

  int e2 = 0;
  const double m = std::frexp(a, &e2); // a = m * 2^e2, m in [0.5, 1)
  const auto M = static_cast<uint64_t>(std::ldexp(m, 53));
  const int E = e2 - 53; // a = M * 2^E exactly
  const uint64_t lo = Pow10u(Precision - 1), hi = Pow10u(Precision);

  // The scale s that puts a * 10^s in [10^(P-1), 10^P): an estimate from the
  // logarithm, corrected by the exact product.
  int s = Precision - 1 - static_cast<int>(std::floor(std::log10(a)));
  TScaled r;
  for (int tries = 0; tries < 3; ++tries) {
    if (s < -MaxScale || s > MaxScale) return RoundThroughText(Value, Precision, Settings);
    r = ScaleExact(M, E, s);
    if (!r.Ok) return RoundThroughText(Value, Precision, Settings);
    if (r.TooBig || r.Q >= hi) {
      --s;
    } else if (r.Q < lo) {
      ++s;
    } else {
      break;
    }
  }
  if (!r.Ok || r.TooBig || r.Q < lo || r.Q >= hi)
    return RoundThroughText(Value, Precision, Settings);

  uint64_t N = r.Q + (r.Up ? 1 : 0);
  if (N == hi) { // 99...9 rounded up: one digit fewer after the point
    N = lo;
    --s;
    if (s < -MaxScale) return RoundThroughText(Value, Precision, Settings);
  }
  const long double L =
      s >= 0 ? static_cast<long double>(N) / Pow10L(s) : static_cast<long double>(N) * Pow10L(-s);
  const double d = static_cast<double>(L);
  return Value < 0 ? -d : d;
}
