// The braid of a generated board (the braid itself, its crossings, carries and Artin's action, is
// the game's: src/rules/rope_braid.h), and a move as the ropes play it with the braid beside the
// pairwise twists (twists.h).
#pragma once

#include <utility>

#include "rules/board_rules.h"
#include "rules/rope_braid.h"
#include "tools/levelgen/twists.h"

namespace levelgen {

struct Board;

class Braid : public RopeBraid {
 public:
  Braid() = default;
  explicit Braid(RopeBraid braid) : RopeBraid(std::move(braid)) {}

  // The braid the board's rest shapes make, read off their particles (RopeBraid::FromShapes).
  // Throws std::logic_error when the shapes cross three at a point.
  static Braid Initial(const Board& board);
};

// The move as the ropes play it, with the braid beside the twists: a rope the crossing rule frees
// that the braid cannot pull out either way is tangled and stays (Twists::Play's `held`). One
// the braid can pull out only one way lies across the wrap of two ropes wound round each other
// on either side of it (their turn spans its line); it is flagged in Landing::acrossWrap and,
// like a free rope, leaves: the game does not let its contacts hold it
// (RuntimeRope's contact test), whether or not they touch it at the contact test.
Twists::Landing PlayBraided(const BoardRules& rules, BoardRules::Ends& ends, Twists& twists, Braid& braid,
                            const BoardMove& move);

}  // namespace levelgen
