/*
 * Pins down which choices of n elements GetCombination returns, in what order, and that it returns
 * no list when n exceeds the input size. The table compares whole lists, so reordered output fails
 * too. The sweep checks only counts and the order inside each choice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rules/permutation_and_combination.h"

namespace {

using Ints = PermutationAndCombination<int>;
using List = std::vector<std::vector<int>>;

struct ComboCase {
  std::vector<int> t;
  int n;
  List expected;
};

TEST(GetCombination, ListsChoicesLastSlotSlowestEachFromTheTop) {
  // Order goes by position, not value: one of {3, 1, 2} gives 2, 1, 3. For two of {0, 1, 2, 3} the
  // last slot stays at 3 while the first runs 2, 1, 0.
  const std::vector<ComboCase> cases = {
      {{0, 1, 2, 3}, 2, {{2, 3}, {1, 3}, {0, 3}, {1, 2}, {0, 2}, {0, 1}}},
      {{0, 1, 2}, 2, {{1, 2}, {0, 2}, {0, 1}}},
      {{0, 1}, 2, {{0, 1}}},
      {{5, 7, 9}, 2, {{7, 9}, {5, 9}, {5, 7}}},
      {{4, 8, 6}, 3, {{4, 8, 6}}},
      {{3, 1, 2}, 1, {{2}, {1}, {3}}},
      {{0, 1, 2, 3}, 3, {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}},
  };
  for (const ComboCase& c : cases) {
    const auto list = Ints::GetCombination(c.t, c.n);
    ASSERT_TRUE(list.has_value()) << "n " << c.n << " of " << c.t.size();
    EXPECT_EQ(*list, c.expected) << "n " << c.n << " of " << c.t.size();
  }
}

TEST(GetCombination, NoneWhenTooFewElements) {
  EXPECT_FALSE(Ints::GetCombination({1}, 2).has_value());
  EXPECT_FALSE(Ints::GetCombination({}, 1).has_value());
  EXPECT_FALSE(Ints::GetCombination({1, 2}, 3).has_value());
}

TEST(GetCombination, CountIsBinomialForEverySizeUpToFour) {
  const int binomial[5][5] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
  for (int len = 1; len <= 4; ++len) {
    std::vector<int> t;
    // Ascending input lets is_sorted show that each choice keeps input order.
    for (int i = 0; i < len; ++i) t.push_back(10 * i);
    for (int n = 1; n <= len; ++n) {
      const auto list = Ints::GetCombination(t, n);
      ASSERT_TRUE(list.has_value());
      EXPECT_EQ(static_cast<int>(list->size()), binomial[len][n]) << len << " choose " << n;
      for (const auto& combo : *list) EXPECT_TRUE(std::is_sorted(combo.begin(), combo.end()));
    }
  }
}

}  // namespace
