// The model's random numbers: one seedable generator that calculated
// expressions (RANDOM, GAUSS), controls and Monte Carlo series share, so that
// a run started from a given seed repeats exactly.
//
// Uniform draws lie in the open interval (0, 1): neither end is ever drawn,
// so that the inverse normal distribution of a draw (a standard normal
// deviate) is always defined.
#pragma once

#include <cstdint>
#include <random>

class TRandomService {
public:
  explicit TRandomService(uint64_t Seed = DefaultSeed) { SetSeed(Seed); }

  static constexpr uint64_t DefaultSeed = 5489;

  // Restarts the sequence from Seed.
  void SetSeed(uint64_t Seed);
  // Restarts the sequence from an unpredictable seed; the seed used is kept.
  void Randomize();
  uint64_t Seed() const { return FSeed; }

  // A uniform number in (0, 1), 53 random bits.
  double Uniform();
  // A standard normal deviate: the inverse normal distribution of Uniform().
  double Gauss();

private:
  std::mt19937_64 FEngine;
  uint64_t FSeed = DefaultSeed;
};

// The service of the library's models.
TRandomService& ModelRandomService();
