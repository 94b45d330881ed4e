// The number that a value's grid text reads back as, found without the text.
//
// The host-interface component shows every output in a grid cell as the
// general format writes it: Precision significant digits of the value's
// exact decimal expansion, rounded half away from zero. A host is handed the
// number that this text reads as: the decimal N * 10^k rounded to Extended,
// then to double (the parse's two roundings). RoundAsText gives the same
// double by arithmetic alone:
//   - N, the value's first Precision digits rounded, from the exact product
//     of its binary significand with a power of five (128-bit integers, no
//     error, ties decided exactly);
//   - N * 10^k, or N / 10^-k, as one Extended operation (10^k is exact in
//     Extended for |k| <= 27, so that operation is the correctly rounded
//     Extended of N * 10^k, as the parse gives), then to double.
// Values beyond that range of k (smaller than about 1e-13 or larger than
// about 1e42 at 15 digits) and subnormal values take the text route itself,
// so every value reads as before. Zero of either sign reads as +0 (its text
// is "0"); NaN and infinities stay what they are.
#pragma once

#include "platform/SysUtils.h"

// Precision: 1 to 18 significant digits.
double RoundAsText(double Value, int Precision, const TFormatSettings& Settings);

// The text route: the general-format text of Value read back (NaN when it
// reads as no double). The reference that RoundAsText equals.
double RoundThroughText(double Value, int Precision, const TFormatSettings& Settings);
