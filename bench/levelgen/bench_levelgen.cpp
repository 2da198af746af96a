// How long the board solver takes on the hardest boards (what the autoplay pays per level) and
// how long the whole generator takes (what `levelgen_assets` and the levels test pay).
#include <benchmark/benchmark.h>

#include "rules/board_rules.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/twists.h"

namespace {

constexpr int kOff = BoardRules::kOffBoard;

void BM_SolveTwoRopes(benchmark::State& state) {
  const BoardRules rules(2, 0);
  for (auto _ : state) benchmark::DoNotOptimize(rules.Solve({5, 0, kOff, kOff}));
}
BENCHMARK(BM_SolveTwoRopes);

// One of the two four-rope boards that need four moves.
void BM_SolveFourRopesFourMoves(benchmark::State& state) {
  const BoardRules rules(4, 0);
  const BoardRules::Ends start{4, 5, 0, 1};
  if (rules.Solve(start)->size() != 4) state.SkipWithError("not a four-move board");
  for (auto _ : state) benchmark::DoNotOptimize(rules.Solve(start));
}
BENCHMARK(BM_SolveFourRopesFourMoves);

void BM_SolveTwistsFourRopes(benchmark::State& state) {
  const levelgen::Board board{4, 0, {4, 5, 0, 1}, {3, 2, 1, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(levelgen::Twists::Solve(board));
}
BENCHMARK(BM_SolveTwistsFourRopes);

// One of the longest boards: two pairs that start wound, ten moves.
void BM_SolveTwistsTwoWoundPairs(benchmark::State& state) {
  levelgen::Board board{4, 0, {3, 0, 5, 1}, {3, 0, 2, 1}};
  board.woundWith = {2, 3, 0, 1};
  board.winding = {-2, 2, -2, 2};
  if (levelgen::Twists::Solve(board)->size() != 10) state.SkipWithError("not a ten-move board");
  for (auto _ : state) benchmark::DoNotOptimize(levelgen::Twists::Solve(board));
}
BENCHMARK(BM_SolveTwistsTwoWoundPairs)->Unit(benchmark::kMillisecond);

void BM_GenerateAllContent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(levelgen::Generate());
}
BENCHMARK(BM_GenerateAllContent)->Unit(benchmark::kMillisecond);

}  // namespace
