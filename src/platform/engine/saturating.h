// Arithmetic on stored counters (gold, progress, levels) that stops at the int limits instead of
// wrapping: a player at the top of the range keeps the top, never a negative balance.
#pragma once

#include <limits>

namespace plat {

constexpr int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

constexpr int SaturatingMul(int a, int b) {
  int product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) != (b < 0) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

}  // namespace plat
