// Combinations of a small list, in the order the crossing test walks rope pairs.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

template <typename T>
class PermutationAndCombination {
 public:
  using Combination = std::vector<T>;
  using CombinationList = std::vector<Combination>;

  // Every choice of n elements of t at distinct positions, each keeping the order of t. The last
  // chosen position varies slowest and every position runs from its highest value down, so
  // (0, 1, 2, 3) choose 2 gives (2, 3), (1, 3), (0, 3), (1, 2), (0, 2), (0, 1). None when t has
  // fewer than n elements. n must be at least 1.
  static std::optional<CombinationList> GetCombination(const std::vector<T>& t, int n) {
    if (n < 1 || t.size() < static_cast<std::size_t>(n)) return std::nullopt;
    std::vector<int> b(static_cast<std::size_t>(n));
    std::optional<CombinationList> list = CombinationList{};
    GetCombination(list, t, static_cast<int>(t.size()), n, b, n);
    return list;
  }

 private:
  // Fills b from its last slot down: slot m - 1 takes every position from n - 1 down to m - 1,
  // leaving the lower positions to the slots before it. b is shared by the whole recursion; each
  // finished choice is copied out, so later overwrites never reach an array already listed.
  static void GetCombination(std::optional<CombinationList>& list, const std::vector<T>& t, int n,
                             int m, std::vector<int>& b, int M) {
    for (int i = n; i >= m; --i) {
      b[static_cast<std::size_t>(m - 1)] = i - 1;
      if (m > 1) {
        GetCombination(list, t, i - 1, m - 1, b, M);
        continue;
      }
      if (!list) list.emplace();
      Combination chosen(static_cast<std::size_t>(M));
      for (std::size_t j = 0; j < b.size(); ++j) chosen[j] = t[static_cast<std::size_t>(b[j])];
      list->push_back(std::move(chosen));
    }
  }
};
