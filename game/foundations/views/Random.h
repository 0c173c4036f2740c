#pragma once
// The game's random numbers. Every generator draws its seed from one place:
// after SetGlobalSeed(s) the n-th generator made gets a seed derived from s
// and n, so a run with the same seed makes the same picks. Without a global
// seed, generators are seeded from the system's entropy.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string_view>

#include "engine/core/Exceptions.h"

namespace Orbek::Random {

class Random {
 public:
  Random();                              // seed from the global seed source
  // From the global seed source, as a stream of the given name: a replay
  // hands each named stream the seeds it had when the race was recorded.
  explicit Random(std::string_view stream);
  explicit Random(std::uint64_t seed);   // an explicit seed (tests)

  // Sees every seed the source hands out, with the stream's name ("" for an
  // unnamed one), and returns the seed to use: a recording notes them, a
  // replay gives back the recorded ones. None by default.
  using SeedTap = std::function<std::uint64_t(std::string_view stream, std::uint64_t seed)>;
  static void SetSeedTap(SeedTap tap);

  // Fixes the seed source and restarts its counter.
  static void SetGlobalSeed(std::uint64_t seed);
  // Back to entropy seeding.
  static void ClearGlobalSeed();

  // Uniform over 0 .. n-1; n must be positive.
  std::size_t NextIndex(std::size_t n);
  // Uniform over [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform over [0, 1).
  double NextDouble();
  float NextFloat() { return static_cast<float>(NextDouble()); }

  // A uniformly chosen element of a non-empty list; an empty one is an
  // ArgumentOutOfRangeError "Collection must not be empty.".
  template <class List>
  decltype(auto) Element(List& collection) {
    if (collection.size() == 0) throw engine::ArgumentOutOfRangeError("Collection must not be empty.", "collection");
    return collection[NextIndex(static_cast<std::size_t>(collection.size()))];
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace Orbek::Random
