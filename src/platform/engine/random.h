// Random draws. The game asks for "a fresh time-seeded generator per draw"; we honour that, and a
// run started with a seed (--seed N, tests) makes every draw reproducible: draw k of the run uses
// a generator seeded from (seed, k).
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

// Sets the seed of the run; std::nullopt returns to time seeding.
void SetRandomSeed(std::optional<std::uint64_t> seed);
std::optional<std::uint64_t> RandomSeed();

// Uniform integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
int RandomRange(int minInclusive, int maxExclusive);
// Uniform float in [0, 1).
float RandomValue();

}  // namespace plat
