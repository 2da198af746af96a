/*
 * Gives each draw its own 64-bit Mersenne Twister, seeded from the run's seed or the clock, mixed
 * with one draw counter. Integer and float draws share that counter, so a seeded run repeats only
 * if its draws come in the same order.
 */
#include "platform/engine/random.h"

#include <chrono>
#include <random>

namespace plat {

namespace {
std::optional<std::uint64_t> g_seed;
std::uint64_t g_draws = 0;

std::mt19937_64 FreshGenerator() {
  std::uint64_t s;
  if (g_seed) {
    // splitmix64 of (seed, draw index): independent streams per draw, reproducible per run.
    s = *g_seed + 0x9E3779B97F4A7C15ull * (++g_draws);
    s = (s ^ (s >> 30)) * 0xBF58476D1CE4E5B9ull;
    s = (s ^ (s >> 27)) * 0x94D049BB133111EBull;
    s ^= s >> 31;
  } else {
    s = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) +
        0x9E3779B97F4A7C15ull * (++g_draws);
  }
  return std::mt19937_64(s);
}
}  // namespace

void SetRandomSeed(std::optional<std::uint64_t> seed) {
  g_seed = seed;
  g_draws = 0;
}

std::optional<std::uint64_t> RandomSeed() { return g_seed; }

int RandomRange(int minInclusive, int maxExclusive) {
  // An empty range returns before a generator is made, so it does not use up a draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  auto gen = FreshGenerator();
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen);
}

float RandomValue() {
  auto gen = FreshGenerator();
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  return d(gen);
}

}  // namespace plat
