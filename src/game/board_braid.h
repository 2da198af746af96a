// The braid of the board being played (rules/rope_braid.h), kept in step with the ropes: read
// off the rest shapes a level loads, a carry at every landing, a rope taken out when it leaves.
// Every path that sets a board up (a level, a challenge, a restart, a retry, the next level, a
// start after a kill: there is no mid-level save) goes through the level manager's SetUpBoard,
// which resets it; every path that moves an end ends in a landing. The contact test asks it
// which ropes lie across a wrap: those no contact holds (MyGameManager's landing).
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "rules/board_rules.h"
#include "rules/rope_braid.h"

class BoardBraid {
 public:
  // Rope k's rest-shape particles from its floor end to its head. Shapes no braid records (three
  // ropes crossing at one point) get a log line, and the board is played without a braid: every
  // contact holds.
  void Reset(const std::vector<std::vector<glm::vec3>>& shapes);
  // An end carried from move.from to move.to (`ends` where the other ropes' ends rest).
  void Carry(const BoardRules::Ends& ends, const BoardMove& move);
  void Remove(int rope);
  // The ropes that do not hold this one at its contact test (RopeBraid::AcrossWrap), 0 without a
  // braid.
  unsigned NotHolding(int rope);

  const std::optional<RopeBraid>& Braid() const { return braid_; }

 private:
  // The braid no longer matches the ends (never on a board the game sets up): logged once, and
  // the rest of the board is played without it.
  void Drop(const char* why);
  std::optional<RopeBraid> braid_;
};
