// A board as the level tools' model plays it (levelgen::PlayBraided: ends, twists and braid), for
// scenario tests that hold the real game to it move by move.
#pragma once

#include "rules/board_rules.h"
#include "tools/levelgen/braid.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/twists.h"

namespace scenariotest {

struct ModelPlay {
  explicit ModelPlay(const levelgen::Board& board)
      : rules(board.ropeCount, board.type),
        ends(levelgen::StartEnds(board)),
        twists(levelgen::Twists::Initial(board)),
        braid(levelgen::Braid::Initial(board)) {}

  levelgen::Twists::Landing Play(const BoardMove& m) { return levelgen::PlayBraided(rules, ends, twists, braid, m); }
  // The ropes the model keeps on the board, a mask by rope id.
  unsigned OnBoard() const {
    unsigned m = 0;
    for (int k = 0; k < rules.RopeCount(); ++k)
      if (ends[std::size_t(k)] != BoardRules::kOffBoard) m |= 1u << k;
    return m;
  }

  BoardRules rules;
  BoardRules::Ends ends;
  levelgen::Twists twists;
  levelgen::Braid braid;
};

}  // namespace scenariotest
