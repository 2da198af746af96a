// The boards the game ships, read back from the level sheets in an assets folder (not from the
// generator), so the fairness figures are about what a player gets.
#pragma once

#include <string>
#include <vector>

#include "tools/levelgen/level_design.h"

namespace fairness {

struct ShippedBoard {
  bool challenge = false;
  int level = 0;
  levelgen::Board board;
  int stepLimit = 0;  // moves allowed; 0 = no limit (normal levels, time-limited challenges)
  std::vector<BoardMove> solution;  // the recorded shortest solution (Config/Solutions.json)

  std::string Name() const { return (challenge ? "challenge " : "level ") + std::to_string(level); }
};

// Every row of Config/LevelsConfig.json, then of Config/ChallengeLevelsConfig.json, under
// `assetsDir`. Throws std::runtime_error naming the file and the field when a row is not one of
// the generator's.
std::vector<ShippedBoard> ReadShippedBoards(const std::string& assetsDir);

}  // namespace fairness
