#include "game/foundations/views/Random.h"

#include <atomic>
#include <limits>

namespace Orbek::Random {

namespace {
struct SeedSource {
  std::atomic<bool> fixed{false};
  std::atomic<std::uint64_t> seed{0};
  std::atomic<std::uint64_t> counter{0};
};
SeedSource& Source() {
  static SeedSource s;
  return s;
}
Random::SeedTap& Tap() {
  static Random::SeedTap tap;
  return tap;
}

// splitmix64: spreads neighbouring counters into unrelated seeds.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::uint64_t NextSeed() {
  SeedSource& s = Source();
  if (!s.fixed.load()) {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }
  // Concurrent callers get distinct numbers, but which generator gets which depends on the order
  // they are made in.
  std::uint64_t n = s.counter.fetch_add(1);
  return Mix(s.seed.load() ^ Mix(n));
}
}  // namespace

static std::uint64_t TappedSeed(std::string_view stream) {
  const std::uint64_t seed = NextSeed();
  return Tap() ? Tap()(stream, seed) : seed;
}

Random::Random() : engine_(TappedSeed("")) {}
Random::Random(std::string_view stream) : engine_(TappedSeed(stream)) {}
Random::Random(std::uint64_t seed) : engine_(seed) {}

void Random::SetGlobalSeed(std::uint64_t seed) {
  SeedSource& s = Source();
  s.seed = seed;
  s.counter = 0;
  // Set last, so a thread that sees entropy seeding switched off also sees the new seed and
  // counter.
  s.fixed = true;
}

void Random::SetSeedTap(SeedTap tap) { Tap() = std::move(tap); }

void Random::ClearGlobalSeed() { Source().fixed = false; }

std::size_t Random::NextIndex(std::size_t n) {
  if (n <= 1) return 0;
  // Rejection keeps the choice uniform; the standard distributions differ
  // between libraries, which would break reproducible runs.
  const std::uint64_t bound = static_cast<std::uint64_t>(n);
  // A multiple of bound, so each remainder is equally frequent below it. If the maximum were 7 and
  // bound 3, limit would be 6: draws 0..5 give each remainder twice, 6 and 7 are redrawn.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
  std::uint64_t x;
  do x = engine_();
  while (x >= limit);
  return static_cast<std::size_t>(x % bound);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, since the span can exceed int: -2000000000 to 2000000000 spans
  // 4000000000.
  auto span = static_cast<std::size_t>(static_cast<long long>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<long long>(NextIndex(span)));
}

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53, never 1.
double Random::NextDouble() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

}  // namespace Orbek::Random
