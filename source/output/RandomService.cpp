/*
 * Scales the top 53 bits of a shared, seedable 64-bit Mersenne Twister into uniform draws and maps
 * those to normal deviates, so Uniform and Gauss each advance the same sequence by one step.
 */
#include "source/output/RandomService.h"

#include <chrono>

#include "vcl/Numerics.h"

void TRandomService::SetSeed(uint64_t Seed) {
  FSeed = Seed;
  FEngine.seed(Seed);
}

void TRandomService::Randomize() {
  std::random_device device;
  const uint64_t clock =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  SetSeed((static_cast<uint64_t>(device()) << 32) ^ device() ^ clock);
}

double TRandomService::Uniform() {
  // (k + 0.5) / 2^53 for k in 0 .. 2^53 - 1 lies strictly inside (0, 1).
  const uint64_t k = FEngine() >> 11;
  return (static_cast<double>(k) + 0.5) * 0x1.0p-53;
}

double TRandomService::Gauss() {
  return InvCumNorm(Uniform());
}

TRandomService& ModelRandomService() {
  // Constructed on the first call, with DefaultSeed.
  static TRandomService service;
  return service;
}
