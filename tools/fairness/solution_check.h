// The level generator's physics check: a candidate board's shortest solution played through the
// whole game (the real scene, components, input path, rope solver and contact test), the way
// `fairness --solutions` plays a shipped board, before the board is accepted. The generator itself
// knows only the rules and the twist model; this is what tells it the ropes agree.
#pragma once

#include <memory>
#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/level_design.h"

namespace boardtest {
class BoardWorld;
class TestAssets;
}  // namespace boardtest

namespace fairness {

class SolutionCheck {
 public:
  SolutionCheck();
  ~SolutionCheck();
  SolutionCheck(const SolutionCheck&) = delete;
  SolutionCheck& operator=(const SolutionCheck&) = delete;

  // True when the solution, played with no put-back at a normal pace at 60 frames per second and
  // at a fast pace at 10, lands every move as the twist model says (freed unwound ropes leave,
  // wound ones stay) and wins the board.
  bool PlaysThrough(const levelgen::Board& board, const std::vector<BoardMove>& solution);

 private:
  // A scratch assets folder whose level k (one per rope count and type) names rest shapes that
  // are rewritten for each candidate; the game reads rest shapes afresh at every level load.
  std::unique_ptr<boardtest::TestAssets> assets_;
  std::unique_ptr<boardtest::BoardWorld> world_;
};

}  // namespace fairness
